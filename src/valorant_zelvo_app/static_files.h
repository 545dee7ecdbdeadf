#pragma once
// The pages: files of the web/ folder, served as they are. Nothing outside that folder is ever
// served: no "..", no absolute or drive paths, no link leading out of it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_message.h"

namespace valorant_zelvo_app {

// The file inside `web_root` that a request path names ("/app_ui.html", percent-encoded; "/"
// names the start page), or nullopt when the path is refused or names no regular file inside
// the folder once links are followed. Never throws.
std::optional<std::filesystem::path> resolve_static_path(const std::filesystem::path& web_root,
                                                         std::string_view request_path);

// True when the browser marks the request as coming from another site (Sec-Fetch-Site
// "cross-site" or "same-site": a page of another origin, a link or a frame there). The pages'
// own requests say "same-origin", an address typed by the player "none"; clients that send no
// such header (tests, tools) are not browsers acting for another site.
bool is_foreign_fetch(const net::http_request& req);

// The headers every answer of the page server carries: a Content-Security-Policy that allows
// only the program's own origin (scripts, styles and fonts from web/, images from data: and blob:
// URIs and the catalogue's https links, media from blob: URIs, the bridge on ws://localhost:PORT
// or ws://127.0.0.1:PORT, and on [::1] through 'self', since CSP takes no IPv6 literal) and
// forbids framing, X-Frame-Options DENY, Cross-Origin-Opener-Policy same-origin and
// X-Content-Type-Options nosniff. Inline scripts and styles are not allowed: the pages keep
// them in files of their own.
net::header_fields security_headers(uint16_t port);

// The answer to one page request on the server at `port`: GET of a file (200), a refused or
// unknown path (404), any other method (405), a request from another site (403), each with the
// security headers. The Host check is the server's. Never throws.
net::http_response serve_static(const std::filesystem::path& web_root, const net::http_request& req,
                                uint16_t port);

}  // namespace valorant_zelvo_app
