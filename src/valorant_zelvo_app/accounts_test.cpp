#include "valorant_zelvo_app/accounts.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "common/paths.h"
#include "export_inventory/ranking/check_history.h"
#include "export_inventory/snapshot/saved_snapshots.h"
#include "support/test_support.h"
#include "valorant_zelvo_app/dispatcher.h"

namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
namespace ei = export_inventory;
using namespace valorant_zelvo_app;

constexpr std::string_view KNOWN = "0a0b0c0d-0000-4000-8000-00000000000a";
constexpr std::string_view OTHER = "0a0b0c0d-0000-4000-8000-00000000000b";

// A coach that records what it was asked and can fail at its commit.
struct fake_coach {
  std::vector<std::string> asked;
  bool fail_commit = false;
  coach_module module() {
    coach_module c;
    c.build_overview = [](std::string_view) { return json::object{{"ok", true}}; };
    c.build_offline_overview = [this](std::string_view puuid, std::string_view riot_id) {
      asked.push_back(std::string(puuid) + " " + std::string(riot_id));
      return json::object{{"ok", true}, {"new", 0}};
    };
    c.forget_player = [this](std::string_view puuid, const std::function<void()>& before_commit) {
      asked.push_back("forget " + std::string(puuid));
      before_commit();
      if (fail_commit) throw std::runtime_error("database is locked");
      return int64_t{4};
    };
    return c;
  }
};

class Accounts : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  fake_coach coach;

  void SetUp() override {
    std::vector<std::string> warnings;
    for (std::string_view puuid : {KNOWN, OTHER}) {
      json::object s;
      s["puuid"] = puuid;
      s["riot_id"] = puuid == KNOWN ? "Eins#EUW" : "Zwei#EUW";
      s["region"] = "eu";
      s["total_value_vp"] = 100;
      s["exported_at"] = "31.12.2026, 19:39";
      ASSERT_TRUE(
          ei::save_snapshot(s, [&](std::string_view line) { warnings.emplace_back(line); }));
      ei::get_previous_check_comparison({"a"}, "GOLD 1", 3, puuid, 100);
    }
    ASSERT_TRUE(warnings.empty());
  }
  static std::string error_of(const json::object& result) {
    return common::get_string(result, "error");
  }
};

TEST_F(Accounts, MalformedAndUnknownIdsGetAnErrorRecordOnly) {
  const std::string before = common::read_file(ei::history_path());
  const std::optional<std::string> malformed[] = {std::nullopt, "", "../history", "0A0B",
                                                  std::string(KNOWN) + "/x"};
  for (const auto& id : malformed) {
    const std::string shown = id.value_or("<none>");
    EXPECT_TRUE(test_support::json_equal(get_saved_snapshot(id),
                                         json::object{{"error", "Ungültige Konto-Kennung."}}))
        << shown;
    EXPECT_EQ(error_of(get_value_history(id)), "Ungültige Konto-Kennung.") << shown;
    EXPECT_EQ(error_of(forget_account(id, true, coach.module())), "Ungültige Konto-Kennung.");
    EXPECT_TRUE(test_support::json_equal(
        coach_get_offline_overview(id, coach.module()),
        json::object{{"ok", false}, {"error", "Ungültige Konto-Kennung."}}));
  }
  const std::string unknown = "0a0b0c0d-0000-4000-8000-0000000000ff";
  EXPECT_EQ(error_of(get_saved_snapshot(unknown)), "Für dieses Konto ist kein Spind gespeichert.");
  EXPECT_EQ(error_of(get_value_history(unknown)),
            "Dieses Konto ist auf diesem Computer nicht bekannt.");
  EXPECT_EQ(error_of(forget_account(unknown, nullptr, coach.module())),
            "Dieses Konto ist auf diesem Computer nicht bekannt.");
  EXPECT_EQ(error_of(coach_get_offline_overview(unknown, coach.module())),
            "Dieses Konto ist auf diesem Computer nicht bekannt.");
  EXPECT_EQ(error_of(forget_account(std::string(KNOWN), "ja", coach.module())),
            "Ungültige Angabe für die Coach-Daten.");
  EXPECT_TRUE(coach.asked.empty());
  EXPECT_EQ(common::read_file(ei::history_path()), before);
  EXPECT_EQ(list_accounts().at("accounts").as_array().size(), 2u);
}

