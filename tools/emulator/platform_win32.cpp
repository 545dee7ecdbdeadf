#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <stdlib.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "emulator/platform.h"

namespace emulator {

namespace {

// The names and values are UTF-8 (paths with the user's name in them); the narrow _putenv_s
// would read them in the ANSI code page.
std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                              static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) throw std::runtime_error("invalid UTF-8 in an environment variable");
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      out.data(), n);
  return out;
}

}  // namespace

void set_environment(const std::string& name, const std::string& value) {
  // _wputenv_s updates the C runtime's copy and the process environment that
  // GetEnvironmentVariableW (and so common::env_or_empty) reads.
  if (::_wputenv_s(widen(name).c_str(), widen(value).c_str()) != 0) {
    throw std::runtime_error("cannot set the environment variable " + name);
  }
}

}  // namespace emulator
