/*
 * Folds the five newest matches into pips and a win count in one pass, then derives status, colour
 * and note from those two figures and the newest result. The status rule and the note text both
 * hinge on three matches, so shorter samples stay stable and get the hint text.
 */
#include "zelvo_coach/form.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/json.h"
#include "zelvo_coach/evaluation.h"
#include "zelvo_coach/text_pools.h"

namespace zelvo_coach {

namespace json = boost::json;

namespace {
constexpr size_t FORM_WINDOW = 5;
}  // namespace

json::object _form(const json::array& matches) {
  const size_t n = std::min(matches.size(), FORM_WINDOW);
  json::array pips;
  int64_t wins = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool won = common::get_bool(matches[i], "won");
    pips.emplace_back(won ? "W" : "L");
    if (won) ++wins;
  }
  const auto sample = static_cast<int64_t>(n);
  // From three matches on, a streak needs all but one of the window (and at least three), the
  // newest match deciding its direction.
  const int64_t needed = std::max<int64_t>(3, sample - 1);
  // The size test comes first, so an empty array is not indexed.
  const bool newest_won = n > 0 && common::get_bool(matches[0], "won");

  std::string_view status = "STABIL";
  std::string_view color = OK;
  // With five matches `needed` is 4: WWWWL passes, while LWWWW has the wins but fails on its
  // newest match.
  if (sample >= 3 && newest_won && wins >= needed) {
    status = "HOT STREAK";
    color = GOOD;
  } else if (sample >= 3 && !newest_won && wins <= sample - needed) {
    // The mirrored bound is the number of wins a tilt still tolerates: 5 - 4 = 1 for five matches,
    // 3 - 3 = 0 for three.
    status = "TILT";
    color = BAD;
  }

  std::string note;
  if (sample <= 2) {
    note = fill_text(
        "aus {n} gesammelten {unit} · ab ~5 Spielen wird der Trend (Hot Streak / Tilt) "
        "aussagekräftig",
        {{"n", format_whole(sample)}, {"unit", sample == 1 ? "Match" : "Matches"}});
  } else {
    note = fill_text("letzte {n} Spiele: {wins}W / {losses}L",
                     {{"n", format_whole(sample)},
                      {"wins", format_whole(wins)},
                      {"losses", format_whole(sample - wins)}});
  }

  json::object form;
  form["status"] = status;
  form["color"] = color;
  form["note"] = std::move(note);
  form["pips"] = std::move(pips);
  form["sample"] = sample;
  return form;
}

}  // namespace zelvo_coach
