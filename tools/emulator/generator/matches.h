#pragma once
// The player's recent matches: a schedule of play sessions, round-by-round simulations whose
// events agree with each other (kills only of living players, plants before defuses, round
// winners adding up to the score), the match-details documents and the rank course they imply.

#include <cstdint>
#include <vector>

#include "emulator/generator/world_model.h"

namespace emulator::world_gen {

// Simulates the player's matches (3 in the small world, 40 in mixed queues in the realistic
// one), writes pd/eu/match-details/v1/matches/<id>.json for each and returns their summaries,
// newest first. The player's current_tier and current_rr must be set: the rank course is
// worked out backwards from them.
std::vector<match_summary> build_matches(uint64_t seed, const world_params& params,
                                         const catalogue& cat, const player_record& player,
                                         const std::vector<season_entry>& seasons,
                                         const world_files& files);

// The tier and the rating within it for a rating total: 100 per tier below Immortal; from
// Immortal on the rating runs on (Immortal 2 from 90, Immortal 3 from 200).
void tier_of_total(int total, int& tier, int& rr);
int total_of_tier(int tier, int rr);

}  // namespace emulator::world_gen
