#pragma once
// Helpers shared by the test suites: a scoped temporary folder, scoped settings (and scoped
// environment variables for what the C library and child programs read) and a JSON comparison
// that names the first differing path.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <boost/json.hpp>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/json_writer.h"
#include "common/paths.h"
#include "common/settings.h"

extern char** environ;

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

// A variable of the test process's own environment ("" when unset): the knobs of long tests.
inline std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Sets (or unsets, with nullopt) an environment variable and restores it on destruction: for what
// the C library and child programs read (TZ, PATH, TMPDIR), not for the settings.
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

// Installs a settings record for one test (common::use_settings) and, on destruction, the one
// it replaced. Nested scopes end in the reverse order of their start.
class scoped_settings {
 public:
  explicit scoped_settings(common::settings s) : earlier_(common::current_settings()) {
    common::use_settings(std::move(s));
  }
  // The settings in use, changed by `change`.
  explicit scoped_settings(const std::function<void(common::settings&)>& change)
      : earlier_(common::current_settings()) {
    common::settings s = earlier_;
    change(s);
    common::use_settings(std::move(s));
  }
  ~scoped_settings() { common::use_settings(earlier_); }
  scoped_settings(const scoped_settings&) = delete;
  scoped_settings& operator=(const scoped_settings&) = delete;

 private:
  common::settings earlier_;
};

// Each variable the settings are read from, and its text for `s` ("" leaves it out): the
// inverse of common::settings_from, so that a child program of a test runs with the same
// settings.
struct settings_variable {
  const char* name;
  std::string (*value)(const common::settings& s);
};

inline const settings_variable SETTINGS_VARIABLES[] = {
    {common::HOME_VARIABLE, [](const common::settings& s) { return common::path_to_utf8(s.home); }},
    {"ZELVO_DATA_DIR", [](const common::settings& s) { return common::path_to_utf8(s.data_dir); }},
    {"LOCALAPPDATA",
     [](const common::settings& s) { return common::path_to_utf8(s.local_app_data); }},
    {"ZELVO_PD_URL", [](const common::settings& s) { return s.pd_url; }},
    {"ZELVO_SHARED_URL", [](const common::settings& s) { return s.shared_url; }},
    {"ZELVO_CATALOGUE_URL", [](const common::settings& s) { return s.catalogue_url; }},
    {"ZELVO_UPDATE_URL", [](const common::settings& s) { return s.update_url; }},
    {"ZELVO_DOWNLOAD_URL", [](const common::settings& s) { return s.download_url; }},
    {"ZELVO_TIMEOUT_MS",
     [](const common::settings& s) {
       return s.timeout_ms ? std::to_string(*s.timeout_ms) : std::string();
     }},
    {"ZELVO_RETRY_BACKOFF",
     [](const common::settings& s) {
       if (s.retry_backoff == 1.0) return std::string();
       std::ostringstream factor;
       factor.precision(17);
       factor << s.retry_backoff;
       return factor.str();
     }},
    {"ZELVO_MAX_IN_FLIGHT",
     [](const common::settings& s) {
       return s.max_in_flight ? std::to_string(*s.max_in_flight) : std::string();
     }},
    {"ZELVO_DIALOG_ANSWERS",
     [](const common::settings& s) { return common::path_to_utf8(s.dialog_answers); }},
    {"ZELVO_BROWSER", [](const common::settings& s) { return common::path_to_utf8(s.browser); }},
    {"ZELVO_FIRST_PORT",
     [](const common::settings& s) {
       return s.first_port ? std::to_string(*s.first_port) : std::string();
     }},
    {"ZELVO_NO_BROWSER",
     [](const common::settings& s) { return s.open_browser ? std::string() : std::string("1"); }},
    {"DISPLAY",
     [](const common::settings& s) {
       return s.desktop_display ? std::string(":0") : std::string();
     }},
    // Read too, never written: DISPLAY alone tells a child that there is a desktop.
    {"WAYLAND_DISPLAY", [](const common::settings&) { return std::string(); }},
};

// The variables that describe `s`, unset settings left out.
inline std::vector<std::pair<std::string, std::string>> variables_of(const common::settings& s) {
  std::vector<std::pair<std::string, std::string>> v;
  for (const settings_variable& variable : SETTINGS_VARIABLES) {
    std::string value = variable.value(s);
    if (!value.empty()) v.emplace_back(variable.name, std::move(value));
  }
  return v;
}

// The environment of a test's child program ("NAME=value" lines): this process's own without
// any variable the settings are read from, then the variables of `s`.
inline std::vector<std::string> child_environment(const common::settings& s) {
  std::vector<std::string> lines;
  for (char** e = environ; *e; ++e) {
    const std::string line = *e;
    const std::string name = line.substr(0, line.find('='));
    bool ours = false;
    for (const settings_variable& variable : SETTINGS_VARIABLES) {
      ours = ours || name == variable.name;
    }
    if (!ours) lines.push_back(line);
  }
  for (const auto& [name, value] : variables_of(s)) lines.push_back(name + "=" + value);
  return lines;
}

// child_environment(s) as execve and posix_spawn take it: a null-ended array of the lines,
// valid while this object lives.
class child_envp {
 public:
  explicit child_envp(const common::settings& s) : lines_(child_environment(s)) {
    for (std::string& line : lines_) pointers_.push_back(line.data());
    pointers_.push_back(nullptr);
  }
  child_envp(const child_envp&) = delete;
  child_envp& operator=(const child_envp&) = delete;

  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> lines_;
  std::vector<char*> pointers_;
};

// A temporary home and local app data folder for one test, so the data folder and the lockfile
// are the test's own.
struct isolated_home {
  temp_dir root;
  std::filesystem::path home = root.path() / "home";
  std::filesystem::path local_app_data = root.path() / "localappdata";
  // The data folder follows the home folder, whatever the environment the tests run in says.
  scoped_settings folders{[this](common::settings& s) {
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(local_app_data);
    s.home = home;
    s.local_app_data = local_app_data;
    s.data_dir.clear();
  }};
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
