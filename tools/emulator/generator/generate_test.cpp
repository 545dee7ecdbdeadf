#include "emulator/generator/generate.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/json.h"
#include "common/paths.h"
#include "emulator/generator/player.h"

namespace emulator {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

using test_support::temp_dir;

// One digest over every file's relative path and bytes, in path order.
std::string folder_digest(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).generic_string());
  // Directory iteration has no guaranteed order, so without the sort two identical folders could
  // give different digests.
  std::sort(files.begin(), files.end());
  std::string all;
  for (const auto& f : files) {
    // The path is part of the digest, so a renamed, extra or absent file changes it even when the
    // other bytes agree. The zero bytes keep path and content hash apart, so neighbouring entries
    // cannot run together into the same text.
    all += f;
    all += '\0';
    all += common::sha1_hex(common::read_file(root / f));
    all += '\0';
  }
  return common::sha1_hex(all);
}

json::value read_json(const fs::path& path) { return common::parse_json(common::read_file(path)); }

// A generated world with the paths the format gives to its files.
struct world {
  // The folder lives as long as this object. The helpers below open files on demand, so a world
  // must outlive the calls made on it.
  temp_dir dir;
  std::string puuid;
  std::string act_id;

  explicit world(world_size size, uint64_t seed = 20250520, const world_options& options = {}) {
    generate_world(dir.path(), seed, size, options);
    puuid = common::require_string(read("world.json"), "puuid");
    for (const auto& s : list("shared/eu/content-service/v3/content.json", "Seasons"))
      if (common::get_string(s, "Type") == "act" && common::get_bool(s, "IsActive"))
        act_id = common::get_string(s, "ID");
  }
  json::value read(const std::string& relative) const { return read_json(dir.path() / relative); }
  // A copy of the array member `key` of a file (a copy, so it outlives the parsed document).
  json::array list(const std::string& relative, std::string_view key) const {
    const json::value doc = read(relative);
    return common::get_array(doc, key);
  }
  std::string pd(const std::string& path) const { return "pd/eu/" + path; }
  std::string entitlements(const std::string& type) const {
    return pd("store/v1/entitlements/" + puuid + "/" + type + ".json");
  }
  std::string leaderboard() const {
    return pd("mmr/v1/leaderboards/affinity/eu/queue/competitive/season/" + act_id + ".json");
  }
  std::vector<json::value> match_documents() const {
    std::vector<json::value> out;
    for (const auto& h : list(pd("match-history/v1/history/" + puuid + ".json"), "History"))
      out.push_back(
          read(pd("match-details/v1/matches/" + common::get_string(h, "MatchID") + ".json")));
    return out;
  }
};

// Generating the realistic world is the costly part, so both worlds are made once for the whole
// suite. Tests share them and must leave the folders unchanged, or a later test would see the
// difference.
class GeneratedWorlds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    small_ = std::make_unique<world>(world_size::small);
    realistic_ = std::make_unique<world>(world_size::realistic);
  }
  static void TearDownTestSuite() {
    // Releases the worlds, and the temporary folders they own, at the end of the suite instead of
    // leaving that to the destruction of static objects at program exit.
    small_.reset();
    realistic_.reset();
  }
  static std::unique_ptr<world> small_, realistic_;
};
std::unique_ptr<world> GeneratedWorlds::small_;
std::unique_ptr<world> GeneratedWorlds::realistic_;

TEST_F(GeneratedWorlds, SameSeedGivesIdenticalBytesAndAnotherSeedAnotherWorld) {
  temp_dir again, other;
  // Same seed and size as the shared small world but a different folder, which also shows that the
  // target path does not leak into the files. The other seed differs by just one, so even
  // neighbouring seeds must give different worlds.
  generate_world(again.path(), 20250520, world_size::small);
  generate_world(other.path(), 20250521, world_size::small);
  EXPECT_EQ(folder_digest(small_->dir.path()), folder_digest(again.path()));
  EXPECT_NE(folder_digest(small_->dir.path()), folder_digest(other.path()));

  temp_dir realistic_again;
  generate_world(realistic_again.path(), 20250520, world_size::realistic);
  EXPECT_EQ(folder_digest(realistic_->dir.path()), folder_digest(realistic_again.path()));
}

