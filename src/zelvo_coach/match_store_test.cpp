#include "zelvo_coach/match_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "support/coach_test_documents.h"
#include "support/test_support.h"
#include "zelvo_analytics/analysis.h"
#include "zelvo_analytics/match_document.h"
#include "zelvo_coach/sync.h"

namespace zelvo_coach {
namespace {

// A session for player-1 whose service is never reached (every row here has its document).
client::session offline_session() {
  return client::session("eu", client::token_record{{}, {}, "player-1"}, "", "");
}

namespace json = boost::json;
using test_docs::make_match;
using test_docs::match_plan;

// Every statement's rows as text, columns joined by "|" (NULL as "NULL").
std::vector<std::string> rows(const sqlite_connection& con, std::string_view sql, int columns) {
  // Integers come back as decimal text because SQLite converts them, so one string comparison
  // covers all column types. The columns argument has to match the number of columns the query
  // selects.
  std::vector<std::string> out;
  sqlite_statement q(con, sql);
  while (q.step()) {
    std::string line;
    for (int c = 0; c < columns; ++c) {
      if (c > 0) line += "|";
      // NULL is tested first because column_text returns an empty string for it, which would look
      // the same as a stored empty text.
      line += q.is_null(c) ? "NULL" : q.column_text(c);
    }
    out.push_back(line);
  }
  return out;
}

// The player-data service is unreachable: any download fails at once.
class match_store : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  test_support::scoped_settings settings{[](common::settings& s) {
    s.pd_url = "http://127.0.0.1:1/pd/{shard}";
    s.retry_backoff = 0;
  }};

  // Every call uses its own connection and transaction, so the row is on disk when it returns. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void store(const match_plan& s) {
    sqlite_connection con = _db();
    ASSERT_TRUE(_summarize_and_store(con, make_match(s), s.puuid).has_value());
    con.commit();
  }
};

TEST_F(match_store, opening_creates_folder_file_and_table) {
  // Shows that the folder really is created by _db and not by the fixture.
  ASSERT_FALSE(std::filesystem::exists(common::data_dir()));
  sqlite_connection con = _db();
  EXPECT_EQ(db_path(), common::data_dir() / "coach.sqlite");
  EXPECT_TRUE(std::filesystem::is_regular_file(db_path()));
  // The table info lists columns in table order, so this fixes the order as well as the types and
  // the key.
  EXPECT_EQ(
      rows(con, "SELECT name, type, pk FROM pragma_table_info('matches')", 3),
      (std::vector<std::string>{"match_id|TEXT|1", "puuid|TEXT|0", "played_at|INTEGER|0",
                                "queue|TEXT|0", "map_url|TEXT|0", "agent|TEXT|0", "won|INTEGER|0",
                                "data|TEXT|0", "raw|BLOB|0", "version|INTEGER|0"}));
  // The primary key's own index and nothing else.
  EXPECT_EQ(rows(con, "SELECT type, name FROM sqlite_master ORDER BY name", 2),
            (std::vector<std::string>{"table|matches", "index|sqlite_autoindex_matches_1"}));
  // A transaction left open here would keep the write lock and make other writers wait.
  EXPECT_FALSE(con.in_transaction());
}

TEST_F(match_store, old_file_gains_raw_and_version_at_the_end) {
  // sqlite_connection creates a missing file but not its folder, which is otherwise the work of
  // _db.
  std::filesystem::create_directories(common::data_dir());
  {
    sqlite_connection old(db_path());
    old.exec(
        "CREATE TABLE matches (match_id TEXT PRIMARY KEY, puuid TEXT, played_at INTEGER, "
        "queue TEXT, map_url TEXT, agent TEXT, won INTEGER, data TEXT)");
    // No commit is needed: outside a transaction each exec takes effect at once.
    old.exec(
        "INSERT INTO matches VALUES ('m-old', 'player-1', 5, 'competitive', '/m', 'a', 1, "
        "'{\"kills\": 1}')");
  }
  // The first round adds the two columns. The second finds the schema complete and must change
  // nothing, as adding a column twice would be an error. The old row survives both with NULL in
  // the new columns, which marks it for a new analysis.
  for (int open = 0; open < 2; ++open) {
    sqlite_connection con = _db();
    EXPECT_EQ(rows(con, "SELECT name, type FROM pragma_table_info('matches')", 2),
              (std::vector<std::string>{"match_id|TEXT", "puuid|TEXT", "played_at|INTEGER",
                                        "queue|TEXT", "map_url|TEXT", "agent|TEXT", "won|INTEGER",
                                        "data|TEXT", "raw|BLOB", "version|INTEGER"}));
    EXPECT_EQ(rows(con, "SELECT match_id, data, raw, version FROM matches", 4),
              (std::vector<std::string>{"m-old|{\"kills\": 1}|NULL|NULL"}));
  }
}

