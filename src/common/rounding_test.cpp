/*
 * Checks the rounding, percentage and one-decimal text helpers against exact expected results. The
 * larger tests walk a table of inputs and stream the input into the failure message, so a failing
 * row can be told from its neighbours. Doubles are compared with EXPECT_EQ, without a tolerance,
 * so a result must be the very double that the expected literal denotes.
 */
#include "common/rounding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

TEST(Rounding, WholeNumbersTieToEven) {
  struct row {
    double x;
    int64_t expected;
  };
  const row rows[] = {{12.5, 12}, {13.5, 14}, {37.5, 38},  {2.5, 2},    {0.5, 0},  {1.5, 2},
                      {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {7.0, 7}};
  for (const auto& r : rows) EXPECT_EQ(common::round_int(r.x), r.expected) << r.x;
}

// The stored double decides, not the literal as written: 2.675 and 1.005 are stored slightly below
// the half and go down. 1e20 has no fraction to round and must come back unchanged.
TEST(Rounding, DecimalsOnTheExactBinaryValue) {
  struct row {
    double x;
    int decimals;
    double expected;
  };
  const row rows[] = {
      {0.35, 1, 0.3},                    // stored as 0.34999...
      {6.25, 1, 6.2},                    // exact, ties to even
      {2.25, 1, 2.2},   {6.35, 1, 6.3},  // 6.35 is stored as 6.3499...
      {0.45, 1, 0.5},                    // stored as 0.4500000000000000111
      {2.675, 2, 2.67}, {1.005, 2, 1.0},      {12.5, 0, 12.0},     {70.0, 1, 70.0},
      {-6.25, 1, -6.2}, {33.333333, 1, 33.3}, {66.66666, 1, 66.7}, {1e20, 1, 1e20},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(common::round_to(r.x, r.decimals), r.expected) << r.x << " to " << r.decimals;
  }
}

TEST(Rounding, PercentIsAFractionBeforeRounding) {
  EXPECT_EQ(common::percent(1, 3), 33.3);
  EXPECT_EQ(common::percent(2, 3), 66.7);
  EXPECT_EQ(common::percent(1, 8), 12.5);
  // With no decimals, 12.5 is an exact tie and goes to the even 12.
  EXPECT_EQ(common::percent(1, 8, 0), 12.0);
  // A zero denominator must give 0.0, not infinity or NaN.
  EXPECT_EQ(common::percent(5, 0), 0.0);
  EXPECT_EQ(common::trunc_int(-2.7), -2);
  EXPECT_EQ(common::trunc_int(2.7), 2);
}

}  // namespace

namespace {

// Converting a double outside the int64_t range with a plain cast is undefined behaviour, so the
// limits are expected instead. -1e19 lies just below INT64_MIN, which is about -9.22e18.
TEST(Rounding, OutOfRangeSaturates) {
  EXPECT_EQ(common::round_int(1e300), INT64_MAX);
  EXPECT_EQ(common::round_int(-1e300), INT64_MIN);
  EXPECT_EQ(common::round_int(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(common::trunc_int(-1e19), INT64_MIN);
}

}  // namespace

namespace {

TEST(Rounding, OneDecimalTextIsLocaleFreeAndAlwaysShowsTheDigit) {
  struct {
    double x;
    const char* text;
  } cases[] = {
      {70.0, "70.0"},
      {6.25, "6.2"},
      {0.35, "0.3"},
      {12.25, "12.2"},
      {99.95, "100.0"},
      {-2.5, "-2.5"},
      {-0.04, "0.0"},
      {1234567.85, "1234567.9"},
      {1e301, "0.0"},
      {std::numeric_limits<double>::infinity(), "0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "0.0"},
  };
  // A locale with a decimal comma must not change the text.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const auto& c : cases) EXPECT_EQ(common::format_one_decimal(c.x), c.text) << c.x;
  // setlocale returns the name of the locale just set, or null when the system lacks it, so `old`
  // only tells whether the switch took place. Going back to "C" keeps the comma from later tests
  // in the same process.
  if (old) std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