TEST_F(GeneratedWorlds, SmallWorldHasEveryFileOfTheFormat) {
  const world& w = *small_;
  std::vector<std::string> files = {"world.json",
                                    "update/manifest.json",
                                    "shared/eu/content-service/v3/content.json",
                                    "catalogue/v1/version.json",
                                    "catalogue/v1/contenttiers.json",
                                    "catalogue/v1/competitivetiers.json",
                                    "catalogue/v1/seasons/competitive.json"};
  for (const char* list :
       {"contracts", "weapons", "weapons/skins", "weapons/skinlevels", "weapons/skinchromas",
        "buddies/levels", "sprays", "playercards", "playertitles", "gear", "agents", "maps"}) {
    files.push_back(std::string("catalogue/v1/") + list + ".json");
    files.push_back(std::string("catalogue/v1/") + list + "@de-DE.json");
  }
  for (const char* type :
       {"e7c63390-eda7-46e0-bb7a-a6abdacd2433", "dd3bf334-87f3-40bd-b043-682a57a8dc3a",
        "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475", "3f296c07-64c3-494c-923b-fe692a4fa1bd",
        "de7caa6b-adf7-4588-bbd1-143831e786c6", "01bb38e1-da47-4e6a-9b3d-945fe4655707"})
    files.push_back(w.entitlements(type));
  for (const std::string& path : std::vector<std::string>{
           "store/v1/wallet/" + w.puuid, "store/v3/storefront/" + w.puuid,
           "personalization/v2/players/" + w.puuid + "/playerloadout",
           "personalization/v3/players/" + w.puuid + "/playerloadout", "mmr/v1/players/" + w.puuid,
           "mmr/v1/players/" + w.puuid + "/competitiveupdates", "account-xp/v1/players/" + w.puuid,
           "contracts/v1/contracts/" + w.puuid, "store/v1/entitlements/" + w.puuid,
           "match-history/v1/history/" + w.puuid})
    files.push_back(w.pd(path + ".json"));
  files.push_back(w.leaderboard());
  // The service's contract definitions are gone.
  EXPECT_FALSE(fs::exists(w.dir.path() / w.pd("contract-definitions/v2/definitions.json")));
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(fs::is_regular_file(w.dir.path() / f));
    EXPECT_NO_THROW(w.read(f));
  }
  EXPECT_EQ(w.match_documents().size(), 3u);

  const json::value info = w.read("world.json");
  EXPECT_EQ(common::get_string(info, "game_name"), "Zelvo");
  EXPECT_EQ(common::get_string(info, "game_tag"), "EUW");
  EXPECT_EQ(common::get_string(info, "region"), "eu");
  EXPECT_FALSE(common::get_string(info, "access_token").empty());
  EXPECT_FALSE(common::get_string(info, "entitlement_token").empty());
  const json::value version = w.read("catalogue/v1/version.json");
  EXPECT_EQ(common::get_string(info, "client_version"),
            common::get_string(common::get_object(version, "data"), "riotClientVersion"));
}

// The entries of a catalogue list by identifier.
std::map<std::string, json::value> by_uuid(const json::value& list) {
  std::map<std::string, json::value> out;
  // Entries are stored by assignment, so if an identifier came twice the later entry would replace
  // the earlier one.
  for (const auto& e : common::get_array(list, "data")) out[common::get_string(e, "uuid")] = e;
  return out;
}

