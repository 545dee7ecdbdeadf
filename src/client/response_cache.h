#pragma once
// The response cache of the content catalogue: one JSON file per cache key in the data folder's
// `cache` folder, fresh while younger than its maximum age, and the fallback of any age when the
// catalogue cannot be reached.

#include <boost/json/value.hpp>
#include <filesystem>
#include <string>

namespace client {

inline constexpr double CACHE_MAX_AGE_HOURS = 24;

// `cache` in the data folder (depends on HOME, so it is computed per call).
std::filesystem::path cache_dir();

// GET `url` (15 s time-out, no headers) unless the file for `cache_key` is younger than
// `max_age_hours`; keeps the answer; falls back to the file of any age on a request failure.
// Throws common::RequestError only when no answer can be had and no readable file exists.
// Cache write failures are silent. The request holds a place of the catalogue (service_slot). The
// answer is kept in `memory`: a reader that takes a few names out of a long list passes an arena
// and drops it whole once its lookup is built.
boost::json::value _cached_get_json(const std::string& url, const std::string& cache_key,
                                    double max_age_hours = CACHE_MAX_AGE_HOURS,
                                    boost::json::storage_ptr memory = {});

// Whether the file of `cache_key` is younger than `max_age_hours`.
bool _cache_is_fresh(const std::string& cache_key, double max_age_hours = CACHE_MAX_AGE_HOURS);

// The key under which a cached read of `cache_key` is read ahead (client/read_ahead.h): a cached
// read on a thread with a read-ahead installed takes the answer started under it.
std::string catalogue_ahead_key(const std::string& cache_key);

}  // namespace client
