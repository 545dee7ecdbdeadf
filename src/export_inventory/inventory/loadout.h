#pragma once
// What the player has equipped right now: the skin on each gun, the sprays, the player card and
// the player title, named from the German catalogue lists.
//
// The network read (get_current_loadout) is a thin wrapper around a pure function that takes
// the parsed loadout.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string_view>

#include "client/session.h"
#include "export_inventory/catalogue/skin_catalogue.h"

namespace export_inventory {

// The `TypeID` of a spray among the newer loadout's `ActiveExpressions`.
inline constexpr std::string_view SPRAY_EXPRESSION_TYPE = "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475";

// The loadout record {guns, sprays, card_name, card_icon, title_name} of one loadout answer.
// The catalogue maps are the uuid -> entry lists of loadout_catalogues.
//   guns    {name, icon, skin_id} per entry of `Guns` whose `SkinLevelID` the skin level list
//           knows, in order: the name is the level's `displayName` cleaned of its level suffix,
//           the icon the level's own non-empty `displayIcon`, else the skin data map's icon
//           (null when the skin data map does not know the level)
//   sprays  {name, icon} (`displayName`, `displayIcon`; null when not texts) per entry of
//           `Sprays` whose `SprayID` the spray list knows, in order; when the answer has no
//           `Sprays` array (the newer loadout), per entry of `ActiveExpressions` whose `TypeID`
//           is the spray type (SPRAY_EXPRESSION_TYPE) and whose `AssetID` the list knows
//   card_name, card_icon, title_name  from `Identity.PlayerCardID` / `PlayerTitleID`; null when
//           the list does not know the id or the entry lacks the member
// Missing or malformed members of the answer count as absent. Never throws (except
// std::bad_alloc).
boost::json::object current_loadout_from(const boost::json::value& answer,
                                         const boost::json::object& skin_level_catalog,
                                         const skin_data_map& skin_data,
                                         const boost::json::object& card_catalog,
                                         const boost::json::object& title_catalog,
                                         const boost::json::object& spray_catalog);

// GET /personalization/v2/players/{puuid}/playerloadout on the player-data service through
// `session`, 10 s time-out, not cached, and when that answers 404 the same path of v3; returns
// current_loadout_from() of the answer. Never throws: a failed request, an error status, an answer
// that is not JSON or a session without puuid gives the empty object. `gear_catalog` is taken for
// the pipeline's call only: the loadout answer holds no gear.
boost::json::object get_current_loadout(const client::session& session,
                                        const boost::json::object& skin_level_catalog,
                                        const skin_data_map& skin_data,
                                        const boost::json::object& card_catalog,
                                        const boost::json::object& title_catalog,
                                        const boost::json::object& spray_catalog,
                                        const boost::json::object& gear_catalog);

}  // namespace export_inventory
