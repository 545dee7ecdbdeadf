#include "zelvo_analytics/analysis.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"

namespace {

namespace json = boost::json;
using zelvo_analytics::analyze_all;
using zelvo_analytics::analyze_player;
using zelvo_analytics::match_document_error;

// Three rounds, four players (P = "alpha-player-1" and "m1" for Red, "o1" and "o2" for Blue).
// Round 0: P opens with a kill, dies later and is traded by m1 3000 ms after.
// Round 1: P dies first to an ability, nobody trades; P planted.
// Round 2: m1 dies (P assists on nothing), P kills o1 within 3000 ms of that and then o2:
//          a 1v2 clutch, a trade for the team and a 2-kill round; P defused.
// One more kill by P carries no round at all.
constexpr const char* GOLDEN_MATCH = R"({
  "matchInfo": {"matchId": "m-1", "gameStartMillis": 1700000000000, "queueID": "competitive"},
  "players": [
    {"subject": "alpha-player-1", "teamId": "Red", "characterId": "agent-A", "competitiveTier": 20,
     "stats": {"kills": 5, "deaths": 2, "assists": 1, "score": 700}},
    {"subject": "m1", "teamId": "Red", "stats": {"kills": 1, "deaths": 2, "score": 300}},
    {"subject": "o1", "teamId": "Blue"},
    {"subject": "o2", "teamId": "Blue"}
  ],
  "teams": [
    {"teamId": "Red", "roundsWon": 2, "won": true},
    {"teamId": "Blue", "roundsWon": 1, "won": false}
  ],
  "roundResults": [
    {"roundNum": 0, "winningTeam": "Red", "bombPlanter": "m1",
     "playerStats": [
       {"subject": "alpha-player-1",
        "damage": [{"damage": 150, "headshots": 2, "bodyshots": 3, "legshots": 0}],
        "economy": {"loadoutValue": 3900}}]},
    {"roundNum": 1, "winningTeam": "Blue", "bombPlanter": "alpha-player-1",
     "playerStats": [
       {"subject": "alpha-player-1",
        "damage": [{"damage": 40, "bodyshots": 1, "legshots": 1}], "economy": null}]},
    {"roundNum": 2, "winningTeam": "Red", "bombPlanter": "o1", "bombDefuser": "alpha-player-1",
     "playerStats": [
       {"subject": "m1", "damage": [{"damage": 999, "headshots": 9}], "economy": {"loadoutValue": 1}},
       {"subject": "alpha-player-1",
        "damage": [{"damage": 200, "headshots": 1, "bodyshots": 1, "legshots": 0}],
        "economy": {"loadoutValue": 4700}},
       {"subject": "alpha-player-1", "damage": [{"damage": 10, "headshots": 1}],
        "economy": {"loadoutValue": 999}}]}
  ],
  "kills": [
    {"round": 0, "roundTime": 15000, "killer": "o2", "victim": "alpha-player-1",
     "victimLocation": {"x": 100, "y": -50.5},
     "finishingDamage": {"damageType": "Weapon", "damageItem": "phantom-id"}},
    {"round": 0, "roundTime": 10000, "killer": "alpha-player-1", "victim": "o1",
     "finishingDamage": {"damageType": "Weapon", "damageItem": "vandal-id"}},
    {"round": 0, "roundTime": 18000, "killer": "m1", "victim": "o2"},
    {"roundTime": 0, "killer": "alpha-player-1", "victim": "o2",
     "finishingDamage": {"damageType": "Weapon", "damageItem": "classic-id"}},
    {"round": 1, "roundTime": 5000, "killer": "o1", "victim": "alpha-player-1",
     "victimLocation": {"x": 1, "y": 2},
     "finishingDamage": {"damageType": "Ability", "damageItem": "Ultimate"}},
    {"round": 2, "roundTime": 28000, "killer": "o1", "victim": "m1", "assistants": ["o2"]},
    {"round": 2, "roundTime": 30000, "killer": "alpha-player-1", "victim": "o1",
     "assistants": [], "finishingDamage": {"damageType": "Weapon", "damageItem": "VANDAL-ID"}},
    {"round": 2, "roundTime": 31000, "killer": "alpha-player-1", "victim": "o2",
     "finishingDamage": {"damageType": "Weapon", "damageItem": "Vandal-Id"}}
  ]
})";

// The expected text pins key order, integer versus double output and rounding at once, so adding,
// moving or retyping a key breaks this test first. Some figures come from the player's `stats` and
// are not recounted from `kills`: assists is 1 although no kill lists P as an assistant. acs is
// 700 / 3 = 233.3, written as the integer 233, while rates keep their decimal even when whole, as
// in 40.0.
TEST(AnalyzePlayer, GoldenRecordKeysOrderTypesAndFigures) {
  const json::value doc = common::parse_json(GOLDEN_MATCH);
  const auto rec = analyze_player(doc, "alpha-player-1");
  ASSERT_TRUE(rec.has_value());
  // P has two `playerStats` entries in round 2, and they are treated differently: damage is summed
  // over both, loadout comes from the first (4700, not 999). Damage is 150 + 40 + 200 + 10 = 400,
  // so adr is 400 / 3 = 133; head hits are 2 + 0 + 1 + 1 = 4 of 5 + 2 + 2 + 1 = 10 hits, so hs_pct
  // is 40.0. The death in round 0 is no overpeek because P's kill at 10000 lies 5000 ms before it.
  // The kill without a round still counts as a CLASSIC-ID weapon kill.
  EXPECT_EQ(
      common::to_json_compact(*rec),
      R"({"puuid": "alpha-player-1", "team": "Red", "agent": "agent-A", "tier": 20, "rounds": 3, )"
      R"("kills": 5, "deaths": 2, "assists": 1, "acs": 233, "hs_pct": 40.0, "first_deaths": 1, )"
      R"("first_death_rate": 33.3, "avg_first_death_time_s": 5.0, "first_kills": 1, )"
      R"("entry_win_rate": 100.0, "entry_success": 1, "deaths_traded": 1, "deaths_no_trade": 1, )"
      R"("trade_rate": 50.0, "no_trade_rate": 50.0, "kast": 66.7, "clutches_won": 1, )"
      R"("clutch_situations": [[2, 2]], "death_locations": [)"
      R"({"round": 0, "roundTime": 15000, "x": 100, "y": -50.5, "weapon": "phantom-id", )"
      R"("type": "Weapon", "traded": true, "ability": false, "overpeek": false}, )"
      R"({"round": 1, "roundTime": 5000, "x": 1, "y": 2, "weapon": "Ultimate", "type": "Ability", )"
      R"("traded": false, "ability": true, "overpeek": false}], "primary_weapon": "VANDAL-ID", )"
      R"("primary_weapon_kills": 3, "weapon_kills": {"VANDAL-ID": 3, "CLASSIC-ID": 1}, )"
      R"("rounds_detail": [)"
      R"({"round": 0, "side": "atk", "won": true, "loadout": 3900, "kills": 1, "fk": true, "fd": false}, )"
      R"({"round": 1, "side": "atk", "won": false, "loadout": 0, "kills": 0, "fk": false, "fd": true}, )"
      R"({"round": 2, "side": "atk", "won": true, "loadout": 4700, "kills": 2, "fk": false, "fd": false}], )"
      R"("adr": 133, "total_damage": 400, "multikills": {"2": 1, "3": 0, "4": 0, "5": 0}, )"
      R"("aces": 0, "plants": 1, "defuses": 1, "trades_for_team": 1, "first_half_atk": "Red", )"
      R"("score": [2, 1], "won": true})");
}

