// The coach's match history against the emulator: the list of stored matches and the
// evaluation of any one of them, with the client running and from the store alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coach_world.h"
#include "common/json.h"
#include "common/paths.h"
#include "zelvo_coach/match_history.h"
#include "zelvo_coach/match_store.h"
#include "zelvo_coach/overview.h"

namespace coach_testing {
namespace {

using namespace zelvo_coach;
namespace json = boost::json;

class coach_history : public coach_world {
 protected:
  // Rank updates for the given (match id, RR change) pairs, newest first.
  void write_rank_updates(const std::vector<std::pair<std::string, int>>& updates) {
    json::array list;
    for (const auto& [id, rr] : updates) {
      list.push_back(
          json::object{{"MatchID", id}, {"QueueID", "competitive"}, {"RankedRatingEarned", rr}});
    }
    test_support::write_world_file(
        world, "pd/eu/mmr/v1/players/" + puuid + "/competitiveupdates.json",
        common::to_json_compact(json::object{{"Subject", puuid}, {"Matches", list}}));
  }

  static std::vector<std::string> listed_ids(const json::object& list) {
    std::vector<std::string> ids;
    for (const json::value& m : list.at("matches").as_array())
      ids.push_back(common::get_string(m, "match_id"));
    return ids;
  }
};

TEST_F(coach_history, lists_every_stored_match_and_evaluates_each_like_the_last_one) {
  write_history(planned_matches(5));  // competitive, unrated, swiftplay, premier, deathmatch
  write_rank_updates({{"m-1000", 18}, {"somewhere-else", -12}});
  start_emulator();
  json::object overview = build_overview("eu");
  ASSERT_EQ(overview.at("ok"), true);

  json::object list = list_matches("eu");
  ASSERT_EQ(list.at("ok"), true) << common::to_json_compact(list);
  EXPECT_EQ(list.at("riot_id"), "Zelvo#EUW");
  EXPECT_EQ(list.at("live"), true);
  // Every queue, newest first: the list is not the overview's sample of analysed queues.
  EXPECT_EQ(listed_ids(list),
            (std::vector<std::string>{"m-1000", "m-1001", "m-1002", "m-1003", "m-1004"}));
  EXPECT_EQ(common::to_json_compact(list.at("queues")),
            R"(["competitive", "unrated", "swiftplay", "premier", "deathmatch"])");
  const json::object& first = list.at("matches").as_array()[0].as_object();
  EXPECT_EQ(first.at("map"), "Ascent");
  EXPECT_EQ(first.at("agent"), "Jett");
  EXPECT_EQ(first.at("date"), "20.05.2025, 20:00");  // TZ=UTC
  EXPECT_EQ(first.at("rr_change"), 18);
  EXPECT_EQ(list.at("matches").as_array()[1].as_object().at("rr_change"), nullptr);

  // The newest analysed match evaluates exactly as the overview's last match.
  json::object newest = get_match("eu", "m-1000");
  ASSERT_EQ(newest.at("ok"), true) << common::to_json_compact(newest);
  EXPECT_TRUE(test_support::json_equal(newest.at("match"), overview.at("last_match")));
  // An older match gets its own evaluation.
  json::object older = get_match("eu", "m-1002");
  ASSERT_EQ(older.at("ok"), true);
  EXPECT_EQ(older.at("queue"), "swiftplay");
  EXPECT_EQ(common::get_string(older.at("match"), "kda"), "12/12/5");
}

// The services refuse any version but the running game's; the catalogue's lags behind a patch.
TEST_F(coach_history, rr_changes_are_read_with_the_running_games_version) {
  write_history(planned_matches(2));
  write_rank_updates({{"m-1000", 18}});
  test_support::write_world_file(
      world, "catalogue/v1/version.json",
      R"({"data": {"riotClientVersion": "release-09.99-shipping-1-1"}})");
  start_emulator();
  ASSERT_EQ(build_overview("eu").at("ok"), true);

  json::object list = list_matches("eu");
  ASSERT_EQ(list.at("ok"), true) << common::to_json_compact(list);
  EXPECT_EQ(list.at("matches").as_array()[0].as_object().at("rr_change"), 18);
}

TEST_F(coach_history, works_from_the_store_alone_when_the_client_is_closed) {
  write_history(planned_matches(3));
  write_rank_updates({{"m-1000", 18}});
  start_emulator();
  ASSERT_EQ(build_overview("eu").at("ok"), true);
  const size_t catalogue_before = requests_to("/catalogue/");
  std::filesystem::remove(common::lockfile_path());  // the Riot Client is closed

  json::object list = list_matches("eu");
  ASSERT_EQ(list.at("ok"), true) << common::to_json_compact(list);
  EXPECT_EQ(list.at("live"), false);
  EXPECT_EQ(list.at("riot_id"), "");
  EXPECT_EQ(listed_ids(list), (std::vector<std::string>{"m-1000", "m-1001", "m-1002"}));
  // Names come from the cached catalogue lists; the RR change is not known without the client.
  EXPECT_EQ(list.at("matches").as_array()[0].as_object().at("agent"), "Jett");
  EXPECT_EQ(list.at("matches").as_array()[0].as_object().at("rr_change"), nullptr);
  json::object one = get_match("eu", "m-1001");
  EXPECT_EQ(one.at("ok"), true);
  EXPECT_EQ(common::get_string(one.at("match"), "map"), "Ascent");
  EXPECT_EQ(requests_to("/catalogue/"), catalogue_before);
}

TEST_F(coach_history, offline_the_newest_player_on_this_machine_is_listed) {
  start_emulator();
  std::filesystem::remove(common::lockfile_path());
  {
    sqlite_connection con = _db();
    match_plan other = planned_match(0);
    other.id = "other-old";
    other.puuid = "someone-else";
    other.start_ms -= 86400000;  // played a day before
    ASSERT_TRUE(_summarize_and_store(con, make_match(other), other.puuid));
    for (int i = 0; i < 2; ++i)
      ASSERT_TRUE(_summarize_and_store(con, make_match(planned_match(i)), puuid));
    con.commit();
  }
  EXPECT_EQ(listed_ids(list_matches("eu")), (std::vector<std::string>{"m-1000", "m-1001"}));
}

TEST_F(coach_history, refuses_what_is_not_a_stored_match_id) {
  write_history(planned_matches(1));
  start_emulator();
  ASSERT_EQ(build_overview("eu").at("ok"), true);
  const json::object not_stored{{"ok", false}, {"error", MATCH_NOT_STORED}};
  for (const char* id : {"", "m-9999", "../../coach.sqlite", "m-1000' OR '1'='1", "m-1000;",
                         "M-1000 ", "m\xc3\xa4tch"}) {
    EXPECT_TRUE(test_support::json_equal(get_match("eu", id), not_stored)) << id;
  }
  EXPECT_TRUE(test_support::json_equal(get_match("eu", std::string(65, 'a')), not_stored));
  // A region that cannot be a shard name is refused before anything else.
  json::object bad = list_matches("e u");
  EXPECT_EQ(bad.at("ok"), false);
  EXPECT_EQ(get_match("../", "m-1000").at("ok"), false);
}

TEST_F(coach_history, without_a_store_the_list_is_empty_and_no_file_is_made) {
  start_emulator();
  std::filesystem::remove(common::lockfile_path());
  EXPECT_EQ(common::to_json_compact(list_matches("eu")),
            R"({"ok": true, "riot_id": "", "live": false, "queues": [], "matches": []})");
  EXPECT_FALSE(std::filesystem::exists(db_path()));
  EXPECT_EQ(common::get_string(get_match("eu", "m-1000"), "error"), MATCH_NOT_STORED);
}

}  // namespace
}  // namespace coach_testing
