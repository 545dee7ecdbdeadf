#pragma once
// The history of checks: every snapshot is compared with the check before it (days since then,
// new skins, rank then and now, levels gained per week) and then appended to `history.json` in
// the data folder, which keeps the newest 60 checks. The file never leaves the machine.
//
// File format: one JSON array of entries {date, skin_ids, rank, account_level, puuid,
// total_value_vp}, oldest first, on one line with ", " and ": " separators, UTF-8 written as it
// is. `date` is the local time of the check without zone, "2026-03-07T09:05:00.123456" (the
// fraction left out when it is 0).
//
// Accounts: one file serves every account that checks on this machine, and a check is only ever
// compared with the entries of its own account (`puuid`). Entries written before the history
// knew accounts have no `puuid`; they belong to the account of the first check that reads them,
// which stamps them with its puuid when it writes the history, so a second account never adopts
// them. The 60-entry limit holds per account. An entry that is not an object, or whose `puuid` is
// not a text, belongs to no account: it is skipped with a warning line and kept in the file.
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
#include <string>
#include <string_view>

#include "common/output_line.h"

namespace export_inventory {

// The newest checks kept per account.
inline constexpr std::size_t HISTORY_MAX_ENTRIES = 60;

// HISTORY_PATH: `history.json` in common::data_dir(). Computed per call because the installed
// settings name the folder.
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

// The entries of the account `puuid` (oldest first): those stamped with it and those without
// `puuid`. An entry that is not an object or whose `puuid` is not a text is left out, with one
// line "  Warnung: Eintrag N der Check-Historie ist unlesbar und wird übersprungen." (N counted
// from 1) to `warnings` when one is given. Never throws.
boost::json::array account_entries(const boost::json::array& history, std::string_view puuid,
                                   const common::line_writer& warnings = {});

// The history entry of the current check: {date (local time of `now_us`), skin_ids (the text ids
// sorted by code point, duplicates kept), rank, account_level (null when nullopt), puuid,
// total_value_vp}.
boost::json::object history_entry(const boost::json::array& current_skin_ids,
                                  std::string_view current_rank_name,
                                  std::optional<int64_t> current_account_level,
                                  std::string_view puuid, int64_t total_value_vp, int64_t now_us);

// Compares with the stored entries of the account `puuid` (compare_with_history over
// account_entries at common::now_us(); warnings on standard output), stamps the entries without
// `puuid` with it, appends the current check, keeps the newest HISTORY_MAX_ENTRIES entries of
// this account (the other accounts' entries stay as they are) and saves the history. A damaged
// file is first copied to history_backup_path(); when that copy fails the history is not
// written, so the damaged file stays for the player to recover. Returns the comparison (null on
// the account's first check). Never throws; a history that cannot be written is not reported.
boost::json::value get_previous_check_comparison(const boost::json::array& current_skin_ids,
                                                 std::string_view current_rank_name,
                                                 std::optional<int64_t> current_account_level,
                                                 std::string_view puuid, int64_t total_value_vp);

// The locker's value over time for the account `puuid`: {date, total_value_vp} of each of its
// entries (oldest first) that has a whole-number `total_value_vp`. Empty when the file is missing
// or damaged. Never throws.
boost::json::array value_history(std::string_view puuid);

// Removes every entry stamped with `puuid` from the history file (entries without `puuid` stay:
// they were never confirmed as this account's). Returns the file's previous content when it
// changed the file, so a caller can put it back; nullopt when there was nothing to remove (no
// file, a damaged file, no entry of the account). Throws std::runtime_error (or a filesystem
// error) when the new history cannot be written; the old file is then left whole.
std::optional<std::string> remove_account_from_history(std::string_view puuid);

}  // namespace export_inventory
