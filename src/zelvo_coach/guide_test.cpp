/*
 * Checks the guide that _guide builds from stored matches against values worked out by hand. A
 * test describes each match as a gm, rec turns it into the stored JSON form, recs gathers several,
 * and guide_of runs _guide with the fixed weapon and map tables. The first element is the newest
 * match, so the order of a games vector decides progress, trends and ties. Texts are picked from
 * pools by a seed of average acs plus match count plus whole kast, so changing a default in gm can
 * move both the thresholds and the picked texts.
 */
#include "zelvo_coach/guide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"
#include "support/test_support.h"
#include "zelvo_coach/guide_pools.h"
#include "zelvo_coach/text_pools.h"

namespace zelvo_coach {
namespace {

namespace json = boost::json;

// The keys are lower case while gm writes "VANDAL", so the expected archetypes come out only if
// the weapon id is lower-cased before the lookup.
const json::object WEAPONS = common::parse_json(R"({
  "vandal": {"name": "Vandal", "category": "Rifle"},
  "odin": {"name": "Odin", "category": "Heavy"},
  "operator": {"name": "Operator", "category": "Sniper"}})")
                                 .as_object();
// The name is not the last path segment ("Ascent"), so an expected "Ascent-Karte" shows that the
// name came from this table and not from the path.
const json::object MAPS = common::parse_json(R"({
  "/Game/Maps/Ascent/Ascent": {"name": "Ascent-Karte"}})")
                              .as_object();

// One stored match with the figures the guide reads. The defaults are an unremarkable match:
// no problem and no strength applies to any number of them.
struct gm {
  int64_t acs = 200;
  // Above the 66.0 limit of the impact lever, and equal to the benchmark that applies without a
  // tier.
  double kast = 70.0;
  int64_t adr = 140;
  double hs = 22.0;
  double fdr = 10.0;  // the match's own first_death_rate, read only by the trends
  // `rounds` is the divisor of the career first-death rate: 2 first deaths in 20 rounds are 10.0%,
  // and a third makes 15.0%, which is already a problem.
  int64_t rounds = 20, kills = 15, deaths = 10, assists = 5;
  int64_t first_kills = 2, first_deaths = 2, trades = 1, aces = 0;
  bool won = true;
  std::string weapon = "VANDAL";
  std::string map = "/Game/Maps/Ascent/Ascent";
  int64_t overpeeks = 0, untraded = 0;  // among the `deaths` death entries
  // These four fill only rounds_detail and need not add up to `rounds`. At zero the list is empty,
  // so no side comparison can raise a problem.
  int64_t atk_won = 0, atk_lost = 0, def_won = 0, def_lost = 0;
  // JSON text that rec parses: a list of pairs whose second number decides between c1, c2 and c3
  // in the guide.
  std::string clutches = "[]";
  std::string multikills = "{}";
};

json::object rec(const gm& g) {
  json::array deaths;
  // Both counts are taken from the front of the list, so they overlap. With 25 deaths, 7 overpeeks
  // and 25 untraded, the first 7 entries are both and the other 18 are only untraded.
  for (int64_t i = 0; i < g.deaths; ++i) {
    deaths.push_back(json::object{{"overpeek", i < g.overpeeks}, {"traded", i >= g.untraded}});
  }
  json::array rounds;
  auto add = [&](int64_t count, const char* side, bool won) {
    for (int64_t i = 0; i < count; ++i)
      rounds.push_back(json::object{{"side", side}, {"won", won}});
  };
  add(g.atk_won, "atk", true);
  add(g.atk_lost, "atk", false);
  add(g.def_won, "def", true);
  add(g.def_lost, "def", false);
  json::object m;
  m["rounds"] = g.rounds;
  m["kills"] = g.kills;
  m["deaths"] = g.deaths;
  m["assists"] = g.assists;
  m["first_kills"] = g.first_kills;
  m["first_deaths"] = g.first_deaths;
  m["trades_for_team"] = g.trades;
  m["aces"] = g.aces;
  m["acs"] = g.acs;
  m["adr"] = g.adr;
  m["kast"] = g.kast;
  m["hs_pct"] = g.hs;
  m["first_death_rate"] = g.fdr;
  m["won"] = g.won;
  m["primary_weapon"] = g.weapon;
  m["death_locations"] = std::move(deaths);
  m["rounds_detail"] = std::move(rounds);
  // Parsed here, so malformed text in a gm fails while the test builds its matches and not inside
  // _guide.
  m["multikills"] = common::parse_json(g.multikills);
  m["clutch_situations"] = common::parse_json(g.clutches);
  m["_map_url"] = g.map;
  return m;
}

