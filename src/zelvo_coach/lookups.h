#pragma once
// The coach's name lookups: weapons, agents, maps and competitive tier names from the content
// catalogue. They ask the catalogue without a language (its default, English), through the
// response cache under keys of their own with a maximum age of 30 days, and build each table
// anew on every call; nothing is held in memory between calls.
//
// Thread safety: every function may run concurrently (the cache files are replaced atomically).

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zelvo_coach {

// Maximum age of the coach's catalogue lists in the response cache (30 days).
inline constexpr double LOOKUP_MAX_AGE_HOURS = 720;

// Competitive tier number -> title-cased tier name.
using tier_name_table = std::map<int64_t, std::string>;

// Lower-cased weapon uuid -> {name, category}; the category is the catalogue's `category` cut
// after its last "::" ("EEquippableCategory::Heavy" -> "Heavy"). GET /v1/weapons, cache key
// "coach_weapons". Never throws: on any failure the entries read until then (often none).
boost::json::object _weapons();

// Lower-cased agent uuid -> {name, icon}. GET /v1/agents?isPlayableCharacter=true, cache key
// "coach_agents". Never throws, as _weapons.
boost::json::object _agents();

// Map asset path (`mapUrl`, exactly as given) -> {name, icon, listIcon, minimap, xMultiplier,
// yMultiplier, xScalarToAdd, yScalarToAdd}; entries without a non-empty `mapUrl` are skipped.
// GET /v1/maps, cache key "coach_maps". Never throws, as _weapons.
boost::json::object _maps();

// The tier names of the last tier set of GET /v1/competitivetiers (cache key "coach_tiers"),
// title-cased. Throws common::RequestError when the list cannot be had, and std::runtime_error
// (or another std::exception) when its shape is unexpected.
tier_name_table export_inventory_tier_names();

// export_inventory_tier_names(), or an empty table on any failure. Never throws.
tier_name_table _tier_names();

// The fallback name of a map from its asset path: the last path segment after removing trailing
// "/" characters; "Unbekannt" when that is empty. "/Game/Maps/Ascent/Ascent/" -> "Ascent".
std::string _map_name_from_url(std::string_view url);

// The name of the map at asset path `url`: the map table's `name`, or _map_name_from_url(url)
// when the map is not in the table or its name is empty. Never throws.
std::string map_name(const boost::json::object& maps, const std::string& url);

// The number field `key` of a record (or table entry) exactly as stored, integer or double; 0
// when it is absent, null or not a number, or when `record` is not an object. Never throws.
boost::json::value number_or_zero(const boost::json::object& record, std::string_view key);
boost::json::value number_or_zero(const boost::json::value& record, std::string_view key);

// Title case as the tier names use it: in every run of letters the first letter becomes a
// capital and the others small letters; any other character starts a new run. "IRON 1" ->
// "Iron 1". Letters are ASCII and the Latin-1 letters of UTF-8 (other non-ASCII characters count
// as letters and keep their case).
std::string title_case(std::string_view text);

}  // namespace zelvo_coach
