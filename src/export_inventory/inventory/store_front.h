#pragma once
// Today's store: the daily single-item offers and, while it runs, the Night Market (the store's
// bonus offers with discounts), each offer named, pictured, given its rarity and valued in VP as
// the owned items are.
//
// The network read (get_daily_shop) is a thin wrapper around pure functions that take the
// parsed store front.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "client/session.h"
#include "common/errors.h"
#include "export_inventory/catalogue/skin_catalogue.h"

namespace export_inventory {

// What an offer is looked up in. `skin_levels` is the German skin level list by uuid
// (loadout_catalogues::skin_levels); the others are the skin catalogue lookups.
struct store_lookups {
  const boost::json::object& skin_levels;
  const skin_data_map& skin_data;
  const content_tier_map& content_tiers;
  const melee_skin_set& melee_skin_ids;
};

// The shop item {id, name, icon, tier, tier_icon, price_vp} of one offered skin level, or
// nullopt when `skin_levels` does not know it.
//   rarity  the skin data map's `tier_uuid` when non-empty, else the level's own
//           `contentTierUuid`; name and icon from the tier map (both null when unknown)
//   price   the melee table for a melee skin, else the gun table; a cleaned name that is a price
//           exception of its kind (melee or not) overrides it
//   name    the level's `displayName` cleaned of its level suffix ("" when missing)
//   icon    the first non-empty of the skin data map's icon, `displayIcon`,
//           `fullTransparentIcon`; null when none is
// Never throws (except std::bad_alloc).
std::optional<boost::json::object> build_item(std::string_view item_id,
                                              const store_lookups& lookups);

// The store front record {items, reset_seconds, night_market} of one store front answer. Offers
// that build_item() does not know are left out. A daily item's `price_vp` is the price the player
// would pay: the VP amount (a whole number of 0 or more) of the `Cost` of its offer in
// `SkinsPanelLayout.SingleItemStoreOffers` (the first whose first reward's `ItemID`, else whose
// `OfferID`, is the item's id), else build_item()'s table price. `night_market` is {active: true,
// items, reset_seconds} when at least one bonus offer is known, else {active: false, items: [],
// reset_seconds: 0}; a Night Market item is a shop item followed by original_price_vp (the VP
// amount of the offer's `Cost`, else the item's price_vp), discounted_price_vp (the VP amount of
// `DiscountCosts`, else the original price) and discount_percent (`DiscountPercent`, else 0).
// Durations and amounts are kept as the store gives them. Missing or malformed members count as
// absent. Never throws (except std::bad_alloc).
boost::json::object daily_shop_from(const boost::json::value& answer, const store_lookups& lookups);

// The store front failure record {items: [], reset_seconds: 0, error}; it has no night_market.
boost::json::object shop_failure_record(std::string error);

// The `error` text for a failed store front request. An error status (400 or more) gives
// "HTTP {status} - {detail}", where the detail is the start of the answer's body, at most 200
// characters and never a broken UTF-8 sequence, or the failure's description when the body is
// empty. Any other failure (no connection, time-out, an answer that is not JSON) gives the
// failure's description.
std::string shop_failure_text(const common::RequestError& failure);

// POST /store/v3/storefront/{puuid} with the body {} on the player-data service through
// `session`, 10 s time-out, not cached; returns daily_shop_from() of the answer, or the failure
// record: with shop_failure_text() for a failed request, with the failure's description for
// anything else (a session without puuid included). Never throws (except std::bad_alloc).
// `skin_weapons` is taken for the pipeline's call only: shop items carry no weapon name.
boost::json::object get_daily_shop(const client::session& session,
                                   const boost::json::object& skin_level_catalog,
                                   const skin_data_map& skin_data,
                                   const content_tier_map& content_tiers,
                                   const skin_weapon_map& skin_weapons = {},
                                   const melee_skin_set& melee_skin_ids = {});

}  // namespace export_inventory
