#include "export_inventory/match_stats/match_stats.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;

constexpr int64_t DAY_MS = 86400000;
// Tuesday 2025-05-20 12:00 UTC.
constexpr int64_t TUESDAY_NOON_UTC = 1747742400000;

// The three agents cover the combinations the record must tell apart: icon and role, role without
// icon, and an empty icon with no role. Keys are lower-case identifiers and the values are display
// names, so an expectation of "Jett" also proves that the lookup took place.
match_lookups test_lookups() {
  match_lookups l;
  l.agents.emplace("jett", agent_entry{"Jett", "jett.png", "Duellant"});
  l.agents.emplace("sage", agent_entry{"Sage", std::nullopt, "Wächter"});
  l.agents.emplace("nobody", agent_entry{"Niemand", "", std::nullopt});
  l.maps.emplace("/ascent", "Ascent");
  l.maps.emplace("/bind", "Bind");
  l.weapons.emplace("vandal", "Vandal");
  return l;
}

// Builds one more entry for the players list. The defaults give a player with an empty name and
// tag, no kills and no party, so a case spells out just what it relies on.
json::object other(const char* subject, const char* team, const char* game_name = "",
                   const char* tag = "", const char* party = nullptr, int64_t kills = 0) {
  json::object p{{"subject", subject},
                 {"teamId", team},
                 {"gameName", game_name},
                 {"tagLine", tag},
                 {"stats", json::object{{"kills", kills}}}};
  // Without a party the member is left out altogether rather than written as null or as an empty
  // string.
  if (party) p["partyId"] = party;
  return p;
}

struct match_spec {
  std::string map{"/ascent"};
  int64_t start_ms = 0;
  int64_t length_ms = 0;
  std::optional<bool> won = true;  // nullopt: the teams list has no entry for the own team
  int64_t kills = 10;
  std::string agent{"jett"};
  // One round each: O won by the own team, E by the enemy, - no winner, S given to the own team
  // by the enemy's surrender.
  std::string course{};
  int64_t rounds_played = 0;
  std::vector<json::object> others{};
};

json::object build(const match_spec& s) {
  json::object info{{"mapId", s.map}, {"gameStartMillis", s.start_ms}};
  if (s.length_ms != 0) info["gameLengthMillis"] = s.length_ms;
  json::array players;
  players.push_back(
      json::object{{"subject", "me"},
                   {"teamId", "Red"},
                   {"partyId", "party-1"},
                   {"characterId", s.agent},
                   {"stats", json::object{{"kills", s.kills},
                                          {"deaths", 3},
                                          {"assists", 2},
                                          {"score", 250},
                                          {"roundsPlayed", s.rounds_played},
                                          {"abilityCasts", json::object{{"grenadeCasts", 1},
                                                                        {"ability1Casts", 2},
                                                                        {"ability2Casts", 3},
                                                                        {"ultimateCasts", 9}}}}}});
  for (const json::object& o : s.others) players.push_back(o);
  json::array teams;
  if (s.won) {
    teams.push_back(json::object{{"teamId", "Blue"}, {"won", !*s.won}});
    teams.push_back(json::object{{"teamId", "Red"}, {"won", *s.won}});
  }
  json::array rounds;
  int64_t n = 0;
  for (char c : s.course) {
    json::object r{{"roundNum", n++}};
    if (c != '-') r["winningTeam"] = c == 'E' ? "Blue" : "Red";
    if (c == 'S') r["roundResult"] = "Surrendered";
    rounds.push_back(std::move(r));
  }
  return json::object{{"matchInfo", std::move(info)},
                      {"players", std::move(players)},
                      {"teams", std::move(teams)},
                      {"roundResults", std::move(rounds)}};
}

// The specs are added in the order given, which is what the streak and newest-first cases build
// on. The lookups are static so that they are built once and outlive the accumulators that receive
// them.
json::object run(const std::vector<match_spec>& matches) {
  static const match_lookups lookups = test_lookups();
  match_stats_accumulator stats("me", lookups);
  for (const match_spec& m : matches) stats.add_match(build(m));
  return stats.finish();
}

int64_t count(const json::object& record, std::string_view key) {
  // as_int64 throws when the value is of another kind, so a null or floating-point figure fails
  // the case instead of being converted. Figures that may be null are compared through text()
  // instead.
  return record.at(key).as_int64();
}

