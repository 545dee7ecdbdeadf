#include "export_inventory/match_stats/match_stats.h"

#include <algorithm>
#include <boost/json/array.hpp>
#include <exception>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/service_urls.h"
#include "common/json.h"
#include "common/local_time.h"
#include "common/rounding.h"
#include "common/text.h"
#include "export_inventory/match_stats/round_pass.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

constexpr size_t RECURRING_PLAYERS_SHOWN = 15;
// A match counts as a possible early leave when it has at least 6 rounds and the player missed at
// least 4. Of 20 rounds, 16 played counts and 17 does not; a match of 5 rounds is left out
// whatever was played.
constexpr int64_t EARLY_LEAVE_MIN_ROUNDS = 6;
constexpr int64_t EARLY_LEAVE_MISSED_ROUNDS = 4;
constexpr double MS_PER_DAY = 86400000.0;
// The end of the year 9999 in epoch milliseconds. A start time beyond it is no time a match was
// played at; it counts as unknown, so the calendar conversion never sees a value that overflows.
constexpr int64_t LATEST_START_MS = 253402300799999;

// Missing text reads as empty. Code that must tell missing from empty, such as the team
// comparisons, calls find_text itself.
std::string_view text(const json::object& o, std::string_view key) {
  return common::find_text(o, key).value_or(std::string_view{});
}

// A shared object with static lifetime, so object_of can return a reference even for a value that
// is no object. Lookups in it then find nothing, and array elements of the wrong type need no
// check of their own.
const json::object EMPTY_OBJECT;

const json::object& object_of(const json::value& v) {
  return v.is_object() ? v.get_object() : EMPTY_OBJECT;
}

std::optional<std::string> owned(std::optional<std::string_view> s) {
  if (!s) return std::nullopt;
  return std::string(*s);
}

// An empty optional becomes JSON null, so the key stays in the record.
json::value nullable(const std::optional<std::string>& s) {
  return s ? json::value(*s) : json::value(nullptr);
}

json::value nullable(const std::optional<int64_t>& n) {
  return n ? json::value(*n) : json::value(nullptr);
}

// A new key starts as JSON null, which is not an int64, so the first call sets 1 and later calls
// add 1.
void bump(json::object& counts, std::string_view key) {
  json::value& slot = counts[key];
  slot = slot.is_int64() ? slot.get_int64() + 1 : int64_t{1};
}

// {"wins", "losses"} under `key`, created at {0, 0}, with one more win or loss.
void add_result(json::object& table, std::string_view key, bool won) {
  json::value& slot = table[key];
  if (!slot.is_object()) {
    json::object counts;
    counts["wins"] = 0;
    counts["losses"] = 0;
    slot = std::move(counts);
  }
  // get_int64 requires the stored kind to be int64. The zeros set above are signed integers and
  // have that kind; an unsigned or floating start value would not.
  json::value& count = slot.get_object()[won ? "wins" : "losses"];
  count = count.get_int64() + 1;
}

// The time of day of a local starting hour.
std::string_view time_bucket(int hour) {
  if (hour >= 6 && hour <= 11) return "morning";
  if (hour >= 12 && hour <= 17) return "afternoon";
  if (hour >= 18 && hour <= 21) return "evening";
  // The hours left over wrap around midnight: 22, 23 and 0 to 5.
  return "night";
}

// Milliseconds to whole seconds, half to even.
int64_t seconds_of(int64_t ms) { return common::round_int(static_cast<double>(ms) / 1000.0); }

// One player met by chance. `name` stays empty until a match shows a game name, and `together`
// plus `against` is the number of meetings.
struct recurring_player {
  std::optional<std::string> name;
  int64_t together = 0;
  int64_t against = 0;
};

// The earliest match with a known result on one local day.
struct first_match {
  int64_t start_ms = 0;
  bool won = false;
};

// A state keeps a reference to its lookups, so the start record needs an object to bind to. The
// function-local static lives until the program ends and is initialized once even when several
// threads arrive together.
const match_lookups& no_lookups() {
  static const match_lookups none;
  return none;
}

}  // namespace

struct match_stats_accumulator::state {
  std::string puuid;
  // Held by reference, not copied: the caller's lookups must live as long as this state.
  const match_lookups& lookups;

