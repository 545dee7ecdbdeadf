#include "export_inventory/ranking/rank.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "common/json.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;
using test_support::json_equal;

// Compares doubles exactly, so the estimate has to be rounded to one decimal and land on the same
// double as the literal; a tolerance would hide a lost rounding step.
TEST(EstimatePercentile, FollowsTheCurveForEveryTier) {
  // Worked from the curve: tier 3 lies one third of the way from (2, 0.0) to (5, 4.0), 1.33, so
  // 1.3; tier 13 lies two thirds of the way from 35.0 to 60.0, 51.67, so 51.7.
  const double expected[] = {1.3,  2.7,  4.0,  7.7,  11.3, 15.0, 21.7, 28.3, 35.0,
                             43.3, 51.7, 60.0, 66.7, 73.3, 80.0, 84.0, 88.0, 92.0,
                             93.7, 95.3, 97.0, 97.8, 98.7, 99.5, 99.9};
  // The table starts at tier 3, hence the offset: tier 3 reads index 0 and tier 27 the last of the
  // 25 values.
  for (int64_t tier = 3; tier <= 27; ++tier) {
    EXPECT_EQ(estimate_percentile(tier), expected[tier - 3]) << "tier " << tier;
  }
  // The curve has points at 0.0 for tiers 0 and 2, yet these must give no estimate at all rather
  // than 0.0; the same goes for a missing or negative tier.
  for (std::optional<int64_t> none :
       {std::optional<int64_t>(), std::optional<int64_t>(0), std::optional<int64_t>(1),
        std::optional<int64_t>(2), std::optional<int64_t>(-4)}) {
    EXPECT_EQ(estimate_percentile(none), std::nullopt);
  }
  // Past the last point the value stays flat instead of being extrapolated.
  EXPECT_EQ(estimate_percentile(28), 99.9);
  EXPECT_EQ(estimate_percentile(1000), 99.9);
}

// Two tier sets: only the last (newest) counts.
const char* TIERS = R"({"data": [
  {"tiers": [{"tier": 24, "tierName": "OLD IMMORTAL", "largeIcon": "old.png"}]},
  {"tiers": [
    {"tier": 0, "tierName": "UNRANKED", "largeIcon": "u-large.png", "smallIcon": "u-small.png"},
    {"tier": 1, "tierName": "Unused1", "largeIcon": null, "smallIcon": null},
    {"tier": 13, "tierName": "GOLD 2", "largeIcon": "", "smallIcon": "gold-small.png"},
    {"tier": 21, "tierName": "ASCENDANT 1", "smallIcon": "asc-small.png"},
    {"tier": 24, "tierName": "IMMORTAL 1", "largeIcon": "imm1-large.png", "smallIcon": "x.png"},
    {"tier": 25, "tierName": "first", "largeIcon": "first.png"},
    {"tier": 25, "tierName": "IMMORTAL 2", "largeIcon": "imm2-large.png"}
  ]}
]})";

TEST(CompetitiveTierNames, LastSetWithLargeIconFallingBackToSmall) {
  const tier_table tiers = competitive_tier_names_from(parse_json(TIERS));
  // The last set lists seven tiers, but 25 appears twice and shares one slot. The older set is not
  // merged in, which the name of tier 24 confirms below.
  ASSERT_EQ(tiers.size(), 6u);
  // When both icons are texts the large one wins.
  EXPECT_EQ(tiers.at(0).icon, "u-large.png");
  // Both icons are null in the catalogue; the tier stays in the table with its name and merely
  // lacks an icon.
  EXPECT_EQ(tiers.at(1).icon, std::nullopt);
  EXPECT_EQ(tiers.at(13).icon, "gold-small.png");  // empty largeIcon
  EXPECT_EQ(tiers.at(21).icon, "asc-small.png");   // missing largeIcon
  EXPECT_EQ(tiers.at(24).name, "IMMORTAL 1");
  EXPECT_EQ(tiers.at(24).icon, "imm1-large.png");
  EXPECT_EQ(tiers.at(25).name, "IMMORTAL 2");  // a later tier of the same number wins
}

