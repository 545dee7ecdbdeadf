#include "client/http_session.h"

#include "client/address_guard.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "common/json.h"
#include "common/local_time.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/text.h"

namespace client {

namespace {

constexpr int MAX_RETRIES = 3;
constexpr long RETRIED_STATUSES[] = {429, 500, 502, 503, 504};
constexpr size_t BODY_EXCERPT_CHARS = 200;
// No pause longer than this, whatever a Retry-After header asks for.
constexpr double MAX_RETRY_PAUSE_S = 60;

bool is_retried_status(long status) {
  for (long s : RETRIED_STATUSES) {
    if (s == status) return true;
  }
  return false;
}

// Connection-level failures the policy retries as "connect" or "read" errors.
bool is_retried_transport_error(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return true;
    default:
      return false;
  }
}

// The answer's body, refused once it would grow past the size cap (returning a short count ends
// the transfer with CURLE_WRITE_ERROR).
struct body_sink {
  CURL* easy;
  std::string* body;
  size_t cap;
  byte_budget* budget;
  bool too_large = false;
  bool over_budget = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<body_sink*>(user);
  const size_t n = size * count;
  if (sink->body->size() + n > sink->cap) {
    sink->too_large = true;
    return 0;
  }
  if (sink->budget && !sink->budget->take(n)) {
    sink->over_budget = true;
    return 0;
  }
  if (sink->body->empty()) {
    // A declared length (within the cap) is room taken once, not grown into chunk by chunk.
    curl_off_t length = -1;
    if (curl_easy_getinfo(sink->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0 && static_cast<size_t>(length) <= sink->cap) {
      sink->body->reserve(static_cast<size_t>(length));
    }
  }
  sink->body->append(data, n);
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* headers = static_cast<header_list*>(user);
  std::string_view line(data, size * count);
  size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    headers->emplace_back(common::to_lower_ascii(common::trim(line.substr(0, colon))),
                          std::string(common::trim(line.substr(colon + 1))));
  } else if (common::starts_with(line, "HTTP/")) {
    headers->clear();  // a new answer (after a 100 Continue or a redirect) starts a new block
  }
  return size * count;
}

// "16 MiB" for whole mebibytes, else the bytes.
std::string describe_size(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The check of a public_only transfer, on every address it connects to. `refused` records the
// first address turned away, for the error text.
struct connect_guard {
  bool loopback_origin = false;  // this hop is the allowed loopback origin
  long loopback_port = 0;        // and this its port
  std::string refused;

  bool allows(const ip_address& address, std::optional<long> port) const {
    if (is_public_address(address)) return true;
    return loopback_origin && is_loopback_address(address) && (!port || *port == loopback_port);
  }
};

// A new connection: refused before any packet leaves when its address is not allowed (a host
// with several addresses then goes on with the next one).
curl_socket_t open_guarded_socket(void* user, curlsocktype purpose, curl_sockaddr* address) {
  auto* guard = static_cast<connect_guard*>(user);
  const std::optional<ip_address> ip = ip_address_of(&address->addr);
  if (purpose != CURLSOCKTYPE_IPCXN || !ip || !guard->allows(*ip, std::nullopt)) {
    if (guard->refused.empty()) guard->refused = ip ? "a local or reserved address" : "a socket";
    return CURL_SOCKET_BAD;
  }
  return socket(address->family, address->socktype, address->protocol);
}

// Every connection, new or reused, just before the request goes out: a kept connection that an
// earlier request opened to a local address is never reused for a guarded one.
int check_guarded_connection(void* user, char* primary_ip, char*, int primary_port, int) {
  auto* guard = static_cast<connect_guard*>(user);
  const std::optional<ip_address> ip = parse_ip_address(primary_ip ? primary_ip : "");
  if (!ip || !guard->allows(*ip, primary_port)) {
    if (guard->refused.empty()) guard->refused = "a local or reserved address";
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

// The request's headers as libcurl takes them; the caller frees the list.
curl_slist* request_headers(const http_request& req) {
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : req.headers) {
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  // libcurl would otherwise add "Expect: 100-continue" to larger POST bodies.
  return curl_slist_append(headers, "Expect:");
}

// Where the request goes and how long it may take; `headers` must outlive the transfer.
void set_request_options(CURL* easy, const http_request& req, const std::string& url,
                         curl_slist* headers) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // The time-out bounds the connection and, separately, every wait for answer data: a
  // transfer that moves no byte for that long is ended.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, req.timeout_s);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, req.timeout_s);
  if (const auto ms = timeout_override_ms()) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, *ms);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, *ms);
  }
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, req.verify_tls ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, req.verify_tls ? 2L : 0L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "valorant-zelvo/" ZELVO_VERSION);
}

// A guarded request checks every connection and leaves its redirects to the session; `guard`
// (when given) must outlive the transfer.
void set_guard_and_redirect_options(CURL* easy, const http_request& req, connect_guard* guard) {
  if (guard) {
    // The session follows a guarded request's redirects itself, hop by hop.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, open_guarded_socket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, guard);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, check_guarded_connection);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, guard);
  } else {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, req.follow_redirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  }
}

