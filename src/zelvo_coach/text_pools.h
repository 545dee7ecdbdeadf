#pragma once
// The coach's text pools and the two small helpers that turn them into finished texts.
//
// A pool is a fixed array of German variants of one text. The order of the entries matters:
// `_pick` selects by index, so the same figures (the same seed) always give the same wording.
// The pools of the last-match evaluation are defined in text_pools.cpp.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/rounding.h"

namespace zelvo_coach {

using text_pool = std::span<const std::string_view>;

// The entry of `opts` at index `s` modulo the pool's size. The seeds are non-negative by
// construction; a negative seed still picks a valid entry (the mathematical remainder is
// used). Throws std::invalid_argument for an empty pool.
std::string_view _pick(text_pool opts, int64_t s);

// One value to fill into a text: the placeholder's name (without braces) and its finished text.
using text_field = std::pair<std::string_view, std::string>;

// `tmpl` with every "{name}" replaced by the text of the field `name`. A name may occur more
// than once; fields the template does not use are ignored. Throws std::invalid_argument when
// the template names a field that is not given or has a "{" without a closing "}".
std::string fill_text(std::string_view tmpl, std::initializer_list<text_field> fields);

// A whole number in plain digits, without grouping ("0", "-3", "1250").
std::string format_whole(int64_t v);

// A figure kept to one decimal, always showing that digit, with a decimal point: 70.0, 8.3,
// -2.5 (common::format_one_decimal).
using common::format_one_decimal;

// --- Pools of the last-match evaluation -------------------------------------------------------
// The focus pools (19 entries each), chosen with the focus seed F.
extern const std::array<std::string_view, 19> FOCUS_OVERPEEK;
extern const std::array<std::string_view, 19> FOCUS_DEFENSE;
extern const std::array<std::string_view, 19> FOCUS_TRADE;
extern const std::array<std::string_view, 19> FOCUS_FIRSTDEATH;
extern const std::array<std::string_view, 19> FOCUS_KAST;
extern const std::array<std::string_view, 19> FOCUS_SOLID;
// The weakness detail pools (10 entries each), chosen with the weakness seed N plus the rule's
// offset (0 for overpeek up to 6 for no clutch).
extern const std::array<std::string_view, 10> DETAIL_OVERPEEK;
extern const std::array<std::string_view, 10> DETAIL_UNTRADED;
extern const std::array<std::string_view, 10> DETAIL_DEFENSEWEAK;
extern const std::array<std::string_view, 10> DETAIL_ATTACKWEAK;
extern const std::array<std::string_view, 10> DETAIL_FIRSTDEATH;
extern const std::array<std::string_view, 10> DETAIL_KAST;
extern const std::array<std::string_view, 10> DETAIL_NOCLUTCH;

}  // namespace zelvo_coach
