#include "valorant_zelvo_app/bridge_secret.h"

namespace valorant_zelvo_app {

namespace {

constexpr std::size_t SECRET_BYTES = 16;

}  // namespace

std::string new_bridge_secret() {
  unsigned char bytes[SECRET_BYTES];
  system_random_bytes(bytes, sizeof bytes);
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += DIGITS[b >> 4];
    out += DIGITS[b & 0x0f];
  }
  return out;
}

bool secret_matches(std::string_view given, std::string_view secret) {
  // Equal length is no secret (every secret has 32 digits); the digits are all compared, without
  // an early end, so the time taken tells nothing about how much of a guess was right.
  if (given.size() != secret.size()) return false;
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < secret.size(); ++i) {
    difference = difference | static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return difference == 0;
}

}  // namespace valorant_zelvo_app