json::array recs(const std::vector<gm>& games) {
  json::array out;
  for (const gm& g : games) out.push_back(rec(g));
  return out;
}

// Without a tier the guide falls back to group 4 (Platin), so tests that leave the tier out
// measure against that group's benchmarks: acs 210, kast 70, hs 22, first deaths 16.
json::object guide_of(const json::array& matches, std::optional<int64_t> tier = std::nullopt) {
  json::value g = _guide(matches, WEAPONS, MAPS, tier);
  // The expectation only records a failure. The empty object returned below avoids as_object() on
  // a null guide, but a later at() for one of its keys still throws.
  EXPECT_TRUE(g.is_object());
  return g.is_object() ? g.as_object() : json::object{};
}

// Keeps the order of the levers, so comparing the result also checks their sorting by score.
std::vector<std::string> lever_titles(const json::object& guide) {
  std::vector<std::string> titles;
  for (const json::value& l : guide.at("levers").as_array()) {
    titles.push_back(common::get_string(l, "title"));
  }
  return titles;
}

TEST(coach_guide, tier_groups) {
  struct tier_case {
    std::optional<int64_t> tier;
    int group;
  };
  // The groups agree with (tier - 3) / 3 capped at 8: 17 gives 14 / 3 = 4, 26 gives 23 / 3 = 7,
  // and 40 would give 12 but stays at 8. An absent tier and those below 3 fall back to group 4.
  for (const tier_case& c :
       {tier_case{std::nullopt, 4}, tier_case{0, 4}, tier_case{1, 4}, tier_case{2, 4},
        tier_case{-5, 4}, tier_case{3, 0}, tier_case{5, 0}, tier_case{6, 1}, tier_case{17, 4},
        tier_case{24, 7}, tier_case{26, 7}, tier_case{27, 8}, tier_case{40, 8}}) {
    EXPECT_EQ(_tier_group(c.tier), c.group) << (c.tier ? *c.tier : -1);
  }
  json::array one = recs({gm{}});
  struct name_case {
    std::optional<int64_t> tier;
    const char* name;
    const char* next;
  };
  // Radiant is the top group, so its next name is its own; there is no group to move up to.
  for (const name_case& c :
       {name_case{std::nullopt, "Platin", "Diamant"}, name_case{2, "Platin", "Diamant"},
        name_case{3, "Eisen", "Bronze"}, name_case{27, "Radiant", "Radiant"}}) {
    json::object b = guide_of(one, c.tier).at("benchmark").as_object();
    EXPECT_EQ(b.at("tier_name"), c.name);
    EXPECT_EQ(b.at("next_name"), c.next);
  }
}

TEST(coach_guide, no_matches_no_guide) {
  // Calls _guide directly because guide_of expects an object. The valid tier 20 shows that the
  // empty list alone is enough for a null guide.
  EXPECT_TRUE(_guide(json::array{}, WEAPONS, MAPS, 20).is_null());
}

// acs 215, 20 matches and kast 72.5 give the seed 215 + 20 + 72 = 307.
class seed_307 : public ::testing::Test {
 protected:
  json::array matches;
  void SetUp() override {
    std::vector<gm> games;
    for (int i = 0; i < 20; ++i) {
      gm g;
      // Five matches at 235, five at 195 and ten at 215 average (1175 + 975 + 2150) / 20 = 215.
      // Ten of them lie 20 away from the mean, so the deviation is sqrt(10 x 400 / 20) = 14.1,
      // reported as 14.
      g.acs = i < 5 ? 235 : i < 10 ? 195 : 215;
      g.kast = 72.5;
      g.adr = 150;
      g.hs = 20.0;
      g.first_kills = 3;
      g.overpeeks = 3;
      // 8 of 10 attack rounds and 4 of 10 defence rounds are won, which gives the 80% and 40% in
      // the expected texts.
      g.atk_won = 8;
      g.atk_lost = 2;
      g.def_won = 4;
      g.def_lost = 6;
      // Three wins in each block of five: 60% overall and 60% in both halves of the progress
      // comparison, so dwr is 0 while dacs is 235 - 195 = 40.
      g.won = i % 5 < 3;
      if (i == 0) g.clutches = "[[5, 2]]";
      games.push_back(g);
    }
    matches = recs(games);
  }
};