TEST_F(Accounts, OperationsThroughTheDispatcher) {
  const json::array listed = dispatch("list_accounts", {}).at("accounts").as_array();
  ASSERT_EQ(listed.size(), 2u);
  const json::value snapshot = dispatch("get_saved_snapshot", json::array{KNOWN});
  EXPECT_EQ(common::get_string(snapshot, "riot_id"), "Eins#EUW");
  const json::value history = dispatch("get_value_history", json::array{KNOWN});
  EXPECT_EQ(common::get_int(history.at("points").as_array().at(0), "total_value_vp"), 100);
  // A puuid of another JSON type is a missing one.
  EXPECT_EQ(common::get_string(dispatch("get_saved_snapshot", json::array{42}), "error"),
            "Ungültige Konto-Kennung.");
}

TEST_F(Accounts, ADamagedSavedFileIsOneWholeConsoleLinePerListing) {
  const std::string damaged = "0a0b0c0d-0000-4000-8000-0000000000dd";
  common::write_file_atomic(ei::saved_snapshots_dir() / (damaged + ".json"), "{\"format\": 1");
  const std::string line =
      "  Warnung: Gespeicherter Spind " + damaged + ".json ist beschädigt und wird übersprungen.\n";

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(list_accounts().at("accounts").as_array().size(), 2u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), line);

  // The pages' calls run on several workers at once; their warnings never break into each other.
  constexpr int THREADS = 8;
  constexpr int CALLS = 10;
  ::testing::internal::CaptureStdout();
  std::vector<std::thread> workers;
  for (int t = 0; t < THREADS; ++t) {
    workers.emplace_back([] {
      for (int i = 0; i < CALLS; ++i) {
        list_accounts();
        get_saved_snapshot(std::string(KNOWN));
      }
    });
  }
  for (std::thread& w : workers) w.join();
  std::string expected;
  for (int i = 0; i < 2 * THREADS * CALLS; ++i) expected += line;
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
}

TEST_F(Accounts, OfflineCoachUsesTheSavedRiotId) {
  EXPECT_TRUE(
      test_support::json_equal(coach_get_offline_overview(std::string(KNOWN), coach.module()),
                               json::object{{"ok", true}, {"new", 0}}));
  EXPECT_EQ(coach.asked, std::vector<std::string>{std::string(KNOWN) + " Eins#EUW"});
  EXPECT_EQ(error_of(coach_get_offline_overview(std::string(KNOWN), coach_module{})),
            "Coach-Modul konnte nicht geladen werden.");
}

TEST_F(Accounts, ForgettingRemovesSnapshotHistoryAndRowsTogether) {
  EXPECT_TRUE(test_support::json_equal(forget_account(std::string(KNOWN), true, coach.module()),
                                       json::object{{"success", true}, {"removed_matches", 4}}));
  EXPECT_EQ(coach.asked, std::vector<std::string>{"forget " + std::string(KNOWN)});
  const json::array left = list_accounts().at("accounts").as_array();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(common::get_string(left[0], "puuid"), OTHER);
  EXPECT_TRUE(ei::value_history(KNOWN).empty());
  EXPECT_EQ(ei::value_history(OTHER).size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(ei::saved_snapshots_dir()), {}), 1);

  // Without the coach's rows the coach is not asked.
  EXPECT_EQ(common::get_int(forget_account(std::string(OTHER), nullptr, coach.module()),
                            "removed_matches"),
            0);
  EXPECT_EQ(coach.asked.size(), 1u);
  EXPECT_TRUE(list_accounts().at("accounts").as_array().empty());
}

TEST_F(Accounts, AFailedCommitPutsSnapshotAndHistoryBack) {
  const std::string history = common::read_file(ei::history_path());
  const std::string snapshot = common::read_file(*ei::saved_snapshot_path(KNOWN));
  coach.fail_commit = true;
  EXPECT_EQ(error_of(forget_account(std::string(KNOWN), true, coach.module())),
            "Konto konnte nicht vergessen werden: database is locked");
  EXPECT_EQ(common::read_file(ei::history_path()), history);
  EXPECT_EQ(common::read_file(*ei::saved_snapshot_path(KNOWN)), snapshot);
  EXPECT_EQ(std::distance(fs::directory_iterator(ei::saved_snapshots_dir()), {}), 2);
}

}  // namespace
