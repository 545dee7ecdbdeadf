#pragma once
// The statistics of the player's last competitive matches for the snapshot (profile.match_stats):
// results and streaks, kills, agents, roles and maps, playing times and gaps, recurring players,
// and, through the round pass and the heatmaps, the round-level figures and map points.
//
// The work is one pass over the match-details documents in the order of the match history; each
// document is evaluated when it arrives and then dropped. match_stats_accumulator is that pass
// without the network (tests and benchmarks feed it documents); get_match_stats() fetches the
// history and the documents and feeds them to it.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "client/session.h"
#include "export_inventory/catalogue/game_catalogues.h"
#include "export_inventory/match_stats/heatmaps.h"

namespace export_inventory {

inline constexpr int64_t MATCH_STATS_LIMIT = 20;

// The lookups the statistics name things with; each may be empty (the names are then missing).
struct match_lookups {
  weapon_catalog weapons;
  agent_catalog agents;
  map_catalog maps;
  calibration_catalog calibration;
};

// The four lookups read through the response cache (never throws).
match_lookups get_match_lookups();

// The record with every key at its start value, without `heatmap_map_images`: the answer when the
// match history cannot be read.
boost::json::object match_stats_start_record();

// The evaluation of one player's matches. Not thread-safe; one accumulator per call.
class match_stats_accumulator {
 public:
  // `lookups` must outlive the accumulator.
  match_stats_accumulator(std::string puuid, const match_lookups& lookups);
  ~match_stats_accumulator();
  match_stats_accumulator(const match_stats_accumulator&) = delete;
  match_stats_accumulator& operator=(const match_stats_accumulator&) = delete;

  // Adds one match-details document. A document that does not list the player (or is not an
  // object) is skipped and not counted. Missing or null fields take their defaults; never throws
  // on the document's shape.
  void add_match(const boost::json::value& match);

  // The summaries over all matches added, and the record in its final key order, with
  // `heatmap_map_images` last. Call once.
  boost::json::object finish();

 private:
  friend boost::json::object match_stats_start_record();
  struct state;
  std::unique_ptr<state> state_;
};

// The statistics of the player's last `match_limit` competitive matches: one history request
// (/match-history/v1/history/{puuid}?startIndex=0&endIndex={match_limit}&queue=competitive), then
// one details request per listed match, DOCUMENTS_AHEAD of them asked for ahead of the one being
// evaluated (the first ones may have been started already by start_match_stats_reads), taken in
// the list's order. Prints the calibration
// diagnostics (and the first conversions per map) on standard output. Never throws: a failed
// history request, an answer that is not JSON or an entry without a text `MatchID` gives the start
// record (without `heatmap_map_images`); an empty `MatchID` names no match and is skipped without a
// request; a match whose details cannot be fetched is skipped. Exports on several threads may run
// at once.
boost::json::object get_match_stats(const client::session& session,
                                    int64_t match_limit = MATCH_STATS_LIMIT);

// Starts get_match_stats()'s history request ahead, and its details requests as soon as the
// history's answer is there (client::session::read_ahead_pd_then).
void start_match_stats_reads(const client::session& session,
                             int64_t match_limit = MATCH_STATS_LIMIT);

}  // namespace export_inventory
