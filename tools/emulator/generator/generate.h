#pragma once
// The emulator's world generator: writes a complete, coherent world (catalogue, player data,
// matches, seasons, leaderboard, update manifest) in the folder format the emulator serves.

#include <cstdint>
#include <filesystem>

namespace emulator {

enum class world_size { small, realistic };

// The player's current rank. `immortal` (Immortal 1 in the small world, Immortal 2 in the
// realistic one) puts the player on the leaderboard of the active act; `gold` makes them Gold 2
// with 47 RR, a rank the leaderboard does not list (it still exists, without the player).
enum class player_rank { immortal, gold };

// Writes a complete world into `dir` (created if missing). Deterministic: the same seed, size and
// rank give byte-identical files. Files of an earlier world in `dir` are overwritten where the
// new world has the same path and left alone otherwise, so an empty folder is the usual target.
// Throws std::filesystem::filesystem_error or std::runtime_error when a file cannot be written.
void generate_world(const std::filesystem::path& dir, uint64_t seed, world_size size,
                    player_rank rank = player_rank::immortal);

}  // namespace emulator
