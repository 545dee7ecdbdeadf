// The coach's match store synchronised against the emulator: new matches in batches of 15,
// old files re-analysed 40 rows per synchronisation, failed downloads tried again, queues.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "coach_world.h"
#include "common/errors.h"
#include "common/json.h"
#include "zelvo_analytics/match_document.h"
#include "zelvo_coach/match_store.h"
#include "zelvo_coach/sync.h"

namespace coach_testing {
namespace {

using namespace zelvo_coach;

// Rows written by this version of the analysis.
const std::string CURRENT = "version = " + std::to_string(ANALYSIS_VERSION);

class coach_sync : public coach_world {
 protected:
  static std::vector<std::string> sorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Reads the table itself instead of trusting the counts a synchronisation reports. Newest first
  // is also the order of the planned matches, so the result compares directly with ids_of. Opening
  // the store creates it when it is absent, so a test that checks for a missing file must not call
  // this first.
  std::vector<std::string> stored_ids() {
    sqlite_connection con = _db();
    std::vector<std::string> ids;
    sqlite_statement q(con, "SELECT match_id FROM matches WHERE puuid = ? ORDER BY played_at DESC");
    q.bind(1, puuid);
    while (q.step()) ids.push_back(q.column_text(0));
    return ids;
  }

  // The condition is pasted into the SQL text, so tests pass fixed strings. The -1 cannot be
  // mistaken for a count.
  int64_t rows_where(const std::string& condition) {
    sqlite_connection con = _db();
    sqlite_statement q(con, "SELECT COUNT(*) FROM matches WHERE " + condition);
    return q.step() ? q.column_int(0) : -1;
  }
};

TEST_F(coach_sync, first_sync_takes_fifteen_and_the_next_the_rest) {
  std::vector<match_plan> listed = planned_matches(22);  // the service lists the newest 20
  write_history(listed);
  start_emulator();
  ASSERT_FALSE(std::filesystem::exists(common::data_dir()));

  sync_result first = sync_matches("eu");
  EXPECT_EQ(first.new_matches, 15);
  EXPECT_EQ(first.total, 15);
  EXPECT_EQ(first.puuid, puuid);
  EXPECT_EQ(first.riot_id, "Zelvo#EUW");
  EXPECT_TRUE(std::filesystem::is_regular_file(common::data_dir() / "coach.sqlite"));
  EXPECT_EQ(stored_ids(), ids_of(listed, 0, 15));
  // Downloaded at once, so in any order; the ids sort like the list.
  EXPECT_EQ(sorted(detail_requests()), ids_of(listed, 0, 15));

  // The client session first (token, the running game's version, Riot ID), then the one history
  // request.
  std::vector<std::string> order;
  for (const auto& r : server->requests()) {
    if (r.path.rfind("/pd/eu/match-details/", 0) != 0) order.push_back(r.path);
  }
  EXPECT_EQ(order, (std::vector<std::string>{
                       "/entitlements/v1/token", "/product-session/v1/external-sessions",
                       "/chat/v1/session",
                       "/pd/eu/match-history/v1/history/" + puuid + "?startIndex=0&endIndex=20"}));

  server->clear_requests();
  sync_result second = sync_matches("eu");
  EXPECT_EQ(second.new_matches, 5);
  EXPECT_EQ(second.total, 20);
  EXPECT_EQ(sorted(detail_requests()), ids_of(listed, 15, 20));

  server->clear_requests();
  sync_result third = sync_matches("eu");
  EXPECT_EQ(third.new_matches, 0);
  EXPECT_EQ(third.total, 20);
  EXPECT_TRUE(detail_requests().empty());
  EXPECT_EQ(rows_where(CURRENT + " AND raw IS NOT NULL"), 20);
}

TEST_F(coach_sync, other_queues_are_stored_and_left_out_of_the_evaluation) {
  std::vector<match_plan> listed =
      planned_matches(5);  // competitive, unrated, swiftplay, premier, dm
  write_history(listed);
  start_emulator();
  EXPECT_EQ(sync_matches("eu").total, 5);

  std::vector<std::string> queues;
  // The queue filter applies on reading, not on storing: the same store gives three records here
  // and all five without a filter.
  for (const auto& r : _load_matches(puuid, ANALYZE_QUEUES)) {
    queues.push_back(common::get_string(r, "_queue"));
  }
  EXPECT_EQ(queues, (std::vector<std::string>{"competitive", "unrated", "premier"}));
  EXPECT_EQ(_load_matches(puuid).size(), 5u);
}

TEST_F(coach_sync, failed_download_is_tried_again_next_time) {
  std::vector<match_plan> listed = planned_matches(4);
  write_history(listed);
  // A document that does not hold the player is never stored and never counted.
  match_plan stranger = listed[3];
  stranger.puuid = "someone-else";
  write_match(stranger);
  start_emulator();
  server->set_fault(emulator::fault::parse("GET /pd/*/match-details/v1/matches/m-1001 status=500"));

  sync_result first = sync_matches("eu");
  EXPECT_EQ(first.new_matches, 2);
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"m-1000", "m-1002"}));

  server->clear_faults();
  server->clear_requests();
  sync_result second = sync_matches("eu");
  EXPECT_EQ(second.new_matches, 1);
  EXPECT_EQ(second.total, 3);
  EXPECT_EQ(sorted(detail_requests()), (std::vector<std::string>{"m-1001", "m-1003"}));
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"m-1000", "m-1001", "m-1002"}));
}