// Body and headers into `sink` and `resp`, the failure text into `errbuf`; all three must
// outlive the transfer.
void set_answer_options(CURL* easy, const http_request& req, body_sink& sink, http_response& resp,
                        char* errbuf) {
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.max_answer_bytes));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &resp.headers);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
}

void set_method_options(CURL* easy, const http_request& req) {
  if (req.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (req.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }
  // The size first: the copy takes that many bytes.
  const std::string& body = req.body ? *req.body : std::string();
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
}

// The status of a finished transfer and, when asked, where it redirects to.
void read_answer(CURL* easy, http_response& resp, std::string* location) {
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &resp.status);
  char* next = nullptr;
  if (location && curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next)
    *location = next;
}

// The error text of a failed transfer; an answer refused for its size becomes
// CURLE_FILESIZE_EXCEEDED, whichever way libcurl ended it. Returns the result to report.
CURLcode describe_failure(CURLcode rc, const body_sink& sink, const http_request& req,
                          const char* errbuf, std::string& error_text) {
  if (sink.over_budget) {
    error_text = "answer beyond the download budget";
    return CURLE_FILESIZE_EXCEEDED;
  }
  if (sink.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    error_text = "answer larger than " + describe_size(req.max_answer_bytes);
    return CURLE_FILESIZE_EXCEEDED;
  }
  error_text = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  return rc;
}

std::string header_value(const header_list& headers, std::string_view name) {
  for (const auto& [k, v] : headers) {
    if (k == name) return v;
  }
  return {};
}

}  // namespace

std::optional<double> retry_after_pause_s(std::string_view value, int64_t now_s) {
  value = common::trim(value);
  if (value.empty()) return std::nullopt;
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Whole seconds; anything with more than 9 digits is far beyond the cap anyway.
    if (value.size() > 9) return MAX_RETRY_PAUSE_S;
    return std::min(MAX_RETRY_PAUSE_S, static_cast<double>(std::stol(std::string(value))));
  }
  time_t when = curl_getdate(std::string(value).c_str(), nullptr);
  if (when == -1) return std::nullopt;
  const double secs = static_cast<double>(static_cast<int64_t>(when) - now_s);
  return std::clamp(secs, 0.0, MAX_RETRY_PAUSE_S);
}

namespace {

// The pause a Retry-After header of a 429 or 503 answer asks for.
std::optional<double> retry_after_seconds(const http_response& resp) {
  if (resp.status != 429 && resp.status != 503) return std::nullopt;
  return retry_after_pause_s(header_value(resp.headers, "retry-after"),
                             common::now_us() / 1'000'000);
}

// The first BODY_EXCERPT_CHARS characters of an answer body (UTF-8 code points; a byte that does
// not continue a sequence starts a new character).
std::string body_excerpt(const std::string& body) {
  size_t chars = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(body[i]) & 0xC0) == 0x80;
    if (!continuation && chars++ == BODY_EXCERPT_CHARS) return body.substr(0, i);
  }
  return body;
}

