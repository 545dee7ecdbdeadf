#include "zelvo_coach/play_session.h"

#include <algorithm>
#include <vector>

#include "common/json.h"

namespace zelvo_coach {

namespace json = boost::json;

namespace {

// Whether `older` started more than SESSION_GAP_MS before `newer` (newer >= older), without
// overflowing on absurd start values of opposite signs.
bool gap_too_long(int64_t newer, int64_t older) {
  if (older >= 0 || newer < 0) return newer - older > SESSION_GAP_MS;
  return newer > SESSION_GAP_MS + older;
}

}  // namespace

json::value _session(const json::array& matches) {
  if (matches.empty()) return nullptr;

  struct start {
    int64_t at;
    bool won;
  };
  std::vector<start> order;
  order.reserve(matches.size());
  for (const json::value& m : matches) {
    order.push_back({common::get_int(m, "_played_at", 0), common::get_bool(m, "won")});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const start& a, const start& b) { return a.at > b.at; });

  size_t count = 1;
  while (count < order.size()) {
    // Sorted newest first, so the difference is never negative; only a gap above three hours
    // between two consecutive matches ends the session.
    if (gap_too_long(order[count - 1].at, order[count].at)) break;
    ++count;
  }

  json::array pips;
  int64_t wins = 0;
  for (size_t i = 0; i < count; ++i) {
    pips.emplace_back(order[i].won ? "W" : "L");
    if (order[i].won) ++wins;
  }
  const bool tilt = count >= 4 && !order[0].won && !order[1].won &&
                    (order[count - 1].won || order[count - 2].won);

  json::object session;
  session["count"] = static_cast<int64_t>(count);
  session["wins"] = wins;
  session["losses"] = static_cast<int64_t>(count) - wins;
  session["tilt"] = tilt;
  session["warn"] = count >= 6;
  session["pips"] = std::move(pips);
  return session;
}

}  // namespace zelvo_coach