TEST_F(seed_307, whole_record_with_the_picked_variants) {
  auto fill = [](std::string_view tmpl, std::initializer_list<text_field> f) {
    return fill_text(tmpl, f);
  };
  // "coach_note" and "levers" are placeholders that are replaced below, and "plan" gets two more
  // entries. Tier 20 belongs to group 5, Diamant. The acs deficit is (225 - 215) / 225 = 4.4%, the
  // headshot deficit (24 - 20) / 24 = 16.7%, so headshots become the opportunity. The trends hold
  // the newest 12 matches, oldest first: two at 215, five at 195, five at 235.
  json::object expected = common::parse_json(R"({
    "archetype": "Rifler – dein Angriff trägt das Team (80% Attack-Winrate), aber deine Defense hinkt dem Angriff hinterher.",
    "coach_note": "",
    "career": {"acs": 215, "kast": 72.5, "adr": 150, "hs": 20.0, "fd_rate": 10.0, "winrate": 60,
               "matches": 20, "over_rate": 30.0, "duel_wr": 60, "trades": 20, "aces": 0,
               "mk3plus": 0},
    "levers": [],
    "plan": [
      "🎯 Hauptfokus – Defense stabilisieren: Lern 2 feste Defense-Setups pro Map und spiel sie eine Session lang bewusst durch.",
      "📌 Zweitfokus – Overpeek stoppen: 10 Deathmatches mit fester Regel: nach jedem Kill sofort die Position wechseln."],
    "benchmark": {"tier_name": "Diamant", "next_name": "Ascendant", "metrics": {
      "acs": {"label": "ACS", "you": 215, "bench": 225, "ok": false, "deficit": 4.4},
      "hs": {"label": "Kopfschuss %", "you": 20.0, "bench": 24, "ok": false, "deficit": 16.7},
      "kast": {"label": "KAST %", "you": 72.5, "bench": 72, "ok": true, "deficit": 0},
      "fd": {"label": "First-Death %", "you": 10.0, "bench": 15, "ok": true, "deficit": 0},
      "adr": {"label": "ADR", "you": 150, "bench": 145, "ok": true, "deficit": 0}},
      "opportunity": "Dein größter Hebel Richtung Ascendant: Kopfschuss % von 20.0 auf ~24 bringen."},
    "trends": {"acs": [215.0, 215.0, 195.0, 195.0, 195.0, 195.0, 195.0, 235.0, 235.0, 235.0, 235.0, 235.0],
               "kast": [72.5, 72.5, 72.5, 72.5, 72.5, 72.5, 72.5, 72.5, 72.5, 72.5, 72.5, 72.5],
               "fd": [10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0],
               "labels": 12},
    "highlights": {"best": {"acs": 235, "kda": "15/10/5"}, "worst": {"acs": 195, "kda": "15/10/5"},
                   "consistency": "sehr konstant", "acs_std": 14},
    "clutches": {"total": 1, "c1": 0, "c2": 1, "c3": 0},
    "opening_side": {"atk": {"fk": 0, "fd": 0}, "def": {"fk": 0, "fd": 0}},
    "progress": {"last": {"acs": 235, "winrate": 60, "n": 5}, "prev": {"acs": 195, "winrate": 60, "n": 5},
                 "dacs": 40, "dwr": 0},
    "map_best": {"name": "Ascent-Karte", "matches": 20, "winrate": 60},
    "map_worst": {"name": "Ascent-Karte", "matches": 20, "winrate": 60}})")
                              .as_object();
  // 307 picks index 10 of the 11-variant lever pools, 1 of the opener, 10 (side), 11
  // (overpeek), 12 (duel), 4 (clutch), 5 (progress), 21 (warm-up) and 22 (mental rule).
  expected["coach_note"] =
      fill(CN_OPENER[1],
           {{"n", "20"}, {"acs", "215"}, {"kast", "72.5"}, {"winrate", "60"}, {"adr", "150"}}) +
      " " + fill(CN_ATTACK[10], {{"atk", "80"}, {"dfn", "40"}}) + " " +
      fill(CN_OVERPEEK[11], {{"over", "30.0"}}) + " " +
      fill(CN_DUEL[12], {{"wr", "60"}, {"fk", "60"}, {"fd", "40"}}) + " " +
      fill(CN_CLUTCH[4], {{"cl", "1"}}) + " " + fill(CN_PROGUP[5], {{"d", "40"}});
  // Defence comes first because its score is the side gap plus 15, 40 + 15 = 55, while overpeeking
  // scores 30 + 20 = 50. The headshot rate of 20.0 is below its benchmark but not below the lever
  // limit of 19, so it adds no third lever.
  expected["levers"] = json::array{
      json::object{{"title", "Defense stabilisieren"},
                   {"why", fill(WHY_DEFENSE[10], {{"atk", "80"}, {"dfn", "40"}, {"gap", "40"}})},
                   {"fix", FIX_DEFENSE[10]}},
      json::object{{"title", "Overpeek stoppen"},
                   {"why", fill(WHY_OVERPEEK[10], {{"over", "30.0"}})},
                   {"fix", FIX_OVERPEEK[10]}}};
  // The two general entries follow the focus entries. The pools have 26 variants: 307 % 26 = 21
  // picks the warm-up, and the mental rule uses the seed plus one, 308 % 26 = 22.
  json::array& plan = expected["plan"].as_array();
  plan.emplace_back("🔥 " + std::string(WARMUP_POOL[21]));
  plan.emplace_back("🧠 " + std::string(MENTAL_POOL[22]));

  EXPECT_TRUE(test_support::json_equal(guide_of(matches, 20), expected));
}

