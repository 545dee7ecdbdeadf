#pragma once
// How many of the weapon skins that the store sells the player owns.

#include <array>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string_view>

#include "export_inventory/catalogue/skin_catalogue.h"

namespace export_inventory {

// The English rarity tier names of the skins sold in the store. The count goes by these tiers
// alone: battle-pass and agent-gear skins were never sold and count neither as owned nor in the
// total.
inline constexpr std::array<std::string_view, 5> PAID_TIERS{
    "Select Edition", "Deluxe Edition", "Premium Edition", "Exclusive Edition", "Ultra Edition"};

// {owned, total}. `total` counts the skins of `skins_answer` (the skin list, {"data": [...]})
// whose non-empty `contentTierUuid` names a tier of `content_tiers` with a PAID_TIERS name;
// `owned` counts the entries of `inventory.skin_levels` (absent: none) whose `tier` is a
// PAID_TIERS name, one per owned skin level, without merging. Throws std::runtime_error when the
// answer has no `data` array.
boost::json::object collection_progress_from(const boost::json::value& skins_answer,
                                             const boost::json::object& inventory,
                                             const content_tier_map& content_tiers);

// Reads /v1/weapons/skins?language=LANG through the response cache under "skin_data_" LANG (the
// file of the skin data map, so a fresh one costs no request) and returns
// collection_progress_from() for `enriched` (the snapshot's inventory). Never throws: a request
// failure without cache file or a malformed answer gives the empty object.
boost::json::object get_collection_progress(const boost::json::object& enriched,
                                            const content_tier_map& content_tiers);

}  // namespace export_inventory
