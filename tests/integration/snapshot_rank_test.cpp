// Rank, leaderboard, account age, level, battle pass and the check history against the
// emulator: the readers on their own, and the snapshot pipeline with an Immortal and a Gold
// player. Expected figures are the ones the worlds are built to have (place 2 313 of 12 000, a
// level of 42, the pass at tier 10, ...), or are read from another document than the one the
// reader under test uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "client/session.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/local_time.h"
#include "common/paths.h"
#include "emulator/generator/generate.h"
#include "export_inventory/ranking/account_level.h"
#include "export_inventory/ranking/check_history.h"
#include "export_inventory/ranking/rank.h"
#include "export_inventory/ranking/seasons.h"
#include "export_inventory/snapshot/build_snapshot.h"
#include "support/emulator_fixture.h"

namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using common::parse_json;
using test_support::json_equal;

// Compared with the start of a recorded request path. The mmr reads below players/ do not match
// it, and a test with another shard than "eu" would see an empty list from leaderboard_requests().
constexpr std::string_view LEADERBOARD_PREFIX = "/pd/eu/mmr/v1/leaderboards/";
// Microseconds, the unit of the pinned clock: 24 * 3 600 * 1 000 000.
constexpr int64_t DAY_US = 86'400'000'000;
// 2026-03-07 09:05:00 UTC.
constexpr int64_t NOW_US = 1772874300000000;

class RankWorld : public test_support::emulator_test {
 protected:
  // The expected dates are wall clock times, so the zone has to be fixed: with UTC, NOW_US is
  // stored as 09:05:00 whatever zone the machine has.
  test_support::scoped_env tz{"TZ", "UTC"};
  std::string puuid;

  // The member `tz` changed the variable when the fixture was constructed. The C library keeps its
  // own copy of the zone, and tzset() makes it read the variable again.
  void SetUp() override {
    emulator_test::SetUp();
    ::tzset();
  }
  // The pinned clock outlives a test, so it is released here. Otherwise a later test in the same
  // process would run at the date set by EachExportIsComparedWithThePreviousOne.
  void TearDown() override {
    common::set_now_for_testing(std::nullopt);
    emulator_test::TearDown();
  }

  // The order matters: the world's files have to exist before the player's id can be read from
  // world.json, and the emulator starts on a finished world.
  void start_generated(emulator::world_size size, emulator::player_rank rank) {
    emulator::generate_world(world, 7, size, rank);
    puuid = common::get_string(read_world("world.json"), "puuid");
    start_emulator();
  }

  // Parses the file as it lies on disk, without putting the emulator's address into links. An
  // expected link therefore has to be put together from server->http_base().
  json::value read_world(const std::string& relative) const {
    return parse_json(common::read_file(world / relative));
  }

  // A copy of the array member `key` of a world file.
  json::array world_list(const std::string& relative, std::string_view key) const {
    // `doc` ends with this function, which is why the array is handed out by value and not as a
    // reference into it.
    const json::value doc = read_world(relative);
    return common::get_array(doc, key);
  }

  // The leaderboard requests, path and query as sent, oldest first.
  std::vector<std::string> leaderboard_requests() const {
    std::vector<std::string> out;
    for (const auto& r : server->requests()) {
      // Keeps the text from the question mark on, for example "?startIndex=0&size=1". A
      // leaderboard request without a query would make substr() throw, because find() then returns
      // npos.
      if (r.path.rfind(LEADERBOARD_PREFIX, 0) == 0) out.push_back(r.path.substr(r.path.find('?')));
    }
    return out;
  }

  // leaderboard_requests() with the three pages asked for at once after the probe sorted (they
  // arrive in any order); the pages read one by one after them keep their order.
  std::vector<std::string> searched_pages() const {
    std::vector<std::string> out = leaderboard_requests();
    if (out.size() > 1) std::sort(out.begin() + 1, out.begin() + std::min<size_t>(out.size(), 4));
    return out;
  }

