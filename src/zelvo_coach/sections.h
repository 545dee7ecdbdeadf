#pragma once
// The breakdowns of the coach page's additional cards, aggregated over all stored matches:
// sides, economy buckets, weapons, opening duels, deaths, death positions per map, agents and
// maps.
//
// Thread safety: works on its arguments only and may run concurrently.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <cstdint>

namespace zelvo_coach {

// 100 * w / p rounded half to even to a whole number; 0 when p is 0.
int64_t pct(int64_t w, int64_t p);

// The sections record of the stored match records `matches` (newest first) with the coach's
// weapon, agent and map tables (lookups.h). Keys in this order:
//   sides      {atk, def}, each {won, played, pct}
//   economy    [eco "Eco / Save" < 2000, force "Force / Light" < 3900, full "Full-Buy"], each
//              {key, label, won, played, pct, kills}; a round without loadout counts as eco
//   weapons    the six upper-cased weapon ids with most kills, {name, category, kills, pct}, pct
//              taken of the kills of all weapons (a total of 0 counts as 1)
//   opening    {fk, fd, fk_winrate, duel_winrate}
//   deaths     {total, untraded, utility, overpeek, weapons (top four {name, count} of deaths of
//              type "Weapon"), most_common ("Overpeek", "ungetradet", "Utility" or null)}
//   deathmaps  per map with at least one position {map, minimap, xMultiplier, yMultiplier,
//              xScalarToAdd, yScalarToAdd, points [{x, y, overpeek, traded}]}, most points first
//   agents     per lower-cased agent id {name ("?" when unknown), icon, matches, winrate, acs}
//   maps       per `_map_url` {name, matches, winrate, acs}
// Rankings are stable: equal counts keep the order of first occurrence (newest match first).
// Unknown weapons are named "?", unknown maps by their asset path. Absent figures count 0,
// absent lists as empty. Never throws.
boost::json::object _sections(const boost::json::array& matches, const boost::json::object& weapons,
                              const boost::json::object& agents, const boost::json::object& maps);

}  // namespace zelvo_coach
