#pragma once
// Cleaning of skin level names: "Prime Vandal Level 2" -> "Prime Vandal". Used by the owned
// items, the store front, the loadout and the English names of the snapshot, so that every
// level of a skin carries the skin's name and the price exceptions match it.

#include <string>
#include <string_view>

namespace export_inventory {

// The level suffix in regular-expression notation, matched case-insensitively with "." matching
// line breaks too. find_level_suffix() implements it by hand (std::regex has no "dot matches
// all" and is slow); the pattern is kept to document it and to check the two against each other.
//   \s  white space, including the Unicode white space characters (U+00A0, U+2000..U+200A, ...)
//   \d  an ASCII decimal digit
// "level" need not be a word of its own: "Sublevel3" has the suffix "level3".
inline constexpr std::string_view LEVEL_SUFFIX = R"([,;:]?\s*\(?level\s*\d+\)?.*$)";

// The byte offset at which the first (leftmost) match of LEVEL_SUFFIX in `name` begins, or
// std::string_view::npos when there is none. The match always runs to the end of the name.
std::size_t find_level_suffix(std::string_view name);

// The name without its level suffix: everything from the first match of LEVEL_SUFFIX on is
// removed, then trailing blanks, commas, semicolons and colons, then white space at both ends.
// "Reaver Vandal (Level 4)" -> "Reaver Vandal", "X, Level 3 Y" -> "X", "Sublevel3" -> "Sub",
// "Level 1" -> "". Never throws (except std::bad_alloc).
std::string clean_skin_name(std::string_view name);

}  // namespace export_inventory