// The answers are, in order: an empty list of sets, no list, a set without tiers, a tier without a
// name and a tier without a number. One bad tier fails the whole table, so callers never work with
// a partly filled one.
TEST(CompetitiveTierNames, MalformedCataloguesThrow) {
  for (const char* answer : {R"({"data": []})", R"({"status": 200})", R"({"data": [{}]})",
                             R"({"data": [{"tiers": [{"tier": 3}]}]})",
                             R"({"data": [{"tiers": [{"tierName": "IRON 1"}]}]})"}) {
    EXPECT_THROW(competitive_tier_names_from(parse_json(answer)), std::runtime_error) << answer;
  }
}

// One row of the record test. The label becomes part of the test's name, so it must be unique and
// hold just letters, digits and underscores, as GoogleTest requires.
struct rank_case {
  const char* label;
  const char* answer;
  const char* expected;
};

class RankInfo : public ::testing::TestWithParam<rank_case> {};

TEST_P(RankInfo, BuildsTheRankRecord) {
  const tier_table tiers = competitive_tier_names_from(parse_json(TIERS));
  EXPECT_TRUE(json_equal(rank_info_from(parse_json(GetParam().answer), tiers),
                         parse_json(GetParam().expected)));
}

// In the first case the peak is the greatest of 13, 25, 24 and 0 (the entry without a tier), so
// 25, although the current tier is 24. The second shows that the current tier does not feed the
// peak: 13 is named while the peak stays unranked. Tier 0 is named from the table as a current
// tier but not as a peak. Tier 18 has no table entry and still gets its estimate, 80.0 plus a
// third of 12.0, so 84.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankInfo,
    ::testing::Values(
        rank_case{
            "peak_from_an_earlier_act",
            R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 24, "RankedRatingAfterUpdate": 57},
                      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                        "a1": {"CompetitiveTier": 13}, "a2": {"CompetitiveTier": 25},
                        "a3": {"CompetitiveTier": 24}, "a4": {}}}}})",
            R"({"current": "IMMORTAL 1", "current_icon": "imm1-large.png",
                      "peak": "IMMORTAL 2", "peak_icon": "imm2-large.png",
                      "percentile_estimate": 97.8, "current_tier_num": 24, "current_rr": 57})"},
        rank_case{
            "no_seasons_keeps_the_current_name",
            R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 13, "RankedRatingAfterUpdate": 40},
                      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": null}}})",
            R"({"current": "GOLD 2", "current_icon": "gold-small.png",
                      "peak": "Unbewertet", "peak_icon": null,
                      "percentile_estimate": 51.7, "current_tier_num": 13, "current_rr": 40})"},
        rank_case{"peak_zero_is_unranked_current_zero_is_named",
                  R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 0},
                      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                        "a1": {"CompetitiveTier": 0}}}}})",
                  R"({"current": "UNRANKED", "current_icon": "u-large.png",
                      "peak": "Unbewertet", "peak_icon": null,
                      "percentile_estimate": null, "current_tier_num": 0, "current_rr": null})"},
        rank_case{
            "tiers_the_table_does_not_know",
            R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 18, "RankedRatingAfterUpdate": 5},
                      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                        "a1": {"CompetitiveTier": 19}}}}})",
            R"({"current": "Unbewertet", "current_icon": null,
                      "peak": "Unbewertet", "peak_icon": null,
                      "percentile_estimate": 84.0, "current_tier_num": 18, "current_rr": 5})"},
        rank_case{"a_tier_without_icon",
                  R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 1}, "QueueSkills": null})",
                  R"({"current": "Unused1", "current_icon": null,
                      "peak": "Unbewertet", "peak_icon": null,
                      "percentile_estimate": null, "current_tier_num": 1, "current_rr": null})"},
        rank_case{"never_ranked",
                  R"({"LatestCompetitiveUpdate": null, "QueueSkills": {"competitive": null}})",
                  R"({"current": "Unbewertet", "current_icon": null,
                      "peak": "Unbewertet", "peak_icon": null,
                      "percentile_estimate": null, "current_tier_num": null, "current_rr": null})"}),
    [](const auto& info) { return std::string(info.param.label); });

