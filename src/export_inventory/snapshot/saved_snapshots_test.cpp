#include "export_inventory/snapshot/saved_snapshots.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <boost/json.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/local_time.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using common::parse_json;
using test_support::json_equal;

constexpr std::string_view FIRST = "0a0b0c0d-0000-4000-8000-000000000001";
constexpr std::string_view SECOND = "0a0b0c0d-0000-4000-8000-000000000002";
// 2026-12-31 19:39:00 UTC, in milliseconds.
constexpr int64_t NOW_MS = 1798745940000;

class SavedSnapshots : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  std::vector<std::string> lines;  // what `warnings` was given, one entry per call
  const common::line_writer warnings = [this](std::string_view line) { lines.emplace_back(line); };

  void SetUp() override { common::set_now_for_testing(NOW_MS * 1000); }
  void TearDown() override { common::set_now_for_testing(std::nullopt); }

  static json::object snapshot(std::string_view puuid, std::string riot_id, int64_t value) {
    json::object s;
    s["puuid"] = puuid;
    s["riot_id"] = std::move(riot_id);
    s["region"] = "eu";
    s["inventory"] = json::object{{"skin_levels", json::array{json::object{{"id", "a"}}}}};
    s["total_value_vp"] = value;
    s["exported_at"] = "31.12.2026, 19:39";
    s["profile"] = json::object{{"icon", "data:image/png;base64,AAAA"}};
    return s;
  }
  static void write(std::string_view name, std::string_view content) {
    common::write_file_atomic(saved_snapshots_dir() / std::string(name), content);
  }
};

TEST_F(SavedSnapshots, SavedListedNewestFirstAndLoadedAsTheyWere) {
  // A Riot ID longer than one read of the header, with umlauts, still reads whole.
  const std::string long_id = "Jürgen " + std::string(20000, 'x') + "#EUW";
  const json::object first = snapshot(FIRST, long_id, 12345);
  ASSERT_TRUE(save_snapshot(first, warnings));
  common::set_now_for_testing((NOW_MS + 60000) * 1000);
  ASSERT_TRUE(save_snapshot(snapshot(SECOND, "Zweit#EUW", 7), warnings));
  EXPECT_TRUE(lines.empty());

  const json::array accounts = list_saved_accounts(warnings);
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_TRUE(
      json_equal(accounts[0], parse_json(R"({"puuid": "0a0b0c0d-0000-4000-8000-000000000002",
      "riot_id": "Zweit#EUW", "region": "eu", "exported_at": "31.12.2026, 19:39",
      "saved_at": 1798746000000, "total_value_vp": 7})")));
  EXPECT_EQ(common::get_string(accounts[1], "riot_id"), long_id);
  EXPECT_TRUE(json_equal(load_saved_snapshot(FIRST, warnings), first));
  EXPECT_TRUE(lines.empty());

  // A second save of the same account replaces its file; no temporary stays behind.
  ASSERT_TRUE(save_snapshot(snapshot(FIRST, "Neu#EUW", 99), warnings));
  EXPECT_EQ(common::get_string(load_saved_snapshot(FIRST, warnings), "riot_id"), "Neu#EUW");
  EXPECT_EQ(std::distance(fs::directory_iterator(saved_snapshots_dir()), {}), 2);
}

TEST_F(SavedSnapshots, TheListReadsOnlyTheHeader) {
  // A header followed by a cut-off snapshot: listed (the rest is never read), but not loaded.
  write(std::string(FIRST) + ".json",
        R"({"format": 1, "puuid": "0a0b0c0d-0000-4000-8000-000000000001", "riot_id": "A#1", )"
        R"("region": "eu", "exported_at": "31.12.2026, 19:39", "saved_at": 5, )"
        R"("total_value_vp": 3, "snapshot": {"puuid": "0a0b0c0d-)");
  ASSERT_EQ(list_saved_accounts(warnings).size(), 1u);
  try {
    load_saved_snapshot(FIRST, warnings);
    FAIL() << "a cut-off snapshot loaded";
  } catch (const common::UserError& e) {
    EXPECT_STREQ(e.what(), "Der gespeicherte Spind dieses Kontos ist beschädigt.");
  }
}

TEST_F(SavedSnapshots, DamagedFilesAreSkippedAndNeverStopTheOthers) {
  ASSERT_TRUE(save_snapshot(snapshot(FIRST, "Gut#EUW", 1), warnings));
  const std::string header_start = R"({"format": 1, "puuid": ")" + std::string(SECOND) + R"(", )";
  const std::string rest = R"("riot_id": "B", "region": "eu", "exported_at": "x", "saved_at": 1, )"
                           R"("total_value_vp": 2, "snapshot": {}})";
  const std::string damaged[] = {
      "",
      "not json",
      "[1, 2]",
      "\xff\xfe{}",
      header_start + rest.substr(0, 40),                                      // ends in the header
      R"({"format": 2, "puuid": ")" + std::string(SECOND) + R"(", )" + rest,  // another format
      R"({"format": 1, "puuid": ")" + std::string(FIRST) + R"(", )" + rest,   // another account
      header_start + R"("riot_id": 5, )" + rest.substr(16),                   // a number as Riot ID
      header_start + R"("region": "eu", "saved_at": 1, "snapshot": {}})",     // members missing
      header_start + R"("riot_id": "B", "region": "eu", "exported_at": "x", "saved_at": 1.5, )"
                     R"("total_value_vp": 2, "snapshot": {}})",
      header_start + R"("riot_id": "B", "region": "eu", "exported_at": "x", "saved_at": 1, )"
                     R"("total_value_vp": 2, "snapshot": []})",
  };
  for (const std::string& bytes : damaged) {
    write(std::string(SECOND) + ".json", bytes);
    lines.clear();
    const json::array accounts = list_saved_accounts(warnings);
    ASSERT_EQ(accounts.size(), 1u) << bytes.substr(0, 120);
    EXPECT_EQ(common::get_string(accounts[0], "riot_id"), "Gut#EUW");
    EXPECT_EQ(lines,
              std::vector<std::string>{"  Warnung: Gespeicherter Spind " + std::string(SECOND) +
                                       ".json ist beschädigt und wird übersprungen."})
        << bytes.substr(0, 120);
  }

  // Without a writer the warning is one line on standard output, as the exporter prints it.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(list_saved_accounts().size(), 1u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "  Warnung: Gespeicherter Spind " + std::string(SECOND) +
                ".json ist beschädigt und wird übersprungen.\n");

  // Other names in the folder are not accounts and get no warning.
  fs::remove(saved_snapshots_dir() / (std::string(SECOND) + ".json"));
  write("notes.txt", "x");
  write("ABCDEF.json", "x");
  write(std::string(FIRST) + ".json.tmp-1-2", "x");
  lines.clear();
  EXPECT_EQ(list_saved_accounts(warnings).size(), 1u);
  EXPECT_TRUE(lines.empty());
}