// The variants must follow from the match figures alone. A random, time-based or remembered choice
// could make the two texts differ, and so could a figure that changes when the matches are written
// out and parsed again.
TEST_F(seed_307, same_matches_same_guide) {
  const std::string first = common::to_json_compact(_guide(matches, WEAPONS, MAPS, 20));
  const std::string second = common::to_json_compact(_guide(matches, WEAPONS, MAPS, 20));
  json::array reloaded = common::parse_json(common::to_json_compact(matches)).as_array();
  EXPECT_EQ(first, second);
  EXPECT_EQ(common::to_json_compact(_guide(reloaded, WEAPONS, MAPS, 20)), first);
}

TEST(coach_guide, problem_thresholds) {
  struct threshold_case {
    const char* name;
    gm game;
    std::vector<std::string> titles;
  };
  // Starts from the neutral defaults, so a lever in the result can only come from the fields the
  // case changes.
  auto with = [](auto change) {
    gm g;
    change(g);
    return g;
  };
  // When no problem applies, the list holds this one fallback lever instead of being empty.
  const std::vector<std::string> none{"Konstanz halten"};
  // Cases come in pairs around a limit. With 25 deaths one entry is worth 4 points, so 7 and 6
  // overpeeks land at 28.0% and 24.0%. The side cases work alike: 31 of 50 against 25 of 50 is 62%
  // to 50%, a gap of 12, while 61 of 100 against 50 of 100 is only 11. Seven deaths are too few
  // for a verdict, whatever their share.
  const threshold_case cases[] = {
      {"28.0% overpeeks count",
       with([](gm& g) { g.deaths = 25, g.overpeeks = 7; }),
       {"Overpeek stoppen"}},
      {"24.0% overpeeks do not", with([](gm& g) { g.deaths = 25, g.overpeeks = 6; }), none},
      {"all overpeeks but only 7 deaths", with([](gm& g) { g.deaths = 7, g.overpeeks = 7; }), none},
      {"68.0% untraded count",
       with([](gm& g) { g.deaths = 25, g.untraded = 17; }),
       {"Trade-fähig sterben"}},
      {"64.0% untraded do not", with([](gm& g) { g.deaths = 25, g.untraded = 16; }), none},
      {"untraded overpeeks are an overpeek problem",
       with([](gm& g) { g.deaths = 25, g.untraded = 25, g.overpeeks = 7; }),
       {"Overpeek stoppen"}},
      {"first deaths at 15.0%", with([](gm& g) { g.first_deaths = 3; }), {"Weniger First Deaths"}},
      {"kast 66.0 is enough", with([](gm& g) { g.kast = 66.0; }), none},
      {"kast 65.9 is not", with([](gm& g) { g.kast = 65.9; }), {"Runden-Impact erhöhen"}},
      {"headshots 18.9", with([](gm& g) { g.hs = 18.9; }), {"Crosshair Placement"}},
      {"headshots 19.0", with([](gm& g) { g.hs = 19.0; }), none},
      {"low headshots with a sniper", with([](gm& g) { g.hs = 5, g.weapon = "OPERATOR"; }), none},
      {"adr 129 below 140 - 10", with([](gm& g) { g.adr = 129; }), {"Mehr Schaden pro Runde"}},
      {"adr 130", with([](gm& g) { g.adr = 130; }), none},
      {"a 12-point side gap counts",
       with([](gm& g) { g.atk_won = 31, g.atk_lost = 19, g.def_won = 25, g.def_lost = 25; }),
       {"Defense stabilisieren"}},
      {"an 11-point side gap does not",
       with([](gm& g) { g.atk_won = 61, g.atk_lost = 39, g.def_won = 50, g.def_lost = 50; }), none},
      {"weak attack with 12 attack rounds",
       with([](gm& g) { g.atk_won = 4, g.atk_lost = 8, g.def_won = 9, g.def_lost = 3; }),
       {"Angriff strukturieren"}},
      {"weak attack with 11 attack rounds",
       with([](gm& g) { g.atk_won = 3, g.atk_lost = 8, g.def_won = 9, g.def_lost = 3; }), none},
      // Scores: overpeek 28 + 20 = 48, first deaths (25 - 11) x 3 = 42, kast (66 - 60) x 3 = 18,
      // crosshair (19 - 15) x 2.5 = 10, damage 28; only four levers are kept.
      {"sorted by score, four at most",
       with([](gm& g) {
         // Five problems at once. 5 first deaths in 20 rounds are the 25% of the score above; the
         // crosshair problem has the lowest score, 10, and drops out.
         g.deaths = 25, g.overpeeks = 7, g.first_deaths = 5, g.kast = 60.0, g.hs = 15.0,
         g.adr = 100;
       }),
       {"Overpeek stoppen", "Weniger First Deaths", "Mehr Schaden pro Runde",
        "Runden-Impact erhöhen"}},
  };
  for (const threshold_case& c : cases) {
    // Adds the case name to a failure message, since the cases share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lever_titles(guide_of(recs({c.game}))), c.titles);
  }
}

