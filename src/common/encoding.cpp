/*
 * Turns bytes into Base64 and back, and writes SHA-1 digests as hexadecimal text. Both Base64
 * directions rest on ALPHABET: the encoder indexes it with six-bit values, and the decoder looks
 * characters up in REVERSE, the inverse table computed from it at compile time. The digest itself
 * comes from _sha1().
 */
#include "common/encoding.h"

#include <array>

namespace common {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0xFF marks a character outside the alphabet; it cannot clash with a real value, as those end at
// 63.
constexpr std::array<unsigned char, 256> make_reverse() {
  std::array<unsigned char, 256> table{};
  for (auto& v : table) v = 0xFF;
  for (unsigned i = 0; i < 64; ++i) table[static_cast<unsigned char>(ALPHABET[i])] = i;
  return table;
}

constexpr auto REVERSE = make_reverse();

}  // namespace

void base64_encode_to(std::string_view bytes, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  for (; i + 3 <= n; i += 3, out += 4) {
    // Three bytes form one 24-bit number that is cut into four six-bit indices: "Man" is 0x4D616E,
    // giving 19, 22, 5 and 46, or "TWFu".
    const unsigned v = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
    out[0] = ALPHABET[v >> 18];
    out[1] = ALPHABET[(v >> 12) & 63];
    out[2] = ALPHABET[(v >> 6) & 63];
    out[3] = ALPHABET[v & 63];
  }
  // One byte left over gives two characters and "==", two give three and "=". The missing low bits
  // are zero, so "M" becomes "TQ==".
  if (const size_t rest = n - i; rest > 0) {
    const unsigned v = (unsigned{in[i]} << 16) | (rest == 2 ? unsigned{in[i + 1]} << 8 : 0u);
    out[0] = ALPHABET[v >> 18];
    out[1] = ALPHABET[(v >> 12) & 63];
    out[2] = rest == 2 ? ALPHABET[(v >> 6) & 63] : '=';
    out[3] = '=';
  }
}

std::string base64_encode(std::string_view bytes) {
  std::string out(base64_length(bytes.size()), '\0');
  base64_encode_to(bytes, out.data());
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  int quad_pos = 0;  // data characters seen of the current group of four
  int pads = 0;      // consecutive "=" seen while a group is open
  unsigned left = 0;
  for (char ch : text) {
    if (ch == '=') {
      // Padding ends the data once it completes a group; a "=" where no padding can stand
      // is skipped like any other character outside the alphabet.
      if (quad_pos >= 2 && quad_pos + ++pads >= 4) return out;
      continue;
    }
    unsigned char v = REVERSE[static_cast<unsigned char>(ch)];
    // Skipped before `pads` is reset, so a line break between two "=" does not interrupt the
    // padding.
    if (v == 0xFF) continue;
    pads = 0;
    // `left` carries the bits not yet written: six after the first character, four after the
    // second, two after the third. For "TW", 19 << 2 | 22 >> 4 is 77, the "M".
    switch (quad_pos) {
      case 0:
        left = v;
        quad_pos = 1;
        break;
      case 1:
        out += static_cast<char>((left << 2) | (v >> 4));
        left = v & 0x0F;
        quad_pos = 2;
        break;
      case 2:
        out += static_cast<char>((left << 4) | (v >> 2));
        left = v & 0x03;
        quad_pos = 3;
        break;
      default:
        out += static_cast<char>((left << 6) | v);
        quad_pos = 0;
        break;
    }
  }
  if (quad_pos != 0) return std::nullopt;  // a lone final character or missing padding
  return out;
}

std::string sha1_hex(std::string_view bytes) {
  const sha1_digest digest = _sha1(bytes);
  std::string out;
  out.reserve(2 * digest.size());
  for (unsigned char c : digest) {
    // The high half goes first and a leading zero is kept, so 0x0A gives "0a" and the length is
    // fixed.
    out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 0xF];
  }
  return out;
}

}  // namespace common
