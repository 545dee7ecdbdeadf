#pragma once
// English names for the snapshot: every named item (an object with a text `id` and a text
// `name`) gains `name_en`, its English display name from the catalogue, so the pages can show
// both languages.
//
// The map is built from six English catalogue lists read through the response cache (default
// maximum age); each list is keyed "ennm_" + its path below "/v1/" with "/" turned into "_".
// Identifiers are lower-cased on both sides, so an item whose `id` is written in capitals still
// finds its name.

#include <array>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "export_inventory/catalogue/id_lookup.h"

namespace export_inventory {

// Identifier, lower-cased -> English display name, cleaned like a skin level name.
using english_name_map = std::unordered_map<std::string, std::string, text_hash, std::equal_to<>>;

// The catalogue paths of the English lists, in the order they are read (a later list wins).
inline constexpr std::array<std::string_view, 6> ENGLISH_NAME_PATHS = {
    "/v1/weapons/skinlevels?language=en-US", "/v1/weapons/skinchromas?language=en-US",
    "/v1/buddies/levels?language=en-US",     "/v1/sprays?language=en-US",
    "/v1/playercards?language=en-US",        "/v1/playertitles?language=en-US",
};

// "ennm_" + the part of `path` below "/v1/" up to any "?", with every "/" replaced by "_":
// "/v1/weapons/skinlevels?language=en-US" -> "ennm_weapons_skinlevels".
std::string english_names_cache_key(std::string_view path);

// Adds the pairs of one catalogue answer ({"data": [...]}) to `names`, entry by entry: the key is
// the entry's `uuid` lower-cased, the name its `displayName` cleaned (clean_skin_name); a pair is
// stored when both are non-empty, replacing an earlier name of the same key. An answer without a
// `data` array adds nothing. Throws std::runtime_error at the first entry of an unexpected shape
// (not an object, a `uuid` or `displayName` that is neither a text nor null); the pairs of the
// entries before it stay in `names`.
void add_english_names_from(const boost::json::value& answer, english_name_map& names);

// Reads the six lists in order (client::_cached_get_json) and adds each one's pairs. A list that
// cannot be read, or one of an unexpected shape, is given up from that point on (its earlier pairs
// stay) and the next list is read. Never throws (except std::bad_alloc).
english_name_map _build_en_names();

// Walks `tree` depth-first and, at every object with a text `id` and a text `name` (the empty
// text too) whose lower-cased `id` the map holds, sets `name_en` to that name: added after the
// existing members, or replaced in place when the object already has one. Arrays and the values
// of every member are visited in order; keys are never looked at. Never throws (except
// std::bad_alloc).
void _attach_name_en(boost::json::value& tree, const english_name_map& names);
void _attach_name_en(boost::json::object& tree, const english_name_map& names);

}  // namespace export_inventory
