// The services as they answer today, against generated worlds of every kind the emulator has for
// them: a running game a patch ahead of the catalogue, the loadout only in its newer version, the
// owned items in their other documented form, a history that ends with an unrated game, and a
// player asking the wrong region.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/local_session.h"
#include "client/region_message.h"
#include "client/session.h"
#include "common/errors.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "emulator/generator/generate.h"
#include "export_inventory/catalogue/skin_catalogue.h"
#include "export_inventory/inventory/loadout.h"
#include "export_inventory/inventory/loadout_catalogues.h"
#include "export_inventory/inventory/owned_items.h"
#include "export_inventory/ranking/account_level.h"
#include "export_inventory/ranking/rank.h"
#include "support/emulator_fixture.h"
#include "valorant_zelvo_app/operations.h"

namespace {

namespace json = boost::json;
using common::parse_json;
using test_support::json_equal;

class TodaysServices : public test_support::emulator_test {
 protected:
  void start_generated(emulator::world_size size, const emulator::world_options& options) {
    emulator::generate_world(world, 7, size, options);
    start_emulator();
  }

  json::value read_world(const std::string& relative) const {
    return parse_json(common::read_file(world / relative));
  }

  std::string catalogue_version() const {
    const json::value version = read_world("catalogue/v1/version.json");
    return common::get_string(common::get_object(version, "data"), "riotClientVersion");
  }

  // The paths asked, without the query, oldest first.
  std::vector<std::string> paths_asked() const {
    std::vector<std::string> out;
    for (const auto& r : server->requests()) out.push_back(r.path.substr(0, r.path.find('?')));
    return out;
  }
};

TEST_F(TodaysServices, TheRunningGamesVersionGoesOutAndTheCataloguesIsRefused) {
  emulator::world_options options;
  options.newer_client = true;
  start_generated(emulator::world_size::small, options);
  const std::string running = server->player().client_version;
  ASSERT_NE(running, catalogue_version());

  const client::session session = client::start_session("eu");
  EXPECT_EQ(session.client_version(), running);
  EXPECT_EQ(session.detected_region(), "eu");
  // The catalogue's version is not even asked.
  for (const std::string& path : paths_asked()) EXPECT_NE(path, "/catalogue/v1/version");
  EXPECT_FALSE(export_inventory::get_owned_items(session).empty());

  // With the catalogue's version the services refuse, in their JSON form; it is no question of
  // the region.
  const client::session lagging("eu", client::get_local_tokens(client::read_lockfile()), "",
                                catalogue_version());
  try {
    lagging.pd_get("/account-xp/v1/players/" + session.puuid());
    FAIL() << "no failure";
  } catch (const common::RequestError& e) {
    EXPECT_EQ(e.status(), 404);
    EXPECT_NE(e.body_excerpt().find(R"("errorCode": "UNKNOWN_CONTENT_VERSION")"), std::string::npos)
        << e.body_excerpt();
    EXPECT_FALSE(client::is_wrong_region(e));
  }
}

TEST_F(TodaysServices, AGameThatTellsNothingLeavesTheCataloguesVersion) {
  start_generated(emulator::world_size::small, {});
  // A client between games, or an older one: no game session, or one without a usable version.
  for (const char* sessions : {"{}", R"({"x": {"productId": "valorant", "version": "",
                        "launchConfiguration": {"arguments": []}}})"}) {
    test_support::write_world_file(world, "local/product-session/v1/external-sessions.json",
                                   sessions);
    const client::session session = client::start_session("eu");
    EXPECT_EQ(session.client_version(), catalogue_version()) << sessions;
    EXPECT_EQ(session.detected_region(), std::nullopt) << sessions;
    EXPECT_TRUE(
        json_equal(valorant_zelvo_app::get_client_region(), parse_json(R"({"region": null})")));
  }
}

TEST_F(TodaysServices, TheClientRegionForThePage) {
  EXPECT_TRUE(
      json_equal(valorant_zelvo_app::get_client_region(), parse_json(R"({"region": null})")));
  // The minimal world's player, started for "ap".
  json::object player = read_world("world.json").as_object();
  player["region"] = "ap";
  test_support::write_world_file(world, "world.json", common::to_json(player));
  start_emulator();
  EXPECT_TRUE(
      json_equal(valorant_zelvo_app::get_client_region(), parse_json(R"({"region": "ap"})")));
}

