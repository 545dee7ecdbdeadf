#pragma once
// The history of checks: every snapshot is compared with the check before it (days since then,
// new skins, rank then and now, levels gained per week) and then appended to `history.json` in
// the data folder, which keeps the newest 60 checks. The file never leaves the machine.
//
// File format: one JSON array of entries {date, skin_ids, rank, account_level}, oldest first, on
// one line with ", " and ": " separators, UTF-8 written as it is. `date` is the local time of the
// check without zone, "2026-03-07T09:05:00.123456" (the fraction left out when it is 0).
//
// A history file that cannot be read or parsed is kept as `history.json.bak` before the new
// history replaces it, so a damaged file never silently costs the player their checks. The file
// is written atomically (temporary file and rename). No lock is taken: two exports at the same
// moment can lose one of the two checks, never the file.

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace export_inventory {

inline constexpr std::size_t HISTORY_MAX_ENTRIES = 60;

// HISTORY_PATH: `history.json` in common::data_dir(). Computed per call because the home folder
// comes from the environment.
std::filesystem::path history_path();

// Where a damaged history file is kept: `history.json.bak` beside it.
std::filesystem::path history_backup_path();

// The stored array, or an empty array when the file is missing, unreadable, not UTF-8 JSON or not
// an array. Never throws, prints nothing.
boost::json::array _load_history();

// Writes `history` to history_path() in the file format above, atomically, creating the data
// folder when missing. Returns false (and changes nothing) when the file cannot be written; never
// throws, prints nothing.
bool _save_history(const boost::json::array& history);

// The comparison of the current check with the history (oldest first), at the instant `now_us`
// (epoch microseconds; the entries' dates are local times). Null when the history is empty or
// its last entry cannot be compared (no date, a date that does not parse or has a time zone,
// `skin_ids` that are not an array, an `account_level` that is not a whole number, an entry that
// is not an object). Else {days_ago, new_skins, rank_before, rank_after}, plus {level_gained,
// level_span_days, levels_per_week} when `current_account_level` is set and the oldest entry with
// a level lies at least 3 whole days back with a gain above 0 (a gain beyond the range of int64_t
// gives no level keys). Whole days are rounded down; `days_ago` is at least 0. Never throws.
boost::json::value compare_with_history(const boost::json::array& history,
                                        const boost::json::array& current_skin_ids,
                                        std::string_view current_rank_name,
                                        std::optional<int64_t> current_account_level,
                                        int64_t now_us);

// The history entry of the current check: {date (local time of `now_us`), skin_ids (the text ids
// sorted by code point, duplicates kept), rank, account_level (null when nullopt)}.
boost::json::object history_entry(const boost::json::array& current_skin_ids,
                                  std::string_view current_rank_name,
                                  std::optional<int64_t> current_account_level, int64_t now_us);

// Compares with the stored history (compare_with_history at common::now_us()), appends the
// current check, keeps the newest HISTORY_MAX_ENTRIES entries and saves them. A damaged file is
// first copied to history_backup_path(); when that copy fails the history is not written, so the
// damaged file stays for the player to recover. Returns the comparison (null on the first
// check). Never throws; a history that cannot be written is not reported.
boost::json::value get_previous_check_comparison(
    const boost::json::array& current_skin_ids, std::string_view current_rank_name,
    std::optional<int64_t> current_account_level = std::nullopt);

}  // namespace export_inventory
