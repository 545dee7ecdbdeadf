#include "export_inventory/match_stats/round_pass.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;

// The player and one team mate on "Red", two enemies on "Blue".
constexpr const char* ME = "me";
// These names have to equal the subjects written out in `match_of`, because a planter's team is
// looked up there; "stranger" below is not in that list.
constexpr const char* MATE = "mate";
constexpr const char* FOE = "foe";

json::object round_of(int64_t num) {
  json::object r;
  r["roundNum"] = num;
  return r;
}

json::object match_of(json::array rounds) {
  json::object m = parse_json(R"({"players": [
    {"subject": "me", "teamId": "Red"}, {"subject": "mate", "teamId": "Red"},
    {"subject": "foe", "teamId": "Blue"}, {"subject": "foe2", "teamId": "Blue"}]})")
                       .as_object();
  m["roundResults"] = std::move(rounds);
  return m;
}

// `round_pass_input` keeps references to the team, the map name and the weapons, so these are
// named objects that outlive the calls using them.
const std::optional<std::string> RED = "Red";
const std::optional<std::string> NO_MAP;
// The key is lower case while `kill` writes "VANDAL-ID" by default, so a counted "Vandal" also
// shows that the lookup ignores the id's case.
const weapon_catalog WEAPONS = {{"vandal-id", "Vandal"}};

// The default result is unknown, which keeps comeback, blowout and overtime out of tests that say
// nothing about the outcome.
round_figures pass(const json::object& match, match_result result = match_result::unknown,
                   const std::optional<std::string>& map_name = NO_MAP,
                   const map_calibration* calibration = nullptr, round_score* score = nullptr) {
  round_figures f;
  round_score s = run_round_pass(f, {match, ME, RED, map_name, result, WEAPONS, calibration});
  if (score) *score = s;
  return f;
}

// --- sides -------------------------------------------------------------------------------------

struct sides_case {
  const char* name;
  int64_t rounds;
  std::map<int64_t, const char*> plants;  // roundNum -> planter
  // One letter per round: A attack, D defense, ? unknown.
  std::string expected;
};

class RoundSides : public ::testing::TestWithParam<sides_case> {};

TEST_P(RoundSides, FollowPlantsAndHalves) {
  const sides_case& c = GetParam();
  json::array rounds;
  for (int64_t n = 0; n < c.rounds; ++n) {
    json::object r = round_of(n);
    if (auto it = c.plants.find(n); it != c.plants.end()) r["bombPlanter"] = it->second;
    rounds.push_back(std::move(r));
  }
  std::string letters;
  for (std::string_view side : plant_sides(match_of(std::move(rounds)), RED)) {
    letters += side == "attack" ? 'A' : side == "defense" ? 'D' : '?';
  }
  EXPECT_EQ(letters, c.expected);
}

// The expected strings are built from two halves of 12 plus overtime. With the mate's plants in
// rounds 5 and 15, round 5 makes Red the first-half attackers, so rounds 12 to 23 are D except
// round 15, where the plant itself gives A: three D, one A, eight D.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundSides,
    ::testing::Values(
        sides_case{"NoPlantLeavesEveryRoundUnknown", 26, {}, std::string(26, '?')},
        // The enemy's plant in round 14 makes the own team the first-half attackers.
        sides_case{"EnemyPlantInRound14",
                   26,
                   {{14, FOE}},
                   std::string(12, 'A') + std::string(12, 'D') + "??"},
        // A plant always decides its own round, whatever the half says.
        sides_case{"MatePlantsInBothHalves",
                   24,
                   {{5, MATE}, {15, MATE}},
                   std::string(12, 'A') + "DDDADDDDDDDD"},
        sides_case{"EnemyPlantsFirstInRound3",
                   24,
                   {{3, FOE}},
                   std::string(12, 'D') + std::string(12, 'A')},
        // Overtime plants tell nothing about the halves.
        sides_case{
            "PlantsOnlyInOvertime", 27, {{24, MATE}, {25, FOE}}, std::string(24, '?') + "AD?"},
        // A planter the players list does not know counts as no plant.
        sides_case{"UnknownPlanterIsNoPlant", 13, {{2, "stranger"}}, std::string(13, '?')}),
    [](const auto& info) { return std::string(info.param.name); });

// --- score course: comeback, blowout, overtime --------------------------------------------------

