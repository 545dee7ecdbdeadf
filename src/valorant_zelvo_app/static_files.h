#pragma once
// The pages: files of the web/ folder, served as they are. Nothing outside that folder is ever
// served: no "..", no absolute or drive paths, no link leading out of it.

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

// The answer to one page request: GET of a file (200), a refused or unknown path (404), any
// other method (405). The Host check is the server's. Never throws.
net::http_response serve_static(const std::filesystem::path& web_root,
                                const net::http_request& req);

}  // namespace valorant_zelvo_app
