/*
 * Checks the colour bands, the tiles, the side counts and the narrative rules of the match
 * evaluation. Most narrative tests start from base_record, a record that triggers almost nothing,
 * and change a few fields, so that whatever appears comes from those fields. rounds_detail and
 * death_locations build the two arrays that the rules count over. Expected coaching texts are
 * taken from the pools by an index worked out from the seeds, so a changed seed, offset or pool
 * size shows up here as a different text.
 */
#include "zelvo_coach/evaluation.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json.h"
#include "common/json_writer.h"

namespace zelvo_coach {
namespace {

namespace json = boost::json;

json::object parse_record(std::string_view text) { return common::parse_json(text).as_object(); }

// Comparing written text tells the integer 60 from the double 60.0, so the tests can pin the
// number kind of a value too.
std::string serialise(const json::value& v) { return common::to_json(v, {-1, false}); }

// A record on which no rule fires except the "no clutch" weakness: every figure sits between
// the thresholds, no sides are known, no death is an overpeek. N = 200 + 15 + 14 = 229 and
// F = 229 + 68 = 297.
json::object base_record() {
  // Examples of the gaps used: 12.5 lies between the first-death bounds 10 and 15, 68.0 between
  // the kast bounds 65 and 72, and 130 is below the 150 needed for the adr strength. Raising one
  // of these past a bound would add a text to many tests at once. The single first kill keeps the
  // entry rule off whatever the entry rate is.
  return parse_record(R"({
    "rounds": 22, "kills": 15, "deaths": 14, "assists": 4, "acs": 200, "hs_pct": 20.0,
    "first_deaths": 3, "first_death_rate": 12.5, "first_kills": 1, "entry_win_rate": 50.0,
    "deaths_traded": 7, "deaths_no_trade": 7, "trade_rate": 50.0, "no_trade_rate": 50.0,
    "kast": 68.0, "clutches_won": 0, "death_locations": [], "rounds_detail": [],
    "adr": 130, "multikills": {"2": 2, "3": 0, "4": 0, "5": 0}, "aces": 0})");
}

// Rounds of known side: aw of ap attack rounds and dw of dp defence rounds won, plus one round
// without a side that must not count anywhere.
json::array rounds_detail(int aw, int ap, int dw, int dp) {
  json::array out;
  auto add = [&out](json::value side, bool won) {
    json::object r;
    // The size before the append serves as a running round number across both sides.
    r["round"] = static_cast<int64_t>(out.size());
    r["side"] = std::move(side);
    r["won"] = won;
    out.push_back(std::move(r));
  };
  // Wins come first: with aw = 8 and ap = 10, rounds 0 to 7 are won and 8 and 9 are lost.
  for (int i = 0; i < ap; ++i) add("atk", i < aw);
  for (int i = 0; i < dp; ++i) add("def", i < dw);
  // Marked as won, so counting it for either side would change that side's won and played counts.
  add(nullptr, true);
  return out;
}

// `total` deaths of which the first `overpeeks` are overpeeks.
json::array death_locations(int total, int overpeeks) {
  json::array out;
  for (int i = 0; i < total; ++i) {
    json::object d;
    d["round"] = i;
    // Has no effect on the narrative, whose trade rule reads no_trade_rate and not the single
    // deaths.
    d["traded"] = false;
    d["overpeek"] = i < overpeeks;
    out.push_back(std::move(d));
  }
  return out;
}

// Sees the list after it was cut to three, so false can also mean that a rule fired but was
// dropped.
bool has_tag(const narrative& n, std::string_view tag) {
  for (const weakness& w : n.weaknesses) {
    if (w.tag == tag) return true;
  }
  return false;
}

bool has_strength_starting(const narrative& n, std::string_view prefix) {
  for (const std::string& s : n.strengths) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (s.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(Band, BoundsBelongToTheBetterBand) {
  // Values on a bound and just beside it, for both scales: 230 is GOOD and 229.9 only OK, while on
  // the inverted scale 10 is GOOD and 10.1 only OK.
  struct band_case {
    double v, good, ok;
    bool invert;
    std::string_view want;
  } cases[] = {
      {230, 230, 190, false, GOOD}, {229.9, 230, 190, false, OK}, {190, 230, 190, false, OK},
      {189, 230, 190, false, BAD},  {10, 10, 15, true, GOOD},     {10.1, 10, 15, true, OK},
      {15, 10, 15, true, OK},       {15.1, 10, 15, true, BAD},    {0, 10, 15, true, GOOD},
  };
  for (const band_case& c : cases) {
    EXPECT_EQ(_band(c.v, c.good, c.ok, c.invert), c.want) << c.v << " invert " << c.invert;
  }
  // Called without the last argument, to cover the default scale.
  EXPECT_EQ(_band(300, 230, 190), GOOD);
}

TEST(Tiles, SixTilesWithTheirExactTexts) {
  // The figures spread over the bands: acs 232, kast 70.8 and the first-death rate 8.3 are GOOD,
  // while a headshot rate of 21.4 and a trade rate of 45.5 land in the OK band. The entry rate
  // 66.7 is shown as 67.
  const json::object a = parse_record(R"({"rounds": 24, "kills": 17, "deaths": 11,
    "acs": 232, "hs_pct": 21.4, "first_deaths": 2, "first_death_rate": 8.3, "first_kills": 3,
    "entry_win_rate": 66.7, "deaths_traded": 5, "trade_rate": 45.5, "kast": 70.8})");
  const std::string want =
      R"([{"label": "ACS", "value": 232, "unit": "", "color": "#5FC77A", )"
      R"("sub": "Kampfwert / Runde", "info": "Average Combat Score – Riots )"
      R"(Gesamt-Leistungswert pro Runde (Damage, Kills, Assists). Höher = mehr Impact. ~230+ )"
      R"(ist stark.", "neutral": false}, )"
      R"({"label": "Kopfschuss", "value": 21.4, "unit": "%", "color": "#E8C93C", )"
      R"("sub": "Kopfschuss-Quote", "info": "Kopfschuss-Quote deiner Treffer. Bei )"
      R"(Spray-Waffen (Odin/Ares) oder Snipern kaum aussagekräftig – da zählt Body-Damage bzw. )"
      R"(der eine Schuss.", "neutral": false}, )"
      R"({"label": "KAST", "value": 70.8, "unit": "%", "color": "#5FC77A", )"
      R"("sub": "Runden mit Beitrag", "info": "Anteil der Runden, in denen du etwas )"
      R"(beigetragen hast: Kill, Assist, ein Trade ODER Überleben. 70 %+ heißt: du bist fast )"
      R"(nie wirkungslos.", "neutral": false}, )"
      R"({"label": "First Deaths", "value": 8.3, "unit": "%", "color": "#5FC77A", )"
      R"("sub": "2 von 24 Runden", "info": "Wie oft du das ERSTE Opfer der Runde warst. )"
      R"(Niedrig = du verschenkst die Eröffnung nicht und lässt dein Team nicht in Unterzahl )"
      R"(starten.", "neutral": false}, )"
      R"({"label": "Getradet", "value": 45.5, "unit": "%", "color": "#E8C93C", )"
      R"("sub": "5 von 11 Toden gerächt", "info": "Anteil deiner Tode, die ein Teammate )"
      R"(sofort gerächt (getradet) hat. Hoch = du stirbst nicht umsonst. Niedrig = du stirbst )"
      R"(zu isoliert.", "neutral": false}, )"
      R"({"label": "Entry-Winrate", "value": 67, "unit": "%", "color": "#5FC77A", )"
      R"("sub": "3 Opener geholt", "info": "Wenn du den ersten Kill der Runde holst – wie oft )"
      R"(ihr die Runde dann auch gewinnt.", "neutral": false}])";
  // Comparing the whole text pins the order of tiles and keys and the number formats along with
  // the wording.
  EXPECT_EQ(serialise(_tiles(a, true)), want);
}

