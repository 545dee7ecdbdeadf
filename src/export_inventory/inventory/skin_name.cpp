#include "export_inventory/inventory/skin_name.h"

namespace export_inventory {

namespace {

// The length in bytes of the white space character that begins at `pos`, or 0. The set is the
// one of Unicode-aware regular expressions and trimming: ASCII \t \n \v \f \r, the separators
// U+001C..U+001F, the blank, and U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000 in UTF-8.
std::size_t space_length(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const std::size_t left = s.size() - pos;
  const unsigned char b0 = byte(0);
  if ((b0 >= 0x09 && b0 <= 0x0D) || (b0 >= 0x1C && b0 <= 0x20)) return 1;
  if (b0 == 0xC2 && left >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (left < 3) return 0;
  const unsigned char b1 = byte(1), b2 = byte(2);
  if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
  if (b0 == 0xE2 && b1 == 0x80 &&
      (b2 <= 0x8A ? b2 >= 0x80 : (b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))) {
    return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
  }
  if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
  if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
  return 0;
}

// The length of the white space character that ends at `end` (exclusive), or 0.
std::size_t space_length_before(std::string_view s, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    if (space_length(s, end - len) == len) return len;
  }
  return 0;
}

std::size_t skip_spaces(std::string_view s, std::size_t pos) {
  while (std::size_t len = space_length(s, pos)) pos += len;
  return pos;
}

bool is_separator(char c) { return c == ',' || c == ';' || c == ':'; }

bool starts_with_level(std::string_view s, std::size_t pos) {
  static constexpr std::string_view word = "level";
  if (s.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = s[pos + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Whether LEVEL_SUFFIX matches at `pos`. Every optional piece of the pattern is followed by
// something it cannot itself match (a separator is not white space, white space is not "(" or
// "l", "(" is not "l"), so taking each piece greedily never needs to be undone.
bool suffix_matches_at(std::string_view s, std::size_t pos) {
  if (pos < s.size() && is_separator(s[pos])) ++pos;
  pos = skip_spaces(s, pos);
  if (pos < s.size() && s[pos] == '(') ++pos;
  if (!starts_with_level(s, pos)) return false;
  pos = skip_spaces(s, pos + 5);
  // One digit is enough: the rest of the pattern (more digits, ")", anything) always matches.
  return pos < s.size() && s[pos] >= '0' && s[pos] <= '9';
}

}  // namespace

std::size_t find_level_suffix(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size(); ++pos) {
    if (suffix_matches_at(name, pos)) return pos;
  }
  return std::string_view::npos;
}

std::string clean_skin_name(std::string_view name) {
  std::string_view rest = name.substr(0, find_level_suffix(name));
  while (!rest.empty() && (rest.back() == ' ' || is_separator(rest.back()))) rest.remove_suffix(1);
  while (std::size_t len = space_length_before(rest, rest.size())) rest.remove_suffix(len);
  rest.remove_prefix(skip_spaces(rest, 0));
  return std::string(rest);
}

}  // namespace export_inventory
