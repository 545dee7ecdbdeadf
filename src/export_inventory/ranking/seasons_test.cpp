/*
 * Checks the parsing and search pieces of the season code against hand-written JSON answers, so no
 * client session or request is involved. Literals go through parse_json() straight into the
 * function under test, and its result is compared as a set, an array, an optional or, through
 * json_equal, a whole record. The leaderboard search gets its pages from a fake reader that also
 * records the start indices asked for, so the order of reads and the point where the search stops
 * are checked along with the record. Malformed answers are checked by the exception type they
 * raise.
 */
#include "export_inventory/ranking/seasons.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "common/errors.h"
#include "common/json.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;
using test_support::json_equal;

// The digits must end the trimmed name, so "V25a" and "EPISODE 1 ACT 2" fail although they begin
// well. White space before the digits, a tab or several blanks included, is accepted after
// "EPISODE" but not after "V".
TEST(EpisodeName, PatternIgnoresCaseAndNeedsDigits) {
  const std::pair<const char*, bool> cases[] = {{"EPISODE 1", true},
                                                {"Episode9", true},
                                                {"v25", true},
                                                {"V 25", false},
                                                {" EPISODE  3 ", true},
                                                {"EPISODE\t2", true},
                                                {"episode", false},
                                                {"V", false},
                                                {"V25a", false},
                                                {"Closed Beta", false},
                                                {"EPISODE 1 ACT 2", false},
                                                {"", false}};
  // Streaming the name into the assertion tells which row failed, and EXPECT_EQ lets the remaining
  // rows still run.
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_episode_name(name), expected) << name;
}

// The tier word may stand alone or with a number behind it, since the test is for containment:
// "IMMORTAL 2" and "RADIANT" both pass. "ASCENDANT 3" is the near miss, the highest rank below
// Immortal.
TEST(LeaderboardTier, ImmortalAndRadiantInAnyCase) {
  const std::pair<const char*, bool> cases[] = {
      {"IMMORTAL 2", true},   {"Immortal 1", true}, {"RADIANT", true},     {"radiant", true},
      {"ASCENDANT 3", false}, {"GOLD 2", false},    {"Unbewertet", false}, {"", false}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_leaderboard_tier(name), expected) << name;
}

// Episodes listed out of time order, one name that is no episode name ("V 25", which would
// otherwise cut episode 1 short), acts on the boundaries, a beta act before the first episode.
const char* CONTENT = R"({"Seasons": [
  {"ID": "beta", "Name": "Closed Beta", "Type": "act", "StartTime": "2020-04-07T13:00:00Z"},
  {"ID": "e2", "Name": "EPISODE 2", "Type": "Episode", "StartTime": "2021-01-12T13:00:00Z"},
  {"ID": "e1", "Name": "EPISODE 1", "Type": "episode", "StartTime": "2020-06-02T13:00:00Z"},
  {"ID": "vx", "Name": "V 25", "Type": "episode", "StartTime": "2020-09-01T13:00:00Z"},
  {"ID": "a11", "Name": "ACT 1", "Type": "act", "StartTime": "2020-06-02T13:00:00Z"},
  {"ID": "a12", "Name": "ACT 2", "Type": "act", "StartTime": "2020-08-04T13:00:00Z"},
  {"ID": "a13", "Name": "ACT 3", "Type": "Act", "StartTime": "2020-10-13T13:00:00Z"},
  {"ID": "a21", "Name": "ACT 1", "Type": "act", "StartTime": "2021-01-12T13:00:00Z"},
  {"ID": "a22", "Name": "ACT 2", "Type": "act", "StartTime": "2021-03-02T13:00:00Z"},
  {"ID": "e3", "Name": "v25", "Type": "episode", "StartTime": "2025-01-08T13:00:00Z"},
  {"ID": "a31", "Name": "ACT I", "Type": "act", "StartTime": "2025-01-08T13:00:00Z"},
  {"ID": "a32", "Name": "ACT IX", "Type": "act", "StartTime": "2031-05-01T13:00:00Z"},
  {"Name": "ACT ?", "Type": "act"}
]})";

