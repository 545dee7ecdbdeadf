#include "client/response_cache.h"

#include <chrono>
#include <optional>

#include "client/http_session.h"
#include "client/read_ahead.h"
#include "client/service_urls.h"
#include "common/errors.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/local_time.h"
#include "common/paths.h"

namespace client {

namespace fs = std::filesystem;

namespace {

constexpr long CATALOGUE_TIMEOUT_S = 15;

// The file's content as JSON, or nullopt when it cannot be read or parsed. A file that is not
// valid UTF-8 fails the parse as well.
std::optional<boost::json::value> read_cache_file(const fs::path& file,
                                                  const boost::json::storage_ptr& memory) {
  try {
    return common::try_parse_json(common::read_file(file), memory);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Age in hours from the file's modification time against the program's one clock (which tests
// may set); negative for a file dated in the future.
std::optional<double> age_hours(const fs::path& file) {
  std::error_code ec;
  auto mtime = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  const auto written = std::chrono::time_point_cast<std::chrono::microseconds>(
      std::chrono::file_clock::to_sys(mtime));
  const int64_t written_us = written.time_since_epoch().count();
  return static_cast<double>(common::now_us() - written_us) / 3.6e9;
}

}  // namespace

fs::path cache_dir() { return common::data_dir() / "cache"; }

bool _cache_is_fresh(const std::string& cache_key, double max_age_hours) {
  const fs::path file = cache_dir() / (cache_key + ".json");
  std::error_code ec;
  if (!fs::exists(file, ec)) return false;
  std::optional<double> age = age_hours(file);
  return age && *age < max_age_hours;
}

std::string catalogue_ahead_key(const std::string& cache_key) { return "catalogue " + cache_key; }

boost::json::value _cached_get_json(const std::string& url, const std::string& cache_key,
                                    double max_age_hours, boost::json::storage_ptr memory) {
  read_ahead* ahead = max_age_hours == CACHE_MAX_AGE_HOURS ? read_ahead::current() : nullptr;
  if (ahead != nullptr) {
    // The same read started ahead, with its answer or its failure (stale fallback included).
    if (std::optional<boost::json::value> answer = ahead->take(catalogue_ahead_key(cache_key))) {
      return boost::json::value(std::move(*answer), std::move(memory));
    }
  }
  const fs::path file = cache_dir() / (cache_key + ".json");
  if (_cache_is_fresh(cache_key, max_age_hours)) {
    if (auto fresh = read_cache_file(file, memory)) return std::move(*fresh);
  }

  boost::json::value answer;
  try {
    http_request req;
    req.url = url;
    req.timeout_s = CATALOGUE_TIMEOUT_S;
    service_slot place(catalogue_base_url());
    answer = SESSION().request_json(req);
  } catch (const common::RequestError&) {
    if (auto stale = read_cache_file(file, memory)) return std::move(*stale);
    throw;
  }

  try {
    common::write_file_atomic(file, common::to_json_compact(answer));
  } catch (const std::exception&) {
    // Not keeping an answer only costs a later fetch.
  }
  return boost::json::value(std::move(answer), std::move(memory));
}

}  // namespace client
