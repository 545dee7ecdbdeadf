#include <windows.h>

#include <string>

#include "common/paths.h"
#include "common/settings.h"

namespace common {

const char* const HOME_VARIABLE = "USERPROFILE";

settings settings_from_environment() {
  // Read as wide strings, so that a user name outside the ANSI code page survives.
  return settings_from([](const char* name) {
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    const DWORD len = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (len == 0) return std::string();
    std::wstring value(len, L'\0');
    value.resize(GetEnvironmentVariableW(wide_name.c_str(), value.data(), len));
    return path_to_utf8(std::filesystem::path(value));
  });
}

}  // namespace common