// Losing the catalogue must cost names and icons but not the numbers, since those come from the
// rank data and the curve alone.
TEST(RankInfo, EmptyTierTableStillGivesTheNumbers) {
  const json::object record = rank_info_from(
      parse_json(
          R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 25, "RankedRatingAfterUpdate": 120},
                     "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                       "a1": {"CompetitiveTier": 26}}}}})"),
      tier_table{});
  // Tier 25 lies two thirds of the way from 97.0 to 99.5, 98.67, so 98.7. The peak tier 26 is real
  // but unnamed, so it reads as unranked.
  EXPECT_TRUE(json_equal(record, parse_json(R"({"current": "Unbewertet", "current_icon": null,
      "peak": "Unbewertet", "peak_icon": null, "percentile_estimate": 98.7,
      "current_tier_num": 25, "current_rr": 120})")));
}

// A null answer throws here, unlike in the rating history, where it means no matches. A null
// `CompetitiveTier` throws too, while a missing one counts as 0, as the season "a4" in the cases
// above shows.
TEST(RankInfo, MalformedRankDataThrows) {
  const tier_table tiers = competitive_tier_names_from(parse_json(TIERS));
  for (
      const char* answer :
      {"null", "[]",
       R"({"QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {"a1": {"CompetitiveTier": null}}}}})",
       R"({"QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {"a1": {"CompetitiveTier": "24"}}}}})",
       R"({"QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {"a1": 24}}}})",
       R"({"QueueSkills": []})",
       R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": "IMMORTAL"}})"}) {
    EXPECT_THROW(rank_info_from(parse_json(answer), tiers), std::runtime_error) << answer;
  }
}

TEST(RankHistory, OldestFirstWithLocalDatesAndNullForMissingFields) {
  // Dates are formatted in the process's local zone, so the zone is pinned; otherwise the expected
  // days would depend on the machine.
  test_support::scoped_time_zone utc("UTC");
  const tier_table tiers = competitive_tier_names_from(parse_json(TIERS));
  // Newest, middle, oldest, as the service lists them.
  const json::array history = rank_history_from(parse_json(R"({"Matches": [
    {"MatchStartTime": 1741338000000, "TierAfterUpdate": 25, "RankedRatingAfterUpdate": 95,
     "RankedRatingEarned": 21},
    {"MatchStartTime": 1741251600000, "TierAfterUpdate": 24, "RankedRatingAfterUpdate": 74,
     "RankedRatingEarned": -14},
    {"TierAfterUpdate": 7, "RankedRatingAfterUpdate": null}
  ]})"),
                                                tiers);
  // The input runs newest to oldest and the output is reversed by position, not sorted by date.
  // The last update has no start time, so it takes the epoch date and comes first because it was
  // listed last. Its null rating and its absent change both become null.
  EXPECT_TRUE(json_equal(history, parse_json(R"([
    {"date": "01.01.1970", "tier": 7, "tier_name": "", "rr": null, "rr_change": null},
    {"date": "06.03.2025", "tier": 24, "tier_name": "IMMORTAL 1", "rr": 74, "rr_change": -14},
    {"date": "07.03.2025", "tier": 25, "tier_name": "IMMORTAL 2", "rr": 95, "rr_change": 21}
  ])")));

  // A start time beyond the range of int64_t is dated like a missing one; a fraction of a
  // millisecond is dropped.
  const json::array absurd = rank_history_from(parse_json(R"({"Matches": [
    {"MatchStartTime": 17650000000006666666666666666666666666666666666666666666666666666666666666666666666666666},
    {"MatchStartTime": 18446744073709551615}, {"MatchStartTime": -1e300},
    {"MatchStartTime": 1741251600000.9}]})"),
                                               tiers);
  // Reversal puts the fractional start time first: 1741251600000.9 drops to 1741251600000, which
  // is 06.03.2025. The other three are a huge positive number, the greatest uint64_t and a huge
  // negative number, and each falls back to the epoch instead of wrapping or overflowing in a
  // cast.
  EXPECT_TRUE(json_equal(absurd, parse_json(R"([
    {"date": "06.03.2025", "tier": null, "tier_name": "", "rr": null, "rr_change": null},
    {"date": "01.01.1970", "tier": null, "tier_name": "", "rr": null, "rr_change": null},
    {"date": "01.01.1970", "tier": null, "tier_name": "", "rr": null, "rr_change": null},
    {"date": "01.01.1970", "tier": null, "tier_name": "", "rr": null, "rr_change": null}
  ])")));

  // The date is the local one: late evening in New York is already the next day in UTC.
  test_support::scoped_time_zone new_york("America/New_York");
  const json::array evening = rank_history_from(
      parse_json(R"({"Matches": [{"MatchStartTime": 1741312800000}]})"), tiers);  // 02:00 UTC
  // 02:00 UTC on 7 March is 21:00 on 6 March in New York, so a date taken in UTC would read
  // 07.03.2025.
  EXPECT_EQ(common::get_string(evening.at(0), "date"), "06.03.2025");
}

