#pragma once
// The coach overview: the one entry point of the coach. It synchronises the match store,
// loads the stored matches, looks up names and builds the record the coach page shows.
//
// The overview record, keys in this order:
//   ok (true), match_count, new, precision, best_time, player {riot_id, rank_name, tier},
//   form, last_match, sections, session, guide
// The player's `tier` (with its `rank_name`) and the guide's tier group come from the newest
// match that records a tier above 0 (null when none does): unrated, swiftplay and deathmatch
// matches record 0.
// The empty result (no stored match at all): {ok: true, match_count: 0, empty: true,
//   player: {riot_id}, new}.
// The error result: {ok: false, error: "<German message>"}.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <string_view>

#include "zelvo_coach/lookups.h"
#include "zelvo_coach/sync.h"

namespace zelvo_coach {

// The coach overview for the lower-case region code `region` (the shell has cleaned it).
//
// Failures of the synchronisation become error results: a common::UserError (no lockfile)
// with its own message, any other failure with "Konnte Matches nicht laden: " + its
// description. A player without any stored match gets the empty result. A failure after the
// synchronisation (the store cannot be read, an evaluation fails) becomes an error result with
// "Unerwarteter Fehler: " + its description. Never throws.
//
// Runs on the calling thread; concurrent calls are safe (each opens its own connections).
boost::json::object build_overview(std::string_view region);

// The overview of the matches stored for `puuid`, without synchronising (the Riot Client need
// not run): the same record as build_overview with `new` 0, `match_count` the rows stored for
// the player and `player.riot_id` the given `riot_id` (the store keeps no Riot ID). A player
// without any stored match gets the empty result. A store that cannot be read or an evaluation
// that fails gives the error result with "Unerwarteter Fehler: " + its description. Never
// throws. The lookup tables come from the response cache as usual (names stay empty without
// it and without a network).
boost::json::object build_offline_overview(std::string_view puuid, std::string_view riot_id);

// --- The pieces of the overview, exposed for the tests ----------------------------------------

// The overview record (or the empty result when `matches` is empty) from a finished
// synchronisation, the loaded match records (newest first) and the lookup tables. Pure: no
// network and no store. Throws only when an evaluation throws.
boost::json::object _overview_record(const sync_result& sync, const boost::json::array& matches,
                                     const boost::json::object& weapons,
                                     const boost::json::object& agents,
                                     const boost::json::object& maps, const tier_name_table& tiers);

// The win rate of `w` wins in `mm` matches: 100 * w / mm rounded half to even to a whole
// number, or null when `mm` is 0.
boost::json::value _wr(int64_t w, int64_t mm);

// The precision figures over all records: {aces, mk2, mk3, mk4, plants, defuses, hs, adr,
// matches}. `hs` is the mean of the present `hs_pct` values to one decimal, null without any.
boost::json::object _precision(const boost::json::array& matches);

// The best playing times by the machine's local time: {weekdays (7 × {wr, m}, Monday first),
// slots (4 × {key, wr, m}: morning 6-12, afternoon 12-18, evening 18-24, night 0-6), matches}.
// Records without a usable `_played_at` (absent, not positive, beyond year 9999) are skipped.
boost::json::object _best_time(const boost::json::array& matches);

}  // namespace zelvo_coach
