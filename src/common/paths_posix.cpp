/*
 * Supplies the platform functions from environment variables, /proc and getpid. An unset variable
 * reads as an empty string, which home_dir replaces with the working folder.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/paths.h"

namespace common {

std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::filesystem::path home_dir() {
  std::string home = env_or_empty("HOME");
  if (home.empty()) return std::filesystem::current_path();
  return std::filesystem::path(home);
}

std::filesystem::path local_app_data_dir() {
  // Unset: the lockfile path is taken relative to the working folder.
  return std::filesystem::path(env_or_empty("LOCALAPPDATA"));
}

std::filesystem::path resource_dir() {
  std::error_code ec;
  // This link names the running program, so the result does not depend on the folder it was
  // started from.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

std::string native_line_ends(std::string_view text) { return std::string(text); }

long current_process_id() { return static_cast<long>(::getpid()); }

}  // namespace common
