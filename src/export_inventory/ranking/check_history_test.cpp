#include "export_inventory/ranking/check_history.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/local_time.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using common::parse_json;
using test_support::json_equal;

constexpr int64_t HOUR_US = 3'600'000'000;
constexpr int64_t DAY_US = 24 * HOUR_US;
// 2026-03-07 09:05:00.123456 UTC.
constexpr int64_t NOW_US = 1772874300123456;

// A private home folder, the clock fixed at NOW_US and the zone at UTC for each test.
class CheckHistory : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  test_support::scoped_env tz{"TZ", "UTC"};

  void SetUp() override {
    ::tzset();
    common::set_now_for_testing(NOW_US);
  }
  void TearDown() override {
    common::set_now_for_testing(std::nullopt);
    ::tzset();
  }

  // The local date text of the instant `ago_us` before now.
  static std::string date_before(int64_t ago_us) {
    return common::format_iso_local(common::to_local_us(NOW_US - ago_us));
  }
  static json::object entry(int64_t ago_us, json::array skin_ids, json::value rank,
                            json::value level) {
    return json::object{{"date", date_before(ago_us)},
                        {"skin_ids", std::move(skin_ids)},
                        {"rank", std::move(rank)},
                        {"account_level", std::move(level)}};
  }
  static json::value compare(const json::array& history, const json::array& current,
                             std::optional<int64_t> level = std::nullopt,
                             std::string_view rank = "GOLD 2") {
    return compare_with_history(history, current, rank, level, NOW_US);
  }
  static std::string history_text() { return common::read_file(history_path()); }

  static constexpr std::string_view ME = "a1b2c3d4-0000-4000-8000-000000000001";
  static constexpr std::string_view OTHER = "a1b2c3d4-0000-4000-8000-000000000002";
  // One whole check of the account `puuid` through the file.
  static json::value check(const json::array& ids, std::string_view rank,
                           std::optional<int64_t> level = std::nullopt, std::string_view puuid = ME,
                           int64_t value_vp = 1000) {
    return get_previous_check_comparison(ids, rank, level, puuid, value_vp);
  }
};

