#pragma once
// Fixed content of the generated worlds: the weapons, agents, maps, rarity tiers and
// competitive tiers with the identifiers the real catalogue uses, the hand-picked skins that
// exercise the price rules, and the word pools from which the remaining names are made.

#include <cstdint>
#include <string_view>
#include <vector>

namespace emulator::world_gen {

// How a weapon is bought in a round: the buy class decides which weapons a round's loadout
// value can carry.
enum class buy_class { melee, eco, semi, full };

struct weapon_def {
  std::string_view uuid;
  std::string_view name_en;
  std::string_view name_de;
  std::string_view category;  // without the "EEquippableCategory::" prefix
  int cost;
  std::string_view shop_category;
  std::string_view shop_category_de;
  int skin_weight;  // share of the generated skins that go to this weapon
  buy_class buy;
  bool in_small;
};
const std::vector<weapon_def>& weapon_defs();
// The index of the melee weapon in weapon_defs().
size_t melee_weapon_index();

struct role_def {
  std::string_view uuid;
  std::string_view name_en;
  std::string_view name_de;
};
const std::vector<role_def>& role_defs();

struct agent_def {
  std::string_view uuid;
  std::string_view name;  // the same in both languages
  size_t role;            // index into role_defs()
  bool in_small;
};
const std::vector<agent_def>& agent_defs();

struct map_def {
  std::string_view uuid;
  std::string_view name_en;
  std::string_view name_de;
  std::string_view map_url;
  bool calibrated;  // false: a map entry without calibration members (not played)
  double x_multiplier, y_multiplier, x_scalar_to_add, y_scalar_to_add;
  int sites;  // 2 or 3 spike sites
  bool in_small;
};
const std::vector<map_def>& map_defs();

// Rarity tiers in price order; `tier_kind::none` is a skin without a tier (battle pass,
// standard skins) and `tier_kind::unknown` a tier identifier the tier list does not hold.
enum class tier_kind { none, unknown, select, deluxe, premium, exclusive, ultra };
struct content_tier_def {
  tier_kind kind;
  std::string_view uuid;
  std::string_view name;  // English; the tier list is read without a language
  std::string_view dev_name;
  int rank;
  std::string_view color;
  int vp_price;  // what the store charges for a gun skin of this tier
};
const std::vector<content_tier_def>& content_tier_defs();
const content_tier_def* find_tier(tier_kind kind);

struct competitive_tier_def {
  int tier;
  std::string_view name;      // as the catalogue writes it, in capitals
  std::string_view division;  // e.g. "IMMORTAL"
  std::string_view color;
  bool has_icons;
};
const std::vector<competitive_tier_def>& competitive_tier_defs();
// The tiers as the early episodes numbered them: Immortal 1-3 at 21-23, Radiant at 24.
const std::vector<competitive_tier_def>& legacy_competitive_tier_defs();

struct gear_def {
  std::string_view uuid;
  std::string_view name_en;
  std::string_view name_de;
  int cost;
};
const std::vector<gear_def>& gear_defs();

// A skin with a fixed name: the price exceptions, the level-suffix forms and the odd tiers.
struct special_skin_def {
  std::string_view weapon;  // English weapon name
  std::string_view name_en;
  std::string_view name_de;
  tier_kind tier;
  int levels;
  int chromas;
  bool bracket_levels;  // levels named "X (Level 2)" instead of "X Level 2"
  int owned_levels;     // how many of its levels the player owns; 0: not owned
  int store_price;      // VP price in the store when it is not the tier price; 0: tier price
  bool in_small;
};
const std::vector<special_skin_def>& special_skin_defs();

// A word with its German form, for the compound names of skin lines and accessories.
struct word_pair {
  std::string_view en;
  std::string_view de;
};
const std::vector<word_pair>& line_heads();
const std::vector<word_pair>& line_tails();
const std::vector<word_pair>& melee_kinds();
const std::vector<word_pair>& chroma_colours();

// Pieces of the generated players' names.
const std::vector<std::string_view>& name_heads();
const std::vector<std::string_view>& name_tails();
const std::vector<std::string_view>& tag_lines();

// Identifiers the services use for item types and currencies.
inline constexpr std::string_view SKIN_LEVEL_TYPE = "e7c63390-eda7-46e0-bb7a-a6abdacd2433";
inline constexpr std::string_view BUDDY_TYPE = "dd3bf334-87f3-40bd-b043-682a57a8dc3a";
inline constexpr std::string_view SPRAY_TYPE = "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475";
inline constexpr std::string_view CARD_TYPE = "3f296c07-64c3-494c-923b-fe692a4fa1bd";
inline constexpr std::string_view TITLE_TYPE = "de7caa6b-adf7-4588-bbd1-143831e786c6";
inline constexpr std::string_view AGENT_TYPE = "01bb38e1-da47-4e6a-9b3d-945fe4655707";
inline constexpr std::string_view VP_CURRENCY = "85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741";
inline constexpr std::string_view RADIANITE_CURRENCY = "e59aa87c-4cbf-517a-5983-6e81511be9b7";
inline constexpr std::string_view KINGDOM_CREDITS_CURRENCY = "85ca954a-41f2-ce94-9b45-8ca3dd39a00d";
inline constexpr std::string_view FREE_AGENTS_CURRENCY = "f08d4ae3-939c-4576-ab26-09ce1f23bb37";

// The instant the worlds are set at ("now" for the player): Tuesday 2025-05-20 20:00 UTC.
inline constexpr int64_t WORLD_NOW_MS = 1747771200000;

}  // namespace emulator::world_gen
