#pragma once
// The match-details document of the player-data service, read into plain structs.
//
// Every optional field that is absent, null or of another type takes its default (an empty
// string, 0, false, null, or an empty list); the reader never fails on those. Three fields are
// required: `subject` of each player, `roundNum` of each round, and `teamId` of a team whose
// `won` is true. When one of them is missing the whole document is refused with
// match_document_error; no half-read document is ever returned.
//
// Integers sent with a fractional part are accepted and truncated toward zero.
//
// The structs borrow their texts from the parsed document (string views into its strings), so
// that reading a document copies no text: the parsed value must outlive the match_document read
// from it. Reading from a temporary value is refused at compile time.

#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo_analytics {

// The document lacks a required field (or is not a JSON object). what() names the place in the
// document, in German, since the coach may show it to the player.
class match_document_error : public std::runtime_error {
 public:
  explicit match_document_error(const std::string& message) : std::runtime_error(message) {}
};

using opt_string = std::optional<std::string_view>;

struct match_info {
  std::string_view match_id;      // "" when absent (the coach requires it, the analysis does not)
  int64_t game_start_millis = 0;  // epoch milliseconds, UTC
  std::string_view queue_id;      // as sent; the coach lower-cases it
  std::string_view map_id;        // the map's asset path
};

struct match_player {
  std::string_view subject;  // required
  opt_string team_id;
  opt_string character_id;
  std::optional<int64_t> competitive_tier;
  int64_t kills = 0;
  int64_t deaths = 0;
  int64_t assists = 0;
  int64_t score = 0;  // combat score summed over the match
  // stats.roundsPlayed: the rounds the game itself counts for the player (0 when absent).
  int64_t rounds_played = 0;
};

struct match_team {
  opt_string team_id;  // required when won is true
  int64_t rounds_won = 0;
  bool won = false;
};

struct damage_entry {
  int64_t damage = 0;
  int64_t headshots = 0;
  int64_t bodyshots = 0;
  int64_t legshots = 0;
};

struct player_round_stats {
  opt_string subject;
  std::vector<damage_entry> damage;
  int64_t loadout_value = 0;  // economy.loadoutValue
};

struct round_result {
  int64_t round_num = 0;  // required; 0-11 first half, 12-23 second half, 24+ overtime
  opt_string winning_team;
  std::string_view bomb_planter;  // "" when nobody planted
  std::string_view bomb_defuser;  // "" when nobody defused
  // roundResult "Surrendered": a round given away by a surrender, never played. A surrendered
  // match keeps one such entry for every round it would still have had.
  bool surrendered = false;
  std::vector<player_round_stats> player_stats;
};

struct kill_event {
  int64_t round = -1;      // roundNum of its round; -1 belongs to no round
  int64_t round_time = 0;  // milliseconds since the round began
  opt_string killer;
  opt_string victim;
  std::vector<std::string_view> assistants;
  // victimLocation.x / .y exactly as sent (an integer or a double), or null.
  boost::json::value x;
  boost::json::value y;
  opt_string damage_type;  // finishingDamage.damageType: "Weapon", "Ability", ...
  opt_string damage_item;  // finishingDamage.damageItem, unchanged
};

struct match_document {
  match_info info;
  std::vector<match_player> players;
  std::vector<match_team> teams;
  std::vector<round_result> rounds;  // in playing order
  std::vector<kill_event> kills;     // all rounds together, in document order
};

// Reads a whole match-details document. Throws match_document_error when `doc` is not an object
// or lacks a required field.
// The result refers to the strings of `doc` (see above).
match_document read_match_document(const boost::json::value& doc);
match_document read_match_document(boost::json::value&& doc) = delete;

}  // namespace zelvo_analytics
