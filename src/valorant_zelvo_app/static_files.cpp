/*
 * Answers page requests with files from below a web root. `serve_static` wraps `answer`, which
 * turns away foreign fetches, then other methods than GET, then paths that `resolve_static_path`
 * can't map to a regular file inside the root. Whatever the outcome, the security headers are
 * added last, so error responses carry them too.
 */
#include "valorant_zelvo_app/static_files.h"

#include <algorithm>

#include "common/paths.h"
#include "common/text.h"
#include "valorant_zelvo_app/resources.h"

namespace valorant_zelvo_app {

namespace {

namespace fs = std::filesystem;

// Compares whole path components, so "/srv/web2" is not inside "/srv/web", which a string prefix
// test would accept. Both paths must be canonical, because links and ".." are not resolved here.
bool is_inside(const fs::path& root, const fs::path& candidate) {
  auto r = root.begin();
  auto c = candidate.begin();
  for (; r != root.end(); ++r, ++c) {
    if (c == candidate.end() || *r != *c) return false;
  }
  return true;
}

// Only plain names are allowed as segments; a request for "a/../b" is refused rather than
// normalised, since no page of ours asks for one.
bool is_plain_segment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  // Backslash and colon can act as separator and drive or stream mark on Windows. The cast matters
  // where char is signed: bytes of UTF-8 names from 0x80 up would be negative and count as control
  // characters.
  return std::none_of(segment.begin(), segment.end(), [](char c) {
    return c == '\0' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
  });
}

}  // namespace

std::optional<fs::path> resolve_static_path(const fs::path& web_root,
                                            std::string_view request_path) {
  try {
    if (request_path.empty() || request_path.front() != '/') return std::nullopt;
    // Decoding comes before splitting so that the segment checks see the names as they will be
    // opened; an encoded ".." is refused like a plain one.
    std::string decoded = net::percent_decode(request_path.substr(1));
    if (decoded.empty()) decoded = START_PAGE;
    fs::path relative;
    for (const std::string& segment : common::split(decoded, '/')) {
      if (!is_plain_segment(segment)) return std::nullopt;
      relative /= common::path_from_utf8(segment);
    }
    if (relative.has_root_path()) return std::nullopt;

    std::error_code ec;
    fs::path root = fs::canonical(web_root, ec);
    if (ec) return std::nullopt;
    // Canonicalising follows symbolic links and fails for a missing file. A link below the root
    // that leads elsewhere therefore shows its real target, and `is_inside` rejects it.
    fs::path file = fs::canonical(root / relative, ec);
    if (ec || !is_inside(root, file) || !fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
  } catch (...) {
    return std::nullopt;
  }
}

// "same-site" counts as foreign because a site ignores the port: a page from another local server
// would be same-site. A request without the header passes, as do "same-origin" and "none".
bool is_foreign_fetch(const net::http_request& req) {
  const std::string* site = req.header("Sec-Fetch-Site");
  return site && (*site == "cross-site" || *site == "same-site");
}

net::header_fields security_headers(uint16_t port) {
  const std::string p = std::to_string(port);
  return {
      {"Content-Security-Policy",
       "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob: "
       "https:; "
       "media-src 'self' blob:; connect-src 'self' ws://localhost:" +
           p + " ws://127.0.0.1:" + p +
           "; frame-ancestors 'none'; base-uri 'none'; form-action 'none'"},
      {"X-Frame-Options", "DENY"},
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"X-Content-Type-Options", "nosniff"},
  };
}

namespace {

net::http_response answer(const fs::path& web_root, const net::http_request& req) {
  if (is_foreign_fetch(req)) return net::http_response::text(403, "forbidden\n");
  if (req.method != "GET") {
    net::http_response out = net::http_response::text(405, "method not allowed\n");
    out.headers.emplace_back("Allow", "GET");
    return out;
  }
  std::optional<fs::path> file = resolve_static_path(web_root, req.path());
  if (!file) return net::http_response::text(404, "not found\n");
  net::http_response out;
  out.status = 200;
  out.body = common::read_file(*file);
  out.headers.emplace_back("Content-Type", net::content_type_for(*file));
  // The pages change with the program; a cached old page would call operations that changed.
  out.headers.emplace_back("Cache-Control", "no-store");
  return out;
}

}  // namespace

net::http_response serve_static(const fs::path& web_root, const net::http_request& req,
                                uint16_t port) {
  net::http_response out;
  try {
    out = answer(web_root, req);
  } catch (...) {
    out = net::http_response::text(500, "internal error\n");
  }
  // Placed after the try block so that the 500 response, which replaces a half-built one, gets the
  // headers as well.
  for (auto& header : security_headers(port)) out.headers.push_back(std::move(header));
  return out;
}

}  // namespace valorant_zelvo_app