TEST(Tiles, ThresholdsRoundingAndTheNeutralHeadshotTile) {
  json::object a = base_record();
  // Returns a copy of the tile, because the array passed in is often a temporary that is gone
  // after the statement.
  auto tile = [](const json::array& t, size_t i) { return t.at(i).as_object(); };

  // Index 3 is the First Deaths tile. Both bounds are hit exactly, then 15 is passed by a tenth.
  a["first_death_rate"] = 10.0;
  EXPECT_EQ(tile(_tiles(a, true), 3).at("color").as_string(), GOOD);
  a["first_death_rate"] = 15.0;
  EXPECT_EQ(tile(_tiles(a, true), 3).at("color").as_string(), OK);
  a["first_death_rate"] = 15.1;
  EXPECT_EQ(tile(_tiles(a, true), 3).at("color").as_string(), BAD);

  // Shown rounded half to even, coloured on the unrounded rate.
  a["entry_win_rate"] = 59.5;
  // Index 5 is the Entry-Winrate tile. 59.5 and 60.5 are both halfway cases and both go to the
  // even 60; rounding halves up would give 61 for the second. The colour tells them apart, as only
  // 60.5 reaches the bound of 60.
  json::object entry = tile(_tiles(a, true), 5);
  EXPECT_EQ(serialise(entry.at("value")), "60");
  EXPECT_EQ(entry.at("color").as_string(), OK);
  a["entry_win_rate"] = 60.5;
  entry = tile(_tiles(a, true), 5);
  EXPECT_EQ(serialise(entry.at("value")), "60");
  EXPECT_EQ(entry.at("color").as_string(), GOOD);

  // A sniper or spray weapon as primary weapon: the headshot rate is shown without judgement.
  a["hs_pct"] = 31.0;
  // Takes the flag from the narrative and hands it to the tiles, so the connection between the two
  // is covered as well.
  const narrative n = _narrative(a, "Operator", 9, "Sniper");
  EXPECT_FALSE(n.hs_meaningful);
  const json::object hs = tile(_tiles(a, n.hs_meaningful), 1);
  EXPECT_EQ(serialise(hs.at("value")), "31.0");
  EXPECT_EQ(hs.at("color").as_string(), NEUTRAL);
  EXPECT_EQ(hs.at("sub").as_string(), "n/a · Spray-Waffe");
  EXPECT_TRUE(hs.at("neutral").as_bool());
  // The same 31.0 is GOOD once the flag is true, so the neutral colour above comes from the flag
  // and not from the rate.
  EXPECT_EQ(tile(_tiles(a, true), 1).at("color").as_string(), GOOD);
}