TEST_F(TodaysServices, TheLoadoutFromItsNewerVersionWhenTheOldAnswers404) {
  test_support::temp_dir usual_world;
  emulator::generate_world(usual_world.path(), 7, emulator::world_size::small);
  emulator::world_options options;
  options.loadout_v3_only = true;
  start_generated(emulator::world_size::small, options);

  const client::session session = client::start_session("eu");
  const export_inventory::loadout_catalogues catalogues =
      export_inventory::get_loadout_catalogues();
  const export_inventory::skin_data_map skin_data = export_inventory::get_skin_data_map();
  server->clear_requests();
  const json::object loadout = export_inventory::get_current_loadout(
      session, catalogues.skin_levels, skin_data, catalogues.cards, catalogues.titles,
      catalogues.sprays, catalogues.gear);
  EXPECT_EQ(paths_asked(),
            (std::vector<std::string>{
                "/pd/eu/personalization/v2/players/" + session.puuid() + "/playerloadout",
                "/pd/eu/personalization/v3/players/" + session.puuid() + "/playerloadout"}));
  EXPECT_EQ(server->requests().front().status, 404);

  // The same loadout the old version gives in the usual world: sprays from the expressions, in
  // their order, the flex item among them skipped.
  const json::value v2 =
      parse_json(common::read_file(usual_world.path() / ("pd/eu/personalization/v2/players/" +
                                                         session.puuid() + "/playerloadout.json")));
  ASSERT_FALSE(common::get_array(v2, "Sprays").empty());
  EXPECT_EQ(common::get_array(loadout, "sprays").size(), common::get_array(v2, "Sprays").size());
  EXPECT_EQ(common::get_array(loadout, "guns").size(), common::get_array(v2, "Guns").size());
  EXPECT_FALSE(loadout.at("card_name").is_null());
  EXPECT_FALSE(loadout.at("title_name").is_null());
}

TEST_F(TodaysServices, OwnedItemsInTheOtherDocumentedForm) {
  emulator::world_options options;
  options.entitlements = emulator::entitlements_form::by_types;
  start_generated(emulator::world_size::small, options);
  const client::session session = client::start_session("eu");
  const json::value doc =
      read_world("pd/eu/store/v1/entitlements/" + session.puuid() + "/" +
                 std::string(export_inventory::ITEM_TYPES[0].type_id) + ".json");
  ASSERT_EQ(doc.as_object().if_contains("Entitlements"), nullptr);

  const json::object owned = export_inventory::get_owned_items(session);
  std::vector<std::string> ids;
  for (const auto& e :
       common::get_array(common::get_array(doc, "EntitlementsByTypes").at(0), "Entitlements")) {
    ids.push_back(common::get_string(e, "ItemID"));
  }
  std::vector<std::string> read;
  for (const auto& id : owned.at("skin_levels").as_array()) read.emplace_back(id.as_string());
  EXPECT_EQ(read, ids);
  EXPECT_EQ(read.size(), 13u);  // the small world's skin-level entitlements
}

TEST_F(TodaysServices, AfterAnUnratedGameTheRankComesFromTheAct) {
  emulator::world_options options;
  options.ends_off_queue = true;
  start_generated(emulator::world_size::small, options);
  const client::session session = client::start_session("eu");
  const json::value rank_data = read_world("pd/eu/mmr/v1/players/" + session.puuid() + ".json");
  const json::value& latest = rank_data.at("LatestCompetitiveUpdate");
  ASSERT_EQ(common::get_string(latest, "QueueID"), "unrated");
  ASSERT_EQ(common::get_int(latest, "TierAfterUpdate"), 0);
  const json::value& act = rank_data.at("QueueSkills")
                               .at("competitive")
                               .at("SeasonalInfoBySeasonID")
                               .at(common::get_string(latest, "SeasonID"));

  const export_inventory::tier_sets tiers = export_inventory::get_competitive_tier_sets();
  const json::object rank = export_inventory::get_rank_info(session, tiers);
  EXPECT_EQ(common::get_string(rank, "current"), "IMMORTAL 1");
  EXPECT_TRUE(json_equal(rank.at("current_tier_num"), act.at("CompetitiveTier")));
  EXPECT_TRUE(json_equal(rank.at("current_rr"), act.at("RankedRating")));
  // The history (competitive only) ends with the newest competitive match at the same rating.
  const json::array history = export_inventory::get_rank_history(session, tiers);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_TRUE(json_equal(history.back().at("rr"), act.at("RankedRating")));
  // The newest match of the history list is the unrated one.
  const json::value list =
      read_world("pd/eu/match-history/v1/history/" + session.puuid() + ".json");
  EXPECT_EQ(common::get_string(common::get_array(list, "History").at(0), "QueueID"), "unrated");
}