// Checks the figures that depend on whose side the record is written from: `score` puts the
// player's own team first, so Blue reads [1, 2] where Red read [2, 1]. Of the two rounds o1
// opened, Blue won round 1 and lost round 2, which gives one entry success out of two first kills,
// 50.0.
TEST(AnalyzePlayer, OpponentViewOfTheSameMatch) {
  const json::value doc = common::parse_json(GOLDEN_MATCH);
  const auto rec = analyze_player(doc, "o1");
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(rec->at("team"), "Blue");
  EXPECT_TRUE(rec->at("agent").is_null());
  EXPECT_TRUE(rec->at("tier").is_null());
  EXPECT_EQ(rec->at("kills").as_int64(), 0);  // no stats: scoreboard defaults
  EXPECT_EQ(common::to_json_compact(rec->at("score")), "[1, 2]");
  EXPECT_EQ(rec->at("won"), false);
  // Blue defends the first half; o1 killed m1 first in round 2 and opened round 1 on P.
  EXPECT_EQ(rec->at("rounds_detail").as_array()[0].at("side"), "def");
  EXPECT_EQ(rec->at("first_kills").as_int64(), 2);
  EXPECT_EQ(rec->at("entry_success").as_int64(), 1);
  EXPECT_EQ(rec->at("entry_win_rate").as_double(), 50.0);
}

TEST(AnalyzeAll, OneRecordPerPlayerInOrderAndUnknownPlayerIsNull) {
  const json::value doc = common::parse_json(GOLDEN_MATCH);
  const json::array all = analyze_all(doc);
  ASSERT_EQ(all.size(), 4u);
  const char* expected[] = {"alpha-player-1", "m1", "o1", "o2"};
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].at("puuid"), expected[i]);
  // analyze_all prepares the document once for all players; each record must still be the
  // one analyze_player computes alone.
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    // Comparing the text covers every key, so state carried from one player to the next inside
    // analyze_all would show up here as a difference. The dereference relies on every expected id
    // being present in the document.
    EXPECT_EQ(common::to_json_compact(all[i]),
              common::to_json_compact(*analyze_player(doc, expected[i])));
  }
  EXPECT_FALSE(analyze_player(doc, "nobody").has_value());
  EXPECT_FALSE(analyze_player(doc, "").has_value());
  // Records built in the caller's arena (a plain pointer, so its values carry no reference
  // count) are the same text, and remain valid while the arena lives after the document is gone.
  {
    // The arena is declared before the array because locals are destroyed in reverse order: the
    // array's values must be gone before the memory they sit in is released.
    json::monotonic_resource arena;
    // The array is created in the arena because a Boost.JSON container keeps its memory resource
    // for life. Assigning an array from the same resource is then a plain transfer, whereas a
    // different resource would force an element by element copy.
    json::array in_arena(&arena);
    {
      // The document lives in this inner block so that it is destroyed before the records are
      // read. A record that still pointed into the document's strings would be dangling at the
      // comparison below.
      const json::value copy = common::parse_json(GOLDEN_MATCH);
      in_arena = analyze_all(copy, &arena);
    }
    EXPECT_EQ(common::to_json_compact(in_arena), common::to_json_compact(all));
    EXPECT_EQ(in_arena.storage().get(), &arena);
  }
  // An empty document has no players and nothing to refuse.
  const json::value empty = common::parse_json("{}");
  EXPECT_TRUE(analyze_all(empty).empty());
  EXPECT_FALSE(analyze_player(empty, "p").has_value());
}

// ---------------------------------------------------------------------------------------------
// Small builders for one-rule fixtures: Red = "me", "m1", "m2"; Blue = "o1", "o2", "o3".

