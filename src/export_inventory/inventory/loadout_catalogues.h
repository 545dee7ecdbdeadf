#pragma once
// The German catalogue lists that the loadout and the store front name their items from: skin
// levels, player cards, player titles, sprays and gear, each as an object from the entry's
// `uuid` to the whole catalogue entry.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace export_inventory {

// uuid -> catalogue entry, for every entry of `data` in order; a later entry with the same uuid
// replaces the earlier one (keeping its place). The entries are moved out of `answer`. Throws
// std::runtime_error when `data` is not an array or an entry has no text `uuid`.
boost::json::object entries_by_uuid_from(boost::json::value answer);

struct loadout_catalogues {
  boost::json::object skin_levels;  // /v1/weapons/skinlevels
  boost::json::object cards;        // /v1/playercards
  boost::json::object titles;       // /v1/playertitles
  boost::json::object sprays;       // /v1/sprays
  boost::json::object gear;         // /v1/gear
};

// Reads the five lists in the order of the struct, each with language=LANG through the response
// cache (default maximum age) under the key kind + "_" + LANG; the skin levels, cards, titles and
// sprays share their cache files with the owned items. The first four are needed: a request
// failure without cache file throws common::RequestError, a malformed answer
// std::runtime_error. The gear only decorates: any failure leaves `gear` empty.
loadout_catalogues get_loadout_catalogues();

}  // namespace export_inventory
