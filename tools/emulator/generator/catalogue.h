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

}  // namespace emulator::world_gen