TEST_F(GeneratedWorlds, OwnedItemsReferenceTheCatalogueExceptTheDeliberateUnknowns) {
  for (const world* w : {small_.get(), realistic_.get()}) {
    const std::vector<std::pair<std::string, std::string>> categories = {
        {"e7c63390-eda7-46e0-bb7a-a6abdacd2433", "weapons/skinlevels"},
        {"dd3bf334-87f3-40bd-b043-682a57a8dc3a", "buddies/levels"},
        {"d5f120f8-ff8c-4aac-92ea-f2b5acbe9475", "sprays"},
        {"3f296c07-64c3-494c-923b-fe692a4fa1bd", "playercards"},
        {"de7caa6b-adf7-4588-bbd1-143831e786c6", "playertitles"}};
    // Both counters run over all five categories of one world, so the minimum of two below may be
    // reached by categories together. The set of seen identifiers is made anew for each category,
    // so a duplicate counts only within its own list.
    int unknown = 0, duplicates = 0;
    for (const auto& [type, list] : categories) {
      SCOPED_TRACE(list);
      const auto catalogue = by_uuid(w->read("catalogue/v1/" + list + "@de-DE.json"));
      std::set<std::string> seen;
      for (const auto& e : w->list(w->entitlements(type), "Entitlements")) {
        const std::string id = common::get_string(e, "ItemID");
        // Checks both directions at once: an item absent from the catalogue must be one of the
        // planned unknowns, and a planned unknown must not turn up in the catalogue.
        EXPECT_EQ(catalogue.count(id) == 0, world_gen::is_deliberately_unknown(id)) << id;
        unknown += world_gen::is_deliberately_unknown(id) ? 1 : 0;
        duplicates += seen.insert(id).second ? 0 : 1;
      }
    }
    EXPECT_GE(unknown, 2);
    EXPECT_GE(duplicates, 2);
  }

  // The owned skins cover the price rules: melee and gun exception names (German, as the
  // system reads them), level suffixes, a tier the tier list lacks and skins without a tier.
  const world& w = *small_;
  const auto levels = by_uuid(w.read("catalogue/v1/weapons/skinlevels@de-DE.json"));
  std::set<std::string> tiers;
  for (const auto& t : w.list("catalogue/v1/contenttiers.json", "data"))
    tiers.insert(common::get_string(t, "uuid"));
  // Entitlements name skin levels while the tier is stored on the skin, so each level takes over
  // the tier of the skin that contains it. A skin whose tier uuid is not in the tier list gives
  // its levels the mark "?".
  std::map<std::string, std::string> tier_of_level;  // "" none, "?" unknown, else the uuid
  for (const auto& s : w.list("catalogue/v1/weapons/skins@de-DE.json", "data")) {
    const std::string tier = common::get_string(s, "contentTierUuid");
    for (const auto& l : common::get_array(s, "levels"))
      tier_of_level[common::get_string(l, "uuid")] = tier.empty() || tiers.count(tier) ? tier : "?";
  }
  std::set<std::string> names;
  int no_tier = 0, unknown_tier = 0;
  for (const auto& e :
       w.list(w.entitlements("e7c63390-eda7-46e0-bb7a-a6abdacd2433"), "Entitlements")) {
    const std::string id = common::get_string(e, "ItemID");
    // The planned unknown items have no catalogue entry, and levels.at would throw for them.
    if (!levels.count(id)) continue;
    names.insert(common::get_string(levels.at(id), "displayName"));
    no_tier += tier_of_level[id].empty() ? 1 : 0;
    unknown_tier += tier_of_level[id] == "?" ? 1 : 0;
  }
  for (const char* expected : {"Power Fist", "Power Fist Level 2", "Sheriff – Arcane",
                               "Sheriff – Arcane (Level 2)", "Prime-Vandal Level 4"})
    EXPECT_EQ(names.count(expected), 1u) << expected;
  EXPECT_GE(no_tier, 1);
  EXPECT_GE(unknown_tier, 1);
}