TEST_F(match_store, a_file_that_is_not_a_database_fails_to_open) {
  common::write_file_atomic(db_path(), std::string(4096, 'x'));
  // Opening alone does not read the file, so the error appears when _db first queries the schema.
  // _load_matches passes it on instead of returning an empty list.
  EXPECT_THROW(_db(), sqlite_error);
  EXPECT_THROW(_load_matches("player-1"), sqlite_error);
}

TEST_F(match_store, storing_writes_the_row_and_the_compressed_document) {
  match_plan s;
  s.id = "m-42";
  s.queue = "Competitive";
  s.won = false;
  json::value doc = make_match(s);
  sqlite_connection con = _db();
  std::optional<json::object> rec = _summarize_and_store(con, doc, "player-1");
  ASSERT_TRUE(rec.has_value());
  EXPECT_TRUE(test_support::json_equal(*rec, *zelvo_analytics::analyze_player(doc, "player-1")));
  EXPECT_TRUE(con.in_transaction());  // the caller commits
  con.commit();

  EXPECT_EQ(
      rows(con,
           "SELECT match_id, puuid, played_at, queue, map_url, agent, won, version, "
           "typeof(raw) FROM matches",
           9),
      (std::vector<std::string>{"m-42|player-1|1747771200000|competitive|"
                                "/Game/Maps/Ascent/Ascent|ADD6443A-41BD-E414-F6AD-E58D267F4E95|0|" +
                                std::to_string(ANALYSIS_VERSION) + "|blob"}));
  sqlite_statement q(con, "SELECT data, raw FROM matches");
  ASSERT_TRUE(q.step());
  EXPECT_EQ(q.column_text(0), common::to_json_compact(*rec));
  std::optional<std::string> raw = zlib_decompress(q.column_blob(1));
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(*raw, common::to_json_compact(doc));
}

// All three documents fail inside _summarize, before _store_row is reached, so no row is written.
// The first two give nullopt and the third throws.
TEST_F(match_store, documents_that_cannot_be_filed) {
  sqlite_connection con = _db();
  // The player is not in the match.
  EXPECT_FALSE(_summarize_and_store(con, make_match({}), "someone-else").has_value());
  // No match id to key the row by.
  json::value no_id = make_match({});
  // The player is still present, so the analysis succeeds and it is the later check for an empty
  // id that rejects the document.
  no_id.as_object()["matchInfo"].as_object()["matchId"] = nullptr;
  EXPECT_FALSE(_summarize_and_store(con, no_id, "player-1").has_value());
  EXPECT_EQ(_count_matches(con, "player-1"), 0);
  // A player entry without subject makes the document unreadable.
  json::value broken = make_match({});
  // The entry for player-1 is still intact, yet one malformed player is enough to refuse the whole
  // document.
  broken.as_object()["players"].as_array().push_back(json::object{{"teamId", "Red"}});
  EXPECT_THROW(_summarize_and_store(con, broken, "player-1"),
               zelvo_analytics::match_document_error);
  EXPECT_EQ(_count_matches(con, "player-1"), 0);
}

// The inner block ends without a commit, so the connection's destructor rolls the insert back.
TEST_F(match_store, uncommitted_rows_are_gone_when_the_connection_closes) {
  {
    sqlite_connection con = _db();
    ASSERT_TRUE(_summarize_and_store(con, make_match({}), "player-1"));
  }
  sqlite_connection con = _db();
  EXPECT_EQ(_count_matches(con, "player-1"), 0);
}

// Both calls store the same match id, match-1, under different players. The second insert replaces
// the row, so player-1 no longer has any match.
TEST_F(match_store, the_last_player_to_store_a_match_owns_the_row) {
  match_plan s;
  s.puuid = "player-1";
  store(s);
  s.puuid = "player-2";
  store(s);
  sqlite_connection con = _db();
  EXPECT_TRUE(_known_ids(con, "player-1").empty());
  EXPECT_EQ(_known_ids(con, "player-2"), (std::unordered_set<std::string>{"match-1"}));
}

