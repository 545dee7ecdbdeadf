#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/paths.h"

namespace common {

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

process_state process_state_of(long pid) {
  process_state state;
  if (pid <= 0) return state;
  // EPERM: it runs, as another user's process.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return state;
  state.running = true;
  // Linux: /proc/<pid>/stat gives the state and the start in clock ticks after boot, /proc/uptime
  // the time since boot; elsewhere the start stays unknown.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!stat || !std::getline(stat, line)) return state;
  const std::size_t name_end = line.rfind(')');  // the command name may hold blanks and ')'
  if (name_end == std::string::npos) return state;
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  std::string process_state_letter;
  unsigned long long start_ticks = 0;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 3) process_state_letter = field;
    if (i == 22) std::from_chars(field.data(), field.data() + field.size(), start_ticks);
  }
  if (process_state_letter == "Z" || process_state_letter == "X") {
    state.running = false;  // ended, only not yet reaped
    return state;
  }
  double uptime_s = 0;
  std::ifstream uptime("/proc/uptime");
  const long ticks_per_s = ::sysconf(_SC_CLK_TCK);
  if (start_ticks == 0 || !(uptime >> uptime_s) || ticks_per_s <= 0) return state;
  const double age_s =
      uptime_s - static_cast<double>(start_ticks) / static_cast<double>(ticks_per_s);
  state.started = std::chrono::system_clock::now() -
                  std::chrono::duration_cast<std::chrono::system_clock::duration>(
                      std::chrono::duration<double>(age_s));
  return state;
}

}  // namespace common
