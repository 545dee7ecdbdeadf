#include "export_inventory/ranking/rank.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "common/local_time.h"
#include "common/rounding.h"
#include "export_inventory/ranking/seasons.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// The member as an object; nullptr when absent or null. Anything else is a malformed answer.
// (A template, so an object argument is never copied into a temporary value.)
template <class Obj>
const json::object* object_or_null(const Obj& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr) return nullptr;
  if (!field->is_object()) {
    throw std::runtime_error("Feld '" + std::string(key) + "' ist kein Objekt");
  }
  // Points into `v`, so the result is usable only while the parsed answer lives and is not
  // changed.
  return &field->get_object();
}

// A number member as a whole number; nullopt when absent or null. Another type throws.
template <class Obj>
std::optional<int64_t> number_or_null(const Obj& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr) return std::nullopt;
  // A number that does not convert to int64_t ends in the same exception as a wrong type.
  std::optional<int64_t> n = common::to_int(*field);
  if (!n) throw std::runtime_error("Feld '" + std::string(key) + "' ist keine Zahl");
  return n;
}

// A number member as a whole number; nullopt when absent, null or of another type.
template <class Obj>
std::optional<int64_t> lenient_number(const Obj& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr) return std::nullopt;
  return common::to_int(*field);
}

// Only a missing number becomes null; 0 stays 0, so tier 0 and a rating of 0 remain distinct from
// unknown.
json::value int_or_null(std::optional<int64_t> n) {
  if (!n) return nullptr;
  return *n;
}

json::value icon_or_null(const std::optional<std::string>& icon) {
  if (!icon) return nullptr;
  return json::string(*icon);
}

// The result points into `tiers` and must not outlive it. An unknown tier number and a missing one
// both give nullptr, which callers replace with a fallback name.
const tier_info* find_tier(const tier_table& tiers, std::optional<int64_t> tier) {
  if (!tier) return nullptr;
  auto it = tiers.find(*tier);
  return it == tiers.end() ? nullptr : &it->second;
}

}  // namespace

// Interpolates linearly between neighbouring curve points and rounds to one decimal. With points
// (10, 40.0) and (13, 31.0), for example, tier 11 gives 40 + (31 - 40) * 1 / 3 = 37.0. Tiers below
// 3 and a missing tier have no estimate.
std::optional<double> estimate_percentile(std::optional<int64_t> tier_num) {
  if (!tier_num || *tier_num < 3) return std::nullopt;
  const int64_t tier = *tier_num;
  for (std::size_t i = 0; i + 1 < RANK_PERCENTILE_CURVE.size(); ++i) {
    const auto [t0, p0] = RANK_PERCENTILE_CURVE[i];
    const auto [t1, p1] = RANK_PERCENTILE_CURVE[i + 1];
    if (t0 <= tier && tier <= t1) {
      // Two points with the same tier would make the divisor below 0.
      if (t0 == t1) return p0;
      return common::round_to(
          p0 + (p1 - p0) * static_cast<double>(tier - t0) / static_cast<double>(t1 - t0), 1);
    }
  }
  // A tier beyond the last point gets that point's value instead of an extrapolated one.
  return RANK_PERCENTILE_CURVE.back().second;
}