// 7 of 11 attack rounds (64%) against 12 of 25 defence rounds (48%): the defence problem with
// score 16 + 15 = 31, no attack strength for want of a twelfth attack round.
TEST(coach_guide, defense_problem_with_eleven_attack_rounds) {
  gm g;
  g.atk_won = 7, g.atk_lost = 4, g.def_won = 12, g.def_lost = 13;
  // 11 + 25 rounds, matching the side counts. The 2 first deaths are then 5.6%, far from the 15.0%
  // limit, so only defence and kast compete.
  g.rounds = 36;
  // (66 - 56) x 3 = 30.
  g.kast = 56.0;  // kast problem score 30: below 31
  json::object guide = guide_of(recs({g}));
  EXPECT_EQ(lever_titles(guide),
            (std::vector<std::string>{"Defense stabilisieren", "Runden-Impact erhöhen"}));
  // With no strength found, the first half falls back to the balanced wording; the second half
  // names the top problem.
  EXPECT_EQ(guide.at("archetype"),
            "Rifler – deine Werte sind ausgewogen, aber deine Defense hinkt dem Angriff "
            "hinterher.");
  // seed 200 + 1 + 56 = 257: WHY_DEFENSE[4], the side sentence from CN_ATTACK[259 % 13].
  EXPECT_EQ(guide.at("levers").as_array()[0].as_object().at("why"),
            "Deine Verteidigung kommt nicht an deinen Angriff heran: 48% gegen 64%, also 16 "
            "Punkte weniger.");
  // Searched and not compared whole, because the note joins several sentences and only the side
  // sentence matters here.
  const std::string note = common::string_of(guide.at("coach_note"));
  EXPECT_NE(note.find(fill_text(CN_ATTACK[12], {{"atk", "64"}, {"dfn", "48"}})), std::string::npos)
      << note;

  // The whole kast drops to 55 and the seed to 256, so other text variants may be picked; only the
  // titles are compared from here on.
  g.kast = 55.6;  // kast problem score 31.2: now above the defence problem
  EXPECT_EQ(lever_titles(guide_of(recs({g}))),
            (std::vector<std::string>{"Runden-Impact erhöhen", "Defense stabilisieren"}));
}