// Compares a member by its serialized form, which checks nested objects in one go, including the
// order of their keys.
std::string text(const json::object& record, std::string_view key) {
  return common::to_json(record.at(key), {-1, false});
}

// The closing brace is missing on purpose: one expectation appends just "}" and the other appends
// a further member before closing. Member order matters too, because the comparison is on text.
constexpr const char* START_RECORD =
    R"({"matches_analyzed": 0, "wins": 0, "losses": 0, "kills": 0, "deaths": 0, "assists": 0, )"
    R"("headshots": 0, "bodyshots": 0, "legshots": 0, "agent_counts": {}, "agent_icons": {}, )"
    R"("weapon_kill_counts": {}, "max_agent_streak": 0, "max_agent_streak_name": null, )"
    R"("map_stats": {}, "acs_total_score": 0, "acs_total_rounds": 0, "ace_count": 0, )"
    R"("longest_win_streak": 0, "longest_loss_streak": 0, "fastest_win_seconds": null, )"
    R"("fastest_win_map": null, "hour_counts": {}, "weekend_matches": 0, "weekday_matches": 0, )"
    R"("role_counts": {}, "eco_rounds": 0, "semi_buy_rounds": 0, "full_buy_rounds": 0, )"
    R"("possible_early_leaves": 0, "plant_site_counts": {}, "weapon_kills": 0, )"
    R"("ability_kills": 0, "comeback_wins": 0, "biggest_comeback_deficit": 0, )"
    R"("biggest_comeback_map": null, "melee_kills": 0, "blowout_wins": 0, "blowout_losses": 0, )"
    R"("best_match_kills": 0, "best_match_kills_map": null, "overtime_matches": 0, )"
    R"("heatmap_points": {}, "ability_casts_total": 0, "ability_casts_rounds_played": 0, )"
    R"("spike_interaction_rounds": 0, "first_death_rounds": 0, "rounds_with_death_data": 0, )"
    R"("opening_kills": 0, "defuses": 0, "top_fragger_matches": 0, "weekend_wins": 0, )"
    R"("weekday_wins": 0, "longest_match_seconds": null, "longest_match_map": null, )"
    R"("longest_match_score": null, "longest_match_won": null, "total_playtime_seconds": 0, )"
    R"("busiest_day_count": 0, "busiest_day_date": null, "map_time_stats": {}, )"
    R"("weekday_counts": {}, "first_match_wins": 0, "first_match_losses": 0, )"
    R"("reaction_time_total_ms": 0, "reaction_time_count": 0, "death_time_total_ms": 0, )"
    R"("death_rounds_count": 0, "roam_index": null, "roam_sample": 0, "longest_gap_days": 0, )"
    R"("longest_gap_before": null, "longest_gap_after": null, "recurring_players": [])";

TEST(MatchStats, StartRecordAndARunWithoutMatches) {
  EXPECT_EQ(common::to_json_compact(match_stats_start_record()), std::string(START_RECORD) + "}");
  // No match (or only matches that do not list the player): the start values and no images.
  match_spec stranger;
  // The only listed player gets a different subject, which makes this an otherwise valid match
  // that "me" did not play in.
  json::object doc = build(stranger);
  doc["players"].as_array()[0].as_object()["subject"] = "someone-else";
  const match_lookups lookups = test_lookups();
  match_stats_accumulator stats("me", lookups);
  stats.add_match(doc);
  // An array in place of a match object must be passed over without changing any figure.
  stats.add_match(json::array{1, 2});
  EXPECT_EQ(common::to_json_compact(stats.finish()),
            std::string(START_RECORD) + R"(, "heatmap_map_images": {}})");
}

