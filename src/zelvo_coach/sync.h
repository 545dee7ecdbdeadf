#pragma once
// Synchronising the match store with the player-data service: list the player's newest
// matches, download and analyse the ones not stored yet, and analyse rows of an older analysis
// version again from their stored documents.
//
// The requests go through the client session (the shared HTTP session with its retry policy and
// the header set), without any cache.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/session.h"
#include "zelvo_coach/match_store.h"

namespace zelvo_coach {

// Time-outs of the two player-data requests (seconds).
inline constexpr long MATCH_HISTORY_TIMEOUT_S = 15;
inline constexpr long MATCH_DETAIL_TIMEOUT_S = 25;

// One entry of the match-history list.
struct match_ref {
  std::string match_id;
  int64_t game_start = 0;  // GameStartTime, epoch milliseconds; 0 when absent
  std::string queue;       // QueueID lower-cased; "" when absent
};

// What one synchronisation did.
struct sync_result {
  int64_t new_matches = 0;  // rows stored newly by this call
  int64_t total = 0;        // rows stored for the player in all
  std::string puuid;        // the player's id (from the token record)
  std::string riot_id;      // "name#tag", "" when the client gives none
};

// The newest `count` matches of the session's player, in the order of the service's list:
// GET /match-history/v1/history/{puuid}?startIndex=0&endIndex={count}. Entries without a
// MatchID are skipped. Never throws: a failure ends the reading and returns what was read
// before it (nothing when the request itself failed).
std::vector<match_ref> _fetch_match_ids(const client::session& session, int count = 20);

// The match-details document: GET /match-details/v1/matches/{matchId}. Throws
// common::RequestError on a failed request (including a status of 400 or more and a body that
// is not JSON).
boost::json::value _fetch_match_detail(const client::session& session, std::string_view match_id);

// Analyses again, up to `cap` of them, the rows of `puuid` whose version is missing or below
// ANALYSIS_VERSION: from the stored document, or downloaded when there is none. A row whose
// document cannot be had (a download naming another match id counts as none), or cannot be analysed
// (zelvo_analytics::match_document_error), is set to the current version with its old analysis kept
// (it is not tried again, and does not count), so one bad row never blocks the others; a document
// without the player leaves the row as it was. Commits at the end and returns how many rows were
// analysed again. Throws sqlite_error without committing; the caller's connection then still holds
// the uncommitted changes, which closing it discards.
int64_t _migrate_old_matches(sqlite_connection& con, const client::session& session,
                             int64_t cap = 40);

// One synchronisation for the player signed in to the running client (region: lower-case
// region code). Stores at most `max_new` new matches of the 20 listed, then re-analyses old
// rows (at most 40; any failure there is ignored and its changes discarded). Both steps download
// and analyse first and then write in one short transaction, so a synchronisation in another
// process on the same file waits only for the writes (up to BUSY_TIMEOUT_MS), never for downloads.
// Throws common::UserError for an invalid region or when there is no lockfile, std::runtime_error
// for a malformed lockfile, common::RequestError when the tokens or the client version cannot be
// had; and, with none of this call's new rows kept, a database failure while storing a new match
// (sqlite_error) or of opening the store (std::filesystem::filesystem_error, sqlite_error).
// A failed history request or download is not a failure, and neither is a new document the
// analysis cannot read (zelvo_analytics::match_document_error) or one whose matchInfo.matchId is
// not the id asked for (it would replace that other match's row): those matches are not stored
// and are asked for again next time.
sync_result sync_matches(std::string_view region, int64_t max_new = 15);

}  // namespace zelvo_coach