// With "V 25" dropped, the episodes sort by start to e1 (2020-06-02), e2 (2021-01-12) and e3
// (2025-01-08), whatever their order in the list. The start is inclusive and the end exclusive:
// a11 starts at the same instant as e1 and belongs to it, while a21 starts exactly where e1 ends
// and so falls to e2. The last act of the list has no start, reads as "" and sorts before every
// episode, so its missing ID is never needed and nothing throws.
TEST(EpisodeSeasonIds, ActsBelongToTheEpisodeTheyStartIn) {
  const json::value content = parse_json(CONTENT);
  // a13 is written with the type "Act" and starts after the "V 25" entry, so its presence shows
  // both that case is ignored and that the odd name does not end the episode.
  EXPECT_EQ(episode_season_ids_from(content, 1), (season_id_set{"e1", "a11", "a12", "a13"}));
  EXPECT_EQ(episode_season_ids_from(content, 2), (season_id_set{"e2", "a21", "a22"}));
  // The last episode runs to the end of time.
  EXPECT_EQ(episode_season_ids_from(content, 3), (season_id_set{"e3", "a31", "a32"}));
  // Three entries count as episodes, so 4 is past the end and 0 is below the first index; both
  // give the empty set instead of an error.
  EXPECT_TRUE(episode_season_ids_from(content, 4).empty());
  EXPECT_TRUE(episode_season_ids_from(content, 0).empty());
  EXPECT_TRUE(episode_season_ids_from(parse_json("{}"), 1).empty());
}

TEST(EpisodeSeasonIds, UnexpectedFormatsThrow) {
  // An episode without start sorts last, so the one before it has no end.
  const json::value no_start = parse_json(R"({"Seasons": [
    {"ID": "e2", "Name": "EPISODE 2", "Type": "episode"},
    {"ID": "e1", "Name": "EPISODE 1", "Type": "episode", "StartTime": "2020-06-02T13:00:00Z"}]})");
  // Episode 1 would need the missing `StartTime` of its successor as its end, and the fallback
  // "9999" is used for sorting but not for that bound.
  EXPECT_THROW(episode_season_ids_from(no_start, 1), std::runtime_error);
  // The same gap does no harm to the last episode: it needs no successor, and its own start reads
  // as "9999", so its ID comes back without acts.
  EXPECT_EQ(episode_season_ids_from(no_start, 2), (season_id_set{"e2"}));

  const json::value act_without_id = parse_json(R"({"Seasons": [
    {"ID": "e1", "Name": "EPISODE 1", "Type": "episode", "StartTime": "2020-06-02T13:00:00Z"},
    {"ID": "e2", "Name": "EPISODE 2", "Type": "episode", "StartTime": "2021-01-12T13:00:00Z"},
    {"Name": "ACT 1", "Type": "act", "StartTime": "2021-01-12T13:00:00Z"}]})");
  // The act starts on 2021-01-12, outside episode 1, so its missing ID matters only when episode 2
  // is asked for, where the act counts and the call throws.
  EXPECT_EQ(episode_season_ids_from(act_without_id, 1), (season_id_set{"e1"}));
  EXPECT_THROW(episode_season_ids_from(act_without_id, 2), std::runtime_error);
}

TEST(CurrentActId, FirstActiveActWithExactType) {
  // Three entries are passed over before "now": an episode, an act with a capital letter in its
  // type, and an inactive act. "later" is active too but loses by list order.
  EXPECT_EQ(current_act_id_from(parse_json(R"({"Seasons": [
    {"ID": "ep", "Type": "episode", "IsActive": true},
    {"ID": "capital", "Type": "Act", "IsActive": true},
    {"ID": "old", "Type": "act", "IsActive": false},
    {"ID": "now", "Type": "act", "IsActive": true},
    {"ID": "later", "Type": "act", "IsActive": true}]})")),
            "now");
  EXPECT_EQ(current_act_id_from(parse_json(R"({"Seasons": [
    {"ID": "capital", "Type": "Act", "IsActive": true}]})")),
            std::nullopt);
  // The entry matches by type and flag, yet without a text `ID` the result is nullopt, not an
  // exception.
  EXPECT_EQ(current_act_id_from(parse_json(R"({"Seasons": [{"Type": "act", "IsActive": true}]})")),
            std::nullopt);
  EXPECT_EQ(current_act_id_from(parse_json("null")), std::nullopt);
}

