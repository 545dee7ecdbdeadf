#pragma once
// The client session: who the player is and how to reach their region's services. Both
// pipelines (the snapshot and the coach) start with start_session(), and every reader of the
// player-data and shared-content services reads through the session it returns.
//
// The tokens stay inside: the session has no text or JSON form, and its readers put the header
// set on the requests themselves. A session is immutable once started, so any number of threads
// may read through it at once.
//
// The session also holds its operation's reads started ahead (client/read_ahead.h): a pipeline
// starts the reads that need only the session, and each reader's pd_get/shared_get/pd_post (and
// the catalogue's cached reads on a thread inside read_ahead_scope()) takes the answer started
// for the same request instead of asking again. Copies share them; the last copy to go waits for
// the reads still running.

#include <boost/json/value.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/http_session.h"
#include "client/local_session.h"
#include "client/read_ahead.h"
#include "common/progress.h"

namespace client {

// The regions the player can choose from (shown on the page and at the command-line prompt).
inline constexpr const char* KNOWN_REGIONS = "eu, na, ap, kr, latam, br";

// Throws common::UserError with a German message unless `region` is one or more ASCII letters
// (every shard name is); the region becomes part of a host name, so nothing else may pass.
void check_region(std::string_view region);

class session {
 public:
  // For tests and for callers that already hold the pieces; start_session() is the usual way.
  session(std::string region, token_record tokens, std::string riot_id, std::string client_version,
          std::optional<std::string> detected_region = std::nullopt);

  const std::string& region() const { return region_; }
  const std::string& puuid() const { return tokens_.puuid; }
  const std::string& riot_id() const { return riot_id_; }
  const std::string& client_version() const { return client_version_; }
  // The region the running game was started for, when it tells one (external_session).
  const std::optional<std::string>& detected_region() const { return detected_region_; }

  // A GET of the player-data service (pd_base_url(region) + path_and_query) with the header set.
  // `path_and_query` begins with "/". A status of 400 or more, no connection, a time-out or a
  // body that is not JSON throws common::RequestError once the retry policy is spent.
  boost::json::value pd_get(std::string_view path_and_query, long timeout_s = 10) const;
  // POST with a JSON body (sent with Content-Type application/json). Same failures as pd_get.
  boost::json::value pd_post(std::string_view path_and_query, std::string json_body,
                             long timeout_s = 10) const;
  // A GET of the shared-content service. Same failures as pd_get.
  boost::json::value shared_get(std::string_view path_and_query, long timeout_s = 10) const;

  // Start the request that the call of the same name with the same arguments would send; that
  // call then takes its answer (or its failure). Never throw (except std::bad_alloc).
  void read_ahead_pd(std::string_view path_and_query, long timeout_s = 10) const;
  void read_ahead_pd_post(std::string_view path_and_query, std::string json_body,
                          long timeout_s = 10) const;
  void read_ahead_shared(std::string_view path_and_query, long timeout_s = 10) const;
  // Starts the GET as read_ahead_pd does; once its answer is there (before it can be taken),
  // `then` receives it together with a starter of further player-data reads ahead: the reads
  // that depend on that answer start at once, not when their stage asks. A `then` that throws
  // only starts fewer reads; the answer stays as it was.
  using pd_starter = std::function<void(std::string_view path_and_query, long timeout_s)>;
  void read_ahead_pd_then(
      std::string_view path_and_query, long timeout_s,
      std::function<void(const boost::json::value&, const pd_starter&)> then) const;
  // Whether a read of pd_get(path_and_query, timeout_s) was started and not taken yet.
  bool is_read_ahead_pd(std::string_view path_and_query, long timeout_s = 10) const;
  // Starts client::_cached_get_json(url, cache_key) unless its file is fresh (then there is
  // nothing to wait for); a cached read of `cache_key` within read_ahead_scope() takes it.
  void read_ahead_catalogue(const std::string& url, const std::string& cache_key) const;
  // Within the scope, the calling thread's cached catalogue reads take what was started here.
  read_ahead::scope read_ahead_scope() const { return read_ahead::scope(ahead_.get()); }

 private:
  http_request pd_request(std::string_view path_and_query, long timeout_s) const;
  http_request pd_post_request(std::string_view path_and_query, std::string json_body,
                               long timeout_s) const;
  http_request shared_request(std::string_view path_and_query, long timeout_s) const;
  // Takes the answer read ahead for `req`, or sends it now (within a place of `service`).
  boost::json::value send(http_request req, const std::string& service) const;
  void start_ahead(http_request req, std::string service) const;

  std::string region_;
  token_record tokens_;
  std::string riot_id_;
  std::string client_version_;
  std::optional<std::string> detected_region_;
  header_list headers_;
  std::shared_ptr<read_ahead> ahead_;
};

// When the Riot ID is read: the snapshot reads it right after the tokens, the coach last.
enum class riot_id_order { after_tokens, last };

// Checks the region (check_region), then reads the lockfile and the tokens, the Riot ID, the
// client version, and builds the header set. The client version and the detected region come from
// the running game (get_external_session); the catalogue's version (get_client_version) is read
// only when the game tells no version of the right form. `progress` receives "Lese lokale
// Client-Daten...", "Lese Riot-Benutzername aus..." and "Hole aktuelle Client-Version..." before
// their reads (with riot_id_order::last the Riot ID is read after the version, without a text of
// its own). Throws what the reads throw: common::UserError (bad region, no lockfile),
// common::RequestError, std::runtime_error.
session start_session(std::string_view region, const common::progress_callback& progress = {},
                      riot_id_order order = riot_id_order::after_tokens);

// The region the running game was started for: the lockfile, then get_external_session().
// nullopt when no client runs (no lockfile, an unreadable one) or it tells no region. Never throws
// (except std::bad_alloc).
std::optional<std::string> detect_client_region();

}  // namespace client
