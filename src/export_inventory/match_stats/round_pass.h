#pragma once
// The round pass of the match statistics: one walk over a match's rounds in document order that
// works out the player's side in each round, the score course, spike plants and defuses, opening
// duels, hits by body part, kills by kind and weapon, aces, the time of the first own kill and of
// the death, and buy classes; then the comeback, blowout and overtime of the match. The kill and
// death points of the heatmaps are collected on the way.
//
// Kills are taken from the rounds' `playerStats[].kills` and buy values from the rounds'
// `playerEconomies` (not from the top-level `kills` or `playerStats[].economy`). Missing or null
// fields take their defaults; the pass never throws on the document's shape.
//
// Rounds a surrender gave away (`roundResult` "Surrendered") were never played: they count in the
// score course, so the score and what follows from it (comeback, blowout, overtime, the score of
// the longest match) are the teams' own, and in nothing else (sides, spike, opening duels, hits,
// kills, aces, times, buy classes, heatmap points).

#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export_inventory/catalogue/game_catalogues.h"
#include "export_inventory/match_stats/heatmaps.h"

namespace export_inventory {

// The figures of the match statistics record that the round pass adds to, across all matches.
struct round_figures {
  int64_t headshots = 0;
  int64_t bodyshots = 0;
  int64_t legshots = 0;
  boost::json::object weapon_kill_counts;  // weapon name -> kills
  int64_t ace_count = 0;
  int64_t eco_rounds = 0;
  int64_t semi_buy_rounds = 0;
  int64_t full_buy_rounds = 0;
  boost::json::object plant_site_counts;  // site -> plants by the player
  int64_t weapon_kills = 0;
  int64_t ability_kills = 0;
  int64_t melee_kills = 0;
  int64_t comeback_wins = 0;
  int64_t biggest_comeback_deficit = 0;
  std::optional<std::string> biggest_comeback_map;
  int64_t blowout_wins = 0;
  int64_t blowout_losses = 0;
  int64_t overtime_matches = 0;
  boost::json::object heatmap_points;  // map name -> {kills, deaths}
  int64_t spike_interaction_rounds = 0;
  int64_t first_death_rounds = 0;
  int64_t rounds_with_death_data = 0;
  int64_t opening_kills = 0;
  int64_t defuses = 0;
  int64_t reaction_time_total_ms = 0;
  int64_t reaction_time_count = 0;
  int64_t death_time_total_ms = 0;
  int64_t death_rounds_count = 0;
};

enum class match_result { unknown, won, lost };

// One match as the round pass sees it.
struct round_pass_input {
  const boost::json::object& match;            // the match-details document
  std::string_view puuid;                      // the player
  const std::optional<std::string>& team;      // the player's `teamId`
  const std::optional<std::string>& map_name;  // German map name; nullopt when unknown
  match_result result = match_result::unknown;
  const weapon_catalog& weapons;
  const map_calibration* calibration = nullptr;  // the map's; nullptr: no heatmap points
};

// Rounds won by the player's team and by the enemy, as counted over `winningTeam`.
struct round_score {
  int64_t own = 0;
  int64_t enemy = 0;
};

// The entries of `roundResults` that were played: all but those a surrender gave away.
int64_t played_rounds(const boost::json::object& match);

// The side of the player ("attack", "defense" or "unknown") in each round, in document order,
// taken from the plants. (The coach's analysis names sides by another rule: the first half's
// attackers and the swaps after it; the two differ on purpose, see zelvo_analytics.)
// Rounds are numbered by `roundNum` from 0: 0-11 first half, 12-23 second half, 24+ overtime. A
// round with a plant by a known player takes its side from the planter's team; other rounds of
// regulation time follow from the first-half attackers, known from the first plant of regulation
// time (a plant in the second half names the only other team); overtime rounds without a plant
// are "unknown".
std::vector<std::string_view> plant_sides(const boost::json::object& match,
                                          const std::optional<std::string>& team);

// Runs the pass over `in.match` and adds its figures to `figures`. Returns the score as counted.
round_score run_round_pass(round_figures& figures, const round_pass_input& in);

}  // namespace export_inventory