TEST_F(match_store, loading_newest_first_with_queue_filter) {
  struct row_spec {
    const char* id;
    int64_t start;
    const char* queue;
  };
  // The start times are out of order, so insertion order cannot pass for sorting. Newest first,
  // 5000, 4000, 3000, 2000, 1000 gives "", deathmatch, unrated, premier, competitive. "PREMIER"
  // also checks the lower-casing on storing.
  for (const row_spec& r :
       {row_spec{"m-comp-old", 1000, "competitive"}, row_spec{"m-dm", 4000, "deathmatch"},
        row_spec{"m-unrated", 3000, "unrated"}, row_spec{"m-premier", 2000, "PREMIER"},
        row_spec{"m-noqueue", 5000, ""}}) {
    match_plan s;
    s.id = r.id;
    s.start_ms = r.start;
    s.queue = r.queue;
    store(s);
  }
  match_plan other;
  other.id = "m-other-player";
  other.puuid = "player-2";
  store(other);

  // Each row of player-1 has its own queue, so the queue name is enough to identify a record.
  auto ids = [](const json::array& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(common::get_string(r, "_queue"));
    return out;
  };
  // Without a filter even the row with an empty queue name is returned, and the row of player-2 is
  // not.
  json::array all = _load_matches("player-1");
  EXPECT_EQ(ids(all),
            (std::vector<std::string>{"", "deathmatch", "unrated", "premier", "competitive"}));
  EXPECT_EQ(ids(_load_matches("player-1", ANALYZE_QUEUES)),
            (std::vector<std::string>{"unrated", "premier", "competitive"}));
  EXPECT_EQ(ids(_load_matches("player-1", {"deathmatch"})),
            (std::vector<std::string>{"deathmatch"}));

  // The record is the stored analysis followed by the three row columns.
  match_plan s;
  s.id = "m-comp-old";
  s.start_ms = 1000;
  json::object expected = *zelvo_analytics::analyze_player(make_match(s), "player-1");
  expected["_played_at"] = 1000;
  expected["_queue"] = "competitive";
  expected["_map_url"] = "/Game/Maps/Ascent/Ascent";
  // The last record is the oldest row, m-comp-old with start 1000, which is the match rebuilt in
  // expected.
  EXPECT_TRUE(test_support::json_equal(all.back(), expected));
}

// Each damaged row takes a different way out of _load_matches: text that does not parse, NULL, and
// valid JSON that is an array instead of an object. Only m-4 is loaded, while the count of 4 shows
// that loading deletes nothing.
TEST_F(match_store, rows_with_unreadable_data_are_left_out_and_kept) {
  for (const char* id : {"m-1", "m-2", "m-3", "m-4"}) {
    match_plan s;
    s.id = id;
    store(s);
  }
  {
    sqlite_connection con = _db();
    con.exec("UPDATE matches SET data = '{not json' WHERE match_id = 'm-1'");
    con.exec("UPDATE matches SET data = NULL WHERE match_id = 'm-2'");
    con.exec("UPDATE matches SET data = '[1, 2]' WHERE match_id = 'm-3'");
  }
  EXPECT_EQ(_load_matches("player-1").size(), 1u);
  sqlite_connection con = _db();
  EXPECT_EQ(_count_matches(con, "player-1"), 4);
}

TEST_F(match_store, a_writer_in_another_connection_neither_blocks_loading_nor_fails_a_write) {
  match_plan first;
  first.id = "m-first";
  store(first);

  sqlite_connection busy = _db();
  match_plan second;
  second.id = "m-second";
  ASSERT_TRUE(_summarize_and_store(busy, make_match(second), "player-1"));  // write lock held

  // Readers see the committed state while the other write is open.
  EXPECT_EQ(_load_matches("player-1").size(), 1u);

  // A second writer waits for the lock instead of failing.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    busy.commit();
  });
  sqlite_connection con = _db();
  match_plan third;
  third.id = "m-third";
  // Waits in BEGIN IMMEDIATE until the other thread commits. EXPECT is used because an ASSERT
  // would return before the join, and destroying a joinable thread ends the process.
  EXPECT_TRUE(_summarize_and_store(con, make_match(third), "player-1"));
  con.commit();
  release.join();
  EXPECT_EQ(_count_matches(con, "player-1"), 3);
}

TEST(coach_zlib, one_stream_round_trip_and_damage) {
  std::string text = R"({"matchInfo": {"matchId": "m"}, "text": "Grüße"})";
  std::optional<std::string> packed = zlib_compress(text);
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x78);  // a zlib header, not gzip or raw
  EXPECT_EQ(zlib_decompress(*packed), text);
  // Empty text still packs into a valid stream, so the result is an empty string and not nullopt.
  EXPECT_EQ(zlib_decompress(*zlib_compress("")), "");
  // The cut falls in the four-byte checksum at the end: all the text can be unpacked, but the end
  // of the stream is never reached.
  EXPECT_FALSE(zlib_decompress(packed->substr(0, packed->size() - 3)).has_value());
  // The stream itself is complete here, but one input byte is left over.
  EXPECT_FALSE(zlib_decompress(*packed + "x").has_value());
  EXPECT_FALSE(zlib_decompress(text).has_value());
}

// --- re-analysis of old rows (the stored documents; downloads fail here) --------------------

