#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/paths.h"

namespace common {

std::filesystem::path resource_dir() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::filesystem::current_path();
    // A path that does not fit returns the full buffer size, so only a smaller count is complete;
    // otherwise the buffer doubles.
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  return std::filesystem::path(buf).parent_path();
}

std::string native_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // Expects bare "\n": an existing "\r\n" would gain a second "\r".
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

long current_process_id() { return static_cast<long>(GetCurrentProcessId()); }

process_state process_state_of(long pid) {
  process_state state;
  if (pid <= 0) return state;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) {
    // No such process; any other refusal (another user's process) means it runs.
    state.running = GetLastError() != ERROR_INVALID_PARAMETER;
    return state;
  }
  DWORD code = 0;
  FILETIME created, exited, kernel, user;
  if (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE) {
    CloseHandle(process);
    return state;
  }
  state.running = true;
  if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
    // 100-nanosecond steps since 1601-01-01; 11644473600 s lie between that and 1970-01-01.
    const unsigned long long steps =
        (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    const long long since_1970_us = static_cast<long long>(steps / 10) - 11644473600LL * 1000000LL;
    state.started = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::microseconds(since_1970_us)));
  }
  CloseHandle(process);
  return state;
}

}  // namespace common
