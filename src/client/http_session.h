#pragma once
// The process's one HTTP session (libcurl): reused connections, IPv4-only name resolution,
// per-request time-outs, answers of at most MAX_ANSWER_BYTES and one retry policy.
//
// Retry policy: at most 3 retries (4 attempts). Connection failures, failures while reading the
// answer and the statuses 429, 500, 502, 503, 504 are retried for GET and POST. Pauses: none
// before the first retry, then factor*2^(n-1) seconds before the n-th consecutive retry (factor
// 1.0, scaled by the environment setting ZELVO_RETRY_BACKOFF); a Retry-After header on a 429 or
// 503 answer sets the pause before that retry instead (whole seconds or an HTTP date, at most 60
// s). Retries spent on a listed status end as a RequestError, not as an answer. Other statuses are
// returned as they are. An answer body larger than MAX_ANSWER_BYTES ends the request as a
// RequestError (not retried).
//
// Thread-safe: any number of threads may call request() at once.

#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client {

using header_list = std::vector<std::pair<std::string, std::string>>;

// The largest answer body accepted (after content decoding).
inline constexpr std::size_t MAX_ANSWER_BYTES = std::size_t{64} << 20;

struct http_request {
  std::string method = "GET";
  std::string url;
  header_list headers;
  std::optional<std::string> body;  // sent as the request body (POST)
  // Bounds establishing the connection and, separately, each wait for answer data.
  long timeout_s = 10;
  // Off only for the local client API on 127.0.0.1, whose certificate is self-signed.
  bool verify_tls = true;
  // Off for every request that carries tokens: a redirect must not take them to another host.
  bool follow_redirects = true;
};

struct http_response {
  long status = 0;
  std::string body;
  header_list headers;  // names lower-cased
};

class http_session {
 public:
  http_session();
  ~http_session();
  http_session(const http_session&) = delete;
  http_session& operator=(const http_session&) = delete;

  // Sends the request under the retry policy. Returns the final answer whatever its status
  // (except a listed status with retries spent). Throws common::RequestError when no answer
  // could be had (no connection, time-out, retries spent).
  http_response request(const http_request& req);

  // request(), then: a status of 400 or more, or a body that is not JSON, throws
  // common::RequestError. Returns the parsed body.
  boost::json::value request_json(const http_request& req);

  struct impl;

 private:
  impl* impl_;
};

// The shared session, created on first use and never closed.
http_session& SESSION();

// A test setting: ZELVO_TIMEOUT_MS, when it is a whole number of milliseconds above 0, replaces
// every request's own time-out and then bounds the connection and the whole transfer (libcurl
// measures a stalled transfer only in whole seconds), so a test can see time-outs without waiting
// seconds for each. nullopt when unset or unreadable (the normal case: each request's timeout_s).
std::optional<long> timeout_override_ms();

// The pause factor of the retry policy in seconds (ZELVO_RETRY_BACKOFF, default 1.0).
double retry_backoff_factor();

// The pause a Retry-After value asks for, in seconds, at `now_s` (epoch seconds): whole seconds or
// an HTTP date (a past date gives 0), held at 60 s at most; nullopt for an unreadable value
// (the policy's own pause is used then). "5" -> 5, "99999999999" -> 60, "inf" -> nullopt.
std::optional<double> retry_after_pause_s(std::string_view value, int64_t now_s);

// The pause before the n-th consecutive retry (n >= 1) without a Retry-After header:
// 0 for the first, factor * 2^(n-1) afterwards.
double backoff_pause_s(int retry_number, double factor);

}  // namespace client