TEST(Tiles, AbsentFiguresCountZero) {
  const json::array t = _tiles(json::object{}, true);
  ASSERT_EQ(t.size(), 6u);
  // Integer figures fall back to 0 and rates to 0.0.
  EXPECT_EQ(serialise(t[0].as_object().at("value")), "0");
  EXPECT_EQ(serialise(t[2].as_object().at("value")), "0.0");
  EXPECT_EQ(t[3].as_object().at("sub").as_string(), "0 von 0 Runden");
  // Zero is the best first-death rate but the worst acs, so an empty record shows both extremes.
  EXPECT_EQ(t[3].as_object().at("color").as_string(), GOOD);
  EXPECT_EQ(t[0].as_object().at("color").as_string(), BAD);
}

TEST(SideSplit, CountsOnlyRoundsWithAKnownSide) {
  json::object a;
  // The helper adds a won round without a side; the expected counts hold only if it is left out.
  a["rounds_detail"] = rounds_detail(3, 5, 6, 7);
  EXPECT_EQ(_side_split(a), (side_counts{3, 5, 6, 7}));
  EXPECT_EQ(_side_split(json::object{}), (side_counts{}));
  a["rounds_detail"] = common::parse_json(
      R"([{"side": null, "won": true}, {"won": true}, {"side": "atk"}, 7, {"side": "def",
         "won": true}])");
  // Of the five entries two count: the attack round has no won flag and is a loss, the defence
  // round is a win. The null side, the missing side and the bare 7 are skipped.
  EXPECT_EQ(_side_split(a), (side_counts{0, 1, 1, 1}));
}

