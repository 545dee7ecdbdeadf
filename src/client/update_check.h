#pragma once
// The update check: the public update manifest against the program's own version.

#include <boost/json/object.hpp>
#include <cstdint>
#include <string_view>
#include <vector>

namespace client {

// The program's own version: the project's (CMakeLists.txt), handed to every source file.
inline constexpr const char* APP_VERSION = ZELVO_VERSION;

// Fetches the update manifest (update_check_url(), 5 s time-out, the shared session's retry
// policy) and answers either exactly {"update_available": false}, or
// {update_available, current_version, latest_version, download_url, notes}.
// Never throws: every failure (no answer, a status of 400 or more, not JSON, not an object, no
// usable latest_version) gives {"update_available": false}.
boost::json::object check_for_update();

// The version sequence of a version text: split at every "."; a part that is a whole decimal
// number (white space around it and one leading sign allowed) counts as that number, any other
// part as 0. A number beyond the range of int64_t is held at the nearest end of the range.
// "1.10" -> {1, 10}, "v2.2" -> {0, 2}, "" -> {0}.
std::vector<int64_t> _version_tuple(std::string_view version_text);

}  // namespace client