namespace {

tier_table tier_table_of(const json::value& set) {
  tier_table tiers;
  for (const json::value& tier : common::require_array(set, "tiers")) {
    tier_info info{common::require_string(tier, "tierName"), std::nullopt};
    const std::string large = common::get_string(tier, "largeIcon");
    if (!large.empty()) {
      info.icon = large;
    } else if (const json::value* small = common::find_field(tier, "smallIcon");
               small != nullptr && small->is_string()) {
      info.icon = std::string(small->get_string());
    }
    tiers.insert_or_assign(common::require_int(tier, "tier"), std::move(info));
  }
  return tiers;
}

// The greatest whole-number key of an act's `WinsByTier`; nullopt when there is none.
std::optional<int64_t> greatest_win_tier(const json::object& entry) {
  const json::value* wins = common::find_field(entry, "WinsByTier");
  if (wins == nullptr || !wins->is_object()) return std::nullopt;
  std::optional<int64_t> greatest;
  for (const json::key_value_pair& win : wins->get_object()) {
    const std::string_view key = win.key();
    if (key.empty() || key.size() > 9) continue;  // no tier number has ten digits
    int64_t tier = 0;
    bool digits = true;
    for (char c : key) {
      digits = digits && c >= '0' && c <= '9';
      tier = tier * 10 + (c - '0');
    }
    if (digits && (!greatest || tier > *greatest)) greatest = tier;
  }
  return greatest;
}

}  // namespace

const tier_table& tier_sets::for_act(std::string_view act) const {
  const auto set = act_set.find(act);
  if (set == act_set.end()) return newest;
  const auto tiers = by_set.find(set->second);
  return tiers == by_set.end() ? newest : tiers->second;
}

int64_t tier_sets::position(const tier_table& table, int64_t tier) const {
  const auto own = table.find(tier);
  if (own == table.end()) return tier;
  for (const auto& [number, info] : newest) {
    if (info.name == own->second.name) return number;
  }
  return tier;
}

tier_table competitive_tier_names_from(const json::value& answer) {
  const json::array& sets = common::require_array(answer, "data");
  if (sets.empty()) throw std::runtime_error("Feld 'data' ist leer");
  // The last set is the newest tier data table; the older ones name the tiers of earlier acts.
  return tier_table_of(sets.back());
}

tier_sets tier_sets_from(const json::value& competitive_tiers,
                         const json::value* competitive_seasons) {
  tier_sets sets(competitive_tier_names_from(competitive_tiers));
  for (const json::value& set : common::get_array(competitive_tiers, "data")) {
    const auto uuid = common::find_text(set, "uuid");
    if (!uuid) continue;
    try {
      sets.by_set.insert_or_assign(std::string(*uuid), tier_table_of(set));
    } catch (const std::exception&) {
      // An older set of another form: its acts are named by the newest one.
    }
  }
  if (competitive_seasons != nullptr) {
    for (const json::value& season : common::get_array(*competitive_seasons, "data")) {
      const auto act = common::find_text(season, "seasonUuid");
      const auto set = common::find_text(season, "competitiveTiersUuid");
      if (act && set) sets.act_set.insert_or_assign(std::string(*act), std::string(*set));
    }
  }
  return sets;
}