class old_rows : public match_store {
 protected:
  // Stores the match, then makes its row look like one of an older analysis.
  void store_old(const match_plan& s, const char* version_sql, bool keep_raw = true) {
    // Starting from a normal store leaves a real document in raw. The marker in data then shows
    // whether a row was analysed again, since a new analysis overwrites it.
    store(s);
    sqlite_connection con = _db();
    // version_sql is SQL text, "NULL" or a number, and becomes part of the statement, while the id
    // is bound.
    sqlite_statement u(con, std::string("UPDATE matches SET data = '{\"old\": true}', version = ") +
                                version_sql + (keep_raw ? "" : ", raw = NULL") +
                                " WHERE match_id = ?");
    u.bind(1, s.id);
    u.step();
  }

  std::vector<std::string> old_ids() {
    sqlite_connection con = _db();
    return rows(con,
                "SELECT match_id FROM matches WHERE version IS NULL OR version < " +
                    std::to_string(ANALYSIS_VERSION) + " ORDER BY match_id",
                1);
  }

  // The connection is closed on return, so the checks that follow see only what the migration
  // committed.
  int64_t migrate(int64_t cap = 40) {
    sqlite_connection con = _db();
    return _migrate_old_matches(con, offline_session(), cap);
  }
};

TEST_F(old_rows, reanalysed_from_the_stored_document_up_to_the_cap) {
  // First in the table: a row without a stored document (the download fails) and a row whose
  // stored document does not hold the player.
  match_plan gone;
  gone.id = "a-gone";
  store_old(gone, "NULL", /*keep_raw=*/false);
  match_plan foreign;
  foreign.id = "b-foreign";
  store_old(foreign, "2");
  {
    match_plan other = foreign;
    other.puuid = "someone-else";
    sqlite_connection con = _db();
    sqlite_statement u(con, "UPDATE matches SET raw = ? WHERE match_id = 'b-foreign'");
    u.bind_blob(1, *zlib_compress(common::to_json_compact(make_match(other))));
    u.step();
  }
  for (const char* id : {"c-1", "c-2", "c-3", "c-4", "c-5"}) {
    match_plan s;
    s.id = id;
    store_old(s, "NULL");
  }
  match_plan current;
  current.id = "d-current";
  store(current);

  EXPECT_EQ(migrate(3), 3);
  EXPECT_EQ(old_ids(), (std::vector<std::string>{"b-foreign", "c-4", "c-5"}));
  {
    sqlite_connection con = _db();
    // Given up: current version, the old analysis kept.
    EXPECT_EQ(rows(con, "SELECT data, version FROM matches WHERE match_id = 'a-gone'", 2),
              (std::vector<std::string>{"{\"old\": true}|" + std::to_string(ANALYSIS_VERSION)}));
    sqlite_statement q(con, "SELECT data FROM matches WHERE match_id = 'c-1'");
    ASSERT_TRUE(q.step());
    match_plan c1;
    c1.id = "c-1";
    EXPECT_EQ(q.column_text(0), common::to_json_compact(
                                    *zelvo_analytics::analyze_player(make_match(c1), "player-1")));
  }
  EXPECT_EQ(migrate(3), 2);
  EXPECT_EQ(migrate(3), 0);
  // The document without the player keeps its row as it was, to be tried again.
  EXPECT_EQ(old_ids(), (std::vector<std::string>{"b-foreign"}));
}

TEST_F(old_rows, forty_per_call_by_default) {
  for (int i = 0; i < 45; ++i) {
    match_plan s;
    s.id = "m-" + std::to_string(100 + i);
    store_old(s, "2");
  }
  // Of 45 outdated rows the first call takes 40, leaving 5 for the second.
  EXPECT_EQ(migrate(), 40);
  EXPECT_EQ(old_ids().size(), 5u);
  EXPECT_EQ(migrate(), 5);
  EXPECT_TRUE(old_ids().empty());
}

TEST_F(old_rows, an_unreadable_stored_document_is_given_up_and_the_others_go_on) {
  match_plan good;
  good.id = "a-good";
  store_old(good, "NULL");
  match_plan bad;
  bad.id = "b-bad";
  store_old(bad, "NULL");
  {
    json::value broken = make_match(bad);
    // Without this field the analysis throws instead of returning nullopt. Such a row is given up
    // and marked current, unlike a document that merely lacks the player.
    broken.as_object()["roundResults"].as_array()[0].as_object().erase("roundNum");
    sqlite_connection con = _db();
    sqlite_statement u(con, "UPDATE matches SET raw = ? WHERE match_id = 'b-bad'");
    u.bind_blob(1, *zlib_compress(common::to_json_compact(broken)));
    u.step();
  }
  {
    sqlite_connection con = _db();
    // Only the readable row counts; the other is given up with its old analysis kept.
    EXPECT_EQ(_migrate_old_matches(con, offline_session()), 1);
  }
  // Both rows now have the current version, so the unreadable one is not tried again on the next
  // call.
  EXPECT_TRUE(old_ids().empty());
}

}  // namespace
}  // namespace zelvo_coach