TEST(RankHistory, EmptyAndMalformedAnswers) {
  // An empty table is enough, since no answer here expects a tier name.
  const tier_table tiers;
  EXPECT_TRUE(rank_history_from(parse_json("null"), tiers).empty());
  EXPECT_TRUE(rank_history_from(parse_json("{}"), tiers).empty());
  EXPECT_TRUE(rank_history_from(parse_json(R"({"Matches": null})"), tiers).empty());
  // A start time that is present but null is malformed, whereas a missing one is dated to the
  // epoch. An empty array as the whole answer throws as well, although an empty object is
  // accepted.
  for (const char* answer : {R"({"Matches": [{"MatchStartTime": null}]})",
                             R"({"Matches": [{"MatchStartTime": "yesterday"}]})",
                             R"({"Matches": [7]})", R"({"Matches": {}})", "[]"}) {
    EXPECT_THROW(rank_history_from(parse_json(answer), tiers), std::runtime_error) << answer;
  }
}

// An early set (tier 24 Radiant, 21-23 Immortal) and today's, with the acts that used them.
const char* EPISODE_TIERS = R"({"data": [
  {"uuid": "set-1", "tiers": [
    {"tier": 0, "tierName": "UNRANKED", "largeIcon": "old-0.png"},
    {"tier": 20, "tierName": "DIAMOND 3", "largeIcon": "old-20.png"},
    {"tier": 21, "tierName": "IMMORTAL 1", "largeIcon": "old-21.png"},
    {"tier": 23, "tierName": "IMMORTAL 3", "largeIcon": "old-23.png"},
    {"tier": 24, "tierName": "RADIANT", "largeIcon": "old-24.png"},
    {"tier": 19, "tierName": "RETIRED", "largeIcon": "old-19.png"}]},
  {"uuid": "broken", "tiers": [{"tier": "x"}]},
  {"uuid": "set-5", "tiers": [
    {"tier": 0, "tierName": "UNRANKED", "largeIcon": "new-0.png"},
    {"tier": 13, "tierName": "GOLD 2", "largeIcon": "new-13.png"},
    {"tier": 20, "tierName": "DIAMOND 3", "largeIcon": "new-20.png"},
    {"tier": 21, "tierName": "ASCENDANT 1", "largeIcon": "new-21.png"},
    {"tier": 23, "tierName": "ASCENDANT 3", "largeIcon": "new-23.png"},
    {"tier": 24, "tierName": "IMMORTAL 1", "largeIcon": "new-24.png"},
    {"tier": 25, "tierName": "IMMORTAL 2", "largeIcon": "new-25.png"},
    {"tier": 26, "tierName": "IMMORTAL 3", "largeIcon": "new-26.png"},
    {"tier": 27, "tierName": "RADIANT", "largeIcon": "new-27.png"}]}
]})";
const char* ACT_SETS = R"({"data": [
  {"seasonUuid": "e1a1", "competitiveTiersUuid": "set-1"},
  {"seasonUuid": "e2a3", "competitiveTiersUuid": "set-1"},
  {"seasonUuid": "e3a1", "competitiveTiersUuid": "broken"},
  {"seasonUuid": 7, "competitiveTiersUuid": "set-1"},
  {"seasonUuid": "v25a3", "competitiveTiersUuid": "set-5"}]})";

