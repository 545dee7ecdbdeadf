#pragma once
// The lists the player-data service answers page by page. A world file holds the whole list; the
// emulator slices it by the request's query, as the real service would.
//
//   match history         "History", startIndex / endIndex (exclusive) / queue; the answer's
//                         BeginIndex, EndIndex and Total are set (Total: entries after the queue
//                         filter)
//   competitive updates   "Matches", startIndex / endIndex / queue
//   leaderboard           "Players", startIndex / size / query (gameName contains the text,
//                         ignoring ASCII case)
// endIndex defaults to startIndex + 20, size to 200; queue compares with each entry's "QueueID".

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emulator {

enum class paged_list { match_history, competitive_updates, leaderboard };

inline constexpr int64_t DEFAULT_PAGE_LENGTH = 20;
inline constexpr int64_t DEFAULT_LEADERBOARD_SIZE = 200;

// Which paged list a player-data path is, from its segments below /pd/<shard>/ (e.g.
// {"match-history", "v1", "history", "<puuid>"}); nullopt for every other path.
std::optional<paged_list> paged_list_of(const std::vector<std::string>& segments);

// The answer for one page: the members of `doc` in their order, the list replaced by the slice
// (and for the match history BeginIndex/EndIndex/Total set, added at the end when missing).
// A missing list counts as empty. Throws std::invalid_argument when startIndex, endIndex or size
// is not a whole number of 0 or more.
boost::json::object page(const boost::json::object& doc, paged_list kind, std::string_view query);

}  // namespace emulator
