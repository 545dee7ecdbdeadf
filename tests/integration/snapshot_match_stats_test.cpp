// The snapshot's statistics of the last competitive matches against the emulator: the realistic
// world's matches as an export reads them, and the failure rules of the history and detail reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "client/session.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "common/text.h"
#include "emulator/generator/generate.h"
#include "export_inventory/catalogue/game_catalogues.h"
#include "export_inventory/catalogue/skin_catalogue.h"
#include "export_inventory/match_stats/match_stats.h"
#include "export_inventory/snapshot/build_snapshot.h"
#include "support/emulator_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using export_inventory::get_match_stats;

class SnapshotMatchStats : public test_support::emulator_test {
 protected:
  test_support::scoped_env tz{"TZ", "UTC"};

  void use_world(emulator::world_size size) {
    emulator::generate_world(world, 20240917, size);
    start_emulator();
  }

  std::string puuid() const { return server->player().puuid; }

  json::value world_json(const std::string& relative) const {
    return common::parse_json(common::read_file(world / relative));
  }

  std::string history_path(int limit = 20) const {
    return "/pd/eu/match-history/v1/history/" + puuid() +
           "?startIndex=0&endIndex=" + std::to_string(limit) + "&queue=competitive";
  }

  // The ids of the world's competitive matches, newest first, as the history lists them.
  std::vector<std::string> competitive_ids(size_t limit) const {
    std::vector<std::string> ids;
    const json::value history = world_json("pd/eu/match-history/v1/history/" + puuid() + ".json");
    for (const json::value& e : common::get_array(history, "History")) {
      if (common::get_string(e, "QueueID") == "competitive" && ids.size() < limit) {
        ids.push_back(common::get_string(e, "MatchID"));
      }
    }
    return ids;
  }

  // The match requests: the history requests in the order received, then the detail requests
  // sorted (they are asked for at once, so they arrive in any order).
  std::vector<std::string> pd_requests() const {
    std::vector<std::string> paths, details;
    for (const auto& r : server->requests()) {
      if (r.path.rfind("/pd/eu/match-history/", 0) == 0) paths.push_back(r.path);
      if (r.path.rfind("/pd/eu/match-details/", 0) == 0) details.push_back(r.path);
    }
    std::sort(details.begin(), details.end());
    paths.insert(paths.end(), details.begin(), details.end());
    return paths;
  }

  static std::vector<std::string> keys_of(const json::object& o) {
    std::vector<std::string> keys;
    for (const auto& m : o) keys.emplace_back(m.key());
    return keys;
  }
};