tier_sets episode_sets() {
  const json::value seasons = parse_json(ACT_SETS);
  return tier_sets_from(parse_json(EPISODE_TIERS), &seasons);
}

TEST(TierSets, EachActItsOwnSetTheNewestOtherwise) {
  const tier_sets sets = episode_sets();
  EXPECT_EQ(sets.for_act("e1a1").at(24).name, "RADIANT");
  EXPECT_EQ(sets.for_act("v25a3").at(24).name, "IMMORTAL 1");
  EXPECT_EQ(sets.for_act("e3a1").at(24).name, "IMMORTAL 1");      // a set of another form
  EXPECT_EQ(sets.for_act("unlisted").at(24).name, "IMMORTAL 1");  // not in the act list
  // Positions in the newest set: old Radiant above today's Immortal 3, old Immortal 3 with it.
  EXPECT_EQ(sets.position(sets.for_act("e1a1"), 24), 27);
  EXPECT_EQ(sets.position(sets.for_act("e1a1"), 23), 26);
  EXPECT_EQ(sets.position(sets.for_act("e1a1"), 19), 19);  // a name today's set lacks
  EXPECT_EQ(sets.position(sets.for_act("e1a1"), 22), 22);  // a tier its set lacks
  // Without the act list every act is named by the newest set.
  const tier_sets newest_only = tier_sets_from(parse_json(EPISODE_TIERS), nullptr);
  EXPECT_EQ(newest_only.for_act("e1a1").at(24).name, "IMMORTAL 1");
  for (const char* bad :
       {"null", "[]", R"({"data": {}})", R"({"data": [1, {"seasonUuid": []}]})"}) {
    const json::value seasons = parse_json(bad);
    EXPECT_EQ(tier_sets_from(parse_json(EPISODE_TIERS), &seasons).act_set.size(), 0u) << bad;
  }
}

class RankAcrossSets : public ::testing::TestWithParam<rank_case> {};

