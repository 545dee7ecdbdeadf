/*
 * Runs _sections on small hand-written match records and compares one section at a time with the
 * expected JSON, after checking pct and the result for no matches. The three tables below are
 * shared by the tests and are incomplete on purpose of the lookups: ids absent from them exercise
 * the fallback names. Each input holds only the fields its section reads, so the tests also rely
 * on absent fields counting as 0, false or empty.
 */
#include "zelvo_coach/sections.h"

#include <gtest/gtest.h>

#include "common/json.h"
#include "support/test_support.h"

namespace zelvo_coach {
namespace {

namespace json = boost::json;

json::object parse(std::string_view text) { return common::parse_json(text).as_object(); }

// Keys are in lower case, as weapon_name looks them up that way; the ids X9, ZZ and Q7 used below
// have no entry.
const json::object WEAPONS = parse(R"({
  "w1": {"name": "Vandal", "category": "Rifle"}, "w2": {"name": "Phantom", "category": "Rifle"},
  "w3": {"name": "Sheriff", "category": "Sidearm"}, "w4": {"name": "Spectre", "category": "SMG"},
  "w5": {"name": "Operator", "category": "Sniper"}, "w6": {"name": "Odin", "category": "Heavy"}})");
// The entry for sage has an icon but an empty name, which separates the fallback for the name from
// the one for the icon.
const json::object AGENTS = parse(R"({
  "jett": {"name": "Jett", "icon": "jett.png"}, "sage": {"name": "", "icon": "sage.png"}})");
// The name differs from the last part of the path, so a result shows whether it came from the
// table or from the path. Bonsai and Triad have no entry.
const json::object MAPS = parse(R"({
  "/Game/Maps/Ascent/Ascent": {"name": "Ascent-Karte", "minimap": "ascent.png", "xMultiplier": 7e-05,
    "yMultiplier": -7e-05, "xScalarToAdd": 0.81, "yScalarToAdd": 0.5}})");

TEST(coach_pct, rounds_half_to_even_and_zero_without_base) {
  // 12.5 goes down and the next case, 37.5, goes up: both land on the even neighbour, which
  // rounding half up would miss here.
  EXPECT_EQ(pct(1, 8), 12);
  EXPECT_EQ(pct(3, 8), 38);
  EXPECT_EQ(pct(2, 3), 67);
  EXPECT_EQ(pct(5, 0), 0);
}