TEST_F(SnapshotMatchStats, RealisticExportFillsMatchStatsFromTwentyCompetitiveMatches) {
  use_world(emulator::world_size::realistic);
  std::vector<std::string> progress;
  ::testing::internal::CaptureStdout();
  const json::object snapshot =
      export_inventory::build_snapshot("eu", [&](const std::string& t) { progress.push_back(t); });
  const std::string printed = ::testing::internal::GetCapturedStdout();
  const json::object& stats = snapshot.at("profile").at("match_stats").as_object();

  // The stage announces itself, then one history request and, after its answer, one detail
  // request per listed match (asked for at once, so in any order).
  EXPECT_NE(std::find(progress.begin(), progress.end(),
                      "Werte die letzten 20 Ranked-Matches aus... das kann einen Moment dauern."),
            progress.end());
  const std::vector<std::string> ids = competitive_ids(20);
  ASSERT_EQ(ids.size(), 20u);
  std::vector<std::string> expected;
  for (const std::string& id : ids) expected.push_back("/pd/eu/match-details/v1/matches/" + id);
  std::sort(expected.begin(), expected.end());
  expected.insert(expected.begin(), history_path());
  EXPECT_EQ(pd_requests(), expected);

  // Figures recomputed from the documents the emulator served.
  int64_t kills = 0, wins = 0, losses = 0, rounds_played = 0, surrendered = 0;
  std::set<std::string> maps_played;
  for (const std::string& id : ids) {
    const json::value doc = world_json("pd/eu/match-details/v1/matches/" + id + ".json");
    std::string team;
    for (const json::value& p : common::get_array(doc, "players")) {
      if (common::get_string(p, "subject") != puuid()) continue;
      kills += common::get_int(common::get_object(p, "stats"), "kills");
      rounds_played += common::get_int(common::get_object(p, "stats"), "roundsPlayed");
      team = common::get_string(p, "teamId");
    }
    for (const json::value& r : common::get_array(doc, "roundResults")) {
      if (common::get_string(r, "roundResult") == "Surrendered") {
        ++surrendered;
        break;
      }
    }
    for (const json::value& t : common::get_array(doc, "teams")) {
      if (common::get_string(t, "teamId") == team) ++(common::get_bool(t, "won") ? wins : losses);
    }
    maps_played.insert(common::get_string(common::get_object(doc, "matchInfo"), "mapId"));
  }
  EXPECT_EQ(stats.at("matches_analyzed").as_int64(), 20);
  EXPECT_EQ(stats.at("kills").as_int64(), kills);
  EXPECT_EQ(stats.at("wins").as_int64(), wins);
  EXPECT_EQ(stats.at("losses").as_int64(), losses);
  // Two of the matches end in a surrender. The rounds handed over were never played: every
  // round played (and only those) has the player's buy, and nobody left early.
  EXPECT_EQ(surrendered, 2);
  EXPECT_EQ(stats.at("acs_total_rounds").as_int64(), rounds_played);
  EXPECT_EQ(stats.at("eco_rounds").as_int64() + stats.at("semi_buy_rounds").as_int64() +
                stats.at("full_buy_rounds").as_int64(),
            rounds_played);
  EXPECT_EQ(stats.at("possible_early_leaves").as_int64(), 0);

  // Every key in its order, heatmap_map_images last.
  std::vector<std::string> keys = keys_of(export_inventory::match_stats_start_record());
  keys.push_back("heatmap_map_images");
  EXPECT_EQ(keys_of(stats), keys);

  // The world's matches have names for agents, maps and weapons, points on every calibrated map
  // played, and players met more than once.
  EXPECT_FALSE(stats.at("agent_counts").as_object().empty());
  EXPECT_FALSE(stats.at("weapon_kill_counts").as_object().empty());
  EXPECT_FALSE(stats.at("role_counts").as_object().empty());
  const json::object& points = stats.at("heatmap_points").as_object();
  EXPECT_EQ(points.size(), stats.at("map_stats").as_object().size());
  EXPECT_EQ(points.size(), maps_played.size());
  const json::object& images = stats.at("heatmap_map_images").as_object();
  EXPECT_EQ(keys_of(images), keys_of(points));
  for (const auto& image : images) {
    // The image links were embedded as data URIs, or are still the emulator's minimap links.
    const std::string link(image.value().as_string());
    EXPECT_TRUE(link.rfind("data:image/", 0) == 0 ||
                link.find("/images/maps-minimap/") != std::string::npos)
        << link;
  }
  EXPECT_TRUE(stats.at("roam_index").is_double());
  EXPECT_GE(stats.at("roam_sample").as_int64(), 6);
  EXPECT_FALSE(stats.at("recurring_players").as_array().empty());
  EXPECT_GT(stats.at("rounds_with_death_data").as_int64(), 0);
  EXPECT_GT(stats.at("full_buy_rounds").as_int64(), 0);
  EXPECT_TRUE(stats.at("busiest_day_date").is_string());
  EXPECT_TRUE(stats.at("longest_gap_days").is_double());

  // The calibration of every calibrated map, once per export.
  EXPECT_NE(printed.find("  [Heatmap-Diagnose] Kalibrierungswerte pro Karte:\n    - "),
            std::string::npos)
      << printed;
}

