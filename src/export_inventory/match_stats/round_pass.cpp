#include "export_inventory/match_stats/round_pass.h"

#include <algorithm>
#include <boost/json/array.hpp>
#include <unordered_map>
#include <vector>

#include "common/buy_class.h"
#include "common/json.h"
#include "common/text.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

constexpr int64_t SECOND_HALF = 12;
constexpr int64_t OVERTIME = 24;
constexpr int64_t ACE_KILLS = 5;
constexpr int64_t COMEBACK_DEFICIT = 5;
// The roundResult of the rounds a surrender gave away.
constexpr std::string_view SURRENDERED = "Surrendered";

// A missing text and an empty one look the same to callers, which is why ids are checked for being
// non-empty before they are compared.
std::string_view text(const json::object& o, std::string_view key) {
  return common::find_text(o, key).value_or(std::string_view{});
}

// Keeps a missing number apart from zero, which matters for roundNum because 0 is a valid round.
std::optional<int64_t> opt_int(const json::object& o, std::string_view key) {
  const json::value* v = common::find_field(o, key);
  return v == nullptr ? std::nullopt : common::to_int(*v);
}

// A shared empty object with static lifetime, so that object_of can return a reference and
// object_value a pointer that stays valid when the value is not an object.
const json::object EMPTY_OBJECT;

const json::object& object_of(const json::value& v) {
  return v.is_object() ? v.get_object() : EMPTY_OBJECT;
}

// The views below start out pointing here, so their array pointers can be dereferenced and looped
// over even when the member is absent.
const json::array EMPTY_ARRAY;

// The documents are large and the pass reads several members of every round, playerStats entry
// and kill; each such object's members are walked once and the wanted ones picked out by name,
// instead of one search per name. A null member counts as absent, as with common::find_field.
template <typename Pick>
void for_each_member(const json::value& v, Pick&& pick) {
  const json::object* object = v.if_object();
  if (object == nullptr) return;
  for (const json::key_value_pair& member : *object) {
    if (!member.value().is_null()) pick(std::string_view(member.key()), member.value());
  }
}

std::string_view text_value(const json::value& v) {
  return v.is_string() ? std::string_view(v.get_string()) : std::string_view{};
}

const json::array* array_value(const json::value& v) {
  return v.is_array() ? &v.get_array() : &EMPTY_ARRAY;
}

const json::object* object_value(const json::value& v) {
  return v.is_object() ? &v.get_object() : &EMPTY_OBJECT;
}

// The members of a round that the pass reads.
struct round_view {
  std::optional<std::string_view> winning_team;
  std::string_view planter, defuser, plant_site;
  const json::array* player_stats = &EMPTY_ARRAY;
  const json::array* player_economies = &EMPTY_ARRAY;
  bool surrendered = false;
};

round_view read_round(const json::value& r) {
  round_view v;
  for_each_member(r, [&](std::string_view key, const json::value& value) {
    if (key == "winningTeam") {
      if (value.is_string()) v.winning_team = std::string_view(value.get_string());
    } else if (key == "bombPlanter") {
      v.planter = text_value(value);
    } else if (key == "bombDefuser") {
      v.defuser = text_value(value);
    } else if (key == "plantSite") {
      v.plant_site = text_value(value);
    } else if (key == "playerStats") {
      v.player_stats = array_value(value);
    } else if (key == "playerEconomies") {
      v.player_economies = array_value(value);
    } else if (key == "roundResult") {
      v.surrendered = text_value(value) == SURRENDERED;
    }
  });
  return v;
}

// The members of a round's playerStats entry.
struct stats_view {
  std::string_view subject;
  const json::array* kills = &EMPTY_ARRAY;
  const json::array* damage = &EMPTY_ARRAY;
};

stats_view read_stats(const json::value& s) {
  stats_view v;
  for_each_member(s, [&](std::string_view key, const json::value& value) {
    if (key == "subject") {
      v.subject = text_value(value);
    } else if (key == "kills") {
      v.kills = array_value(value);
    } else if (key == "damage") {
      v.damage = array_value(value);
    }
  });
  return v;
}

