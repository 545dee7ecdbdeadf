/*
 * Turns JSON answers about ranks into three results: a table of tier names and icons, a record of
 * the current and peak rank, and a list of rank changes per match. The parsing functions take an
 * answer already fetched and throw when its structure is wrong; the fetching functions at the end
 * call them and turn a std::exception into an empty result. The tier table has to be built first,
 * because the other two look up names and icons in it. With an empty table they still deliver the
 * tier numbers and ratings, only without names from the table.
 */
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

tier_table competitive_tier_names_from(const json::value& answer) {
  const json::array& sets = common::require_array(answer, "data");
  if (sets.empty()) throw std::runtime_error("Feld 'data' ist leer");
  tier_table tiers;
  // The last set is the newest tier data table; the older ones name retired tiers.
  for (const json::value& tier : common::require_array(sets.back(), "tiers")) {
    tier_info info{common::require_string(tier, "tierName"), std::nullopt};
    // The large icon wins; the small one is used only when the large one comes back empty, and
    // with neither the icon stays nullopt and is reported as null.
    const std::string large = common::get_string(tier, "largeIcon");
    if (!large.empty()) {
      info.icon = large;
    } else if (const json::value* small = common::find_field(tier, "smallIcon");
               small != nullptr && small->is_string()) {
      info.icon = std::string(small->get_string());
    }
    // When a tier number occurs twice in the set, the later entry replaces the earlier one.
    tiers.insert_or_assign(common::require_int(tier, "tier"), std::move(info));
  }
  return tiers;
}

// Missing sections are normal and lead to the unranked name and null numbers, while a section of
// the wrong type throws and discards the whole record.
json::object rank_info_from(const json::value& answer, const tier_table& tiers) {
  if (!answer.is_object()) throw std::runtime_error("Rangdaten sind kein Objekt");

  std::optional<int64_t> current_tier;
  std::optional<int64_t> current_rr;
  if (const json::object* latest = object_or_null(answer, "LatestCompetitiveUpdate")) {
    // The tier is read strictly because name, icon and percentile depend on it; a rating of the
    // wrong type merely becomes null.
    current_tier = number_or_null(*latest, "TierAfterUpdate");
    current_rr = lenient_number(*latest, "RankedRatingAfterUpdate");
  }

  // The peak is taken over every act the player has an entry for, not only the current one.
  std::optional<int64_t> peak_tier;
  const json::object* skills = object_or_null(answer, "QueueSkills");
  const json::object* competitive = skills ? object_or_null(*skills, "competitive") : nullptr;
  const json::object* seasons =
      competitive ? object_or_null(*competitive, "SeasonalInfoBySeasonID") : nullptr;
  if (seasons != nullptr) {
    for (const json::key_value_pair& season : *seasons) {
      if (!season.value().is_object()) {
        throw std::runtime_error("Saisoneintrag '" + std::string(season.key()) +
                                 "' ist kein Objekt");
      }
      const json::object& entry = season.value().get_object();
      int64_t tier = 0;
      // if_contains also finds a stored null, so only an entry without the key counts as tier 0.
      if (const json::value* field = entry.if_contains("CompetitiveTier")) {
        std::optional<int64_t> n = common::to_int(*field);
        if (!n) throw std::runtime_error("Feld 'CompetitiveTier' ist keine Zahl");
        tier = *n;
      }
      // The first entry sets the peak and later ones can only raise it: tiers 12, 0, 15 give 15.
      peak_tier = peak_tier ? std::max(*peak_tier, tier) : tier;
    }
  }

  const tier_info* current = find_tier(tiers, current_tier);
  // A peak of 0 skips the lookup and takes UNRANKED_NAME with a null icon, even if the table names
  // tier 0. The current tier has no such exception and uses the table's entry for 0.
  const tier_info* peak = peak_tier && *peak_tier != 0 ? find_tier(tiers, peak_tier) : nullptr;
  const std::optional<double> percentile = estimate_percentile(current_tier);

  json::object record;
  record["current"] = current ? current->name : UNRANKED_NAME;
  record["current_icon"] = current ? icon_or_null(current->icon) : json::value(nullptr);
  record["peak"] = peak ? peak->name : UNRANKED_NAME;
  record["peak_icon"] = peak ? icon_or_null(peak->icon) : json::value(nullptr);
  record["percentile_estimate"] = percentile ? json::value(*percentile) : json::value(nullptr);
  // The raw number is kept even when the table has no such tier, so a record can carry the
  // unranked name next to a tier number and a percentile.
  record["current_tier_num"] = int_or_null(current_tier);
  record["current_rr"] = int_or_null(current_rr);
  return record;
}

// A null answer or one without matches is an empty history. One malformed match throws, so the
// list is never returned in part.
json::array rank_history_from(const json::value& answer, const tier_table& tiers) {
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
      // The conversion to double only tells a non-number, which throws, from a number too large
      // for int64_t, which falls back to 0 below.
      std::optional<double> ms = common::to_double(*field);
      if (!ms) throw std::runtime_error("Feld 'MatchStartTime' ist keine Zahl");
      // A time beyond any instant int64_t holds is dated like a missing one.
      start_ms = common::to_int(*field).value_or(0);
    }
    const std::optional<int64_t> tier = lenient_number(update, "TierAfterUpdate");
    const tier_info* info = find_tier(tiers, tier);
    json::object entry;
    entry["date"] = common::format_date_de(common::to_local_ms(start_ms));
    entry["tier"] = int_or_null(tier);
    // An unknown tier gets an empty name here, not UNRANKED_NAME as in the rank record.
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

// An empty object means the rank could not be determined; an unranked player still gets a full
// record with UNRANKED_NAME.
json::object get_rank_info(const client::session& session, const tier_table& tiers) {
  try {
    // Without a player id the request path would be incomplete, so no request is sent.
    if (session.puuid().empty()) return {};
    return rank_info_from(
        session.pd_get("/mmr/v1/players/" + client::path_segment(session.puuid())), tiers);
  } catch (const std::exception&) {
    return {};
  }
}

// `limit` goes into the query as endIndex, with startIndex fixed at 0; the number of matches
// returned is not checked against it.
json::array get_rank_history(const client::session& session, const tier_table& tiers,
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
