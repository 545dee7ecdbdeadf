#include "common/json_writer.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <limits>

#include "common/json.h"

namespace {

// The rows sit on both sides of the switch to exponent form: 0.0001 and 1e15 are written out,
// 7.5e-05 and 1e16 are not. Whole numbers keep ".0", so they still read as doubles.
TEST(FormatDouble, PythonLayout) {
  struct row {
    double x;
    const char* expected;
  };
  const row rows[] = {
      {70.0, "70.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.0001, "0.0001"},
      {7.5e-05, "7.5e-05"},
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {123456789.125, "123456789.125"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {-2.5, "-2.5"},
      {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},
      {12.3, "12.3"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& r : rows) EXPECT_EQ(common::format_double(r.x), r.expected) << r.expected;
}

TEST(JsonWriter, CompactSeparatorsAndKeyOrder) {
  boost::json::object o;
  o["b"] = 1;
  o["a"] = boost::json::array{1, 2.5, "x", nullptr, true};
  o["e"] = boost::json::object{};
  o["f"] = boost::json::array{};
  EXPECT_EQ(common::to_json_compact(o),
            R"({"b": 1, "a": [1, 2.5, "x", null, true], "e": {}, "f": []})");
}

// format_double spells these values NaN and Infinity, which JSON does not know, so the writer has
// to put null in their place. The parse at the end confirms that the result is valid JSON.
TEST(JsonWriter, NonFiniteNumbersBecomeNull) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  boost::json::object o;
  o["a"] = nan;
  o["b"] = boost::json::array{inf, -inf, 1.5};
  const std::string text = common::to_json_compact(o);
  EXPECT_EQ(text, R"({"a": null, "b": [null, null, 1.5]})");
  EXPECT_EQ(common::to_json(o, {2, false}),
            "{\n  \"a\": null,\n  \"b\": [\n    null,\n    null,\n    1.5\n  ]\n}");
  EXPECT_NO_THROW((void)boost::json::parse(text));
}

TEST(JsonWriter, IndentedByTwo) {
  boost::json::object inner;
  inner["x"] = 70.0;
  boost::json::object o;
  o["list"] = boost::json::array{1, inner};
  // Empty containers stay on one line even when indenting.
  o["empty"] = boost::json::array{};
  EXPECT_EQ(common::to_json(o, {2, false}),
            "{\n  \"list\": [\n    1,\n    {\n      \"x\": 70.0\n    }\n  ],\n  \"empty\": []\n}");
}

TEST(JsonWriter, StringEscapes) {
  struct row {
    const char* input;
    bool ascii;
    const char* expected;
  };
  const row rows[] = {
      {"quote\" back\\ nl\n tab\t", true, R"("quote\" back\\ nl\n tab\t")"},
      {"\x01\x1f", true, R"("\u0001\u001f")"},
      {"Rarität", true, R"("Rarit\u00e4t")"},
      {"Rarität", false, "\"Rarität\""},
      {"en–dash Ø", true, R"("en\u2013dash \u00d8")"},
      {"\xF0\x9F\x98\x80", true, R"("\ud83d\ude00")"},  // U+1F600 as a surrogate pair
      {"\xF0\x9F\x98\x80", false, "\"\xF0\x9F\x98\x80\""},
      {"bad \xFF byte", true, R"("bad \ufffd byte")"},
      {"/slash", true, R"("/slash")"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(common::to_json(boost::json::value(r.input), {-1, r.ascii}), r.expected) << r.input;
  }
}

TEST(JsonWriter, RoundTripsThroughParser) {
  // The text must already be in the writer's own form, such as the two-digit exponent and
  // lower-case hex, or the comparison fails.
  const char* text = R"({"a": [1, -2, 3.25, 1e-07], "b": {"c": "\u00fc\ud83d\ude00"}, "d": false})";
  auto v = common::parse_json(text);
  EXPECT_EQ(common::to_json_compact(v), text);
}

}  // namespace