// The members of a kill.
struct kill_view {
  // Optional so that a kill at time 0 differs from one without a time: the first can be the
  // opening kill, the second cannot.
  std::optional<int64_t> round_time;
  std::string_view killer, victim;
  const json::object* finishing_damage = &EMPTY_OBJECT;
  const json::object* victim_location = &EMPTY_OBJECT;
  const json::array* player_locations = &EMPTY_ARRAY;
};

kill_view read_kill(const json::value& k) {
  kill_view v;
  for_each_member(k, [&](std::string_view key, const json::value& value) {
    if (key == "roundTime") {
      v.round_time = common::to_int(value);
    } else if (key == "killer") {
      v.killer = text_value(value);
    } else if (key == "victim") {
      v.victim = text_value(value);
    } else if (key == "finishingDamage") {
      v.finishing_damage = object_value(value);
    } else if (key == "victimLocation") {
      v.victim_location = object_value(value);
    } else if (key == "playerLocations") {
      v.player_locations = array_value(value);
    }
  });
  return v;
}

bool is_surrendered(const json::object& round) { return text(round, "roundResult") == SURRENDERED; }

// Two unknown teams do not count as the same team, unlike a plain comparison of two empty
// optionals.
bool same_team(std::optional<std::string_view> a, const std::optional<std::string>& b) {
  return a.has_value() && b.has_value() && *a == *b;
}

// Player id -> team of every entry of `players`, and the distinct non-empty team ids.
struct team_map {
  // A listed player without a teamId is stored with an empty optional. The views point into the
  // match document, not into copies.
  std::unordered_map<std::string_view, std::optional<std::string_view>> team_of;
  std::vector<std::string_view> teams;

  explicit team_map(const json::object& match) {
    for (const json::value& p : common::get_array(match, "players")) {
      const json::object& player = object_of(p);
      const std::optional<std::string_view> team = common::find_text(player, "teamId");
      // If a subject is listed twice, the later entry decides the team.
      team_of.insert_or_assign(text(player, "subject"), team);
      if (team && !team->empty() && std::find(teams.begin(), teams.end(), *team) == teams.end()) {
        teams.push_back(*team);
      }
    }
  }

  // A player id is known when it is non-empty and listed.
  const std::optional<std::string_view>* find(std::string_view id) const {
    // Rounds without a plant have an empty planter, and a player entry without a subject is filed
    // under the empty id. Without this check the two would match, and such a round would appear to
    // have a known planter.
    if (id.empty()) return nullptr;
    auto it = team_of.find(id);
    return it == team_of.end() ? nullptr : &it->second;
  }

