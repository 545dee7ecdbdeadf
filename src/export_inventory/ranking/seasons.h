#pragma once
// Seasons, the leaderboard place and the account age estimate.
//
// The content service lists episodes and acts but not which act belongs to which episode: an act
// belongs to the episode in whose time span it starts. The game offers no query for a player's
// own leaderboard place, so the search jumps to the first place of the player's tier and reads a
// few pages of 200 around it. It offers no creation date either, so the account age is estimated
// from the acts played in.
//
// Pure pieces take the parsed answers; the readers (taking the client session) never throw.

#include <array>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "client/session.h"
#include "common/output_line.h"

namespace export_inventory {

// Season identifiers in no particular order.
using season_id_set = std::set<std::string, std::less<>>;

inline constexpr int64_t LEADERBOARD_PAGE_SIZE = 200;

// The start of time for an episode without start ("9999" sorts after every year-first date).
inline constexpr std::string_view END_OF_TIME = "9999";

// True when a season `Name`, trimmed, is an episode name: "EPISODE" with optional white space and
// digits, or "V" and digits, ignoring letter case ("EPISODE 1", "Episode9", "v25"; not "V 25").
bool is_episode_name(std::string_view name);

// True when a tier name names a leaderboard tier: it contains "Immortal" or "Radiant", ignoring
// letter case (the catalogue writes "IMMORTAL 2"). An empty name is not one.
bool is_leaderboard_tier(std::string_view tier_name);

// --- pure pieces -------------------------------------------------------------------------------

// The acts of episode `episode_index` (from 1) of the content answer, plus the episode's own ID.
// Episodes are the `Seasons` entries whose `Type` is "episode" in any case and whose `Name` is an
// episode name, ordered by `StartTime` as text (missing: "9999"; stable). An act (`Type` "act" in
// any case) belongs when its `StartTime` (missing: "") is at or after the episode's start and
// before the next episode's start ("9999" after the last). An index beyond the episodes (or below
// 1) gives the empty set. Throws std::runtime_error when a counted act or the episode lacks a text
// `ID`, or the next episode lacks a text `StartTime`.
season_id_set episode_season_ids_from(const boost::json::value& content, int64_t episode_index);

// The `ID` of the first `Seasons` entry whose `Type` is exactly "act" (case-sensitive) and whose
// `IsActive` is true; nullopt when there is none or it has no text `ID`.
std::optional<std::string> current_act_id_from(const boost::json::value& content);

// The index the player's tier starts at: `tierDetails[<tier>].startingIndex` of the probe answer;
// 0 when the tier is null or not listed, or the entry lacks the index.
int64_t leaderboard_start_index(const boost::json::value& probe, std::optional<int64_t> tier_num);

// The `startIndex` of the six pages read around start index `s`, in reading order:
// s, max(s-200, 0), s+200, max(s-400, 0), s+400, s+600 (coinciding ones are read again).
std::array<int64_t, 6> leaderboard_page_starts(int64_t s);

// Reads one leaderboard page (size 200) at a start index; throws on a request failure.
using leaderboard_page_reader = std::function<boost::json::value(int64_t start_index)>;

// The search after the probe: the pages of leaderboard_page_starts() in order until one lists
// `puuid`. Found: {eligible: true, found: true, rank: leaderboardRank, total_players: the probe's
// totalPlayers, rr: rankedRating, or `current_rr` when the entry lacks it}. Not found, or a page
// that fails (the reader throws) or is malformed: {eligible: true, found: false}, and no further
// page is read. Never throws.
boost::json::object leaderboard_position_from(const boost::json::value& probe,
                                              const leaderboard_page_reader& read_page,
                                              std::string_view puuid,
                                              std::optional<int64_t> current_tier_num,
                                              std::optional<int64_t> current_rr);

// The seasons the player played ranked in: the keys of
// `QueueSkills.competitive.SeasonalInfoBySeasonID` whose entry has `NumberOfWins` +
// `NumberOfGames` > 0 (missing or null: 0). Throws std::runtime_error when the answer is not an
// object, a level of the path is neither an object nor null, a season entry is not an object, or a
// count is present but not a number.
season_id_set played_season_ids_from(const boost::json::value& rank_data);

// The account age record {season_count, is_og, is_wannabe_og}: the number of played seasons, and
// whether the act set of the first (second) episode is not empty and shares an identifier with
// them.
boost::json::object account_age_from(const season_id_set& played, const season_id_set& episode_1,
                                     const season_id_set& episode_2);

// --- reads -------------------------------------------------------------------------------------

// GET /content-service/v3/content of the shared-content service (10 s), then
// episode_season_ids_from(). Never throws. A failed request writes the line
// "  [Episode-Erkennung] Anfrage fehlgeschlagen (evtl. falscher Shard '<region>'): <error>", an
// unexpected format "  [Episode-Erkennung] Unerwartetes Antwortformat: <error>" to `out`; both
// give the empty set.
season_id_set get_episode_season_ids(const client::session& session, int64_t episode_index,
                                     const common::line_writer& out = common::print_line);

// The active act of the content service; nullopt on any failure. Never throws.
std::optional<std::string> get_current_act_id(const client::session& session);

// The leaderboard record. Not a leaderboard tier (is_leaderboard_tier): {eligible: false} without
// any request. No active act: {eligible: true, found: false}. Else a probe (startIndex 0, size 1)
// and leaderboard_position_from() with pages of 200, all GET
// /mmr/v1/leaderboards/affinity/<region>/queue/competitive/season/<act> (10 s). A failed probe
// gives {eligible: true, found: false}. Never throws.
boost::json::object get_leaderboard_position(const client::session& session,
                                             std::string_view tier_name,
                                             std::optional<int64_t> current_tier_num,
                                             std::optional<int64_t> current_rr);

// The rank data (GET /mmr/v1/players/{puuid}, 10 s), then the acts of episodes 1 and 2 (two
// content requests), then account_age_from(). A failed or malformed rank data read gives the
// empty object; a failed episode lookup only leaves its flag false. Diagnostic lines of the
// episode lookups go to `out`. Never throws.
boost::json::object get_account_age_estimate(const client::session& session,
                                             const common::line_writer& out = common::print_line);

}  // namespace export_inventory