namespace {

// The current rank while it is being worked out: its tier and RR, and the act whose tier set
// names the tier (nullopt: the newest set names it).
struct current_rank {
  std::optional<int64_t> tier;
  std::optional<int64_t> rr;
  std::optional<std::string> act;
};

// The rank after the latest update, named by the update's own act.
current_rank rank_after_latest_update(const json::value& answer) {
  current_rank rank;
  const json::object* latest = object_or_null(answer, "LatestCompetitiveUpdate");
  if (latest == nullptr) return rank;
  rank.tier = number_or_null(*latest, "TierAfterUpdate");
  rank.rr = lenient_number(*latest, "RankedRatingAfterUpdate");
  if (auto act = common::find_text(*latest, "SeasonID"); act && !act->empty()) {
    rank.act = std::string(*act);
  }
  return rank;
}

// The competitive queue's entries, one per act; nullptr when a level of the path is missing.
const json::object* competitive_act_entries(const json::value& answer) {
  const json::object* skills = object_or_null(answer, "QueueSkills");
  const json::object* competitive = skills ? object_or_null(*skills, "competitive") : nullptr;
  return competitive ? object_or_null(*competitive, "SeasonalInfoBySeasonID") : nullptr;
}

// The latest update describes the newest match of any queue: after an unrated or deathmatch
// game it carries tier 0, while the act's competitive entry still holds the rank. The act is
// asked for only here, since asking costs a request.
void take_unrated_rank_from_act_entry(current_rank& rank, const json::object& act_entries,
                                      const act_lookup& current_act) {
  if (rank.tier && *rank.tier != 0) return;
  if (!rank.act && current_act) rank.act = current_act();
  const json::value* entry = rank.act ? act_entries.if_contains(*rank.act) : nullptr;
  if (entry == nullptr || !entry->is_object()) return;
  const std::optional<int64_t> act_tier = lenient_number(entry->get_object(), "CompetitiveTier");
  if (act_tier && *act_tier > 0) {
    rank.tier = act_tier;
    rank.rr = lenient_number(entry->get_object(), "RankedRating");
  }
}

// The highest tier an act's entry reached: its final `CompetitiveTier` (missing: 0), or a win in
// a tier above it.
int64_t highest_tier_of_act(const json::key_value_pair& act_entry) {
  if (!act_entry.value().is_object()) {
    throw std::runtime_error("Saisoneintrag '" + std::string(act_entry.key()) +
                             "' ist kein Objekt");
  }
  const json::object& entry = act_entry.value().get_object();
  int64_t tier = 0;
  if (const json::value* field = entry.if_contains("CompetitiveTier")) {
    std::optional<int64_t> n = common::to_int(*field);
    if (!n) throw std::runtime_error("Feld 'CompetitiveTier' ist keine Zahl");
    tier = *n;
  }
  if (std::optional<int64_t> won = greatest_win_tier(entry)) tier = std::max(tier, *won);
  return tier;
}

// The highest rank over the acts: its tier, the set that names it and where it stands among
// today's ranks.
struct peak_rank {
  std::optional<int64_t> tier;
  const tier_table* set = nullptr;
  int64_t position = 0;
};

// The peak is taken over every act the player has an entry for, not only the current one, and
// acts of different tier sets are compared by where their names stand today.
peak_rank peak_rank_over_acts(const json::object* act_entries, const tier_sets& tiers) {
  peak_rank peak{std::nullopt, &tiers.newest, 0};
  if (act_entries == nullptr) return peak;
  for (const json::key_value_pair& act_entry : *act_entries) {
    const int64_t tier = highest_tier_of_act(act_entry);
    const tier_table& set = tiers.for_act(act_entry.key());
    const int64_t position = tiers.position(set, tier);
    if (!peak.tier || position > peak.position) peak = {tier, &set, position};
  }
  return peak;
}

// The record in its fixed key order; a tier the sets do not name is "Unbewertet", without icon.
json::object rank_record(const tier_info* current, const tier_info* peak,
                         const current_rank& rank) {
  const std::optional<double> percentile = estimate_percentile(rank.tier);
  json::object record;
  record["current"] = current ? current->name : UNRANKED_NAME;
  record["current_icon"] = current ? icon_or_null(current->icon) : json::value(nullptr);
  record["peak"] = peak ? peak->name : UNRANKED_NAME;
  record["peak_icon"] = peak ? icon_or_null(peak->icon) : json::value(nullptr);
  record["percentile_estimate"] = percentile ? json::value(*percentile) : json::value(nullptr);
  record["current_tier_num"] = int_or_null(rank.tier);
  record["current_rr"] = int_or_null(rank.rr);
  return record;
}

}  // namespace

json::object rank_info_from(const json::value& answer, const tier_sets& tiers,
                            const act_lookup& current_act) {
  if (!answer.is_object()) throw std::runtime_error("Rangdaten sind kein Objekt");
  current_rank current = rank_after_latest_update(answer);
  const json::object* act_entries = competitive_act_entries(answer);
  if (act_entries != nullptr) take_unrated_rank_from_act_entry(current, *act_entries, current_act);
  const peak_rank peak = peak_rank_over_acts(act_entries, tiers);

  const tier_table& current_set = current.act ? tiers.for_act(*current.act) : tiers.newest;
  const tier_info* peak_info =
      peak.tier && *peak.tier != 0 ? find_tier(*peak.set, peak.tier) : nullptr;
  return rank_record(find_tier(current_set, current.tier), peak_info, current);
}