TEST_F(coach_sync, old_file_is_reanalysed_forty_rows_per_sync) {
  std::vector<match_plan> all = planned_matches(45);
  for (const match_plan& s : all) write_match(s);
  write_history(std::vector<match_plan>(all.begin(), all.begin() + 20), false);
  // A database of an older version: no raw, no version, stale figures.
  std::filesystem::create_directories(common::data_dir());
  {
    sqlite_connection old(common::data_dir() / "coach.sqlite");
    old.exec(
        "CREATE TABLE matches (match_id TEXT PRIMARY KEY, puuid TEXT, played_at INTEGER, "
        "queue TEXT, map_url TEXT, agent TEXT, won INTEGER, data TEXT)");
    for (const match_plan& s : all) {
      sqlite_statement insert(old,
                              "INSERT INTO matches VALUES (?, ?, ?, ?, '', '', 0, '{\"old\": 1}')");
      insert.bind(1, s.id).bind(2, puuid).bind(3, s.start_ms).bind(4, s.queue);
      insert.step();
    }
  }
  start_emulator();

  sync_result first = sync_matches("eu");
  EXPECT_EQ(first.new_matches, 0);
  EXPECT_EQ(first.total, 45);
  EXPECT_EQ(detail_requests().size(), 40u);
  EXPECT_EQ(rows_where(CURRENT + " AND raw IS NOT NULL AND data <> '{\"old\": 1}'"), 40);
  EXPECT_EQ(rows_where("version IS NULL AND raw IS NULL"), 5);

  server->clear_requests();
  sync_matches("eu");
  EXPECT_EQ(detail_requests().size(), 5u);
  EXPECT_EQ(rows_where(CURRENT + " AND raw IS NOT NULL"), 45);

  server->clear_requests();
  sync_matches("eu");
  EXPECT_TRUE(detail_requests().empty());
  // The re-analysed rows read back as full records.
  EXPECT_EQ(common::get_int(_load_matches(puuid).at(0), "kills"), all[0].kills);
}

TEST_F(coach_sync, history_failure_still_reanalyses_and_counts) {
  std::vector<match_plan> listed = planned_matches(2);
  write_history(listed);
  start_emulator();
  sync_matches("eu");
  {
    sqlite_connection con = _db();
    con.exec("UPDATE matches SET version = NULL, raw = NULL WHERE match_id = 'm-1001'");
  }
  server->set_fault(emulator::fault::parse("GET /pd/*/match-history/* status=500"));
  server->clear_requests();
  sync_result r = sync_matches("eu");
  EXPECT_EQ(r.new_matches, 0);
  EXPECT_EQ(r.total, 2);
  EXPECT_EQ(detail_requests(), (std::vector<std::string>{"m-1001"}));
  EXPECT_EQ(rows_where(CURRENT + " AND raw IS NOT NULL"), 2);
}

TEST_F(coach_sync, rows_of_the_previous_analysis_are_analysed_again_from_the_stored_document) {
  // A match the opponent gave up after one round: the previous analysis counted the eleven
  // rounds given away as played.
  match_plan surrendered = planned_match(0, "competitive");
  surrendered.won = true;
  surrendered.surrendered_rounds = 11;
  write_history({surrendered});
  start_emulator();
  sync_matches("eu");
  {
    sqlite_connection con = _db();
    con.exec("UPDATE matches SET version = 3, data = '{\"rounds\": 12, \"acs\": 387}'");
  }
  server->clear_requests();
  EXPECT_EQ(sync_matches("eu").total, 1);
  EXPECT_TRUE(detail_requests().empty());
  EXPECT_EQ(rows_where(CURRENT), 1);
  const boost::json::value rec = _load_matches(puuid).at(0);
  EXPECT_EQ(common::get_int(rec, "rounds"), 1);
  EXPECT_EQ(common::get_int(rec, "acs"), 4640);
  EXPECT_EQ(common::get_int(rec, "adr"), 150);
  EXPECT_EQ(common::to_json_compact(rec.at("score")), "[13, 9]");
}

// A document the analysis cannot read (a round without its number).
boost::json::value unreadable_match(const match_plan& plan) {
  boost::json::value broken = make_match(plan);
  // The document stays valid JSON and still holds the player, so it is the analysis that fails and
  // not the download or the player check.
  broken.as_object()["roundResults"].as_array()[0].as_object().erase("roundNum");
  return broken;
}

