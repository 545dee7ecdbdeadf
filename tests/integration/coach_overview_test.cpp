// The coach overview against the emulator: the synchronisation, the names from the catalogue
// (cached for 30 days), the queue fallback, the empty and the error results.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "client/response_cache.h"
#include "coach_world.h"
#include "common/json.h"
#include "zelvo_coach/overview.h"

namespace coach_testing {
namespace {

using namespace zelvo_coach;
namespace json = boost::json;

class coach_overview : public coach_world {
 protected:
  // Keeps the paths in order of arrival, query strings included. The rfind call with position 0 is
  // a prefix test. The version request is left out because the client session makes it on a
  // synchronisation, whether or not the coach needs a list.
  std::vector<std::string> catalogue_requests() const {
    std::vector<std::string> paths;
    for (const auto& r : server->requests()) {
      if (r.path.rfind("/catalogue/", 0) == 0 && r.path != "/catalogue/v1/version") {
        paths.push_back(r.path);
      }
    }
    return paths;
  }
};

TEST_F(coach_overview, stored_matches_with_catalogue_names) {
  // One match for each queue in the rotation. Competitive, unrated and premier are evaluated, so
  // the counts below are 5 for what is stored and 3 for what is evaluated.
  write_history(planned_matches(5));  // competitive, unrated, swiftplay, premier, deathmatch
  start_emulator();
  json::object o = build_overview("eu");

  // The keys are collected before any lookup because operator[] on a non-const object inserts a
  // null member for a missing key. The vector comparison also fixes their order.
  std::vector<std::string> keys;
  for (const auto& kv : o) keys.emplace_back(kv.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"ok", "match_count", "new", "precision", "best_time",
                                            "player", "form", "last_match", "sections", "session",
                                            "guide"}));
  EXPECT_EQ(o["ok"], true);
  EXPECT_EQ(o["match_count"], 5);
  EXPECT_EQ(o["new"], 5);
  // Only the analysed queues are evaluated.
  EXPECT_EQ(o["precision"].as_object()["matches"], 3);
  EXPECT_EQ(o["best_time"].as_object()["matches"], 3);
  EXPECT_TRUE(test_support::json_equal(
      o["player"],
      common::parse_json(R"({"riot_id": "Zelvo#EUW", "rank_name": "Diamond 3", "tier": 20})")));
  const json::object& last = o["last_match"].as_object();
  // Match 0 is a loss, since planned_match sets won to i % 3 != 0. Its 10 + 0 kills are the first
  // figure of the kda below.
  EXPECT_EQ(last.at("won"), false);  // the newest match, m-1000
  EXPECT_EQ(last.at("map"), "Ascent");
  EXPECT_EQ(last.at("agent"), "Jett");
  // The expected link starts with the running emulator's own base address, so it is put together
  // here instead of being written out.
  EXPECT_EQ(common::string_of(last.at("agent_icon")),
            server->http_base() + "/images/agents/add6443a-41bd-e414-f6ad-e58d267f4e95.png");
  EXPECT_EQ(last.at("primary_weapon"), "Vandal");
  EXPECT_EQ(last.at("kda"), "10/12/5");
  EXPECT_EQ(last.at("tiles").as_array().size(), 6u);
  // Form, breakdowns and guide cover the same three matches, with the catalogue's names.
  EXPECT_EQ(o["form"].as_object()["sample"], 3);
  EXPECT_EQ(o["sections"].as_object()["agents"].as_array()[0].as_object()["name"], "Jett");
  EXPECT_TRUE(o["session"].is_object());
  const json::object& guide = o["guide"].as_object();
  EXPECT_EQ(guide.at("career").as_object().at("matches"), 3);
  EXPECT_EQ(guide.at("benchmark").as_object().at("tier_name"), "Diamant");

  // The coach's own lists, without a language, in this order; then cached.
  EXPECT_EQ(catalogue_requests(),
            (std::vector<std::string>{"/catalogue/v1/weapons",
                                      "/catalogue/v1/agents?isPlayableCharacter=true",
                                      "/catalogue/v1/maps", "/catalogue/v1/competitivetiers"}));
  for (const char* key : {"coach_weapons", "coach_agents", "coach_maps", "coach_tiers"}) {
    EXPECT_TRUE(std::filesystem::exists(client::cache_dir() / (std::string(key) + ".json"))) << key;
  }
  // Emptying the log lets the last check judge the second overview alone.
  server->clear_requests();
  json::object again = build_overview("eu");
  EXPECT_EQ(again["new"], 0);
  EXPECT_EQ(again["match_count"], 5);
  // Nothing new stored: the same guide, word for word.
  EXPECT_TRUE(test_support::json_equal(again["guide"], o["guide"]));
  EXPECT_TRUE(catalogue_requests().empty());
}

TEST_F(coach_overview, rank_of_the_last_ranked_match_and_figures_of_the_rounds_played) {
  // The newest match is unrated (tier 0), the one before a competitive match the opponent gave
  // up after one round.
  match_plan unrated = planned_match(0, "unrated");
  match_plan surrendered = planned_match(1, "competitive");
  surrendered.tier = 21;
  surrendered.surrendered_rounds = 11;
  write_history({unrated, surrendered});
  start_emulator();
  json::object o = build_overview("eu");
  ASSERT_EQ(o["ok"], true);
  EXPECT_TRUE(test_support::json_equal(
      o["player"],
      common::parse_json(R"({"riot_id": "Zelvo#EUW", "rank_name": "Ascendant 1", "tier": 21})")));
  EXPECT_EQ(o["guide"].as_object()["benchmark"].as_object()["tier_name"], "Ascendant");
  // Both matches over the one round each played: ADR 150 (the given-away rounds made the
  // surrendered match's 150 / 12 = 12), the career's ACS 4640.
  EXPECT_EQ(o["precision"].as_object()["adr"], 150);
  EXPECT_EQ(o["guide"].as_object()["career"].as_object()["acs"], 4640);
}

TEST_F(coach_overview, lookups_are_cached_for_thirty_days) {
  // One match is enough to make the overview look up names; with an empty history it requests no
  // list at all.
  write_history(planned_matches(1));
  start_emulator();
  build_overview("eu");
  // Moves a cache file's modification time back, which is what its freshness is judged by. The
  // file must exist already, hence the overview before it.
  auto age = [&](const char* key, int days) {
    std::filesystem::last_write_time(
        client::cache_dir() / (std::string(key) + ".json"),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * days));
  };
  // The two ages lie on either side of the 30 day limit: 29 days is 696 hours and 31 days is 744,
  // against 720. The agents and tiers files keep their fresh times, so the maps list alone is
  // fetched again.
  age("coach_weapons", 29);
  age("coach_maps", 31);
  server->clear_requests();
  build_overview("eu");
  EXPECT_EQ(catalogue_requests(), (std::vector<std::string>{"/catalogue/v1/maps"}));
}

TEST_F(coach_overview, other_queues_are_evaluated_when_nothing_else_is_stored) {
  // Neither queue is among the evaluated ones, so a count of 2 under precision shows that the
  // evaluation fell back to all stored matches.
  write_history({planned_match(0, "deathmatch"), planned_match(1, "swiftplay")});
  start_emulator();
  json::object o = build_overview("eu");
  EXPECT_EQ(o["ok"], true);
  EXPECT_EQ(o["match_count"], 2);
  EXPECT_EQ(o["precision"].as_object()["matches"], 2);
}

TEST_F(coach_overview, no_stored_match_gives_the_empty_result) {
  // Writes a history file with an empty list, so the history request itself succeeds and this is
  // not the error case.
  write_history({});
  start_emulator();
  EXPECT_TRUE(test_support::json_equal(build_overview("eu"), common::parse_json(R"({
    "ok": true, "match_count": 0, "empty": true, "player": {"riot_id": "Zelvo#EUW"}, "new": 0})")));
  // With nothing to name, the result is returned without asking for any list, which is also why
  // the player has no rank fields.
  EXPECT_TRUE(catalogue_requests().empty());
}

TEST_F(coach_overview, unreachable_catalogue_leaves_names_empty) {
  write_history(planned_matches(1));
  start_emulator();
  // One fault for each list. The version request stays intact because the client session needs it
  // before any match can be loaded.
  for (const char* list : {"weapons", "agents", "maps", "competitivetiers"}) {
    server->set_fault(
        emulator::fault::parse(std::string("GET /catalogue/v1/") + list + " status=404"));
  }
  json::object o = build_overview("eu");
  // Stops here on an error result, where the as_object() calls below would throw on missing
  // members.
  ASSERT_EQ(o["ok"], true);
  EXPECT_EQ(o["player"].as_object()["rank_name"], "");
  const json::object& last = o["last_match"].as_object();
  EXPECT_EQ(last.at("map"), "Ascent");  // from the asset path
  EXPECT_EQ(last.at("agent"), "");
  EXPECT_EQ(last.at("primary_weapon"), "");
}

TEST_F(coach_overview, synchronisation_failures_become_error_results) {
  write_history(planned_matches(1));
  start_emulator();
  // The token is the first request of the client session, so the failure comes before any match is
  // listed.
  server->set_fault(emulator::fault::parse("GET /entitlements/v1/token status=500"));
  json::object failed = build_overview("eu");
  // Checked before the lookups, as operator[] could add a member and change the size.
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed["ok"], false);
  // The fixed German prefix is 28 characters long, with its trailing space. What follows depends
  // on the failure, so the next check only asks that something does.
  EXPECT_EQ(failed["error"].as_string().subview().substr(0, 28), "Konnte Matches nicht laden: ");
  EXPECT_GT(failed["error"].as_string().size(), 28u);

  // With the fault gone, the missing lockfile is the only cause left. Its message arrives without
  // the prefix above.
  server->clear_faults();
  std::filesystem::remove(server->lockfile_path());
  EXPECT_TRUE(test_support::json_equal(build_overview("eu"), common::parse_json(R"({
    "ok": false,
    "error": "Lockfile nicht gefunden. Ist Valorant/der Riot Client gerade geöffnet und eingeloggt?"})")));
}

}  // namespace
}  // namespace coach_testing