// The example of the seeds: acs 232, kills 18, deaths 12, kast 70.8 give N = 262, F = 332.
TEST(Narrative, SeedsChooseTheEntries) {
  json::object a = base_record();
  a["acs"] = 232;
  a["kills"] = 18;
  a["deaths"] = 12;
  a["kast"] = 70.8;
  // 232 + 18 + 12 = 262, and the whole part of 70.8 brings the focus seed to 332.
  EXPECT_EQ(_weakness_seed(a), 262);
  EXPECT_EQ(_focus_seed(a), 332);

  a["death_locations"] = death_locations(12, 4);  // 4 >= max(3, 3.96)
  narrative n = _narrative(a, "", 0, "");
  ASSERT_FALSE(n.weaknesses.empty());
  EXPECT_EQ(n.weaknesses[0],
            (weakness{"overpeek",
                      "<b>4 deiner 12 Tode sind Overpeeks</b> – du stirbst kurz nach deinem "
                      "eigenen Kill.",
                      std::string(DETAIL_OVERPEEK[2])}));
  // The focus pools are indexed modulo 19, and 332 % 19 = 9. The detail above came from a pool of
  // ten: 262 % 10 = 2.
  EXPECT_EQ(n.focus, FOCUS_OVERPEEK[9]);

  a["death_locations"] = death_locations(12, 3);  // 3 < 3.96: not high overpeek
  a["no_trade_rate"] = 75.0;
  a["deaths_no_trade"] = 9;
  n = _narrative(a, "", 0, "");
  ASSERT_FALSE(n.weaknesses.empty());
  EXPECT_EQ(n.weaknesses[0],
            (weakness{"untraded", "9 deiner 12 Tode wurden <b>NICHT getradet</b> (75.0 %).",
                      std::string(DETAIL_UNTRADED[3])}));
  // The seeds have not changed, so the index is 9 again and only the pool differs. The detail
  // moved from entry 2 to 3 because the untraded rule adds 1 to the seed.
  EXPECT_EQ(n.focus, FOCUS_TRADE[9]);
}

TEST(Narrative, OverpeekRuleAndItsPrecedenceOverUntradedDeaths) {
  json::object a = base_record();
  a["deaths"] = 9;
  a["death_locations"] = death_locations(9, 3);  // 3 >= max(3, 2.97)
  // Exactly on the bound, so the untraded condition holds and only the overpeek rule keeps it out
  // of the list.
  a["no_trade_rate"] = 70.0;
  narrative n = _narrative(a, "", 0, "");
  EXPECT_TRUE(has_tag(n, "overpeek"));
  EXPECT_FALSE(has_tag(n, "untraded"));
  EXPECT_EQ(n.focus, _pick(FOCUS_OVERPEEK, _focus_seed(a)));

  a["death_locations"] = death_locations(9, 2);  // below 3: untraded takes over
  n = _narrative(a, "", 0, "");
  EXPECT_FALSE(has_tag(n, "overpeek"));
  ASSERT_TRUE(has_tag(n, "untraded"));
  // The 7 comes from deaths_no_trade in the base record and the 70.0 from its own field; the title
  // quotes both and does not compute one from the other.
  EXPECT_EQ(n.weaknesses[0].title, "7 deiner 9 Tode wurden <b>NICHT getradet</b> (70.0 %).");
  EXPECT_EQ(n.focus, _pick(FOCUS_TRADE, _focus_seed(a)));

  // Seven deaths: neither rule can hold, whatever the rates.
  a["deaths"] = 7;
  // All seven deaths are overpeeks and none is traded, but both rules ask for at least eight
  // deaths.
  a["death_locations"] = death_locations(7, 7);
  a["no_trade_rate"] = 100.0;
  n = _narrative(a, "", 0, "");
  EXPECT_FALSE(has_tag(n, "overpeek"));
  EXPECT_FALSE(has_tag(n, "untraded"));
  EXPECT_EQ(n.focus, _pick(FOCUS_SOLID, _focus_seed(a)));
}