TEST_F(coach_sync, unreadable_new_document_is_skipped_and_the_others_are_stored) {
  std::vector<match_plan> listed = planned_matches(3);
  write_history(listed);
  // Replaces the good document write_history has just written for m-1001.
  write_document(listed[1].id, unreadable_match(listed[1]));
  start_emulator();
  sync_result first = sync_matches("eu");
  EXPECT_EQ(first.new_matches, 2);
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"m-1000", "m-1002"}));

  // Still listed, it is asked for again, and the sync keeps working around it.
  server->clear_requests();
  sync_result second = sync_matches("eu");
  EXPECT_EQ(second.new_matches, 0);
  EXPECT_EQ(second.total, 2);
  // No row is kept for a new match that cannot be analysed, so it is requested on each
  // synchronisation while it is listed.
  EXPECT_EQ(detail_requests(), (std::vector<std::string>{"m-1001"}));
}

TEST_F(coach_sync, unreadable_stored_document_is_given_up_and_the_migration_goes_on) {
  std::vector<match_plan> listed = planned_matches(3);
  write_history(listed);
  start_emulator();
  sync_matches("eu");
  // All three rows from an older analysis; the middle one's stored document cannot be analysed.
  {
    sqlite_connection con = _db();
    con.exec("UPDATE matches SET version = 2, data = '{\"old\": 1}'");
    sqlite_statement raw(con, "UPDATE matches SET raw = NULL WHERE match_id = 'm-1001'");
    raw.step();
  }
  write_document(listed[1].id, unreadable_match(listed[1]));
  server->clear_requests();
  sync_matches("eu");
  EXPECT_EQ(detail_requests(), (std::vector<std::string>{"m-1001"}));
  EXPECT_EQ(rows_where(CURRENT + " AND data <> '{\"old\": 1}'"), 2);
  EXPECT_EQ(rows_where("match_id = 'm-1001' AND " + CURRENT + " AND data = '{\"old\": 1}'"), 1);

  // Given up: the next synchronisation neither downloads nor analyses it again.
  server->clear_requests();
  sync_matches("eu");
  EXPECT_TRUE(detail_requests().empty());
}

// A downloaded document is filed under its own match id, so one that names another match must not
// be stored: it would replace that match's row. It is skipped like a failed download, both for a
// new match and for an old row whose document is downloaded again.
TEST_F(coach_sync, document_of_another_match_replaces_no_row) {
  std::vector<match_plan> listed = planned_matches(4);
  write_history(listed);
  match_plan impostor = listed[0];  // m-1000's id with other figures, served as m-1002
  impostor.kills = 99;
  write_document(listed[2].id, make_match(impostor));
  start_emulator();

  sync_result first = sync_matches("eu");
  EXPECT_EQ(first.new_matches, 3);
  EXPECT_EQ(first.total, 3);
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"m-1000", "m-1001", "m-1003"}));
  EXPECT_EQ(rows_where("match_id = 'm-1000' AND data LIKE '%\"kills\": 10,%'"), 1);

  // m-1001 from an older analysis without its document; its download names m-1003.
  {
    sqlite_connection con = _db();
    con.exec("UPDATE matches SET version = 2, raw = NULL WHERE match_id = 'm-1001'");
  }
  match_plan other = listed[3];
  other.kills = 77;
  write_document(listed[1].id, make_match(other));
  server->clear_requests();
  sync_result second = sync_matches("eu");
  EXPECT_EQ(second.new_matches, 0);
  EXPECT_EQ(second.total, 3);
  EXPECT_EQ(detail_requests(), (std::vector<std::string>{"m-1002", "m-1001"}));
  EXPECT_EQ(rows_where("match_id = 'm-1003' AND data LIKE '%\"kills\": 13,%'"), 1);
  EXPECT_EQ(rows_where("match_id = 'm-1001' AND " + CURRENT + " AND raw IS NULL"), 1);
  EXPECT_EQ(rows_where("data LIKE '%\"kills\": 99,%' OR data LIKE '%\"kills\": 77,%'"), 0);
}

TEST_F(coach_sync, client_session_failures_reach_the_caller) {
  write_history(planned_matches(1));
  start_emulator();
  server->set_fault(emulator::fault::parse("GET /entitlements/v1/token status=500"));
  // Here the exception itself is expected; build_overview is where such failures turn into error
  // results.
  EXPECT_THROW(sync_matches("eu"), common::RequestError);
  server->clear_faults();
  std::filesystem::remove(server->lockfile_path());
  // A try block instead of EXPECT_THROW, because the message is compared too. FAIL covers the case
  // that nothing is thrown.
  try {
    sync_matches("eu");
    FAIL() << "synchronised without a lockfile";
  } catch (const common::UserError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Lockfile nicht gefunden. Ist Valorant/der Riot Client gerade geöffnet und "
              "eingeloggt?");
  }
  // Both failures happen before the store is opened, so no database file is left behind.
  EXPECT_FALSE(std::filesystem::exists(common::data_dir() / "coach.sqlite"));
}

}  // namespace
}  // namespace coach_testing
