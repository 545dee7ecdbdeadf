#include "zelvo_coach/form.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json.h"
#include "support/test_support.h"
#include "zelvo_coach/evaluation.h"

namespace zelvo_coach {
namespace {

namespace json = boost::json;

// Records from a pip string, newest first: "LWWWW" is a loss followed by four older wins.
json::array results(std::string_view pips) {
  json::array out;
  for (char c : pips) out.push_back(json::object{{"won", c == 'W'}});
  return out;
}

TEST(coach_form, status_colour_and_note_by_window) {
  struct form_case {
    const char* pips;
    const char* status;
    std::string_view color;
    const char* note;
  };
  const std::string short_note =
      " · ab ~5 Spielen wird der Trend (Hot Streak / Tilt) aussagekräftig";
  const form_case cases[] = {
      {"", "STABIL", OK, "aus 0 gesammelten Matches"},
      {"W", "STABIL", OK, "aus 1 gesammelten Match"},
      {"WW", "STABIL", OK, "aus 2 gesammelten Matches"},
      {"WWW", "HOT STREAK", GOOD, "letzte 3 Spiele: 3W / 0L"},
      {"WWL", "STABIL", OK, "letzte 3 Spiele: 2W / 1L"},
      {"LLL", "TILT", BAD, "letzte 3 Spiele: 0W / 3L"},
      {"WLWW", "HOT STREAK", GOOD, "letzte 4 Spiele: 3W / 1L"},
      {"LWLL", "TILT", BAD, "letzte 4 Spiele: 1W / 3L"},
      {"LWWL", "STABIL", OK, "letzte 4 Spiele: 2W / 2L"},
      // Four wins, but the newest match was lost: the direction is not a hot streak.
      {"LWWWW", "STABIL", OK, "letzte 5 Spiele: 4W / 1L"},
      {"WWWWL", "HOT STREAK", GOOD, "letzte 5 Spiele: 4W / 1L"},
      {"LLWLL", "TILT", BAD, "letzte 5 Spiele: 1W / 4L"},
      {"WLLLL", "STABIL", OK, "letzte 5 Spiele: 1W / 4L"},
      {"LLWWL", "STABIL", OK, "letzte 5 Spiele: 2W / 3L"},
      // Only the five newest matches count.
      {"WWWWLLLLLL", "HOT STREAK", GOOD, "letzte 5 Spiele: 4W / 1L"},
  };
  for (const form_case& c : cases) {
    SCOPED_TRACE(c.pips);
    json::object f = _form(results(c.pips));
    EXPECT_EQ(f["status"], c.status);
    EXPECT_EQ(common::string_of(f["color"]), c.color);
    std::string note = c.note;
    if (std::string_view(c.pips).size() <= 2) note += short_note;
    EXPECT_EQ(common::string_of(f["note"]), note);
  }
}

TEST(coach_form, record_keys_pips_and_sample) {
  json::array matches = results("LWWWWW");
  matches[1].as_object().erase("won");  // a record without a result counts as lost
  EXPECT_TRUE(test_support::json_equal(_form(matches), common::parse_json(R"({"status": "STABIL",
              "color": "#E8C93C", "note": "letzte 5 Spiele: 3W / 2L",
              "pips": ["L", "L", "W", "W", "W"], "sample": 5})")));
}

}  // namespace
}  // namespace zelvo_coach