  // Keys of the record that this pass fills (the round pass keeps its own in `rounds`).
  int64_t matches_analyzed = 0;
  int64_t wins = 0;
  int64_t losses = 0;
  int64_t kills = 0;
  int64_t deaths = 0;
  int64_t assists = 0;
  json::object agent_counts;
  json::object agent_icons;
  json::object map_stats;
  // Score and rounds are summed separately over the matches. Averaging per match instead would
  // give a short match the same weight as a long one.
  int64_t acs_total_score = 0;
  int64_t acs_total_rounds = 0;
  std::optional<int64_t> fastest_win_seconds;
  std::optional<std::string> fastest_win_map;
  json::object hour_counts;
  int64_t weekend_matches = 0;
  int64_t weekday_matches = 0;
  json::object role_counts;
  int64_t possible_early_leaves = 0;
  int64_t best_match_kills = 0;
  std::optional<std::string> best_match_kills_map;
  int64_t ability_casts_total = 0;
  int64_t ability_casts_rounds_played = 0;
  int64_t top_fragger_matches = 0;
  int64_t weekend_wins = 0;
  int64_t weekday_wins = 0;
  std::optional<int64_t> longest_match_seconds;
  std::optional<std::string> longest_match_map;
  std::optional<std::string> longest_match_score;
  // Three-valued: true, false, or null when there is no longest match yet or its result is
  // unknown.
  json::value longest_match_won = nullptr;
  int64_t total_playtime_seconds = 0;
  json::object map_time_stats;
  json::object weekday_counts;
  round_figures rounds;

  // Working state of the call.
  std::vector<std::string> agent_list;
  // One entry per match with a known result, in the order added. A match of unknown result is left
  // out, so it neither extends nor breaks a streak.
  std::vector<bool> results;
  std::unordered_map<std::string, first_match> first_of_day;
  std::vector<int64_t> start_times;
  // A vector rather than a map, because the order decides which day wins a tie for the busiest.
  std::vector<std::pair<std::string, int64_t>> day_counts;          // in order of the first count
  std::vector<std::pair<std::string, recurring_player>> recurring;  // in order of first sight
  // Subject to position in `recurring`. Entries are not erased or reordered there, so the
  // positions stay valid while the vector grows.
  std::unordered_map<std::string, size_t> recurring_index;

  state(std::string p, const match_lookups& l) : puuid(std::move(p)), lookups(l) {}

  void add_recurring(const json::object& me, const json::array& players);
  void add_totals(const json::object& match, const json::object& stats);
  void add_agent(const json::object& me);
  void add_kill_ranking(const json::object& me, const json::array& players,
                        const std::optional<std::string>& map_name);
  void count_result(match_result result, int64_t length_ms,
                    const std::optional<std::string>& map_name);
  void add_match_length(int64_t length_ms, match_result result, const round_score& score,
                        const std::optional<std::string>& map_name);
  void add_start_time(int64_t start_ms, match_result result,
                      const std::optional<std::string>& map_name);
  json::object record() const;
};

// Counts the other players of one match as met, with or against the player. Called once per
// counted document; a second call for the same match would make strangers look recurring.
void match_stats_accumulator::state::add_recurring(const json::object& me,
                                                   const json::array& players) {
  const std::optional<std::string_view> my_team = common::find_text(me, "teamId");
  const std::string_view my_party = text(me, "partyId");
  for (const json::value& p : players) {
    const json::object& other = object_of(p);
    const std::string_view subject = text(other, "subject");
    if (subject.empty() || subject == puuid) continue;
    // Party members queue together on purpose; they are not met by chance.
    if (!my_party.empty() && text(other, "partyId") == my_party) continue;
    std::optional<std::string> name;
    if (const std::string_view game_name = common::trim(text(other, "gameName"));
        !game_name.empty()) {
      // Gives the form name#tag. A player with a name but no tag line keeps the trailing "#".
      name = std::string(game_name) + "#" + std::string(common::trim(text(other, "tagLine")));
    }
    // size() is the position the new entry is about to take, so the emplace_back must follow
    // before anything else is appended.
    auto [it, inserted] = recurring_index.try_emplace(std::string(subject), recurring.size());
    if (inserted) recurring.emplace_back(std::string(subject), recurring_player{});
    recurring_player& entry = recurring[it->second].second;
    // The name from the last added match that has one stays; a match without a name leaves the
    // earlier one in place.
    if (name) entry.name = std::move(name);
    const std::optional<std::string_view> team = common::find_text(other, "teamId");
    // If either side has no team, the meeting counts as against.
    if (my_team && team && *team == *my_team) {
      ++entry.together;
    } else {
      ++entry.against;
    }
  }
}

