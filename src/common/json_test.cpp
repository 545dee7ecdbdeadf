#include "common/json.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Parsed during static initialisation, before main, and read by several tests, so it stays const.
// "big" is the largest uint64_t and does not fit int64_t; "neg" shows which way fractions are cut.
const common::json::value DOC = common::parse_json(R"({
  "s": "text", "n": 42, "big": 18446744073709551615, "d": 2.75, "b": true,
  "nul": null, "o": {"k": 1}, "a": [1, 2], "neg": -3.9
})");

TEST(JsonReaders, AbsentNullOrWrongTypeGiveDefault) {
  EXPECT_EQ(common::get_string(DOC, "s"), "text");
  EXPECT_EQ(common::get_string(DOC, "nul", "dflt"), "dflt");
  EXPECT_EQ(common::get_string(DOC, "missing", "dflt"), "dflt");
  EXPECT_EQ(common::get_string(DOC, "n", "dflt"), "dflt");
  EXPECT_EQ(common::get_int(DOC, "n"), 42);
  EXPECT_EQ(common::get_int(DOC, "neg"), -3);    // truncated toward zero
  EXPECT_EQ(common::get_int(DOC, "big", 7), 7);  // does not fit
  EXPECT_EQ(common::get_int(DOC, "s", 5), 5);
  EXPECT_EQ(common::get_double(DOC, "n"), 42.0);
  EXPECT_EQ(common::get_double(DOC, "nul", 1.5), 1.5);
  EXPECT_TRUE(common::get_bool(DOC, "b"));
  // The member is 42, not a boolean, so true is the default coming back. A default of false would
  // also tell a conversion apart, but true would not.
  EXPECT_TRUE(common::get_bool(DOC, "n", true));
  EXPECT_EQ(common::get_object(DOC, "o").size(), 1u);
  // "a" is an array with two elements; asked for as an object it yields the shared empty object.
  EXPECT_TRUE(common::get_object(DOC, "a").empty());
  EXPECT_EQ(common::get_array(DOC, "a").size(), 2u);
  EXPECT_TRUE(common::get_array(DOC, "nul").empty());
  // Reading from something that is not an object is not an error for the lenient readers.
  EXPECT_EQ(common::get_int(common::json::value(3), "x", 9), 9);
}

TEST(JsonReaders, StrictReadersNameTheField) {
  EXPECT_EQ(common::require_string(DOC, "s"), "text");
  EXPECT_EQ(common::require_int(DOC, "n"), 42);
  EXPECT_EQ(common::require_array(DOC, "a").size(), 2u);
  try {
    common::require_string(DOC, "nul");
    FAIL() << "null accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "field 'nul' is missing");
  }
  EXPECT_THROW(common::require_int(DOC, "s"), std::runtime_error);
  EXPECT_THROW(common::require_text(DOC, "n"), std::runtime_error);
  EXPECT_THROW(common::require_object(DOC, "a"), std::runtime_error);
  // Unlike the lenient readers, the strict ones refuse a record that is not an object.
  EXPECT_THROW(common::require_string(common::json::value(1), "b"), std::runtime_error);
}

TEST(JsonParse, RejectsInvalidText) {
  // Covers empty and unfinished text, trailing characters, a NaN literal, a trailing comma and
  // single quotes; both parse functions must refuse all of them.
  for (const char* bad : {"", "{", "{\"a\": 1} x", "NaN", "[1,]", "{'a': 1}"}) {
    EXPECT_THROW(common::parse_json(bad), std::runtime_error) << bad;
    EXPECT_FALSE(common::try_parse_json(bad).has_value()) << bad;
  }
  // Blanks around the value are legal JSON and do not count as trailing garbage.
  EXPECT_TRUE(common::try_parse_json(" [1] ").has_value());
}

}  // namespace

namespace {

TEST(JsonReaders, ObjectsAreReadInPlace) {
  const common::json::object& obj = DOC.as_object();
  // The reference points into the object itself, not into a temporary copy.
  EXPECT_EQ(&common::get_array(obj, "a"), &DOC.as_object().at("a").as_array());
  EXPECT_EQ(&common::require_object(obj, "o"), &DOC.as_object().at("o").as_object());
  EXPECT_EQ(common::get_string(obj, "s"), "text");
  // Equal data pointers show that the view refers to the stored characters.
  EXPECT_EQ(common::require_text(obj, "s").data(), DOC.as_object().at("s").as_string().data());
  EXPECT_EQ(common::get_int(obj, "nul", 4), 4);
}

}  // namespace
