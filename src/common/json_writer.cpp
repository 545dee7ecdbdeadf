/*
 * Writes Boost.JSON values as text by appending to one output string. write_value recurses through
 * containers and hands strings and keys to write_string, which decodes UTF-8 and escapes or
 * re-encodes it, and finite doubles to format_double. That function takes the shortest digits from
 * to_chars and lays them out anew. The style is passed down unchanged; depth grows by one per
 * container and serves the indentation alone.
 */
#include "common/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace common {

namespace {

constexpr char HEX[] = "0123456789abcdef";

void append_u_escape(std::string& out, unsigned code) {
  out += "\\u";
  out += HEX[(code >> 12) & 0xF];
  out += HEX[(code >> 8) & 0xF];
  out += HEX[(code >> 4) & 0xF];
  out += HEX[code & 0xF];
}

// Decodes one UTF-8 sequence starting at s[i]; returns the code point and advances i.
// Invalid bytes are taken as U+FFFD, one byte at a time, so output is always valid JSON.
unsigned decode_utf8(std::string_view s, size_t& i) {
  // The caller guarantees i < s.size(), since the first byte is read unchecked.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned c = byte(i);
  int len = 0;
  unsigned cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The text ends inside the sequence. Stepping one byte makes the loop look at the rest again, so
  // a final E2 82 gives two U+FFFD.
  if (i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    unsigned cc = byte(i + k);
    // Skipping just the lead byte keeps what follows: in C3 22 the quote is not swallowed but read
    // next and escaped.
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Smallest code point allowed for each length, indexed by len. It refuses overlong forms such as
  // C0 80, which would decode to 0; the test below also refuses surrogates and values above
  // U+10FFFF.
  static constexpr unsigned MIN_FOR_LEN[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < MIN_FOR_LEN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

// Expects a code point already checked by decode_utf8. Invalid input arrives as U+FFFD and is
// written as EF BF BD, so raw UTF-8 output is valid too.
void append_utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void write_string(std::string& out, std::string_view s, bool ensure_ascii) {
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          // JSON forbids raw control characters below 0x20. DEL is allowed, but the ASCII-only
          // form escapes it as well.
          if (c < 0x20 || (ensure_ascii && c == 0x7F)) {
            append_u_escape(out, c);
          } else {
            out += static_cast<char>(c);
          }
      }
      continue;
    }
    unsigned cp = decode_utf8(s, i);
    if (!ensure_ascii) {
      append_utf8(out, cp);
    } else if (cp >= 0x10000) {
      unsigned v = cp - 0x10000;
      append_u_escape(out, 0xD800 + (v >> 10));
      append_u_escape(out, 0xDC00 + (v & 0x3FF));
    } else {
      append_u_escape(out, cp);
    }
  }
  out += '"';
}

// Call this only with indent >= 0; the compact style's -1 would turn into a huge count in the
// cast.
void newline(std::string& out, const json_style& style, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(style.indent) * depth, ' ');
}

void write_value(std::string& out, const boost::json::value& v, const json_style& style,
                 int depth) {
  switch (v.kind()) {
    case boost::json::kind::null:
      out += "null";
      break;
    case boost::json::kind::bool_:
      out += v.get_bool() ? "true" : "false";
      break;
    case boost::json::kind::int64:
      out += std::to_string(v.get_int64());
      break;
    case boost::json::kind::uint64:
      out += std::to_string(v.get_uint64());
      break;
    case boost::json::kind::double_:
      // format_double spells out NaN and Infinity, which are not JSON, so they must be caught
      // before the call.
      out += std::isfinite(v.get_double()) ? format_double(v.get_double()) : "null";
      break;
    case boost::json::kind::string:
      write_string(out, v.get_string(), style.ensure_ascii);
      break;
    case boost::json::kind::array: {
      const auto& arr = v.get_array();
      // Handled early because the pretty form would otherwise put a line break between the
      // brackets.
      if (arr.empty()) {
        out += "[]";
        break;
      }
      out += '[';
      bool first = true;
      for (const auto& el : arr) {
        // The pretty form omits the blank after the comma, as a line break follows and would leave
        // it trailing.
        if (!first) out += style.indent >= 0 ? "," : ", ";
        first = false;
        if (style.indent >= 0) newline(out, style, depth + 1);
        write_value(out, el, style, depth + 1);
      }
      // The closing bracket goes back to the container's own depth, one level less than its
      // elements.
      if (style.indent >= 0) newline(out, style, depth);
      out += ']';
      break;
    }
    case boost::json::kind::object: {
      const auto& obj = v.get_object();
      if (obj.empty()) {
        out += "{}";
        break;
      }
      out += '{';
      bool first = true;
      for (const auto& member : obj) {
        if (!first) out += style.indent >= 0 ? "," : ", ";
        first = false;
        if (style.indent >= 0) newline(out, style, depth + 1);
        write_string(out, member.key(), style.ensure_ascii);
        out += ": ";
        write_value(out, member.value(), style, depth + 1);
      }
      if (style.indent >= 0) newline(out, style, depth);
      out += '}';
      break;
    }
  }
}

}  // namespace

std::string format_double(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // Zero is split off here, keeping its sign, so the digits below belong to a nonzero number.
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";

  // Shortest round-trip digits in scientific form, e.g. "7.5e-05" or "1e+16".
  char buf[64];
  // Without a precision, to_chars yields the fewest digits that read back as the same double. It
  // writes no terminator, so the length comes from res.ptr.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

  bool negative = mantissa.front() == '-';
  if (negative) mantissa.remove_prefix(1);
  // Collects the digits without the point; the value is then d.ddd times ten to the exponent. 2.75
  // gives "275" with exponent 0.
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }

  std::string out = negative ? "-" : "";
  // Fixed notation covers exponents -4 to 15, as in Python's repr: 0.0001 stays fixed, 1e16
  // becomes 1e+16.
  if (exponent < -4 || exponent >= 16) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    char exp_buf[16];
    // Pads the exponent to at least two digits, as in 7.5e-05; three-digit exponents are kept
    // whole.
    std::snprintf(exp_buf, sizeof exp_buf, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    out += exp_buf;
  } else if (exponent < 0) {
    out += "0.";
    // For 0.00012 the digits are "12" and the exponent is -4, so three zeros follow the point.
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    // Number of digits before the point. For 70 the digits are "7" and int_len is 2, so one zero
    // is added and then ".0"; for 2.75 int_len is 1 and the point falls inside the digits.
    size_t int_len = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= int_len) {
      out += digits;
      out.append(int_len - digits.size(), '0');
      out += ".0";
    } else {
      out.append(digits, 0, int_len);
      out += '.';
      out.append(digits, int_len);
    }
  }
  return out;
}

// Appends to out without clearing it, so several values can be gathered in one string.
void write_json(std::string& out, const boost::json::value& v, const json_style& style) {
  write_value(out, v, style, 0);
}

std::string to_json(const boost::json::value& v, const json_style& style) {
  std::string out;
  write_value(out, v, style, 0);
  return out;
}

}  // namespace common