TEST(Narrative, FirstDeathRateBoundaries) {
  json::object a = base_record();
  a["first_deaths"] = 2;
  // A rate of exactly 10 still earns the strength.
  a["first_death_rate"] = 10.0;
  narrative n = _narrative(a, "", 0, "");
  ASSERT_FALSE(n.strengths.empty());
  EXPECT_EQ(n.strengths[0], "Diszipliniert am Rundenstart – nur <b>2 First Deaths</b> (10.0 %).");

  a["first_death_rate"] = 15.0;
  n = _narrative(a, "", 0, "");
  // Between the two rules: 15.0 is too high for the strength and not yet above the weakness bound.
  EXPECT_FALSE(has_strength_starting(n, "Diszipliniert"));
  EXPECT_FALSE(has_tag(n, "firstdeath"));
  // 297 is the focus seed of the base record, which the first-death fields do not enter.
  EXPECT_EQ(n.focus, _pick(FOCUS_SOLID, 297));

  a["first_deaths"] = 4;
  a["first_death_rate"] = 15.1;
  n = _narrative(a, "", 0, "");
  // The record has no clutch either, but that weakness appears only when the list is otherwise
  // empty.
  ASSERT_EQ(n.weaknesses.size(), 1u);
  // The first-death rule adds 4 to the seed: 233 % 10 = 3.
  EXPECT_EQ(n.weaknesses[0], (weakness{"firstdeath", "Hohe First-Death-Rate (15.1 %, 4 Runden).",
                                       std::string(DETAIL_FIRSTDEATH[(229 + 4) % 10])}));
  EXPECT_EQ(n.focus, FOCUS_FIRSTDEATH[297 % 19]);
}

