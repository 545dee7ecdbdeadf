/*
 * Checks how a version text becomes a sequence of numbers and how two such sequences compare, the
 * comparison check_for_update() uses to tell whether a version is newer.
 */
#include "client/update_check.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using client::_version_tuple;
using seq = std::vector<int64_t>;

TEST(VersionTuple, PartsCountAsNumbersOrZero) {
  struct row {
    const char* text;
    seq expected;
  };
  // Blanks around a part are dropped, but one inside it, as in "1 0", makes the whole part 0, as
  // does a sign without digits.
  const row rows[] = {
      {"2.1", {2, 1}},
      {"1.10", {1, 10}},
      {"2.1.0", {2, 1, 0}},
      {"v2.2", {0, 2}},
      {"1a.3", {0, 3}},
      {" 2 . +3 .-1", {2, 3, -1}},
      {"", {0}},
      {"2..1", {2, 0, 1}},
      {"+.-", {0, 0}},
      {"1 0.2", {0, 2}},
      {"007.08", {7, 8}},
      {"99999999999999999999999.1", {std::numeric_limits<int64_t>::max(), 1}},
  };
  for (const auto& r : rows) EXPECT_EQ(_version_tuple(r.text), r.expected) << '"' << r.text << '"';
}

TEST(VersionTuple, ComparesWithoutPadding) {
  EXPECT_GT(_version_tuple("2.10"), _version_tuple("2.1"));
  // {2, 1} is the beginning of {2, 1, 0} and therefore smaller; a missing part does not count as
  // 0.
  EXPECT_GT(_version_tuple("2.1.0"), _version_tuple("2.1"));
  EXPECT_LT(_version_tuple("2.0.9"), _version_tuple("2.1"));
  EXPECT_LT(_version_tuple("v2.2"), _version_tuple("2.1"));
}

}  // namespace
