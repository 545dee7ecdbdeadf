/*
 * Lays analysis records out as a text table with fixed column widths. format_player_table turns a
 * record into fourteen cell strings through the small formatting helpers, and append_row pads them
 * to the widths in COLUMNS, for the header as well as for the data. Title, width and value are
 * matched by position alone, so the cell order must follow the order of COLUMNS.
 */
#include "zelvo_analytics/player_table.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "common/json.h"
#include "common/rounding.h"

namespace zelvo_analytics {

namespace json = boost::json;

namespace {

struct column {
  const char* title;
  size_t width;
};

constexpr std::array<column, 14> COLUMNS = {{{"puuid", 8},
                                             {"team", 4},
                                             {"tier", 4},
                                             {"K/D/A", 9},
                                             {"ACS", 4},
                                             {"HS%", 5},
                                             {"FD", 3},
                                             {"FD%", 5},
                                             {"FDs", 4},
                                             {"FK", 3},
                                             {"EntryWR", 7},
                                             {"noTrade%", 8},
                                             {"KAST", 5},
                                             {"CL", 3}}};

// Number of UTF-8 code points, so that padding matches what the reader sees.
size_t char_count(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) {
    // Continuation bytes have the form 10xxxxxx. Skipping them counts one byte per code point, so
    // a two-byte "ü" adds 1.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The first `count` code points of `s`.
std::string first_chars(std::string_view s, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Cuts at the first byte of the code point after the last wanted one, so a multi-byte
      // character is not split. With count 8, ten ASCII letters return at i = 8; eight or fewer
      // run through the loop and come back whole.
      if (seen == count) return std::string(s.substr(0, i));
      ++seen;
    }
  }
  return std::string(s);
}

std::string whole(const json::value& rec, std::string_view key) {
  return std::to_string(common::get_int(rec, key, 0));
}

std::string decimal(const json::value& rec, std::string_view key) {
  return common::format_one_decimal(common::get_double(rec, key, 0.0));
}

std::string text_or_dash(const json::value& rec, std::string_view key) {
  const json::value* v = common::find_field(rec, key);
  if (v == nullptr) return "-";
  if (v->is_string()) return std::string(v->get_string());
  if (auto n = common::to_int(*v)) return std::to_string(*n);
  return "-";
}

void append_row(std::string& out, const std::array<std::string, 14>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ' ';
    out += cells[i];
    // Starts at the cell's own length, so an overlong cell gets no padding and shifts the rest of
    // its row. The last column is padded too.
    for (size_t n = char_count(cells[i]); n < COLUMNS[i].width; ++n) out += ' ';
  }
  out += '\n';
}

}  // namespace

std::string format_player_table(const json::array& records) {
  std::string out;
  std::array<std::string, 14> header;
  for (size_t i = 0; i < COLUMNS.size(); ++i) header[i] = COLUMNS[i].title;
  append_row(out, header);
  // The minus one leaves out the line break: the widths add up to 72 and 13 blanks separate them,
  // which gives 85 hyphens.
  out.append(out.size() - 1, '-');
  out += '\n';

  for (const json::value& rec : records) {
    const json::value* avg = common::find_field(rec, "avg_first_death_time_s");
    std::string avg_cell = "-";
    if (avg != nullptr) {
      // The unit is added only to a real number, so a missing time stays a bare "-".
      if (auto x = common::to_double(*avg)) avg_cell = common::format_one_decimal(*x) + "s";
    }
    append_row(out, {first_chars(common::get_string(rec, "puuid"), 8), text_or_dash(rec, "team"),
                     text_or_dash(rec, "tier"),
                     whole(rec, "kills") + "/" + whole(rec, "deaths") + "/" + whole(rec, "assists"),
                     whole(rec, "acs"), decimal(rec, "hs_pct"), whole(rec, "first_deaths"),
                     decimal(rec, "first_death_rate"), avg_cell, whole(rec, "first_kills"),
                     decimal(rec, "entry_win_rate"), decimal(rec, "no_trade_rate"),
                     decimal(rec, "kast"), whole(rec, "clutches_won")});
  }
  return out;
}

}  // namespace zelvo_analytics
