#include "export_inventory/match_stats/round_pass.h"

#include <algorithm>
#include <boost/json/array.hpp>
#include <unordered_map>
#include <vector>

#include "common/json.h"
#include "common/text.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

constexpr int64_t SECOND_HALF = 12;
constexpr int64_t OVERTIME = 24;
constexpr int64_t ACE_KILLS = 5;
constexpr int64_t COMEBACK_DEFICIT = 5;
constexpr int64_t SEMI_BUY_FROM = 2000;
constexpr int64_t FULL_BUY_FROM = 3900;

// The text of a member viewed in place; nullopt when absent, null or not a text.
std::optional<std::string_view> opt_text(const json::object& o, std::string_view key) {
  const json::value* v = common::find_field(o, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_string());
}

std::string_view text(const json::object& o, std::string_view key) {
  return opt_text(o, key).value_or(std::string_view{});
}

std::optional<int64_t> opt_int(const json::object& o, std::string_view key) {
  const json::value* v = common::find_field(o, key);
  return v == nullptr ? std::nullopt : common::to_int(*v);
}

const json::object EMPTY_OBJECT;

const json::object& object_of(const json::value& v) {
  return v.is_object() ? v.get_object() : EMPTY_OBJECT;
}

bool same_team(std::optional<std::string_view> a, const std::optional<std::string>& b) {
  return a.has_value() && b.has_value() && *a == *b;
}

// Player id -> team of every entry of `players`, and the distinct non-empty team ids.
struct team_map {
  std::unordered_map<std::string_view, std::optional<std::string_view>> team_of;
  std::vector<std::string_view> teams;

  explicit team_map(const json::object& match) {
    for (const json::value& p : common::get_array(match, "players")) {
      const json::object& player = object_of(p);
      const std::optional<std::string_view> team = opt_text(player, "teamId");
      team_of.insert_or_assign(text(player, "subject"), team);
      if (team && !team->empty() && std::find(teams.begin(), teams.end(), *team) == teams.end()) {
        teams.push_back(*team);
      }
    }
  }

  // A player id is known when it is non-empty and listed.
  const std::optional<std::string_view>* find(std::string_view id) const {
    if (id.empty()) return nullptr;
    auto it = team_of.find(id);
    return it == team_of.end() ? nullptr : &it->second;
  }

  // The one team other than `team`, when exactly one exists.
  std::optional<std::string_view> only_other(std::optional<std::string_view> team) const {
    std::optional<std::string_view> other;
    int count = 0;
    for (std::string_view t : teams) {
      if (team && t == *team) continue;
      other = t;
      ++count;
    }
    return count == 1 ? other : std::nullopt;
  }
};

std::vector<std::string_view> sides_of(const json::object& match, const team_map& teams,
                                       const std::optional<std::string>& team) {
  const json::array& rounds = common::get_array(match, "roundResults");

  // The first plant of regulation time by a known player tells who attacked first.
  std::optional<std::string_view> first_attackers;
  for (const json::value& r : rounds) {
    const json::object& round = object_of(r);
    const auto* planter_team = teams.find(text(round, "bombPlanter"));
    const std::optional<int64_t> num = opt_int(round, "roundNum");
    if (planter_team == nullptr || !num) continue;
    if (*num < SECOND_HALF) {
      first_attackers = *planter_team;
      break;
    }
    if (*num < OVERTIME) {
      first_attackers = teams.only_other(*planter_team);
      break;
    }
  }
  const std::optional<std::string_view> first_defenders =
      first_attackers ? teams.only_other(first_attackers) : std::nullopt;

  std::vector<std::string_view> sides;
  sides.reserve(rounds.size());
  for (const json::value& r : rounds) {
    const json::object& round = object_of(r);
    const std::optional<int64_t> num = opt_int(round, "roundNum");
    std::string_view side = "unknown";
    if (const auto* planter_team = teams.find(text(round, "bombPlanter"));
        planter_team != nullptr && team) {
      side = same_team(*planter_team, team) ? "attack" : "defense";
    } else if (first_attackers && team && num && *num < OVERTIME) {
      const std::optional<std::string_view> attackers =
          *num < SECOND_HALF ? first_attackers : first_defenders;
      side = same_team(attackers, team) ? "attack" : "defense";
    }
    sides.push_back(side);
  }
  return sides;
}