TEST(MatchStats, SumsAgentsRolesMapsAndResults) {
  test_support::scoped_time_zone utc("UTC0");
  // The four matches add up to 20 + 20 + 25 + 10 = 75 kills and 4 × 3 = 12 deaths. The ability
  // casts come to 4 × (1 + 2 + 3) = 24.
  match_spec won{.map = "/ascent", .kills = 20, .agent = "jett", .course = "OOE"};
  match_spec lost{.map = "/bind", .won = false, .kills = 20, .agent = "sage"};
  // The map id has no lookup entry, so this win counts in the totals but gets no entry in
  // map_stats. The agent "nobody" does have a name and appears in agent_counts, yet its empty icon
  // and absent role keep it out of agent_icons and role_counts.
  match_spec unknown_map{.map = "/elsewhere", .kills = 25, .agent = "nobody"};
  // Neither the result nor the agent can be resolved here: the match raises matches_analyzed to 4,
  // while wins and losses add up to just 3 and agent_counts has three entries.
  match_spec no_team_entry{.won = std::nullopt, .agent = "unknown-agent"};
  const json::object r = run({won, lost, unknown_map, no_team_entry});
  EXPECT_EQ(count(r, "matches_analyzed"), 4);
  EXPECT_EQ(count(r, "wins"), 2);
  EXPECT_EQ(count(r, "losses"), 1);
  EXPECT_EQ(count(r, "kills"), 75);
  EXPECT_EQ(count(r, "deaths"), 12);
  EXPECT_EQ(count(r, "assists"), 8);
  EXPECT_EQ(count(r, "acs_total_score"), 1000);
  EXPECT_EQ(count(r, "ability_casts_total"), 24);  // ultimates are not counted
  EXPECT_EQ(text(r, "agent_counts"), R"({"Jett": 1, "Sage": 1, "Niemand": 1})");
  EXPECT_EQ(text(r, "agent_icons"), R"({"Jett": "jett.png"})");
  EXPECT_EQ(text(r, "role_counts"), R"({"Duellant": 1, "Wächter": 1})");
  EXPECT_EQ(text(r, "map_stats"),
            R"({"Ascent": {"wins": 1, "losses": 0}, "Bind": {"wins": 0, "losses": 1}})");
  // Equal kills keep the map of the first match; more kills on an unknown map give a null map.
  EXPECT_EQ(count(r, "best_match_kills"), 25);
  EXPECT_EQ(text(r, "best_match_kills_map"), "null");
  EXPECT_EQ(text(run({won, lost}), "best_match_kills_map"), R"("Ascent")");
  EXPECT_EQ(count(r, "longest_win_streak"), 1);
  EXPECT_EQ(count(r, "longest_loss_streak"), 1);
}

TEST(MatchStats, EarlyLeavesAndTopFragger) {
  struct early_case {
    std::string course;
    int64_t played;
    int64_t expected;
  };
  const std::string given_away(11, 'S');
  for (const early_case& c :
       {early_case{std::string(24, '-'), 20, 1}, early_case{std::string(24, '-'), 21, 0},
        early_case{std::string(5, '-'), 1, 0}, early_case{std::string(6, '-'), 2, 1},
        early_case{std::string(24, '-'), 0, 0},
        // Rounds a surrender gave away are no rounds the player missed.
        early_case{std::string(13, '-') + given_away, 13, 0},
        early_case{std::string(13, '-') + given_away, 9, 1}}) {
    const json::object r = run({match_spec{.course = c.course, .rounds_played = c.played}});
    EXPECT_EQ(count(r, "possible_early_leaves"), c.expected) << c.course << "/" << c.played;
  }

  // Team mates with 15 and 12 against the player's 15: a tie counts. An enemy's 30 does not
  // matter; a mate with 16 takes it away.
  match_spec tie{
      .kills = 15,
      .others = {other("m1", "Red", "", "", nullptr, 15), other("m2", "Red", "", "", nullptr, 12),
                 other("e1", "Blue", "", "", nullptr, 30)}};
  match_spec beaten{.kills = 15, .others = {other("m1", "Red", "", "", nullptr, 16)}};
  EXPECT_EQ(count(run({tie, beaten}), "top_fragger_matches"), 1);
}

TEST(MatchStats, StreaksOfAgentsAndResults) {
  std::vector<match_spec> matches;
  // The agents run Jett, Jett, Sage, Sage, Jett, Sage, so both reach a streak of 2 and the name
  // reported is that of the first to get there. The results run W W L W W W, which gives a longest
  // win streak of 3 and a loss streak of 1.
  const std::pair<const char*, bool> played[] = {{"jett", true}, {"jett", true}, {"sage", false},
                                                 {"sage", true}, {"jett", true}, {"sage", true}};
  for (auto [agent, won] : played) matches.push_back({.won = won, .agent = agent});
  const json::object r = run(matches);
  EXPECT_EQ(count(r, "max_agent_streak"), 2);
  EXPECT_EQ(text(r, "max_agent_streak_name"), R"("Jett")");
  EXPECT_EQ(count(r, "longest_win_streak"), 3);
  EXPECT_EQ(count(r, "longest_loss_streak"), 1);

  const json::object one = run({match_spec{.agent = "sage"}});
  EXPECT_EQ(count(one, "max_agent_streak"), 1);
  EXPECT_EQ(text(one, "max_agent_streak_name"), R"("Sage")");
}

