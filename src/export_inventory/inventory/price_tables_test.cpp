/*
 * Pins the price tables and the three lookup functions to literal expected values. The first test
 * covers tier prices, the next two cover the exception tables as a whole and name by name, and the
 * last covers how item_price_vp() combines both sources. The tests share no state and read only
 * constant tables, so they can run in any order. A deliberate price change has to be made here as
 * well as in the tables.
 */
#include "export_inventory/inventory/price_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace export_inventory {
namespace {

// The expected map holds gun prices only; the melee price is derived by doubling, so "Select
// Edition" must give 875 for a gun and 1750 for a melee skin.
TEST(PriceTables, TierPricesMeleeIsTwiceGun) {
  const std::map<std::string, int64_t> expected = {
      {"Select Edition", 875},     {"Deluxe Edition", 1275}, {"Premium Edition", 1775},
      {"Exclusive Edition", 2175}, {"Ultra Edition", 2475},
  };
  // The loop below visits only expected tiers, so an extra table entry would go unnoticed without
  // these size checks.
  ASSERT_EQ(TIER_PRICES_VP.size(), expected.size());
  ASSERT_EQ(MELEE_TIER_PRICES_VP.size(), expected.size());
  for (const auto& [tier, vp] : expected) {
    EXPECT_EQ(tier_price_vp(tier, false), vp) << tier;
    EXPECT_EQ(tier_price_vp(tier, true), 2 * vp) << tier;
  }
  EXPECT_EQ(tier_price_vp(std::nullopt, false), 0);
  EXPECT_EQ(tier_price_vp(std::nullopt, true), 0);
  // The lookup does not fold case, so a lower-case tier name is as unknown as an invented one, and
  // both give 0 rather than an error.
  EXPECT_EQ(tier_price_vp("premium edition", false), 0);
  EXPECT_EQ(tier_price_vp("Battlepass", true), 0);
}

// The melee exceptions as shipped: 128 distinct names; per price the number of names; the sum
// of all values. Any dropped, duplicated or mispriced entry changes one of them.
TEST(PriceTables, AllMeleeExceptionsPresent) {
  // The set collapses equal names, so its size matches the table's only when no name occurs twice.
  std::set<std::string_view> names;
  std::map<int64_t, int> names_per_price;
  int64_t sum = 0;
  for (const price_entry& entry : MELEE_PRICE_EXCEPTIONS_VP) {
    names.insert(entry.name);
    ++names_per_price[entry.vp];
    sum += entry.vp;
    // Looking each entry up again also proves that the function reaches it: a name listed twice
    // with different prices would fail for one of the two.
    EXPECT_EQ(exception_price_vp(entry.name, true), entry.vp) << entry.name;
  }
  EXPECT_EQ(MELEE_PRICE_EXCEPTIONS_VP.size(), 128u);
  EXPECT_EQ(names.size(), 128u);
  EXPECT_EQ(sum, 494715);
  // Two wrong prices can cancel out in the sum but still shift these counts. The counts add up to
  // 128 names, and price times count adds up to 494715.
  EXPECT_EQ(names_per_price, (std::map<int64_t, int>{{1750, 8},
                                                     {2550, 21},
                                                     {3550, 35},
                                                     {3915, 1},
                                                     {4350, 35},
                                                     {4550, 3},
                                                     {4710, 1},
                                                     {4950, 3},
                                                     {5350, 18},
                                                     {5440, 1},
                                                     {5850, 1},
                                                     {5950, 1}}));
}

// Names compared byte for byte: the special letters and dashes are part of the name.
TEST(PriceTables, ExceptionNamesAreExact) {
  struct lookup_case {
    const char* name;
    bool melee;
    std::optional<int64_t> vp;
  };
  // The literals are split after \x98 and \xB8 because a hex escape takes every hex digit that
  // follows, and the F and A of "FANG" would be read as part of it.
  const lookup_case cases[] = {
      {"XER\xC3\x98"
       "FANG Knife",
       true, 4350},  // Ø U+00D8
      {"XEROFANG Knife", true, std::nullopt},
      {"XER\xC3\xB8"
       "FANG Knife",
       true, std::nullopt},                              // ø U+00F8
      {"VCT LOCK//IN Miseric\xC3\xB3rdia", true, 5440},  // ó U+00F3
      {"VCT LOCK//IN Misericordia", true, std::nullopt},
      {"Splitter \xE2\x80\x93 Phasenschutz", true, 5350},          // en dash
      {"Splitter - Phasenschutz", true, 5350},                     // hyphen-minus
      {"Splitter \xE2\x80\x94 Phasenschutz", true, std::nullopt},  // em dash
      {"Splitter \xE2\x80\x90 Phasenschutz", true, std::nullopt},  // hyphen U+2010
      {"Wellenschlag", true, 5350},
      {"Fortune's Scepter", true, 1750},
      {"Fortune\xE2\x80\x99s Scepter", true, std::nullopt},  // typographic apostrophe
      {"power fist", true, std::nullopt},
      {"Power Fist ", true, std::nullopt},
      {"Power Fist", true, 5950},
      {"Power Fist", false, std::nullopt},  // a gun never looks at the melee exceptions
      {"Arcane Sheriff", false, 2380},
      {"Sheriff \xE2\x80\x93 Arcane", false, 2380},
      {"Sheriff - Arcane", false, 2380},
      {"Sheriff Arcane", false, 2380},
      {"Sheriff \xE2\x80\x94 Arcane", false, std::nullopt},
      {"Arcane Sheriff", true, std::nullopt},  // a melee skin never looks at the gun exceptions
  };
  EXPECT_EQ(GUN_PRICE_EXCEPTIONS_VP.size(), 4u);
  for (const lookup_case& c : cases) {
    // Comparing the optionals checks presence as well as value, so an unlisted name must give
    // nullopt and not a price of 0.
    EXPECT_EQ(exception_price_vp(c.name, c.melee), c.vp) << c.name << " melee=" << c.melee;
  }
}

// Power Fist costs 5950 although the Ultra melee tier would give 2 * 2475 = 4950, and a missing
// tier does not block the exception.
TEST(PriceTables, ExceptionReplacesTierPriceEvenWithoutTier) {
  EXPECT_EQ(item_price_vp("Ultra Edition", "Power Fist", true), 5950);
  EXPECT_EQ(item_price_vp(std::nullopt, "Power Fist", true), 5950);
  EXPECT_EQ(item_price_vp("Premium Edition", "Arcane Sheriff", false), 2380);
  EXPECT_EQ(item_price_vp(std::nullopt, "Sheriff Arcane", false), 2380);
  // With the wrong kind flag the exception is missed and the tier price applies: 2 * 1775 = 3550
  // here, 1775 in the next line.
  EXPECT_EQ(item_price_vp("Premium Edition", "Arcane Sheriff", true), 3550);
  EXPECT_EQ(item_price_vp("Premium Edition", "Power Fist", false), 1775);
  // Neither a tier nor an exception leaves 0, which callers receive as an ordinary number.
  EXPECT_EQ(item_price_vp(std::nullopt, "Prime Vandal", false), 0);
}

}  // namespace
}  // namespace export_inventory
