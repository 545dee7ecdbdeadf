#include "export_inventory/ranking/check_history.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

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
      json::object{{"skin_ids", json::array{"A"}}},                    // no date
      json::object{{"date", "2026-03-05T10:00:00Z"}},                  // zone
      json::object{{"date", "2026-03-05T10:00:00+01:00"}},             // zone
      json::object{{"date", "05.03.2026"}},                            // another form
      json::object{{"date", 1772874300}},                              // not a text
      json::object{{"date", date_before(DAY_US)}, {"skin_ids", "A"}},  // ids not a list
      json::value("not an entry")};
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
      history_entry({"b", "a"}, "GOLD 2", 42, NOW_US - 123456 - 3 * DAY_US);
  EXPECT_EQ(common::get_string(at_zero, "date"), "2026-03-04T09:05:00");
  EXPECT_EQ(common::get_string(history_entry({}, "GOLD 2", 42, NOW_US), "date"),
            "2026-03-07T09:05:00.123456");
  EXPECT_TRUE(json_equal(compare(json::array{at_zero}, {"a"}),
                         parse_json(R"({"days_ago": 3, "new_skins": 0, "rank_before": "GOLD 2",
                                        "rank_after": "GOLD 2"})")));
}

TEST_F(CheckHistory, FirstCheckWritesOneLineUtf8AndTheNextComparesWithIt) {
  EXPECT_FALSE(fs::exists(history_path()));
  EXPECT_TRUE(get_previous_check_comparison({"b", "a", "b", "ä"}, "Gold – Stufe 2", 42).is_null());
  EXPECT_EQ(history_text(),
            R"([{"date": "2026-03-07T09:05:00.123456", "skin_ids": ["a", "b", "b", "ä"], )"
            R"("rank": "Gold – Stufe 2", "account_level": 42}])");

  common::set_now_for_testing(NOW_US + 4 * DAY_US);
  const json::value second = get_previous_check_comparison({"a", "c"}, "GOLD 3", 45);
  EXPECT_TRUE(json_equal(second, parse_json(R"({"days_ago": 4, "new_skins": 1,
      "rank_before": "Gold – Stufe 2", "rank_after": "GOLD 3", "level_gained": 3,
      "level_span_days": 4, "levels_per_week": 5.2})")));
  const json::value stored = parse_json(history_text());
  ASSERT_EQ(stored.as_array().size(), 2u);
  EXPECT_EQ(common::get_string(stored.as_array()[1], "date"), "2026-03-11T09:05:00.123456");
  EXPECT_TRUE(json_equal(stored.as_array()[1].at("account_level"), json::value(45)));
  // Without a level the entry stores null.
  get_previous_check_comparison({}, "GOLD 3");
  EXPECT_TRUE(_load_history().back().as_object().at("account_level").is_null());
}

TEST_F(CheckHistory, KeepsTheNewestSixtyChecks) {
  json::array history;
  for (int i = 0; i < 60; ++i) {
    history.push_back(entry((70 - i) * DAY_US, {}, "GOLD 2", i == 0 ? json::value(1) : nullptr));
  }
  ASSERT_TRUE(_save_history(history));
  // The first entry is the oldest with a level: 70 days, 1 -> 11.
  const json::value comparison = get_previous_check_comparison({}, "GOLD 2", 11);
  EXPECT_TRUE(json_equal(comparison.at("level_span_days"), json::value(70)));
  const json::array kept = _load_history();
  ASSERT_EQ(kept.size(), 60u);
  EXPECT_EQ(common::get_string(kept.front(), "date"), date_before(69 * DAY_US));
  EXPECT_EQ(common::get_string(kept.back(), "date"), date_before(0));
  // The dropped entry took the only old level with it.
  EXPECT_FALSE(
      get_previous_check_comparison({}, "GOLD 2", 12).as_object().contains("level_gained"));
}

TEST_F(CheckHistory, DamagedFileIsKeptAsBackupBeforeTheNewHistory) {
  for (const char* damaged :
       {"[{\"date\": \"2026-03-01T10:00:00\", ", "{\"entries\": []}", "[\"\xff\xfe\"]", ""}) {
    common::write_file_atomic(history_path(), damaged);
    EXPECT_TRUE(get_previous_check_comparison({"a"}, "GOLD 2", 1).is_null());
    EXPECT_EQ(common::read_file(history_backup_path()), damaged);
    ASSERT_EQ(_load_history().size(), 1u);
  }
}

TEST_F(CheckHistory, UncomparableLastEntryKeepsTheEarlierOnes) {
  json::array history{entry(5 * DAY_US, {"a"}, "GOLD 1", 3), json::object{{"rank", "GOLD 2"}}};
  ASSERT_TRUE(_save_history(history));
  EXPECT_TRUE(get_previous_check_comparison({"a"}, "GOLD 2", 4).is_null());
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
  EXPECT_TRUE(get_previous_check_comparison({"a"}, "GOLD 2", 1).is_null());
  EXPECT_EQ(history_text(), "not json");

  // A data folder that is a file: nothing is written, the comparison still comes back.
  fs::remove_all(common::data_dir());
  common::write_file_atomic(home.home / "placeholder", "x");
  fs::rename(home.home / "placeholder", common::data_dir());
  EXPECT_TRUE(get_previous_check_comparison({"a"}, "GOLD 2", 1).is_null());
  EXPECT_FALSE(_save_history(json::array{}));
  EXPECT_TRUE(_load_history().empty());
}

}  // namespace
}  // namespace export_inventory