struct course_case {
  const char* name;
  std::string course;  // O: a round won by the own team, E: by the enemy
  match_result result;
  int64_t comeback_wins, biggest_deficit, blowout_wins, blowout_losses, overtime;
};

class ScoreCourse : public ::testing::TestWithParam<course_case> {};

TEST_P(ScoreCourse, GivesMatchFigures) {
  const course_case& c = GetParam();
  json::array rounds;
  int64_t n = 0;
  for (char winner : c.course) {
    json::object r = round_of(n++);
    r["winningTeam"] = winner == 'O' ? "Red" : "Blue";
    rounds.push_back(std::move(r));
  }
  round_score score;
  const round_figures f = pass(match_of(std::move(rounds)), c.result, "Lotus", nullptr, &score);
  // The score is counted even when the result is unknown: "EEEEEE" plus 13 own rounds must still
  // give 13 to 6.
  EXPECT_EQ(score.own, static_cast<int64_t>(std::count(c.course.begin(), c.course.end(), 'O')));
  EXPECT_EQ(score.enemy, static_cast<int64_t>(std::count(c.course.begin(), c.course.end(), 'E')));
  EXPECT_EQ(f.comeback_wins, c.comeback_wins);
  EXPECT_EQ(f.biggest_comeback_deficit, c.biggest_deficit);
  EXPECT_EQ(f.biggest_comeback_map,
            c.biggest_deficit > 0 ? std::optional<std::string>("Lotus") : std::nullopt);
  EXPECT_EQ(f.blowout_wins, c.blowout_wins);
  EXPECT_EQ(f.blowout_losses, c.blowout_losses);
  EXPECT_EQ(f.overtime_matches, c.overtime);
}

const std::string O13(13, 'O');
const std::string E13(13, 'E');