// Checks one match document the way the analytics read it.
void check_match(const json::value& doc, const std::map<std::string, json::value>& maps) {
  const json::value& info = doc.at("matchInfo");
  const std::string queue = common::get_string(info, "queueID");
  SCOPED_TRACE(common::get_string(info, "matchId") + " " + queue);
  const bool deathmatch = queue == "deathmatch";
  const auto& players = common::get_array(doc, "players");
  std::map<std::string, std::string> team_of;
  for (const auto& p : players)
    team_of[common::get_string(p, "subject")] = common::get_string(p, "teamId");
  std::map<std::string, int> team_size;
  for (const auto& [who, team] : team_of) ++team_size[team];
  if (deathmatch) {
    EXPECT_EQ(team_size.size(), players.size());
  } else {
    ASSERT_EQ(players.size(), 10u);
    EXPECT_EQ(team_size, (std::map<std::string, int>{{"Blue", 5}, {"Red", 5}}));
  }
  const json::value& map = maps.at(common::get_string(info, "mapId"));
  const double xm = common::get_double(map, "xMultiplier"),
               ym = common::get_double(map, "yMultiplier");
  const double xa = common::get_double(map, "xScalarToAdd"),
               ya = common::get_double(map, "yScalarToAdd");

  std::map<std::string, int> kills, deaths, assists, rounds_won;
  size_t kill_count = 0;
  int64_t round_num = 0;
  int64_t played = 0, given_away = 0;
  std::string winner;
  for (const auto& t : common::get_array(doc, "teams"))
    if (common::get_bool(t, "won")) winner = common::get_string(t, "teamId");
  for (const auto& r : common::get_array(doc, "roundResults")) {
    EXPECT_EQ(common::get_int(r, "roundNum"), round_num++);
    ++rounds_won[common::get_string(r, "winningTeam")];
    if (common::get_string(r, "roundResult") == "Surrendered") {
      // Handed to the winner after the last round played, and never played.
      ++given_away;
      EXPECT_EQ(common::get_string(r, "winningTeam"), winner);
      EXPECT_FALSE(common::find_field(r, "bombPlanter"));
      for (const auto& ps : common::get_array(r, "playerStats")) {
        EXPECT_TRUE(common::get_array(ps, "kills").empty());
        EXPECT_TRUE(common::get_array(ps, "damage").empty());
      }
      for (const auto& e : common::get_array(r, "playerEconomies"))
        EXPECT_EQ(common::get_int(e, "loadoutValue"), 0);
    } else {
      EXPECT_EQ(given_away, 0) << "a round played after the surrender";
      ++played;
    }
    std::vector<json::value> round_kills;
    for (const auto& ps : common::get_array(r, "playerStats"))
      for (const auto& k : common::get_array(ps, "kills")) {
        EXPECT_EQ(common::get_string(k, "killer"), common::get_string(ps, "subject"));
        round_kills.push_back(k);
      }
    std::stable_sort(round_kills.begin(), round_kills.end(), [](const auto& a, const auto& b) {
      return common::get_int(a, "roundTime") < common::get_int(b, "roundTime");
    });
    std::set<std::string> dead;
    for (const auto& k : round_kills) {
      const std::string killer = common::get_string(k, "killer"),
                        victim = common::get_string(k, "victim");
      ++kills[killer];
      ++deaths[victim];
      for (const auto& a : common::get_array(k, "assistants")) ++assists[common::string_of(a)];
      if (!deathmatch) {
        EXPECT_FALSE(dead.count(killer) || dead.count(victim)) << "a dead player in a kill";
        EXPECT_NE(team_of[killer], team_of[victim]);
        dead.insert(victim);
      }
      for (const auto& seen : common::get_array(k, "playerLocations")) {
        const auto& at = common::get_object(seen, "location");
        const double x = xm * common::get_double(at, "y") + xa,
                     y = ym * common::get_double(at, "x") + ya;
        EXPECT_TRUE(x >= 0 && x <= 1 && y >= 0 && y <= 1) << x << "," << y;
      }
    }
    if (const auto* planter = common::find_field(r, "bombPlanter")) {
      const int64_t plant = common::get_int(r, "plantRoundTime");
      for (const auto& k : round_kills) {
        if (common::get_int(k, "roundTime") < plant) {
          EXPECT_NE(common::get_string(k, "victim"), common::string_of(*planter));
        }
      }
      if (common::find_field(r, "bombDefuser")) {
        EXPECT_GT(common::get_int(r, "defuseRoundTime"), plant);
      }
    }
    kill_count += round_kills.size();
  }
  EXPECT_EQ(common::get_array(doc, "kills").size(), kill_count);
  EXPECT_EQ(common::get_string(info, "completionState"),
            given_away > 0 ? "Surrendered" : "Completed");
  if (given_away > 0) {
    EXPECT_EQ(rounds_won[winner], 13);  // the rounds the winner still needed
  }
  const bool ranked_tiers = queue == "competitive" || queue == "premier";
  for (const auto& p : players) {
    const std::string who = common::get_string(p, "subject");
    const json::value& stats = p.at("stats");
    EXPECT_EQ(common::get_int(stats, "roundsPlayed"), played) << who;
    // Outside the ranked queues the services record no competitive tier.
    if (!ranked_tiers) {
      EXPECT_EQ(common::get_int(p, "competitiveTier", -1), 0) << who;
    } else {
      EXPECT_GE(common::get_int(p, "competitiveTier"), 3) << who;
    }
    EXPECT_EQ(common::get_int(stats, "kills"), kills[who]) << who;
    EXPECT_EQ(common::get_int(stats, "deaths"), deaths[who]) << who;
    EXPECT_EQ(common::get_int(stats, "assists"), assists[who]) << who;
  }
  int winners = 0;
  for (const auto& t : common::get_array(doc, "teams")) {
    EXPECT_EQ(common::get_int(t, "roundsWon"), rounds_won[common::get_string(t, "teamId")]);
    winners += common::get_bool(t, "won") ? 1 : 0;
  }
  EXPECT_EQ(winners, 1);
}

