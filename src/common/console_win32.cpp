#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs the declarations of windows.h before it.
#include <shellapi.h>

#include "common/console.h"

namespace common {

namespace {

std::string narrow(const wchar_t* wide) {
  const int wide_len = static_cast<int>(std::char_traits<wchar_t>::length(wide));
  if (wide_len == 0) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, wide_len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, wide_len, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

void use_utf8_console() {
  // Both fail harmlessly when the process has no console of its own.
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  std::vector<std::string> out;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr && count == argc) {
    for (int i = 1; i < count; ++i) out.push_back(narrow(wide[i]));
  } else {
    // The system's view of the command line does not match the runtime's (should not happen):
    // the runtime's arguments are better than none.
    for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  }
  if (wide != nullptr) LocalFree(wide);
  return out;
}

}  // namespace common
