/*
 * Covers the lockfile's life: makes the password, formats the single line, finds the path and
 * deletes the file afterwards. Removal compares the whole content, so pass the exact text that was
 * written.
 */
#include "emulator/lockfile.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "common/encoding.h"
#include "common/paths.h"

namespace emulator {

std::string random_password() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw std::runtime_error("no random bytes for the password");
  std::string text =
      common::base64_encode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  std::string out;
  for (char c : text) {
    // 16 bytes encode to 24 base64 characters, the last two being padding; stopping at the first
    // '=' leaves 22.
    if (c == '=') break;
    out.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
  }
  return out;
}

std::string lockfile_text(long pid, uint16_t port, const std::string& password) {
  return "Riot Client:" + std::to_string(pid) + ":" + std::to_string(port) + ":" + password +
         ":https";
}

std::filesystem::path lockfile_location(const std::filesystem::path& localappdata) {
  if (localappdata.empty()) return common::lockfile_path();
  return localappdata / "Riot Games" / "Riot Client" / "Config" / "lockfile";
}

void remove_lockfile_if_ours(const std::filesystem::path& file, const std::string& content) {
  try {
    if (common::read_file(file) != content) return;
  } catch (const std::exception&) {
    // An unreadable or absent file counts as not ours.
    return;
  }
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing.
  std::filesystem::remove(file, ec);
}

}  // namespace emulator