// "o3" and the like. Appending (rather than "o" + std::to_string(i)) keeps g++ 12's -Wrestrict
// false positive out of optimised builds.
std::string numbered(const char* prefix, int i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

// `reds` includes "me", so base_match(3, 3) gives P two teammates and base_match(1, 2) gives none.
// Players have no `stats`, hence scoreboard figures of 0 until a test adds them. The 13 and 7 in
// `teams` are fixed and do not follow the rounds a test adds. `roundResults` and `kills` must
// exist as arrays, even empty, because add_round and add_kill call as_array on them.
json::object base_match(int reds = 3, int blues = 3) {
  json::array players;
  for (int i = 0; i < reds; ++i) {
    players.push_back(
        json::object{{"subject", i == 0 ? "me" : numbered("m", i)}, {"teamId", "Red"}});
  }
  for (int i = 1; i <= blues; ++i) {
    players.push_back(json::object{{"subject", numbered("o", i)}, {"teamId", "Blue"}});
  }
  json::object doc;
  doc["players"] = std::move(players);
  doc["teams"] = json::array{json::object{{"teamId", "Red"}, {"roundsWon", 13}, {"won", true}},
                             json::object{{"teamId", "Blue"}, {"roundsWon", 7}}};
  doc["roundResults"] = json::array{};
  doc["kills"] = json::array{};
  return doc;
}

// Returns the new round so that a caller can add fields such as `bombPlanter`. The reference
// points into the array's storage and may dangle after the next add_round on the same document, so
// use it at once. Rounds keep the order of the calls, whatever their number, which lets tests list
// them out of order. The default winner makes the round a win for "me".
json::object& add_round(json::object& doc, int64_t num, const char* winner = "Red") {
  json::array& rounds = doc["roundResults"].as_array();
  rounds.push_back(json::object{{"roundNum", num}, {"winningTeam", winner}});
  return rounds.back().as_object();
}

// Kills are appended in call order, and that order matters: it breaks ties between equal times. As
// with add_round, the returned reference is good only until the next kill is added. Nothing checks
// the story, so a player can kill after dying or die twice, which several tests depend on.
json::object& add_kill(json::object& doc, int64_t round, int64_t time, const char* killer,
                       const char* victim) {
  json::array& kills = doc["kills"].as_array();
  kills.push_back(
      json::object{{"round", round}, {"roundTime", time}, {"killer", killer}, {"victim", victim}});
  return kills.back().as_object();
}

// Wraps a copy of the object in a json::value for the duration of the call, so the caller can go
// on changing `doc` and analyze it again. If the player is missing, the expectation fails without
// ending the test and an empty object is returned; the caller's next at() then throws instead of
// reading an empty optional.
json::object analyze_me(const json::object& doc, const char* who = "me") {
  auto rec = analyze_player(json::value(doc), who);
  EXPECT_TRUE(rec.has_value());
  return rec ? *rec : json::object{};
}

// The window runs from the death itself to 3000 ms after it, both ends included: for a death at
// 20000 that is 20000 to 23000. The killer's death at 19999 lies before it and avenges nothing,
// and the one who kills the killer must be on P's team. With a single death in a single round, the
// rates can only be 0.0 or 100.0.
TEST(AnalyzePlayer, TradeWindowIsInclusive3000Ms) {
  struct row {
    const char* name;
    const char* avenger;  // who kills o1 (P's killer)
    int64_t avenge_time;  // P died at 20000
    bool traded;
  };
  const row rows[] = {
      {"exactly 3000 ms after", "m1", 23000, true},
      {"3001 ms after", "m1", 23001, false},
      {"at the same moment", "m1", 20000, true},
      {"killer was killed before the death", "m1", 19999, false},
      {"avenged by an opponent, not a teammate", "o2", 21000, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    json::object doc = base_match();
    add_round(doc, 0);
    add_kill(doc, 0, 20000, "o1", "me");
    add_kill(doc, 0, r.avenge_time, r.avenger, "o1");
    const json::object rec = analyze_me(doc);
    EXPECT_EQ(rec.at("deaths_traded").as_int64(), r.traded ? 1 : 0);
    EXPECT_EQ(rec.at("deaths_no_trade").as_int64(), r.traded ? 0 : 1);
    EXPECT_EQ(rec.at("trade_rate").as_double(), r.traded ? 100.0 : 0.0);
    EXPECT_EQ(rec.at("no_trade_rate").as_double(), r.traded ? 0.0 : 100.0);
    EXPECT_EQ(rec.at("death_locations").as_array()[0].at("traded").as_bool(), r.traded);
    // A traded death is a round with contribution.
    EXPECT_EQ(rec.at("kast").as_double(), r.traded ? 100.0 : 0.0);
  }
}

// A death is an overpeek when P made a kill in the same round at most 4000 ms earlier. With the
// death at 20000 the earliest matching kill is at 16000; 15999 misses it by one millisecond. A
// kill at the very moment of death counts, while one made after the death does not.
TEST(AnalyzePlayer, OverpeekWindowIsInclusive4000MsBeforeTheDeath) {
  struct row {
    const char* name;
    int64_t own_kill_time;  // P dies at 20000
    bool overpeek;
  };
  const row rows[] = {
      {"kill exactly 4000 ms before", 16000, true},
      {"kill 4001 ms before", 15999, false},
      {"kill at the moment of death", 20000, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    json::object doc = base_match();
    add_round(doc, 0);
    add_kill(doc, 0, r.own_kill_time, "me", "o2");
    add_kill(doc, 0, 20000, "o1", "me");
    const json::object rec = analyze_me(doc);
    const json::array& deaths = rec.at("death_locations").as_array();
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].at("overpeek").as_bool(), r.overpeek);
    EXPECT_EQ(deaths[0].at("roundTime").as_int64(), 20000);
  }
  // Without any own kill in the round there is nothing to overpeek.
  json::object doc = base_match();
  add_round(doc, 0);
  add_kill(doc, 0, 20000, "o1", "me");
  add_kill(doc, 0, 21000, "me", "o2");  // after the death: not before it
  EXPECT_FALSE(analyze_me(doc).at("death_locations").as_array()[0].at("overpeek").as_bool());
}

// A round counts for KAST when P has a kill or an assist in it, survives it, or is traded. One
// such reason is enough, so each row isolates one, and the untraded row fails on all of them: o1
// falls 4001 - 1000 = 3001 ms after P, just outside the trade window. Survival needs no activity,
// which is why a round without kills counts too.
TEST(AnalyzePlayer, KastEachWay) {
  struct row {
    const char* name;
    std::vector<std::vector<std::string>> kills;  // killer, victim, time, assistant (optional)
    bool kast;
  };
  const row rows[] = {
      {"kill, then untraded death", {{"me", "o1", "1000"}, {"o2", "me", "9000"}}, true},
      {"assist, then untraded death", {{"m1", "o1", "1000", "me"}, {"o2", "me", "9000"}}, true},
      {"survived without doing anything", {{"o1", "m1", "1000"}}, true},
      {"died and was traded", {{"o1", "me", "1000"}, {"m2", "o1", "2500"}}, true},
      {"died untraded, no kill or assist", {{"o1", "me", "1000"}, {"m2", "o1", "4001"}}, false},
      {"assist after own death still counts",
       {{"o1", "me", "1000"}, {"m1", "o2", "9000", "me"}},
       true},
      {"round without any kill", {}, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    json::object doc = base_match();
    add_round(doc, 0);
    for (const auto& k : r.kills) {
      json::object& kill = add_kill(doc, 0, std::stoll(k[2]), k[0].c_str(), k[1].c_str());
      if (k.size() > 3) kill["assistants"] = json::array{json::value(k[3])};
    }
    // There is one round in the document, so the rate is either the whole 100.0 or 0.0 and shows
    // directly whether that round counted.
    EXPECT_EQ(analyze_me(doc).at("kast").as_double(), r.kast ? 100.0 : 0.0);
  }
}

TEST(AnalyzePlayer, KastRateRoundsHalfToEvenToOneDecimal) {
  // 2 KAST rounds of 3 = 66.666... -> 66.7; 1 of 8 = 12.5 exactly; 1 of 3 = 33.3.
  json::object doc = base_match();
  for (int r = 0; r < 8; ++r) {
    add_round(doc, r);
    add_kill(doc, r, 1000, "o1", "me");
  }
  // Listed last but earliest in round 0, this kill does two things: it makes round 0 the one KAST
  // round (1 / 8 = 12.5) and takes the opening of that round away from P's death. First deaths
  // therefore remain in rounds 1 to 7, 7 / 8 = 87.5, each at 1000 ms, for an average of 1.0 s.
  add_kill(doc, 0, 500, "me", "o2");
  const json::object rec = analyze_me(doc);
  EXPECT_EQ(rec.at("kast").as_double(), 12.5);
  EXPECT_EQ(rec.at("first_death_rate").as_double(), 87.5);
  EXPECT_EQ(rec.at("avg_first_death_time_s").as_double(), 1.0);
}

// Five against five, P ("me") with four teammates; the round is won by Red.
json::object clutch_match() {
  // "me" plus m1 to m4 against o1 to o5. The only round is number 7, which differs from its index
  // 0, so a clutch entry that stored the index instead of roundNum would be noticed.
  json::object doc = base_match(5, 5);
  add_round(doc, 7);
  return doc;
}

// A clutch needs a won round, P alive at its end, every teammate dead and at least one opponent
// alive when the last teammate falls. The reported number is the opponents minus those dead by
// that moment, inclusive. In the base story m4 falls at 60000, with o1 (15000) and o2 (25000)
// already dead: 5 - 2 = 3. Killing o3 at 60000 lowers it to 2, killing him at 60001 leaves it at
// 3.
TEST(AnalyzePlayer, ClutchOneVersusN) {
  struct row {
    const char* name;
    std::vector<std::vector<std::string>> extra;  // killer, victim, time
    const char* winner;
    int64_t expected_alive;  // 0: no clutch
  };
  // Base story of every row: m1..m4 die at 10 s, 20 s, 30 s and 60 s; o1 and o2 die before 60 s.
  const row rows[] = {
      {"1v3 after two opponents died", {}, "Red", 3},
      {"opponent dying exactly with the last teammate counts as dead",
       {{"me", "o3", "60000"}},
       "Red",
       2},
      {"opponent dying after the last teammate is still alive then",
       {{"me", "o3", "60001"}},
       "Red",
       3},
      {"round lost", {}, "Blue", 0},
      {"player died as well", {{"o5", "me", "70000"}}, "Red", 0},
      {"every opponent was already dead",
       {{"m4", "o3", "40000"}, {"m4", "o4", "41000"}, {"m4", "o5", "42000"}},
       "Red",
       0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    json::object doc = clutch_match();
    doc["roundResults"].as_array()[0].as_object()["winningTeam"] = r.winner;
    add_kill(doc, 7, 10000, "o3", "m1");
    add_kill(doc, 7, 15000, "m2", "o1");
    add_kill(doc, 7, 20000, "o3", "m2");
    add_kill(doc, 7, 25000, "m4", "o2");
    add_kill(doc, 7, 30000, "o4", "m3");
    add_kill(doc, 7, 60000, "o5", "m4");
    // The extra kills come after the base story in the document, so o3's death at 60000 is listed
    // behind m4's at the same time. It must still count as dead, which means the comparison has to
    // go by time and not by position in the list.
    for (const auto& k : r.extra) add_kill(doc, 7, std::stoll(k[2]), k[0].c_str(), k[1].c_str());
    const json::object rec = analyze_me(doc);
    if (r.expected_alive == 0) {
      EXPECT_EQ(rec.at("clutches_won").as_int64(), 0);
      EXPECT_TRUE(rec.at("clutch_situations").as_array().empty());
    } else {
      EXPECT_EQ(rec.at("clutches_won").as_int64(), 1);
      EXPECT_EQ(common::to_json_compact(rec.at("clutch_situations")),
                "[[7, " + std::to_string(r.expected_alive) + "]]");
    }
  }
}

// The rule compares the number of teammate deaths with the number of teammates and does not look
// at which of them died. At 4000 the fourth death arrives although m4 never fell; no opponent has
// died by then, so the entry is [7, 5]. A player without teammates would meet "0 deaths of 0
// teammates" in every won round, so that case has to be excluded explicitly.
TEST(AnalyzePlayer, ClutchNeedsAsManyTeammateDeathsAsTeammates) {
  // Three of four teammates down: no clutch.
  json::object doc = clutch_match();
  add_kill(doc, 7, 1000, "o1", "m1");
  add_kill(doc, 7, 2000, "o1", "m2");
  add_kill(doc, 7, 3000, "o1", "m3");
  EXPECT_EQ(analyze_me(doc).at("clutches_won").as_int64(), 0);
  // A teammate killed twice (revived) counts twice, so four deaths make the clutch.
  add_kill(doc, 7, 4000, "o2", "m3");
  EXPECT_EQ(common::to_json_compact(analyze_me(doc).at("clutch_situations")), "[[7, 5]]");
  // Alone in the team there is no clutch to win.
  json::object solo = base_match(1, 2);
  add_round(solo, 0);
  add_kill(solo, 0, 1000, "me", "o1");
  EXPECT_EQ(analyze_me(solo).at("clutches_won").as_int64(), 0);
}

// The planter's team is the attacker of that round, and first_half_atk is worked back from it.
// Rounds 0 to 11 have that team attacking, 12 to 23 defending, and from 24 on the sides switch
// every round, with the first-half attacker attacking in even rounds. A Red plant in round 14 thus
// means Red defended first. Without a planter whose team is known, every side stays null.
TEST(AnalyzePlayer, SidesFollowTheFirstPlantWithOvertimeAlternation) {
  struct row {
    const char* name;
    int64_t plant_round;  // -1: nobody plants
    const char* planter;
    const char* first_half_atk;  // nullptr: unknown
    const char* sides_for_me;    // one letter per round of ROUNDS: a, d or - (null)
  };
  // The numbers sit on both sides of each change of rule: 11 and 12 for the half, 23 and 24 for
  // the start of the alternation, then 25 to 27 to see it switch both ways.
  const int64_t ROUNDS[] = {0, 3, 11, 12, 14, 23, 24, 25, 26, 27};
  const row rows[] = {
      {"Red plants in round 3", 3, "m1", "Red", "aaa ddd adad"},
      {"Blue plants in round 3", 3, "o1", "Blue", "ddd aaa dada"},
      {"first plant in round 14 by Red: Blue attacked first", 14, "m1", "Blue", "ddd aaa dada"},
      {"nobody plants", -1, "", nullptr, "----------"},
      {"planter is not a player of the match", 3, "ghost", nullptr, "----------"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    json::object doc = base_match();
    for (int64_t num : ROUNDS) {
      json::object& round = add_round(doc, num);
      if (num == r.plant_round) round["bombPlanter"] = r.planter;
    }
    const json::object rec = analyze_me(doc);
    if (r.first_half_atk == nullptr) {
      EXPECT_TRUE(rec.at("first_half_atk").is_null());
    } else {
      EXPECT_EQ(rec.at("first_half_atk"), r.first_half_atk);
    }
    std::string sides;
    for (const json::value& d : rec.at("rounds_detail").as_array()) {
      const json::value& side = d.at("side");
      sides += side.is_null() ? '-' : side.as_string()[0];
    }
    std::string expected;
    // The spaces in the table only separate first half, second half and overtime for the reader;
    // they are dropped before the comparison.
    for (const char* c = r.sides_for_me; *c; ++c) {
      if (*c != ' ') expected += *c;
    }
    EXPECT_EQ(sides, expected);
  }
}

TEST(AnalyzePlayer, EarlyPlantWinsOverAnEarlierListedLatePlant) {
  // Rounds listed out of order: the first round below 12 with a plant decides, even when a
  // round from the second half with a plant comes first in the document.
  json::object doc = base_match();
  add_round(doc, 15)["bombPlanter"] = "m1";  // would mean Blue attacked first
  add_round(doc, 5)["bombPlanter"] = "o2";   // Blue attacked first
  add_round(doc, 6)["bombPlanter"] = "m1";
  EXPECT_EQ(analyze_me(doc).at("first_half_atk"), "Blue");
  json::object late = base_match();
  // With no plant below round 12, the first listed plant of the second half decides and is
  // inverted: Blue attacks in round 15, so Red attacked first. Round 20, planted by Red, would
  // give the opposite answer and is not consulted.
  add_round(late, 15)["bombPlanter"] = "o2";
  add_round(late, 20)["bombPlanter"] = "m1";
  EXPECT_EQ(analyze_me(late).at("first_half_atk"), "Red");
}

// Each group of kills adds at most one entry to `multikills`, under its size capped at 5. Round 0
// has six kills and goes to "5", round 1 has two and goes to "2", and the three kills without a
// round form one group that goes to "3". An ace is counted for the six-kill round as well, so the
// test is for five or more.
TEST(AnalyzePlayer, MultikillsSixCountAsFiveAndRoundlessKillsCount) {
  json::object doc = base_match(3, 6);
  add_round(doc, 0);
  add_round(doc, 1);
  for (int i = 1; i <= 6; ++i) add_kill(doc, 0, 1000 * i, "me", numbered("o", i).c_str());
  add_kill(doc, 1, 1000, "me", "o1");
  add_kill(doc, 1, 2000, "me", "o2");
  // Three kills without a round: their own group.
  for (int i = 0; i < 3; ++i) doc["kills"].as_array().push_back(json::object{{"killer", "me"}});
  const json::object rec = analyze_me(doc);
  EXPECT_EQ(common::to_json_compact(rec.at("multikills")), R"({"2": 1, "3": 1, "4": 0, "5": 1})");
  EXPECT_EQ(rec.at("aces").as_int64(), 1);
  EXPECT_EQ(rec.at("rounds_detail").as_array()[0].at("kills").as_int64(), 6);
  // The roundless kills are no round's kills.
  EXPECT_EQ(rec.at("rounds_detail").as_array()[1].at("kills").as_int64(), 2);
}

TEST(AnalyzePlayer, WeaponsCaseInsensitiveAndTiesGoToTheEarlierFirstKill) {
  // VANDAL and SHERIFF end with two weapon kills each. VANDAL's first kill is listed first in
  // `kills` (though in the later round), so it wins the tie, although SHERIFF sorts first and
  // has the later kill of the two.
  json::object doc = base_match();
  add_round(doc, 0);
  add_round(doc, 1);
  // Every kill gets the same time and victim, so the position in the list is the one thing left to
  // order the kills by. The document is captured by reference: the call after the first analysis
  // extends the same match.
  auto weapon_kill = [&](int64_t round, const char* type, const char* item) {
    json::object& k = add_kill(doc, round, 1000, "me", "o1");
    k["finishingDamage"] = json::object{{"damageType", type}, {"damageItem", item}};
  };
  weapon_kill(1, "Weapon", "Vandal");
  weapon_kill(0, "Weapon", "sheriff");
  weapon_kill(0, "Ability", "sheriff");  // not a weapon kill
  weapon_kill(0, "Weapon", "");          // no weapon
  weapon_kill(1, "Weapon", "vandal");
  weapon_kill(0, "Weapon", "SHERIFF");
  add_kill(doc, 0, 1000, "m1", "o2")["finishingDamage"] =
      json::object{{"damageType", "Weapon"}, {"damageItem", "sheriff"}};  // a teammate's kill
  const json::object rec = analyze_me(doc);
  EXPECT_EQ(common::to_json_compact(rec.at("weapon_kills")), R"({"VANDAL": 2, "SHERIFF": 2})");
  EXPECT_EQ(rec.at("primary_weapon"), "VANDAL");
  EXPECT_EQ(rec.at("primary_weapon_kills").as_int64(), 2);
  // One more SHERIFF kill breaks the tie.
  weapon_kill(0, "Weapon", "Sheriff");
  EXPECT_EQ(analyze_me(doc).at("primary_weapon"), "SHERIFF");
}

// The opening kill of a round is the first one after the stable sort by time, and only that kill
// can set `fk` or `fd`. P both kills and dies in every row, yet exactly one flag is set. The death
// stays at 5000 and the table moves P's own kill around it, in time or in list position.
TEST(AnalyzePlayer, FirstKillOrderUsesTimeThenDocumentOrder) {
  struct row {
    const char* name;
    bool my_kill_listed_first;
    int64_t my_kill_time;
    bool fk;
    bool fd;
  };
  const row rows[] = {
      {"same time, own kill listed first", true, 5000, true, false},
      {"same time, own death listed first", false, 5000, false, true},
      {"own kill earlier but listed later", false, 4999, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    json::object doc = base_match();
    add_round(doc, 0);
    if (r.my_kill_listed_first) add_kill(doc, 0, r.my_kill_time, "me", "o1");
    add_kill(doc, 0, 5000, "o2", "me");
    if (!r.my_kill_listed_first) add_kill(doc, 0, r.my_kill_time, "me", "o1");
    const json::object rec = analyze_me(doc);
    const json::value& detail = rec.at("rounds_detail").as_array()[0];
    EXPECT_EQ(detail.at("fk").as_bool(), r.fk);
    EXPECT_EQ(detail.at("fd").as_bool(), r.fd);
    EXPECT_EQ(rec.at("first_kills").as_int64(), r.fk ? 1 : 0);
    EXPECT_EQ(rec.at("first_deaths").as_int64(), r.fd ? 1 : 0);
  }
}

// Killer and victim are checked independently, so one kill can set both flags. Blue wins the
// round, which makes the entry a failure: 0 of 1, rate 0.0. P is killed again at 3000, but a round
// contributes one death, the earliest, so the average first death time is 2.5 s and
// death_locations has a single entry.
TEST(AnalyzePlayer, FirstKillOnOneselfIsBothFirstKillAndFirstDeath) {
  json::object doc = base_match();
  add_round(doc, 0, "Blue");
  add_kill(doc, 0, 2500, "me", "me");
  add_kill(doc, 0, 3000, "o1", "me");  // a later death in the same round is ignored
  const json::object rec = analyze_me(doc);
  EXPECT_EQ(rec.at("first_kills").as_int64(), 1);
  EXPECT_EQ(rec.at("first_deaths").as_int64(), 1);
  EXPECT_EQ(rec.at("entry_success").as_int64(), 0);
  EXPECT_EQ(rec.at("entry_win_rate").as_double(), 0.0);
  EXPECT_EQ(rec.at("avg_first_death_time_s").as_double(), 2.5);
  const json::array& deaths = rec.at("death_locations").as_array();
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(deaths[0].at("roundTime").as_int64(), 2500);
  // Its own kill at the moment of death makes it an overpeek.
  EXPECT_TRUE(deaths[0].at("overpeek").as_bool());
}

// This mirrors the trade window from the avenger's side: P's kill at 10000 is a trade when its
// victim had killed a teammate of P between 7000 and 10000, both included. The count goes by P's
// kills and not by teammates avenged, so the last part, with m1 and m2 both dead before P kills
// o1, still gives 1.
TEST(AnalyzePlayer, TradesForTeamWithinTheWindowBeforeOwnKill) {
  struct row {
    const char* name;
    int64_t teammate_death;  // o1 kills m1 at this time, P kills o1 at 10000
    const char* dead;        // who o1 killed
    int64_t expected;
  };
  const row rows[] = {
      {"exactly 3000 ms before", 7000, "m1", 1}, {"3001 ms before", 6999, "m1", 0},
      {"same moment", 10000, "m1", 1},           {"after own kill", 10001, "m1", 0},
      {"victim was an opponent", 9000, "o2", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    json::object doc = base_match();
    add_round(doc, 0);
    add_kill(doc, 0, r.teammate_death, "o1", r.dead);
    add_kill(doc, 0, 10000, "me", "o1");
    EXPECT_EQ(analyze_me(doc).at("trades_for_team").as_int64(), r.expected);
  }
  // Counted once per own kill even when the victim had killed two teammates; and kills without
  // a round form a group of their own.
  json::object doc = base_match();
  doc["kills"].as_array().push_back(
      json::object{{"roundTime", 1000}, {"killer", "o1"}, {"victim", "m1"}});
  doc["kills"].as_array().push_back(
      json::object{{"roundTime", 1500}, {"killer", "o1"}, {"victim", "m2"}});
  doc["kills"].as_array().push_back(
      json::object{{"roundTime", 2000}, {"killer", "me"}, {"victim", "o1"}});
  EXPECT_EQ(analyze_me(doc).at("trades_for_team").as_int64(), 1);
}

// Both figures divide by the number of rounds in `roundResults`, acs from the scoreboard score and
// adr from the summed damage. The ties show the rule: 465 / 2 = 232.5 goes down to 232 and 467 / 2
// = 233.5 goes up to 234, both even. In the last row 700 / 3 = 233.3 and 401 / 3 = 133.7 round
// normally.
TEST(AnalyzePlayer, WholeNumberFiguresRoundHalfToEven) {
  struct row {
    int64_t score;
    int64_t damage;
    int64_t rounds;
    int64_t acs;
    int64_t adr;
  };
  const row rows[] = {{465, 465, 2, 232, 232}, {467, 467, 2, 234, 234}, {700, 401, 3, 233, 134}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.score);
    json::object doc = base_match();
    doc["players"].as_array()[0].as_object()["stats"] = json::object{{"score", r.score}};
    for (int64_t i = 0; i < r.rounds; ++i) add_round(doc, i);
    doc["roundResults"].as_array()[0].as_object()["playerStats"] = json::array{json::object{
        {"subject", "me"}, {"damage", json::array{json::object{{"damage", r.damage}}}}}};
    const json::object rec = analyze_me(doc);
    EXPECT_EQ(rec.at("acs").as_int64(), r.acs);
    EXPECT_EQ(rec.at("adr").as_int64(), r.adr);
    EXPECT_EQ(rec.at("total_damage").as_int64(), r.damage);
  }
}

// Each row reaches the same kind of tie by several routes. In the first, 1 of 16 hits, 1 of 16
// rounds and 6250 ms all give 6.25. The 0.35 row guards the method: multiplying by ten before
// rounding would land exactly on 3.5 and yield 0.4, so the decision has to be made on the stored
// double itself.
TEST(AnalyzePlayer, OneDecimalFiguresRoundHalfToEvenOnTheDoubleValue) {
  // P's only first death is in round 0; N rounds; P's hits in round 0.
  struct row {
    int64_t rounds;
    int64_t head;
    int64_t body;
    int64_t death_time;  // ms
    double hs_pct;
    double first_death_rate;
    double avg_first_death_time_s;
  };
  const row rows[] = {
      // 6.25 is exact and ties to the even digit: 6.2 (not 6.3).
      {16, 1, 15, 6250, 6.2, 6.2, 6.2},
      // 0.35 is stored slightly below 0.35: 0.3 (not 0.4); 12.5 needs no rounding.
      {8, 7, 1993, 350, 0.3, 12.5, 0.3},
      // 6.75 is exact and ties upwards to the even digit 8; 2.5 needs no rounding.
      {40, 27, 373, 6750, 6.8, 2.5, 6.8},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.death_time);
    json::object doc = base_match();
    for (int64_t i = 0; i < r.rounds; ++i) add_round(doc, i);
    doc["roundResults"].as_array()[0].as_object()["playerStats"] = json::array{json::object{
        {"subject", "me"},
        {"damage", json::array{json::object{{"headshots", r.head}, {"bodyshots", r.body}}}}}};
    add_kill(doc, 0, r.death_time, "o1", "me");
    const json::object rec = analyze_me(doc);
    EXPECT_EQ(rec.at("hs_pct").as_double(), r.hs_pct);
    EXPECT_EQ(rec.at("first_death_rate").as_double(), r.first_death_rate);
    EXPECT_EQ(rec.at("avg_first_death_time_s").as_double(), r.avg_first_death_time_s);
  }
}

TEST(AnalyzePlayer, HeadshotRateSumsEveryDamageEntry) {
  // 1 + 2 head hits of 1 + 2 + 4 + 1 hits = 3 / 8 = 37.5 (a tie that stays 37.5).
  json::object doc = base_match();
  add_round(doc, 0)["playerStats"] = json::array{
      json::object{{"subject", "me"},
                   {"damage", json::array{json::object{{"headshots", 1}, {"bodyshots", 2}},
                                          json::object{{"headshots", 2}, {"legshots", 2}}}}},
      json::object{{"subject", "m1"}, {"damage", json::array{json::object{{"headshots", 50}}}}}};
  // A null count adds 0 hits, so this round contributes one leg hit and nothing else. The 50 head
  // hits in round 0 belong to m1 and must stay out; including them would push the rate far above
  // 37.5.
  add_round(doc, 1)["playerStats"] = json::array{
      json::object{{"subject", "me"},
                   {"damage", json::array{json::object{{"legshots", 1}, {"headshots", nullptr}}}}}};
  EXPECT_EQ(analyze_me(doc).at("hs_pct").as_double(), 37.5);
}

TEST(AnalyzePlayer, ScoreAndResultFromTheTeams) {
  // A team missing from `teams` scores 0 and never wins.
  json::object doc = base_match();
  doc["players"].as_array()[0].as_object()["teamId"] = "Green";
  // The own score is 0 because Green has no entry in `teams`. The second number, 13, is that of
  // Red, the first listed team that is not P's own; Blue's 7 does not appear.
  json::object rec = analyze_me(doc);
  EXPECT_EQ(common::to_json_compact(rec.at("score")), "[0, 13]");
  EXPECT_FALSE(rec.at("won").as_bool());
  // Nobody won: false; the order of `teams` does not decide who is first in `score`.
  json::object draw = base_match();
  draw["teams"] = json::array{json::object{{"teamId", "Blue"}, {"roundsWon", 12}},
                              json::object{{"teamId", "Red"}, {"roundsWon", 12}}};
  rec = analyze_me(draw);
  EXPECT_EQ(common::to_json_compact(rec.at("score")), "[12, 12]");
  EXPECT_FALSE(rec.at("won").as_bool());
  // The first team with won true decides.
  json::object blue = base_match();
  // Both teams claim the win here, and Blue is listed first, so Red's player gets false. The own
  // `won` flag alone would have said true.
  blue["teams"] = json::array{json::object{{"teamId", "Blue"}, {"roundsWon", 13}, {"won", true}},
                              json::object{{"teamId", "Red"}, {"roundsWon", 5}, {"won", true}}};
  EXPECT_FALSE(analyze_me(blue).at("won").as_bool());
}

// Blue gives up after three rounds at 1:2; the surrender hands Red the eleven rounds it still
// needed, each an entry "Surrendered" without kills, as the service lists them. The game counts
// three rounds for everyone: two full ones and the one in which the vote passed.
// Round 0: P opens on o1 and plants; round 1: o1 opens on P, nobody trades; round 2 (the vote's
// round): P opens on o2.
constexpr const char* SURRENDERED_MATCH = R"({
  "players": [
    {"subject": "me", "teamId": "Red",
     "stats": {"kills": 2, "deaths": 1, "score": 690, "roundsPlayed": 3}},
    {"subject": "m1", "teamId": "Red", "stats": {"score": 300, "roundsPlayed": 3}},
    {"subject": "o1", "teamId": "Blue"},
    {"subject": "o2", "teamId": "Blue"}
  ],
  "teams": [{"teamId": "Red", "roundsWon": 13, "won": true},
            {"teamId": "Blue", "roundsWon": 1, "won": false}],
  "roundResults": [
    {"roundNum": 0, "roundResult": "Eliminated", "winningTeam": "Red", "bombPlanter": "me",
     "playerStats": [{"subject": "me", "damage": [{"damage": 150, "headshots": 1, "bodyshots": 2}],
                      "economy": {"loadoutValue": 3900}}]},
    {"roundNum": 1, "roundResult": "Eliminated", "winningTeam": "Blue",
     "playerStats": [{"subject": "me", "damage": [{"damage": 40, "bodyshots": 1, "legshots": 1}],
                      "economy": {"loadoutValue": 1500}}]},
    {"roundNum": 2, "roundResult": "Eliminated", "winningTeam": "Red",
     "playerStats": [{"subject": "me", "damage": [{"damage": 150, "headshots": 2, "bodyshots": 1}],
                      "economy": {"loadoutValue": 4000}}]}
  ],
  "kills": [
    {"round": 0, "roundTime": 10000, "killer": "me", "victim": "o1",
     "finishingDamage": {"damageType": "Weapon", "damageItem": "vandal"}},
    {"round": 0, "roundTime": 20000, "killer": "m1", "victim": "o2"},
    {"round": 1, "roundTime": 5000, "killer": "o1", "victim": "me"},
    {"round": 1, "roundTime": 9000, "killer": "o2", "victim": "m1"},
    {"round": 2, "roundTime": 15000, "killer": "me", "victim": "o2",
     "finishingDamage": {"damageType": "Weapon", "damageItem": "vandal"}},
    {"round": 2, "roundTime": 16000, "killer": "m1", "victim": "o1"}
  ]
})";

// The document with its surrendered rounds (roundNum 3 to 13), each with P's empty buy.
json::object surrendered_match() {
  json::object doc = common::parse_json(SURRENDERED_MATCH).as_object();
  for (int64_t num = 3; num <= 13; ++num) {
    add_round(doc, num)["roundResult"] = "Surrendered";
    doc["roundResults"].as_array().back().as_object()["playerStats"] =
        json::array{json::object{{"subject", "me"},
                                 {"damage", json::array{}},
                                 {"economy", json::object{{"loadoutValue", 0}}}}};
  }
  return doc;
}

TEST(AnalyzePlayer, SurrenderedRoundsAreNotPlayed) {
  const json::object rec = analyze_me(surrendered_match());
  // Over the three rounds played (counting all fourteen entries gave 14 rounds, ACS 49, ADR 24,
  // first deaths 7.1 %, KAST 92.9 % from eleven rounds in which nobody died, 14 rounds_detail).
  EXPECT_EQ(rec.at("rounds").as_int64(), 3);
  EXPECT_EQ(rec.at("acs").as_int64(), 230);  // 690 / 3, as the scoreboard shows it
  EXPECT_EQ(rec.at("adr").as_int64(), 113);  // 340 / 3
  EXPECT_EQ(rec.at("total_damage").as_int64(), 340);
  EXPECT_EQ(rec.at("first_death_rate").as_double(), 33.3);
  EXPECT_EQ(rec.at("kast").as_double(), 66.7);
  EXPECT_EQ(rec.at("first_kills").as_int64(), 2);
  EXPECT_EQ(rec.at("entry_win_rate").as_double(), 100.0);
  EXPECT_EQ(rec.at("hs_pct").as_double(), 37.5);  // 3 of 8 hits
  EXPECT_EQ(rec.at("plants").as_int64(), 1);
  EXPECT_EQ(
      common::to_json_compact(rec.at("rounds_detail")),
      R"([{"round": 0, "side": "atk", "won": true, "loadout": 3900, "kills": 1, )"
      R"("fk": true, "fd": false}, {"round": 1, "side": "atk", "won": false, )"
      R"("loadout": 1500, "kills": 0, "fk": false, "fd": true}, {"round": 2, )"
      R"("side": "atk", "won": true, "loadout": 4000, "kills": 1, "fk": true, "fd": false}])");
  // The result and the score stay those of the teams: 13:1, won.
  EXPECT_EQ(common::to_json_compact(rec.at("score")), "[13, 1]");
  EXPECT_TRUE(rec.at("won").as_bool());

  // Every figure is the one of the same match without the surrendered entries at all.
  const json::object played_only = common::parse_json(SURRENDERED_MATCH).as_object();
  EXPECT_EQ(common::to_json_compact(rec), common::to_json_compact(analyze_me(played_only)));
  // Each player's own count of rounds: m1's 300 over 3 rounds.
  EXPECT_EQ(analyze_me(surrendered_match(), "m1").at("acs").as_int64(), 100);
}

TEST(AnalyzePlayer, AfterASurrenderAcsAndAdrDivideByTheRoundsTheGameCounts) {
  struct row {
    const char* name;
    json::value rounds_played;  // P's stats.roundsPlayed; null: absent
    bool surrendered;           // the document keeps its surrendered rounds
    int64_t acs, adr;
  };
  const row rows[] = {
      {"the game's count", 3, true, 230, 113},
      // A service that also marks the vote's round "Surrendered" still counts it as played.
      {"a count above the rounds kept", 4, true, 172, 85},
      {"no count: the rounds played", nullptr, true, 230, 113},
      {"a count of 0: the rounds played", 0, true, 230, 113},
      // Without a surrender the count is not read: the document's rounds divide, as always.
      {"no surrender", 14, false, 230, 113},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    json::object doc =
        r.surrendered ? surrendered_match() : common::parse_json(SURRENDERED_MATCH).as_object();
    json::object& stats = doc["players"].as_array()[0].as_object()["stats"].as_object();
    stats["roundsPlayed"] = r.rounds_played;
    const json::object rec = analyze_me(doc);
    EXPECT_EQ(rec.at("acs").as_int64(), r.acs);
    EXPECT_EQ(rec.at("adr").as_int64(), r.adr);
    EXPECT_EQ(rec.at("rounds").as_int64(), 3);
  }
}

// With no rounds, hits, deaths or first kills, every denominator is 0 and the rates come out as
// 0.0. The average first death time is null instead, since 0.0 is a real value for a death at the
// very start of a round. A null `teams` behaves like an absent one.
TEST(AnalyzePlayer, MinimalDocumentGivesZeroFiguresNotFailures) {
  const json::value doc = common::parse_json(R"({"players": [{"subject": "p"}], "teams": null})");
  const auto rec = analyze_player(doc, "p");
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(
      common::to_json_compact(*rec),
      R"({"puuid": "p", "team": null, "agent": null, "tier": null, "rounds": 0, "kills": 0, )"
      R"("deaths": 0, "assists": 0, "acs": 0, "hs_pct": 0.0, "first_deaths": 0, )"
      R"("first_death_rate": 0.0, "avg_first_death_time_s": null, "first_kills": 0, )"
      R"("entry_win_rate": 0.0, "entry_success": 0, "deaths_traded": 0, "deaths_no_trade": 0, )"
      R"("trade_rate": 0.0, "no_trade_rate": 0.0, "kast": 0.0, "clutches_won": 0, )"
      R"("clutch_situations": [], "death_locations": [], "primary_weapon": "", )"
      R"("primary_weapon_kills": 0, "weapon_kills": {}, "rounds_detail": [], "adr": 0, )"
      R"("total_damage": 0, "multikills": {"2": 0, "3": 0, "4": 0, "5": 0}, "aces": 0, )"
      R"("plants": 0, "defuses": 0, "trades_for_team": 0, "first_half_atk": null, )"
      R"("score": [0, 0], "won": false})");
}

// Null has to act like a missing field throughout. The kill in round 0 has a null time, read as 0,
// so P's first death gives an average of 0.0 and not null. The kill in round 1 names nobody and
// touches none of P's flags, and the 50 damage under a null subject is not credited to P. A null
// winningTeam counts as a round not won.
TEST(AnalyzePlayer, NullAndAbsentOptionalFieldsTakeTheirDefaults) {
  const json::value doc = common::parse_json(R"({
    "matchInfo": null,
    "players": [{"subject": "p", "teamId": "Red", "characterId": null, "competitiveTier": null,
                 "stats": null},
                {"subject": "q", "teamId": "Blue", "stats": {"kills": null}}],
    "teams": [{"teamId": null, "won": false}, {"teamId": "Red", "roundsWon": null, "won": null}],
    "roundResults": [
      {"roundNum": 0, "winningTeam": null, "bombPlanter": "", "bombDefuser": null,
       "playerStats": [{"subject": "p", "damage": null, "economy": null},
                       {"subject": null, "damage": [{"damage": 50}]}]},
      {"roundNum": 1, "playerStats": null}
    ],
    "kills": [
      {"round": 0, "roundTime": null, "killer": "q", "victim": "p", "assistants": null,
       "victimLocation": {"x": null}, "finishingDamage": null},
      {"round": 1, "killer": null, "victim": null, "victimLocation": null}
    ]
  })");
  const auto rec = analyze_player(doc, "p");
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(common::to_json_compact(rec->at("death_locations")),
            R"([{"round": 0, "roundTime": 0, "x": null, "y": null, "weapon": null, )"
            R"("type": null, "traded": false, "ability": false, "overpeek": false}])");
  EXPECT_EQ(common::to_json_compact(rec->at("rounds_detail")),
            R"([{"round": 0, "side": null, "won": false, "loadout": 0, "kills": 0, "fk": false, )"
            R"("fd": true}, {"round": 1, "side": null, "won": false, "loadout": 0, "kills": 0, )"
            R"("fk": false, "fd": false}])");
  EXPECT_EQ(rec->at("kills").as_int64(), 0);
  EXPECT_EQ(rec->at("total_damage").as_int64(), 0);
  EXPECT_EQ(rec->at("avg_first_death_time_s").as_double(), 0.0);
  EXPECT_EQ(common::to_json_compact(rec->at("score")), "[0, 0]");
}

// The player's id is itself the empty string, so comparing ids naively would credit P with every
// round that has no planter or defuser. Absent, "" and null each have to be recognised as nobody
// before any comparison, and none of them may settle the attacking side.
TEST(AnalyzePlayer, AbsentOrEmptyPlanterIsNobodyEvenForAnEmptyPlayerId) {
  const json::value doc = common::parse_json(R"({
    "players": [{"subject": "", "teamId": "Red"}, {"subject": "q", "teamId": "Blue"}],
    "roundResults": [{"roundNum": 0}, {"roundNum": 1, "bombPlanter": "", "bombDefuser": ""},
                     {"roundNum": 2, "bombPlanter": null, "bombDefuser": null}]
  })");
  const auto rec = analyze_player(doc, "");
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(rec->at("plants").as_int64(), 0);
  EXPECT_EQ(rec->at("defuses").as_int64(), 0);
  EXPECT_TRUE(rec->at("first_half_atk").is_null());
}