TEST(Leaderboard, StartIndexAndPageOrder) {
  // Tier numbers are looked up as text keys, 25 as "25". The other entries cover an object without
  // the index (26), a null entry (27) and a tier that is not listed (21), which all fall back to
  // 0.
  const json::value probe = parse_json(R"({"totalPlayers": 12000, "tierDetails": {
    "24": {"startingIndex": 2980}, "25": {"startingIndex": 1000}, "26": {}, "27": null}})");
  EXPECT_EQ(leaderboard_start_index(probe, 25), 1000);
  EXPECT_EQ(leaderboard_start_index(probe, 26), 0);
  EXPECT_EQ(leaderboard_start_index(probe, 27), 0);
  EXPECT_EQ(leaderboard_start_index(probe, 21), 0);
  EXPECT_EQ(leaderboard_start_index(probe, std::nullopt), 0);
  EXPECT_EQ(leaderboard_start_index(parse_json(R"({"tierDetails": null})"), 25), 0);

  EXPECT_EQ(leaderboard_page_starts(1000),
            (std::array<int64_t, 6>{1000, 800, 1200, 600, 1400, 1600}));
  EXPECT_EQ(leaderboard_page_starts(0), (std::array<int64_t, 6>{0, 0, 200, 0, 400, 600}));
  // From 250 the pages are 250, 250-200=50, 250+200=450, 250-400=-150 raised to 0, 250+400=650 and
  // 250+600=850. The clamp applies to each page on its own, so later ones still count from 250.
  EXPECT_EQ(leaderboard_page_starts(250), (std::array<int64_t, 6>{250, 50, 450, 0, 650, 850}));
}

// A fake leaderboard: answers each page from `pages` by start index (an empty page when absent)
// and records the start indices asked for; a start index in `failing` throws as a failed request.
struct fake_leaderboard {
  // Holds plain pointers, so the page texts must outlive the board; the tests assign string
  // literals, which do.
  std::map<int64_t, const char*> pages;
  std::set<int64_t> failing;
  std::vector<int64_t> asked;

  // The returned function captures `this`, so the board must stay alive and in place for as long
  // as the reader is used.
  leaderboard_page_reader reader() {
    return [this](int64_t start) -> json::value {
      // Recorded before the failure check, so a page that throws still shows up in `asked`.
      asked.push_back(start);
      if (failing.contains(start)) throw common::RequestError("HTTP 503", 503);
      auto it = pages.find(start);
      return parse_json(it == pages.end() ? R"({"Players": []})" : it->second);
    };
  }
};

// Tier 25 starts at 1000, so the search asks for 1000, 800, 1200, 600, 1400 and 1600 in that order
// until it stops.
const char* PROBE_1000 =
    R"({"totalPlayers": 12000, "tierDetails": {"25": {"startingIndex": 1000}}})";

// The pages at 1000 and 800 are empty and 1200 lists the player, so 600, 1400 and 1600 are never
// requested. The rating is the entry's own 158, not the 99 passed in, and the rank is
// `leaderboardRank`, not the position on the page.
TEST(Leaderboard, SearchReadsPagesAroundTheTierUntilFound) {
  fake_leaderboard board;
  board.pages[1200] = R"({"Players": [
    {"puuid": "", "leaderboardRank": 1201, "rankedRating": 160},
    {"puuid": "other", "leaderboardRank": 1202, "rankedRating": 159},
    {"puuid": "me", "leaderboardRank": 1203, "rankedRating": 158}]})";
  const json::object found =
      leaderboard_position_from(parse_json(PROBE_1000), board.reader(), "me", 25, 99);
  EXPECT_TRUE(json_equal(found, parse_json(R"({"eligible": true, "found": true, "rank": 1203,
                                                "total_players": 12000, "rr": 158})")));
  EXPECT_EQ(board.asked, (std::vector<int64_t>{1000, 800, 1200}));
}

