#pragma once
// The player's competitive standing: the tier table of the content catalogue, the percentile
// estimate of a tier, the rank record (current and peak rank with icons, rating) and the rating
// history of the last competitive matches.
//
// As elsewhere in the exporter, each network read is a thin wrapper around a pure `*_from(answer)`
// function. The readers only enrich the snapshot: they never throw and give their neutral value
// (an empty table, object or array) on any failure.

#include <array>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "client/session.h"

namespace export_inventory {

// One competitive tier: its `tierName` as the catalogue writes it (no language, so English and in
// capitals, "IMMORTAL 2") and its icon (`largeIcon` when non-empty, else `smallIcon`; nullopt when
// neither is a text).
struct tier_info {
  std::string name;
  std::optional<std::string> icon;
};

// Tier number -> tier.
using tier_table = std::map<int64_t, tier_info>;

// The rank name used wherever no tier can be named.
inline constexpr const char* UNRANKED_NAME = "Unbewertet";

// (tier number, percentile) points of the percentile estimate, in order.
inline constexpr std::array<std::pair<int64_t, double>, 11> RANK_PERCENTILE_CURVE{{
    {0, 0.0},
    {2, 0.0},
    {5, 4.0},
    {8, 15.0},
    {11, 35.0},
    {14, 60.0},
    {17, 80.0},
    {20, 92.0},
    {23, 97.0},
    {26, 99.5},
    {27, 99.9},
}};

// The estimated percentile of a tier, one decimal (half to even), linear between the curve's
// points: null and tiers below 3 give nullopt, tier 5 gives 4.0, tier 24 gives 97.8, tiers from
// 27 on give 99.9.
std::optional<double> estimate_percentile(std::optional<int64_t> tier_num);

// --- pure pieces -------------------------------------------------------------------------------

// The tier table from /v1/competitivetiers: the tiers of the LAST tier set of `data`; a later
// tier with the same number replaces an earlier one. Throws std::runtime_error when `data` is not
// a non-empty array, the last set has no `tiers` array, or a tier lacks a number `tier` or a text
// `tierName`.
tier_table competitive_tier_names_from(const boost::json::value& answer);

// The rank record {current, current_icon, peak, peak_icon, percentile_estimate, current_tier_num,
// current_rr} from the rank data (/mmr/v1/players/{puuid}). The current tier is
// `LatestCompetitiveUpdate.TierAfterUpdate`, the peak the greatest `CompetitiveTier` over every
// entry of `QueueSkills.competitive.SeasonalInfoBySeasonID` (a missing one counts as 0); names
// and icons come from `tiers`, with "Unbewertet" and null where the table has no entry (and for a
// peak of 0). Throws std::runtime_error when the answer is not an object, a level of the path is
// neither an object nor null, a season entry is not an object, or a `CompetitiveTier` or
// `TierAfterUpdate` is present but not a number (null counts as "not a number" for the former).
boost::json::object rank_info_from(const boost::json::value& answer, const tier_table& tiers);

// The rank history entries {date, tier, tier_name, rr, rr_change} of the rank updates
// (/mmr/v1/players/{puuid}/competitiveupdates), oldest first (the service lists the newest
// first). `date` is the local date of `MatchStartTime` (missing, or a number beyond the range of
// int64_t: the epoch) as dd.mm.yyyy; missing numbers become null, unknown tiers the empty name. A
// null answer or a missing `Matches` gives an empty array. Throws std::runtime_error when the
// answer is neither an object nor null, `Matches` is not an array, an update is not an object, or
// a `MatchStartTime` is present but not a number.
boost::json::array rank_history_from(const boost::json::value& answer, const tier_table& tiers);

// --- reads -------------------------------------------------------------------------------------

// /v1/competitivetiers (no language) through the response cache, key "competitive_tiers". Never
// throws: any failure gives the empty table.
tier_table get_competitive_tier_names();

// GET /mmr/v1/players/{puuid} (10 s). Never throws: any failure, also a session without puuid,
// gives the empty object.
boost::json::object get_rank_info(const client::session& session, const tier_table& tiers);

// GET /mmr/v1/players/{puuid}/competitiveupdates?startIndex=0&endIndex={limit}&queue=competitive
// (10 s). Never throws: any failure gives the empty array.
boost::json::array get_rank_history(const client::session& session, const tier_table& tiers,
                                    int64_t limit = 20);

}  // namespace export_inventory