// Neighbouring cases pin the limits: a deficit of 5 makes a comeback and 4 does not; 13 to 2 is a
// blowout and 13 to 3 is not. In the overtime case the enemy wins rounds 0 to 11, so the deficit
// peaks at 12 before 14 own rounds follow, and rounds 24 and 25 make it an overtime match.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreCourse,
    ::testing::Values(
        course_case{"WonAfterTrailing0To5", "EEEEE" + O13, match_result::won, 1, 5, 0, 0, 0},
        course_case{"WonAfterTrailing0To4", "EEEE" + O13, match_result::won, 0, 0, 0, 0, 0},
        course_case{"LostAfterTrailing0To5IsNoComeback",
                    "EEEEE" + std::string(8, 'O') + "E" + std::string(7, 'E'), match_result::lost,
                    0, 0, 0, 0, 0},
        course_case{"Won13To2", "EE" + O13, match_result::won, 0, 0, 1, 0, 0},
        course_case{"Lost2To13", "OO" + E13, match_result::lost, 0, 0, 0, 1, 0},
        course_case{"Won13To3IsNoBlowout", "EEE" + O13, match_result::won, 0, 0, 0, 0, 0},
        course_case{"Won14To12InOvertime", std::string(12, 'E') + std::string(12, 'O') + "OO",
                    match_result::won, 1, 12, 0, 0, 1},
        // Without a known result no match-level figure is counted.
        course_case{"UnknownResult", "EEEEEE" + O13, match_result::unknown, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- opening duels and deaths --------------------------------------------------------------------

json::object kill(const char* killer, const char* victim, std::optional<int64_t> time,
                  const char* damage_type = "Weapon", const char* item = "VANDAL-ID") {
  // An empty `time` or a null `damage_type` leaves the member out altogether instead of writing
  // null; without a damage type `item` is not used.
  json::object k;
  if (time) k["roundTime"] = *time;
  k["killer"] = killer;
  k["victim"] = victim;
  if (damage_type) {
    json::object damage;
    damage["damageType"] = damage_type;
    damage["damageItem"] = item;
    k["finishingDamage"] = std::move(damage);
  }
  return k;
}

json::object stats_of(const char* subject, json::array kills) {
  json::object s;
  s["subject"] = subject;
  s["kills"] = std::move(kills);
  return s;
}

json::object round_with(int64_t num, json::array player_stats) {
  json::object r = round_of(num);
  r["playerStats"] = std::move(player_stats);
  return r;
}

// The opening duel is the kill with the smallest `roundTime`, and on a tie the one met first
// stays. In round 0 both kills are at 1500, so the enemy's, listed first, counts as the player's
// first death and the player's own kill is no opening kill.
TEST(RoundPass, EqualRoundTimesLeaveTheFirstKillMetTheOpeningDuel) {
  // Round 0: the enemy's kill of the player comes first in playerStats order; round 1: the
  // player's kill comes first; both at the same time.
  json::array rounds;
  rounds.push_back(
      round_with(0, {stats_of(FOE, {kill(FOE, ME, 1500)}), stats_of(ME, {kill(ME, FOE, 1500)})}));
  // The mate's death at 300 is listed last but is the earliest, so time goes before list order and
  // neither kill at 900 opens the round.
  rounds.push_back(round_with(1, {stats_of(ME, {kill(ME, FOE, 900)}),
                                  stats_of(FOE, {kill(FOE, ME, 900), kill(FOE, MATE, 300)})}));
  // Kills without roundTime: kill data, but neither first death nor opening kill.
  rounds.push_back(round_with(2, {stats_of(FOE, {kill(FOE, ME, std::nullopt)}),
                                  stats_of(ME, {kill(ME, FOE, std::nullopt)})}));
  rounds.push_back(round_of(3));  // no kill data at all
  const round_figures f = pass(match_of(std::move(rounds)));
  EXPECT_EQ(f.rounds_with_death_data, 3);
  EXPECT_EQ(f.first_death_rounds, 1);  // round 0 (round 1 opened with the mate's death)
  EXPECT_EQ(f.opening_kills, 0);
  EXPECT_EQ(f.death_time_total_ms, 1500 + 900);  // the death without a time adds nothing
  EXPECT_EQ(f.death_rounds_count, 2);
  // Own kills count here although neither opened its round; the kill without a time in round 2
  // adds nothing, so the count stays at 2.
  EXPECT_EQ(f.reaction_time_total_ms, 1500 + 900);
  EXPECT_EQ(f.reaction_time_count, 2);

  json::array opening;
  opening.push_back(
      round_with(0, {stats_of(ME, {kill(ME, FOE, 1500)}), stats_of(FOE, {kill(FOE, ME, 1500)})}));
  const round_figures g = pass(match_of(std::move(opening)));
  EXPECT_EQ(g.opening_kills, 1);
  EXPECT_EQ(g.first_death_rounds, 0);
}

TEST(RoundPass, KillKindsWeaponsAndAces) {
  // The first kill is at 4000 and the second at 3000, so taking the first listed time instead of
  // the smallest would fail below.
  json::array mine;
  mine.push_back(kill(ME, FOE, 4000));                           // known weapon, upper-case id
  mine.push_back(kill(ME, FOE, 3000, "Weapon", "unknown-gun"));  // weapon, but not in the lookup
  mine.push_back(kill(ME, FOE, 5000, "Ability", "GrenadeAbility"));
  mine.push_back(kill(ME, FOE, 6000, "Melee", "knife"));
  mine.push_back(kill(ME, FOE, 7000, nullptr));  // no finishing damage: no kind, still a kill
  json::array rounds;
  rounds.push_back(round_with(0, {stats_of(ME, std::move(mine))}));
  // Four kills: no ace. Ten kills in one round: one ace.
  rounds.push_back(round_with(
      1, {stats_of(ME, {kill(ME, FOE, 1), kill(ME, FOE, 2), kill(ME, FOE, 3), kill(ME, FOE, 4)})}));
  json::array ten;
  // "Mystery" is none of the three kinds, so these kills raise only the ace count and the
  // first-kill time; their item is still "VANDAL-ID", yet the Vandal count must not grow.
  for (int i = 0; i < 10; ++i) ten.push_back(kill(ME, FOE, 100 + i, "Mystery"));
  rounds.push_back(round_with(2, {stats_of(ME, std::move(ten))}));
  const round_figures f = pass(match_of(std::move(rounds)));
  EXPECT_EQ(f.ace_count, 2);
  EXPECT_EQ(f.weapon_kills, 2 + 4);
  EXPECT_EQ(f.ability_kills, 1);
  EXPECT_EQ(f.melee_kills, 1);
  // One kill from round 0 and four from round 1. The unknown gun is part of `weapon_kills` but has
  // no name to be counted under.
  EXPECT_EQ(common::to_json_compact(f.weapon_kill_counts), R"({"Vandal": 5})");
  // The earliest own kill of each round: 3000, 1, 100.
  EXPECT_EQ(f.reaction_time_total_ms, 3000 + 1 + 100);
  EXPECT_EQ(f.reaction_time_count, 3);
}

TEST(RoundPass, BuyClassesHitsAndSpike) {
  json::array rounds;
  // The values sit on both sides of each limit: 1999 is eco, 2000 and 3899 are semi buys, 3900 is
  // a full buy.
  const int64_t loadouts[] = {1999, 2000, 3899, 3900};
  for (int64_t i = 0; i < 4; ++i) {
    json::object r = round_of(i);
    // The two entries of 9000 are traps: reading the enemy's entry, or letting a later own entry
    // win, would turn each of these rounds into a full buy.
    r["playerEconomies"] = json::array{
        json::object{{"subject", FOE}, {"loadoutValue", 9000}},
        json::object{{"subject", ME}, {"loadoutValue", loadouts[i]}},
        json::object{{"subject", ME}, {"loadoutValue", 9000}}};  // only the first entry counts
    rounds.push_back(std::move(r));
  }
  json::object no_entry = round_of(4);
  no_entry["playerEconomies"] = json::array{json::object{{"subject", MATE}, {"loadoutValue", 0}}};
  no_entry["bombPlanter"] = ME;
  no_entry["plantSite"] = "B";
  // Hits are summed over the player's damage entries, 2 + 1 headshots here; the enemy's 9 must
  // stay out.
  no_entry["playerStats"] = json::array{
      json::object{{"subject", ME},
                   {"damage", json::array{json::object{{"headshots", 2}, {"bodyshots", 3}},
                                          json::object{{"legshots", 1}, {"headshots", 1}}}}},
      json::object{{"subject", FOE}, {"damage", json::array{json::object{{"headshots", 9}}}}}};
  rounds.push_back(std::move(no_entry));
  json::object defuse = round_of(5);
  defuse["bombPlanter"] = FOE;
  defuse["plantSite"] = "A";
  defuse["bombDefuser"] = ME;
  rounds.push_back(std::move(defuse));
  // Counts as a spike interaction, the third after rounds 4 and 5, but adds no site, so "B" stays
  // the single key.
  json::object plant_without_site = round_of(6);
  plant_without_site["bombPlanter"] = ME;
  rounds.push_back(std::move(plant_without_site));

  const round_figures f = pass(match_of(std::move(rounds)));
  EXPECT_EQ(f.eco_rounds, 1);
  EXPECT_EQ(f.semi_buy_rounds, 2);
  EXPECT_EQ(f.full_buy_rounds, 1);
  EXPECT_EQ(f.headshots, 3);
  EXPECT_EQ(f.bodyshots, 3);
  EXPECT_EQ(f.legshots, 1);
  EXPECT_EQ(common::to_json_compact(f.plant_site_counts), R"({"B": 1})");
  EXPECT_EQ(f.spike_interaction_rounds, 3);
  EXPECT_EQ(f.defuses, 1);
}

TEST(RoundPass, SurrenderedRoundsCountOnlyInTheScore) {
  // The enemy gives up after two rounds won by the own team; the eleven rounds it gives away
  // carry the player's empty buy and no kills, as the service lists them.
  json::array rounds;
  json::object opener = round_with(0, {stats_of(ME, {kill(ME, FOE, 3000)})});
  opener["winningTeam"] = "Red";
  opener["bombPlanter"] = ME;
  opener["plantSite"] = "A";
  opener["playerEconomies"] = json::array{json::object{{"subject", ME}, {"loadoutValue", 3900}}};
  rounds.push_back(std::move(opener));
  json::object vote = round_with(1, {stats_of(ME, {})});  // the round in which the vote passed
  vote["winningTeam"] = "Red";
  vote["playerEconomies"] = json::array{json::object{{"subject", ME}, {"loadoutValue", 2500}}};
  rounds.push_back(std::move(vote));
  for (int64_t num = 2; num <= 12; ++num) {
    json::object given = round_with(num, {stats_of(ME, {})});
    given["roundResult"] = "Surrendered";
    given["winningTeam"] = "Red";
    given["playerEconomies"] = json::array{json::object{{"subject", ME}, {"loadoutValue", 0}}};
    rounds.push_back(std::move(given));
  }
  round_score score;
  const round_figures f =
      pass(match_of(std::move(rounds)), match_result::won, "Lotus", nullptr, &score);
  // The buys of the two rounds played (the eleven others gave eleven eco rounds).
  EXPECT_EQ(f.eco_rounds, 0);
  EXPECT_EQ(f.semi_buy_rounds, 1);
  EXPECT_EQ(f.full_buy_rounds, 1);
  EXPECT_EQ(f.rounds_with_death_data, 1);
  EXPECT_EQ(f.opening_kills, 1);
  EXPECT_EQ(f.spike_interaction_rounds, 1);
  // The score is the teams' own, 13:0, and so a blowout.
  EXPECT_EQ(score.own, 13);
  EXPECT_EQ(score.enemy, 0);
  EXPECT_EQ(f.blowout_wins, 1);
}

// --- heatmap points ------------------------------------------------------------------------------

json::object located(json::object k, std::optional<std::pair<double, double>> victim_at,
                     std::optional<std::pair<const char*, std::pair<double, double>>> player_at) {
  if (victim_at)
    k["victimLocation"] = json::object{{"x", victim_at->first}, {"y", victim_at->second}};
  json::array locations;
  // This foreign entry comes first in each list, so code that took the first location instead of
  // matching the subject would put a point at the image centre, 0.5 / 0.5.
  locations.push_back(
      json::object{{"subject", "someone"}, {"location", json::object{{"x", 0}, {"y", 0}}}});
  if (player_at) {
    locations.push_back(json::object{{"subject", player_at->first},
                                     {"location", json::object{{"x", player_at->second.first},
                                                               {"y", player_at->second.second}}}});
  }
  k["playerLocations"] = std::move(locations);
  return k;
}

TEST(RoundPass, CollectsKillAndDeathPointsWithSideAndWeapon) {
  // Image x = world y / 10000 + 0.5, image y = -world x / 10000 + 0.5.
  const map_calibration calib{"Rundenpass-Karte", "icon", 0.0001, -0.0001, 0.5, 0.5};
  json::array rounds;
  json::object r0 =
      round_with(0, {stats_of(ME, {located(kill(ME, FOE, 100), std::nullopt, {{ME, {1000, 2000}}}),
                                   // The player is missing from playerLocations: no kill point.
                                   located(kill(ME, FOE, 200), std::nullopt, std::nullopt),
                                   located(kill(ME, FOE, 300, "Ability", "x"), std::nullopt,
                                           {{ME, {-1000, 1234.56789}}})}),
                     stats_of(FOE, {located(kill(FOE, ME, 400), {{3000, -1000}}, std::nullopt),
                                    // A death without victimLocation gives no death point.
                                    kill(FOE, ME, 500)})});
  r0["bombPlanter"] = MATE;
  rounds.push_back(std::move(r0));
  // A kill point far outside the image is dropped.
  rounds.push_back(round_with(
      1, {stats_of(ME, {located(kill(ME, FOE, 100), std::nullopt, {{ME, {0, 90000}}})})}));

  // The points are filed under this name, not under the name inside the calibration, which differs
  // on purpose.
  const std::optional<std::string> map_name = "Haven";
  const round_figures f = pass(match_of(std::move(rounds)), match_result::won, map_name, &calib);
  // The kill at (1000, 2000) gives x = 0.2 + 0.5 and y = -0.1 + 0.5. The one at (-1000,
  // 1234.56789) gives x = 0.623456789, rounded to four places. The death at (3000, -1000) gives
  // 0.4 and 0.2. The mate's plant makes the side "attack" for all three, and deaths carry no
  // weapon.
  EXPECT_TRUE(test_support::json_equal(f.heatmap_points, parse_json(R"({"Haven": {
    "kills": [{"x": 0.7, "y": 0.4, "side": "attack", "weapon": "Vandal"},
              {"x": 0.6235, "y": 0.6, "side": "attack", "weapon": "Fähigkeit"}],
    "deaths": [{"x": 0.4, "y": 0.2, "side": "attack"}]}})")));

  // The same match on a map without calibration adds no points.
  json::array again;
  again.push_back(round_with(
      0, {stats_of(ME, {located(kill(ME, FOE, 100), std::nullopt, {{ME, {1000, 2000}}})})}));
  EXPECT_TRUE(pass(match_of(std::move(again)), match_result::won, map_name).heatmap_points.empty());
}

}  // namespace
}  // namespace export_inventory
