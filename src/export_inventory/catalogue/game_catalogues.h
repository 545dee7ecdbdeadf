#pragma once
// German names of weapons, agents and maps, for the match statistics: a match-details document
// names them only by identifier (a weapon and an agent by uuid, a map by its asset path such as
// "/Game/Maps/Ascent/Ascent").
//
// As with the skin catalogue, each lookup has a pure `*_from(answer)` that turns one parsed
// catalogue answer ({"data": [...]}) into the lookup, and a `get_*()` that reads the list through
// the response cache (default maximum age) and never fails. The lookups are small (a few dozen
// entries) and built anew on every call; nothing is kept between calls.
//
// The weapon and map lists are read under the same address and cache key as the other readers of
// those lists (the skin weapon map, the map calibration), so one fetch serves all of them.

#include <boost/json/value.hpp>
#include <optional>
#include <string>

#include "export_inventory/catalogue/skin_catalogue.h"

namespace export_inventory {

// Weapon uuid, lower-cased -> German `displayName`. Look weapons up with a lower-cased id.
using weapon_catalog = text_map<std::string>;

struct agent_entry {
  std::string name;                 // German `displayName`
  std::optional<std::string> icon;  // `displayIcon`; nullopt when absent or not a text
  std::optional<std::string> role;  // the role's `displayName`; nullopt without a role
};

// Agent uuid, exactly as the catalogue gives it -> agent.
using agent_catalog = text_map<agent_entry>;

// Map asset path (`mapUrl`) -> German `displayName`.
using map_catalog = text_map<std::string>;

// --- pure pieces -------------------------------------------------------------------------------
// Each walks `data` in order; a later entry with the same key replaces an earlier one. Each
// throws std::runtime_error when `data` is not an array or an entry is not an object.

// Throws std::runtime_error when an entry lacks a text `uuid` or `displayName`.
weapon_catalog weapon_catalog_from(const boost::json::value& answer);

// A `role` that is absent, null or without a text `displayName` gives no role. Throws
// std::runtime_error when an entry lacks a text `uuid` or `displayName`.
agent_catalog agent_catalog_from(const boost::json::value& answer);

// Entries without a non-empty text `mapUrl` are skipped ("The Range"-like entries). Throws
// std::runtime_error when an entry with a `mapUrl` lacks a text `displayName`.
map_catalog map_catalog_from(const boost::json::value& answer);

// --- catalogue reads (never throw: any failure gives an empty lookup) ----------------------------

// /v1/weapons?language=LANG, cache key "weapons_" LANG.
weapon_catalog get_weapon_catalog();
// /v1/agents?language=LANG&isPlayableCharacter=true, cache key "agents_" LANG.
agent_catalog get_agent_catalog();
// /v1/maps?language=LANG, cache key "maps_" LANG.
map_catalog get_map_catalog();

}  // namespace export_inventory
