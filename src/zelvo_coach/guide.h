#pragma once
// The training guide: all stored matches of the player condensed into a coaching profile with
// German texts (career figures, archetype, coach's note, levers, plan, benchmark of the rank
// group, trends, highlights, clutches, opening duels by side, progress and map extremes).
//
// Every text is a fixed string or a variant of a pool in guide_pools.h, picked with _pick at a
// seed computed from the figures, so the same stored matches always give the same guide.
//
// Thread safety: works on its arguments and constants only and may run concurrently.

#include <array>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelvo_coach {

// Names of the nine tier groups, indexed by _tier_group.
inline constexpr std::array<std::string_view, 9> TIER_GROUP_NAMES{
    "Eisen", "Bronze", "Silber", "Gold", "Platin", "Diamant", "Ascendant", "Immortal", "Radiant"};

// Benchmark values per metric, indexed by tier group: average combat score, headshot %, KAST %,
// first-death % (lower is better) and average damage per round.
struct tier_bench_table {
  std::array<int64_t, 9> acs;
  std::array<int64_t, 9> hs;
  std::array<int64_t, 9> kast;
  std::array<int64_t, 9> fd;
  std::array<int64_t, 9> adr;
};
inline constexpr tier_bench_table TIER_BENCH{
    {150, 165, 180, 195, 210, 225, 240, 260, 285}, {18, 19, 20, 21, 22, 24, 26, 28, 30},
    {62, 64, 66, 68, 70, 72, 73, 74, 75},          {20, 19, 18, 17, 16, 15, 14, 13, 12},
    {115, 125, 130, 135, 140, 145, 152, 160, 170},
};

// The tier group 0-8 of a competitive tier: (tier - 3) / 3 rounded down, capped at 8, so tiers
// 3-5 give 0 and 27 and above give 8. No tier (nullopt or 0) and tiers below 3 give group 4
// ("Platin"), the middle of the field. Never throws.
int _tier_group(std::optional<int64_t> tier);

// The role named by the player's most frequent weapon category: "Heavy" -> "Spray-Anchor
// (Odin/Ares)", "Sniper" -> "Operator-Main", "Rifle" -> "Rifler", "SMG" -> "Aggro-Rusher",
// "Shotgun" -> "Site-Anchor", "Sidearm" -> "Eco-Killer", anything else -> "Allrounder".
std::string_view _role(std::string_view category);

// The guide record of the stored match records `matches` (newest first), or null when there
// are none. `weapons` and `maps` are the coach's lookup tables (lookups.h); `tier` is the
// competitive tier of the newest match, if any. Keys in this order:
//   archetype, coach_note, career {acs, kast, adr, hs, fd_rate, winrate, matches, over_rate,
//   duel_wr, trades, aces, mk3plus}, levers [1-4 × {title, why, fix}], plan [2-5 texts],
//   benchmark {tier_name, next_name, metrics {acs, hs, kast, fd, adr}, opportunity},
//   trends {acs, kast, fd, labels}, highlights {best, worst, consistency, acs_std},
//   clutches {total, c1, c2, c3}, opening_side {atk, def}, progress, map_best, map_worst.
// One-decimal figures are doubles, counts and rounded figures integers; numbers inside texts
// are written with format_whole / format_one_decimal (text_pools.h). Absent or null fields
// count as 0 (lists as empty, booleans as false); records that are not objects are treated as
// empty records. Problem and strength scores are compared exactly, in tenths. Never throws
// (barring allocation failure).
boost::json::value _guide(const boost::json::array& matches, const boost::json::object& weapons,
                          const boost::json::object& maps, std::optional<int64_t> tier);

}  // namespace zelvo_coach
