#pragma once
// The generated player: identity, tokens, owned items (with the deliberate duplicates and
// unknown identifiers), what is equipped, and the agents played; and the regional leaderboard,
// which fixes the player's current rank and rating.

#include <boost/json/object.hpp>

#include <cstdint>

#include "emulator/generator/world_model.h"

namespace emulator::world_gen {

// Builds the player. Deterministic in (seed, params, catalogue).
player_record build_player(uint64_t seed, const world_params& params, const catalogue& cat);

// Builds the leaderboard of the active act and places the player on it: sets the player's
// current_tier, current_rr and leaderboard_rank (the realistic player is Immortal 2, the small
// one Immortal 1; with params.gold_player the player is Gold 2 with 47 RR and leaderboard_rank 0,
// and the leaderboard lists only others). Returns the document the leaderboard request answers
// with.
boost::json::object build_leaderboard(uint64_t seed, const world_params& params,
                                      const catalogue& cat, const std::string& act_id,
                                      player_record& player);

// The item identifiers the catalogue does not know that the player deliberately owns.
bool is_deliberately_unknown(const std::string& id);

}  // namespace emulator::world_gen
