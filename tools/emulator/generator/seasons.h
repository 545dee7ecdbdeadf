#pragma once
// Episodes and acts of a generated world, and the UTC time helpers the generator writes
// service times with (the service writes them year first, in UTC).

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/generator/world_model.h"

namespace emulator::world_gen {

// Milliseconds since the epoch of a UTC calendar time.
int64_t utc_ms(int year, int month, int day, int hour = 0, int minute = 0);
// "2025-04-29T13:00:00Z" for an instant in epoch milliseconds.
std::string iso_utc(int64_t epoch_ms);
// 0 = Monday .. 6 = Sunday, in UTC.
int utc_weekday(int64_t epoch_ms);

// The season list of the content service: episodes and their acts in time order, the last
// act active at WORLD_NOW_MS. The realistic world has the game's full history (with a closed
// beta act before the first episode); the small one two episodes with three acts.
std::vector<season_entry> build_seasons(uint64_t seed, bool small);

// The identifier of the act running at `epoch_ms`, or "" when none does.
std::string act_at(const std::vector<season_entry>& seasons, int64_t epoch_ms);
// The active act.
const season_entry& active_act(const std::vector<season_entry>& seasons);

// Writes shared/eu/content-service/v3/content.json.
void write_content(const std::vector<season_entry>& seasons, const world_files& files);

}  // namespace emulator::world_gen
