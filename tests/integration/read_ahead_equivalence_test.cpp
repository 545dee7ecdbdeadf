// The export with its reads started ahead against the same export one request at a time
// (the settings' max_in_flight = 1): on the same world, the same data folder and the same faults,
// the snapshot, the progress texts, every printed line, the history file and the failure are the
// same to the byte. The faults each bend their own routes the same way whatever order the
// requests arrive in; a delay on every player-data answer shuffles that order. Where every read
// succeeds, both also send the very same requests: a read started ahead under a path its reader
// does not ask for would be sent twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/json_writer.h"
#include "common/local_time.h"
#include "emulator/generator/generate.h"
#include "export_inventory/ranking/check_history.h"
#include "export_inventory/snapshot/build_snapshot.h"
#include "support/emulator_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_support::scoped_settings;

struct fault_case {
  const char* name;
  std::vector<const char*> switches;
  bool time_out = false;  // run with the client's short test time-out
  // Every read succeeds: both runs must send the same requests. (Where one fails, the run one
  // request at a time may end or skip a stage before asking what the other started ahead.)
  bool same_requests = false;
};

const fault_case FAULTS[] = {
    {"clean", {}, false, true},
    {"owned_items_404_wrong_region", {"GET /pd/*/store/v1/entitlements/* status=404"}},
    {"wallet_retries_spent", {"GET /pd/*/store/v1/wallet/* status=500"}},
    {"mmr_not_json", {"GET /pd/*/mmr/v1/players/* not-json"}},
    {"content_unavailable", {"GET /shared/*/content-service/* status=503"}},
    {"storefront_recovers", {"POST /pd/*/store/v3/storefront/* sequence=503,200"}},
    {"contracts_wrong_shape", {"GET /pd/*/contracts/* wrong-shape"}},
    {"loadout_v2_gone", {"GET /pd/*/personalization/v2/* status=404"}},
    {"match_details_dropped", {"GET /pd/*/match-details/* drop"}},
    {"match_history_500", {"GET /pd/*/match-history/* status=500"}},
    {"catalogue_lists_fail",
     {"GET /catalogue/v1/buddies/levels* status=500", "GET /catalogue/v1/contenttiers* drop"}},
    {"account_xp_times_out", {"GET /pd/*/account-xp/* delay=2000"}, true},
    {"every_answer_late", {"* /pd/* delay=15", "* /shared/* delay=25"}, false, true},
};

struct outcome {
  std::vector<std::string> progress;
  std::string printed;
  std::string snapshot;  // compact JSON, "" when the export failed
  std::string failure;   // what the export threw
  std::optional<std::string> history;
  // "METHOD target" of the requests the emulator received (but the leaderboard's), sorted.
  std::vector<std::string> requests;

  bool operator==(const outcome&) const = default;
};

void PrintTo(const outcome& o, std::ostream* os) {
  *os << "failure: " << o.failure << "\nprinted:\n"
      << o.printed << "\nsnapshot bytes: " << o.snapshot.size();
}

class ReadAheadEquivalence : public test_support::emulator_test,
                             public ::testing::WithParamInterface<emulator::world_size> {
 protected:
  fs::path saved_warm = home.root.path() / "warm-data";

  void SetUp() override {
    emulator::generate_world(world, 4242, GetParam());
    start_emulator();
    // Cache freshness and the history's dates read the one clock: both runs see the same instant.
    common::set_now_for_testing(common::now_us());
  }
  void TearDown() override {
    common::set_now_for_testing(std::nullopt);
    emulator_test::TearDown();
  }

  // The data folder as it was saved (nothing: a first export).
  void restore_data(const std::optional<fs::path>& from) {
    fs::remove_all(common::data_dir());
    if (from) fs::copy(*from, common::data_dir(), fs::copy_options::recursive);
  }

  outcome run_export(std::optional<int> in_flight) {
    scoped_settings bound{[&](common::settings& s) { s.max_in_flight = in_flight; }};
    outcome o;
    server->clear_requests();
    ::testing::internal::CaptureStdout();
    try {
      const boost::json::object snapshot = export_inventory::build_snapshot(
          "eu", [&o](const std::string& text) { o.progress.push_back(text); });
      o.snapshot = common::to_json_compact(snapshot);
    } catch (const std::exception& e) {
      o.failure = e.what();
    }
    o.printed = ::testing::internal::GetCapturedStdout();
    if (fs::exists(export_inventory::history_path())) {
      o.history = common::read_file(export_inventory::history_path());
    }
    for (const emulator::logged_request& r : server->requests()) {
      // The leaderboard search asks for the pages after the one it reads ahead of time, so it
      // may ask for a page or two past the player's; every other read is asked for once.
      if (r.path.find("/leaderboards/") != std::string::npos) continue;
      o.requests.push_back(r.method + " " + r.path);
    }
    std::sort(o.requests.begin(), o.requests.end());
    return o;
  }

  void expect_same(const fault_case& f, const std::optional<fs::path>& data, const char* start) {
    SCOPED_TRACE(std::string(f.name) + ", " + start);
    std::optional<scoped_settings> timeout;
    if (f.time_out) timeout.emplace([](common::settings& s) { s.timeout_ms = 200; });
    server->clear_faults();
    for (const char* s : f.switches) server->set_fault(emulator::fault::parse(s));
    restore_data(data);
    outcome one_at_a_time = run_export(1);
    restore_data(data);
    outcome ahead = run_export(std::nullopt);
    if (f.same_requests) {
      // The first request that only one of the runs sent names the path that differs.
      std::vector<std::string> only_one;
      std::set_symmetric_difference(ahead.requests.begin(), ahead.requests.end(),
                                    one_at_a_time.requests.begin(), one_at_a_time.requests.end(),
                                    std::back_inserter(only_one));
      EXPECT_TRUE(only_one.empty())
          << only_one.size() << " requests differ, the first: " << only_one.front();
      EXPECT_FALSE(ahead.requests.empty());
    }
    ahead.requests.clear();
    one_at_a_time.requests.clear();
    EXPECT_EQ(ahead, one_at_a_time);
    if (std::string_view(f.name) == "clean") {
      EXPECT_TRUE(ahead.failure.empty()) << ahead.failure;
    }
    if (std::string_view(f.name) == "owned_items_404_wrong_region") {
      EXPECT_FALSE(ahead.failure.empty());
    }
  }
};

TEST_P(ReadAheadEquivalence, SameExportAsOneRequestAtATime) {
  // A first export fills the caches, images and history; the warm runs start from that folder.
  restore_data(std::nullopt);
  ASSERT_TRUE(run_export(1).failure.empty());
  fs::copy(common::data_dir(), saved_warm, fs::copy_options::recursive);

  for (const fault_case& f : FAULTS) {
    expect_same(f, saved_warm, "warm");
    expect_same(f, std::nullopt, "cold");
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, ReadAheadEquivalence,
                         ::testing::Values(emulator::world_size::small,
                                           emulator::world_size::realistic),
                         [](const auto& info) {
                           return info.param == emulator::world_size::small ? "small" : "realistic";
                         });

}  // namespace
