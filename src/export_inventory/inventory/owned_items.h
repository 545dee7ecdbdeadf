#pragma once
// What the player owns in five categories (weapon skin levels, gun buddies, sprays, player cards,
// titles), named from the content catalogue and valued in VP.
//
// As with the catalogue lookups, the network reads (get_owned_items, enrich_items) are thin
// wrappers around pure functions that take the parsed answers.

#include <array>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/session.h"
#include "common/errors.h"
#include "common/output_line.h"
#include "export_inventory/catalogue/skin_catalogue.h"

namespace export_inventory {

struct item_type {
  std::string_view key;             // category key of the owned-items record and of `inventory`
  std::string_view type_id;         // entitlement type identifier of the player-data service
  std::string_view catalogue_path;  // catalogue list, read with language=LANG
};

// The five categories in their fixed order.
inline constexpr std::array<item_type, 5> ITEM_TYPES{{
    {"skin_levels", "e7c63390-eda7-46e0-bb7a-a6abdacd2433", "/v1/weapons/skinlevels"},
    {"buddies", "dd3bf334-87f3-40bd-b043-682a57a8dc3a", "/v1/buddies/levels"},
    {"sprays", "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475", "/v1/sprays"},
    {"player_cards", "3f296c07-64c3-494c-923b-fe692a4fa1bd", "/v1/playercards"},
    {"titles", "de7caa6b-adf7-4588-bbd1-143831e786c6", "/v1/playertitles"},
}};

// The cache key of a category's catalogue list: category key, "_", LANG ("skin_levels_de-DE").
std::string catalogue_cache_key(const item_type& type);

// --- owned items -------------------------------------------------------------------------------

// The `ItemID` of every element of the answer's entitlements, in order, duplicates kept. The typed
// path answers in one of two forms: {ItemTypeID, Entitlements: [...]}, read when `Entitlements` is
// present, or {EntitlementsByTypes: [{ItemTypeID, Entitlements: [...]}, ...]}, where the entry
// whose `ItemTypeID` is `type_id` counts. Throws std::runtime_error when neither form holds an
// `Entitlements` array (no entry of the type asked for included) or an element has no text
// `ItemID`.
boost::json::array entitlement_item_ids(const boost::json::value& answer,
                                        std::string_view type_id = {});

// Called with the failure of the first request (the first category) before it is let through; it
// may throw a failure of its own instead.
using first_read_check = std::function<void(const common::RequestError&)>;

// The owned-items record: category key -> array of item ids, for every category of ITEM_TYPES in
// order. One GET /store/v1/entitlements/{puuid}/{type_id} per category on the player-data service
// through `session` (its header set), 10 s time-out. Every failure (common::RequestError, a
// missing `Entitlements` or `ItemID`) is let through: there is no partial inventory.
boost::json::object get_owned_items(const client::session& session,
                                    const first_read_check& on_first_failure = {});

// --- valuation ---------------------------------------------------------------------------------

// One category's catalogue list as it was read: the parsed answer, or, when it could not be had,
// the description of the request failure (`answer` empty).
struct catalogue_list {
  std::optional<boost::json::value> answer;
  std::string failure;
};

// The warning printed for a category whose catalogue list could not be had.
std::string category_warning(std::string_view category, std::string_view failure);

// One category's array of `inventory`: the enriched item records {id, name, icon, tier,
// tier_icon, price_vp[, weapon]} of `owned_ids` (the owned ids of ITEM_TYPES[category]) in their
// order, named from `answer`, the category's catalogue list. Items the list does not know and
// ids that are not texts are skipped. Throws std::runtime_error when `answer` has no `data` array
// or an entry has no text `uuid`, std::out_of_range when `category` is not an index of
// ITEM_TYPES.
boost::json::array enrich_category_from(std::size_t category, const boost::json::array& owned_ids,
                                        const boost::json::value& answer,
                                        const content_tier_map& content_tiers,
                                        const skin_data_map& skin_data,
                                        const skin_weapon_map& skin_weapons,
                                        const melee_skin_set& melee_skin_ids);

// `inventory`: all five category keys in ITEM_TYPES order, each with an array of enriched item
// records {id, name, icon, tier, tier_icon, price_vp[, weapon]} in the order of `owned` (a
// missing category counts as empty). `lists[i]` is the catalogue list of ITEM_TYPES[i]. Items the
// list does not know are skipped. A list without an answer gives its category an empty array and
// writes category_warning() as one line to `out`. Throws std::runtime_error when an answer has no
// `data` array or an entry has no text `uuid`.
boost::json::object enrich_items_from(const boost::json::object& owned,
                                      const std::array<catalogue_list, 5>& lists,
                                      const content_tier_map& content_tiers,
                                      const skin_data_map& skin_data,
                                      const skin_weapon_map& skin_weapons,
                                      const melee_skin_set& melee_skin_ids,
                                      const common::line_writer& out = common::print_line);

// Reads the five catalogue lists through the response cache (default maximum age), each matched
// as soon as it is read, and returns what enrich_items_from() returns for them, with the
// warnings on common::print_line. A request failure for which no cache file exists only skips its
// category; a malformed answer throws std::runtime_error. The weapon map and the melee set are
// optional and count as empty when omitted.
boost::json::object enrich_items(const boost::json::object& owned,
                                 const content_tier_map& content_tiers,
                                 const skin_data_map& skin_data,
                                 const skin_weapon_map& skin_weapons = {},
                                 const melee_skin_set& melee_skin_ids = {});

// The sum of `price_vp` over every item of every category of `inventory` (an item without an
// integer `price_vp` counts 0); 0 for an empty inventory.
int64_t total_value_vp(const boost::json::object& inventory);

}  // namespace export_inventory
