#pragma once
// The text pools of the training guide (guide.h). Each pool is a fixed array of German variants
// of one text; the guide picks one with _pick (text_pools.h) at a seed computed from the
// player's figures, so the order of the entries is part of the behaviour.
//
// A variant may hold placeholders in braces, filled with fill_text; every variant of a pool
// uses every placeholder named beside the pool, except CN_OPENER, whose variants each use {n}
// and two or three of {acs}, {kast}, {winrate} and {adr}. Numbers come in already formatted
// (one decimal always shown for {over}, {fdr}, {untr}, {kast}, {hs}).

#include <array>
#include <string_view>

namespace zelvo_coach {

// --- Levers: the reason and the fix of each problem, both picked at the guide's seed ----------
extern const std::array<std::string_view, 11> WHY_OVERPEEK;    // {over}
extern const std::array<std::string_view, 11> WHY_DEFENSE;     // {atk}, {dfn}, {gap}
extern const std::array<std::string_view, 11> WHY_ATTACK;      // {atk}, {dfn}
extern const std::array<std::string_view, 11> WHY_FIRSTDEATH;  // {fdr}
extern const std::array<std::string_view, 11> WHY_UNTRADED;    // {untr}
extern const std::array<std::string_view, 11> WHY_KAST;        // {kast}, {inv}
extern const std::array<std::string_view, 11> WHY_CROSSHAIR;   // {hs}
extern const std::array<std::string_view, 11> WHY_ADR;         // {adr}, {bench}
extern const std::array<std::string_view, 11> FIX_OVERPEEK;
extern const std::array<std::string_view, 11> FIX_DEFENSE;
extern const std::array<std::string_view, 11> FIX_ATTACK;
extern const std::array<std::string_view, 11> FIX_FIRSTDEATH;
extern const std::array<std::string_view, 11> FIX_UNTRADED;
extern const std::array<std::string_view, 11> FIX_KAST;
extern const std::array<std::string_view, 11> FIX_CROSSHAIR;
extern const std::array<std::string_view, 11> FIX_ADR;

// --- The coach's note, one pool per sentence (seed offset in brackets) ------------------------
extern const std::array<std::string_view, 17> CN_OPENER;    // [+0] {n} + two or three figures;
                                                            // the fourth repeats the first
extern const std::array<std::string_view, 13> CN_ATTACK;    // [+2] {atk}, {dfn}
extern const std::array<std::string_view, 13> CN_DEFENSE;   // [+2] {atk}, {dfn}
extern const std::array<std::string_view, 13> CN_BALANCED;  // [+2] {atk}, {dfn}
extern const std::array<std::string_view, 13> CN_OVERPEEK;  // [+3] {over}
extern const std::array<std::string_view, 13> CN_UNTRADED;  // [+3] {untr}
extern const std::array<std::string_view, 13> CN_DUEL;      // [+4] {wr}, {fk}, {fd}
extern const std::array<std::string_view, 11> CN_CLUTCH;    // [+5] {cl}
extern const std::array<std::string_view, 11> CN_PROGUP;    // [+6] "+{d}", {d} positive
extern const std::array<std::string_view, 11> CN_PROGDOWN;  // [+6] {d} carries its minus sign

// --- The plan's warm-up (seed + 0) and mental rule (seed + 1); no placeholders ----------------
extern const std::array<std::string_view, 26> WARMUP_POOL;
extern const std::array<std::string_view, 26> MENTAL_POOL;

}  // namespace zelvo_coach
