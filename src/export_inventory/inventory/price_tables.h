#pragma once
// The VP prices the system values items with: a price by English rarity tier name (a separate,
// doubled table for melee skins) and exceptions by cleaned item name that override the tier
// price. Names are compared exactly: case, dashes (en dash and hyphen-minus are different names)
// and letters such as Ø or ó count.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace export_inventory {

struct price_entry {
  std::string_view name;  // UTF-8
  int64_t vp;
};

// Guns and every other item: "Select Edition" 875 ... "Ultra Edition" 2475.
extern const std::span<const price_entry> TIER_PRICES_VP;
// Melee skins: twice the gun price of the same tier.
extern const std::span<const price_entry> MELEE_TIER_PRICES_VP;
// Items that are not melee skins, by name: the Arcane Sheriff under its four spellings.
extern const std::span<const price_entry> GUN_PRICE_EXCEPTIONS_VP;
// Melee skins by name (128 names, some of them German).
extern const std::span<const price_entry> MELEE_PRICE_EXCEPTIONS_VP;

// The tier price of `tier_name` from the melee or the gun table; 0 for no tier or an unknown one.
int64_t tier_price_vp(std::optional<std::string_view> tier_name, bool melee);

// The exception price of `name` (already cleaned): a melee skin is looked up only in the melee
// exceptions, anything else only in the gun exceptions. nullopt when the name is not listed.
std::optional<int64_t> exception_price_vp(std::string_view name, bool melee);

// The price of one item: its exception price when it has one, else its tier price.
int64_t item_price_vp(std::optional<std::string_view> tier_name, std::string_view name, bool melee);

}  // namespace export_inventory
