#pragma once
// The match history: every stored match of the player, newest first, and the evaluation of any
// one of them as the coach shows the newest (card, tiles, strengths, weaknesses, focus).
//
// Both work from the match store alone, so they answer without a running Riot Client. The
// player is the one signed in to the running client when its local API answers; otherwise the
// player of the newest stored match (the account that last played on this machine). With the
// client running, the rank updates of the player's competitive matches add the RR change of
// each listed match; without it the change is null ("not known").
//
// The list record, keys in this order:
//   ok (true), riot_id ("" when not known), live (true when the player came from the client),
//   queues (the distinct queues of the listed matches, in order of first appearance),
//   matches: [{match_id, played_at (epoch ms), date ("dd.mm.yyyy, HH:MM" local, "" when the
//     time is unknown), queue, map, map_icon, agent, agent_icon, won, score ([own, theirs] or
//     []), kills, deaths, assists, acs, rr_change (integer or null)}]
// The match record: ok (true), match_id, played_at, date, queue, map_icon, match (the same
//   record as the overview's last_match, built by _match_evaluation).
// The error record: ok (false), error (a German sentence for the player; it never carries a
//   file path, SQL text or the id itself).
//
// Thread safety: every function opens its own connection and may run concurrently.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo_coach {

// The message for an id that is malformed or not stored.
inline constexpr std::string_view MATCH_NOT_STORED =
    "Dieses Match ist nicht gespeichert. Starte den Coach, um deine Match-Liste zu aktualisieren.";

// How many rank updates the list asks for to find RR changes.
inline constexpr int RR_UPDATES_COUNT = 20;

// The list record for the lower-case region code `region` (used only to read the RR changes
// from the player-data service). Never throws: an invalid region gives the error record with
// the region message, a store that cannot be read "Unerwarteter Fehler: " + a description that
// names no path. No store file at all gives an empty list (nothing is created).
boost::json::object list_matches(std::string_view region);

// The match record of the stored match `match_id`. Never throws: an id that is not a match id
// (empty, longer than 64 characters, anything but ASCII letters, digits and "-") or is not
// stored gives the error record with MATCH_NOT_STORED; store failures as list_matches.
boost::json::object get_match(std::string_view region, std::string_view match_id);

// --- The pieces, exposed for the tests and the overview ---------------------------------------

// The evaluation of one stored match record `m` with the lookup tables: the overview's
// last_match record (won, map, agent, agent_icon, primary_weapon, kda, adr, aces, score, rounds,
// tiles, strengths, weaknesses, focus). Throws only when the evaluation throws.
boost::json::object _match_evaluation(const boost::json::object& m,
                                      const boost::json::object& weapons,
                                      const boost::json::object& agents,
                                      const boost::json::object& maps);

// One stored row: its id and its stored match record (the analysis followed by _played_at,
// _queue and _map_url, as _load_matches gives it).
struct stored_match {
  std::string match_id;
  boost::json::object record;
};

// Whether `id` has the shape of a match id (see get_match).
bool _is_match_id(std::string_view id);

// The list entry of one stored match; `rr_change` from the rank updates when known.
boost::json::object _list_entry(const stored_match& m, const boost::json::object& agents,
                                const boost::json::object& maps, std::optional<int64_t> rr_change);

// The stored matches of `puuid`, newest first (the order of _load_matches). Throws as
// _load_matches.
std::vector<stored_match> _load_match_rows(std::string_view puuid);

// The stored match `match_id`, or nullopt when no row has that id (or its data is unreadable).
// Throws as _load_matches.
std::optional<stored_match> _load_match_row(std::string_view match_id);

// The player of the newest stored row, or nullopt for an empty store. Throws as _load_matches.
std::optional<std::string> _newest_player();

// MatchID -> RankedRatingEarned of a competitiveupdates answer (`Matches`); entries without an
// id or a numeric change within int64's range are left out. Never throws.
std::map<std::string, int64_t, std::less<>> _rr_changes(const boost::json::value& updates);

}  // namespace zelvo_coach