TEST_F(SnapshotMatchStats, FailedHistoryGivesStartValuesWithoutMapImages) {
  use_world(emulator::world_size::small);
  const client::session session = client::start_session("eu");
  const std::string start = common::to_json_compact(export_inventory::match_stats_start_record());

  for (const char* fault :
       {"GET /pd/*/match-history/* status=404", "GET /pd/*/match-history/* not-json"}) {
    server->set_fault(emulator::fault::parse(fault));
    server->clear_requests();
    ::testing::internal::CaptureStdout();
    const json::object stats = get_match_stats(session, 20);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << fault;
    EXPECT_EQ(common::to_json_compact(stats), start) << fault;
    EXPECT_EQ(pd_requests().size(), 1u) << fault;  // the history request, no details
    server->clear_faults();
  }

  // An entry without MatchID spoils the list; an empty list is an evaluation of no matches.
  const std::string file = "pd/eu/match-history/v1/history/" + puuid() + ".json";
  test_support::write_world_file(
      world, file,
      R"({"History": [{"MatchID": "a", "QueueID": "competitive"}, {"QueueID": "competitive"}]})");
  EXPECT_EQ(common::to_json_compact(get_match_stats(session, 20)), start);
  test_support::write_world_file(world, file, R"({"History": []})");
  const json::object empty = get_match_stats(session, 20);
  EXPECT_EQ(common::to_json_compact(empty),
            start.substr(0, start.size() - 1) + R"(, "heatmap_map_images": {}})");
}

TEST_F(SnapshotMatchStats, SkipsUnreadableMatchesAndPrintsConversionsOnlyThreeTimes) {
  use_world(emulator::world_size::small);
  const client::session session = client::start_session("eu");
  const std::vector<std::string> ids = competitive_ids(20);
  ASSERT_EQ(ids.size(), 2u);

  // The first listed match cannot be read: the second is still evaluated.
  server->set_fault(
      emulator::fault::parse("GET /pd/*/match-details/v1/matches/" + ids[0] + " status=404"));
  const json::object one = get_match_stats(session, 20);
  EXPECT_EQ(one.at("matches_analyzed").as_int64(), 1);
  std::vector<std::string> details = {"/pd/eu/match-details/v1/matches/" + ids[0],
                                      "/pd/eu/match-details/v1/matches/" + ids[1]};
  std::sort(details.begin(), details.end());
  EXPECT_EQ(pd_requests(), (std::vector<std::string>{history_path(), details[0], details[1]}));
  server->clear_faults();

  // Whatever earlier exports of this process printed, after one more export every label has had
  // its three conversion lines: the next export prints the calibration lines and nothing else.
  get_match_stats(session, 20);
  ::testing::internal::CaptureStdout();
  const json::object full = get_match_stats(session, 20);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(full.at("matches_analyzed").as_int64(), 2);
  const std::string header = "  [Heatmap-Diagnose] Kalibrierungswerte pro Karte:\n";
  ASSERT_EQ(printed.rfind(header, 0), 0u) << printed;
  for (const std::string& line : common::split(printed.substr(header.size()), '\n')) {
    if (line.empty()) continue;
    EXPECT_EQ(line.rfind("    - ", 0), 0u) << line;
    EXPECT_NE(line.find(": xMult="), std::string::npos) << line;
  }
  for (const auto& map : full.at("heatmap_points").as_object()) {
    const std::string name(map.key());
    if (!map.value().at("kills").as_array().empty()) {
      EXPECT_EQ(export_inventory::_heatmap_debug_count(name + " Kill"), 3) << name;
    }
  }
}

TEST_F(SnapshotMatchStats, NameListsShareTheirCacheFilesWithTheOtherReaders) {
  use_world(emulator::world_size::small);
  // The skin weapon map and the weapon names read one list; the map names and the calibration
  // another: each list is fetched once and then read from its cache file.
  EXPECT_FALSE(export_inventory::get_skin_weapon_map().empty());
  EXPECT_FALSE(export_inventory::get_weapon_catalog().empty());
  EXPECT_FALSE(export_inventory::get_map_calibration_catalog().empty());
  EXPECT_FALSE(export_inventory::get_map_catalog().empty());
  EXPECT_FALSE(export_inventory::get_agent_catalog().empty());
  EXPECT_FALSE(export_inventory::get_agent_catalog().empty());
  std::vector<std::string> catalogue;
  for (const auto& r : server->requests()) {
    if (r.path.rfind("/catalogue/", 0) == 0) catalogue.push_back(r.path);
  }
  EXPECT_EQ(catalogue,
            (std::vector<std::string>{
                "/catalogue/v1/weapons?language=de-DE", "/catalogue/v1/maps?language=de-DE",
                "/catalogue/v1/agents?language=de-DE&isPlayableCharacter=true"}));
}

}  // namespace
