#pragma once
// The player-data answers of a generated world: entitlements, wallet, store front, loadout,
// rank data, rank updates, account XP, contracts, match history; and world.json.

#include <vector>

#include "emulator/generator/world_model.h"

namespace emulator::world_gen {

struct world_state {
  const world_params& params;
  const catalogue& cat;
  const player_record& player;
  const std::vector<season_entry>& seasons;
  const std::vector<match_summary>& matches;  // newest first
};

// The player's competitive wins in the act `act_id`: those among the generated matches plus,
// in the realistic world, earlier ones of the act that the match list no longer reaches.
int act_wins(const std::vector<match_summary>& matches, const std::string& act_id, bool small);
int act_games(const std::vector<match_summary>& matches, const std::string& act_id, bool small);

// Writes world.json and every pd/eu/... answer except the match details and the leaderboard.
void write_services(uint64_t seed, const world_state& world, std::string_view client_version,
                    const world_files& files);

}  // namespace emulator::world_gen