  // The player's entry of the whole leaderboard file of the active act, found by reading it all.
  json::object own_leaderboard_entry() const {
    // The id of the active act names the leaderboard file, so the entry comes from the same board
    // that the reader is expected to choose. If several acts were marked active, the last one
    // would win.
    std::string act;
    for (const auto& s : world_list("shared/eu/content-service/v3/content.json", "Seasons")) {
      if (common::get_string(s, "Type") == "act" && common::get_bool(s, "IsActive")) {
        act = common::get_string(s, "ID");
      }
    }
    const json::value board = read_world(
        "pd/eu/mmr/v1/leaderboards/affinity/eu/queue/competitive/season/" + act + ".json");
    for (const auto& p : common::get_array(board, "Players")) {
      if (common::get_string(p, "puuid") == puuid) return p.as_object();
    }
    // Marks the test as failed without stopping it. The empty object returned next has no
    // "rankedRating", so a caller's at() for it throws.
    ADD_FAILURE() << "the player is not on the leaderboard file";
    return {};
  }

  // Runs the whole export. With a null `texts` the progress texts are dropped; otherwise they are
  // appended in the order in which the stages report them.
  json::object snapshot(std::vector<std::string>* texts = nullptr) {
    return export_inventory::build_snapshot("eu", [texts](const std::string& text) {
      if (texts) texts->push_back(text);
    });
  }
};

