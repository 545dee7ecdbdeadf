#pragma once
// Reading a world folder: world.json and the files that answer requests.

#include <boost/json/value.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/emulator.h"

namespace emulator {

// Reads WORLD/world.json. Throws std::runtime_error when the file is missing or not a JSON
// object, or lacks puuid, access_token or entitlement_token. region defaults to "eu".
world_player read_world_player(const std::filesystem::path& world);

// The segments of a URL path (after a route prefix, e.g. "v1/weapons/skins"), percent-decoded.
// nullopt when a segment is empty, "." or "..", or holds "/", "\\", ":" or a NUL after decoding:
// such paths could leave the world folder and are answered 404.
std::optional<std::vector<std::string>> safe_segments(std::string_view url_path);

// The segments joined below `root`.
std::filesystem::path join_below(const std::filesystem::path& root,
                                 const std::vector<std::string>& segments);

// Every "{{BASE}}" in `text` replaced by `base`.
std::string replace_base(std::string text, std::string_view base);

// Parsed world files kept in memory, so that paging through a large list (a leaderboard of many
// megabytes) does not parse the whole file for every page. An entry is used while the file's
// modification time and size are unchanged, so hand edits during a run still show. Thread-safe.
class json_file_cache {
 public:
  // The file's JSON with {{BASE}} replaced by `base`, or nullptr when it is not valid JSON.
  // Throws std::runtime_error when the file cannot be read.
  std::shared_ptr<const boost::json::value> get(const std::filesystem::path& file,
                                                std::string_view base);

 private:
  struct entry {
    std::filesystem::file_time_type mtime;
    std::uintmax_t size = 0;
    std::string base;
    std::shared_ptr<const boost::json::value> doc;
  };
  std::mutex mutex_;
  std::map<std::filesystem::path, entry> entries_;
};

}  // namespace emulator
