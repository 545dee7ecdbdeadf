/*
 * Checks conversion, formatting, parsing and the settable clock under explicitly chosen zones.
 * Zone and clock are both process-wide state, so TearDown sets UTC and releases the clock after
 * each test, and nothing leaks into the next one.
 */
#include "common/local_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "support/test_support.h"

namespace {

// Every test here fixes the zone, so results never depend on the machine's.
class LocalTime : public ::testing::Test {
 protected:
  // Changing TZ alone is not enough: localtime_r need not look at the variable again, so tzset has
  // to follow.
  void set_zone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  void TearDown() override {
    set_zone("UTC");
    common::set_now_for_testing(std::nullopt);
  }
};

TEST_F(LocalTime, FormatsInUtc) {
  set_zone("UTC");
  // 2026-03-07 09:05:00.123456 UTC, a Saturday.
  const int64_t us = 1772874300123456;
  auto t = common::to_local_us(us);
  EXPECT_EQ(common::format_date_de(t), "07.03.2026");
  EXPECT_EQ(common::format_date_key(t), "2026-03-07");
  EXPECT_EQ(common::format_datetime_de(t), "07.03.2026, 09:05");
  EXPECT_EQ(common::format_iso_local(t), "2026-03-07T09:05:00.123456");
  EXPECT_EQ(t.weekday, 5);
  EXPECT_EQ(t.hour, 9);
  t.microsecond = 0;
  EXPECT_EQ(common::format_iso_local(t), "2026-03-07T09:05:00");
  EXPECT_EQ(common::format_date_de(common::to_local_ms(1741338000000)), "07.03.2025");
}

// Milliseconds are split before they are scaled, so absurd start times from a document cannot
// overflow (caught by UBSan otherwise); negative ones keep their fraction positive.
TEST_F(LocalTime, MillisecondsAtTheEdgesOfTheRange) {
  // -1 ms splits into second -1 and 999 ms, so the second shown is 59.
  EXPECT_EQ(common::to_local_ms(-1).microsecond, 999000);
  EXPECT_EQ(common::to_local_ms(-1).second, 59);
  EXPECT_EQ(common::to_local_ms(INT64_MAX).microsecond, 807000);
  // INT64_MIN ends in 808, and the positive remainder is 1000 - 808 = 192 ms; INT64_MAX simply
  // ends in 807.
  EXPECT_EQ(common::to_local_ms(INT64_MIN).microsecond, 192000);
}

TEST_F(LocalTime, FollowsTheLocalZone) {
  set_zone("Europe/Berlin");
  // 23:30 UTC on Sunday 2025-03-09 is 00:30 on Monday in Berlin (CET, +1).
  auto t = common::to_local_ms(1741563000000);
  EXPECT_EQ(common::format_date_key(t), "2025-03-10");
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.weekday, 0);
  // Summer time: +2.
  EXPECT_EQ(common::to_local_ms(1751328000000).hour, 2);  // 2025-07-01 00:00 UTC
}

TEST_F(LocalTime, IsoRoundTrip) {
  set_zone("Europe/Berlin");
  for (const char* text :
       {"2026-03-07T09:05:00.123456", "2026-03-07T09:05:00", "2024-02-29T23:59:59.000001"}) {
    auto t = common::parse_iso_local(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(common::format_iso_local(*t), text);
    // The way through mktime and back must cancel the Berlin offset exactly.
    EXPECT_EQ(common::format_iso_local(common::to_local_us(common::local_to_epoch_us(*t))), text);
  }
  auto short_fraction = common::parse_iso_local("2026-03-07 09:05:00.5");
  ASSERT_TRUE(short_fraction);
  EXPECT_EQ(short_fraction->microsecond, 500000);
  EXPECT_EQ(short_fraction->weekday, 5);
  // Each text breaks one rule, among them length, month range, leap year, hour 24, the count of
  // fraction digits and the separators. The trailing Z is refused because the parser takes local
  // times without a zone.
  for (const char* bad :
       {"", "2026-03-07", "2026-13-01T00:00:00", "2025-02-29T00:00:00", "2026-03-07T24:00:00",
        "2026-03-07T09:05:00.", "2026-03-07T09:05:00.1234567", "2026-03-07T09:05:00Z",
        "2026/03/07T09:05:00"}) {
    EXPECT_FALSE(common::parse_iso_local(bad)) << bad;
  }
}

TEST_F(LocalTime, SettableClock) {
  common::set_now_for_testing(1772874300123456);
  EXPECT_EQ(common::now_us(), 1772874300123456);
  EXPECT_EQ(common::now_ms(), 1772874300123);
  common::set_now_for_testing(std::nullopt);
  // Holds only while the machine's clock is past the instant fixed above.
  EXPECT_GT(common::now_ms(), 1772874300123);
}

}  // namespace
