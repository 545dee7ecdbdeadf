#include "zelvo_coach/sync.h"

#include <exception>
#include <optional>

#include "client/region_message.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "common/text.h"
#include "zelvo_analytics/match_document.h"

namespace zelvo_coach {

namespace json = boost::json;

namespace {

// The stored document of a row, or nullopt when it is missing or cannot be read back.
std::optional<json::value> stored_document(const std::string& raw) {
  if (raw.empty()) return std::nullopt;
  std::optional<std::string> text = zlib_decompress(raw);
  if (!text) return std::nullopt;
  return common::try_parse_json(*text);
}

// Whether a downloaded document is the match asked for. Its row is filed under the document's
// own matchInfo.matchId, so a document naming another id would replace that match's row.
bool is_match(const json::value& doc, std::string_view match_id) {
  const json::value* info = common::find_field(doc, "matchInfo");
  return info && common::get_string(*info, "matchId") == match_id;
}

std::string match_detail_path(std::string_view match_id) {
  return "/match-details/v1/matches/" + client::path_segment(match_id);
}

}  // namespace

std::vector<match_ref> _fetch_match_ids(const client::session& session, int count) {
  std::vector<match_ref> refs;
  try {
    std::string path = "/match-history/v1/history/" + client::path_segment(session.puuid()) +
                       "?startIndex=0&endIndex=" + std::to_string(count);
    json::value answer = session.pd_get(path, MATCH_HISTORY_TIMEOUT_S);
    if (!answer.is_object()) return refs;
    for (const json::value& entry : common::get_array(answer, "History")) {
      if (!entry.is_object()) break;
      std::string id = common::get_string(entry, "MatchID");
      if (id.empty()) continue;
      refs.push_back({std::move(id), common::get_int(entry, "GameStartTime", 0),
                      common::to_lower_ascii(common::get_string(entry, "QueueID"))});
    }
  } catch (const common::RequestError& failure) {
    client::throw_if_wrong_region(failure, session);  // the first read: a 404 is the wrong region
  } catch (const std::exception&) {
    // Without the list there is simply nothing new this time.
  }
  return refs;
}

json::value _fetch_match_detail(const client::session& session, std::string_view match_id) {
  return session.pd_get(match_detail_path(match_id), MATCH_DETAIL_TIMEOUT_S);
}

namespace {

// The analysed rows of the listed matches not in `known`, at most `max_new`, in the list's order.
// The documents are asked for at once, as many as could still be stored (the session bounds the
// requests in flight); one that fails or is skipped makes room for the next in the list.
std::vector<match_row> download_new_matches(const client::session& session,
                                            const std::unordered_set<std::string>& known,
                                            int64_t max_new) {
  std::vector<match_ref> candidates;
  for (match_ref& ref : _fetch_match_ids(session)) {
    if (!known.contains(ref.match_id)) candidates.push_back(std::move(ref));
  }
  std::vector<match_row> fresh;
  std::size_t started = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (static_cast<int64_t>(fresh.size()) >= max_new) break;
    const std::size_t wanted = i + static_cast<std::size_t>(max_new) - fresh.size();
    for (; started < candidates.size() && started < wanted; ++started) {
      session.read_ahead_pd(match_detail_path(candidates[started].match_id),
                            MATCH_DETAIL_TIMEOUT_S);
    }
    const std::string& match_id = candidates[i].match_id;
    json::value doc;
    try {
      doc = _fetch_match_detail(session, match_id);
    } catch (const std::exception&) {
      continue;  // not stored, so the next synchronisation asks again
    }
    // Another match's document is skipped like a failed download.
    if (!is_match(doc, match_id)) continue;
    try {
      if (std::optional<match_row> row = _summarize(doc, session.puuid()))
        fresh.push_back(std::move(*row));
    } catch (const zelvo_analytics::match_document_error&) {
      // One unreadable document must not stop every later synchronisation while it stays in
      // the list: it is not stored, and asked for again next time.
    }
  }
  return fresh;
}

}  // namespace

int64_t _migrate_old_matches(sqlite_connection& con, const client::session& session, int64_t cap) {
  const std::string& puuid = session.puuid();
  struct old_row {
    std::string match_id;
    std::string raw;
  };
  std::vector<old_row> rows;
  {
    sqlite_statement q(con,
                       "SELECT match_id, raw FROM matches "
                       "WHERE puuid = ? AND (version IS NULL OR version < ?)");
    q.bind(1, puuid).bind(2, ANALYSIS_VERSION);
    while (q.step()) rows.push_back({q.column_text(0), q.column_blob(1)});
  }

  // Every document is had and analysed first; the write lock is taken only for the writes at
  // the end, so another synchronisation never waits for this one's downloads.
  std::vector<match_row> redone;
  std::vector<std::string> given_up;
  for (const old_row& row : rows) {
    if (static_cast<int64_t>(redone.size()) >= cap) break;
    std::optional<json::value> doc = stored_document(row.raw);
    if (!doc) {
      try {
        doc = _fetch_match_detail(session, row.match_id);
        if (!is_match(*doc, row.match_id)) doc.reset();  // cannot be had, as a failure
      } catch (const std::exception&) {
        doc.reset();
      }
    }
    if (doc) {
      try {
        if (std::optional<match_row> fresh = _summarize(*doc, puuid))
          redone.push_back(std::move(*fresh));
        continue;
      } catch (const zelvo_analytics::match_document_error&) {
        // A document the analysis cannot read would stop the migration at this row at every
        // synchronisation; it is given up like a document that cannot be had.
      }
    }
    // Nothing to analyse from: keep the old figures and stop asking for this match.
    given_up.push_back(row.match_id);
  }

  for (const match_row& row : redone) _store_row(con, row);
  for (const std::string& match_id : given_up) {
    sqlite_statement give_up(con, "UPDATE matches SET version = ? WHERE match_id = ?");
    give_up.bind(1, ANALYSIS_VERSION).bind(2, match_id);
    con.begin_write();
    give_up.step();
  }
  con.commit();
  return static_cast<int64_t>(redone.size());
}

sync_result sync_matches(std::string_view region, int64_t max_new) {
  const client::session session = client::start_session(region, {}, client::riot_id_order::last);
  sync_result result;
  result.puuid = session.puuid();
  result.riot_id = session.riot_id();

  sqlite_connection con = _db();
  std::unordered_set<std::string> known = _known_ids(con, result.puuid);

  // The new matches are downloaded and analysed before the write lock is taken: a second
  // synchronisation (another process on the same file) then waits only for the writes, never
  // for this one's downloads, which can take far longer than a writer waits for the lock.
  std::vector<match_row> fresh = download_new_matches(session, known, max_new);
  // All of them or none: a database failure ends the call with the rows uncommitted.
  for (const match_row& row : fresh) _store_row(con, row);
  con.commit();
  result.new_matches = static_cast<int64_t>(fresh.size());

  try {
    _migrate_old_matches(con, session);
  } catch (const std::exception&) {
    // The old rows keep their version and are tried again next time.
    con.rollback();
  }

  result.total = _count_matches(con, result.puuid);
  return result;
}

}  // namespace zelvo_coach