// Adds one start time to the calendar figures. The caller has already ruled out zero and values
// beyond the calendar range. Hours, days and start times are counted for any result; the first
// match of the day and the map buckets need a known one.
void match_stats_accumulator::state::add_start_time(int64_t start_ms, match_result result,
                                                    const std::optional<std::string>& map_name) {
  const common::local_time t = common::to_local_ms(start_ms);
  const bool won = result == match_result::won;
  bump(hour_counts, std::to_string(t.hour));
  // Values from 5 up are the weekend, which fits a week counted from Monday as 0.
  if (t.weekday >= 5) {
    ++weekend_matches;
    // A match of unknown result raises the match count but not the wins, so matches minus wins is
    // not always the number of losses.
    if (won) ++weekend_wins;
  } else {
    ++weekday_matches;
    if (won) ++weekday_wins;
  }
  bump(weekday_counts, std::to_string(t.weekday));
  start_times.push_back(start_ms);

  std::string date = common::format_date_key(t);
  auto day = std::find_if(day_counts.begin(), day_counts.end(),
                          [&](const auto& d) { return d.first == date; });
  if (day == day_counts.end()) {
    // `date` is copied here because it is still needed as the key of first_of_day below.
    day_counts.emplace_back(date, 1);
  } else {
    ++day->second;
  }

  if (result == match_result::unknown) return;
  auto [first, inserted] = first_of_day.try_emplace(std::move(date), first_match{start_ms, won});
  // The earlier start replaces the later one, so the figure does not depend on the order in which
  // the matches arrive. On equal starts the first one added stays.
  if (!inserted && start_ms < first->second.start_ms) first->second = {start_ms, won};
  if (map_name) {
    json::value& buckets = map_time_stats[*map_name];
    if (!buckets.is_object()) buckets.emplace_object();
    add_result(buckets.get_object(), time_bucket(t.hour), won);
  }
}

match_stats_accumulator::match_stats_accumulator(std::string puuid, const match_lookups& lookups)
    : state_(std::make_unique<state>(std::move(puuid), lookups)) {}

// Defined here because the header only declares `state`; unique_ptr needs the complete type to
// delete it.
match_stats_accumulator::~match_stats_accumulator() = default;

// Steps e to g: the totals of the player's stats and a possible early leave.
void match_stats_accumulator::state::add_totals(const json::object& match,
                                                const json::object& stats) {
  const int64_t rounds_played = common::get_int(stats, "roundsPlayed");
  kills += common::get_int(stats, "kills");
  deaths += common::get_int(stats, "deaths");
  assists += common::get_int(stats, "assists");
  acs_total_score += common::get_int(stats, "score");
  acs_total_rounds += rounds_played;

  const json::object& casts = common::get_object(stats, "abilityCasts");
  ability_casts_total += common::get_int(casts, "grenadeCasts") +
                         common::get_int(casts, "ability1Casts") +
                         common::get_int(casts, "ability2Casts");
  ability_casts_rounds_played += rounds_played;

  // Rounds a surrender gave away are no rounds the player missed.
  const int64_t rounds = played_rounds(match);
  if (rounds >= EARLY_LEAVE_MIN_ROUNDS && rounds_played > 0 &&
      rounds - rounds_played >= EARLY_LEAVE_MISSED_ROUNDS) {
    ++possible_early_leaves;
  }
}

// Step h.
void match_stats_accumulator::state::add_agent(const json::object& me) {
  const auto agent_id = common::find_text(me, "characterId");
  if (!agent_id) return;
  auto it = lookups.agents.find(*agent_id);
  if (it == lookups.agents.end()) return;
  const agent_entry& agent = it->second;
  bump(agent_counts, agent.name);
  if (agent.icon && !agent.icon->empty()) agent_icons[agent.name] = *agent.icon;
  agent_list.push_back(agent.name);
  if (agent.role && !agent.role->empty()) bump(role_counts, *agent.role);
}