TEST_F(GeneratedWorlds, MatchDocumentsAreCoherent) {
  for (const world* w : {small_.get(), realistic_.get()}) {
    const auto maps = [&] {
      std::map<std::string, json::value> out;
      for (const auto& m : w->list("catalogue/v1/maps.json", "data"))
        out[common::get_string(m, "mapUrl")] = m;
      return out;
    }();
    for (const auto& doc : w->match_documents()) check_match(doc, maps);
  }
}

TEST_F(GeneratedWorlds, RealisticHistoryAndRankAgree) {
  const world& w = *realistic_;
  const auto history = w.list(w.pd("match-history/v1/history/" + w.puuid + ".json"), "History");
  ASSERT_EQ(history.size(), 40u);
  std::set<std::string> queues;
  for (size_t i = 0; i < history.size(); ++i) {
    queues.insert(common::get_string(history[i], "QueueID"));
    if (i > 0) {
      EXPECT_LT(common::get_int(history[i], "GameStartTime"),
                common::get_int(history[i - 1], "GameStartTime"));
    }
  }
  EXPECT_EQ(queues, (std::set<std::string>{"competitive", "deathmatch", "premier", "swiftplay",
                                           "unrated"}));
  // Three matches end in a surrender among the newest fifteen: a competitive win and loss and an
  // unrated match.
  std::multiset<std::string> surrendered;
  const auto docs = w.match_documents();
  for (size_t i = 0; i < 15; ++i) {
    for (const auto& r : common::get_array(docs[i], "roundResults")) {
      if (common::get_string(r, "roundResult") != "Surrendered") continue;
      const std::string queue = common::get_string(docs[i].at("matchInfo"), "queueID");
      std::string team;
      for (const auto& p : common::get_array(docs[i], "players"))
        if (common::get_string(p, "subject") == w.puuid) team = common::get_string(p, "teamId");
      bool won = false;
      for (const auto& t : common::get_array(docs[i], "teams"))
        if (common::get_string(t, "teamId") == team) won = common::get_bool(t, "won");
      surrendered.insert(queue == "unrated" ? queue : queue + (won ? " won" : " lost"));
      break;
    }
  }
  EXPECT_EQ(surrendered,
            (std::multiset<std::string>{"competitive lost", "competitive won", "unrated"}));

  // Immortal 2 now, with the same rating in the rank data, the newest rank update and the
  // leaderboard, on a page beyond the first one the search reads.
  const json::value mmr = w.read(w.pd("mmr/v1/players/" + w.puuid + ".json"));
  const auto& latest = common::get_object(mmr, "LatestCompetitiveUpdate");
  EXPECT_EQ(common::get_int(latest, "TierAfterUpdate"), 25);
  const json::array updates =
      w.list(w.pd("mmr/v1/players/" + w.puuid + "/competitiveupdates.json"), "Matches");
  EXPECT_EQ(common::get_string(updates.at(0), "MatchID"), common::get_string(latest, "MatchID"));
  const json::value board = w.read(w.leaderboard());
  int64_t rank = 0;
  for (const auto& p : common::get_array(board, "Players"))
    if (common::get_string(p, "puuid") == w.puuid) {
      rank = common::get_int(p, "leaderboardRank");
      EXPECT_EQ(common::get_int(p, "rankedRating"),
                common::get_int(latest, "RankedRatingAfterUpdate"));
    }
  const int64_t start = common::get_int(
      common::get_object(common::get_object(board, "tierDetails"), "25"), "startingIndex");
  EXPECT_GT(rank - 1, start + 200);
  EXPECT_LT(rank - 1, start + 400);

  // Wins and losses of the competitive matches move the rating by what they earned.
  int64_t after = -1;
  for (const auto& u : updates) {
    if (common::get_string(u, "QueueID") != "competitive") continue;
    const int64_t earned = common::get_int(u, "RankedRatingEarned");
    const int64_t total_after = common::get_int(u, "TierAfterUpdate") >= 24
                                    ? 2400 + common::get_int(u, "RankedRatingAfterUpdate")
                                    : common::get_int(u, "TierAfterUpdate") * 100 +
                                          common::get_int(u, "RankedRatingAfterUpdate");
    if (after >= 0) {
      EXPECT_EQ(total_after, after);
    }
    after = total_after - earned;
  }

  EXPECT_EQ(w.list("catalogue/v1/weapons/skins.json", "data").size(), 900u);
  EXPECT_EQ(w.list("catalogue/v1/agents.json", "data").size(), 25u);
}

}  // namespace
}  // namespace emulator

