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

// The two documented forms of the typed owned-items answer: {ItemTypeID, Entitlements} or
// {EntitlementsByTypes: [{ItemTypeID, Entitlements}]}.
enum class entitlements_form { typed, by_types };

// World settings beyond size and seed; the defaults give the usual world.
struct world_options {
  player_rank rank = player_rank::immortal;
  // The running game is a patch ahead of the catalogue's `riotClientVersion` (which lags behind a
  // new patch): the external session and world.json name the newer version, and the services
  // refuse the catalogue's.
  bool newer_client = false;
  // Only the newer loadout version answers: /personalization/v2/... is 404.
  bool loadout_v3_only = false;
  entitlements_form entitlements = entitlements_form::typed;
  // The history ends with an unrated or deathmatch game (the newest such match moved behind the
  // last one), so the rank data's latest update has tier 0.
  bool ends_off_queue = false;
};

// Writes a complete world into `dir` (created if missing). Deterministic: the same seed, size and
// rank give byte-identical files. Files of an earlier world in `dir` are overwritten where the
// new world has the same path and left alone otherwise, so an empty folder is the usual target.
// Throws std::filesystem::filesystem_error or std::runtime_error when a file cannot be written.
void generate_world(const std::filesystem::path& dir, uint64_t seed, world_size size,
                    player_rank rank = player_rank::immortal);
void generate_world(const std::filesystem::path& dir, uint64_t seed, world_size size,
                    const world_options& options);

}  // namespace emulator
