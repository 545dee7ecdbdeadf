#pragma once
// The content catalogue of a generated world: building its records and writing every list
// the system reads (English without a language query, German as the @de-DE variant).

#include <cstdint>

#include "emulator/generator/world_model.h"

namespace emulator::world_gen {

// Builds the catalogue. Deterministic in (seed, params).
catalogue build_catalogue(uint64_t seed, const world_params& params);

// Writes catalogue/v1/... for the catalogue. `client_version` goes into /v1/version.
void write_catalogue(const catalogue& cat, std::string_view client_version,
                     const world_files& files);

// How many of the oldest tier sets number the tiers as the early episodes did (tier 24 Radiant).
size_t legacy_tier_set_count(const catalogue& cat);

// The tier set an act used: the episodes' acts in order over the sets, the early ones on the
// legacy sets. `episode` is the act's 1-based episode.
size_t tier_set_of_episode(const catalogue& cat, int episode);

// Writes catalogue/v1/seasons/competitive.json: for every act of an episode (not the acts before
// the first), the tier set it used. Acts the list leaves out use the newest set.
void write_competitive_seasons(const catalogue& cat, const std::vector<season_entry>& seasons,
                               const world_files& files);

}  // namespace emulator::world_gen
