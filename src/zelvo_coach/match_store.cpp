#include "zelvo_coach/match_store.h"

#include <sqlite3.h>
#include <zlib.h>

#include <utility>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "common/text.h"
#include "zelvo_analytics/analysis.h"

namespace zelvo_coach {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// The message is built before the throw because sqlite3_errmsg describes the latest call on the
// handle. Callers must therefore call this directly after the call that failed.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  std::string message(what);
  message += ": ";
  message += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  throw sqlite_error(message);
}

// A decompressed document larger than this is treated as damaged rather than read into memory.
constexpr size_t MAX_DOCUMENT_BYTES = size_t{512} << 20;

}  // namespace

fs::path db_path() { return common::data_dir() / "coach.sqlite"; }

// --- connection ------------------------------------------------------------------------------

sqlite_connection::sqlite_connection(const fs::path& file) {
  // SQLite expects the file name as UTF-8 on every platform, so the path is converted explicitly
  // instead of using its native encoding.
  std::u8string name = file.u8string();
  int rc = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle that holds the error text; it is null only when
    // SQLite could not allocate one.
    std::string message = std::string("Datenbank nicht zu öffnen: ") +
                          (db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // The destructor does not run for an object whose constructor throws, so the handle has to be
    // closed here. Closing a null handle does nothing.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw sqlite_error(message);
  }
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
}

sqlite_connection::~sqlite_connection() {
  if (db_ != nullptr) {
    // With sqlite3_close_v2 a connection lives on while a statement is unfinalized. Rolling back
    // first ends the transaction and its write lock at this point regardless.
    rollback();
    sqlite3_close_v2(db_);
  }
}

sqlite_connection::sqlite_connection(sqlite_connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)) {}

sqlite_connection& sqlite_connection::operator=(sqlite_connection&& other) noexcept {
  // Without this check a self-move would close the handle and then keep the dangling pointer.
  if (this != &other) {
    if (db_ != nullptr) {
      rollback();
      sqlite3_close_v2(db_);
    }
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

void sqlite_connection::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, sql);
}

bool sqlite_connection::in_transaction() const {
  // SQLite itself is asked instead of a flag being kept here, because some errors roll a
  // transaction back on their own. Autocommit is off exactly while a transaction is open.
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

void sqlite_connection::begin_write() {
  // Calling this once per row is fine: the first call opens the transaction and later ones join
  // it, so many _store_row calls can share a single commit.
  if (!in_transaction()) exec("BEGIN IMMEDIATE");
}

void sqlite_connection::commit() {
  if (in_transaction()) exec("COMMIT");
}

void sqlite_connection::rollback() noexcept {
  // The result is ignored because this runs in the destructor and in the noexcept move assignment,
  // where nothing may be thrown.
  if (in_transaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// --- statement -------------------------------------------------------------------------------

sqlite_statement::sqlite_statement(const sqlite_connection& con, std::string_view sql)
    : db_(con.handle()) {
  // The length is passed along, so the text needs no terminating null. On failure stmt_ stays null
  // and there is nothing to finalize.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    fail(db_, "prepare");
  }
}

sqlite_statement::~sqlite_statement() { sqlite3_finalize(stmt_); }

sqlite_statement& sqlite_statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may refer to a
  // temporary that is gone before step runs.
  if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    fail(db_, "bind");
  }
  return *this;
}

sqlite_statement& sqlite_statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

sqlite_statement& sqlite_statement::bind_blob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    fail(db_, "bind");
  }
  return *this;
}

sqlite_statement& sqlite_statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

void sqlite_statement::reset() {
  // sqlite3_reset keeps the bound values, hence the separate clearing; a parameter that is not
  // bound again is then NULL. The return code only repeats the error of the last step, which step
  // has already thrown.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool sqlite_statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "step");
}