// Steps j and k: the best match by kills and whether the player out-fragged the team.
void match_stats_accumulator::state::add_kill_ranking(const json::object& me,
                                                      const json::array& players,
                                                      const std::optional<std::string>& map_name) {
  const int64_t my_kills = common::get_int(common::get_object(me, "stats"), "kills");
  if (my_kills > best_match_kills) {
    best_match_kills = my_kills;
    best_match_kills_map = map_name;
  }
  const std::optional<std::string_view> my_team = common::find_text(me, "teamId");
  int64_t most_team_kills = 0;
  for (const json::value& p : players) {
    const json::object& mate = object_of(p);
    if (common::find_text(mate, "teamId") != my_team) continue;
    most_team_kills =
        std::max(most_team_kills, common::get_int(common::get_object(mate, "stats"), "kills"));
  }
  if (my_kills >= most_team_kills) ++top_fragger_matches;
}

namespace {

// Step l: the player's team's result. It needs the player's own team entry; without a team
// there is none to find.
match_result result_of(const json::object& match, const json::object& me) {
  const std::optional<std::string_view> my_team = common::find_text(me, "teamId");
  if (!my_team) return match_result::unknown;
  for (const json::value& t : common::get_array(match, "teams")) {
    const json::object& team = object_of(t);
    if (common::find_text(team, "teamId") != my_team) continue;
    return common::get_bool(team, "won") ? match_result::won : match_result::lost;
  }
  return match_result::unknown;
}

}  // namespace

// Step l: what a known result adds.
void match_stats_accumulator::state::count_result(match_result result, int64_t length_ms,
                                                  const std::optional<std::string>& map_name) {
  if (result == match_result::unknown) return;
  const bool won = result == match_result::won;
  ++(won ? wins : losses);
  results.push_back(won);
  if (map_name) add_result(map_stats, *map_name, won);
  if (won && length_ms != 0) {
    const int64_t seconds = seconds_of(length_ms);
    if (!fastest_win_seconds || *fastest_win_seconds > seconds) {
      fastest_win_seconds = seconds;
      fastest_win_map = map_name;
    }
  }
}

// Step o.
void match_stats_accumulator::state::add_match_length(int64_t length_ms, match_result result,
                                                      const round_score& score,
                                                      const std::optional<std::string>& map_name) {
  if (length_ms == 0) return;
  const int64_t seconds = seconds_of(length_ms);
  total_playtime_seconds += seconds;
  if (!longest_match_seconds || *longest_match_seconds < seconds) {
    longest_match_seconds = seconds;
    longest_match_map = map_name;
    longest_match_score = std::to_string(score.own) + ":" + std::to_string(score.enemy);
    longest_match_won = result == match_result::unknown ? json::value(nullptr)
                                                        : json::value(result == match_result::won);
  }
}

void match_stats_accumulator::add_match(const json::value& document) {
  state& s = *state_;
  const json::object* match = document.if_object();
  if (match == nullptr || s.puuid.empty()) return;
  const json::array& players = common::get_array(*match, "players");
  const json::object* me = nullptr;
  for (const json::value& p : players) {
    if (text(object_of(p), "subject") == s.puuid) {
      me = &p.get_object();
      break;
    }
  }
  if (me == nullptr) return;
  ++s.matches_analyzed;

  s.add_recurring(*me, players);
  s.add_totals(*match, common::get_object(*me, "stats"));
  s.add_agent(*me);

  const json::object& info = common::get_object(*match, "matchInfo");
  const std::string_view map_id = text(info, "mapId");
  std::optional<std::string> map_name;
  if (auto it = s.lookups.maps.find(map_id); it != s.lookups.maps.end()) map_name = it->second;
  const map_calibration* calibration = s.lookups.calibration.find(map_id);

  s.add_kill_ranking(*me, players, map_name);
  const match_result result = result_of(*match, *me);
  const int64_t length_ms = common::get_int(info, "gameLengthMillis");
  s.count_result(result, length_ms, map_name);

  if (const int64_t start_ms = common::get_int(info, "gameStartMillis");
      start_ms != 0 && start_ms >= -LATEST_START_MS && start_ms <= LATEST_START_MS) {
    s.add_start_time(start_ms, result, map_name);
  }

  const std::optional<std::string> team = owned(common::find_text(*me, "teamId"));
  const round_score score = run_round_pass(
      s.rounds, {*match, s.puuid, team, map_name, result, s.lookups.weapons, calibration});
  s.add_match_length(length_ms, result, score, map_name);
}

