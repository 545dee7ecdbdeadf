#include "zelvo_coach/overview.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/json.h"
#include "support/coach_test_documents.h"
#include "support/test_support.h"
#include "zelvo_coach/evaluation.h"
#include "zelvo_coach/form.h"
#include "zelvo_coach/guide.h"
#include "zelvo_coach/play_session.h"
#include "zelvo_coach/sections.h"

namespace zelvo_coach {
namespace {

namespace json = boost::json;
using test_docs::match_plan;
using test_docs::stored_record;

// Holds just the two fields that _best_time reads.
json::object played(int64_t ms, bool won) { return json::object{{"won", won}, {"_played_at", ms}}; }

TEST(coach_overview, win_rate_rounds_half_to_even) {
  struct wr_case {
    int64_t w, mm;
    const char* expected;
  };
  // The eighths land exactly on a half and show rounding to the even neighbour: 12.5 goes down to
  // 12, 37.5 up to 38 and 62.5 down to 62. Comparing JSON text also tells 0 of 3 ("0") from 0 of 0
  // ("null").
  for (const wr_case& c :
       {wr_case{1, 8, "12"}, wr_case{3, 8, "38"}, wr_case{5, 8, "62"}, wr_case{2, 3, "67"},
        wr_case{4, 4, "100"}, wr_case{0, 3, "0"}, wr_case{0, 0, "null"}}) {
    EXPECT_EQ(common::to_json_compact(_wr(c.w, c.mm)), c.expected) << c.w << "/" << c.mm;
  }
}

TEST(coach_overview, best_time_slots_and_weekdays_in_local_time) {
  // The slots depend on the local time zone, so it is fixed here; otherwise the expected hours
  // would hold only on a machine running in UTC.
  test_support::scoped_time_zone utc("UTC");
  // The boundaries at 06:00, 12:00 and 18:00 are each approached from both sides, one minute
  // apart. The last entry of the list still fits into int64_t but lies far beyond
  // LAST_CONVERTIBLE_MS, so it tests the upper bound.
  json::array matches{
      played(1747634340000, true),   // Mon 05:59 night
      played(1747634400000, true),   // Mon 06:00 morning
      played(1747742340000, false),  // Tue 11:59 morning
      played(1747742400000, false),  // Tue 12:00 afternoon
      played(1747850340000, false),  // Wed 17:59 afternoon
      played(1747850400000, true),   // Wed 18:00 evening
      played(1748217540000, false),  // Sun 23:59 evening
      // Not counted: no usable start.
      json::object{{"won", true}},
      json::object{{"won", true}, {"_played_at", nullptr}},
      played(0, true),
      played(-1000, true),
      played(4000000000000000000, true),
  };
  // Seven of the twelve records count. Morning, for example, has the win on Monday at 06:00 and
  // the loss on Tuesday at 11:59, so 1 of 2 gives 50. Days without a match keep their place in the
  // list with a null rate.
  EXPECT_TRUE(test_support::json_equal(_best_time(matches), common::parse_json(R"({
    "weekdays": [{"wr": 100, "m": 2}, {"wr": 0, "m": 2}, {"wr": 50, "m": 2},
                 {"wr": null, "m": 0}, {"wr": null, "m": 0}, {"wr": null, "m": 0},
                 {"wr": 0, "m": 1}],
    "slots": [{"key": "morning", "wr": 50, "m": 2}, {"key": "afternoon", "wr": 0, "m": 2},
              {"key": "evening", "wr": 50, "m": 2}, {"key": "night", "wr": 100, "m": 1}],
    "matches": 7
  })")));
}

TEST(coach_overview, best_time_follows_the_machine_time_zone) {
  test_support::scoped_time_zone plus_two("UTC-2");  // POSIX notation: two hours east of UTC
  // The start times are chosen so that UTC would give other results: 04:00 UTC would be night
  // instead of morning, and the last match would fall on Sunday evening.
  json::array matches{
      played(1747627140000, true),   // Mon 03:59 UTC = 05:59 local: night
      played(1747627200000, true),   // Mon 04:00 UTC = 06:00 local: morning
      played(1748214000000, false),  // Sun 23:00 UTC = Mon 01:00 local: night
  };
  json::object best = _best_time(matches);
  EXPECT_TRUE(test_support::json_equal(best["slots"], common::parse_json(R"([
    {"key": "morning", "wr": 100, "m": 1}, {"key": "afternoon", "wr": null, "m": 0},
    {"key": "evening", "wr": null, "m": 0}, {"key": "night", "wr": 50, "m": 2}])")));
  // All three matches fall on the local Monday, two of them won: 200 / 3 rounds to 67.
  EXPECT_TRUE(test_support::json_equal(best["weekdays"].as_array()[0],
                                       common::parse_json(R"({"wr": 67, "m": 3})")));
}

TEST(coach_overview, eight_evening_matches_with_one_and_three_wins) {
  test_support::scoped_time_zone utc("UTC");
  // One and three wins out of eight both give an exact half, once rounded down and once up, so
  // this carries the half-to-even rule through _best_time.
  for (int wins : {1, 3}) {
    json::array matches;
    for (int i = 0; i < 8; ++i) {
      // The matches start one minute apart, from 20:00 to 20:07, so all eight share one weekday
      // and one slot. The first `wins` of them are won.
      matches.push_back(played(1747339200000 + i * 60000, i < wins));  // Thu 20:00 UTC
    }
    json::object best = _best_time(matches);
    json::value expected = wins == 1 ? 12 : 38;
    // Index 3 is Thursday in the Monday-first list, and index 2 below is the evening slot.
    EXPECT_EQ(best["weekdays"].as_array()[3].as_object()["wr"], expected);
    EXPECT_EQ(best["slots"].as_array()[2].as_object()["wr"], expected);
  }
}

TEST(coach_overview, precision_figures) {
  // The records leave out or null different fields to show what counts as 0. The "5" entry under
  // multikills has no effect, because aces come from their own field.
  json::array matches{
      common::parse_json(R"({"aces": 1, "multikills": {"2": 3, "3": 1, "4": 0, "5": 1},
                             "plants": 2, "defuses": 1, "hs_pct": 20.0, "adr": 150})"),
      common::parse_json(R"({"aces": 0, "multikills": {"2": 1, "4": 2}, "plants": 0,
                             "hs_pct": null, "adr": 151})"),
      common::parse_json(R"({"multikills": null, "hs_pct": 25.5, "defuses": 2})"),
  };
  // hs averages only the two present rates: 45.5 / 2 = 22.75, shown as 22.8. adr divides by all
  // three records, although the third has none: 301 / 3 gives 100.
  EXPECT_TRUE(test_support::json_equal(_precision(matches), common::parse_json(R"({
    "aces": 1, "mk2": 4, "mk3": 1, "mk4": 2, "plants": 2, "defuses": 3, "hs": 22.8,
    "adr": 100, "matches": 3})")));

  json::array no_hs{common::parse_json(R"({"adr": 150})"),
                    common::parse_json(R"({"adr": 151, "hs_pct": null})")};
  // 301 / 2 = 150.5 rounds to the even 150. Without a single numeric rate hs is null, not 0.
  EXPECT_TRUE(test_support::json_equal(_precision(no_hs), common::parse_json(R"({
    "aces": 0, "mk2": 0, "mk3": 0, "mk4": 0, "plants": 0, "defuses": 0, "hs": null,
    "adr": 150, "matches": 2})")));
}

// --- the assembled record -------------------------------------------------------------------

class overview_record : public ::testing::Test {
 protected:
  // Two new matches and a total of five. The total differs on purpose from the two records of
  // two_matches, so a match_count taken from the array size would be noticed.
  sync_result sync{2, 5, "player-1", "Zelvo#EUW"};
  json::object weapons = common::parse_json(R"({
    "9c82e19d-4575-0200-1a81-3eacf00cf872": {"name": "Vandal", "category": "Rifle"}})")
                             .as_object();
  json::object agents = common::parse_json(R"({
    "add6443a-41bd-e414-f6ad-e58d267f4e95": {"name": "Jett", "icon": "jett.png"}})")
                            .as_object();
  // The name differs from the last part of the asset path, so a test can tell a table hit
  // ("Ascent-Karte") from the fallback ("Ascent").
  json::object maps = common::parse_json(R"({
    "/Game/Maps/Ascent/Ascent": {"name": "Ascent-Karte", "icon": "", "listIcon": "",
      "minimap": "m.png", "xMultiplier": 0, "yMultiplier": 0, "xScalarToAdd": 0,
      "yScalarToAdd": 0}})")
                          .as_object();
  tier_name_table tiers{{20, "Diamond 3"}, {21, "Ascendant 1"}};