// Side rules on won/played counts: strength, weakness and defence focus.
TEST(Narrative, SideComparisonsAreExact) {
  // Each case gives won and played rounds per side and the texts that must follow. A gap can
  // produce a strength for one side and a weakness for the other at the same time.
  struct side_case {
    const char* name;
    int aw, ap, dw, dp;
    std::string strength;  // empty: no side strength
    std::string tag;       // "defense", "attack" or empty
    std::string title;
    bool defence_focus;
  } cases[] = {
      {"attack 80 vs defence 25", 8, 10, 3, 12,
       "Starker Angriff: <b>8/10 Attack-Runden</b> gewonnen.", "defense",
       "Deine Defense hinkt: nur <b>3/12 Verteidigungsrunden</b> gewonnen (vs. 8/10 Attack).",
       true},
      // 83.33... against 58.33...: exactly 25 points, which doubles compute as 24.999...
      {"exact 25 point gap for attack", 5, 6, 7, 12,
       "Starker Angriff: <b>5/6 Attack-Runden</b> gewonnen.", "defense",
       "Deine Defense hinkt: nur <b>7/12 Verteidigungsrunden</b> gewonnen (vs. 5/6 Attack).", true},
      {"exact 25 point gap for defence", 7, 12, 5, 6,
       "Starke Verteidigung: <b>5/6 Defense-Runden</b> gewonnen.", "attack",
       "Dein Angriff hinkt: nur <b>7/12 Angriffsrunden</b> gewonnen (vs. 5/6 Defense).", false},
      {"just under 25 points", 5, 6, 10, 17, "", "", "", false},
      {"too few rounds on either side", 4, 4, 1, 4, "", "", "", false},
      {"no defence rounds known", 8, 10, 0, 0, "", "", "", false},
  };
  // Just under the bound, 5/6 against 10/17 gives 8500 - 6000 = 2500, short of the 2550 needed.
  // With 4/4 against 1/4 the gap is 75 points, but neither side reaches five rounds. With no
  // defence rounds the comparison is not made at all.
  for (const side_case& c : cases) {
    SCOPED_TRACE(c.name);
    json::object a = base_record();
    a["clutches_won"] = 1;  // keeps the "no clutch" weakness out of the way
    a["rounds_detail"] = rounds_detail(c.aw, c.ap, c.dw, c.dp);
    const narrative n = _narrative(a, "", 0, "");
    // The clutch set above adds a strength of its own, so the list is not empty and has to be
    // searched. "Stark" matches the attack text as well as the defence text.
    const bool side_strength = has_strength_starting(n, "Stark");
    EXPECT_EQ(side_strength, !c.strength.empty());
    if (!c.strength.empty()) {
      // The side text stands first because its rule runs before the clutch rule and no earlier
      // rule fires on this record.
      EXPECT_EQ(n.strengths.at(0), c.strength);
    }
    if (c.tag.empty()) {
      EXPECT_TRUE(n.weaknesses.empty());
    } else {
      ASSERT_EQ(n.weaknesses.size(), 1u);
      EXPECT_EQ(n.weaknesses[0].tag, c.tag);
      EXPECT_EQ(n.weaknesses[0].title, c.title);
      // 231 and 232 are the base seed 229 plus the offsets 2 and 3 of the two side rules. The
      // clutch count is not part of the seed.
      EXPECT_EQ(n.weaknesses[0].detail, c.tag == "defense" ? _pick(DETAIL_DEFENSEWEAK, 231)
                                                           : _pick(DETAIL_ATTACKWEAK, 232));
    }
    // A lagging attack is listed as a weakness but leaves the focus on the solid pool.
    EXPECT_EQ(n.focus, c.defence_focus ? FOCUS_DEFENSE[297 % 19] : FOCUS_SOLID[297 % 19]);
  }
}

TEST(Narrative, NoSideKnownGivesNoSideTexts) {
  json::object a = base_record();
  // Without a side the played counts stay 0, and both comparisons would then read 0 >= 0. The
  // rules must stay silent all the same.
  a["rounds_detail"] = common::parse_json(
      R"([{"round": 0, "side": null, "won": true}, {"round": 1, "side": null, "won": true},
          {"round": 2, "side": null, "won": false}])");
  const narrative n = _narrative(a, "", 0, "");
  EXPECT_FALSE(has_strength_starting(n, "Stark"));
  EXPECT_FALSE(has_tag(n, "defense"));
  EXPECT_FALSE(has_tag(n, "attack"));
  EXPECT_NE(n.focus, FOCUS_DEFENSE[297 % 19]);
}

TEST(Narrative, OnlyTheFirstFiveStrengthsInRuleOrder) {
  json::object a = base_record();
  a["kills"] = 20;
  a["first_deaths"] = 1;
  a["first_death_rate"] = 4.5;                       // rule 1
  a["adr"] = 160;                                    // rule 2
  a["aces"] = 1;                                     // rule 3
  a["rounds_detail"] = rounds_detail(8, 10, 3, 12);  // rule 4
  a["kast"] = 75.0;                                  // rule 6
  a["first_kills"] = 3;
  a["entry_win_rate"] = 66.7;                               // rule 7
  // 9 of 20 kills pass the weapon rule, as 90 >= 80. With this call seven strength rules hold, so
  // the texts for kast and the entry rate are cut.
  const narrative n = _narrative(a, "Vandal", 9, "Rifle");  // rule 5
  const std::vector<std::string> want = {
      "Diszipliniert am Rundenstart – nur <b>1 First Deaths</b> (4.5 %).",
      "<b>160 ADR</b> – du machst konstant Schaden, nicht nur vereinzelte Kills.",
      "<b>1 Ace</b> – du hast eine ganze Runde im Alleingang geholt.",
      "Starker Angriff: <b>8/10 Attack-Runden</b> gewonnen.",
      "<b>Vandal</b> als Hauptwaffe: 9 deiner 20 Kills – solide Waffenbeherrschung.",
  };
  EXPECT_EQ(n.strengths, want);

  // The two cut-off rules are real: without the first two they move up.
  a["first_death_rate"] = 12.5;
  a["adr"] = 100;
  // 12.5 and 100 switch off the first two rules, and the remaining five fill the list exactly. The
  // entry rate 66.7 appears as 67.
  const narrative m = _narrative(a, "Vandal", 9, "Rifle");
  ASSERT_EQ(m.strengths.size(), 5u);
  EXPECT_EQ(m.strengths[3], "<b>KAST 75.0 %</b> – in fast jeder Runde trägst du etwas bei.");
  EXPECT_EQ(m.strengths[4],
            "Holst du den Opener, gewinnt ihr die Runde (<b>67 % Entry-Winrate</b>).");
}