TEST_F(TodaysServices, ThePassOfTheCurrentActNotTheActivatedContract) {
  start_generated(emulator::world_size::small, {});
  const client::session session = client::start_session("eu");
  const json::value contracts =
      read_world("pd/eu/contracts/v1/contracts/" + session.puuid() + ".json");
  // The player activated the Omen contract; the catalogue names the pass of the current act.
  const json::value list = read_world("catalogue/v1/contracts@de-DE.json");
  std::string activated_name;
  for (const auto& entry : common::get_array(list, "data")) {
    if (common::get_string(entry, "uuid") == common::get_string(contracts, "ActiveSpecialContract"))
      activated_name = common::get_string(entry, "displayName");
  }
  EXPECT_EQ(activated_name, "Omen – Vertrag");
  EXPECT_TRUE(json_equal(export_inventory::get_battlepass_progress(session),
                         parse_json(R"({"name": "Battlepass – Episode 2 Akt 1", "tier": 10,
                                        "xp_into_tier": 1200, "xp_needed_next_tier": 9500,
                                        "total_tiers": 55})")));
  // The German list was read through the cache; the English one names the same pass in English;
  // the service's definitions are gone.
  bool german = false;
  for (const auto& r : server->requests()) {
    german = german || r.path == "/catalogue/v1/contracts?language=de-DE";
    EXPECT_NE(r.path, "/pd/eu/contract-definitions/v2/definitions");
  }
  EXPECT_TRUE(german);
  const json::value english = read_world("catalogue/v1/contracts.json");
  EXPECT_EQ(common::get_array(english, "data").size(), common::get_array(list, "data").size());
  try {
    session.pd_get("/contract-definitions/v2/definitions");
    FAIL() << "no failure";
  } catch (const common::RequestError& e) {
    EXPECT_EQ(e.status(), 404);
  }
}

// Only the first read tells the region: a later category's 404 is an ordinary failure.
TEST_F(TodaysServices, A404AfterTheFirstReadIsNoQuestionOfTheRegion) {
  start_generated(emulator::world_size::small, {});
  server->set_fault(emulator::fault::parse("GET /pd/*/store/v1/entitlements/*/" +
                                           std::string(export_inventory::ITEM_TYPES[1].type_id) +
                                           " status=404"));
  const json::object failed = valorant_zelvo_app::export_inventory_data(std::string("eu"));
  EXPECT_EQ(common::get_string(failed, "error").rfind("Unerwarteter Fehler: ", 0), 0u)
      << common::to_json(failed);
  server->set_fault(emulator::fault::parse("GET /pd/*/store/v1/entitlements/*/" +
                                           std::string(export_inventory::ITEM_TYPES[0].type_id) +
                                           " status=404"));
  EXPECT_TRUE(json_equal(valorant_zelvo_app::export_inventory_data(std::string("eu")),
                         json::object{{"error",
                                       "Für dieses Konto gibt es in der Region „eu“ keine Daten. "
                                       "Wähle die Region, in der du spielst."}}));
}

TEST_F(TodaysServices, TheCoachNamesTheClientsRegionToo) {
  start_generated(emulator::world_size::small, {});
  EXPECT_TRUE(json_equal(
      valorant_zelvo_app::coach_get_overview(std::string("na")),
      json::object{{"ok", false},
                   {"error",
                    "Für dieses Konto gibt es in der Region „na“ keine Daten. Dein Riot Client "
                    "läuft in „eu“ – wähle diese Region."}}));
}

}  // namespace
