#pragma once
// The current play session: the newest stored match and every earlier match that started at
// most three hours before the match after it, with flags for tilt and for a long session.
//
// Thread safety: works on its argument only and may run concurrently.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>

namespace zelvo_coach {

// Largest gap between the starts of two consecutive matches of one session: 3 hours.
inline constexpr int64_t SESSION_GAP_MS = 10'800'000;

// The session record {count, wins, losses, tilt, warn, pips} of the stored match records
// `matches`, or null when there are none.
//
// The records are ordered by `_played_at`, newest first (stable; an absent or null start counts
// as 0 and sorts last). The session starts with the newest match; going back, each match joins
// while its start lies 0 to SESSION_GAP_MS (inclusive) before the start of the match that
// joined last. The current time plays no part. `tilt`: at least four matches, neither of the
// two newest won and at least one of the two oldest won. `warn`: six or more matches. `pips`:
// "W"/"L" per session match, newest first. A record without `won` counts as lost. Never throws.
boost::json::value _session(const boost::json::array& matches);

}  // namespace zelvo_coach
