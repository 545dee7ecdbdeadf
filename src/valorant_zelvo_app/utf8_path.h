#pragma once
// Paths to and from UTF-8 text. The pages and the bridge speak UTF-8; on Windows a path is wide
// characters, so a plain std::string conversion would use the ANSI code page instead.

#include <filesystem>
#include <string>
#include <string_view>

namespace valorant_zelvo_app {

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string path_to_utf8(const std::filesystem::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace valorant_zelvo_app
