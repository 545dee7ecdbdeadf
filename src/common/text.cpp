/*
 * Groups digits, trims, lower-cases and splits text byte by byte, without asking the locale. The
 * helpers share no state. trim returns a view into its argument, so those characters must outlive
 * the result, while the other functions that return text return copies.
 */
#include "common/text.h"

namespace common {

std::string group_thousands_de(int64_t n) {
  // Work on the magnitude as unsigned so INT64_MIN has a representable absolute value.
  uint64_t mag = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits = std::to_string(mag);
  std::string out;
  // The first group takes the digits left over: 12345 gives 5 % 3 = 2, so "12" and then ".345".
  // For 123456 the remainder 0 becomes 3, or the text would begin with a dot.
  size_t lead = digits.size() % 3;
  if (lead == 0) lead = 3;
  out.append(digits, 0, lead);
  for (size_t i = lead; i < digits.size(); i += 3) {
    out += '.';
    out.append(digits, i, 3);
  }
  return n < 0 ? "-" + out : out;
}

std::string_view trim(std::string_view s) {
  constexpr std::string_view WS = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(WS);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(WS);
  return s.substr(b, e - b + 1);
}

std::string to_lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t pos = s.find(sep, start);
    // What follows the last separator is a field even when empty: "a:" gives "a" and "".
    if (pos == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

}  // namespace common
