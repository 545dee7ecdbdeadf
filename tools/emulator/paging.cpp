/*
 * Recognises which request paths return a list and cuts the stored document down to what the query
 * asks for. paged_list_of() picks the kind from the path segments; page() then filters the
 * entries, counts the survivors and copies the requested range into a new object, leaving the
 * stored one untouched. Filtering must come before slicing, because indices and totals refer to
 * the filtered list.
 */
#include "emulator/paging.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "common/json.h"
#include "common/text.h"
#include "net/http_message.h"

namespace emulator {

namespace {

// An absent parameter gives `def`, but one that is present must be a complete non-negative number:
// "", "-1" and "5x" all throw.
int64_t query_index(std::string_view query, std::string_view key, int64_t def) {
  auto v = net::query_param(query, key);
  if (!v.found) return def;
  int64_t n = 0;
  const char* end = v.value.data() + v.value.size();
  auto [p, ec] = std::from_chars(v.value.data(), end, n);
  if (ec != std::errc() || p != end || n < 0) {
    throw std::invalid_argument("invalid " + std::string(key) + ": \"" + v.value + "\"");
  }
  return n;
}

// Copies the half-open range [begin, end), clamped to the list. With 5 items, 3 to 10 yields items
// 3 and 4; a start at or past the end yields an empty array.
boost::json::array slice(const std::vector<const boost::json::value*>& items, int64_t begin,
                         int64_t end) {
  boost::json::array out;
  int64_t n = static_cast<int64_t>(items.size());
  for (int64_t i = std::min(begin, n); i < std::min(end, n); ++i) out.push_back(*items[i]);
  return out;
}

}  // namespace

std::optional<paged_list> paged_list_of(const std::vector<std::string>& s) {
  if (s.size() == 4 && s[0] == "match-history" && s[1] == "v1" && s[2] == "history") {
    return paged_list::match_history;
  }
  if (s.size() == 5 && s[0] == "mmr" && s[1] == "v1" && s[2] == "players" &&
      s[4] == "competitiveupdates") {
    return paged_list::competitive_updates;
  }
  if (s.size() >= 3 && s[0] == "mmr" && s[1] == "v1" && s[2] == "leaderboards") {
    return paged_list::leaderboard;
  }
  return std::nullopt;
}

boost::json::object page(const boost::json::object& doc, paged_list kind, std::string_view query) {
  const char* list_key = kind == paged_list::match_history         ? "History"
                         : kind == paged_list::competitive_updates ? "Matches"
                                                                   : "Players";
  int64_t begin = query_index(query, "startIndex", 0);
  // Saturating, so that absurd numbers in a query cannot overflow.
  auto plus = [](int64_t a, int64_t b) {
    // `a` is never negative here, so max - a cannot overflow, whereas testing a + b directly
    // could.
    return b > std::numeric_limits<int64_t>::max() - a ? std::numeric_limits<int64_t>::max()
                                                       : a + b;
  };
  // The leaderboard is asked for by count, the others by an exclusive end index.
  int64_t end = kind == paged_list::leaderboard
                    ? plus(begin, query_index(query, "size", DEFAULT_LEADERBOARD_SIZE))
                    : query_index(query, "endIndex", plus(begin, DEFAULT_PAGE_LENGTH));

  auto queue = net::query_param(query, "queue");
  auto text = net::query_param(query, "query");
  std::string needle = common::to_lower_ascii(text.value);

  // Static, so the reference bound below stays valid when the list is missing or not an array.
  static const boost::json::array NO_ENTRIES;
  const boost::json::value* list = doc.if_contains(list_key);
  const boost::json::array& entries = list && list->is_array() ? list->get_array() : NO_ENTRIES;
  // Pointers into `doc` avoid copying entries that the slice will drop.
  std::vector<const boost::json::value*> kept;
  for (const auto& item : entries) {
    if (kind != paged_list::leaderboard && queue.found && !queue.value.empty() &&
        common::get_string(item, "QueueID") != queue.value) {
      continue;
    }
    if (kind == paged_list::leaderboard && text.found && !text.value.empty() &&
        common::to_lower_ascii(common::get_string(item, "gameName")).find(needle) ==
            std::string::npos) {
      continue;
    }
    kept.push_back(&item);
  }
  // Counted after filtering: if 12 of 30 matches fit the queue, indices 10 to 20 return 2 entries
  // with EndIndex 12 and Total 12.
  int64_t total = static_cast<int64_t>(kept.size());

  boost::json::object out;
  bool has_list = false, has_begin = false, has_end = false, has_total = false;
  // Walking the stored members keeps their order and passes unrelated ones through unchanged.
  for (const auto& member : doc) {
    std::string_view key = member.key();
    if (key == list_key) {
      out[key] = slice(kept, begin, end);
      has_list = true;
    } else if (kind == paged_list::match_history && key == "BeginIndex") {
      out[key] = begin;
      has_begin = true;
    } else if (kind == paged_list::match_history && key == "EndIndex") {
      out[key] = std::min(end, total);
      has_end = true;
    } else if (kind == paged_list::match_history && key == "Total") {
      out[key] = total;
      has_total = true;
    } else {
      out[key] = member.value();
    }
  }
  // Members the stored document lacked are appended, so a history answer carries all three
  // counters.
  if (kind == paged_list::match_history) {
    if (!has_begin) out["BeginIndex"] = begin;
    if (!has_end) out["EndIndex"] = std::min(end, total);
    if (!has_total) out["Total"] = total;
  }
  if (!has_list) out[list_key] = slice(kept, begin, end);
  return out;
}

}  // namespace emulator
