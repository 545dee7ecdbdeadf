#pragma once
// The request and answer records the local HTTP server hands to and takes from its handler.
// Plain standard types only, so that handlers compile without Beast.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using header_fields = std::vector<std::pair<std::string, std::string>>;

struct http_request {
  std::string method{};     // as sent, e.g. "GET"
  std::string target{};     // path with query, as sent
  header_fields headers{};  // names as sent, in the order received
  std::string body{};

  // The value of the first header of that name (ASCII case-insensitive), or nullptr.
  const std::string* header(std::string_view name) const;
  // The target up to the first "?".
  std::string_view path() const;
  // The target after the first "?", or "" when there is none.
  std::string_view query() const;
};

struct http_response {
  int status = 200;
  header_fields headers{};  // e.g. {"Content-Type", "application/json"}; Content-Length is added
  std::string body{};
  // The answer is sent after this pause; other connections are served meanwhile.
  std::chrono::milliseconds delay{0};
  // Close the connection without answering (after `delay`).
  bool drop_connection = false;

  static http_response json(int status, std::string body);
  static http_response text(int status, std::string body,
                            std::string content_type = "text/plain; charset=utf-8");
};

// The first member `key` of a query text ("a=1&b=x%20y"): `found` tells whether it is there, and
// `value` is its value percent-decoded with "+" as a blank ("" for a bare "key").
struct query_value {
  bool found = false;
  std::string value{};
};
query_value query_param(std::string_view query, std::string_view key);

// Percent-decoding ("%2F" -> "/"); with `plus_as_space` a "+" becomes a blank. A "%" not followed
// by two hexadecimal digits is kept as it is.
std::string percent_decode(std::string_view text, bool plus_as_space = false);

// The Content-Type of a file served by its extension (ASCII case ignored), e.g. "image/png";
// "application/octet-stream" for an unknown one.
std::string content_type_for(const std::filesystem::path& file);

}  // namespace net
