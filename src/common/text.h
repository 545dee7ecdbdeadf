#pragma once
// Small text helpers shared by the modules.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// A whole number with "." between groups of three digits: 12.345, 1.234.567, -1.000, 999, 0.
std::string group_thousands_de(int64_t n);

// White space (ASCII blank, tab, CR, LF, VT, FF) removed at both ends.
std::string_view trim(std::string_view s);

// ASCII lower case; other bytes unchanged.
std::string to_lower_ascii(std::string_view s);

// Splits at every occurrence of `sep`, keeping empty fields.
std::vector<std::string> split(std::string_view s, char sep);

bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);

}  // namespace common