// Writes every key except heatmap_map_images. A boost::json object keeps insertion order, so the
// sequence of these lines is the order of the output. Keys set to a literal 0, null or an empty
// array are start values that finish() replaces in place; a summary key left out here would land
// at the end instead.
json::object match_stats_accumulator::state::record() const {
  const round_figures& r = rounds;
  json::object o;
  o["matches_analyzed"] = matches_analyzed;
  o["wins"] = wins;
  o["losses"] = losses;
  o["kills"] = kills;
  o["deaths"] = deaths;
  o["assists"] = assists;
  o["headshots"] = r.headshots;
  o["bodyshots"] = r.bodyshots;
  o["legshots"] = r.legshots;
  o["agent_counts"] = agent_counts;
  o["agent_icons"] = agent_icons;
  o["weapon_kill_counts"] = r.weapon_kill_counts;
  o["max_agent_streak"] = 0;
  o["max_agent_streak_name"] = nullptr;
  o["map_stats"] = map_stats;
  o["acs_total_score"] = acs_total_score;
  o["acs_total_rounds"] = acs_total_rounds;
  o["ace_count"] = r.ace_count;
  o["longest_win_streak"] = 0;
  o["longest_loss_streak"] = 0;
  o["fastest_win_seconds"] = nullable(fastest_win_seconds);
  o["fastest_win_map"] = nullable(fastest_win_map);
  o["hour_counts"] = hour_counts;
  o["weekend_matches"] = weekend_matches;
  o["weekday_matches"] = weekday_matches;
  o["role_counts"] = role_counts;
  o["eco_rounds"] = r.eco_rounds;
  o["semi_buy_rounds"] = r.semi_buy_rounds;
  o["full_buy_rounds"] = r.full_buy_rounds;
  o["possible_early_leaves"] = possible_early_leaves;
  o["plant_site_counts"] = r.plant_site_counts;
  o["weapon_kills"] = r.weapon_kills;
  o["ability_kills"] = r.ability_kills;
  o["comeback_wins"] = r.comeback_wins;
  o["biggest_comeback_deficit"] = r.biggest_comeback_deficit;
  o["biggest_comeback_map"] = nullable(r.biggest_comeback_map);
  o["melee_kills"] = r.melee_kills;
  o["blowout_wins"] = r.blowout_wins;
  o["blowout_losses"] = r.blowout_losses;
  o["best_match_kills"] = best_match_kills;
  o["best_match_kills_map"] = nullable(best_match_kills_map);
  o["overtime_matches"] = r.overtime_matches;
  o["heatmap_points"] = r.heatmap_points;
  o["ability_casts_total"] = ability_casts_total;
  o["ability_casts_rounds_played"] = ability_casts_rounds_played;
  o["spike_interaction_rounds"] = r.spike_interaction_rounds;
  o["first_death_rounds"] = r.first_death_rounds;
  o["rounds_with_death_data"] = r.rounds_with_death_data;
  o["opening_kills"] = r.opening_kills;
  o["defuses"] = r.defuses;
  o["top_fragger_matches"] = top_fragger_matches;
  o["weekend_wins"] = weekend_wins;
  o["weekday_wins"] = weekday_wins;
  o["longest_match_seconds"] = nullable(longest_match_seconds);
  o["longest_match_map"] = nullable(longest_match_map);
  o["longest_match_score"] = nullable(longest_match_score);
  o["longest_match_won"] = longest_match_won;
  o["total_playtime_seconds"] = total_playtime_seconds;
  o["busiest_day_count"] = 0;
  o["busiest_day_date"] = nullptr;
  o["map_time_stats"] = map_time_stats;
  o["weekday_counts"] = weekday_counts;
  o["first_match_wins"] = 0;
  o["first_match_losses"] = 0;
  o["reaction_time_total_ms"] = r.reaction_time_total_ms;
  o["reaction_time_count"] = r.reaction_time_count;
  o["death_time_total_ms"] = r.death_time_total_ms;
  o["death_rounds_count"] = r.death_rounds_count;
  o["roam_index"] = nullptr;
  o["roam_sample"] = 0;
  o["longest_gap_days"] = 0;
  o["longest_gap_before"] = nullptr;
  o["longest_gap_after"] = nullptr;
  o["recurring_players"] = json::array();
  return o;
}