// Both sides and the three economy buckets are present even without matches, whereas the other
// breakdowns are empty lists and most_common is null.
TEST(coach_sections, no_matches_gives_zeros_and_empty_lists) {
  EXPECT_TRUE(test_support::json_equal(_sections(json::array{}, WEAPONS, AGENTS, MAPS),
                                       common::parse_json(R"({
    "sides": {"atk": {"won": 0, "played": 0, "pct": 0}, "def": {"won": 0, "played": 0, "pct": 0}},
    "economy": [
      {"key": "eco", "label": "Eco / Save", "won": 0, "played": 0, "pct": 0, "kills": 0},
      {"key": "force", "label": "Force / Light", "won": 0, "played": 0, "pct": 0, "kills": 0},
      {"key": "full", "label": "Full-Buy", "won": 0, "played": 0, "pct": 0, "kills": 0}],
    "weapons": [],
    "opening": {"fk": 0, "fd": 0, "fk_winrate": 0, "duel_winrate": 0},
    "deaths": {"total": 0, "untraded": 0, "utility": 0, "overpeek": 0, "weapons": [],
               "most_common": null},
    "deathmaps": [], "agents": [], "maps": []})")));
}

TEST(coach_sections, sides_and_economy_buckets_by_loadout) {
  // The loadouts sit on both edges of each limit. The last two rounds have no usable side or
  // loadout: they count for neither side but fall into eco, which gives 2 wins in 3 rounds, or 67
  // percent.
  json::array matches{parse(R"({"rounds_detail": [
    {"side": "atk", "won": true, "loadout": 1999, "kills": 1},
    {"side": "atk", "won": false, "loadout": 2000, "kills": 2},
    {"side": "def", "won": true, "loadout": 3899},
    {"side": "def", "won": true, "loadout": 3900, "kills": 3},
    {"side": null, "won": true, "loadout": null, "kills": 1},
    {"won": false, "kills": 0}]})")};
  json::object s = _sections(matches, WEAPONS, AGENTS, MAPS);
  EXPECT_TRUE(test_support::json_equal(s["sides"], common::parse_json(R"({
    "atk": {"won": 1, "played": 2, "pct": 50}, "def": {"won": 2, "played": 2, "pct": 100}})")));
  EXPECT_TRUE(test_support::json_equal(s["economy"], common::parse_json(R"([
    {"key": "eco", "label": "Eco / Save", "won": 2, "played": 3, "pct": 67, "kills": 2},
    {"key": "force", "label": "Force / Light", "won": 1, "played": 2, "pct": 50, "kills": 2},
    {"key": "full", "label": "Full-Buy", "won": 1, "played": 1, "pct": 100, "kills": 3}])")));
}

TEST(coach_sections, six_weapons_with_pct_of_all_kills) {
  // Seven weapons, 40 kills in all; ids are added up across matches whatever their case.
  json::array matches{
      parse(R"({"weapon_kills": {"W3": 5, "w1": 10, "W2": 5, "X9": 2}})"),
      parse(R"({"weapon_kills": {"W1": 4, "W4": 5, "W5": 5, "W6": 4}})"),
  };
  json::object s = _sections(matches, WEAPONS, AGENTS, MAPS);
  // Vandal has 10 + 4 = 14 of 40 kills, or 35 percent; 5 of 40 is 12.5 and rounds to 12. The four
  // weapons with 5 kills stand in the order they were met, W3 before W2, and X9 with 2 kills drops
  // out as the seventh.
  EXPECT_TRUE(test_support::json_equal(s["weapons"], common::parse_json(R"([
    {"name": "Vandal", "category": "Rifle", "kills": 14, "pct": 35},
    {"name": "Sheriff", "category": "Sidearm", "kills": 5, "pct": 12},
    {"name": "Phantom", "category": "Rifle", "kills": 5, "pct": 12},
    {"name": "Spectre", "category": "SMG", "kills": 5, "pct": 12},
    {"name": "Operator", "category": "Sniper", "kills": 5, "pct": 12},
    {"name": "Odin", "category": "Heavy", "kills": 4, "pct": 10}])")));

  // With a single weapon at 0 kills the total is 0 as well; the entry is still listed, and its
  // percentage is taken of 1 instead.
  json::array unknown{parse(R"({"weapon_kills": {"ZZ": 0}})")};
  EXPECT_TRUE(test_support::json_equal(
      _sections(unknown, WEAPONS, AGENTS, MAPS)["weapons"],
      common::parse_json(R"([{"name": "?", "category": "", "kills": 0, "pct": 0}])")));
}

TEST(coach_sections, opening_duels) {
  // Counts are summed before dividing: 2 + 1 successes over 3 + 1 first kills give 75, while the
  // mean of the two matches' own rates would be about 83.
  json::array matches{parse(R"({"first_kills": 3, "first_deaths": 1, "entry_success": 2})"),
                      parse(R"({"first_kills": 1, "first_deaths": 3, "entry_success": 1})")};
  EXPECT_TRUE(test_support::json_equal(
      _sections(matches, WEAPONS, AGENTS, MAPS)["opening"],
      common::parse_json(R"({"fk": 4, "fd": 4, "fk_winrate": 75, "duel_winrate": 50})")));
}

TEST(coach_sections, deaths_most_common_cause_and_killing_weapons) {
  struct cause_case {
    const char* deaths;
    const char* most_common;
  };
  // In the second row untraded and utility tie at 2, so the earlier cause, "ungetradet", wins. The
  // last row has a death but none of the three causes, hence null.
  const cause_case cases[] = {
      // Overpeek 3, untraded 3, utility 1: the tie goes to the overpeeks.
      {R"([{"overpeek": true, "traded": false}, {"overpeek": true, "traded": false},
           {"overpeek": true, "traded": true}, {"traded": false, "ability": true},
           {"traded": true}])",
       "\"Overpeek\""},
      {R"([{"traded": false, "ability": true}, {"traded": false},
           {"traded": true, "ability": true}])",
       "\"ungetradet\""},
      {R"([{"traded": true, "ability": true}])", "\"Utility\""},
      {R"([{"traded": true}])", "null"},
  };
  for (const cause_case& c : cases) {
    SCOPED_TRACE(c.deaths);
    json::array matches{json::object{{"death_locations", common::parse_json(c.deaths)}}};
    json::object s = _sections(matches, WEAPONS, AGENTS, MAPS);
    // Comparing serialised text lets one table hold both strings and null, which is why the
    // expected strings carry their own quotes.
    EXPECT_EQ(common::to_json_compact(s["deaths"].as_object()["most_common"]), c.most_common);
  }

  // The death of type "Ability" and the one with an empty weapon count in the total of 8 but not
  // in the weapon list. W1 and w1 merge into 2; of the four weapons left with 1 each, w5 was met
  // last and falls outside the top four. Only the first death is traded, so 7 are untraded.
  json::array matches{parse(R"({"death_locations": [
    {"type": "Weapon", "weapon": "w2", "traded": true}, {"type": "Weapon", "weapon": "W1"},
    {"type": "Weapon", "weapon": "w1", "overpeek": true}, {"type": "Ability", "weapon": "w3", "ability": true},
    {"type": "Weapon", "weapon": ""}, {"type": "Weapon", "weapon": "w4"},
    {"type": "Weapon", "weapon": "Q7"}, {"type": "Weapon", "weapon": "w5"}]})")};
  EXPECT_TRUE(test_support::json_equal(_sections(matches, WEAPONS, AGENTS, MAPS)["deaths"],
                                       common::parse_json(R"({"total": 8, "untraded": 7,
    "utility": 1, "overpeek": 1, "weapons": [{"name": "Vandal", "count": 2},
    {"name": "Phantom", "count": 1}, {"name": "Spectre", "count": 1}, {"name": "?", "count": 1}],
    "most_common": "ungetradet"})")));
}

