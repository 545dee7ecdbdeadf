#pragma once
// The last snapshot of each account, kept in the data folder so the pages can show a locker
// while the Riot Client is not running, and the list of the accounts known on this machine.
//
// One file per account: `accounts/<puuid>.json` in common::data_dir(), written atomically after
// every successful export. The file is one JSON object whose small header comes first and the
// snapshot (images embedded, so it stands alone) last:
//
//   {"format": 1, "puuid", "riot_id", "region", "exported_at", "saved_at" (epoch ms),
//    "total_value_vp", "snapshot": {...}}
//
// The account list reads only the header of each file (a streaming parse that stops at
// "snapshot"), so listing stays cheap however large the snapshots are. Only a puuid of the form
// the services give (lower-case hexadecimal digits and hyphens, at most 64 characters) ever
// becomes a file name; anything else is neither written nor looked up. Nothing from a page
// reaches the file system except through a puuid found in the list.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/output_line.h"

namespace export_inventory {

inline constexpr int64_t SAVED_SNAPSHOT_FORMAT = 1;

// `accounts` in common::data_dir(). Computed per call (the installed settings name the folder).
std::filesystem::path saved_snapshots_dir();

// Whether `puuid` may name a file: 1 to 64 characters, each 0-9, a-f or '-'.
bool is_safe_puuid(std::string_view puuid);

// The file of the account `puuid`; nullopt when the puuid is not safe.
std::optional<std::filesystem::path> saved_snapshot_path(std::string_view puuid);

// Writes `snapshot` (a finished snapshot record) as the last saved snapshot of its account,
// atomically: a file that cannot be written leaves the previous one whole. Returns false, with
// one line "  Warnung: ..." to `warnings`, when the snapshot has no safe `puuid` or the file
// cannot be written. Never throws.
bool save_snapshot(const boost::json::object& snapshot,
                   const common::line_writer& warnings = common::print_line);

// The header of one saved file: {puuid, riot_id, region, exported_at, saved_at, total_value_vp},
// or nullopt when the file cannot be read or its header is not of the form above (the snapshot
// part is not read). Never throws.
std::optional<boost::json::object> read_saved_header(const std::filesystem::path& file);

// The header read from bytes (the same rules); for the tests and the fuzz target.
std::optional<boost::json::object> parse_saved_header(std::string_view bytes);

// The known accounts, newest saved first: the header of every `<puuid>.json` in
// saved_snapshots_dir() whose puuid matches its file name. A file that does not parse is skipped
// with one warning line to `warnings` ("  Warnung: Gespeicherter Spind <file> ist beschädigt und
// wird übersprungen."); other files (temporaries, other names) are ignored. Empty when the
// folder does not exist. Never throws.
boost::json::array list_saved_accounts(const common::line_writer& warnings = common::print_line);

// The list entry of `puuid` in list_saved_accounts(), or nullopt: the one check made before a
// file of the account is touched, so the page's text itself never becomes a path. The list's
// warnings go to `warnings`. Never throws.
std::optional<boost::json::object> find_saved_account(
    std::string_view puuid, const common::line_writer& warnings = common::print_line);

// The saved snapshot of the account `puuid`, checked against list_saved_accounts(). Throws
// common::UserError "Für dieses Konto ist kein Spind gespeichert." when the account is not in the
// list, and "Der gespeicherte Spind dieses Kontos ist beschädigt." when its file does not parse
// as a whole or holds another account's snapshot. The list's warnings go to `warnings`.
boost::json::object load_saved_snapshot(std::string_view puuid,
                                        const common::line_writer& warnings = common::print_line);

// The snapshot part of a whole saved file, or nullopt when the bytes are not a saved file of
// `puuid` (the same checks as load_saved_snapshot). Never throws.
std::optional<boost::json::object> parse_saved_snapshot(std::string_view bytes,
                                                        std::string_view puuid);

// Removes the saved snapshot of `puuid`. Returns whether a file was removed; false for a puuid
// that is not safe. Throws std::filesystem::filesystem_error when the file exists but cannot be
// removed.
bool remove_saved_snapshot(std::string_view puuid);

}  // namespace export_inventory
