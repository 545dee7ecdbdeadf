#pragma once
// The skin catalogue lookups: rarity tiers, each skin level's and chroma's base image and rarity,
// the weapon each level and chroma belongs to, and the set of melee levels and chromas.
//
// Every lookup comes in two pieces: a pure `*_from(answer)` that turns one parsed catalogue answer
// ({"data": [...]}) into the lookup, and a `get_*()` that reads the answer through the response
// cache (default maximum age) and calls it. All identifiers are kept exactly as the catalogue
// gives them (no lower-casing); lookups compare them exactly.

#include <boost/json/value.hpp>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "export_inventory/catalogue/id_lookup.h"

namespace export_inventory {

// A map or set by text key with lookups by any text (see text_hash).
template <typename T>
using text_map = std::unordered_map<std::string, T, text_hash, std::equal_to<>>;
using text_set = std::unordered_set<std::string, text_hash, std::equal_to<>>;

// One rarity tier: its English `displayName` and its `displayIcon` (nullopt when missing).
struct content_tier {
  std::string name;
  std::optional<std::string> icon;
};

// Tier uuid (as given) -> tier.
using content_tier_map = text_map<content_tier>;

// What a skin level or chroma inherits from its skin: the skin's base image and its rarity.
// `icon` is nullopt when the skin has no image at all, or "" when the skin's own `displayIcon`
// is present but empty and nothing better exists. `tier_uuid` is the skin's `contentTierUuid`
// (nullopt when missing or not a text).
struct skin_data {
  std::optional<std::string> icon;
  std::optional<std::string> tier_uuid;
};

// Skin level uuid or chroma uuid -> the data of its skin. All levels and chromas of one skin
// share one record, so the lookup holds a skin's texts once, not once per entry:
//   if (const skin_data* skin = map.find(id)) use(skin->icon, skin->tier_uuid);
using skin_data_map = id_lookup<skin_data>;

// Skin level uuid or chroma uuid -> the weapon's display name (nullopt when it has none); the
// levels and chromas of one weapon share its name.
using skin_weapon_map = id_lookup<std::optional<std::string>>;

// Skin level and chroma uuids of every skin of the melee weapon.
using melee_skin_set = text_set;

// --- pure pieces -------------------------------------------------------------------------------

// From /v1/contenttiers. Throws std::runtime_error when `data` is not an array or an entry lacks
// a text `uuid` or `displayName`.
content_tier_map content_tiers_from(const boost::json::value& answer);

// From /v1/weapons/skins. The base image of a skin is the first non-empty of: the first chroma's
// `displayIcon`, its `fullRender`, the skin's `displayIcon`, the `displayIcon` of the first level
// that has a non-empty one. Every level, then every chroma, maps to {base image,
// contentTierUuid}; a later skin listing the same uuid wins. Missing or null `levels`/`chromas`
// count as empty. Throws std::runtime_error when `data` is not an array or a level or chroma has
// no text `uuid`.
skin_data_map skin_data_map_from(const boost::json::value& answer);

// From /v1/weapons (any language). Every level, then every chroma, of every skin of every weapon
// maps to the weapon's `displayName`; a later weapon wins. Levels and chromas without a non-empty
// text `uuid` are skipped. Throws std::runtime_error when `data` is not an array.
skin_weapon_map skin_weapon_map_from(const boost::json::value& answer);

// From /v1/weapons read without a language: the levels and chromas of every weapon whose
// `displayName`, trimmed of white space and lower-cased, is "melee". Throws std::runtime_error
// when `data` is not an array.
melee_skin_set melee_skin_ids_from(const boost::json::value& answer);

// --- catalogue reads ---------------------------------------------------------------------------

// /v1/contenttiers, key "content_tiers". Throws common::RequestError when no answer and no cache
// file can be had, std::runtime_error on a malformed answer: without tiers nothing can be priced.
content_tier_map get_content_tiers();

// /v1/weapons/skins?language=LANG, key "skin_data_" LANG. Throws like get_content_tiers().
skin_data_map get_skin_data_map();

// /v1/weapons?language=LANG, key "weapons_" LANG. Never throws: any failure gives an empty map.
skin_weapon_map get_skin_weapon_map();

// /v1/weapons without a language (English names), key "weapons_en". Never throws: any failure
// gives an empty set, and melee skins are then priced as guns.
melee_skin_set get_melee_skin_ids();

}  // namespace export_inventory