// `expected` appear in `texts` in this order (with other texts between them).
::testing::AssertionResult in_order(const std::vector<std::string>& texts,
                                    const std::vector<std::string>& expected) {
  // The iterator moves past each match, so the next search starts behind it. For texts A, B, A the
  // list {A, A} passes and {B, B} fails, as does {B, A, B}.
  auto it = texts.begin();
  for (const std::string& e : expected) {
    it = std::find(it, texts.end(), e);
    if (it == texts.end()) return ::testing::AssertionFailure() << "missing or out of order: " << e;
    ++it;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(RankWorld, ImmortalPlayerSnapshotShowsTheLeaderboardPlace) {
  start_generated(emulator::world_size::realistic, emulator::player_rank::immortal);
  std::vector<std::string> texts;
  const json::object snap = snapshot(&texts);
  EXPECT_TRUE(in_order(
      texts, {"Lese Rang, Account-Level und Guthaben aus...", "Suche Leaderboard-Platzierung...",
              "Lese Battle-Pass-Fortschritt aus...", "Vergleiche mit deinem letzten Check..."}));

  const json::object& profile = snap.at("profile").as_object();
  const json::object& rank = profile.at("rank").as_object();
  EXPECT_EQ(common::get_string(rank, "current"), "IMMORTAL 2");
  // Episode 2's tier 23 (Immortal 3 then, on the legacy set) stands above the 25 (Immortal 2) of
  // a recent act.
  EXPECT_EQ(common::get_string(rank, "peak"), "IMMORTAL 3");
  EXPECT_TRUE(json_equal(rank.at("percentile_estimate"), json::value(98.7)));
  EXPECT_TRUE(json_equal(rank.at("current_tier_num"), json::value(25)));

  // Place 2 313 of 12 000, with the rating of the player's own leaderboard entry, found on the
  // third page read from the tier's first place (2 000).
  const json::object own = own_leaderboard_entry();
  json::object expected{{"eligible", true},
                        {"found", true},
                        {"rank", 2313},
                        {"total_players", 12000},
                        {"rr", own.at("rankedRating")}};
  EXPECT_TRUE(json_equal(profile.at("leaderboard"), expected));
  EXPECT_TRUE(json_equal(rank.at("current_rr"), own.at("rankedRating")));
  // The probe first; the search's first three pages are then asked for at once.
  EXPECT_EQ(searched_pages(),
            (std::vector<std::string>{"?startIndex=0&size=1", "?startIndex=1800&size=200",
                                      "?startIndex=2000&size=200", "?startIndex=2200&size=200"}));

  EXPECT_TRUE(json_equal(profile.at("account_level"), json::value(187)));
  EXPECT_TRUE(json_equal(snap.at("battlepass"),
                         parse_json(R"({"name": "Battlepass – V25 Akt III", "tier": 34,
                                        "xp_into_tier": 2150, "xp_needed_next_tier": 27500,
                                        "total_tiers": 55})")));
  // The realistic player started ranked after the first episode.
  EXPECT_TRUE(json_equal(profile.at("account_age").at("is_og"), json::value(false)));
  EXPECT_GT(common::get_int(profile.at("account_age"), "season_count"), 5);
  // 22 competitive matches of the 40, oldest first, ending at the current rating.
  const json::array& history = profile.at("rank_history").as_array();
  ASSERT_EQ(history.size(), 20u);
  EXPECT_TRUE(json_equal(history.back().at("rr"), own.at("rankedRating")));
  EXPECT_TRUE(snap.at("previous_check").is_null());
}

// The rank alone closes the leaderboard gate: neither a request nor the progress text for the
// search may appear, while the stages before and after it still run in order.
TEST_F(RankWorld, GoldPlayerSnapshotNeverAsksTheLeaderboard) {
  start_generated(emulator::world_size::small, emulator::player_rank::gold);
  std::vector<std::string> texts;
  const json::object snap = snapshot(&texts);
  const json::object& profile = snap.at("profile").as_object();
  // Compared as text, so a "found" or "rank" beside "eligible" would fail the test too.
  EXPECT_EQ(common::to_json(profile.at("leaderboard")), R"({"eligible": false})");
  EXPECT_TRUE(leaderboard_requests().empty());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Suche Leaderboard-Platzierung..."), 0);
  EXPECT_TRUE(in_order(
      texts, {"Lese Rang, Account-Level und Guthaben aus...", "Lese Battle-Pass-Fortschritt aus...",
              "Vergleiche mit deinem letzten Check..."}));

  const json::object& rank = profile.at("rank").as_object();
  EXPECT_EQ(common::get_string(rank, "current"), "GOLD 2");
  EXPECT_TRUE(json_equal(rank.at("percentile_estimate"), json::value(51.7)));
  EXPECT_TRUE(json_equal(rank.at("current_rr"), json::value(47)));
  const json::array& history = profile.at("rank_history").as_array();
  // Stops the test on an empty history, because the checks below use back().
  ASSERT_FALSE(history.empty());
  EXPECT_TRUE(json_equal(history.back().at("tier"), json::value(13)));
  EXPECT_EQ(common::get_string(history.back(), "tier_name"), "GOLD 2");
  EXPECT_TRUE(json_equal(history.back().at("rr"), json::value(47)));
}

TEST_F(RankWorld, ReadersAgainstTheSmallWorld) {
  start_generated(emulator::world_size::small, emulator::player_rank::immortal);
  const client::session session = client::start_session("eu");
  const json::object own = own_leaderboard_entry();

  const export_inventory::tier_table tiers = export_inventory::get_competitive_tier_names();
  ASSERT_EQ(tiers.size(), 28u);
  const json::array sets = world_list("catalogue/v1/competitivetiers.json", "data");
  const std::string newest_set = common::get_string(sets.back(), "uuid");
  EXPECT_EQ(tiers.at(24).icon,
            server->http_base() + "/images/competitivetiers-large/" + newest_set + "-24.png");
  EXPECT_EQ(tiers.at(1).icon, std::nullopt);

  // The peak is episode 1's: tier 22 of its legacy set, Immortal 2 then and above today's
  // Immortal 1 (24), pictured by its own set.
  const export_inventory::tier_sets act_sets = export_inventory::get_competitive_tier_sets();
  const std::string legacy_set = common::get_string(sets.front(), "uuid");
  const std::string first_act = common::get_string(
      world_list("catalogue/v1/seasons/competitive.json", "data").at(0), "seasonUuid");
  EXPECT_EQ(act_sets.for_act(first_act).at(24).name, "RADIANT");
  json::object rank{{"current", "IMMORTAL 1"},
                    {"current_icon", *tiers.at(24).icon},
                    {"peak", "IMMORTAL 2"},
                    {"peak_icon", server->http_base() + "/images/competitivetiers-large/" +
                                      legacy_set + "-22.png"},
                    {"percentile_estimate", 97.8},
                    {"current_tier_num", 24},
                    {"current_rr", own.at("rankedRating")}};
  EXPECT_TRUE(json_equal(export_inventory::get_rank_info(session, act_sets), rank));
  // By the newest set alone the peak would be today's Immortal 1.
  EXPECT_EQ(common::get_string(export_inventory::get_rank_info(session, tiers), "peak"),
            "IMMORTAL 1");

  // Two competitive matches of the three, oldest first, dated as the match history has them.
  std::vector<std::string> competitive_dates;
  for (const auto& m : world_list("pd/eu/match-history/v1/history/" + puuid + ".json", "History")) {
    if (common::get_string(m, "QueueID") == "competitive") {
      competitive_dates.insert(
          competitive_dates.begin(),
          common::format_date_de(common::to_local_ms(common::get_int(m, "GameStartTime"))));
    }
  }
  const json::array history = export_inventory::get_rank_history(session, act_sets);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(common::get_string(history[0], "date"), competitive_dates.at(0));
  EXPECT_EQ(common::get_string(history[1], "date"), competitive_dates.at(1));
  EXPECT_EQ(common::get_string(history[1], "tier_name"), "IMMORTAL 1");
  EXPECT_TRUE(json_equal(history[1].at("rr"), own.at("rankedRating")));
  EXPECT_GT(common::get_int(history[1], "rr_change"), 0);  // the newest match was won

  EXPECT_EQ(export_inventory::get_account_level(session), 42);
  EXPECT_TRUE(json_equal(export_inventory::get_battlepass_progress(session),
                         parse_json(R"({"name": "Battlepass – Episode 2 Akt 1", "tier": 10,
                                        "xp_into_tier": 1200, "xp_needed_next_tier": 9500,
                                        "total_tiers": 55})")));
  // Ranked in episode 1's second act (the first entered without games) and in the current act of
  // episode 2.
  std::vector<std::string> diagnostics;
  EXPECT_TRUE(
      json_equal(export_inventory::get_account_age_estimate(
                     session, [&](std::string_view line) { diagnostics.emplace_back(line); }),
                 parse_json(R"({"season_count": 2, "is_og": true, "is_wannabe_og": true})")));
  EXPECT_TRUE(diagnostics.empty());

  server->clear_requests();
  {
    // A session of its own: its end waits for the pages started beside the first one, so that
    // none of them arrives after the count below.
    const client::session searching = client::start_session("eu");
    EXPECT_TRUE(
        json_equal(export_inventory::get_leaderboard_position(searching, "IMMORTAL 1", 24, 0),
                   json::object{{"eligible", true},
                                {"found", true},
                                {"rank", 12},
                                {"total_players", 15},
                                {"rr", own.at("rankedRating")}}));
  }
  // The probe and the first page, which holds the player; the two pages started at once with it
  // may have gone out too before the search ended.
  const std::vector<std::string> asked = leaderboard_requests();
  ASSERT_GE(asked.size(), 2u);
  EXPECT_LE(asked.size(), 4u);
  EXPECT_EQ(asked[0], "?startIndex=0&size=1");
  EXPECT_NE(std::find(asked.begin(), asked.end(), "?startIndex=0&size=200"), asked.end());
  server->clear_requests();
  EXPECT_EQ(
      common::to_json(export_inventory::get_leaderboard_position(session, "ASCENDANT 3", 23, 0)),
      R"({"eligible": false})");
  EXPECT_TRUE(server->requests().empty());
}

// A hand-written leaderboard: 1 300 places, the tier starting at 1 000 and the player at 1 203.
class HandWrittenLeaderboard : public RankWorld {
 protected:
  // Starts the emulator itself, so a test of this class must not call start_generated(). The
  // player's id is set by hand because no generated world.json is read.
  void SetUp() override {
    RankWorld::SetUp();
    puuid = "8f1c2d3e-0000-4000-8000-00000000beef";  // the minimal world's player
    test_support::write_world_file(world, "shared/eu/content-service/v3/content.json",
                                   R"({"Seasons": [
      {"ID": "old-act", "Name": "ACT 1", "Type": "act", "IsActive": false},
      {"ID": "act-x", "Name": "ACT 2", "Type": "act", "IsActive": true}]})");
    json::array players;
    for (int i = 0; i < 1300; ++i) {
      // The player is at index 1202, which gives place 1 203 and a rating of 900 - 1202 / 2 = 299.
      // The other ids start with "p-" and cannot match.
      players.push_back(json::object{{"puuid", i == 1202 ? puuid : "p-" + std::to_string(i)},
                                     {"leaderboardRank", i + 1},
                                     {"rankedRating", 900 - i / 2}});
    }
    // Only tier 25 has a starting index. The search for tier 27 below relies on its absence.
    json::object board{
        {"Players", std::move(players)},
        {"totalPlayers", 1300},
        {"tierDetails", json::object{{"25", json::object{{"startingIndex", 1000}}}}}};
    // The board is stored under the active act. There is no file for "old-act", so a reader that
    // picked the inactive one would find no player.
    test_support::write_world_file(
        world, "pd/eu/mmr/v1/leaderboards/affinity/eu/queue/competitive/season/act-x.json",
        common::to_json(board));
    start_emulator();
  }
};

TEST_F(HandWrittenLeaderboard, PagesFromTheTierStartAndAFailedPageEndsTheSearch) {
  const client::session session = client::start_session("eu");
  // Each search in a session of its own: its end waits for the pages started ahead that are
  // still on their way, so that none of them is counted with the next search.
  const auto search = [](std::string_view tier_name, int64_t tier, int64_t rr) {
    const client::session searching = client::start_session("eu");
    return export_inventory::get_leaderboard_position(searching, tier_name, tier, rr);
  };
  // The catalogue writes capitals; the test of the tier name ignores letter case either way.
  EXPECT_TRUE(json_equal(search("Immortal 2", 25, 5),
                         parse_json(R"({"eligible": true, "found": true, "rank": 1203,
                                        "total_players": 1300, "rr": 299})")));
  EXPECT_EQ(searched_pages(),
            (std::vector<std::string>{"?startIndex=0&size=1", "?startIndex=1000&size=200",
                                      "?startIndex=1200&size=200", "?startIndex=800&size=200"}));

  // No entry for the tier: the pages around place 1, which do not reach the player.
  server->clear_requests();
  EXPECT_TRUE(
      json_equal(search("RADIANT", 27, 5), parse_json(R"({"eligible": true, "found": false})")));
  EXPECT_EQ(searched_pages(),
            (std::vector<std::string>{"?startIndex=0&size=1", "?startIndex=0&size=200",
                                      "?startIndex=0&size=200", "?startIndex=200&size=200",
                                      "?startIndex=0&size=200", "?startIndex=400&size=200",
                                      "?startIndex=600&size=200"}));

  // One of the first pages fails (404 is not retried): the search ends there, and no page beyond
  // the three asked for at once is read.
  server->clear_requests();
  server->set_fault(emulator::fault::parse("GET /pd/*/mmr/v1/leaderboards/* sequence=200,200,404"));
  EXPECT_TRUE(
      json_equal(search("IMMORTAL 2", 25, 5), parse_json(R"({"eligible": true, "found": false})")));
  // (The third of them may still be on its way when the search has ended.)
  EXPECT_GE(leaderboard_requests().size(), 3u);
  EXPECT_LE(leaderboard_requests().size(), 4u);

  // A failed content read means no active act: no leaderboard request at all.
  server->clear_requests();
  server->set_fault(emulator::fault::parse("GET /shared/*/content-service/* status=404"));
  EXPECT_TRUE(
      json_equal(search("IMMORTAL 2", 25, 5), parse_json(R"({"eligible": true, "found": false})")));
  EXPECT_TRUE(leaderboard_requests().empty());

  // The episode lookup names the shard and the failure, or the unexpected format.
  std::vector<std::string> lines;
  EXPECT_TRUE(export_inventory::get_episode_season_ids(session, 1, [&](std::string_view line) {
                lines.emplace_back(line);
              }).empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("  [Episode-Erkennung] Anfrage fehlgeschlagen (evtl. falscher Shard "
                           "'eu'): GET http://127.0.0.1:",
                           0),
            0u)
      << lines[0];
  server->clear_faults();
  test_support::write_world_file(world, "shared/eu/content-service/v3/content.json",
                                 R"({"Seasons": [
    {"Name": "EPISODE 1", "Type": "episode", "StartTime": "2020-06-02T13:00:00Z"}]})");
  // Without a writer the line goes to standard output.
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(export_inventory::get_episode_season_ids(session, 1).empty());
  const std::string line = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(line.rfind("  [Episode-Erkennung] Unerwartetes Antwortformat: ", 0), 0u) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_TRUE(line.ends_with("\n")) << line;
}

TEST_F(RankWorld, EachExportIsComparedWithThePreviousOne) {
  start_generated(emulator::world_size::small, emulator::player_rank::immortal);
  common::set_now_for_testing(NOW_US);
  const json::object first = snapshot();
  EXPECT_TRUE(first.at("previous_check").is_null());

  // The stored check holds the inventory's skin ids, sorted, the rank and level shown, the
  // account and the locker's value.
  std::vector<std::string> skin_ids;
  for (const auto& item : common::get_array(first.at("inventory"), "skin_levels")) {
    skin_ids.push_back(common::get_string(item, "id"));
  }
  std::sort(skin_ids.begin(), skin_ids.end());
  json::array sorted_ids;
  for (const auto& id : skin_ids) sorted_ids.emplace_back(id);
  const json::array stored =
      parse_json(common::read_file(export_inventory::history_path())).as_array();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(json_equal(stored[0], json::object{{"date", "2026-03-07T09:05:00"},
                                                 {"skin_ids", sorted_ids},
                                                 {"rank", "IMMORTAL 1"},
                                                 {"account_level", 42},
                                                 {"puuid", first.at("puuid")},
                                                 {"total_value_vp", first.at("total_value_vp")}}));

  common::set_now_for_testing(NOW_US + 4 * DAY_US + 3'600'000'000);
  const json::object second = snapshot();
  EXPECT_TRUE(json_equal(second.at("previous_check"),
                         parse_json(R"({"days_ago": 4, "new_skins": 0, "rank_before": "IMMORTAL 1",
                                        "rank_after": "IMMORTAL 1"})")));
  EXPECT_EQ(export_inventory::_load_history().size(), 2u);
}

// One failing service must not end the export: its records are empty, and what depends on the rank
// falls back to a player without one.
TEST_F(RankWorld, FailedRankReadKeepsTheGateClosedAndRecordsUnranked) {
  start_generated(emulator::world_size::small, emulator::player_rank::immortal);
  // The pattern covers mmr/v1/players and not mmr/v1/leaderboards. That no leaderboard request is
  // seen below is therefore the work of the gate and not of this fault.
  server->set_fault(emulator::fault::parse("GET /pd/*/mmr/v1/players/* status=404"));
  const json::object snap = snapshot();
  const json::object& profile = snap.at("profile").as_object();
  // The failed records keep their type, an empty object or an empty array, so a reader of the
  // snapshot does not meet null in their place.
  EXPECT_EQ(common::to_json(profile.at("rank")), "{}");
  EXPECT_EQ(common::to_json(profile.at("rank_history")), "[]");
  EXPECT_EQ(common::to_json(profile.at("account_age")), "{}");
  EXPECT_EQ(common::to_json(profile.at("leaderboard")), R"({"eligible": false})");
  EXPECT_TRUE(leaderboard_requests().empty());
  // The rest of the profile is still read.
  EXPECT_TRUE(json_equal(profile.at("account_level"), json::value(42)));
  // The profile shows an empty rank, but the stored check needs a text that the next export can
  // compare with.
  EXPECT_EQ(common::get_string(export_inventory::_load_history().back(), "rank"), "Unbewertet");
}

}  // namespace