// The entry has no `rankedRating`, so the 321 passed in is used. The probe lacks `totalPlayers`,
// which leaves `total_players` in the record as null instead of dropping the key.
TEST(Leaderboard, MissingRatingFallsBackToTheRankRecord) {
  fake_leaderboard board;
  board.pages[0] = R"({"Players": [{"puuid": "me", "leaderboardRank": 7}]})";
  EXPECT_TRUE(
      json_equal(leaderboard_position_from(parse_json(R"({"tierDetails": {}})"), board.reader(),
                                           "me", 25, 321),
                 parse_json(R"({"eligible": true, "found": true, "rank": 7, "total_players": null,
                     "rr": 321})")));
}

TEST(Leaderboard, NotFoundAfterSixPagesAndAFailedPageEndsTheSearch) {
  const json::value not_found = parse_json(R"({"eligible": true, "found": false})");
  {
    // No entry for the tier: the pages around 0, coinciding ones read again.
    fake_leaderboard board;
    EXPECT_TRUE(json_equal(leaderboard_position_from(parse_json(R"({"totalPlayers": 15})"),
                                                     board.reader(), "me", 24, 10),
                           not_found));
    EXPECT_EQ(board.asked, (std::vector<int64_t>{0, 0, 200, 0, 400, 600}));
  }
  {
    // The player is on page 1200, but the failure at 800 comes first and ends the search, so the
    // result is not found and 1200 is not asked for.
    fake_leaderboard board;
    board.failing = {800};
    board.pages[1200] = R"({"Players": [{"puuid": "me", "leaderboardRank": 1203}]})";
    EXPECT_TRUE(
        json_equal(leaderboard_position_from(parse_json(PROBE_1000), board.reader(), "me", 25, 10),
                   not_found));
    EXPECT_EQ(board.asked, (std::vector<int64_t>{1000, 800}));
  }
  {
    // A player without puuid is never one of the anonymised entries.
    fake_leaderboard board;
    board.pages[0] = R"({"Players": [{"puuid": "", "leaderboardRank": 1}]})";
    EXPECT_TRUE(json_equal(leaderboard_position_from(parse_json("{}"), board.reader(), "", 27, 10),
                           not_found));
  }
}

TEST(AccountAge, PlayedSeasonsAndEpisodeFlags) {
  // a12 sums to 0+0 and drops out; a21 counts null as 0 and stays with 0+2=2; a31 has no
  // `NumberOfGames` and stays with 1+0=1.
  const season_id_set played = played_season_ids_from(parse_json(R"({"QueueSkills": {
    "competitive": {"SeasonalInfoBySeasonID": {
      "a11": {"NumberOfWins": 3, "NumberOfGames": 7},
      "a12": {"NumberOfWins": 0, "NumberOfGames": 0},
      "a21": {"NumberOfWins": null, "NumberOfGames": 2},
      "a31": {"NumberOfWins": 1},
      "a32": {"NumberOfWins": 9, "NumberOfGames": 20}}}}})"));
  EXPECT_EQ(played, (season_id_set{"a11", "a21", "a31", "a32"}));

  const season_id_set episode_1{"e1", "a11", "a12"};
  const season_id_set episode_2{"e2", "a21"};
  // Played a11 is shared with episode 1 and a21 with episode 2, so both flags are set; they do not
  // exclude each other.
  EXPECT_TRUE(json_equal(account_age_from(played, episode_1, episode_2),
                         parse_json(R"({"season_count": 4, "is_og": true,
                                        "is_wannabe_og": true})")));
  // Replacing a21 by a22, which was not played, clears the second flag and leaves the count and
  // the first flag alone.
  EXPECT_TRUE(json_equal(account_age_from(played, episode_1, {"e2", "a22"}),
                         parse_json(R"({"season_count": 4, "is_og": true,
                                        "is_wannabe_og": false})")));
  // Only the played act of episode 1 counts, not the one entered without games.
  EXPECT_TRUE(
      json_equal(account_age_from(played, {"e1", "a12"}, {}).at("is_og"), json::value(false)));
  EXPECT_TRUE(
      json_equal(account_age_from({}, {}, {}), parse_json(R"({"season_count": 0, "is_og": false,
                                        "is_wannabe_og": false})")));
}

TEST(AccountAge, MalformedRankDataThrows) {
  // A null level on the path means that nothing was played, unlike the wrong kinds below, which
  // throw.
  EXPECT_TRUE(played_season_ids_from(parse_json(R"({"QueueSkills": null})")).empty());
  // Each answer breaks another level: the whole answer is null, a season entry is a number, a
  // count is a text, and `competitive` is an array.
  for (
      const char* answer :
      {"null", R"({"QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {"a": 1}}}})",
       R"({"QueueSkills": {"competitive": {"SeasonalInfoBySeasonID": {"a": {"NumberOfWins": "3"}}}}})",
       R"({"QueueSkills": {"competitive": []}})"}) {
    EXPECT_THROW(played_season_ids_from(parse_json(answer)), std::runtime_error) << answer;
  }
}

}  // namespace
}  // namespace export_inventory