TEST(MatchStats, MatchLengthsRoundHalfToEven) {
  test_support::scoped_time_zone utc("UTC0");
  // The course gives 3:1, as the final round has no winner. The length of 1234.5 s lies exactly
  // between two seconds and goes to the even 1234; rounding half up would give 1235.
  match_spec long_win{.map = "/bind", .length_ms = 1234500, .course = "OEOO-"};
  match_spec even_half{.map = "/ascent", .length_ms = 2500};
  match_spec short_win{.map = "/bind", .length_ms = 1500};
  // At 1 s this is the shortest match of the four, but a loss must not become the fastest win. It
  // still adds its second to the total playtime.
  match_spec lost_quickly{.length_ms = 1000, .won = false};
  const json::object r = run({long_win, even_half, short_win, lost_quickly});
  EXPECT_EQ(count(r, "fastest_win_seconds"), 2);
  EXPECT_EQ(text(r, "fastest_win_map"), R"("Ascent")");  // 1500 ms is 2 s too: not faster
  EXPECT_EQ(count(r, "total_playtime_seconds"), 1234 + 2 + 2 + 1);
  EXPECT_EQ(count(r, "longest_match_seconds"), 1234);
  EXPECT_EQ(text(r, "longest_match_map"), R"("Bind")");
  EXPECT_EQ(text(r, "longest_match_score"), R"("3:1")");
  EXPECT_EQ(text(r, "longest_match_won"), "true");

  // Without an own team entry the result is unknown: the longest match's result is null and no
  // fastest win is counted.
  const json::object unknown = run({match_spec{.length_ms = 60000, .won = std::nullopt}});
  EXPECT_EQ(text(unknown, "longest_match_won"), "null");
  EXPECT_EQ(text(unknown, "longest_match_score"), R"("0:0")");
  EXPECT_EQ(text(unknown, "fastest_win_seconds"), "null");
}

TEST(MatchStats, SundayLateEveningInLocalTime) {
  // Sunday 2025-05-18 23:30 in Central European Summer Time is 21:30 UTC.
  test_support::scoped_time_zone cet("CET-1CEST,M3.5.0,M10.5.0/3");
  match_spec sunday{.start_ms = 1747603800000};
  const json::object r = run({sunday});
  // The time zone shows in the hour: the same instant would be filed under "21" in UTC. Weekday
  // keys count from Monday as 0, so Sunday is "6".
  EXPECT_EQ(text(r, "hour_counts"), R"({"23": 1})");
  EXPECT_EQ(text(r, "weekday_counts"), R"({"6": 1})");
  EXPECT_EQ(count(r, "weekend_matches"), 1);
  EXPECT_EQ(count(r, "weekend_wins"), 1);
  EXPECT_EQ(count(r, "weekday_matches"), 0);
  EXPECT_EQ(text(r, "map_time_stats"), R"({"Ascent": {"night": {"wins": 1, "losses": 0}}})");
  EXPECT_EQ(text(r, "busiest_day_date"), R"("2025-05-18")");

  // A start time no calendar can hold counts as unknown, like a missing one.
  const json::object absurd = run({match_spec{.start_ms = 9000000000000000000}});
  EXPECT_EQ(text(absurd, "hour_counts"), "{}");
  EXPECT_EQ(count(absurd, "weekend_matches") + count(absurd, "weekday_matches"), 0);
}

