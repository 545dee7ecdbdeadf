/*
 * Reads the parts of a request out of its stored text and builds the short answers that handlers
 * return. The target stays as sent: path() and query() cut it at the first question mark without
 * decoding, and query_param() then splits the query and decodes names and values through
 * percent_decode(). Case folding for header names and file extensions covers ASCII letters alone,
 * whatever the locale.
 */
#include "net/http_message.h"

#include <filesystem>

namespace net {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Failure is -1, since 0 is the value of the digit "0".
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The pointer leads into `headers`, so it holds until that list changes or the request is
// destroyed.
const std::string* http_request::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (iequals(n, name)) return &v;
  }
  return nullptr;
}

std::string_view http_request::path() const {
  std::string_view t = target;
  // Without a "?" find() gives npos, and substr() then takes the whole target. The view refers to
  // the characters of `target` itself.
  return t.substr(0, t.find('?'));
}

std::string_view http_request::query() const {
  std::string_view t = target;
  auto q = t.find('?');
  return q == std::string_view::npos ? std::string_view{} : t.substr(q + 1);
}

http_response http_response::json(int status, std::string body) {
  http_response r;
  r.status = status;
  r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  r.body = std::move(body);
  return r;
}

http_response http_response::text(int status, std::string body, std::string content_type) {
  http_response r;
  r.status = status;
  r.headers.emplace_back("Content-Type", std::move(content_type));
  r.body = std::move(body);
  return r;
}

std::string percent_decode(std::string_view text, bool plus_as_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text: in "%zz%4" the second "%" is at index 3, and 3 + 2 is
    // not below the size 5, so it is copied as it stands.
    if (c == '%' && i + 2 < text.size()) {
      int hi = hex_digit(text[i + 1]);
      int lo = hex_digit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // "%2B" gives 2 * 16 + 11 = 43, a plus sign; it bypasses the blank rule below and stays a
        // plus.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plus_as_space && c == '+' ? ' ' : c);
  }
  return out;
}

query_value query_param(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // Moved on before the name is compared, so that the `continue` below cannot meet the same pair
    // again.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    auto eq = pair.find('=');
    // Decoded after the split, so an encoded "%26" or "%3D" stays part of the name or value.
    std::string name = percent_decode(pair.substr(0, eq), true);
    if (name != key) continue;
    if (eq == std::string_view::npos) return {true, {}};
    return {true, percent_decode(pair.substr(eq + 1), true)};
  }
  return {};
}

std::string content_type_for(const std::filesystem::path& file) {
  static const std::pair<const char*, const char*> TYPES[] = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".webm", "video/webm"},
      {".mp4", "video/mp4"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  };
  const std::u8string extension = file.extension().u8string();
  std::string ext(extension.begin(), extension.end());
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [e, type] : TYPES) {
    if (ext == e) return type;
  }
  return "application/octet-stream";
}

}  // namespace net
