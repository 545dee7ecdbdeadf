/*
 * Checks a byte string in one forward pass; the lead byte sets both the sequence length and the
 * allowed range of the second byte.
 */
#pragma once
// A strict UTF-8 check for the fuzz targets' own assertions (no overlong forms, no surrogates,
// nothing above U+10FFFF).

#include <cstddef>
#include <string_view>

namespace zelvo_fuzz {

inline bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len;
    unsigned min_second = 0x80, max_second = 0xBF;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      // E0 9F BF would be U+07FF, which fits in two bytes; ED A0 80 would be U+D800.
      if (b == 0xE0) min_second = 0xA0;
      if (b == 0xED) max_second = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) min_second = 0x90;
      if (b == 0xF4) max_second = 0x8F;
    } else {
      return false;
    }
    // Keeps s[i + k] in range; i is below s.size() here, so the subtraction cannot wrap. Text
    // ending in E2 82 has 2 bytes of 3 and fails.
    if (s.size() - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + k]);
      const unsigned lo = k == 1 ? min_second : 0x80, hi = k == 1 ? max_second : 0xBF;
      if (c < lo || c > hi) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace zelvo_fuzz
