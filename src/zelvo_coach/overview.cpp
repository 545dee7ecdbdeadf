#include "zelvo_coach/overview.h"

#include <array>
#include <exception>
#include <optional>
#include <string>

#include "common/error_boundary.h"
#include "common/errors.h"
#include "common/json.h"
#include "common/local_time.h"
#include "common/rounding.h"
#include "common/text.h"
#include "zelvo_coach/evaluation.h"
#include "zelvo_coach/form.h"
#include "zelvo_coach/guide.h"
#include "zelvo_coach/match_history.h"
#include "zelvo_coach/match_store.h"
#include "zelvo_coach/play_session.h"
#include "zelvo_coach/sections.h"

namespace zelvo_coach {

namespace json = boost::json;

namespace {

// The last instant the calendar conversion accepts: 9999-12-31 23:59:59.999 UTC.
constexpr int64_t LAST_CONVERTIBLE_MS = 253402300799999;

json::object error_result(const std::string& message) {
  return json::object{{"ok", false}, {"error", message}};
}

// The stored `tier` of the newest match that records a tier above 0, or nullptr. Unrated,
// swiftplay and deathmatch matches record 0: they tell nothing of the player's rank, and a player
// whose last match was unrated keeps the rank of their last ranked one.
const json::value* ranked_tier_field(const json::array& matches) {
  for (const json::value& m : matches) {
    const json::value* t = common::find_field(m, "tier");
    if (t == nullptr) continue;
    if (std::optional<int64_t> n = common::to_int(*t); n && *n > 0) return t;
  }
  return nullptr;
}

std::optional<int64_t> ranked_tier(const json::array& matches) {
  const json::value* t = ranked_tier_field(matches);
  return t != nullptr ? common::to_int(*t) : std::nullopt;
}

json::object player_record(const sync_result& sync, const json::array& matches,
                           const tier_name_table& tiers) {
  json::value tier = nullptr;
  std::string rank_name;
  if (const json::value* t = ranked_tier_field(matches)) {
    tier = *t;
    auto it = tiers.find(*common::to_int(*t));
    if (it != tiers.end()) rank_name = it->second;
  }
  return json::object{{"riot_id", sync.riot_id}, {"rank_name", rank_name}, {"tier", tier}};
}

}  // namespace

json::value _wr(int64_t w, int64_t mm) {
  // Null keeps "nothing played" apart from 0, which means matches were played and none was won.
  if (mm == 0) return nullptr;
  // Multiplying before dividing keeps halves exact: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5
  // and gives 38.
  return common::round_int(static_cast<double>(100 * w) / static_cast<double>(mm));
}

json::object _precision(const json::array& matches) {
  int64_t aces = 0, mk2 = 0, mk3 = 0, mk4 = 0, plants = 0, defuses = 0;
  double adr_sum = 0;
  double hs_sum = 0;
  int64_t hs_count = 0;
  for (const json::value& v : matches) {
    if (!v.is_object()) continue;
    const json::object& m = v.get_object();
    aces += common::get_int(m, "aces", 0);
    mk2 += _mk(m, 2);
    mk3 += _mk(m, 3);
    mk4 += _mk(m, 4);
    plants += common::get_int(m, "plants", 0);
    defuses += common::get_int(m, "defuses", 0);
    adr_sum += common::get_double(m, "adr", 0.0);
    const json::value* hs = common::find_field(m, "hs_pct");
    // A missing or non-numeric rate changes neither the sum nor the count, so it does not pull the
    // mean down. A missing adr, in contrast, enters its mean as 0.
    if (hs != nullptr && common::is_number(*hs)) {
      hs_sum += *common::to_double(*hs);
      ++hs_count;
    }
  }
  // Counts all array elements, including records without an adr. Values of 150, 151 and none give
  // 301 / 3, which rounds to 100.
  const auto n = static_cast<int64_t>(matches.size());
  json::value hs = nullptr;
  if (hs_count > 0) hs = common::round_to(hs_sum / static_cast<double>(hs_count), 1);
  return json::object{
      {"aces", aces},     {"mk2", mk2},
      {"mk3", mk3},       {"mk4", mk4},
      {"plants", plants}, {"defuses", defuses},
      {"hs", hs},         {"adr", n > 0 ? common::round_int(adr_sum / static_cast<double>(n)) : 0},
      {"matches", n},
  };
}

json::object _best_time(const json::array& matches) {
  struct tally {
    int64_t wins = 0;
    int64_t played = 0;
  };
  std::array<tally, 7> days{};
  std::array<tally, 4> slots{};  // morning, afternoon, evening, night
  for (const json::value& v : matches) {
    if (!v.is_object()) continue;
    const json::object& m = v.get_object();
    const json::value* at = common::find_field(m, "_played_at");
    if (at == nullptr || !common::is_number(*at)) continue;
    int64_t ms = *common::to_int(*at);
    // Zero and negative values count as no start time; the upper bound keeps to_local_ms within
    // the range it accepts.
    if (ms <= 0 || ms > LAST_CONVERTIBLE_MS) continue;
    common::local_time t = common::to_local_ms(ms);
    // The comparisons rely on their ascending order: 05:59 is night, 06:00 morning, 18:00 evening.
    // Night has index 3 although it covers the earliest hours, which puts it last in the output.
    size_t slot = t.hour < 6 ? 3 : t.hour < 12 ? 0 : t.hour < 18 ? 1 : 2;
    int64_t won = common::get_bool(m, "won") ? 1 : 0;
    // The weekday is used directly as an index, so it must lie between 0 (Monday) and 6. A counted
    // match enters one day and one slot, so both tables add up to the same total.
    days[static_cast<size_t>(t.weekday)].played += 1;
    days[static_cast<size_t>(t.weekday)].wins += won;
    slots[slot].played += 1;
    slots[slot].wins += won;
  }
  json::array weekdays;
  int64_t counted = 0;
  for (const tally& d : days) {
    weekdays.push_back(json::object{{"wr", _wr(d.wins, d.played)}, {"m", d.played}});
    counted += d.played;
  }
  // Must stay in the order of the slot indexes chosen above, because keys and tallies are paired
  // by position.
  static constexpr std::array<std::string_view, 4> SLOT_KEYS{"morning", "afternoon", "evening",
                                                             "night"};
  json::array slot_list;
  for (size_t i = 0; i < slots.size(); ++i) {
    slot_list.push_back(json::object{{"key", SLOT_KEYS[i]},
                                     {"wr", _wr(slots[i].wins, slots[i].played)},
                                     {"m", slots[i].played}});
  }
  return json::object{
      {"weekdays", std::move(weekdays)}, {"slots", std::move(slot_list)}, {"matches", counted}};
}

json::object _overview_record(const sync_result& sync, const json::array& matches,
                              const json::object& weapons, const json::object& agents,
                              const json::object& maps, const tier_name_table& tiers) {
  if (matches.empty()) {
    return json::object{{"ok", true},
                        {"match_count", 0},
                        {"empty", true},
                        {"player", json::object{{"riot_id", sync.riot_id}}},
                        {"new", sync.new_matches}};
  }
  const json::object& newest = matches.front().as_object();
  json::object last_match = _match_evaluation(newest, weapons, agents, maps);
  json::object player = player_record(sync, matches, tiers);

  json::object overview;
  overview["ok"] = true;
  overview["match_count"] = sync.total;
  overview["new"] = sync.new_matches;
  overview["precision"] = _precision(matches);
  overview["best_time"] = _best_time(matches);
  overview["player"] = std::move(player);
  overview["form"] = _form(matches);
  overview["last_match"] = std::move(last_match);
  overview["sections"] = _sections(matches, weapons, agents, maps);
  overview["session"] = _session(matches);
  overview["guide"] = _guide(matches, weapons, maps, ranked_tier(matches));
  return overview;
}

namespace {

// The overview of the stored matches of `sync`'s player: the analysed queues, else every stored
// match. The online and the offline overview differ only in how `sync` came about.
json::object overview_from_store(const sync_result& sync) {
  try {
    json::array matches = _load_matches(sync.puuid, ANALYZE_QUEUES);
    if (matches.empty()) matches = _load_matches(sync.puuid);
    if (matches.empty()) return _overview_record(sync, matches, {}, {}, {}, {});

    json::object weapons = _weapons();
    json::object agents = _agents();
    json::object maps = _maps();
    tier_name_table tiers = _tier_names();
    return _overview_record(sync, matches, weapons, agents, maps, tiers);
  } catch (...) {
    return error_result(common::current_error_report().text);
  }
}

}  // namespace

json::object build_overview(std::string_view region) {
  sync_result sync;
  try {
    sync = sync_matches(region);
  } catch (...) {
    const common::error_report error = common::current_error_report();
    return error_result(error.user_error
                            ? error.text
                            : "Konnte Matches nicht laden: " + common::current_error_description());
  }
  return overview_from_store(sync);
}

json::object build_offline_overview(std::string_view puuid, std::string_view riot_id) {
  sync_result stored;
  stored.puuid = puuid;
  stored.riot_id = riot_id;
  try {
    sqlite_connection con = _db();
    stored.total = _count_matches(con, puuid);
  } catch (...) {
    return error_result(common::current_error_report().text);
  }
  return overview_from_store(stored);
}

}  // namespace zelvo_coach