  // The one team other than `team`, when exactly one exists.
  std::optional<std::string_view> only_other(std::optional<std::string_view> team) const {
    // With Red and Blue listed, Red gives Blue. With a third team, or with Red alone, there is no
    // single answer and the result is empty.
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

std::vector<std::string_view> plant_sides_of(const json::object& match, const team_map& teams,
                                             const std::optional<std::string>& team) {
  const json::array& rounds = common::get_array(match, "roundResults");

  // The first plant of regulation time by a known player tells who attacked first.
  std::optional<std::string_view> first_attackers;
  for (const json::value& r : rounds) {
    const json::object& round = object_of(r);
    const auto* planter_team = teams.find(text(round, "bombPlanter"));
    const std::optional<int64_t> num = opt_int(round, "roundNum");
    if (planter_team == nullptr || !num || is_surrendered(round)) continue;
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
  // Indexing with a new key inserts a null, which the next line turns into a count of 1. Keys
  // therefore stay in the order in which they were first counted.
  json::value& slot = counts[key];
  slot = slot.is_int64() ? slot.get_int64() + 1 : int64_t{1};
}

// The player's position in a kill: the `location` of the kill's first `playerLocations` entry
// for the player, when that location has any member.
const json::object* player_location(const json::array& locations, std::string_view puuid) {
  for (const json::value& e : locations) {
    const json::object& entry = object_of(e);
    if (text(entry, "subject") != puuid) continue;
    const json::object& location = common::get_object(entry, "location");
    return location.empty() ? nullptr : &location;
  }
  return nullptr;
}

// The label of diagnostic lines for one map and kind of point ("Haven Kill", "Haven Tod").
std::string debug_label(const std::optional<std::string>& map_name, std::string_view kind) {
  // Dereferences the name unchecked; run_round_pass calls this only when collect_points holds,
  // which requires a map name.
  return *map_name + " " + std::string(kind);
}

}  // namespace

int64_t played_rounds(const json::object& match) {
  int64_t played = 0;
  for (const json::value& r : common::get_array(match, "roundResults")) {
    if (!is_surrendered(object_of(r))) ++played;
  }
  return played;
}

std::vector<std::string_view> plant_sides(const json::object& match,
                                          const std::optional<std::string>& team) {
  return plant_sides_of(match, team_map(match), team);
}

namespace {

// What every round of one match's pass reads besides the round itself.
struct match_pass {
  const round_pass_input& in;
  const team_map teams;
  const std::vector<std::string_view> sides;
  const std::string_view me;
  // Points need both the calibration and the name the map's points are filed under.
  const bool collect_points;
  const std::string kill_label;
  const std::string death_label;

  explicit match_pass(const round_pass_input& input)
      : in(input),
        teams(input.match),
        sides(plant_sides_of(input.match, teams, input.team)),
        me(input.puuid),
        collect_points(input.calibration != nullptr && input.map_name.has_value()),
        kill_label(collect_points ? debug_label(input.map_name, "Kill") : ""),
        death_label(collect_points ? debug_label(input.map_name, "Tod") : "") {}
};

// Step 3b: the rounds as the teams count them, and the largest deficit on the way.
struct score_course {
  round_score score;
  int64_t largest_deficit = 0;

  void add(const round_view& round, const std::optional<std::string>& team) {
    if (!team || !round.winning_team || round.winning_team->empty()) return;
    (*round.winning_team == *team ? score.own : score.enemy) += 1;
    largest_deficit = std::max(largest_deficit, score.enemy - score.own);
  }
};

// Step 3c.
void count_spike(round_figures& f, const round_view& round, std::string_view me) {
  const bool planted = !me.empty() && round.planter == me;
  const bool defused = !me.empty() && round.defuser == me;
  if (planted && !round.plant_site.empty()) bump(f.plant_site_counts, round.plant_site);
  if (planted || defused) ++f.spike_interaction_rounds;
  if (defused) ++f.defuses;
}

// Step 3d: every kill of the round, for the opening duel and the player's deaths. The first kill
// with the smallest roundTime wins a tie, so the walk keeps playerStats order, then kills order.
void count_opening_and_deaths(round_figures& f, const match_pass& pass,
                              const std::vector<stats_view>& player_stats, std::string_view side) {
  const std::string_view me = pass.me;
  bool has_kill_data = false;
  std::optional<int64_t> earliest_time;
  std::string_view earliest_victim, earliest_killer;
  for (const stats_view& stats : player_stats) {
    for (const json::value& k : *stats.kills) {
      const kill_view kill = read_kill(k);
      has_kill_data = true;
      if (kill.round_time && (!earliest_time || *kill.round_time < *earliest_time)) {
        earliest_time = kill.round_time;
        earliest_victim = kill.victim;
        earliest_killer = kill.killer;
      }
      if (me.empty() || kill.victim != me) continue;
      if (kill.round_time) {
        f.death_time_total_ms += *kill.round_time;
        ++f.death_rounds_count;
      }
      if (!pass.collect_points || kill.victim_location->empty()) continue;
      if (auto point = world_to_map_coords(common::get_double(*kill.victim_location, "x"),
                                           common::get_double(*kill.victim_location, "y"),
                                           *pass.in.calibration, pass.death_label)) {
        add_death_point(f.heatmap_points, *pass.in.map_name, *point, side);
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
}

// Step 3e for one kill of the player: its kind and weapon, and its heatmap point.
void count_own_kill(round_figures& f, const match_pass& pass, const kill_view& kill,
                    std::string_view side) {
  const std::string_view type = text(*kill.finishing_damage, "damageType");
  const std::string_view item = text(*kill.finishing_damage, "damageItem");
  const weapon_catalog& weapons = pass.in.weapons;
  const std::string* weapon = nullptr;
  if (type == "Weapon") {
    ++f.weapon_kills;
    if (auto it = weapons.find(common::to_lower_ascii(item)); it != weapons.end()) {
      weapon = &it->second;
      bump(f.weapon_kill_counts, *weapon);
    }
  } else if (type == "Ability") {
    ++f.ability_kills;
  } else if (type == "Melee") {
    ++f.melee_kills;
  }
  if (!pass.collect_points) return;
  const json::object* location = player_location(*kill.player_locations, pass.me);
  if (location == nullptr) return;
  if (auto point = world_to_map_coords(common::get_double(*location, "x"),
                                       common::get_double(*location, "y"), *pass.in.calibration,
                                       pass.kill_label)) {
    add_kill_point(f.heatmap_points, *pass.in.map_name, *point, side,
                   weapon != nullptr ? *weapon : weapon_label(type, item, weapons));
  }
}

// Steps 3e to 3g: the player's own entries, with hits, kills, the ace and the first own kill.
void count_own_entries(round_figures& f, const match_pass& pass,
                       const std::vector<stats_view>& player_stats, std::string_view side) {
  int64_t round_kills = 0;
  std::optional<int64_t> first_own_kill;
  for (const stats_view& stats : player_stats) {
    if (pass.me.empty() || stats.subject != pass.me) continue;
    for (const json::value& d : *stats.damage) {
      f.headshots += common::get_int(d, "headshots");
      f.bodyshots += common::get_int(d, "bodyshots");
      f.legshots += common::get_int(d, "legshots");
    }
    for (const json::value& k : *stats.kills) {
      const kill_view kill = read_kill(k);
      ++round_kills;
      if (kill.round_time && (!first_own_kill || *kill.round_time < *first_own_kill)) {
        first_own_kill = kill.round_time;
      }
      count_own_kill(f, pass, kill, side);
    }
  }
  if (round_kills >= ACE_KILLS) ++f.ace_count;
  if (first_own_kill) {
    f.reaction_time_total_ms += *first_own_kill;
    ++f.reaction_time_count;
  }
}

// Step 3h: the buy class of the player's first economy entry.
void count_buy_class(round_figures& f, const round_view& round, std::string_view me) {
  if (me.empty()) return;
  for (const json::value& e : *round.player_economies) {
    const json::object& economy = object_of(e);
    if (text(economy, "subject") != me) continue;
    switch (common::buy_class_of(common::get_int(economy, "loadoutValue"))) {
      case common::buy_class::eco:
        ++f.eco_rounds;
        break;
      case common::buy_class::semi:
        ++f.semi_buy_rounds;
        break;
      case common::buy_class::full:
        ++f.full_buy_rounds;
        break;
    }
    return;
  }
}

// Step 4: comeback, blowout and overtime, on the rounds as counted in step 3b.
void count_match_end(round_figures& f, const round_pass_input& in, const score_course& course) {
  const round_score& score = course.score;
  if (in.result == match_result::won && course.largest_deficit >= COMEBACK_DEFICIT) {
    ++f.comeback_wins;
    if (course.largest_deficit > f.biggest_comeback_deficit) {
      f.biggest_comeback_deficit = course.largest_deficit;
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
}

}  // namespace

round_score run_round_pass(round_figures& f, const round_pass_input& in) {
  const match_pass pass(in);
  score_course course;
  size_t round_index = 0;
  std::vector<stats_view> player_stats;
  for (const json::value& r : common::get_array(in.match, "roundResults")) {
    const round_view round = read_round(r);
    const std::string_view side = pass.sides[round_index++];
    course.add(round, in.team);
    // A round given away was never played: it adds to the score as the teams count it, and to
    // nothing else.
    if (round.surrendered) continue;

    count_spike(f, round, pass.me);
    player_stats.clear();
    for (const json::value& s : *round.player_stats) player_stats.push_back(read_stats(s));
    count_opening_and_deaths(f, pass, player_stats, side);
    count_own_entries(f, pass, player_stats, side);
    count_buy_class(f, round, pass.me);
  }
  count_match_end(f, in, course);
  return course.score;
}

}  // namespace export_inventory