TEST(Narrative, AceOrMultikillStrength) {
  json::object a = base_record();
  // One round of level "3" and one of level "4" make 2, the minimum. The four rounds of level "2"
  // must not add to it.
  a["multikills"] = common::parse_json(R"({"2": 4, "3": 1, "4": 1, "5": 0})");
  narrative n = _narrative(a, "", 0, "");
  ASSERT_EQ(n.strengths.size(), 1u);
  EXPECT_EQ(n.strengths[0], "<b>2 Multikill-Runden</b> (3K+) – du kannst Runden allein drehen.");

  a["multikills"] = common::parse_json(R"({"2": 4, "3": 1, "4": 0, "5": 0})");
  EXPECT_TRUE(_narrative(a, "", 0, "").strengths.empty());

  // Three multikill rounds would qualify, yet the ace line takes their place. Its number comes
  // from the aces field and not from level "5".
  a["multikills"] = common::parse_json(R"({"2": 4, "3": 2, "4": 1, "5": 2})");
  a["aces"] = 2;
  n = _narrative(a, "", 0, "");
  ASSERT_EQ(n.strengths.size(), 1u);
  EXPECT_EQ(n.strengths[0], "<b>2 Ace</b> – du hast eine ganze Runde im Alleingang geholt.");
}

TEST(Narrative, PrimaryWeaponStrengthAndHeadshotMeaning) {
  // 6 of 15 and 4 of 10 lie exactly on the 40 percent bound and count. The nameless Heavy weapon
  // gets no strength although its share is large enough, but its category still makes the headshot
  // rate meaningless.
  struct weapon_case {
    std::string_view name;
    int64_t n, kills;
    std::string_view cat;
    std::string want;  // empty: no weapon strength
    bool hs_meaningful;
  } cases[] = {
      {"Odin", 6, 15, "Heavy",
       "<b>Odin-Impact</b>: 6 deiner 15 Kills mit der Odin – du machst Druck auf Chokes und "
       "spammst Smokes/Wände effektiv zu.",
       false},
      {"Operator", 4, 10, "Sniper",
       "<b>Operator-Impact</b>: 4 deiner 10 Kills mit der Operator – du hältst dein Gewicht als "
       "AWPer.",
       false},
      {"Vandal", 4, 10, "Rifle",
       "<b>Vandal</b> als Hauptwaffe: 4 deiner 10 Kills – solide Waffenbeherrschung.", true},
      {"Vandal", 3, 8, "Rifle", "", true},  // 3 < 3.2
      {"", 10, 10, "Heavy", "", false},     // unknown weapon name
      {"Sheriff", 1, 0, "",
       "<b>Sheriff</b> als Hauptwaffe: 1 deiner 0 Kills – solide "
       "Waffenbeherrschung.",
       true},  // max(1, kills)
  };
  for (const weapon_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.n));
    json::object a = base_record();
    // The kill count also enters the seeds; that does no harm here, since no seeded text is
    // checked.
    a["kills"] = c.kills;
    const narrative n = _narrative(a, c.name, c.n, c.cat);
    EXPECT_EQ(n.hs_meaningful, c.hs_meaningful);
    if (c.want.empty()) {
      EXPECT_TRUE(n.strengths.empty());
    } else {
      // The base record earns no strength of its own, so the weapon text must be the only one.
      ASSERT_EQ(n.strengths.size(), 1u);
      EXPECT_EQ(n.strengths[0], c.want);
    }
  }
}