json::array rank_history_from(const json::value& answer, const tier_sets& tiers) {
  if (answer.is_null()) return {};
  if (!answer.is_object()) throw std::runtime_error("Rang-Updates sind kein Objekt");
  const json::value* matches = common::find_field(answer, "Matches");
  if (matches == nullptr) return {};
  if (!matches->is_array()) throw std::runtime_error("Feld 'Matches' ist keine Liste");

  json::array history;
  history.reserve(matches->get_array().size());
  for (const json::value& update : matches->get_array()) {
    if (!update.is_object()) throw std::runtime_error("Rang-Update ist kein Objekt");
    int64_t start_ms = 0;
    if (const json::value* field = update.get_object().if_contains("MatchStartTime")) {
      std::optional<double> ms = common::to_double(*field);
      if (!ms) throw std::runtime_error("Feld 'MatchStartTime' ist keine Zahl");
      // A time beyond any instant int64_t holds is dated like a missing one.
      start_ms = common::to_int(*field).value_or(0);
    }
    const std::optional<int64_t> tier = lenient_number(update, "TierAfterUpdate");
    const tier_info* info =
        find_tier(tiers.for_act(common::find_text(update, "SeasonID").value_or("")), tier);
    json::object entry;
    entry["date"] = common::format_date_de(common::to_local_ms(start_ms));
    entry["tier"] = int_or_null(tier);
    entry["tier_name"] = info ? info->name : std::string();
    entry["rr"] = int_or_null(lenient_number(update, "RankedRatingAfterUpdate"));
    entry["rr_change"] = int_or_null(lenient_number(update, "RankedRatingEarned"));
    history.push_back(std::move(entry));
  }
  // Oldest first, the order in which a graph draws them from left to right.
  std::reverse(history.begin(), history.end());
  return history;
}

// On failure the table is empty rather than partly filled, and the rank functions accept it as it
// is.
tier_table get_competitive_tier_names() {
  try {
    return competitive_tier_names_from(client::_cached_get_json(
        client::catalogue_url("/v1/competitivetiers"), "competitive_tiers"));
  } catch (const std::exception&) {
    return {};
  }
}

tier_sets get_competitive_tier_sets() {
  tier_sets sets;
  try {
    const json::value tiers = client::_cached_get_json(
        client::catalogue_url("/v1/competitivetiers"), "competitive_tiers");
    std::optional<json::value> seasons;
    try {
      seasons = client::_cached_get_json(client::catalogue_url("/v1/seasons/competitive"),
                                         "competitive_seasons");
    } catch (const std::exception&) {
      // Without the act list every act is named by the newest set.
    }
    sets = tier_sets_from(tiers, seasons ? &*seasons : nullptr);
  } catch (const std::exception&) {
    return {};
  }
  return sets;
}

json::object get_rank_info(const client::session& session, const tier_sets& tiers) {
  try {
    if (session.puuid().empty()) return {};
    return rank_info_from(
        session.pd_get("/mmr/v1/players/" + client::path_segment(session.puuid())), tiers,
        [&session] { return get_current_act_id(session); });
  } catch (const std::exception&) {
    return {};
  }
}

json::array get_rank_history(const client::session& session, const tier_sets& tiers,
                             int64_t limit) {
  try {
    if (session.puuid().empty()) return {};
    return rank_history_from(
        session.pd_get("/mmr/v1/players/" + client::path_segment(session.puuid()) +
                       "/competitiveupdates?startIndex=0&endIndex=" + std::to_string(limit) +
                       "&queue=competitive"),
        tiers);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace export_inventory
