#include "emulator/generator/prng.h"

namespace emulator::world_gen {

uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// FNV-1a: a fixed, platform-independent hash of the stream label (std::hash is not fixed).
uint64_t label_hash(std::string_view label) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : label) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

}  // namespace

prng::prng(uint64_t seed, std::string_view label) {
  uint64_t state = seed ^ label_hash(label);
  // Mixing the label hash once more keeps seeds that differ in few bits from giving streams
  // that start alike.
  state = splitmix64(state) ^ label_hash(label);
  for (auto& s : s_) s = splitmix64(state);
}

uint64_t prng::next() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int64_t prng::between(int64_t lo, int64_t hi) {
  const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
  if (span == 0) return static_cast<int64_t>(next());  // the whole 64-bit range
  // Rejection keeps the draw uniform: values in the incomplete last block are drawn again.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1) % span;
  uint64_t x = next();
  while (x > limit) x = next();
  return static_cast<int64_t>(static_cast<uint64_t>(lo) + x % span);
}

size_t prng::index(size_t n) {
  return static_cast<size_t>(between(0, static_cast<int64_t>(n) - 1));
}

double prng::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

bool prng::chance(double p) { return unit() < p; }

size_t prng::weighted(const std::vector<double>& weights) {
  double total = 0.0;
  for (double w : weights) total += w;
  double r = unit() * total;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (r < weights[i]) return i;
    r -= weights[i];
  }
  // Only reached through rounding at the very end: the last positive weight.
  for (size_t i = weights.size(); i > 0; --i)
    if (weights[i - 1] > 0) return i - 1;
  return 0;
}

std::string prng::uuid() {
  static const char* HEX = "0123456789abcdef";
  uint64_t hi = next();
  uint64_t lo = next();
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
  std::string out;
  out.reserve(36);
  for (int i = 15; i >= 0; --i) {
    out += HEX[(hi >> (i * 4)) & 0xF];
    if (i == 8 || i == 4) out += '-';
  }
  out += '-';
  for (int i = 15; i >= 0; --i) {
    out += HEX[(lo >> (i * 4)) & 0xF];
    if (i == 12) out += '-';
  }
  return out;
}

std::string prng::bytes(size_t n) {
  std::string out;
  out.reserve(n);
  while (out.size() < n) {
    uint64_t x = next();
    for (int i = 0; i < 8 && out.size() < n; ++i, x >>= 8) out += static_cast<char>(x & 0xFF);
  }
  return out;
}

}  // namespace emulator::world_gen