namespace emulator {
namespace {

TEST(GeneratedWorldsOfEveryThirdSeed, EndTheirHistoryWithAnUnratedMatch) {
  for (world_size size : {world_size::small, world_size::realistic}) {
    for (uint64_t seed : {3, 4}) {
      SCOPED_TRACE(std::to_string(seed) + (size == world_size::small ? " small" : " realistic"));
      temp_dir dir;
      generate_world(dir.path(), seed, size);
      const std::string puuid =
          common::require_string(read_json(dir.path() / "world.json"), "puuid");
      const json::value history =
          read_json(dir.path() / ("pd/eu/match-history/v1/history/" + puuid + ".json"));
      EXPECT_EQ(common::get_string(common::get_array(history, "History").at(0), "QueueID"),
                seed % 3 == 0 ? "unrated" : "competitive");
    }
  }
}

// Builds its own worlds because the shared ones use the default rank. Both sizes are covered,
// since the rank setting must work independently of the number of records.
TEST(GeneratedGoldWorld, PlayerIsGoldAndOffTheLeaderboard) {
  for (world_size size : {world_size::small, world_size::realistic}) {
    temp_dir dir;
    generate_world(dir.path(), 20250520, size, player_rank::gold);
    const std::string puuid = common::require_string(read_json(dir.path() / "world.json"), "puuid");
    const json::value mmr = read_json(dir.path() / ("pd/eu/mmr/v1/players/" + puuid + ".json"));
    const auto& latest = common::get_object(mmr, "LatestCompetitiveUpdate");
    EXPECT_EQ(common::get_int(latest, "TierAfterUpdate"), 13);
    EXPECT_EQ(common::get_int(latest, "RankedRatingAfterUpdate"), 47);
    // The newest competitive update is the rank data's latest one.
    const json::value updates =
        read_json(dir.path() / ("pd/eu/mmr/v1/players/" + puuid + "/competitiveupdates.json"));
    for (const auto& u : common::get_array(updates, "Matches")) {
      if (common::get_string(u, "QueueID") != "competitive") continue;
      EXPECT_EQ(common::get_string(u, "MatchID"), common::get_string(latest, "MatchID"));
      // Updates are listed newest first, so the first competitive entry settles the question and
      // the older ones are not compared.
      break;
    }

    // The leaderboard of the active act exists and does not list the player.
    std::string act_id;
    const json::value content = read_json(dir.path() / "shared/eu/content-service/v3/content.json");
    for (const auto& s : common::get_array(content, "Seasons"))
      if (common::get_string(s, "Type") == "act" && common::get_bool(s, "IsActive"))
        act_id = common::get_string(s, "ID");
    const json::value board =
        read_json(dir.path() / ("pd/eu/mmr/v1/leaderboards/affinity/eu/queue/competitive/season/" +
                                act_id + ".json"));
    const json::array& players = common::get_array(board, "Players");
    // Without this check an empty board would pass the loop below, although the board must still
    // exist with other players on it.
    EXPECT_FALSE(players.empty());
    for (const auto& p : players) EXPECT_NE(common::get_string(p, "puuid"), puuid);
    const auto& seasons = common::get_object(
        common::get_object(common::get_object(mmr, "QueueSkills"), "competitive"),
        "SeasonalInfoBySeasonID");
    EXPECT_EQ(common::get_int(common::get_object(seasons, act_id), "CompetitiveTier"), 13);
    // Rank 0 is the value for a player who is not on the leaderboard.
    EXPECT_EQ(common::get_int(common::get_object(seasons, act_id), "LeaderboardRank"), 0);
  }
}

}  // namespace
// The world settings for today's services: each changes only what it is about, and stays
// deterministic.
TEST(GeneratedWorldSettings, EachSettingChangesItsAnswersAndStaysDeterministic) {
  world_options all;
  all.newer_client = true;
  all.loadout_v3_only = true;
  all.entitlements = entitlements_form::by_types;
  all.ends_off_queue = true;
  const world usual(world_size::small, 7);
  const world changed(world_size::small, 7, all);
  const world again(world_size::small, 7, all);
  EXPECT_EQ(folder_digest(changed.dir.path()), folder_digest(again.dir.path()));

  // A running game a patch ahead of the catalogue.
  const json::value version = changed.read("catalogue/v1/version.json");
  EXPECT_NE(common::get_string(changed.read("world.json"), "client_version"),
            common::get_string(common::get_object(version, "data"), "riotClientVersion"));
  // Only the newer loadout, sprays among the expressions.
  const std::string loadout = "players/" + changed.puuid + "/playerloadout.json";
  EXPECT_FALSE(fs::exists(changed.dir.path() / changed.pd("personalization/v2/" + loadout)));
  EXPECT_TRUE(fs::exists(usual.dir.path() / usual.pd("personalization/v2/" + loadout)));
  const json::value v3 = changed.read(changed.pd("personalization/v3/" + loadout));
  EXPECT_EQ(v3.as_object().if_contains("Sprays"), nullptr);
  EXPECT_FALSE(common::get_array(v3, "ActiveExpressions").empty());
  // Owned items by types.
  const json::value typed = usual.read(usual.entitlements(std::string(world_gen::SPRAY_TYPE)));
  const json::value by_types =
      changed.read(changed.entitlements(std::string(world_gen::SPRAY_TYPE)));
  EXPECT_EQ(by_types.at("EntitlementsByTypes").at(0).at("Entitlements"), typed.at("Entitlements"));

  // The history ends with the unrated game, every match over before the world's now, and the
  // documents' start times those of the history.
  const json::array history =
      changed.list(changed.pd("match-history/v1/history/" + changed.puuid + ".json"), "History");
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(common::get_string(history.at(0), "QueueID"), "unrated");
  int64_t later_start = world_gen::WORLD_NOW_MS;
  for (const auto& h : history) {
    const json::value doc = changed.read(
        changed.pd("match-details/v1/matches/" + common::get_string(h, "MatchID") + ".json"));
    const json::value& info = doc.at("matchInfo");
    EXPECT_EQ(info.at("gameStartMillis"), h.at("GameStartTime"));
    EXPECT_LT(info.at("gameStartMillis").to_number<int64_t>() +
                  info.at("gameLengthMillis").to_number<int64_t>(),
              later_start);
    later_start = info.at("gameStartMillis").to_number<int64_t>();
  }
  const json::value rank = changed.read(changed.pd("mmr/v1/players/" + changed.puuid + ".json"));
  EXPECT_EQ(rank.at("LatestCompetitiveUpdate").at("MatchID"), history.at(0).at("MatchID"));
  EXPECT_EQ(rank.at("LatestCompetitiveUpdate").at("TierAfterUpdate"), 0);
}

// Older acts on a legacy tier set, and the act list naming each act's set.
TEST(GeneratedWorldSettings, EarlyActsOnTheLegacyTierSet) {
  const world w(world_size::realistic, 7);
  const json::array sets = w.list("catalogue/v1/competitivetiers.json", "data");
  const json::array acts = w.list("catalogue/v1/seasons/competitive.json", "data");
  auto radiant_of = [&](std::string_view set) -> int64_t {
    for (const auto& s : sets) {
      if (common::get_string(s, "uuid") != set) continue;
      for (const auto& t : common::get_array(s, "tiers"))
        if (common::get_string(t, "tierName") == "RADIANT") return common::get_int(t, "tier");
    }
    return -1;
  };
  ASSERT_FALSE(acts.empty());
  EXPECT_EQ(radiant_of(common::get_string(acts.front(), "competitiveTiersUuid")), 24);
  EXPECT_EQ(radiant_of(common::get_string(acts.back(), "competitiveTiersUuid")), 27);
  EXPECT_EQ(common::get_string(acts.back(), "competitiveTiersUuid"),
            common::get_string(sets.back(), "uuid"));
  // Some act's wins reach above the tier it ended in.
  const json::value rank = w.read(w.pd("mmr/v1/players/" + w.puuid + ".json"));
  bool above = false;
  for (const auto& [id, entry] :
       rank.at("QueueSkills").at("competitive").at("SeasonalInfoBySeasonID").as_object()) {
    for (const auto& [tier, wins] : common::get_object(entry, "WinsByTier")) {
      above = above || std::stoi(std::string(tier)) > common::get_int(entry, "CompetitiveTier");
    }
  }
  EXPECT_TRUE(above);
}

}  // namespace emulator