TEST(coach_guide, no_problem_keeps_consistency_lever_and_short_plan) {
  gm g;
  // High enough to count as a strength, which gives the archetype its second half, while no figure
  // is a problem.
  g.kast = 75.0;
  json::object guide = guide_of(recs({g, g}));
  EXPECT_TRUE(test_support::json_equal(guide.at("levers"), common::parse_json(R"([{
    "title": "Konstanz halten", "why": "Deine Werte sind rundum solide – keine grobe Schwäche.",
    "fix": "Feile an Clutch-Situationen und deiner schwächsten Map, sonst weiter so."}])")));
  EXPECT_EQ(guide.at("archetype"), "Rifler – du bist fast jede Runde relevant (75.0% KAST).");
  const json::array& plan = guide.at("plan").as_array();
  // An ASSERT, because the entries are indexed below. Without a problem there are no focus
  // entries, which leaves the warm-up and the mental rule.
  ASSERT_EQ(plan.size(), 2u);
  // seed 200 + 2 + 75 = 277
  EXPECT_EQ(common::string_of(plan[0]), "🔥 " + std::string(WARMUP_POOL[277 % 26]));
  EXPECT_EQ(common::string_of(plan[1]), "🧠 " + std::string(MENTAL_POOL[278 % 26]));
}

TEST(coach_guide, strongest_point_by_score) {
  // Three strengths apply at once, and only the one with the highest score reaches the archetype.
  gm g;
  g.adr = 150;                               // score 75
  g.aces = 1;                                // score 72
  g.clutches = "[[3, 1], [9, 1], [12, 2]]";  // 50 + 6 x 3 = 68
  EXPECT_EQ(guide_of(recs({g})).at("archetype"), "Rifler – du machst konstant Schaden (150 ADR).");
  // With adr back at the default, the ace (72) leads ahead of the clutches (68).
  g.adr = 140;
  EXPECT_EQ(guide_of(recs({g})).at("archetype"), "Rifler – 1 Ace(s) in deinen letzten Spielen.");
  // 3 of 20 rounds. The strength stays in front and the problem is appended after "aber".
  g.first_deaths = 3;  // 15.0% first deaths
  g.adr = 150;
  EXPECT_EQ(guide_of(recs({g})).at("archetype"),
            "Rifler – du machst konstant Schaden (150 ADR), aber du gehst zu oft als Erster hoch.");
}

