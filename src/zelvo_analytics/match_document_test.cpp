#include "zelvo_analytics/match_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "common/json.h"

namespace {

using zelvo_analytics::read_match_document;

// A document read from its text, with the parsed value it borrows from kept beside it.
struct read_text {
  explicit read_text(std::string_view text)
      : value(common::parse_json(text)), doc(read_match_document(value)) {}
  // Must stay declared before doc: members are built in declaration order, and doc is read from
  // the finished value. Destruction runs the other way round, so the borrowed text also outlives
  // the document.
  boost::json::value value;
  zelvo_analytics::match_document doc;
};

TEST(MatchDocument, ReadsEveryListedField) {
  const read_text parsed(R"({
    "matchInfo": {"matchId": "m-9", "gameStartMillis": 1700000000123, "queueID": "Competitive",
                  "mapId": "/Game/Maps/Ascent/Ascent", "extra": 1},
    "players": [{"subject": "p", "teamId": "Red", "characterId": "AGENT", "competitiveTier": 21,
                 "stats": {"kills": 3, "deaths": 4, "assists": 5, "score": 6.9,
                           "roundsPlayed": 13}}],
    "teams": [{"teamId": "Red", "roundsWon": 13, "won": true}],
    "roundResults": [{"roundNum": 24, "winningTeam": "Red", "bombPlanter": "p",
                      "bombDefuser": "q",
                      "playerStats": [{"subject": "p",
                                       "damage": [{"damage": 140, "headshots": 1,
                                                   "bodyshots": 2, "legshots": 3}],
                                       "economy": {"loadoutValue": 4500}}]},
                     {"roundNum": 25, "roundResult": "Surrendered"},
                     {"roundNum": 26, "roundResult": "surrendered"}],
    "kills": [{"round": 24, "roundTime": 71234, "killer": "p", "victim": "q",
               "assistants": ["a", 7, "b"], "victimLocation": {"x": 12.5, "y": -3},
               "finishingDamage": {"damageType": "Weapon", "damageItem": "abc"}}]
  })");
  const auto& doc = parsed.doc;
  EXPECT_EQ(doc.info.match_id, "m-9");
  EXPECT_EQ(doc.info.game_start_millis, 1700000000123);
  EXPECT_EQ(doc.info.queue_id, "Competitive");
  EXPECT_EQ(doc.info.map_id, "/Game/Maps/Ascent/Ascent");
  ASSERT_EQ(doc.players.size(), 1u);
  EXPECT_EQ(doc.players[0].character_id, "AGENT");
  EXPECT_EQ(doc.players[0].competitive_tier, 21);
  EXPECT_EQ(doc.players[0].score, 6);  // a fractional integer is truncated
  EXPECT_EQ(doc.players[0].assists, 5);
  EXPECT_EQ(doc.players[0].rounds_played, 13);
  EXPECT_TRUE(doc.teams[0].won);
  EXPECT_EQ(doc.teams[0].rounds_won, 13);
  const auto& round = doc.rounds.at(0);
  EXPECT_EQ(round.round_num, 24);
  EXPECT_EQ(round.bomb_planter, "p");
  EXPECT_EQ(round.bomb_defuser, "q");
  EXPECT_EQ(round.player_stats.at(0).loadout_value, 4500);
  // Only the service's own spelling marks a round given away.
  EXPECT_EQ(std::vector<bool>(
                {round.surrendered, doc.rounds.at(1).surrendered, doc.rounds.at(2).surrendered}),
            std::vector<bool>({false, true, false}));
  const auto& damage = round.player_stats.at(0).damage.at(0);
  EXPECT_EQ(
      std::vector<int64_t>({damage.damage, damage.headshots, damage.bodyshots, damage.legshots}),
      std::vector<int64_t>({140, 1, 2, 3}));
  const auto& kill = doc.kills.at(0);
  EXPECT_EQ(kill.round_time, 71234);
  EXPECT_EQ(kill.assistants, (std::vector<std::string_view>{"a", "b"}));
  EXPECT_TRUE(kill.x.is_double());
  EXPECT_TRUE(kill.y.is_int64());  // kept exactly as sent
  EXPECT_EQ(kill.damage_item, "abc");
}

TEST(MatchDocument, WrongTypesOfOptionalFieldsFallBackToDefaults) {
  const read_text parsed(R"({
    "matchInfo": [], "players": {"subject": "x"}, "teams": "none", "kills": [1, null, {"round": "3"}],
    "roundResults": [{"roundNum": 1.0, "winningTeam": 5, "bombPlanter": true,
                      "playerStats": [{"subject": 3, "damage": {"damage": 9}, "economy": 2},
                                      {"damage": [{"receiver": "x", "damage": "9",
                                                   "headshots": null, "bodyshots": 2.7,
                                                   "legshots": true}, 5]}]}]
  })");
  const auto& doc = parsed.doc;
  EXPECT_TRUE(doc.players.empty());
  EXPECT_TRUE(doc.teams.empty());
  // Elements are kept even when they are unusable: 1 and null are not objects, and the third has
  // its round as the text "3", which is not converted to a number, so all three carry the default
  // -1.
  ASSERT_EQ(doc.kills.size(), 3u);
  for (const auto& k : doc.kills) {
    EXPECT_EQ(k.round, -1);
    EXPECT_FALSE(k.killer.has_value());
    EXPECT_TRUE(k.x.is_null());
  }
  const auto& round = doc.rounds.at(0);
  // A round number sent as 1.0 is accepted as 1, although a round number in quotes makes the read
  // throw.
  EXPECT_EQ(round.round_num, 1);
  EXPECT_FALSE(round.winning_team.has_value());
  EXPECT_EQ(round.bomb_planter, "");
  // Here a subject of the wrong type is merely absent, whereas in the players list it is an error.
  EXPECT_FALSE(round.player_stats.at(0).subject.has_value());
  EXPECT_TRUE(round.player_stats.at(0).damage.empty());
  EXPECT_EQ(round.player_stats.at(0).loadout_value, 0);
  // Damage figures that are not numbers count 0; an entry that is not an object counts nothing.
  const auto& entries = round.player_stats.at(1).damage;
  // Both elements count as entries. In the first, "9" is text, null and true are not numbers, and
  // 2.7 is truncated to 2; the second is the bare 5 and gives four zeros.
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& [entry, expected] : {std::pair{entries[0], std::vector<int64_t>{0, 0, 2, 0}},
                                        std::pair{entries[1], std::vector<int64_t>{0, 0, 0, 0}}}) {
    EXPECT_EQ(
        std::vector<int64_t>({entry.damage, entry.headshots, entry.bodyshots, entry.legshots}),
        expected);
  }
}

TEST(MatchDocument, RequiredFieldsOfTheWrongTypeAreMissing) {
  // The read happens in the constructor of read_text, so building the temporary is enough to raise
  // the error.
  EXPECT_THROW(read_text(R"({"players": [{"subject": 7}]})"),
               zelvo_analytics::match_document_error);
  EXPECT_THROW(read_text(R"({"roundResults": [{"roundNum": "0"}]})"),
               zelvo_analytics::match_document_error);
  EXPECT_THROW(read_text(R"({"teams": [{"teamId": 1, "won": true}]})"),
               zelvo_analytics::match_document_error);
}

}  // namespace
