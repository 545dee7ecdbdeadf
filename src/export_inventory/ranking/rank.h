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
#include <functional>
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

// The catalogue's tier sets and the set each act used. The numbering changed when ranks were
// added (tier 24 was Radiant in the early episodes and is Immortal 1 today), so an act's tier is
// named by its own set, and ranks of different acts are compared by where their names stand in
// the newest set.
struct tier_sets {
  tier_sets() = default;
  // One set for every act (no act list): what a caller with only the newest table has.
  tier_sets(tier_table newest_table) : newest(std::move(newest_table)) {}  // NOLINT: implicit

  tier_table newest;                                        // the last set of the catalogue
  std::map<std::string, tier_table, std::less<>> by_set;    // set uuid -> its tiers
  std::map<std::string, std::string, std::less<>> act_set;  // act (season uuid) -> set uuid

  // The tiers of the act's set; the newest for an act the list does not name or whose set is
  // unknown.
  const tier_table& for_act(std::string_view act) const;
  // Where a tier of `table` stands among all ranks: the number of the newest set's first tier of
  // the same name, or the tier's own number when it has no entry in `table` or the newest set
  // holds no such name.
  int64_t position(const tier_table& table, int64_t tier) const;
};

// The current act, asked only when a reader needs it; nullopt when unknown.
using act_lookup = std::function<std::optional<std::string>()>;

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

// The tier sets of /v1/competitivetiers (`newest` as competitive_tier_names_from(); every older set
// with a text `uuid` and well-formed tiers in `by_set`, others left out) and, when
// `competitive_seasons` (/v1/seasons/competitive) is given, which act used which set
// (`seasonUuid` -> `competitiveTiersUuid` of each entry of its `data`; entries of another form
// are skipped). Throws what competitive_tier_names_from() throws; never for the act list.
tier_sets tier_sets_from(const boost::json::value& competitive_tiers,
                         const boost::json::value* competitive_seasons);

// The rank record {current, current_icon, peak, peak_icon, percentile_estimate, current_tier_num,
// current_rr} from the rank data (/mmr/v1/players/{puuid}), with the seasons of
// `QueueSkills.competitive.SeasonalInfoBySeasonID`.
//   current  `LatestCompetitiveUpdate.TierAfterUpdate` and `RankedRatingAfterUpdate`. When the
//            update is missing or its tier is missing or 0 (the newest match was of another queue)
//            and the season entry of the update's `SeasonID` (else of `current_act()`) has a
//            `CompetitiveTier` above 0, that tier and the entry's `RankedRating`. Named by the
//            set of that act (the newest set when none is known).
//   peak     over every season entry: the greater of its `CompetitiveTier` (missing: 0) and the
//            greatest tier among its `WinsByTier` keys (keys that are not whole numbers are
//            ignored); the entry whose rank stands highest (tier_sets::position with the act's
//            set; the first among equals) is the peak, named and pictured by its own act's set.
// "Unbewertet" and null where a set has no entry (and for a peak of 0). Throws
// std::runtime_error when the answer is not an object, a level of the path is neither an object
// nor null, a season entry is not an object, or a `CompetitiveTier` or `TierAfterUpdate` is
// present but not a number (null counts as "not a number" for the former).
boost::json::object rank_info_from(const boost::json::value& answer, const tier_sets& tiers,
                                   const act_lookup& current_act = {});

// The rank history entries {date, tier, tier_name, rr, rr_change} of the rank updates
// (/mmr/v1/players/{puuid}/competitiveupdates), oldest first (the service lists the newest
// first), each tier named by the set of the update's `SeasonID`. `date` is the local date of
// `MatchStartTime` (missing, or a number beyond the range of int64_t: the epoch) as dd.mm.yyyy;
// missing numbers become null, unknown tiers the empty name. A null answer or a missing `Matches`
// gives an empty array. Throws std::runtime_error when the answer is neither an object nor null,
// `Matches` is not an array, an update is not an object, or a `MatchStartTime` is present but not a
// number.
boost::json::array rank_history_from(const boost::json::value& answer, const tier_sets& tiers);

// --- reads -------------------------------------------------------------------------------------

// /v1/competitivetiers (no language) through the response cache, key "competitive_tiers". Never
// throws: any failure gives the empty table.
tier_table get_competitive_tier_names();

// /v1/competitivetiers (key "competitive_tiers") and /v1/seasons/competitive (key
// "competitive_seasons"), no language, through the response cache. Never throws: without the
// tier list the sets are empty, without the act list every act uses the newest set.
tier_sets get_competitive_tier_sets();

// GET /mmr/v1/players/{puuid} (10 s), and the current act (get_current_act_id) when the current
// rank must come from the act's entry and the update names no act. Never throws: any failure,
// also a session without puuid, gives the empty object.
boost::json::object get_rank_info(const client::session& session, const tier_sets& tiers);

// GET /mmr/v1/players/{puuid}/competitiveupdates?startIndex=0&endIndex={limit}&queue=competitive
// (10 s). Never throws: any failure gives the empty array.
boost::json::array get_rank_history(const client::session& session, const tier_sets& tiers,
                                    int64_t limit = 20);

}  // namespace export_inventory