TEST_F(CheckHistory, DaysSkinsAndRanks) {
  const json::array history{entry(9 * DAY_US, {"old"}, "SILVER 1", 30),
                            entry(2 * DAY_US + 23 * HOUR_US, {"A"}, "GOLD 1", 40)};
  // Whole days rounded down; B owned twice is one new skin.
  EXPECT_TRUE(json_equal(compare(history, {"A", "B", "B", "C"}),
                         parse_json(R"({"days_ago": 2, "new_skins": 2, "rank_before": "GOLD 1",
                                        "rank_after": "GOLD 2"})")));
  // Skins gone since do not count; a date in the future (clock set back) is 0 days.
  const json::array future{entry(-5 * HOUR_US, {"A", "B"}, nullptr, 40)};
  EXPECT_TRUE(json_equal(compare(future, {"A"}),
                         parse_json(R"({"days_ago": 0, "new_skins": 0, "rank_before": null,
                                        "rank_after": "GOLD 2"})")));
  // No rank and no skin ids stored.
  const json::array bare{json::object{{"date", date_before(3 * DAY_US + 1)}}};
  EXPECT_TRUE(json_equal(compare(bare, {"A"}),
                         parse_json(R"({"days_ago": 3, "new_skins": 1, "rank_before": null,
                                        "rank_after": "GOLD 2"})")));
  EXPECT_TRUE(compare({}, {"A"}).is_null());
}

TEST_F(CheckHistory, LevelGainFromTheOldestEntryWithALevel) {
  const json::value base = parse_json(
      R"({"days_ago": 1, "new_skins": 0, "rank_before": "GOLD 2", "rank_after": "GOLD 2"})");
  auto with_levels = [&](int64_t gained, int64_t span, double per_week) {
    json::object expected = base.as_object();
    expected["level_gained"] = gained;
    expected["level_span_days"] = span;
    expected["levels_per_week"] = per_week;
    return expected;
  };
  const json::array history{entry(6 * DAY_US, {}, "GOLD 1", nullptr),
                            entry(5 * DAY_US, {}, "GOLD 1", 100),
                            entry(1 * DAY_US, {}, "GOLD 2", 101)};
  EXPECT_TRUE(json_equal(compare(history, {}, 103), with_levels(3, 5, 4.2)));
  // A level that fell or stayed, no level given, or a span under 3 days: no level keys.
  EXPECT_TRUE(json_equal(compare(history, {}, 100), base));
  EXPECT_TRUE(json_equal(compare(history, {}, 97), base));
  EXPECT_TRUE(json_equal(compare(history, {}, std::nullopt), base));
  const json::array short_span{entry(2 * DAY_US + 23 * HOUR_US, {}, "GOLD 2", 100),
                               entry(1 * DAY_US, {}, "GOLD 2", 101)};
  EXPECT_TRUE(json_equal(compare(short_span, {}, 103), base));
  // A stored level of 0 (a failed level read) is a level; 5 / 4 * 7 = 8.75 ties to 8.8.
  const json::array zero{entry(4 * DAY_US, {}, "GOLD 2", 0), entry(1 * DAY_US, {}, "GOLD 2", 3)};
  EXPECT_TRUE(json_equal(compare(zero, {}, 5), with_levels(5, 4, 8.8)));
  // Levels at the ends of the number range (a damaged file, an odd service answer): a gain that
  // int64_t cannot hold gives no level keys, one that it can hold is reported.
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  const json::array lowest{entry(4 * DAY_US, {}, "GOLD 2", MIN),
                           entry(1 * DAY_US, {}, "GOLD 2", 0)};
  EXPECT_TRUE(json_equal(compare(lowest, {}, MAX), base));
  EXPECT_TRUE(json_equal(compare(lowest, {}, 0), base));
  EXPECT_TRUE(json_equal(compare(lowest, {}, MIN + 10), with_levels(10, 4, 17.5)));
  const json::array highest{entry(4 * DAY_US, {}, "GOLD 2", MAX),
                            entry(1 * DAY_US, {}, "GOLD 2", 0)};
  EXPECT_TRUE(json_equal(compare(highest, {}, MIN), base));
}

TEST_F(CheckHistory, UnusableEntriesGiveNoComparison) {
  const json::object good = entry(1 * DAY_US, {"A"}, "GOLD 2", 10);
  const json::value unusable_last[] = {
      json::object{{"skin_ids", json::array{"A"}}},                     // no date
      json::object{{"date", "2026-03-05T10:00:00Z"}},                   // zone
      json::object{{"date", "2026-03-05T10:00:00+01:00"}},              // zone
      json::object{{"date", "05.03.2026"}},                             // another form
      json::object{{"date", 1772874300}},                               // not a text
      json::object{{"date", date_before(DAY_US)}, {"skin_ids", "A"}}};  // ids not a list
  for (const json::value& last : unusable_last) {
    EXPECT_TRUE(compare(json::array{good, last}, {"A"}, 12).is_null())
        << common::get_string(last, "date");
  }
  // The oldest entry with a level must be usable too, but only when a level is compared.
  const json::array bad_level{
      json::object{{"date", date_before(5 * DAY_US)}, {"account_level", "9"}}, good};
  EXPECT_TRUE(compare(bad_level, {"A"}, 12).is_null());
  EXPECT_FALSE(compare(bad_level, {"A"}, std::nullopt).is_null());
  const json::array undated_level{json::object{{"account_level", 3}}, good};
  EXPECT_TRUE(compare(undated_level, {"A"}, 12).is_null());
}

TEST_F(CheckHistory, ZeroMicrosecondDatesAreWrittenWithoutFractionAndParse) {
  const json::object at_zero =
      history_entry({"b", "a"}, "GOLD 2", 42, ME, 0, NOW_US - 123456 - 3 * DAY_US);
  EXPECT_EQ(common::get_string(at_zero, "date"), "2026-03-04T09:05:00");
  EXPECT_EQ(common::get_string(history_entry({}, "GOLD 2", 42, ME, 0, NOW_US), "date"),
            "2026-03-07T09:05:00.123456");
  EXPECT_TRUE(json_equal(compare(json::array{at_zero}, {"a"}),
                         parse_json(R"({"days_ago": 3, "new_skins": 0, "rank_before": "GOLD 2",
                                        "rank_after": "GOLD 2"})")));
}

TEST_F(CheckHistory, FirstCheckWritesOneLineUtf8AndTheNextComparesWithIt) {
  EXPECT_FALSE(fs::exists(history_path()));
  EXPECT_TRUE(check({"b", "a", "b", "ä"}, "Gold – Stufe 2", 42).is_null());
  EXPECT_EQ(history_text(),
            R"([{"date": "2026-03-07T09:05:00.123456", "skin_ids": ["a", "b", "b", "ä"], )"
            R"("rank": "Gold – Stufe 2", "account_level": 42, )"
            R"("puuid": "a1b2c3d4-0000-4000-8000-000000000001", "total_value_vp": 1000}])");

  common::set_now_for_testing(NOW_US + 4 * DAY_US);
  const json::value second = check({"a", "c"}, "GOLD 3", 45);
  EXPECT_TRUE(json_equal(second, parse_json(R"({"days_ago": 4, "new_skins": 1,
      "rank_before": "Gold – Stufe 2", "rank_after": "GOLD 3", "level_gained": 3,
      "level_span_days": 4, "levels_per_week": 5.2})")));
  const json::value stored = parse_json(history_text());
  ASSERT_EQ(stored.as_array().size(), 2u);
  EXPECT_EQ(common::get_string(stored.as_array()[1], "date"), "2026-03-11T09:05:00.123456");
  EXPECT_TRUE(json_equal(stored.as_array()[1].at("account_level"), json::value(45)));
  // Without a level the entry stores null.
  check({}, "GOLD 3");
  EXPECT_TRUE(_load_history().back().as_object().at("account_level").is_null());
}

TEST_F(CheckHistory, KeepsTheNewestSixtyChecks) {
  json::array history;
  for (int i = 0; i < 60; ++i) {
    history.push_back(entry((70 - i) * DAY_US, {}, "GOLD 2", i == 0 ? json::value(1) : nullptr));
  }
  ASSERT_TRUE(_save_history(history));
  // The first entry is the oldest with a level: 70 days, 1 -> 11.
  const json::value comparison = check({}, "GOLD 2", 11);
  EXPECT_TRUE(json_equal(comparison.at("level_span_days"), json::value(70)));
  const json::array kept = _load_history();
  ASSERT_EQ(kept.size(), 60u);
  EXPECT_EQ(common::get_string(kept.front(), "date"), date_before(69 * DAY_US));
  EXPECT_EQ(common::get_string(kept.back(), "date"), date_before(0));
  // The dropped entry took the only old level with it.
  EXPECT_FALSE(check({}, "GOLD 2", 12).as_object().contains("level_gained"));
}

TEST_F(CheckHistory, DamagedFileIsKeptAsBackupBeforeTheNewHistory) {
  for (const char* damaged :
       {"[{\"date\": \"2026-03-01T10:00:00\", ", "{\"entries\": []}", "[\"\xff\xfe\"]", ""}) {
    common::write_file_atomic(history_path(), damaged);
    EXPECT_TRUE(check({"a"}, "GOLD 2", 1).is_null());
    EXPECT_EQ(common::read_file(history_backup_path()), damaged);
    ASSERT_EQ(_load_history().size(), 1u);
  }
}

TEST_F(CheckHistory, UncomparableLastEntryKeepsTheEarlierOnes) {
  json::object dated = entry(5 * DAY_US, {"a"}, "GOLD 1", 3);
  dated["puuid"] = ME;
  json::array history{dated, json::object{{"rank", "GOLD 2"}, {"puuid", ME}}};
  ASSERT_TRUE(_save_history(history));
  EXPECT_TRUE(check({"a"}, "GOLD 2", 4).is_null());
  const json::array kept = _load_history();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(json_equal(kept[0], history[0]));
  EXPECT_TRUE(json_equal(kept[1], history[1]));
  EXPECT_FALSE(fs::exists(history_backup_path()));
}

TEST_F(CheckHistory, NoBackupNoOverwriteAndUnwritableHistoryIsSilent) {
  // A backup that cannot be written leaves the damaged file alone.
  common::write_file_atomic(history_path(), "not json");
  fs::create_directories(history_backup_path() / "in-the-way");
  EXPECT_TRUE(check({"a"}, "GOLD 2", 1).is_null());
  EXPECT_EQ(history_text(), "not json");

  // A data folder that is a file: nothing is written, the comparison still comes back.
  fs::remove_all(common::data_dir());
  common::write_file_atomic(home.home / "placeholder", "x");
  fs::rename(home.home / "placeholder", common::data_dir());
  EXPECT_TRUE(check({"a"}, "GOLD 2", 1).is_null());
  EXPECT_FALSE(_save_history(json::array{}));
  EXPECT_TRUE(_load_history().empty());
}

TEST_F(CheckHistory, EachAccountIsComparedOnlyWithItsOwnChecks) {
  EXPECT_TRUE(check({"a", "b"}, "GOLD 1", 10, ME, 4000).is_null());
  // A second account on the same machine, a day later, with a bigger locker: its first check,
  // never a comparison with the first account's skins and rank.
  common::set_now_for_testing(NOW_US + 1 * DAY_US);
  json::array many;
  for (int i = 0; i < 366; ++i) many.push_back(json::value("x" + std::to_string(i)));
  EXPECT_TRUE(check(many, "PLATINUM 3", 80, OTHER, 90000).is_null());
  // Back on the first account: compared with its own check two days ago, not the other's.
  common::set_now_for_testing(NOW_US + 2 * DAY_US);
  EXPECT_TRUE(json_equal(check({"a", "b", "c"}, "GOLD 2", 11, ME, 5000),
                         parse_json(R"({"days_ago": 2, "new_skins": 1, "rank_before": "GOLD 1",
                                        "rank_after": "GOLD 2"})")));
  common::set_now_for_testing(NOW_US + 3 * DAY_US);
  EXPECT_TRUE(json_equal(check(many, "PLATINUM 3", 80, OTHER, 91000),
                         parse_json(R"({"days_ago": 2, "new_skins": 0,
                                        "rank_before": "PLATINUM 3", "rank_after": "PLATINUM 3"})")));

  EXPECT_TRUE(json_equal(value_history(ME), parse_json(R"([
      {"date": "2026-03-07T09:05:00.123456", "total_value_vp": 4000},
      {"date": "2026-03-09T09:05:00.123456", "total_value_vp": 5000}])")));
  EXPECT_EQ(value_history(OTHER).size(), 2u);
  EXPECT_TRUE(value_history("unknown").empty());
}

TEST_F(CheckHistory, EntriesFromBeforeAccountsBelongToTheFirstAccountThatReadsThem) {
  // A history of the previous version: no puuid, no value; the second entry has no level key.
  ASSERT_TRUE(_save_history(json::array{
      entry(5 * DAY_US, {"a"}, "GOLD 1", 30),
      json::object{
          {"date", date_before(2 * DAY_US)}, {"skin_ids", json::array{"a"}}, {"rank", "GOLD 1"}}}));
  EXPECT_TRUE(json_equal(check({"a", "b"}, "GOLD 2", 33, ME),
                         parse_json(R"({"days_ago": 2, "new_skins": 1, "rank_before": "GOLD 1",
                                        "rank_after": "GOLD 2", "level_gained": 3,
                                        "level_span_days": 5, "levels_per_week": 4.2})")));
  // Stamped with the account's puuid after account_level (at the end without one); nothing
  // else of the old entries changes.
  const std::string text = history_text();
  EXPECT_EQ(text.substr(0, text.find("}, {") + 1),
            "[{\"date\": \"" + date_before(5 * DAY_US) +
                R"(", "skin_ids": ["a"], "rank": "GOLD 1", "account_level": 30, )"
                R"("puuid": "a1b2c3d4-0000-4000-8000-000000000001"})");
  EXPECT_TRUE(json_equal(_load_history()[1], parse_json(R"({"date": ")" + date_before(2 * DAY_US) +
                                                        R"(", "skin_ids": ["a"], "rank": "GOLD 1",
      "puuid": "a1b2c3d4-0000-4000-8000-000000000001"})")));
  // The next account finds none of them its own.
  EXPECT_TRUE(check({"a"}, "GOLD 1", 1, OTHER).is_null());
  EXPECT_EQ(account_entries(_load_history(), OTHER).size(), 1u);
  EXPECT_EQ(account_entries(_load_history(), ME).size(), 3u);
}

TEST_F(CheckHistory, SixtyChecksPerAccount) {
  json::array history;
  for (int i = 0; i < 5; ++i) {
    json::object other = history_entry({}, "GOLD 2", 1, OTHER, 0, NOW_US - (80 - i) * DAY_US);
    history.push_back(std::move(other));
  }
  for (int i = 0; i < 60; ++i) {
    history.push_back(history_entry({}, "GOLD 2", 1, ME, i, NOW_US - (70 - i) * DAY_US));
  }
  ASSERT_TRUE(_save_history(history));
  check({}, "GOLD 2", 2, ME);
  const json::array kept = _load_history();
  ASSERT_EQ(kept.size(), 65u);
  EXPECT_EQ(account_entries(kept, ME).size(), 60u);
  // The other account's older checks are not what makes room; this account's oldest is.
  EXPECT_EQ(common::get_string(kept[0], "puuid"), OTHER);
  EXPECT_EQ(common::get_int(account_entries(kept, ME)[0], "total_value_vp"), 1);
  check({}, "GOLD 2", 2, OTHER);
  EXPECT_EQ(account_entries(_load_history(), OTHER).size(), 6u);
}

TEST_F(CheckHistory, UnreadableEntriesAreSkippedWithAWarningAndKept) {
  const json::array history{history_entry({"a"}, "GOLD 1", 5, ME, 0, NOW_US - 2 * DAY_US),
                            json::value(7), json::object{{"puuid", 12}},
                            history_entry({"z"}, "GOLD 3", 5, OTHER, 0, NOW_US - DAY_US)};
  std::vector<std::string> lines;
  EXPECT_EQ(account_entries(history, ME, [&](std::string_view l) { lines.emplace_back(l); }).size(),
            1u);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "  Warnung: Eintrag 2 der Check-Historie ist unlesbar und wird übersprungen.",
                "  Warnung: Eintrag 3 der Check-Historie ist unlesbar und wird übersprungen."}));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(account_entries(history, ME).size(), 1u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // no writer, no warning

  // The check itself prints them on standard output, one line each.
  ASSERT_TRUE(_save_history(history));
  ::testing::internal::CaptureStdout();
  const json::value comparison = check({"a"}, "GOLD 1", 5, ME);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "  Warnung: Eintrag 2 der Check-Historie ist unlesbar und wird übersprungen.\n"
            "  Warnung: Eintrag 3 der Check-Historie ist unlesbar und wird übersprungen.\n");
  EXPECT_TRUE(
      json_equal(comparison, parse_json(R"({"days_ago": 2, "new_skins": 0, "rank_before": "GOLD 1",
                                        "rank_after": "GOLD 1"})")));
  const json::array kept = _load_history();
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_TRUE(json_equal(kept[1], history[1]));
  EXPECT_TRUE(json_equal(kept[2], history[2]));
}

TEST_F(CheckHistory, ForgettingAnAccountRemovesOnlyItsStampedEntries) {
  EXPECT_FALSE(remove_account_from_history(ME));  // no file
  const json::array history{entry(3 * DAY_US, {"old"}, "GOLD 1", 3),
                            history_entry({"a"}, "GOLD 1", 5, ME, 0, NOW_US - 2 * DAY_US),
                            history_entry({"z"}, "GOLD 3", 5, OTHER, 0, NOW_US - DAY_US)};
  ASSERT_TRUE(_save_history(history));
  const std::string before = history_text();
  EXPECT_EQ(remove_account_from_history(ME), before);
  EXPECT_TRUE(json_equal(_load_history(), json::array{history[0], history[2]}));
  EXPECT_FALSE(remove_account_from_history(ME));
  common::write_file_atomic(history_path(), "[broken");
  EXPECT_FALSE(remove_account_from_history(OTHER));
  EXPECT_EQ(history_text(), "[broken");
}

}  // namespace
}  // namespace export_inventory
