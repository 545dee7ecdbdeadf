#pragma once
// The coach's match store: the SQLite file `coach.sqlite` in the data folder with one table,
//
//   matches(match_id TEXT PRIMARY KEY, puuid TEXT, played_at INTEGER, queue TEXT, map_url TEXT,
//           agent TEXT, won INTEGER, data TEXT, raw BLOB, version INTEGER)
//
// one row per match id: the analysis record of the player as JSON text (`data`) and the whole
// match-details document as JSON text compressed into one zlib stream (`raw`), so a later
// version of the analysis can run again without a download. Files of older versions lack `raw`
// and `version`; opening the store adds them.
//
// Every statement is prepared and bound; no value is ever spliced into SQL text. A connection
// waits up to BUSY_TIMEOUT_MS for another process's write lock before a statement fails.
// A connection is used by one thread at a time; each call opens its own.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace zelvo_coach {

// The version of the analysis; rows written with a lower or no version are analysed again.
inline constexpr int64_t ANALYSIS_VERSION = 4;

using queue_set = std::set<std::string, std::less<>>;

// The queues whose matches the evaluation prefers.
inline const queue_set ANALYZE_QUEUES{"premier", "unrated", "competitive"};

// How long a statement waits for another connection's lock.
inline constexpr int BUSY_TIMEOUT_MS = 5000;

// The database file (DB_PATH): `coach.sqlite` in common::data_dir() (DATA_DIR). Computed per
// call because the home folder comes from the environment.
std::filesystem::path db_path();

// A failed SQLite call; what() carries SQLite's message.
class sqlite_error : public std::runtime_error {
 public:
  explicit sqlite_error(const std::string& message) : std::runtime_error(message) {}
};

// An open connection. Closing it (destructor) rolls back a transaction that was not committed.
class sqlite_connection {
 public:
  // Opens (creating) the file; throws sqlite_error.
  explicit sqlite_connection(const std::filesystem::path& file);
  ~sqlite_connection();
  sqlite_connection(sqlite_connection&& other) noexcept;
  sqlite_connection& operator=(sqlite_connection&& other) noexcept;
  sqlite_connection(const sqlite_connection&) = delete;
  sqlite_connection& operator=(const sqlite_connection&) = delete;

  // Runs SQL text without parameters (schema and transaction statements). Throws sqlite_error.
  void exec(const char* sql);
  // Starts a write transaction unless one is open: the write lock is taken now, so a later
  // statement of the transaction never fails on another connection's read lock.
  void begin_write();
  // Commits the open transaction, if any.
  void commit();
  // Rolls back the open transaction, if any. Never throws.
  void rollback() noexcept;
  bool in_transaction() const;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement; parameters are numbered from 1, columns from 0.
class sqlite_statement {
 public:
  // Throws sqlite_error when the SQL does not compile.
  sqlite_statement(const sqlite_connection& con, std::string_view sql);
  ~sqlite_statement();
  sqlite_statement(const sqlite_statement&) = delete;
  sqlite_statement& operator=(const sqlite_statement&) = delete;

  sqlite_statement& bind(int index, std::string_view text);
  sqlite_statement& bind(int index, int64_t value);
  sqlite_statement& bind_blob(int index, std::string_view bytes);
  sqlite_statement& bind_null(int index);

  // Makes the statement ready to run again; the bound values are cleared.
  void reset();

  // Advances to the next row: true while a row is available, false when done. Throws
  // sqlite_error on failure.
  bool step();

  bool is_null(int column) const;
  int64_t column_int(int column) const;
  // Text and blob columns as bytes ("" for NULL).
  std::string column_text(int column) const;
  std::string column_blob(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Opens the store: creates the data folder, the file, the table and the missing columns `raw`
// and `version` (in this order, at the end of the table), commits and returns the connection.
// Throws std::filesystem::filesystem_error when the folder cannot be created and sqlite_error
// when the file cannot be opened or is not a database.
sqlite_connection _db();

// The match ids stored for `puuid`. Throws sqlite_error.
std::unordered_set<std::string> _known_ids(const sqlite_connection& con, std::string_view puuid);

// The number of rows stored for `puuid`. Throws sqlite_error.
int64_t _count_matches(const sqlite_connection& con, std::string_view puuid);

// Deletes every row of `puuid` inside a write transaction (begin_write) that the caller commits,
// so that forgetting an account can keep or drop its rows together with its other files. Returns
// the number of rows deleted. Throws sqlite_error.
int64_t forget_player(sqlite_connection& con, std::string_view puuid);

// One analysed match as it is written to `matches`.
struct match_row {
  std::string match_id;
  std::string puuid;
  int64_t played_at = 0;
  std::string queue;
  std::string map_url;
  std::string agent;
  bool won = false;
  std::string data;                // the analysis record as JSON text
  std::optional<std::string> raw;  // the compressed document; nullopt is written as NULL
  boost::json::object analysis;    // the analysis record itself
};

// Analyses `match` for `puuid` and builds its row, without touching the store (so a caller can
// download and analyse before it takes the write lock). Returns nullopt when the player is not
// in the document or the document has no `matchInfo.matchId` (a row needs its key). `raw` is
// nullopt when `store_raw` is false or the compression fails. Throws
// zelvo_analytics::match_document_error when the document lacks a required field.
std::optional<match_row> _summarize(const boost::json::value& match, std::string_view puuid,
                                    bool store_raw = true);

// Writes `row` with version ANALYSIS_VERSION, replacing any row of the same match id, inside a
// write transaction that the caller commits. Throws sqlite_error.
void _store_row(sqlite_connection& con, const match_row& row);

// _summarize, then _store_row: analyses `match` for `puuid` and writes its row inside a write
// transaction that the caller commits. Returns the analysis record, or nullopt (writing
// nothing) as _summarize. Throws as both.
std::optional<boost::json::object> _summarize_and_store(sqlite_connection& con,
                                                        const boost::json::value& match,
                                                        std::string_view puuid,
                                                        bool store_raw = true);

// The columns a stored match record is read from, in the order stored_record_of() takes them.
inline constexpr std::string_view RECORD_COLUMNS = "played_at, queue, map_url, data";

// The stored match record of the current row of `q`, whose columns from `first` on are
// RECORD_COLUMNS: the analysis record parsed from `data`, followed by `_played_at`, `_queue` and
// `_map_url`. Nullopt when `data` is NULL or is not a JSON object.
std::optional<boost::json::object> stored_record_of(const sqlite_statement& q, int first);

// The stored match records of `puuid`, newest first (by played_at; equal times in the order
// the database returns them): the analysis record parsed from `data`, followed by `_played_at`,
// `_queue` and `_map_url` from the row. With a non-empty `queues` only rows of those queues.
// Rows whose `data` is NULL or is not a JSON object are left out. Opens and closes its own
// connection; throws as _db() and sqlite_error.
boost::json::array _load_matches(std::string_view puuid, const queue_set& queues = {});

// The text compressed into one zlib stream (RFC 1950, default level); nullopt on failure.
std::optional<std::string> zlib_compress(std::string_view text);
// The content of one zlib stream; nullopt when it is not a complete, valid stream.
std::optional<std::string> zlib_decompress(std::string_view bytes);

}  // namespace zelvo_coach
