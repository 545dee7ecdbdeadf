#pragma once
// Helpers shared by the test suites: a scoped temporary folder, scoped environment settings
// and a JSON comparison that names the first differing path.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <boost/json.hpp>
#include <filesystem>
#include <optional>
#include <string>

#include "common/json_writer.h"

namespace test_support {

// A fresh folder below the system's temporary folder, removed with everything in it.
class temp_dir {
 public:
  temp_dir() {
    static std::atomic<unsigned> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("zelvo-test-" + std::to_string(::getpid()) + "-" +
                      std::to_string(counter.fetch_add(1)));
      if (std::filesystem::create_directories(path_)) break;
    }
  }
  ~temp_dir() {
    std::error_code ec;
    // A read-only folder left by a test would stop the removal.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or unsets, with nullopt) an environment variable and restores it on destruction.
class scoped_env {
 public:
  scoped_env(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ~scoped_env() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Sets the machine's time zone (TZ) for one test and restores the earlier one afterwards; the C
// library reads TZ anew at both ends.
class scoped_time_zone {
 public:
  explicit scoped_time_zone(const char* tz) {
    env_.emplace("TZ", tz);
    ::tzset();
  }
  ~scoped_time_zone() {
    env_.reset();
    ::tzset();
  }
  scoped_time_zone(const scoped_time_zone&) = delete;
  scoped_time_zone& operator=(const scoped_time_zone&) = delete;

 private:
  std::optional<scoped_env> env_;
};

// A temporary HOME and LOCALAPPDATA for one test, so the data folder and the lockfile are the
// test's own.
struct isolated_home {
  temp_dir root;
  std::filesystem::path home = root.path() / "home";
  std::filesystem::path local_app_data = root.path() / "localappdata";
  scoped_env home_env{"HOME", (std::filesystem::create_directories(home), home.string())};
  scoped_env lad_env{"LOCALAPPDATA", (std::filesystem::create_directories(local_app_data),
                                      local_app_data.string())};
  // The data folder follows the home folder, whatever the environment the tests run in says.
  scoped_env data_env{"ZELVO_DATA_DIR", std::nullopt};
};

namespace detail {
inline std::optional<std::string> first_difference(const boost::json::value& a,
                                                   const boost::json::value& b,
                                                   const std::string& path) {
  if (a.kind() != b.kind()) {
    return path + ": " + common::to_json_compact(a) + " != " + common::to_json_compact(b);
  }
  if (a.is_object()) {
    const auto& oa = a.get_object();
    const auto& ob = b.get_object();
    auto ia = oa.begin();
    auto ib = ob.begin();
    for (; ia != oa.end() && ib != ob.end(); ++ia, ++ib) {
      if (ia->key() != ib->key()) {
        return path + ": key '" + std::string(ia->key()) + "' where '" + std::string(ib->key()) +
               "' was expected";
      }
      if (auto d = first_difference(ia->value(), ib->value(), path + "." + std::string(ia->key())))
        return d;
    }
    if (ia != oa.end()) return path + ": unexpected key '" + std::string(ia->key()) + "'";
    if (ib != ob.end()) return path + ": missing key '" + std::string(ib->key()) + "'";
    return std::nullopt;
  }
  if (a.is_array()) {
    const auto& aa = a.get_array();
    const auto& ab = b.get_array();
    for (size_t i = 0; i < aa.size() && i < ab.size(); ++i) {
      if (auto d = first_difference(aa[i], ab[i], path + "[" + std::to_string(i) + "]")) return d;
    }
    if (aa.size() != ab.size()) {
      return path + ": " + std::to_string(aa.size()) + " elements where " +
             std::to_string(ab.size()) + " were expected";
    }
    return std::nullopt;
  }
  if (common::to_json_compact(a) != common::to_json_compact(b)) {
    return path + ": " + common::to_json_compact(a) + " != " + common::to_json_compact(b);
  }
  return std::nullopt;
}
}  // namespace detail

// Compares two JSON values including key order and number kinds (70.0 is not 70).
inline ::testing::AssertionResult json_equal(const boost::json::value& actual,
                                             const boost::json::value& expected) {
  if (auto d = detail::first_difference(actual, expected, "$")) {
    return ::testing::AssertionFailure() << "first difference at " << *d;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