TEST(coach_guide, multikills_and_clutches) {
  gm g;
  // mk3plus adds the counts under "3", "4" and "5": 2 + 1 + 1 = 4. The four double kills stay out.
  g.multikills = R"({"2": 4, "3": 2, "4": 1, "5": 1})";
  // Five entries count. [1, 1] goes to c1, [2, 2] and [8, 2.0] to c2, [3, 3] and [4, 5] to c3,
  // which takes three and more. A missing second number, an entry that is no list, a zero and a
  // number given as a string are skipped without losing the entries after them.
  g.clutches = R"([[1, 1], [2, 2], [3, 3], [4, 5], [5], "x", [6, 0], [7, "2"], [8, 2.0]])";
  json::object guide = guide_of(recs({g, gm{}}));
  EXPECT_EQ(guide.at("career").as_object().at("mk3plus"), 4);
  EXPECT_TRUE(test_support::json_equal(guide.at("clutches"), common::parse_json(R"(
    {"total": 5, "c1": 1, "c2": 2, "c3": 2})")));
}

TEST(coach_guide, opening_duels_by_side) {
  // Written by hand because rec sets no fk or fd. Rounds whose side is null or absent are left out
  // of both sides, although they carry duels. The match has no other figures, and a guide must
  // still result.
  json::array matches{common::parse_json(R"({"rounds_detail": [
    {"side": "atk", "fk": true}, {"side": "atk", "fd": true}, {"side": "atk", "fk": true},
    {"side": "def", "fd": true}, {"side": null, "fk": true}, {"fk": true, "fd": true}]})")};
  EXPECT_TRUE(test_support::json_equal(guide_of(matches).at("opening_side"), common::parse_json(R"(
    {"atk": {"fk": 2, "fd": 1}, "def": {"fk": 0, "fd": 1}})")));
}

TEST(coach_guide, progress_needs_six_matches) {
  std::vector<gm> games;
  for (int i = 0; i < 6; ++i) {
    gm g;
    // The last element is the oldest match, so it alone forms the earlier group: 220 - 150 = 70
    // for dacs and 100 - 0 for dwr.
    g.acs = i == 5 ? 150 : 220;
    g.won = i != 5;
    games.push_back(g);
  }
  EXPECT_TRUE(guide_of(recs({games[0]})).at("progress").is_null());
  // The braces hold two iterators and so build a vector of the five matches between them; in the
  // line above they hold a single gm.
  EXPECT_TRUE(guide_of(recs({games.begin(), games.begin() + 5})).at("progress").is_null());
  EXPECT_TRUE(test_support::json_equal(guide_of(recs(games)).at("progress"), common::parse_json(R"({
    "last": {"acs": 220, "winrate": 100, "n": 5}, "prev": {"acs": 150, "winrate": 0, "n": 1},
    "dacs": 70, "dwr": 100})")));
}

TEST(coach_guide, one_match) {
  // One match is too few for a map to be rated, so both map entries are null. It is the best and
  // the worst match at once, with a deviation of 0.
  json::object guide = guide_of(recs({gm{}}));
  EXPECT_TRUE(guide.at("map_best").is_null());
  EXPECT_TRUE(guide.at("map_worst").is_null());
  EXPECT_TRUE(test_support::json_equal(guide.at("trends"), common::parse_json(R"(
    {"acs": [200.0], "kast": [70.0], "fd": [10.0], "labels": 1})")));
  EXPECT_TRUE(test_support::json_equal(guide.at("highlights"), common::parse_json(R"(
    {"best": {"acs": 200, "kda": "15/10/5"}, "worst": {"acs": 200, "kda": "15/10/5"},
     "consistency": "sehr konstant", "acs_std": 0})")));
}

TEST(coach_guide, highlights_newest_on_ties_and_population_deviation) {
  // The kills differ only to tell tied matches apart. Matches 1 and 2 share the top acs and 0 and
  // 3 the lowest; the expected 2/10/5 and 1/10/5 belong to the newer of each pair.
  std::vector<gm> games(4);
  games[0].acs = 150, games[0].kills = 1;
  games[1].acs = 250, games[1].kills = 2;
  games[2].acs = 250, games[2].kills = 3;
  games[3].acs = 150, games[3].kills = 4;
  json::object h = guide_of(recs(games)).at("highlights").as_object();
  // Deviation 50 around the mean 200 (the sample deviation would be 57.7).
  EXPECT_TRUE(test_support::json_equal(h, common::parse_json(R"(
    {"best": {"acs": 250, "kda": "2/10/5"}, "worst": {"acs": 150, "kda": "1/10/5"},
     "consistency": "schwankend", "acs_std": 50})")));
}

TEST(coach_guide, map_extremes) {
  auto on = [](const char* map, bool won) {
    gm g;
    g.map = map;
    g.won = won;
    return g;
  };
  // Only this path is in MAPS; the other two are named by their last path segment.
  const char* ascent = "/Game/Maps/Ascent/Ascent";
  const char* bind = "/Game/Maps/Duality/Duality";
  const char* icebox = "/Game/Maps/Port/Port";
  // Two eligible maps at 50%: the one played most recently is both best and worst.
  json::object equal = guide_of(recs(
      {on(bind, true), on(ascent, true), on(bind, false), on(ascent, false), on(icebox, true)}));
  // The third map was won in its single match but is not eligible, otherwise its 100% would make
  // it the best.
  EXPECT_TRUE(test_support::json_equal(equal.at("map_best"), common::parse_json(R"(
    {"name": "Duality", "matches": 2, "winrate": 50})")));
  EXPECT_TRUE(test_support::json_equal(equal.at("map_worst"), equal.at("map_best")));
  // Only the warm-up and the mental rule: this tie adds no practice map to the plan.
  EXPECT_EQ(equal.at("plan").as_array().size(), 2u);

  // Two wins in three matches are 66.7%, shown as 67, against none in two. With no problem to
  // focus on, the practice map opens the plan.
  json::object apart = guide_of(recs(
      {on(ascent, true), on(bind, false), on(ascent, false), on(bind, false), on(ascent, true)}));
  EXPECT_TRUE(test_support::json_equal(apart.at("map_best"), common::parse_json(R"(
    {"name": "Ascent-Karte", "matches": 3, "winrate": 67})")));
  EXPECT_TRUE(test_support::json_equal(apart.at("map_worst"), common::parse_json(R"(
    {"name": "Duality", "matches": 2, "winrate": 0})")));
  EXPECT_EQ(
      apart.at("plan").as_array()[0],
      "🗺️ Übungsmap: Duality – dort nur 0% Winrate. 1–2 gezielte Games zum Positionen "
      "lernen.");
}

TEST(coach_guide, headshots_without_spray_and_sniper_matches) {
  gm odin;
  odin.weapon = "ODIN";
  odin.hs = 5.0;
  // Copies the 5.0 headshots as well, so counting this match would pull the average down visibly.
  gm op = odin;
  op.weapon = "operator";
  gm rifle;
  rifle.hs = 25.0;
  gm unknown;
  unknown.weapon = "";
  unknown.hs = 20.0;
  // Heavy and sniper matches leave the figure; an unknown weapon counts.
  json::object mixed = guide_of(recs({odin, rifle, unknown, op}));
  // (25 + 20) / 2 = 22.5; with all four matches it would be 13.75.
  EXPECT_EQ(mixed.at("career").as_object().at("hs"), 22.5);
  EXPECT_EQ(mixed.at("archetype"), "Spray-Anchor (Odin/Ares) – deine Werte sind ausgewogen.");

  json::object spray = guide_of(recs({odin, odin, op}));
  // No match is left to average, so the figure is null and not 0, which would read as a very poor
  // rate.
  EXPECT_TRUE(spray.at("career").as_object().at("hs").is_null());
  // A metric without a value has a form of its own: the key serves as the label, ok is null, and
  // "gap" stands where the others have "deficit".
  EXPECT_TRUE(test_support::json_equal(
      spray.at("benchmark").as_object().at("metrics").as_object().at("hs"),
      common::parse_json(R"({"label": "hs", "you": null, "bench": 22, "ok": null, "gap": 0})")));
  // The stored 5.0 is far below the limit of 19, yet no crosshair lever appears because the
  // matches do not count.
  EXPECT_EQ(lever_titles(spray), std::vector<std::string>{"Konstanz halten"});
}

TEST(coach_guide, benchmark_deficit_and_biggest_lever) {
  gm g;
  // (70 - 63.4) / 70 = 9.4%. For first deaths lower is better, so that deficit is turned round:
  // (20 - 16) / 16 = 25.0%.
  g.kast = 63.4;
  g.acs = 200;
  g.first_deaths = 4;  // 20.0% against 16: deficit 25.0, the biggest
  json::object b = guide_of(recs({g})).at("benchmark").as_object();
  const json::object& m = b.at("metrics").as_object();
  EXPECT_TRUE(test_support::json_equal(m.at("kast"), common::parse_json(R"(
    {"label": "KAST %", "you": 63.4, "bench": 70, "ok": false, "deficit": 9.4})")));
  EXPECT_TRUE(test_support::json_equal(m.at("acs"), common::parse_json(R"(
    {"label": "ACS", "you": 200, "bench": 210, "ok": false, "deficit": 4.8})")));
  EXPECT_TRUE(test_support::json_equal(m.at("fd"), common::parse_json(R"(
    {"label": "First-Death %", "you": 20.0, "bench": 16, "ok": false, "deficit": 25.0})")));
  EXPECT_EQ(b.at("opportunity"),
            "Dein größter Hebel Richtung Diamant: First-Death % von 20.0 auf ~16 bringen.");

  // 10.0% is better than the benchmark of 16, so the metric drops out and kast has the biggest
  // deficit left, 9.4 against 4.8 for acs.
  g.first_deaths = 2;
  EXPECT_EQ(guide_of(recs({g})).at("benchmark").as_object().at("opportunity"),
            "Dein größter Hebel Richtung Diamant: KAST % von 63.4 auf ~70 bringen.");
  gm fine;
  // No metric falls short of its benchmark, so there is no opportunity to name and the field is
  // null.
  fine.acs = 300, fine.kast = 80, fine.adr = 200, fine.hs = 30;
  EXPECT_TRUE(guide_of(recs({fine})).at("benchmark").as_object().at("opportunity").is_null());
}

}  // namespace
}  // namespace zelvo_coach