// The required fields are checked for the entire document before any record is returned, so asking
// for the valid player "p" fails even when the defect sits in another entry. The message has to
// name the place or field, since that is what leads a reader to the bad entry. A team's id is
// required only if that team won.
TEST(AnalyzePlayer, MissingRequiredFieldFailsTheWholeDocument) {
  struct row {
    const char* name;
    const char* doc;
    const char* mentions;
  };
  const row rows[] = {
      {"player without subject", R"({"players": [{"subject": "p"}, {"teamId": "Red"}]})",
       "players[1]"},
      {"player with a null subject", R"({"players": [{"subject": null}, {"subject": "p"}]})",
       "players[0]"},
      {"round without roundNum",
       R"({"players": [{"subject": "p"}], "roundResults": [{"roundNum": 0}, {"winningTeam": "Red"}]})",
       "roundNum"},
      {"winning team without teamId",
       R"({"players": [{"subject": "p"}], "teams": [{"teamId": "Red"}, {"won": true}]})", "teamId"},
      {"document is not an object", R"([{"subject": "p"}])", "JSON-Objekt"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const json::value doc = common::parse_json(r.doc);
    try {
      // Only match_document_error is caught, so an exception of another type escapes and fails the
      // test. The failure added after the call is reached just when nothing was thrown.
      analyze_player(doc, "p");
      ADD_FAILURE() << "analyze_player did not throw";
    } catch (const match_document_error& e) {
      EXPECT_NE(std::string(e.what()).find(r.mentions), std::string::npos) << e.what();
    }
    EXPECT_THROW(analyze_all(doc), match_document_error);
  }
  // A losing team may lack its id.
  EXPECT_NO_THROW(analyze_all(
      common::parse_json(R"({"players": [{"subject": "p"}], "teams": [{"won": false}]})")));
}

// In round 2 the input order a(300), c(100), d(300), e(100) becomes "cead": the pairs with equal
// times keep their document order, which an unstable sort would not guarantee. The killers and the
// victim are not in `players`, as grouping looks at the round and the time alone.
TEST(RoundKills, GroupsByRoundSortedStablyByTime) {
  json::object doc = base_match();
  add_kill(doc, 2, 300, "a", "x");
  add_kill(doc, 1, 100, "b", "x");
  add_kill(doc, 2, 100, "c", "x");
  add_kill(doc, 2, 300, "d", "x");
  add_kill(doc, 2, 100, "e", "x");
  doc["kills"].as_array().push_back(json::object{{"killer", "f"}});
  const json::value value(doc);
  // Kept as a named local because the groups hold pointers into its `kills`; passing a temporary
  // to _round_kills would leave them dangling on the next line.
  const zelvo_analytics::match_document match = zelvo_analytics::read_match_document(value);
  const auto groups = zelvo_analytics::_round_kills(match);
  auto killers = [&](int64_t round) {
    std::string s;
    for (const auto* k : groups.at(round)) s += k->killer.value_or("?");
    return s;
  };
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(killers(2), "cead");
  EXPECT_EQ(killers(1), "b");
  EXPECT_EQ(killers(-1), "f");
}

TEST(TeamOf, LaterEntryOverridesAndMissingTeamIsNull) {
  const json::value doc = common::parse_json(
      R"({"players": [{"subject": "a", "teamId": "Red"}, {"subject": "b"},
                      {"subject": "a", "teamId": "Blue"}]})");
  // The match_document is a temporary that is gone after this statement, while the map's
  // string_view keys are still used below. They must therefore refer to text that outlives it, so
  // `doc` has to stay in scope as long as `teams` is read.
  const auto teams = zelvo_analytics::_team_of(zelvo_analytics::read_match_document(doc));
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams.at("a"), "Blue");
  EXPECT_FALSE(teams.at("b").has_value());
  // The record still takes agent and tier from the first entry, but the team from the map.
  const auto rec = analyze_player(doc, "a");
  EXPECT_EQ(rec->at("team"), "Blue");
}

}  // namespace
