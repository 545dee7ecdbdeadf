#pragma once
// The key figures of one player in one match, computed from the match-details document.
//
// Pure computation: no network, no name lookups; agents, weapons and maps stay ids.
// The analysis record is a boost::json::object with its keys in a fixed order:
//   puuid, team, agent, tier, rounds, kills, deaths, assists, acs, hs_pct, first_deaths,
//   first_death_rate, avg_first_death_time_s, first_kills, entry_win_rate, entry_success,
//   deaths_traded, deaths_no_trade, trade_rate, no_trade_rate, kast, clutches_won,
//   clutch_situations, death_locations, primary_weapon, primary_weapon_kills, weapon_kills,
//   rounds_detail, adr, total_damage, multikills, aces, plants, defuses, trades_for_team,
//   first_half_atk, score, won
// Counts are int64; rates and percentages are doubles rounded half to even to one decimal
// (0.0 when their denominator is 0); `multikills` is keyed "2".."5"; each entry of
// `clutch_situations` is [roundNum, opponents alive].
//
// Rounds a surrender gave away (`roundResult` "Surrendered") were never played: every pass over
// the rounds leaves them out, `rounds` and the rates over rounds count only the rounds played,
// and `acs` and `adr` divide by the player's `stats.roundsPlayed` (the game's own count, so they
// equal the scoreboard; the rounds played when it is 0 or absent). `score` and `won` stay as the
// teams give them. Kills filed under such a round count only where all kills count (weapon
// kills, multikills, trades for the team), as kills of no round do. A document without such a
// round is analysed over all its rounds, `acs` and `adr` dividing by their number.
//
// analyze_all numbers the document's player and team ids and groups its kills once for all
// players; analyze_player does the same for its one player.
//
// Thread safety: every function works on its arguments only and may run concurrently.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zelvo_analytics/match_document.h"

namespace zelvo_analytics {

// A death counts as traded when a teammate kills the killer within this many milliseconds
// after it (inclusive).
inline constexpr int64_t TRADE_WINDOW_MS = 3000;

// The analysis record of `puuid`, or nullopt when no entry of `players` has that subject.
// Throws match_document_error when the document lacks a required field (then there is no
// record at all, not even for another player).
std::optional<boost::json::object> analyze_player(const boost::json::value& match,
                                                  std::string_view puuid);
std::optional<boost::json::object> analyze_player(const match_document& match,
                                                  std::string_view puuid);

// A fresh arena for analysis records, owned by the values made in it: it lives as long as any
// of them. The records are a few thousand small values that live and die together.
boost::json::storage_ptr analysis_arena();

// The analysis records of every entry of `players`, in their order (a subject listed twice
// gives two equal records), built in `memory`. Throws match_document_error as analyze_player
// does. A caller that keeps the records no longer than a scope of its own may pass an arena it
// owns there (a plain, non-owning storage_ptr): its values then carry no reference count, and
// dropping the records costs nothing.
boost::json::array analyze_all(const boost::json::value& match,
                               boost::json::storage_ptr memory = analysis_arena());
boost::json::array analyze_all(const match_document& match,
                               boost::json::storage_ptr memory = analysis_arena());

// --- Internal steps, exposed for the tests -----------------------------------------------

// The kills grouped by their `round` value (-1 when absent), each group sorted by `roundTime`
// with equal times in document order. Groups whose value matches no round are kept. The
// pointers refer to `match.kills` and are valid as long as `match` is.
using kill_groups = std::map<int64_t, std::vector<const kill_event*>>;
kill_groups _round_kills(const match_document& match);

// Subject -> teamId (null when absent) of every player; a later entry overrides an earlier one.
using team_map = std::unordered_map<std::string_view, opt_string>;
team_map _team_of(const match_document& match);

}  // namespace zelvo_analytics
