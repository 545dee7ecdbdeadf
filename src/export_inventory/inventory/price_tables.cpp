/*
 * Prices an item in VP from constant tables, first by its exact name and then by its tier.
 * item_price_vp() asks exception_price_vp() and falls back to tier_price_vp() only when the name
 * has no entry. The melee flag picks one of two table pairs at both stages, so a name or tier is
 * never looked up in the other pair. The name tables are searched through hash indexes built on
 * first use, the short tier tables by a plain scan. The public spans expose the same rows without
 * copying them.
 */
#include "export_inventory/inventory/price_tables.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace export_inventory {

namespace {

// Tiers that are not listed, such as Battlepass Edition, are worth 0. The array size must follow
// the rows: surplus rows do not compile, while missing ones leave value-initialised entries at the
// end.
constexpr std::array<price_entry, 5> tier_prices{{
    {"Select Edition", 875},
    {"Deluxe Edition", 1275},
    {"Premium Edition", 1775},
    {"Exclusive Edition", 2175},
    {"Ultra Edition", 2475},
}};

// Each price is twice the one in tier_prices, for example 2 x 1275 = 2550 for Deluxe. The tables
// are independent, so a change to one does not carry over to the other.
constexpr std::array<price_entry, 5> melee_tier_prices{{
    {"Select Edition", 1750},
    {"Deluxe Edition", 2550},
    {"Premium Edition", 3550},
    {"Exclusive Edition", 4350},
    {"Ultra Edition", 4950},
}};

// One skin in four spellings, because names are compared byte for byte and a different dash or
// word order would miss. A Deluxe gun would otherwise cost 1275.
constexpr std::array<price_entry, 4> gun_exceptions{{
    {"Arcane Sheriff", 2380},
    {"Sheriff – Arcane", 2380},  // en dash U+2013
    {"Sheriff - Arcane", 2380},  // hyphen-minus
    {"Sheriff Arcane", 2380},
}};

// Grouped by price as the store sells them. The literals are UTF-8: "XERØFANG Knife" has U+00D8,
// "VCT LOCK//IN Misericórdia" U+00F3, and "Splitter – Phasenschutz" (U+2013) sits beside its
// hyphen-minus twin. Some entries are the German names the catalogue gives.
constexpr std::array<price_entry, 128> melee_exceptions{{
    {"Daydreams Crowbar", 1750},
    {"Fortune's Scepter", 1750},
    {"Intergrade Blade", 1750},
    {"Luxe Knife", 1750},
    {"Reverie Sword", 1750},
    {"Smite Knife", 1750},
    {"Switchback Ascender", 1750},
    {"Storm Maw Axe", 1750},
    {"Caeruleus", 2550},
    {"Altitude Knuckle Knife", 2550},
    {"Chromedek Gauntlet", 2550},
    {"Emberclad Hammer", 2550},
    {"Kaimana", 2550},
    {"Equilibrium", 2550},
    {"MK.VII Liberty Combat Knife", 2550},
    {"NO LIMITS Bat", 2550},
    {"Catrina", 2550},
    {"Orion Sword", 2550},
    {"Prism Knife", 2550},
    {"Blade of Serket", 2550},
    {"Snowfall Wand", 2550},
    {"Hu Else", 2550},
    {"Titanmail Mace", 2550},
    {"Wonderstallion Hammer", 2550},
    {"Winterwunderland Candy Cane", 2550},
    {"Aperture Stiletto", 2550},
    {"Combat Crafts Axe", 2550},
    {"Wasteland Crowbar", 2550},
    {"Jellybeam Sugarslice", 2550},
    {"Black.Market Butterfly Knife", 3550},
    {"Celestial Fan", 3550},
    {"Crimsonbeast Hammer", 3550},
    {"Cryostasis Impact Drill", 3550},
    {"Ego Knife", 3550},
    {"Forsaken Ritual Blade", 3550},
    {"Gaia's Wrath", 3550},
    {"Gaia's Fury", 3550},
    {"Gravitational Uranium Neuroblaster Baton", 3550},
    {"Ion Energy Sword", 3550},
    {"Luna's Descent", 3550},
    {"Magepunk Electroblade", 3550},
    {"Magepunk Shock Gauntlet", 3550},
    {"Nebula Knife", 3550},
    {"Neptune Anchor", 3550},
    {"Neptune Hook", 3550},
    {"Oni Claw", 3550},
    {"Origin Crescent Blade", 3550},
    {"Prime Axe", 3550},
    {"Prime//2.0 Karambit", 3550},
    {"Radiant Crisis 001 Baseball Bat", 3550},
    {"Reaver Knife", 3550},
    {"Recon Balisong", 3550},
    {"Soulstrife Scythe", 3550},
    {"Sovereign Sword", 3550},
    {"Spline Dagger", 3550},
    {"Prosperity & Demise", 3550},
    {"Prosperity", 3550},
    {"Hack & Slash", 3550},
    {"Hack", 3550},
    {"VALORANT GO! Vol. 1 Knife", 3550},
    {"Yoru's Stylish Butterfly Comb", 3550},
    {"Xenohunter Knife", 3550},
    {"Minima Karambit", 3550},
    {"Solarstride Flamethrower", 3550},
    {"5 Years // Beta Remastered Knife", 3915},
    {"Blade of Aemondir", 4350},
    {"Araxys Bio Harvester", 4350},
    {"Terminus A Quo", 4350},
    {"Blades of Imperium", 4350},
    {"Ion Karambit", 4350},
    {"Magepunk Sparkswitch", 4350},
    {"Mystbloom Kunai", 4350},
    {"Mystbloom Fanblade", 4350},
    {"Neo Frontier Axe", 4350},
    {"Overdrive Blade", 4350},
    {"Blade of Chaos", 4350},
    {"Blades of Primordia", 4350},
    {"Reaver Karambit", 4350},
    {"RGX 11z Pro Blade", 4350},
    {"RGX 11z Pro Firefly", 4350},
    {"RGX 11z Pro Karambit", 4350},
    {"Blade of the Ruined King", 4350},
    {"Broken Blade of the Ruined King", 4350},
    {"Relic of the Sentinel", 4350},
    {"Relic Stone Daggers", 4350},
    {"Singularity Knife", 4350},
    {"Singularity Butterfly Knife", 4350},
    {"Eternal Sovereign", 4350},
    {"Ruyi Staff", 4350},
    {"XERØFANG Knife", 4350},
    {"Bolt Knife", 4350},
    {"Helix Daggers", 4350},
    {"Arcane Gauntlets", 4350},
    {"Doombringer Battleaxe", 4350},
    {"ORA by OneTap Knife", 4350},
    {"Dolmir's Judgement", 4350},
    {"Flail of Chaos", 4350},
    {"Bubblegum Deathwish Chainsaw", 4350},
    {"Divergence Staff", 4350},
    {"Blackthorn Blades", 4350},
    {"BlastX Polymer KnifeTech Coated Knife", 4550},
    {"Glitchpop Dagger", 4550},
    {"Glitchpop Axe", 4550},
    {"Ignite Fan", 4710},
    {"Elderflame Dagger", 4950},
    {"Evori's Spellcaster", 4950},
    {"Personal Administrative Melee Unit", 4950},
    {"Araxys Bio-Atomizers", 5350},
    {"Champions 2021 Karambit", 5350},
    {"Champions 2022 Butterfly Knife", 5350},
    {"Champions 2023 Kunai", 5350},
    {"Champions 2024 Blade", 5350},
    {"Champions 2025 Butterfly Knife", 5350},
    {"Kuronami no Yaiba", 5350},
    {"Onimaru Kunitsuna", 5350},
    {"Reaver Butterfly Knife", 5350},
    {"Waveform", 5350},
    {"Wellenschlag", 5350},
    {"Phaseguard Splitter", 5350},
    {"Splitter – Phasenschutz", 5350},
    {"Splitter - Phasenschutz", 5350},
    {"VCT 2026 SIGIL", 5350},
    {"EX.O Edge", 5350},
    {"Nocturnum Scythe", 5350},
    {"Cyrax Fanblade", 5350},
    {"VCT LOCK//IN Misericórdia", 5440},
    {"VCT Karambit", 5850},
    {"Power Fist", 5950},
}};

using price_index = std::unordered_map<std::string_view, int64_t>;

// The keys are views of the names, not copies, so the characters must outlive the index; string
// literals do. If a name occurs twice, emplace() keeps the first price and ignores the later one
// without notice.
price_index index_of(std::span<const price_entry> table) {
  price_index index;
  index.reserve(table.size());
  for (const price_entry& entry : table) index.emplace(entry.name, entry.vp);
  return index;
}

// An absent name gives nullopt rather than 0, which lets item_price_vp() tell "no exception" from
// a price. Upper and lower case must match too.
std::optional<int64_t> lookup(const price_index& index, std::string_view name) {
  auto it = index.find(name);
  if (it == index.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// The spans have a dynamic extent, so the number of rows can change without changing their type.
// They refer to arrays of static storage duration and stay valid for the whole run.
const std::span<const price_entry> TIER_PRICES_VP = tier_prices;
const std::span<const price_entry> MELEE_TIER_PRICES_VP = melee_tier_prices;
const std::span<const price_entry> GUN_PRICE_EXCEPTIONS_VP = gun_exceptions;
const std::span<const price_entry> MELEE_PRICE_EXCEPTIONS_VP = melee_exceptions;

// A missing tier and an unlisted one both give 0, so a caller cannot tell them apart by the
// result.
int64_t tier_price_vp(std::optional<std::string_view> tier_name, bool melee) {
  if (!tier_name) return 0;
  // Both arrays have the same type, so the conditional picks one by reference. Giving only one of
  // them a sixth row would make the types differ and stop this line from compiling.
  for (const price_entry& entry : melee ? melee_tier_prices : tier_prices) {
    if (entry.name == *tier_name) return entry.vp;
  }
  return 0;
}

// The answer depends on the flag: "Power Fist" gives 5950 as melee and nullopt as a gun.
std::optional<int64_t> exception_price_vp(std::string_view name, bool melee) {
  // Built on first use from the constant tables; thread-safe as function-local statics.
  static const price_index melee_index = index_of(melee_exceptions);
  // Both indexes are built on the first call, whichever one it needs. Later calls only read them.
  static const price_index gun_index = index_of(gun_exceptions);
  return lookup(melee ? melee_index : gun_index, name);
}

// The name wins over the tier, even when there is no tier: "Ruyi Staff" as melee is 4350 with or
// without one. A Deluxe "Arcane Sheriff" costs 2380 as a gun, but 2550 as melee, where only the
// tier applies. The name must arrive without a level suffix, otherwise the exception is missed and
// the tier price is returned.
int64_t item_price_vp(std::optional<std::string_view> tier_name, std::string_view name,
                      bool melee) {
  if (auto exception = exception_price_vp(name, melee)) return *exception;
  return tier_price_vp(tier_name, melee);
}

}  // namespace export_inventory