TEST_F(SavedSnapshots, OnlyAServicePuuidBecomesAFileName) {
  for (std::string_view good : {FIRST, std::string_view("0"), std::string_view("abcdef-0123")}) {
    EXPECT_TRUE(is_safe_puuid(good)) << good;
  }
  const std::string too_long(65, 'a');
  for (std::string_view bad :
       {std::string_view(""), std::string_view("../../etc/passwd"), std::string_view("ABCDEF"),
        std::string_view("a/b"), std::string_view("a\\b"), std::string_view("a.json"),
        std::string_view("a\0b", 3), std::string_view(too_long)}) {
    EXPECT_FALSE(is_safe_puuid(bad)) << bad;
    EXPECT_FALSE(saved_snapshot_path(bad).has_value()) << bad;
  }
  EXPECT_FALSE(save_snapshot(snapshot("../escape", "X", 1), warnings));
  EXPECT_EQ(lines,
            std::vector<std::string>{
                "  Warnung: Der Spind wurde nicht gespeichert (unerwartete Konto-Kennung)."});
  EXPECT_FALSE(fs::exists(saved_snapshots_dir()));
  EXPECT_FALSE(fs::exists(common::data_dir() / "escape.json"));
  try {
    load_saved_snapshot("../history", warnings);
    FAIL() << "an unknown account loaded";
  } catch (const common::UserError& e) {
    EXPECT_STREQ(e.what(), "Für dieses Konto ist kein Spind gespeichert.");
  }
}

TEST_F(SavedSnapshots, AFailedWriteLeavesThePreviousSnapshotWhole) {
  ASSERT_TRUE(save_snapshot(snapshot(FIRST, "Alt#EUW", 1), warnings));
  const fs::path file = *saved_snapshot_path(FIRST);
  const std::string before = common::read_file(file);

  // Files may grow no further than the previous snapshot: the next, larger one cannot be written
  // (root included, which no permission would stop).
  json::object larger = snapshot(FIRST, "Neu#EUW", 2);
  larger["profile"] = json::object{{"icon", std::string(before.size() * 2, 'A')}};
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit limited = old;
  limited.rlim_cur = before.size() + 16;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool saved = save_snapshot(larger, warnings);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(saved);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("  Warnung: Der Spind konnte nicht gespeichert werden (", 0), 0u)
      << lines[0];
  EXPECT_TRUE(lines[0].ends_with(")."));
  EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
  EXPECT_EQ(common::read_file(file), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(saved_snapshots_dir()), {}), 1);
}

TEST_F(SavedSnapshots, RemovingAnAccountsSnapshot) {
  ASSERT_TRUE(save_snapshot(snapshot(FIRST, "A", 1), warnings));
  EXPECT_FALSE(remove_saved_snapshot(SECOND));
  EXPECT_FALSE(remove_saved_snapshot("../accounts"));
  EXPECT_TRUE(remove_saved_snapshot(FIRST));
  EXPECT_TRUE(list_saved_accounts(warnings).empty());
}

}  // namespace
}  // namespace export_inventory
