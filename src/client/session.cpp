#include "client/session.h"

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/errors.h"

namespace client {

// Starting from !region.empty() makes an empty region fail, and one wrong character keeps
// `letters` false for the rest. KNOWN_REGIONS only serves the message: "xx" passes, while "eu1"
// throws.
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
      headers_(build_headers(region_, tokens_, client_version_)),
      // Enough threads for every service's places at once.
      ahead_(std::make_shared<read_ahead>(3 * static_cast<std::size_t>(max_in_flight()))) {}

namespace {

// Whatever else differs, two requests with the same key are the same request.
std::string ahead_key(const http_request& req) {
  std::string key = req.method + " " + req.url + " " + std::to_string(req.timeout_s);
  if (req.body) key += " " + *req.body;
  return key;
}

// A GET of `url`, before the header set is added.
http_request get_request(std::string url, long timeout_s) {
  http_request req;
  req.url = std::move(url);
  req.timeout_s = timeout_s;
  return req;
}

// The request as it goes out: the header set first, and no redirect followed, since the header
// set carries the tokens and a redirect must never take them to another host.
http_request with_tokens(http_request req, const header_list& tokens) {
  req.headers.insert(req.headers.begin(), tokens.begin(), tokens.end());
  req.follow_redirects = false;
  return req;
}

boost::json::value send_now(const http_request& req, const std::string& service) {
  service_slot place(service);
  return SESSION().request_json(req);
}

}  // namespace

http_request session::pd_request(std::string_view path_and_query, long timeout_s) const {
  return get_request(pd_base_url(region_) + std::string(path_and_query), timeout_s);
}

http_request session::pd_post_request(std::string_view path_and_query, std::string json_body,
                                      long timeout_s) const {
  http_request req = pd_request(path_and_query, timeout_s);
  req.method = "POST";
  req.headers.emplace_back("Content-Type", "application/json");
  req.body = std::move(json_body);
  return req;
}

http_request session::shared_request(std::string_view path_and_query, long timeout_s) const {
  return get_request(shared_base_url(region_) + std::string(path_and_query), timeout_s);
}

boost::json::value session::send(http_request req, const std::string& service) const {
  if (std::optional<boost::json::value> ahead = ahead_->take(ahead_key(req))) {
    return std::move(*ahead);
  }
  return send_now(with_tokens(std::move(req), headers_), service);
}

void session::start_ahead(http_request req, std::string service) const {
  if (!ahead_->enabled()) return;
  std::string key = ahead_key(req);
  ahead_->start(key, [req = with_tokens(std::move(req), headers_), service = std::move(service)] {
    return send_now(req, service);
  });
}

boost::json::value session::pd_get(std::string_view path_and_query, long timeout_s) const {
  return send(pd_request(path_and_query, timeout_s), pd_base_url(region_));
}

boost::json::value session::pd_post(std::string_view path_and_query, std::string json_body,
                                    long timeout_s) const {
  return send(pd_post_request(path_and_query, std::move(json_body), timeout_s),
              pd_base_url(region_));
}

boost::json::value session::shared_get(std::string_view path_and_query, long timeout_s) const {
  return send(shared_request(path_and_query, timeout_s), shared_base_url(region_));
}

void session::read_ahead_pd(std::string_view path_and_query, long timeout_s) const {
  start_ahead(pd_request(path_and_query, timeout_s), pd_base_url(region_));
}

void session::read_ahead_pd_then(
    std::string_view path_and_query, long timeout_s,
    std::function<void(const boost::json::value&, const pd_starter&)> then) const {
  if (!ahead_->enabled()) return;
  http_request req = pd_request(path_and_query, timeout_s);
  const std::string key = ahead_key(req);
  req = with_tokens(std::move(req), headers_);
  // The reads run on the read-ahead's own workers (or a taker while it lives), so the raw
  // pointer never outlives it; the session itself may be a copy that is gone by then.
  ahead_->start(key, [ahead = ahead_.get(), req = std::move(req), base = pd_base_url(region_),
                      headers = headers_, then = std::move(then)] {
    boost::json::value answer = send_now(req, base);
    const pd_starter start = [&](std::string_view path, long timeout) {
      http_request next = get_request(base + std::string(path), timeout);
      std::string next_key = ahead_key(next);
      ahead->start(next_key, [next = with_tokens(std::move(next), headers), base] {
        return send_now(next, base);
      });
    };
    try {
      then(answer, start);
    } catch (const std::exception&) {
      // Fewer reads ahead; each is still read when its stage asks.
    }
    return answer;
  });
}

bool session::is_read_ahead_pd(std::string_view path_and_query, long timeout_s) const {
  return ahead_->started(ahead_key(pd_request(path_and_query, timeout_s)));
}

void session::read_ahead_pd_post(std::string_view path_and_query, std::string json_body,
                                 long timeout_s) const {
  start_ahead(pd_post_request(path_and_query, std::move(json_body), timeout_s),
              pd_base_url(region_));
}

void session::read_ahead_shared(std::string_view path_and_query, long timeout_s) const {
  start_ahead(shared_request(path_and_query, timeout_s), shared_base_url(region_));
}

void session::read_ahead_catalogue(const std::string& url, const std::string& cache_key) const {
  if (!ahead_->enabled() || _cache_is_fresh(cache_key)) return;
  ahead_->start(catalogue_ahead_key(cache_key),
                [url, cache_key] { return _cached_get_json(url, cache_key); });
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
  external_session running = get_external_session(lock);
  std::string client_version = services_version(running);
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
