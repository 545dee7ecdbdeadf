#pragma once
// The process's one HTTP session (libcurl): reused connections, IPv4-only name resolution,
// per-request time-outs, answers of at most MAX_ANSWER_BYTES and one retry policy.
//
// Retry policy: at most 3 retries (4 attempts). Connection failures, failures while reading the
// answer and the statuses 429, 500, 502, 503, 504 are retried for GET and POST. Pauses: none
// before the first retry, then factor*2^(n-1) seconds before the n-th consecutive retry (factor
// 1.0, or the settings' retry_backoff); a Retry-After header on a 429 or
// 503 answer sets the pause before that retry instead (whole seconds or an HTTP date, at most 60
// s). Retries spent on a listed status end as a RequestError, not as an answer. Other statuses are
// returned as they are. An answer body larger than MAX_ANSWER_BYTES ends the request as a
// RequestError (not retried).
//
// Addresses that others name (the catalogue's image links) are fetched with public_only: see
// http_request::public_only and client/address_guard.h.
//
// Thread-safe: any number of threads may call request() at once.

#include <atomic>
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

// Redirects a public_only request follows, each hop checked like the first address: enough for
// a content host that sends an image on to its storage (one or two hops), and short of a loop.
inline constexpr int MAX_GUARDED_REDIRECTS = 5;

// Idle transfer handles the session keeps for reuse (each with its live connections); a handle
// given back beyond this is cleaned up. The image downloads' 24 workers plus a handful of
// concurrent service reads fit, so a repeated export reuses connections, while a burst of
// threads cannot leave thousands of handles (and their sockets) behind.
inline constexpr std::size_t MAX_IDLE_HANDLES = 32;

// Bytes a group of requests may receive between them (the image downloads of one export).
// Thread-safe.
class byte_budget {
 public:
  explicit byte_budget(std::size_t bytes) : left_(bytes) {}
  // Takes `n` bytes and returns true, or takes nothing and returns false when fewer are left.
  bool take(std::size_t n);
  std::size_t left() const { return left_.load(); }

 private:
  std::atomic<std::size_t> left_;
};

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
  // For an address someone else names (an image link of the catalogue): the request goes only to
  // https addresses of public hosts (client/address_guard.h), checked on the address each
  // connection actually goes to (after name resolution, and also when a kept connection is
  // reused); redirects are followed by the session itself, at most MAX_GUARDED_REDIRECTS hops,
  // each under the same rule. No proxy is used, since the address connected to must be the
  // host's own. A refused address or too many hops end the request as a RequestError that is
  // not retried.
  bool public_only = false;
  // With public_only, the one loopback origin also allowed (as client::url_origin writes it):
  // the test setting that points the program at the emulator (service_urls.h). "" allows none.
  std::string allowed_loopback_origin;
  // The largest answer body accepted; a larger one ends the request as a RequestError.
  std::size_t max_answer_bytes = MAX_ANSWER_BYTES;
  // Not owned; shared by a group of requests: every answer byte received is taken from it, and an
  // answer that would overdraw it ends as a RequestError.
  byte_budget* budget = nullptr;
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

  // The idle transfer handles kept now (at most MAX_IDLE_HANDLES).
  std::size_t idle_handles() const;

  struct impl;

 private:
  impl* impl_;
};

// The shared session, created on first use and never closed.
http_session& SESSION();

// A test setting: the settings' timeout_ms (ZELVO_TIMEOUT_MS), when set, replaces every request's
// own time-out and then bounds the connection and the whole transfer (libcurl measures a stalled
// transfer only in whole seconds), so a test can see time-outs without waiting seconds for each.
// nullopt in the normal case: each request's timeout_s.
std::optional<long> timeout_override_ms();

// The pause factor of the retry policy in seconds (the settings' retry_backoff, default 1.0).
double retry_backoff_factor();

// The pause a Retry-After value asks for, in seconds, at `now_s` (epoch seconds): whole seconds or
// an HTTP date (a past date gives 0), held at 60 s at most; nullopt for an unreadable value
// (the policy's own pause is used then). "5" -> 5, "99999999999" -> 60, "inf" -> nullopt.
std::optional<double> retry_after_pause_s(std::string_view value, int64_t now_s);

// The pause before the n-th consecutive retry (n >= 1) without a Retry-After header:
// 0 for the first, factor * 2^(n-1) afterwards.
double backoff_pause_s(int retry_number, double factor);

}  // namespace client
