#include "zelvo_coach/match_history.h"

#include <gtest/gtest.h>

#include "common/json.h"
#include "support/coach_test_documents.h"
#include "support/test_support.h"

namespace zelvo_coach {
namespace {

namespace json = boost::json;

TEST(match_history, match_id_shape) {
  for (const char* ok : {"m-1", "6c4d1e2f-0000-4000-8000-00000000abcd", "A"}) {
    EXPECT_TRUE(_is_match_id(ok)) << ok;
  }
  for (const char* bad : {"", "a b", "a/b", "..", "a'--", "a;b", "a%20", "\xc3\xa4"}) {
    EXPECT_FALSE(_is_match_id(bad)) << bad;
  }
  EXPECT_TRUE(_is_match_id(std::string(64, 'a')));
  EXPECT_FALSE(_is_match_id(std::string(65, 'a')));
}

TEST(match_history, rr_changes_keep_only_entries_with_id_and_number) {
  auto rr = _rr_changes(common::parse_json(R"({"Matches": [
      {"MatchID": "a", "RankedRatingEarned": 18}, {"MatchID": "b", "RankedRatingEarned": -7.0},
      {"MatchID": "c", "RankedRatingEarned": null}, {"MatchID": "", "RankedRatingEarned": 3},
      {"RankedRatingEarned": 4}, "junk", {"MatchID": "d"},
      {"MatchID": "e", "RankedRatingEarned": 1e300},
      {"MatchID": "f", "RankedRatingEarned": 18446744073709551615}]})"));
  EXPECT_EQ(rr, (std::map<std::string, int64_t, std::less<>>{{"a", 18}, {"b", -7}}));
  EXPECT_TRUE(_rr_changes(common::parse_json("[1, 2]")).empty());
  EXPECT_TRUE(_rr_changes(common::parse_json(R"({"Matches": null})")).empty());
}

TEST(match_history, list_entry_with_and_without_lookups) {
  test_docs::match_plan plan;
  plan.won = false;
  stored_match m{"m-7", test_docs::stored_record(plan)};
  const json::object agents =
      common::parse_json(
          R"({"add6443a-41bd-e414-f6ad-e58d267f4e95": {"name": "Jett", "icon": "https://x/jett.png"}})")
          .as_object();
  const json::object maps =
      common::parse_json(
          R"({"/Game/Maps/Ascent/Ascent": {"name": "Ascent", "icon": "https://x/s.png", "listIcon": "https://x/l.png"}})")
          .as_object();
  test_support::scoped_time_zone utc("UTC");
  EXPECT_TRUE(test_support::json_equal(_list_entry(m, agents, maps, -12), common::parse_json(R"({
      "match_id": "m-7", "played_at": 1747771200000, "date": "20.05.2025, 20:00",
      "queue": "competitive", "map": "Ascent", "map_icon": "https://x/l.png", "agent": "Jett",
      "agent_icon": "https://x/jett.png", "won": false, "score": [9, 13], "kills": 18,
      "deaths": 12, "assists": 5, "acs": 4640, "rr_change": -12})")));
  // Without the catalogue: the map's name from its path, no pictures, RR not known; a record
  // without a start time has no date.
  m.record["_played_at"] = 0;
  json::object bare = _list_entry(m, {}, {}, std::nullopt);
  EXPECT_EQ(bare.at("map"), "Ascent");
  EXPECT_EQ(bare.at("map_icon"), "");
  EXPECT_EQ(bare.at("agent"), "");
  EXPECT_EQ(bare.at("date"), "");
  EXPECT_EQ(bare.at("rr_change"), nullptr);
}

}  // namespace
}  // namespace zelvo_coach