bool sqlite_statement::is_null(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t sqlite_statement::column_int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string sqlite_statement::column_text(int column) const {
  // The text has to be fetched before its length, since this call may convert the value and change
  // the byte count. The pointer is valid only until the next step, so the bytes are copied out.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string sqlite_statement::column_blob(int column) const {
  const void* bytes = sqlite3_column_blob(stmt_, column);
  // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both give an
  // empty string; is_null tells them apart.
  if (bytes == nullptr) return {};
  return std::string(static_cast<const char*>(bytes),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

// --- compression -----------------------------------------------------------------------------

std::optional<std::string> zlib_compress(std::string_view text) {
  // compressBound gives the worst-case length for the buffer. compress2 then overwrites size with
  // the length really used, and the string is cut to that.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::optional<std::string> zlib_decompress(std::string_view bytes) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buffer[64 * 1024];
  int rc = Z_OK;
  // Each round unpacks at most 64 KiB and appends what was produced. Z_STREAM_END ends the loop
  // after its last bytes are appended, while empty, cut or damaged input ends it with an error
  // code that the final check turns into nullopt.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, sizeof buffer - zs.avail_out);
    // The limit is 512 * 1024 * 1024 = 536870912 bytes. Being checked after each append, it can be
    // passed by at most one buffer before the error code stops the loop.
    if (out.size() > MAX_DOCUMENT_BYTES) rc = Z_MEM_ERROR;
    // No progress with input left means a truncated stream; inflate reports Z_BUF_ERROR then.
  }
  inflateEnd(&zs);
  // Bytes after the end of the stream mean this is not one zlib stream.
  if (rc != Z_STREAM_END || zs.avail_in != 0) return std::nullopt;
  return out;
}

// --- the store -------------------------------------------------------------------------------

namespace {

struct schema_state {
  bool has_table = false;
  bool has_raw = false;
  bool has_version = false;
  bool complete() const { return has_table && has_raw && has_version; }
};

schema_state read_schema(const sqlite_connection& con) {
  schema_state s;
  sqlite_statement columns(con, "SELECT name FROM pragma_table_info('matches')");
  while (columns.step()) {
    std::string name = columns.column_text(0);
    s.has_table = true;
    s.has_raw = s.has_raw || name == "raw";
    s.has_version = s.has_version || name == "version";
  }
  return s;
}

}  // namespace

sqlite_connection _db() {
  fs::create_directories(common::data_dir());
  sqlite_connection con(db_path());
  // The usual case reads the schema only, so opening the store never waits for another
  // connection's write lock (a synchronisation holds one while it downloads).
  if (read_schema(con).complete()) return con;
  // Changes run in one write transaction that checks again, so two processes opening an old
  // file at once do not both add the same column.
  con.begin_write();
  // A new file gets all ten columns here and skips both ALTERs below. An eight-column file leaves
  // this statement without effect and gains raw, then version. If any step throws, the
  // connection's destructor rolls the whole change back.
  con.exec(
      "CREATE TABLE IF NOT EXISTS matches ("
      "match_id TEXT PRIMARY KEY, puuid TEXT, played_at INTEGER, queue TEXT, map_url TEXT, "
      "agent TEXT, won INTEGER, data TEXT, raw BLOB, version INTEGER)");
  schema_state s = read_schema(con);
  if (!s.has_raw) con.exec("ALTER TABLE matches ADD COLUMN raw BLOB");
  if (!s.has_version) con.exec("ALTER TABLE matches ADD COLUMN version INTEGER");
  con.commit();
  return con;
}

std::unordered_set<std::string> _known_ids(const sqlite_connection& con, std::string_view puuid) {
  std::unordered_set<std::string> ids;
  sqlite_statement q(con, "SELECT match_id FROM matches WHERE puuid = ?");
  q.bind(1, puuid);
  while (q.step()) ids.insert(q.column_text(0));
  return ids;
}

// Rows are counted whatever their data holds, so the result can be higher than the number of
// records _load_matches returns.
int64_t _count_matches(const sqlite_connection& con, std::string_view puuid) {
  sqlite_statement q(con, "SELECT COUNT(*) FROM matches WHERE puuid = ?");
  q.bind(1, puuid);
  return q.step() ? q.column_int(0) : 0;
}

int64_t forget_player(sqlite_connection& con, std::string_view puuid) {
  con.begin_write();
  sqlite_statement q(con, "DELETE FROM matches WHERE puuid = ?");
  q.bind(1, puuid);
  q.step();
  return sqlite3_changes(con.handle());
}

std::optional<match_row> _summarize(const json::value& match, std::string_view puuid,
                                    bool store_raw) {
  std::optional<json::object> analysis = zelvo_analytics::analyze_player(match, puuid);
  if (!analysis) return std::nullopt;

  const json::object& info = common::get_object(match, "matchInfo");
  match_row row;
  row.match_id = common::get_string(info, "matchId");
  // The match id is the row's key; a document without one cannot be filed.
  if (row.match_id.empty()) return std::nullopt;
  row.puuid = std::string(puuid);
  row.played_at = common::get_int(info, "gameStartMillis", 0);
  // _load_matches compares queue names exactly and ANALYZE_QUEUES is lower case, so "Competitive"
  // has to be stored as "competitive" to be found.
  row.queue = common::to_lower_ascii(common::get_string(info, "queueID"));
  row.map_url = common::get_string(info, "mapId");
  row.agent = common::get_string(*analysis, "agent");
  row.won = common::get_bool(*analysis, "won");
  // The text must be made before the analysis object is moved into the row below.
  row.data = common::to_json_compact(*analysis);
  if (store_raw) row.raw = zlib_compress(common::to_json_compact(match));
  row.analysis = std::move(*analysis);
  return row;
}

// The primary key is match_id alone, so storing the same match for a second player replaces the
// first player's row.
void _store_row(sqlite_connection& con, const match_row& row) {
  sqlite_statement insert(con,
                          "INSERT OR REPLACE INTO matches (match_id, puuid, played_at, queue, "
                          "map_url, agent, won, data, raw, version) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, row.match_id)
      .bind(2, row.puuid)
      .bind(3, row.played_at)
      .bind(4, row.queue)
      .bind(5, row.map_url)
      .bind(6, row.agent)
      .bind(7, int64_t{row.won ? 1 : 0})
      .bind(8, row.data);
  if (row.raw) {
    insert.bind_blob(9, *row.raw);
  } else {
    // REPLACE writes a whole new row, so storing a match again without raw also drops a document
    // saved earlier.
    insert.bind_null(9);
  }
  insert.bind(10, ANALYSIS_VERSION);
  // The lock is taken only once everything is bound. If the insert throws, the transaction stays
  // open and the caller decides between rollback and commit.
  con.begin_write();
  insert.step();
}

std::optional<json::object> _summarize_and_store(sqlite_connection& con, const json::value& match,
                                                 std::string_view puuid, bool store_raw) {
  std::optional<match_row> row = _summarize(match, puuid, store_raw);
  if (!row) return std::nullopt;
  _store_row(con, *row);
  return std::move(row->analysis);
}

std::optional<json::object> stored_record_of(const sqlite_statement& q, int first) {
  if (q.is_null(first + 3)) return std::nullopt;
  std::optional<json::value> data = common::try_parse_json(q.column_text(first + 3));
  if (!data || !data->is_object()) return std::nullopt;
  json::object record = std::move(data->get_object());
  record["_played_at"] = q.column_int(first);
  record["_queue"] = q.column_text(first + 1);
  record["_map_url"] = q.column_text(first + 2);
  return record;
}

json::array _load_matches(std::string_view puuid, const queue_set& queues) {
  json::array records;
  sqlite_connection con = _db();
  sqlite_statement q(con, "SELECT " + std::string(RECORD_COLUMNS) +
                              " FROM matches WHERE puuid = ? ORDER BY played_at DESC");
  q.bind(1, puuid);
  while (q.step()) {
    if (!queues.empty() && !queues.contains(q.column_text(1))) continue;
    if (std::optional<json::object> record = stored_record_of(q, 0))
      records.emplace_back(std::move(*record));
  }
  return records;
}

}  // namespace zelvo_coach