TEST_P(RankAcrossSets, NamesEachActByItsSetAndComparesByToday) {
  std::optional<std::string> asked;
  const json::object record =
      rank_info_from(parse_json(GetParam().answer), episode_sets(), [&asked] {
        asked = "v25a3";
        return asked;
      });
  EXPECT_TRUE(json_equal(record, parse_json(GetParam().expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankAcrossSets,
    ::testing::Values(
        // Old tier 23 (Immortal 3 then) beats today's 25, and keeps its own icon.
        rank_case{"old_immortal_3_above_todays_immortal_2",
                  R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 25, "SeasonID": "v25a3",
                                                  "RankedRatingAfterUpdate": 40},
                      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                        "e2a3": {"CompetitiveTier": 23},
                        "v25a3": {"CompetitiveTier": 25}}}}})",
                  R"({"current": "IMMORTAL 2", "current_icon": "new-25.png",
                      "peak": "IMMORTAL 3", "peak_icon": "old-23.png",
                      "percentile_estimate": 98.7, "current_tier_num": 25, "current_rr": 40})"},
        // The act's wins reached above the tier it ended in; keys that are no tier are ignored.
        rank_case{"wins_above_the_final_tier",
                  R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 25, "SeasonID": "v25a3"},
                      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                        "v25a3": {"CompetitiveTier": 25},
                        "e1a1": {"CompetitiveTier": 20, "WinsByTier": {"20": 4, "24": 1,
                                 "x": 9, "-3": 1, "99999999999": 1}}}}}})",
                  R"({"current": "IMMORTAL 2", "current_icon": "new-25.png",
                      "peak": "RADIANT", "peak_icon": "old-24.png",
                      "percentile_estimate": 98.7, "current_tier_num": 25, "current_rr": null})"},
        // Equal ranks: the first act in the answer's order.
        rank_case{"equal_ranks_first_wins",
                  R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 26, "SeasonID": "v25a3"},
                      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                        "e2a3": {"CompetitiveTier": 21, "WinsByTier": {"23": 2}},
                        "v25a3": {"CompetitiveTier": 26, "WinsByTier": null}}}}})",
                  R"({"current": "IMMORTAL 3", "current_icon": "new-26.png",
                      "peak": "IMMORTAL 3", "peak_icon": "old-23.png",
                      "percentile_estimate": 99.5, "current_tier_num": 26, "current_rr": null})"},
        // The newest match was unrated: the update's tier is 0, the act's entry has the rank.
        rank_case{"latest_update_of_another_queue",
                  R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 0, "SeasonID": "v25a3",
                                                  "RankedRatingAfterUpdate": 0},
                      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                        "v25a3": {"CompetitiveTier": 13, "RankedRating": 47}}}}})",
                  R"({"current": "GOLD 2", "current_icon": "new-13.png",
                      "peak": "GOLD 2", "peak_icon": "new-13.png",
                      "percentile_estimate": 51.7, "current_tier_num": 13, "current_rr": 47})"},
        // No update at all: the current act (asked for) names the entry.
        rank_case{"no_update_the_current_acts_entry",
                  R"({"QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                        "e1a1": {"CompetitiveTier": 21, "RankedRating": 80},
                        "v25a3": {"CompetitiveTier": 24, "RankedRating": 12}}}}})",
                  R"({"current": "IMMORTAL 1", "current_icon": "new-24.png",
                      "peak": "IMMORTAL 1", "peak_icon": "old-21.png",
                      "percentile_estimate": 97.8, "current_tier_num": 24, "current_rr": 12})"},
        // The act's entry is unranked too, or of another form: the update as it is.
        rank_case{"act_entry_unranked",
                  R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 0, "SeasonID": "e1a1"},
                      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {
                        "e1a1": {"CompetitiveTier": 0, "RankedRating": 80}}}}})",
                  R"({"current": "UNRANKED", "current_icon": "old-0.png",
                      "peak": "Unbewertet", "peak_icon": null,
                      "percentile_estimate": null, "current_tier_num": 0, "current_rr": null})"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RankAcrossSets, TheCurrentActIsAskedOnlyWhenNeeded) {
  int asked = 0;
  const act_lookup count = [&asked] {
    ++asked;
    return std::optional<std::string>("v25a3");
  };
  rank_info_from(parse_json(R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 25},
      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {}}}})"),
                 episode_sets(), count);
  rank_info_from(parse_json(R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 0,
      "SeasonID": "e1a1"}, "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {}}}})"),
                 episode_sets(), count);
  EXPECT_EQ(asked, 0);
  rank_info_from(parse_json(R"({"LatestCompetitiveUpdate": {"TierAfterUpdate": 0},
      "QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {}}}})"),
                 episode_sets(), count);
  EXPECT_EQ(asked, 1);
}

TEST(RankHistory, EachUpdateNamedByItsActsSet) {
  test_support::scoped_time_zone utc("UTC");
  const json::array history = rank_history_from(parse_json(R"({"Matches": [
    {"MatchStartTime": 1741338000000, "TierAfterUpdate": 24, "SeasonID": "v25a3"},
    {"MatchStartTime": 1741251600000, "TierAfterUpdate": 24, "SeasonID": "e1a1"},
    {"MatchStartTime": 1741251600000, "TierAfterUpdate": 24, "SeasonID": 5}]})"),
                                                episode_sets());
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(common::get_string(history[0], "tier_name"), "IMMORTAL 1");  // no act: the newest
  EXPECT_EQ(common::get_string(history[1], "tier_name"), "RADIANT");
  EXPECT_EQ(common::get_string(history[2], "tier_name"), "IMMORTAL 1");
}

}  // namespace
}  // namespace export_inventory
