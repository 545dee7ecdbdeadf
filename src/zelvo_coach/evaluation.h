#pragma once
// The evaluation of the player's newest stored match: six key-figure tiles, up to five
// strengths, up to three weaknesses with a coaching text each, and one focus.
//
// Input is the stored match record: the analysis record of zelvo_analytics (keys acs, kast,
// first_death_rate, trade_rate, entry_win_rate, first_deaths, first_kills, rounds, deaths,
// deaths_traded, deaths_no_trade, no_trade_rate, kills, clutches_won, hs_pct, adr, aces,
// multikills, death_locations, rounds_detail, ...) as read back from the store, plus the
// store's _played_at/_queue/_map_url. Absent or null figures count as 0 (absent arrays and
// objects as empty); numbers may be integers or doubles. Nothing here reads anything but its
// arguments: the same record always gives the same texts.
//
// build_overview calls _narrative first and hands its hs_meaningful answer to _tiles.
//
// Thread safety: every function works on its arguments only and may run concurrently.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zelvo_coach/text_pools.h"  // _pick and the pools

namespace zelvo_coach {

// Colour constants (CSS colour texts, passed to the page unchanged). Also used by the form.
inline constexpr std::string_view GOOD = "#5FC77A";
inline constexpr std::string_view OK = "#E8C93C";
inline constexpr std::string_view BAD = "#ff5f56";
inline constexpr std::string_view NEUTRAL = "#8b8d94";

// The colour band of `v`. Normal scale: GOOD when v >= good, else OK when v >= ok, else BAD.
// Inverted scale (lower is better): GOOD when v <= good, else OK when v <= ok, else BAD.
// Both bounds belong to the better band. Never throws.
std::string_view _band(double v, double good, double ok, bool invert = false);

// The six tiles for the record `a`, in the order ACS, Kopfschuss, KAST, First Deaths, Getradet,
// Entry-Winrate. Each tile is an object with the keys label, value, unit, color, sub, info,
// neutral (in this order). `hs_meaningful` false makes the headshot tile NEUTRAL with
// `neutral` true. Integer figures give integer values, one-decimal rates double values; the
// entry win rate is shown rounded half to even to a whole number but coloured on its unrounded
// value. Never throws.
boost::json::array _tiles(const boost::json::object& a, bool hs_meaningful);

// Won and played rounds per side, counted over `rounds_detail` (side "atk" / "def"; rounds of
// another or no side are not counted).
struct side_counts {
  int64_t aw = 0;  // attack rounds won
  int64_t ap = 0;  // attack rounds played
  int64_t dw = 0;  // defence rounds won
  int64_t dp = 0;  // defence rounds played
  bool operator==(const side_counts&) const = default;
};
// Never throws; an absent or malformed rounds_detail gives all zeros.
side_counts _side_split(const boost::json::object& a);

// The multikill count of level `lvl` of one match record: its `multikills` entry under the
// decimal text of the level; 0 when absent. Never throws (barring allocation failure).
int64_t _mk(const boost::json::object& m, int lvl);

// One weakness: `tag` names the rule that produced it ("overpeek", "untraded", "defense",
// "attack", "firstdeath", "kast", "noclutch"); the overview drops it and keeps title and
// detail. Title and detail are finished German texts (the title may carry <b>…</b> markup).
struct weakness {
  std::string tag;
  std::string title;
  std::string detail;
  bool operator==(const weakness&) const = default;
};

// The four results of _narrative, in the order of the description.
struct narrative {
  std::vector<std::string> strengths;  // at most five, in rule order
  std::vector<weakness> weaknesses;    // at most three, in rule order
  std::string focus;                   // one text from a FOCUS_ pool
  bool hs_meaningful = true;           // false for the categories "Heavy" and "Sniper"
};

// Strengths, weaknesses, focus and whether the headshot rate is meaningful, for the record
// `a` and its primary weapon: `prim_name` its display name, `prim_n` its kill count, `prim_cat`
// its category (empty texts and 0 when the weapon is unknown). The side comparisons ("at least
// 25 points above") are decided exactly on the won/played counts, not on rounded rates.
// Never throws.
narrative _narrative(const boost::json::object& a, std::string_view prim_name, int64_t prim_n,
                     std::string_view prim_cat);

// The weakness seed N (acs truncated + kills + deaths) and the focus seed F (N + kast
// truncated), exposed for the tests and for callers that need the same seeds.
int64_t _weakness_seed(const boost::json::object& a);
int64_t _focus_seed(const boost::json::object& a);

}  // namespace zelvo_coach
