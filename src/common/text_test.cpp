/*
 * Pins down the text helpers at their edges: digit counts around a group boundary, the smallest
 * int64_t, text of white space alone, and empty fields.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupThousands, GermanDots) {
  struct row {
    int64_t n;
    const char* expected;
  };
  const row rows[] = {{0, "0"},
                      {999, "999"},
                      {1000, "1.000"},
                      {12345, "12.345"},
                      {1234567, "1.234.567"},
                      {-1000, "-1.000"},
                      {INT64_MIN, "-9.223.372.036.854.775.808"}};
  for (const auto& r : rows) EXPECT_EQ(common::group_thousands_de(r.n), r.expected);
}

TEST(TextHelpers, TrimLowerSplit) {
  EXPECT_EQ(common::trim("  \t eu \r\n"), "eu");
  EXPECT_EQ(common::trim(" \n "), "");
  // "Ä" lies outside A to Z, so its bytes stay as they are.
  EXPECT_EQ(common::to_lower_ascii("EU-West Ä"), "eu-west Ä");
  EXPECT_EQ(common::split("a:b::c", ':'), (std::vector<std::string>{"a", "b", "", "c"}));
  // Splitting empty text gives one empty field, not an empty list.
  EXPECT_EQ(common::split("", ':'), (std::vector<std::string>{""}));
}

}  // namespace