  // Returns the newest match first, the order _overview_record relies on. The starts are 71200
  // seconds apart, well above the three-hour gap that ends a session.
  json::array two_matches() {
    match_plan newest;
    newest.id = "new";
    newest.start_ms = 1747771200000;
    match_plan older;
    older.id = "old";
    older.start_ms = 1747700000000;
    older.won = false;
    return json::array{stored_record(newest), stored_record(older)};
  }
};

TEST_F(overview_record, key_order_and_figures) {
  json::array matches = two_matches();
  json::object o = _overview_record(sync, matches, weapons, agents, maps, tiers);

  // The order is checked on its own by walking the object, which yields the keys in insertion
  // order.
  std::vector<std::string> keys;
  for (const auto& kv : o) keys.emplace_back(kv.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"ok", "match_count", "new", "precision", "best_time",
                                            "player", "form", "last_match", "sections", "session",
                                            "guide"}));
  EXPECT_EQ(o["ok"], true);
  EXPECT_EQ(o["match_count"], 5);
  EXPECT_EQ(o["new"], 2);
  EXPECT_TRUE(test_support::json_equal(o["precision"], _precision(matches)));
  // No time zone is fixed here: both sides are computed in the same process and so use the same
  // one.
  EXPECT_TRUE(test_support::json_equal(o["best_time"], _best_time(matches)));
  EXPECT_TRUE(test_support::json_equal(
      o["player"],
      common::parse_json(R"({"riot_id": "Zelvo#EUW", "rank_name": "Diamond 3", "tier": 20})")));

  const json::object& newest = matches[0].as_object();
  // The name and category are those of the fixture's weapon entry, and 1 stands for the kill count
  // that last_match_record reads from the record. They have to match for the strengths, weaknesses
  // and tiles below to agree.
  narrative story = _narrative(newest, "Vandal", 1, "Rifle");
  json::object expected = common::parse_json(R"({
    "won": true, "map": "Ascent-Karte", "agent": "Jett", "agent_icon": "jett.png",
    "primary_weapon": "Vandal", "kda": "18/12/5", "adr": 150, "aces": 0, "score": [13, 9],
    "rounds": 1})")
                              .as_object();
  expected["tiles"] = _tiles(newest, story.hs_meaningful);
  json::array strengths;
  for (const auto& s : story.strengths) strengths.emplace_back(s);
  expected["strengths"] = strengths;
  json::array weaknesses;
  for (const auto& w : story.weaknesses) {
    weaknesses.push_back(json::object{{"title", w.title}, {"detail", w.detail}});
  }
  expected["weaknesses"] = weaknesses;
  expected["focus"] = story.focus;
  EXPECT_TRUE(test_support::json_equal(o["last_match"], expected));
  EXPECT_FALSE(story.strengths.empty());  // no first death: at least that strength
}

TEST_F(overview_record, form_sections_session_and_guide_of_the_loaded_matches) {
  json::array matches = two_matches();
  // Moves the newest match from the plan's tier 20 to 21, so the guide comparison below fails if
  // the tier is not taken from this record.
  matches[0].as_object()["tier"] = 21;
  json::object o = _overview_record(sync, matches, weapons, agents, maps, tiers);
  EXPECT_TRUE(test_support::json_equal(o["form"], _form(matches)));
  EXPECT_TRUE(test_support::json_equal(o["sections"], _sections(matches, weapons, agents, maps)));
  EXPECT_TRUE(test_support::json_equal(o["session"], _session(matches)));
  EXPECT_TRUE(test_support::json_equal(o["guide"], _guide(matches, weapons, maps, 21)));
  // The pieces see the overview's tables and the newest match's tier.
  EXPECT_EQ(o["form"].as_object()["pips"], (json::array{"W", "L"}));
  EXPECT_EQ(o["sections"].as_object()["maps"].as_array()[0].as_object()["name"], "Ascent-Karte");
  EXPECT_EQ(o["session"].as_object()["count"], 1);  // the older match started 19.8 h earlier
  EXPECT_EQ(o["guide"].as_object()["benchmark"].as_object()["tier_name"], "Ascendant");
}

TEST_F(overview_record, without_lookup_tables_names_fall_back) {
  json::array matches = two_matches();
  json::object& newest = matches[0].as_object();
  newest["tier"] = nullptr;
  newest.erase("score");
  json::object o = _overview_record(sync, matches, {}, {}, {}, {});
  // The tier of the older match, without a name.
  EXPECT_TRUE(test_support::json_equal(
      o["player"], common::parse_json(R"({"riot_id": "Zelvo#EUW", "rank_name": "", "tier": 20})")));
  const json::object& last = o["last_match"].as_object();
  EXPECT_EQ(last.at("map"), "Ascent");
  EXPECT_EQ(last.at("agent"), "");
  EXPECT_EQ(last.at("agent_icon"), "");
  EXPECT_EQ(last.at("primary_weapon"), "");
  EXPECT_TRUE(test_support::json_equal(last.at("score"), json::array{}));
  // No category known: the headshot rate counts as meaningful.
  EXPECT_EQ(last.at("tiles").as_array()[1].as_object().at("neutral"), false);
}

TEST_F(overview_record, rank_name_empty_for_a_tier_without_name_and_heavy_weapon_neutral) {
  json::array matches = two_matches();
  // The fixture's table knows only tiers 20 and 21, so the number is kept while the name stays
  // empty.
  matches[0].as_object()["tier"] = 7;
  // Changes this test's own copy of the table; googletest builds a new fixture object for each
  // test.
  weapons["9c82e19d-4575-0200-1a81-3eacf00cf872"].as_object()["category"] = "Heavy";
  json::object o = _overview_record(sync, matches, weapons, agents, maps, tiers);
  EXPECT_TRUE(test_support::json_equal(
      o["player"], common::parse_json(R"({"riot_id": "Zelvo#EUW", "rank_name": "", "tier": 7})")));
  const json::object& hs_tile = o["last_match"].as_object().at("tiles").as_array()[1].as_object();
  EXPECT_EQ(hs_tile.at("neutral"), true);
  EXPECT_EQ(common::string_of(hs_tile.at("color")), NEUTRAL);
}

TEST_F(overview_record, rank_comes_from_the_newest_match_with_a_tier) {
  // Unrated, swiftplay and deathmatch matches record tier 0; older documents may record none.
  struct rank_case {
    const char* name;
    std::vector<json::value> tiers;  // newest first
    const char* player;
    const char* tier_group;  // the guide's benchmark group
  };
  const rank_case cases[] = {
      {"an unrated match after a ranked one",
       {0, 21},
       R"({"riot_id": "Zelvo#EUW", "rank_name": "Ascendant 1", "tier": 21})",
       "Ascendant"},
      {"no tier and tier 0 before a ranked one",
       {nullptr, 0, 20},
       R"({"riot_id": "Zelvo#EUW", "rank_name": "Diamond 3", "tier": 20})",
       "Diamant"},
      {"the newest ranked match wins over older ones",
       {20, 21},
       R"({"riot_id": "Zelvo#EUW", "rank_name": "Diamond 3", "tier": 20})",
       "Diamant"},
      // Without any ranked match there is no rank, and the guide takes its default group.
      {"only unranked matches",
       {0, nullptr},
       R"({"riot_id": "Zelvo#EUW", "rank_name": "", "tier": null})",
       "Platin"},
  };
  for (const rank_case& c : cases) {
    SCOPED_TRACE(c.name);
    json::array matches;
    for (size_t i = 0; i < c.tiers.size(); ++i) {
      match_plan plan;
      plan.id = "m" + std::to_string(i);
      plan.start_ms = 1747771200000 - static_cast<int64_t>(i) * 3600000;
      json::object rec = stored_record(plan);
      rec["tier"] = c.tiers[i];
      matches.push_back(std::move(rec));
    }
    json::object o = _overview_record(sync, matches, weapons, agents, maps, tiers);
    EXPECT_TRUE(test_support::json_equal(o["player"], common::parse_json(c.player)));
    EXPECT_EQ(o["guide"].as_object()["benchmark"].as_object()["tier_name"], c.tier_group);
  }
}

TEST_F(overview_record, empty_result) {
  // sync still reports a total of five, yet match_count is 0, because the empty array decides. The
  // number of new matches is passed through unchanged.
  json::object o = _overview_record(sync, json::array{}, weapons, agents, maps, tiers);
  EXPECT_TRUE(test_support::json_equal(o, common::parse_json(R"({
    "ok": true, "match_count": 0, "empty": true, "player": {"riot_id": "Zelvo#EUW"}, "new": 2})")));
}

}  // namespace
}  // namespace zelvo_coach