TEST(Narrative, NoClutchIsTheOnlyWeaknessOfAnOtherwiseCleanMatch) {
  json::object a = base_record();
  narrative n = _narrative(a, "", 0, "");
  ASSERT_EQ(n.weaknesses.size(), 1u);
  // The missing-clutch rule adds 6 to the seed: 235 % 10 = 5.
  EXPECT_EQ(n.weaknesses[0],
            (weakness{"noclutch", "Keine Clutch gewonnen.", std::string(DETAIL_NOCLUTCH[5])}));
  EXPECT_EQ(n.focus, FOCUS_SOLID[297 % 19]);

  a["clutches_won"] = 1;
  n = _narrative(a, "", 0, "");
  // One clutch removes the filler weakness and at the same time earns a strength, which leaves the
  // weakness list empty.
  EXPECT_TRUE(n.weaknesses.empty());
  EXPECT_EQ(n.strengths, std::vector<std::string>{
                             "<b>1 Clutch(es)</b> gewonnen – du hältst die Nerven in Unterzahl."});
}

TEST(Narrative, AtMostThreeWeaknessesAndTheKastRule) {
  json::object a = base_record();
  a["kast"] = 60.0;
  narrative n = _narrative(a, "", 0, "");
  // The clutch count is still 0 here; the kast weakness alone is enough to suppress the filler.
  ASSERT_EQ(n.weaknesses.size(), 1u);
  EXPECT_EQ(n.weaknesses[0],
            (weakness{"kast", "KAST nur 60.0 %.", std::string(DETAIL_KAST[(229 + 5) % 10])}));
  // Lowering kast also moves the focus seed: 229 + 60 = 289, and 289 % 19 = 4.
  EXPECT_EQ(n.focus, FOCUS_KAST[(229 + 60) % 19]);

  // Four rules now hold: overpeek, defence, first deaths and kast. The list is cut after the
  // third, so the kast entry that stood alone above disappears.
  a["deaths"] = 12;
  a["death_locations"] = death_locations(12, 4);
  a["rounds_detail"] = rounds_detail(8, 10, 3, 12);
  a["first_death_rate"] = 20.0;
  n = _narrative(a, "", 0, "");
  ASSERT_EQ(n.weaknesses.size(), 3u);
  EXPECT_EQ(n.weaknesses[0].tag, "overpeek");
  EXPECT_EQ(n.weaknesses[1].tag, "defense");
  EXPECT_EQ(n.weaknesses[2].tag, "firstdeath");
  // Overpeeking comes first in the focus order as well. The seed is computed anew because the
  // number of deaths has changed.
  EXPECT_EQ(n.focus, _pick(FOCUS_OVERPEEK, _focus_seed(a)));
}

TEST(Narrative, EmptyRecordCountsZero) {
  const narrative n = _narrative(json::object{}, "", 0, "");
  // A missing first-death rate reads as 0.0 and so earns the strength, while a missing kast of 0.0
  // is a weakness.
  EXPECT_EQ(n.strengths, std::vector<std::string>{
                             "Diszipliniert am Rundenstart – nur <b>0 First Deaths</b> (0.0 %)."});
  ASSERT_EQ(n.weaknesses.size(), 1u);
  EXPECT_EQ(n.weaknesses[0].title, "KAST nur 0.0 %.");
  // All parts of the seed are 0, which selects the first entry of the pool.
  EXPECT_EQ(n.focus, FOCUS_KAST[0]);
  EXPECT_TRUE(n.hs_meaningful);
}

}  // namespace
}  // namespace zelvo_coach
