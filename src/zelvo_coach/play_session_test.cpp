/*
 * Feeds _session short lists of matches and checks the session's size, its two flags and one
 * complete record. Matches are written as `game` values, which `records` turns into stored match
 * records in the order given, so a case can hand them over unsorted. Start times are fixed
 * numbers, so no result depends on the clock.
 */
#include "zelvo_coach/play_session.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/json.h"
#include "support/test_support.h"

namespace zelvo_coach {
namespace {

namespace json = boost::json;

constexpr int64_t HOUR = 3'600'000;
constexpr int64_t EVENING = 1747771200000;  // 2025-05-20 20:00 UTC

struct game {
  int64_t at;
  bool won;
};

json::array records(const std::vector<game>& games) {
  json::array out;
  for (const game& g : games) out.push_back(json::object{{"won", g.won}, {"_played_at", g.at}});
  return out;
}

TEST(coach_session, no_matches_no_session) { EXPECT_TRUE(_session(json::array{}).is_null()); }

TEST(coach_session, gaps_between_consecutive_matches) {
  struct gap_case {
    const char* name;
    std::vector<game> games;  // in any order; the session sorts them
    int64_t count;
  };
  const gap_case cases[] = {
      {"four hours apart: only the newest",
       {{EVENING, true}, {EVENING - 4 * HOUR, true}, {EVENING - 8 * HOUR, true}},
       1},
      {"exactly three hours joins", {{EVENING, true}, {EVENING - 3 * HOUR, true}}, 2},
      {"one millisecond more does not", {{EVENING, true}, {EVENING - 3 * HOUR - 1, true}}, 1},
      // 20:00, 22:30, 01:00, 03:30 (newest): 7.5 hours in all, never more than 2.5 between two.
      {"a long evening is one session",
       {{EVENING + 75 * HOUR / 10, true},
        {EVENING + 5 * HOUR, false},
        {EVENING + 25 * HOUR / 10, true},
        {EVENING, true},
        {EVENING - 6 * HOUR, true}},
       4},
      {"stored order does not matter",
       {{EVENING - 2 * HOUR, true}, {EVENING - 10 * HOUR, true}, {EVENING, true}},
       2},
      {"a match without start sorts last and stays out",
       {{0, true}, {EVENING, true}, {EVENING - HOUR, true}},
       2},
      {"every start 0: one session of all", {{0, true}, {0, false}, {0, true}}, 3},
  };
  for (const gap_case& c : cases) {
    SCOPED_TRACE(c.name);
    json::value s = _session(records(c.games));
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s.as_object()["count"], c.count);
  }
  // One record lacks the key and the other holds null; both count as start 0, so their gap is 0
  // and they form one session.
  json::array without_start{json::object{{"won", true}},
                            json::object{{"won", true}, {"_played_at", nullptr}}};
  EXPECT_EQ(_session(without_start).as_object()["count"], 2);
}

TEST(coach_session, tilt_and_warn) {
  struct flag_case {
    const char* pips;  // newest first, one hour apart
    bool tilt;
    bool warn;
  };
  // LLWL is tilted although its oldest match was lost, as one win among the two oldest is enough.
  // LWWW is not, because its second newest was won, and LLL is one match short. LLLLLW sets both
  // flags.
  const flag_case cases[] = {
      {"LLWW", true, false},  {"LLLW", true, false},   {"LLWL", true, false},
      {"LLLL", false, false}, {"LLL", false, false},   {"LWWW", false, false},
      {"WLWW", false, false}, {"WWWWW", false, false}, {"WWWWWW", false, true},
      {"LLLLLW", true, true},
  };
  for (const flag_case& c : cases) {
    SCOPED_TRACE(c.pips);
    std::vector<game> games;
    int64_t at = EVENING;
    // Each letter lies one hour before the previous one, well within the allowed gap, so the whole
    // string forms a single session.
    for (const char* p = c.pips; *p != '\0'; ++p, at -= HOUR) games.push_back({at, *p == 'W'});
    json::object s = _session(records(games)).as_object();
    EXPECT_EQ(s["tilt"], c.tilt);
    EXPECT_EQ(s["warn"], c.warn);
  }
}

TEST(coach_session, record_in_key_order) {
  // From newest to oldest the starts are 20:00, 19:00, 18:00, 17:00 and 11:00. The last gap is six
  // hours, so the loss at 11:00 stays out and two losses remain.
  json::value s = _session(records({{EVENING - HOUR, false},
                                    {EVENING, false},
                                    {EVENING - 2 * HOUR, true},
                                    {EVENING - 3 * HOUR, true},
                                    {EVENING - 9 * HOUR, false}}));
  EXPECT_TRUE(test_support::json_equal(s, common::parse_json(R"({"count": 4, "wins": 2,
    "losses": 2, "tilt": true, "warn": false, "pips": ["L", "L", "W", "W"]})")));
}

}  // namespace
}  // namespace zelvo_coach