// The address without its query, so that no token-like parameter reaches an error text.
std::string describe_url(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace

struct http_session::impl {
  CURLSH* share = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];
  // Idle transfer handles. libcurl does not support one connection pool used by concurrent
  // threads, so each transfer takes a handle of its own from here and gives it back afterwards:
  // every handle keeps its own connections alive, and only DNS and TLS sessions are shared.
  std::mutex idle_mutex;
  std::vector<CURL*> idle;

  std::size_t idle_count() {
    std::lock_guard<std::mutex> guard(idle_mutex);
    return idle.size();
  }

  CURL* take_handle() {
    {
      std::lock_guard<std::mutex> guard(idle_mutex);
      if (!idle.empty()) {
        CURL* easy = idle.back();
        idle.pop_back();
        curl_easy_reset(easy);  // options go, live connections stay
        return easy;
      }
    }
    return curl_easy_init();
  }

  void give_back(CURL* easy) {
    {
      std::lock_guard<std::mutex> guard(idle_mutex);
      if (idle.size() < MAX_IDLE_HANDLES) {
        idle.push_back(easy);
        return;
      }
    }
    curl_easy_cleanup(easy);  // closes its connections too
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<impl*>(user)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<impl*>(user)->locks[data].unlock();
  }

  // One transfer, no retries: the request itself, or for public_only the chain of its
  // redirects, each hop checked. Returns the curl result; fills resp on success.
  CURLcode perform(const http_request& req, http_response& resp, std::string& error_text) {
    if (!req.public_only) return perform_once(req, req.url, nullptr, resp, error_text);
    std::string url = req.url;
    const auto where = [&] {
      return url == req.url ? std::string() : " (redirected to " + describe_url(url) + ")";
    };
    for (int hop = 0;; ++hop) {
      if (!may_fetch_url(url, req.allowed_loopback_origin)) {
        error_text = "address not allowed for a link" + where();
        return CURLE_REMOTE_ACCESS_DENIED;
      }
      connect_guard guard;
      const std::string& allowed = req.allowed_loopback_origin;
      if (!allowed.empty() && url_origin(url) == allowed) {
        guard.loopback_origin = true;
        const size_t colon = allowed.rfind(':');
        std::from_chars(allowed.data() + colon + 1, allowed.data() + allowed.size(),
                        guard.loopback_port);
      }
      std::string location;
      CURLcode rc = perform_once(req, url, &guard, resp, error_text, &location);
      if (!guard.refused.empty() && rc != CURLE_OK) {
        error_text = "connection to " + guard.refused + " refused" + where();
        return CURLE_REMOTE_ACCESS_DENIED;
      }
      if (rc != CURLE_OK || !is_redirect_status(resp.status) || location.empty()) return rc;
      if (hop == MAX_GUARDED_REDIRECTS) {
        error_text = "more than " + std::to_string(MAX_GUARDED_REDIRECTS) + " redirects";
        return CURLE_TOO_MANY_REDIRECTS;
      }
      url = std::move(location);
    }
  }

  // One request to `url`, on a handle taken from the idle ones and given back afterwards.
  CURLcode perform_once(const http_request& req, const std::string& url, connect_guard* guard,
                        http_response& resp, std::string& error_text,
                        std::string* location = nullptr) {
    CURL* easy = take_handle();
    if (!easy) {
      error_text = "cannot create a transfer";
      return CURLE_FAILED_INIT;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = request_headers(req);
    resp = http_response{};
    body_sink sink{easy, &resp.body, req.max_answer_bytes, req.budget};
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    set_request_options(easy, req, url, headers);
    set_guard_and_redirect_options(easy, req, guard);
    set_answer_options(easy, req, sink, resp, errbuf);
    set_method_options(easy, req);

    CURLcode rc = curl_easy_perform(easy);
    if (rc == CURLE_OK) {
      read_answer(easy, resp, location);
    } else {
      rc = describe_failure(rc, sink, req, errbuf, error_text);
    }
    // The handle outlives this call's header list and error buffer.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);
    give_back(easy);
    return rc;
  }
};

bool byte_budget::take(std::size_t n) {
  std::size_t left = left_.load();
  do {
    if (left < n) return false;
  } while (!left_.compare_exchange_weak(left, left - n));
  return true;
}

std::size_t http_session::idle_handles() const { return impl_->idle_count(); }

http_session::http_session() : impl_(new impl) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->share = curl_share_init();
  curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &impl::lock);
  curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &impl::unlock);
  curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_);
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

http_session::~http_session() {
  for (CURL* easy : impl_->idle) curl_easy_cleanup(easy);
  curl_share_cleanup(impl_->share);
  delete impl_;
}

std::optional<long> timeout_override_ms() { return common::current_settings().timeout_ms; }

double retry_backoff_factor() { return common::current_settings().retry_backoff; }

double backoff_pause_s(int retry_number, double factor) {
  return retry_number <= 1 ? 0.0 : factor * std::pow(2.0, retry_number - 1);
}

http_response http_session::request(const http_request& req) {
  const bool retry_method = req.method == "GET" || req.method == "POST";
  const double factor = retry_backoff_factor();
  int retries = 0;
  for (;;) {
    http_response resp;
    std::string error_text;
    CURLcode rc = impl_->perform(req, resp, error_text);

    std::optional<double> pause;
    if (rc != CURLE_OK) {
      bool retried = is_retried_transport_error(rc) && retry_method && retries < MAX_RETRIES;
      if (!retried) {
        throw common::RequestError(req.method + " " + describe_url(req.url) + ": " + error_text);
      }
    } else if (retry_method && is_retried_status(resp.status)) {
      if (retries >= MAX_RETRIES) {
        throw common::RequestError(req.method + " " + describe_url(req.url) +
                                       ": too many retries, last status " +
                                       std::to_string(resp.status),
                                   resp.status, body_excerpt(resp.body));
      }
      pause = retry_after_seconds(resp);
    } else {
      return resp;
    }

    ++retries;
    double secs = pause ? *pause : backoff_pause_s(retries, factor);
    if (secs > 0) std::this_thread::sleep_for(std::chrono::duration<double>(secs));
  }
}

boost::json::value http_session::request_json(const http_request& req) {
  http_response resp = request(req);
  if (resp.status >= 400) {
    throw common::RequestError(
        req.method + " " + describe_url(req.url) + ": status " + std::to_string(resp.status),
        resp.status, body_excerpt(resp.body));
  }
  auto parsed = common::try_parse_json(resp.body);
  if (!parsed) {
    throw common::RequestError(req.method + " " + describe_url(req.url) + ": answer is not JSON",
                               resp.status, body_excerpt(resp.body));
  }
  return std::move(*parsed);
}

http_session& SESSION() {
  // Never destroyed: image workers may still be finishing when the process exits.
  static http_session* session = new http_session();
  return *session;
}

}  // namespace client
