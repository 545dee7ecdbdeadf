// Two accounts taking turns on one machine: two generated worlds of different seeds served one
// after the other on the same home folder, as when a player switches accounts in the Riot
// Client. Each account keeps its own comparison, history and saved snapshot; with the client
// gone, the saved lockers and the coach's stored matches are still there.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "common/json.h"
#include "common/paths.h"
#include "emulator/emulator.h"
#include "emulator/generator/generate.h"
#include "export_inventory/ranking/check_history.h"
#include "export_inventory/snapshot/saved_snapshots.h"
#include "support/emulator_fixture.h"
#include "valorant_zelvo_app/accounts.h"
#include "valorant_zelvo_app/operations.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
namespace ei = export_inventory;
namespace app = valorant_zelvo_app;
using test_support::json_equal;

const char* const LOCKFILE_MESSAGE =
    "Lockfile nicht gefunden. Ist Valorant/der Riot Client gerade geöffnet und eingeloggt?";

class TwoAccounts : public test_support::emulator_test {
 protected:
  fs::path world_a = home.root.path() / "world-a";
  fs::path world_b = home.root.path() / "world-b";

  void SetUp() override {
    emulator::generate_world(world_a, 11, emulator::world_size::small);
    emulator::generate_world(world_b, 22, emulator::world_size::small, emulator::player_rank::gold);
  }

  // The Riot Client signed in to the account of `world` (and only that one).
  void sign_in(const fs::path& dir) {
    if (server) server->stop();
    emulator::emulator_options opts;
    opts.world = dir;
    opts.localappdata = home.local_app_data;
    server = std::make_unique<emulator::emulator_server>(opts);
    server->start();
    pointed_here.reset();
    pointed_here.emplace(server->client_settings(common::current_settings()));
  }
  void sign_out() {
    server->stop();
    server.reset();
  }
  json::object export_now() {
    json::object snapshot = app::export_inventory_data("eu");
    EXPECT_FALSE(snapshot.contains("error")) << common::get_string(snapshot, "error");
    return snapshot;
  }
};

TEST_F(TwoAccounts, EachAccountKeepsItsOwnComparisonHistoryAndLocker) {
  sign_in(world_a);
  const json::object a1 = export_now();
  const std::string puuid_a = common::get_string(a1, "puuid");
  EXPECT_TRUE(a1.at("previous_check").is_null());
  const json::object coach_a = app::coach_get_overview("eu");
  ASSERT_EQ(coach_a.at("ok"), true) << common::get_string(coach_a, "error");

  sign_in(world_b);
  const json::object b1 = export_now();
  const std::string puuid_b = common::get_string(b1, "puuid");
  ASSERT_NE(puuid_a, puuid_b);
  ASSERT_NE(a1.at("profile").at("rank").at("current"), b1.at("profile").at("rank").at("current"));
  // The second account's first check: nothing to compare with. Compared with the first
  // account's check, it would report that account's rank and the difference of the lockers.
  EXPECT_TRUE(b1.at("previous_check").is_null())
      << common::to_json_compact(b1.at("previous_check"));
  ASSERT_EQ(app::coach_get_overview("eu").at("ok"), true);

  sign_in(world_a);
  const json::object a2 = export_now();
  const json::object& back = a2.at("previous_check").as_object();
  EXPECT_EQ(back.at("new_skins"), 0);
  EXPECT_EQ(back.at("rank_before"), a1.at("profile").at("rank").at("current"));
  EXPECT_EQ(back.at("rank_before"), back.at("rank_after"));

  // History: two checks of A, one of B, each with the account's own value.
  const json::array history = ei::_load_history();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(ei::account_entries(history, puuid_a).size(), 2u);
  EXPECT_EQ(ei::account_entries(history, puuid_b).size(), 1u);
  const json::array value_a = ei::value_history(puuid_a);
  ASSERT_EQ(value_a.size(), 2u);
  EXPECT_EQ(value_a[1].at("total_value_vp"), a2.at("total_value_vp"));
  EXPECT_EQ(ei::value_history(puuid_b)[0].at("total_value_vp"), b1.at("total_value_vp"));

  // The saved lockers: each account's last export exactly, a damaged third file skipped.
  common::write_file_atomic(ei::saved_snapshots_dir() / "0a0b0c0d-0000-4000-8000-000000000099.json",
                            "{\"format\": 1,");
  const json::array accounts = app::list_accounts().at("accounts").as_array();
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].at("puuid").as_string(), puuid_a);  // saved last
  EXPECT_EQ(accounts[0].at("riot_id"), a2.at("riot_id"));
  EXPECT_EQ(accounts[0].at("exported_at"), a2.at("exported_at"));
  EXPECT_EQ(accounts[0].at("total_value_vp"), a2.at("total_value_vp"));
  EXPECT_EQ(accounts[1].at("puuid").as_string(), puuid_b);

  // The Riot Client is closed: the export answers the lockfile message as before, and the saved
  // lockers and the stored matches are still there.
  sign_out();
  EXPECT_TRUE(
      json_equal(app::export_inventory_data("eu"), json::object{{"error", LOCKFILE_MESSAGE}}));
  EXPECT_TRUE(json_equal(app::get_saved_snapshot(puuid_a), a2));
  EXPECT_TRUE(json_equal(app::get_saved_snapshot(puuid_b), b1));
  const json::object offline = app::coach_get_offline_overview(puuid_a);
  ASSERT_EQ(offline.at("ok"), true) << common::get_string(offline, "error");
  EXPECT_EQ(offline.at("new"), 0);
  EXPECT_EQ(offline.at("match_count"), coach_a.at("match_count"));
  EXPECT_EQ(offline.at("player").at("riot_id"), a2.at("riot_id"));
  EXPECT_EQ(offline.at("last_match"), coach_a.at("last_match"));

  // Forgetting B with its coach rows leaves A whole.
  const json::object forgotten = app::forget_account(puuid_b, true);
  ASSERT_EQ(forgotten.at("success"), true) << common::get_string(forgotten, "error");
  EXPECT_GT(forgotten.at("removed_matches").as_int64(), 0);
  ASSERT_EQ(app::list_accounts().at("accounts").as_array().size(), 1u);
  EXPECT_EQ(ei::_load_history().size(), 2u);
  EXPECT_EQ(app::coach_get_offline_overview(puuid_a).at("match_count"), coach_a.at("match_count"));
  EXPECT_EQ(common::get_string(app::get_saved_snapshot(puuid_b), "error"),
            "Für dieses Konto ist kein Spind gespeichert.");
}

}  // namespace