namespace {

// Step 5a: the date with the most matches, the first counted on a tie.
void set_busiest_day(json::object& o,
                     const std::vector<std::pair<std::string, int64_t>>& day_counts) {
  if (day_counts.empty()) return;
  const auto busiest =
      std::max_element(day_counts.begin(), day_counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  o["busiest_day_count"] = busiest->second;
  o["busiest_day_date"] = busiest->first;
}

// Step 5c: the longest run of one agent, the first of equal runs.
void set_agent_streak(json::object& o, const std::vector<std::string>& agent_list) {
  if (agent_list.empty()) return;
  size_t best = 0, run = 0;
  const std::string* best_name = nullptr;
  for (size_t i = 0; i < agent_list.size(); ++i) {
    run = i > 0 && agent_list[i] == agent_list[i - 1] ? run + 1 : 1;
    if (run > best) {
      best = run;
      best_name = &agent_list[i];
    }
  }
  o["max_agent_streak"] = static_cast<int64_t>(best);
  o["max_agent_streak_name"] = *best_name;
}

// Step 5d.
void set_result_streaks(json::object& o, const std::vector<bool>& results) {
  int64_t win_run = 0, loss_run = 0, longest_wins = 0, longest_losses = 0;
  for (bool won : results) {
    win_run = won ? win_run + 1 : 0;
    loss_run = won ? 0 : loss_run + 1;
    longest_wins = std::max(longest_wins, win_run);
    longest_losses = std::max(longest_losses, loss_run);
  }
  o["longest_win_streak"] = longest_wins;
  o["longest_loss_streak"] = longest_losses;
}

// Step 5e.
void set_first_matches(json::object& o,
                       const std::unordered_map<std::string, first_match>& first_of_day) {
  int64_t first_wins = 0, first_losses = 0;
  for (const auto& [date, first] : first_of_day) ++(first.won ? first_wins : first_losses);
  o["first_match_wins"] = first_wins;
  o["first_match_losses"] = first_losses;
}

// Step 5f: the largest gap between neighbouring start times, the earliest of equal gaps.
void set_longest_gap(json::object& o, std::vector<int64_t> times) {
  if (times.size() < 2) return;
  std::sort(times.begin(), times.end());
  size_t gap_at = 1;
  for (size_t i = 2; i < times.size(); ++i) {
    if (times[i] - times[i - 1] > times[gap_at] - times[gap_at - 1]) gap_at = i;
  }
  const int64_t gap = times[gap_at] - times[gap_at - 1];
  o["longest_gap_days"] = common::round_to(static_cast<double>(gap) / MS_PER_DAY, 1);
  if (gap > 0) {
    o["longest_gap_before"] = common::format_date_de(common::to_local_ms(times[gap_at - 1]));
    o["longest_gap_after"] = common::format_date_de(common::to_local_ms(times[gap_at]));
  }
}

// Step 5h: players met at least twice, most often first, then most often together.
json::array recurring_list(const std::vector<std::pair<std::string, recurring_player>>& all) {
  std::vector<const std::pair<std::string, recurring_player>*> met;
  for (const auto& entry : all) {
    if (entry.second.together + entry.second.against >= 2) met.push_back(&entry);
  }
  std::stable_sort(met.begin(), met.end(), [](const auto* a, const auto* b) {
    const int64_t total_a = a->second.together + a->second.against;
    const int64_t total_b = b->second.together + b->second.against;
    if (total_a != total_b) return total_a > total_b;
    return a->second.together > b->second.together;
  });
  json::array recurring;
  for (size_t i = 0; i < met.size() && i < RECURRING_PLAYERS_SHOWN; ++i) {
    const recurring_player& p = met[i]->second;
    json::object entry;
    entry["name"] = nullable(p.name);
    entry["together"] = p.together;
    entry["against"] = p.against;
    entry["total"] = p.together + p.against;
    recurring.push_back(std::move(entry));
  }
  return recurring;
}

}  // namespace

json::object match_stats_accumulator::finish() {
  const state& s = *state_;
  // Every key is placed in its final order first; the summaries then overwrite their values.
  json::object o = s.record();
  set_busiest_day(o, s.day_counts);
  if (const roam_result roam = roam_index(s.rounds.heatmap_points); roam.index) {
    o["roam_index"] = *roam.index;
    o["roam_sample"] = roam.sample;
  }
  set_agent_streak(o, s.agent_list);
  set_result_streaks(o, s.results);
  set_first_matches(o, s.first_of_day);
  set_longest_gap(o, s.start_times);
  o["recurring_players"] = recurring_list(s.recurring);
  o["heatmap_map_images"] = heatmap_map_images(s.rounds.heatmap_points, s.lookups.calibration);
  return o;
}

// Takes record() directly from an untouched state rather than going through finish(), which is why
// heatmap_map_images is absent.
json::object match_stats_start_record() {
  return match_stats_accumulator::state("", no_lookups()).record();
}

match_lookups get_match_lookups() {
  match_lookups lookups;
  lookups.weapons = get_weapon_catalog();
  lookups.agents = get_agent_catalog();
  lookups.maps = get_map_catalog();
  lookups.calibration = get_map_calibration_catalog();
  return lookups;
}

namespace {

std::string match_details_path(std::string_view match_id) {
  return "/match-details/v1/matches/" + client::path_segment(match_id);
}

std::string competitive_history_path(const client::session& session, int64_t match_limit) {
  return "/match-history/v1/history/" + client::path_segment(session.puuid()) +
         "?startIndex=0&endIndex=" + std::to_string(match_limit) + "&queue=competitive";
}

// The listed match ids, or nullopt when an entry has no text MatchID (the record then stays at
// its start values).
std::optional<std::vector<std::string>> listed_match_ids(const json::value& history) {
  std::vector<std::string> match_ids;
  for (const json::value& entry : common::get_array(history, "History")) {
    const json::value* id = common::find_field(entry, "MatchID");
    if (id == nullptr || !id->is_string()) return std::nullopt;
    match_ids.emplace_back(id->get_string());
  }
  return match_ids;
}

// The ids a details request is sent for, in the list's order: an empty id names no match, and
// asking for it would only fetch the route's error.
std::vector<std::string> asked_ids(const std::vector<std::string>& listed) {
  std::vector<std::string> asked;
  for (const std::string& id : listed) {
    if (!id.empty()) asked.push_back(id);
  }
  return asked;
}

// Documents asked for ahead of the one being evaluated: as many as the session sends at once,
// so the downloads keep pace while no more parsed documents than that wait in memory.
constexpr std::size_t DOCUMENTS_AHEAD = client::MAX_IN_FLIGHT_PER_SERVICE;

}  // namespace

void start_match_stats_reads(const client::session& session, int64_t match_limit) {
  session.read_ahead_pd_then(
      competitive_history_path(session, match_limit), 10,
      [](const json::value& history, const client::session::pd_starter& start) {
        const std::vector<std::string> asked =
            asked_ids(listed_match_ids(history).value_or(std::vector<std::string>{}));
        for (std::size_t i = 0; i < asked.size() && i < DOCUMENTS_AHEAD; ++i) {
          start(match_details_path(asked[i]), 10);
        }
      });
}

json::object get_match_stats(const client::session& session, int64_t match_limit) {
  std::vector<std::string> asked;
  try {
    std::optional<std::vector<std::string>> listed =
        listed_match_ids(session.pd_get(competitive_history_path(session, match_limit)));
    if (!listed) return match_stats_start_record();
    asked = asked_ids(*listed);
  } catch (const std::exception&) {
    return match_stats_start_record();
  }

  // The documents are independent of each other: DOCUMENTS_AHEAD of them are asked for ahead of
  // the one evaluated (start_match_stats_reads() may have asked for the first ones as soon as
  // the history was there), and taken in the history's order.
  std::size_t started = 0;
  if (!asked.empty() && session.is_read_ahead_pd(match_details_path(asked.front()))) {
    started = std::min(asked.size(), DOCUMENTS_AHEAD);
  }
  const match_lookups lookups = get_match_lookups();
  print_calibration_diagnostics(lookups.calibration);

  match_stats_accumulator stats(session.puuid(), lookups);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    for (; started < asked.size() && started < i + DOCUMENTS_AHEAD; ++started) {
      session.read_ahead_pd(match_details_path(asked[started]));
    }
    json::value document;
    try {
      document = session.pd_get(match_details_path(asked[i]));
    } catch (const std::exception&) {
      continue;  // one unreadable match does not spoil the others
    }
    stats.add_match(document);
  }
  return stats.finish();
}

}  // namespace export_inventory
