#pragma once
// Small match-details documents for the coach's tests: one round, the player and one opponent,
// with the few figures a test wants to tell matches apart by.

#include <boost/json.hpp>
#include <cstdint>
#include <string>

#include "zelvo_analytics/analysis.h"

namespace zelvo_coach::test_docs {

struct match_plan {
  std::string id = "match-1";
  std::string puuid = "player-1";
  int64_t start_ms = 1747771200000;  // 2025-05-20 20:00 UTC
  std::string queue = "competitive";
  std::string map = "/Game/Maps/Ascent/Ascent";
  std::string agent = "ADD6443A-41BD-E414-F6AD-E58D267F4E95";  // Jett, upper-cased
  bool won = true;
  int64_t kills = 18;
  int64_t headshots = 3;  // of 10 hits
  int64_t tier = 20;      // competitiveTier; unrated, swiftplay and deathmatch matches record 0
  // Rounds given away by a surrender after the one round played, each an entry "Surrendered"
  // won by the winning team, with the player's empty buy; the player's stats.roundsPlayed is 1.
  int64_t surrendered_rounds = 0;
};

inline boost::json::value make_match(const match_plan& s) {
  namespace json = boost::json;
  const char* mine = "Red";
  const char* theirs = "Blue";
  json::object doc;
  doc["matchInfo"] = json::object{{"matchId", s.id},
                                  {"mapId", s.map},
                                  {"gameStartMillis", s.start_ms},
                                  {"queueID", s.queue},
                                  {"isRanked", s.queue == "competitive"}};
  doc["players"] = json::array{
      json::object{{"subject", s.puuid},
                   {"teamId", mine},
                   {"characterId", s.agent},
                   {"competitiveTier", s.tier},
                   {"stats", json::object{{"kills", s.kills},
                                          {"deaths", 12},
                                          {"assists", 5},
                                          {"score", 4640},
                                          {"roundsPlayed", 1}}}},
      json::object{{"subject", "opponent-1"}, {"teamId", theirs}, {"characterId", "AGENT-OMEN"}},
  };
  doc["teams"] = json::array{
      json::object{{"teamId", mine}, {"roundsWon", s.won ? 13 : 9}, {"won", s.won}},
      json::object{{"teamId", theirs}, {"roundsWon", s.won ? 9 : 13}, {"won", !s.won}},
  };
  doc["roundResults"] = json::array{json::object{
      {"roundNum", 0},
      {"winningTeam", s.won ? mine : theirs},
      {"bombPlanter", s.puuid},
      {"playerStats",
       json::array{json::object{{"subject", s.puuid},
                                {"damage", json::array{json::object{{"damage", 150},
                                                                    {"headshots", s.headshots},
                                                                    {"bodyshots", 10 - s.headshots},
                                                                    {"legshots", 0}}}},
                                {"economy", json::object{{"loadoutValue", 3900}}}}}}}};
  for (int64_t num = 1; num <= s.surrendered_rounds; ++num) {
    doc["roundResults"].as_array().push_back(
        json::object{{"roundNum", num},
                     {"roundResult", "Surrendered"},
                     {"winningTeam", s.won ? mine : theirs},
                     {"playerStats",
                      json::array{json::object{{"subject", s.puuid},
                                               {"damage", json::array{}},
                                               {"economy", json::object{{"loadoutValue", 0}}}}}}});
  }
  doc["kills"] = json::array{json::object{
      {"round", 0},
      {"roundTime", 12000},
      {"killer", s.puuid},
      {"victim", "opponent-1"},
      {"assistants", json::array{}},
      {"victimLocation", json::object{{"x", 1200}, {"y", -3400}}},
      {"finishingDamage", json::object{{"damageType", "Weapon"},
                                       {"damageItem", "9C82E19D-4575-0200-1A81-3EACF00CF872"}}}}};
  return doc;
}

// The record the store gives back for the match: its analysis followed by the row's columns.
inline boost::json::object stored_record(const match_plan& s) {
  boost::json::object rec = *zelvo_analytics::analyze_player(make_match(s), s.puuid);
  // Assigned after the analysis because Boost.JSON objects keep insertion order: new keys land
  // behind the analysis's own, which matters to comparisons that check key order.
  rec["_played_at"] = s.start_ms;
  rec["_queue"] = s.queue;
  rec["_map_url"] = s.map;
  return rec;
}

}  // namespace zelvo_coach::test_docs