TEST(MatchStats, DaysFirstMatchesBusiestDayAndGaps) {
  test_support::scoped_time_zone utc("UTC0");
  // Listed newest first: on Tuesday the later match (won) comes before the earlier one (lost).
  const int64_t tue = TUESDAY_NOON_UTC;
  const json::object r =
      run({match_spec{.start_ms = tue + 3600000, .won = true},
           match_spec{.map = "/bind", .start_ms = tue, .won = false},
           match_spec{.start_ms = tue - 2 * DAY_MS - DAY_MS / 4, .won = true},
           match_spec{.start_ms = tue - 4 * DAY_MS - DAY_MS / 2, .won = std::nullopt}});
  // Tuesday's first match was lost; Sunday's won; Friday's result is unknown.
  EXPECT_EQ(count(r, "first_match_wins"), 1);
  EXPECT_EQ(count(r, "first_match_losses"), 1);
  EXPECT_EQ(count(r, "busiest_day_count"), 2);
  EXPECT_EQ(text(r, "busiest_day_date"), R"("2025-05-20")");
  EXPECT_EQ(text(r, "weekday_counts"), R"({"1": 2, "6": 1, "4": 1})");
  // Noon and 13:00 both fall into "afternoon", and 06:00 into "morning". The Friday match has no
  // known result, so it adds no bucket of its own, although it is counted in weekday_counts.
  EXPECT_EQ(text(r, "map_time_stats"),
            R"({"Ascent": {"afternoon": {"wins": 1, "losses": 0}, "morning": {"wins": 1, )"
            R"("losses": 0}}, "Bind": {"afternoon": {"wins": 0, "losses": 1}}})");
  // Gaps of 2.25 and 2.25 days (exact in binary, half to even gives 2.2): dated by the first.
  EXPECT_EQ(text(r, "longest_gap_days"), "2.2");
  EXPECT_EQ(text(r, "longest_gap_before"), R"("16.05.2025")");
  EXPECT_EQ(text(r, "longest_gap_after"), R"("18.05.2025")");

  // Two matches at the same instant: a gap of 0.0 days and no dates.
  const json::object same = run({match_spec{.start_ms = tue}, match_spec{.start_ms = tue}});
  EXPECT_EQ(text(same, "longest_gap_days"), "0.0");
  EXPECT_EQ(text(same, "longest_gap_before"), "null");
  EXPECT_EQ(count(same, "first_match_wins"), 1);
}

TEST(MatchStats, RecurringPlayers) {
  std::vector<match_spec> matches(4);
  // Player "a" is met three times: as a team mate, as an opponent under a blank name, and as a
  // team mate under a new name. The blank name must not erase the known one, and the later name
  // replaces the earlier. "p" shares the player's party and is left out, as is "once", who is met
  // a single time.
  matches[0].others = {other("a", "Red", "  Ally ", " EU "), other("b", "Blue", "Foe", "1"),
                       other("p", "Red", "Partner", "P", "party-1"), other("once", "Blue", "Once")};
  matches[1].others = {other("a", "Blue", ""), other("b", "Blue", "Foe", "1"),
                       other("p", "Red", "Partner", "P", "party-1")};
  matches[2].others = {other("a", "Red", "Ally2", "EU"), other("nameless", "Red")};
  // A name of blanks counts as no name, so this player is listed with null. With totals equal at
  // 2, the entry with one match together is placed ahead of Foe, although Foe was met earlier.
  matches[3].others = {other("nameless", "Blue", "   ")};
  EXPECT_EQ(text(run(matches), "recurring_players"),
            R"([{"name": "Ally2#EU", "together": 2, "against": 1, "total": 3}, )"
            R"({"name": null, "together": 1, "against": 1, "total": 2}, )"
            R"({"name": "Foe#1", "together": 0, "against": 2, "total": 2}])");

  // Seventeen players met twice each, and one met three times who first appears last: after
  // sorting only the first fifteen stay.
  std::vector<match_spec> many(3);
  // Eighteen players qualify in the end. "late" leads with 3 meetings, and the other fourteen
  // places go to q0 to q13 in order of appearance. Sorting ties by name would put q10 right after
  // q1 and fail the check on the last place.
  for (int i = 0; i < 17; ++i) {
    const std::string id = "q" + std::to_string(i);
    many[0].others.push_back(other(id.c_str(), "Blue", id.c_str(), "X"));
    many[1].others.push_back(other(id.c_str(), "Blue", id.c_str(), "X"));
  }
  for (auto& m : many) m.others.push_back(other("late", "Red", "Late", "X"));
  // The array is held by value because the record returned by run() is a temporary.
  const json::array list = run(many).at("recurring_players").as_array();
  ASSERT_EQ(list.size(), 15u);
  EXPECT_EQ(common::to_json_compact(list[0]),
            R"({"name": "Late#X", "together": 3, "against": 0, "total": 3})");
  EXPECT_EQ(list[1].at("name").as_string(), "q0#X");
  EXPECT_EQ(list[14].at("name").as_string(), "q13#X");
}

}  // namespace
}  // namespace export_inventory