void bump(json::object& counts, std::string_view key) {
  json::value& slot = counts[key];
  slot = slot.is_int64() ? slot.get_int64() + 1 : int64_t{1};
}

// The player's position in a kill: the `location` of the kill's first `playerLocations` entry
// for the player, when that location has any member.
const json::object* player_location(const json::object& kill, std::string_view puuid) {
  for (const json::value& e : common::get_array(kill, "playerLocations")) {
    const json::object& entry = object_of(e);
    if (text(entry, "subject") != puuid) continue;
    const json::object& location = common::get_object(entry, "location");
    return location.empty() ? nullptr : &location;
  }
  return nullptr;
}

// The label of diagnostic lines for one map and kind of point ("Haven Kill", "Haven Tod").
std::string debug_label(const std::optional<std::string>& map_name, std::string_view kind) {
  return *map_name + " " + std::string(kind);
}

}  // namespace

std::vector<std::string_view> round_sides(const json::object& match,
                                          const std::optional<std::string>& team) {
  return sides_of(match, team_map(match), team);
}

round_score run_round_pass(round_figures& f, const round_pass_input& in) {
  const team_map teams(in.match);
  const std::vector<std::string_view> sides = sides_of(in.match, teams, in.team);
  const std::string_view me = in.puuid;
  // Points need both the calibration and the name the map's points are filed under.
  const bool collect_points = in.calibration != nullptr && in.map_name.has_value();
  const std::string kill_label = collect_points ? debug_label(in.map_name, "Kill") : "";
  const std::string death_label = collect_points ? debug_label(in.map_name, "Tod") : "";

  round_score score;
  int64_t largest_deficit = 0;
  size_t round_index = 0;
  for (const json::value& r : common::get_array(in.match, "roundResults")) {
    const json::object& round = object_of(r);
    const std::string_view side = sides[round_index++];

    // Score course.
    if (in.team) {
      if (const auto winner = opt_text(round, "winningTeam"); winner && !winner->empty()) {
        (*winner == *in.team ? score.own : score.enemy) += 1;
        largest_deficit = std::max(largest_deficit, score.enemy - score.own);
      }
    }

    // Spike.
    const std::string_view planter = text(round, "bombPlanter");
    const std::string_view defuser = text(round, "bombDefuser");
    const bool planted = !me.empty() && planter == me;
    const bool defused = !me.empty() && defuser == me;
    if (planted) {
      if (const std::string_view site = text(round, "plantSite"); !site.empty()) {
        bump(f.plant_site_counts, site);
      }
    }
    if (planted || defused) ++f.spike_interaction_rounds;
    if (defused) ++f.defuses;

    // Every kill of the round: the opening duel and the player's deaths. The first kill with the
    // smallest roundTime wins a tie, so the walk keeps playerStats order, then kills order.
    const json::array& player_stats = common::get_array(round, "playerStats");
    bool has_kill_data = false;
    std::optional<int64_t> earliest_time;
    std::string_view earliest_victim, earliest_killer;
    for (const json::value& s : player_stats) {
      for (const json::value& k : common::get_array(s, "kills")) {
        const json::object& kill = object_of(k);
        has_kill_data = true;
        const std::optional<int64_t> time = opt_int(kill, "roundTime");
        const std::string_view victim = text(kill, "victim");
        if (time && (!earliest_time || *time < *earliest_time)) {
          earliest_time = time;
          earliest_victim = victim;
          earliest_killer = text(kill, "killer");
        }
        if (me.empty() || victim != me) continue;
        if (time) {
          f.death_time_total_ms += *time;
          ++f.death_rounds_count;
        }
        if (!collect_points) continue;
        const json::object& location = common::get_object(kill, "victimLocation");
        if (location.empty()) continue;
        if (auto point = world_to_map_coords(common::get_double(location, "x"),
                                             common::get_double(location, "y"), *in.calibration,
                                             death_label)) {
          add_death_point(f.heatmap_points, *in.map_name, *point, side);
        }
      }
    }
    if (has_kill_data) {
      ++f.rounds_with_death_data;
      if (earliest_time && !me.empty()) {
        if (earliest_victim == me) ++f.first_death_rounds;
        if (earliest_killer == me) ++f.opening_kills;
      }
    }

    // The player's own entries: hits, kills by kind and weapon, the first own kill.
    int64_t round_kills = 0;
    std::optional<int64_t> first_own_kill;
    for (const json::value& s : player_stats) {
      const json::object& stats = object_of(s);
      if (me.empty() || text(stats, "subject") != me) continue;
      for (const json::value& d : common::get_array(stats, "damage")) {
        f.headshots += common::get_int(d, "headshots");
        f.bodyshots += common::get_int(d, "bodyshots");
        f.legshots += common::get_int(d, "legshots");
      }
      for (const json::value& k : common::get_array(stats, "kills")) {
        const json::object& kill = object_of(k);
        ++round_kills;
        if (const auto time = opt_int(kill, "roundTime");
            time && (!first_own_kill || *time < *first_own_kill)) {
          first_own_kill = time;
        }
        const json::object& damage = common::get_object(kill, "finishingDamage");
        const std::string_view type = text(damage, "damageType");
        const std::string_view item = text(damage, "damageItem");
        if (type == "Weapon") {
          ++f.weapon_kills;
          if (auto it = in.weapons.find(common::to_lower_ascii(item)); it != in.weapons.end()) {
            bump(f.weapon_kill_counts, it->second);
          }
        } else if (type == "Ability") {
          ++f.ability_kills;
        } else if (type == "Melee") {
          ++f.melee_kills;
        }
        if (!collect_points) continue;
        const json::object* location = player_location(kill, me);
        if (location == nullptr) continue;
        if (auto point = world_to_map_coords(common::get_double(*location, "x"),
                                             common::get_double(*location, "y"), *in.calibration,
                                             kill_label)) {
          add_kill_point(f.heatmap_points, *in.map_name, *point, side,
                         weapon_label(type, item, in.weapons));
        }
      }
    }
    if (round_kills >= ACE_KILLS) ++f.ace_count;
    if (first_own_kill) {
      f.reaction_time_total_ms += *first_own_kill;
      ++f.reaction_time_count;
    }

    // Buy class from the player's first economy entry.
    for (const json::value& e : common::get_array(round, "playerEconomies")) {
      const json::object& economy = object_of(e);
      if (me.empty() || text(economy, "subject") != me) continue;
      const int64_t value = common::get_int(economy, "loadoutValue");
      if (value < SEMI_BUY_FROM) {
        ++f.eco_rounds;
      } else if (value < FULL_BUY_FROM) {
        ++f.semi_buy_rounds;
      } else {
        ++f.full_buy_rounds;
      }
      break;
    }
  }

  if (in.result == match_result::won && largest_deficit >= COMEBACK_DEFICIT) {
    ++f.comeback_wins;
    if (largest_deficit > f.biggest_comeback_deficit) {
      f.biggest_comeback_deficit = largest_deficit;
      f.biggest_comeback_map = in.map_name;
    }
  }
  if (in.result != match_result::unknown) {
    const int64_t winner = std::max(score.own, score.enemy);
    const int64_t loser = std::min(score.own, score.enemy);
    if (winner == 13 && loser <= 2) {
      ++(in.result == match_result::won ? f.blowout_wins : f.blowout_losses);
    }
    if (score.own >= 12 && score.enemy >= 12) ++f.overtime_matches;
  }
  return score;
}

}  // namespace export_inventory