TEST(coach_sections, death_maps_by_point_count_with_calibration) {
  // The position with a null x is dropped, so Bonsai collects one point from each of its two
  // matches, against three for Ascent. The point at 0, 0 counts as a real position.
  json::array matches{
      parse(R"({"_map_url": "/Game/Maps/Bonsai/Bonsai", "death_locations": [
        {"x": 1, "y": 2, "overpeek": true}, {"x": null, "y": 5}]})"),
      parse(R"({"_map_url": "/Game/Maps/Ascent/Ascent", "death_locations": [
        {"x": 10, "y": -20.5, "traded": true}, {"x": 11, "y": 12}, {"x": 0, "y": 0}]})"),
      parse(R"({"_map_url": "/Game/Maps/Triad/Triad", "death_locations": [{"x": 3}]})"),
      parse(R"({"_map_url": "/Game/Maps/Bonsai/Bonsai", "death_locations": [{"x": 4, "y": 4}]})"),
  };
  // Ascent, met second, has more points and comes first; Triad has no complete position.
  EXPECT_TRUE(test_support::json_equal(_sections(matches, WEAPONS, AGENTS, MAPS)["deathmaps"],
                                       common::parse_json(R"([
    {"map": "Ascent-Karte", "minimap": "ascent.png", "xMultiplier": 7e-05, "yMultiplier": -7e-05,
     "xScalarToAdd": 0.81, "yScalarToAdd": 0.5,
     "points": [{"x": 10, "y": -20.5, "overpeek": false, "traded": true},
                {"x": 11, "y": 12, "overpeek": false, "traded": false},
                {"x": 0, "y": 0, "overpeek": false, "traded": false}]},
    {"map": "Bonsai", "minimap": "", "xMultiplier": 0, "yMultiplier": 0, "xScalarToAdd": 0,
     "yScalarToAdd": 0, "points": [{"x": 1, "y": 2, "overpeek": true, "traded": false},
                                   {"x": 4, "y": 4, "overpeek": false, "traded": false}]}])")));
}

TEST(coach_sections, agents_and_maps_by_matches_then_first_occurrence) {
  // The agent ids differ in case, yet JETT and jett form one group. The last match has neither
  // agent nor map and no score, so it ends up in a group of its own in both lists.
  json::array matches{
      parse(
          R"({"agent": "SAGE", "_map_url": "/Game/Maps/Ascent/Ascent", "won": true, "acs": 201})"),
      parse(
          R"({"agent": "JETT", "_map_url": "/Game/Maps/Bonsai/Bonsai", "won": false, "acs": 250})"),
      parse(
          R"({"agent": "jett", "_map_url": "/Game/Maps/Bonsai/Bonsai", "won": true, "acs": 251})"),
      parse(
          R"({"agent": "SAGE", "_map_url": "/Game/Maps/Ascent/Ascent", "won": false, "acs": 200})"),
      parse(R"({"agent": null, "won": true})"),
  };
  json::object s = _sections(matches, WEAPONS, AGENTS, MAPS);
  // Sage and Jett both have two matches: Sage was met first. 200.5 and 250.5 round to even.
  EXPECT_TRUE(test_support::json_equal(s["agents"], common::parse_json(R"([
    {"name": "?", "icon": "sage.png", "matches": 2, "winrate": 50, "acs": 200},
    {"name": "Jett", "icon": "jett.png", "matches": 2, "winrate": 50, "acs": 250},
    {"name": "?", "icon": "", "matches": 1, "winrate": 100, "acs": 0}])")));
  // The match without a map is grouped under an empty path, for which the fallback name is
  // "Unbekannt"; its missing score counts as 0.
  EXPECT_TRUE(test_support::json_equal(s["maps"], common::parse_json(R"([
    {"name": "Ascent-Karte", "matches": 2, "winrate": 50, "acs": 200},
    {"name": "Bonsai", "matches": 2, "winrate": 50, "acs": 250},
    {"name": "Unbekannt", "matches": 1, "winrate": 100, "acs": 0}])")));
}

}  // namespace
}  // namespace zelvo_coach
