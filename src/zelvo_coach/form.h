#pragma once
// The recent form of the player: the five newest stored matches judged as a hot streak, a tilt
// or stable, with a short German note and one W/L pip per match.
//
// Thread safety: works on its argument only and may run concurrently.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace zelvo_coach {

// The form record {status, color, note, pips, sample} of the stored match records `matches`
// (newest first). The form window is the first five records (fewer when there are fewer).
// With n matches in the window and `wins` of them won:
//   "HOT STREAK" (GOOD) when n >= 3, the newest was won and wins >= max(3, n - 1);
//   "TILT" (BAD) when n >= 3, the newest was lost and wins <= n - max(3, n - 1);
//   "STABIL" (OK) otherwise, so always with fewer than three matches.
// The note reads "letzte 5 Spiele: 4W / 1L" from three matches on, and
// "aus 1 gesammelten Match · ab ~5 Spielen wird der Trend (Hot Streak / Tilt) aussagekräftig"
// ("Matches" for any n but 1) below. A record without `won` (or not an object) counts as lost.
// Never throws.
boost::json::object _form(const boost::json::array& matches);

}  // namespace zelvo_coach
