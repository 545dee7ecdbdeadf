#include "client/session.h"

#include "client/service_urls.h"
#include "common/errors.h"

namespace client {

void check_region(std::string_view region) {
  bool letters = !region.empty();
  for (char c : region) {
    letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  }
  if (!letters) {
    throw common::UserError("Unbekannte Region „" + std::string(region) +
                            "“. Wähle eine dieser Regionen: " + KNOWN_REGIONS + ".");
  }
}

session::session(std::string region, token_record tokens, std::string riot_id,
                 std::string client_version, std::optional<std::string> detected_region)
    : region_(std::move(region)),
      tokens_(std::move(tokens)),
      riot_id_(std::move(riot_id)),
      client_version_(std::move(client_version)),
      detected_region_(std::move(detected_region)),
      headers_(build_headers(region_, tokens_, client_version_)) {}

std::string session::shard() const { return shard_of(region_); }

boost::json::value session::send(http_request req) const {
  req.headers.insert(req.headers.begin(), headers_.begin(), headers_.end());
  // The header set carries the tokens; a redirect must never take them to another host.
  req.follow_redirects = false;
  return SESSION().request_json(req);
}

boost::json::value session::pd_get(std::string_view path_and_query, long timeout_s) const {
  http_request req;
  req.url = pd_base_url(region_) + std::string(path_and_query);
  req.timeout_s = timeout_s;
  return send(std::move(req));
}

boost::json::value session::pd_post(std::string_view path_and_query, std::string json_body,
                                    long timeout_s) const {
  http_request req;
  req.method = "POST";
  req.url = pd_base_url(region_) + std::string(path_and_query);
  req.headers.emplace_back("Content-Type", "application/json");
  req.body = std::move(json_body);
  req.timeout_s = timeout_s;
  return send(std::move(req));
}

boost::json::value session::shared_get(std::string_view path_and_query, long timeout_s) const {
  http_request req;
  req.url = shared_base_url(region_) + std::string(path_and_query);
  req.timeout_s = timeout_s;
  return send(std::move(req));
}

session start_session(std::string_view region, const common::progress_callback& progress,
                      riot_id_order order) {
  check_region(region);
  common::report(progress, "Lese lokale Client-Daten...");
  lock_record lock = read_lockfile();
  token_record tokens = get_local_tokens(lock);

  std::string riot_id;
  if (order == riot_id_order::after_tokens) {
    common::report(progress, "Lese Riot-Benutzername aus...");
    riot_id = get_riot_id(lock);
  }

  common::report(progress, "Hole aktuelle Client-Version...");
  // The services refuse a version other than the running game's, and the catalogue's lags
  // behind a new patch for hours to days: the game's own comes first.
  external_session running = get_external_session(lock);
  std::string client_version = running.version ? *running.version : get_client_version();
  if (order == riot_id_order::last) riot_id = get_riot_id(lock);
  return session(std::string(region), std::move(tokens), std::move(riot_id),
                 std::move(client_version), std::move(running.region));
}

std::optional<std::string> detect_client_region() {
  try {
    return get_external_session(read_lockfile()).region;
  } catch (const std::exception&) {
    return std::nullopt;  // no client running, or a lockfile it left behind unreadable
  }
}

}  // namespace client
