#pragma once
// The buy class of a round, by the player's loadout value in credits. The snapshot's match
// statistics and the coach's economy card count rounds by the same limits; the coach's page
// calls the middle class "Force / Light", the snapshot "semi-buy".

#include <cstdint>

namespace common {

inline constexpr int64_t SEMI_BUY_FROM = 2000;
inline constexpr int64_t FULL_BUY_FROM = 3900;

// The values index the classes in this order (the coach's economy buckets rely on it).
enum class buy_class : unsigned { eco = 0, semi = 1, full = 2 };

// Below SEMI_BUY_FROM eco, below FULL_BUY_FROM semi, otherwise full; each limit belongs to the
// higher class. Takes a count or a double (a NaN compares false everywhere and counts as full).
template <typename Number>
constexpr buy_class buy_class_of(Number loadout_value) {
  if (loadout_value < SEMI_BUY_FROM) return buy_class::eco;
  if (loadout_value < FULL_BUY_FROM) return buy_class::semi;
  return buy_class::full;
}

}  // namespace common
