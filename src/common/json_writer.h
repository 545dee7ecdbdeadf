#pragma once
// The one JSON writer. Boost.JSON's serialize() is never used for output: it prints 70.0 as
// 7E1, while the files and pages expect Python's layout.
//
//   compact:  {"a": 1, "b": [1, 2]}        (", " and ": " separators)
//   indent 2: {\n  "a": 1,\n  "b": [\n    1\n  ]\n}   (empty containers stay "{}" / "[]")
// Doubles are written in shortest round-trip form with Python's layout (70.0, 0.0001, 7.5e-05,
// 1e+16). NaN and infinities are written as null: no JSON reader (the browser's JSON.parse
// least of all) accepts NaN or Infinity, and no record should hold them. Integers are written
// plainly.

#include <boost/json/value.hpp>
#include <string>

namespace common {

struct json_style {
  int indent = -1;           // -1: compact on one line; n >= 0: pretty with n blanks per level
  bool ensure_ascii = true;  // true: non-ASCII as \uXXXX (surrogate pairs); false: raw UTF-8
};

void write_json(std::string& out, const boost::json::value& v, const json_style& style = {});
std::string to_json(const boost::json::value& v, const json_style& style = {});

// Compact, ASCII-only: the form of cache files and bridge messages.
inline std::string to_json_compact(const boost::json::value& v) { return to_json(v, {-1, true}); }
// Indented by 2, UTF-8 kept: the form of files written for the player.
inline std::string to_json_pretty(const boost::json::value& v) { return to_json(v, {2, false}); }

// A double in shortest round-trip form with Python's layout (see above), for texts; NaN and
// infinities as NaN, Infinity, -Infinity (the JSON writer writes null for them instead).
std::string format_double(double x);

}  // namespace common
