#include "export_inventory/inventory/skin_name.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace export_inventory {
namespace {

TEST(CleanSkinName, Examples) {
  struct example {
    std::string name;
    std::string cleaned;
  };
  const example examples[] = {
      {"Prime Vandal Level 2", "Prime Vandal"},
      {"Reaver Vandal (Level 4)", "Reaver Vandal"},
      {"X, Level 3 Y", "X"},
      {"Sublevel3", "Sub"},
      {"Level 1", ""},
      {"(Level 4)", ""},
      {"Power Fist Level 2", "Power Fist"},
      {"Glitchpop Dagger LEVEL 3", "Glitchpop Dagger"},
      {"Oni Claw; lEvEl\t2 (Nachspiel)", "Oni Claw"},
      {"Ion Phantom:Level10", "Ion Phantom"},
      {"Kaimana Stufe: level 2", "Kaimana Stufe"},
      // Line breaks: the suffix may start after one and runs to the very end across them.
      {"Prime Vandal\nLevel 2", "Prime Vandal"},
      {"Prime Vandal Level 2\nVariante 3\r\n", "Prime Vandal"},
      {"Prime\r\nVandal", "Prime\r\nVandal"},
      // White space between "level" and the digits may be any amount, line breaks included.
      {"Spectre Level \n 4", "Spectre"},
      // No digits after "level": only trailing separators and outer white space go.
      {"Level Up Knife", "Level Up Knife"},
      {"  Levels of Fun ,;: ", "Levels of Fun"},
      {"Reaver Vandal (Level)", "Reaver Vandal (Level)"},
      {"Level X 2", "Level X 2"},
      {"Level-2 Karambit", "Level-2 Karambit"},
      // Trailing blanks and separators first, then white space at both ends.
      {"\tSheriff Arcane, ", "Sheriff Arcane"},
      {"Ego Knife ,\t", "Ego Knife ,"},
      // Non-ASCII white space counts as white space; other non-ASCII letters are kept.
      {"XERØFANG Knife\u00a0Level\u20032", "XERØFANG Knife"},
      {"\u3000Misericórdia\u00a0", "Misericórdia"},
      {"Splitter – Phasenschutz Level 4", "Splitter – Phasenschutz"},
      // Only the first match counts and it removes everything after it.
      {"Level 1 Level 2", ""},
      {"A level2 b level3", "A"},
      {"", ""},
  };
  for (const example& e : examples) {
    EXPECT_EQ(clean_skin_name(e.name), e.cleaned) << "name: \"" << e.name << "\"";
  }
}

// The hand-written matcher against std::regex with the documented pattern, on random names over
// an alphabet that hits every piece of the pattern. On ASCII the two agree on white space and
// digits; "." in the pattern becomes [\s\S] since ECMAScript's dot stops at line breaks.
TEST(FindLevelSuffix, AgreesWithTheRegularExpressionOnAsciiNames) {
  std::string pattern(LEVEL_SUFFIX);
  pattern.replace(pattern.find(".*$"), 3, "[\\s\\S]*$");
  const std::regex suffix(pattern, std::regex::ECMAScript | std::regex::icase);

  // Random filler around a suffix-like stretch in which every piece may be present, absent or
  // spoilt ("leve", a letter instead of the digits), so both outcomes are frequent.
  std::mt19937 rng(20240611);
  auto one_of = [&](std::initializer_list<const char*> options) {
    return std::string(options.begin()[rng() % options.size()]);
  };
  auto maybe = [&](const std::string& piece) { return rng() % 2 ? piece : std::string(); };
  auto filler = [&] {
    std::string text;
    for (int n = static_cast<int>(rng() % 4); n > 0; --n) {
      text += one_of({"Sub", "x", " ", "\t", "\n", "(", ")", ",", ";", ":", "1", "l", "e", "lev",
                      "level", "LEVEL"});
    }
    return text;
  };
  int with_suffix = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string name = filler();
    if (rng() % 4 != 0) {
      name += maybe(one_of({",", ";", ":", "."})) + maybe(one_of({" ", "  ", "\t", "\n "})) +
              maybe("(") + one_of({"level", "LeVeL", "LEVEL", "leve", "lvl"}) +
              maybe(one_of({" ", "\n", " \t"})) + maybe(one_of({"2", "10", "x"}));
    }
    name += filler();
    std::smatch m;
    const std::size_t expected = std::regex_search(name, m, suffix)
                                     ? static_cast<std::size_t>(m.position(0))
                                     : std::string_view::npos;
    ASSERT_EQ(find_level_suffix(name), expected) << "name: \"" << name << "\"";
    if (expected != std::string_view::npos) ++with_suffix;
  }
  // Both outcomes must be well represented, or the comparison proves little.
  EXPECT_GT(with_suffix, 750);
  EXPECT_LT(with_suffix, 4250);
}

}  // namespace
}  // namespace export_inventory
