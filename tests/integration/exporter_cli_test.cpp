// The exporter's command line as a player runs it: region typed at the prompt, snapshot file
// written to the working folder, the catalogue read only once a day.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>

#include "common/json.h"
#include "common/text.h"
#include "emulator/generator/generate.h"
#include "support/emulator_fixture.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the exporter binary as a child process against a generated small world and checks what a
// player would see: exit code, both output streams and the snapshot file. The fixture prepares the
// world and an empty working folder, and a test that needs the services starts the emulator itself
// before its first run. Expected item lists are worked out from the world's own JSON files, so the
// snapshot is compared with its source data. Runs within one test share the home folder, which
// lets a second run find what the first one cached.
struct run_result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the exporter in `cwd` with `input` on its standard input.
run_result run_exporter(const fs::path& cwd, const std::string& input) {
  const test_support::program_result p = test_support::run_program("export_inventory", cwd, input);
  return {p.exit_code, p.out, p.err};
}

class ExporterCli : public test_support::emulator_test {
 protected:
  // The base class is constructed before this member, so `home` already exists when the path is
  // built.
  fs::path cwd = home.root.path() / "work";
  // The emulator is left stopped here, because the missing lockfile test depends on no client
  // running.
  void SetUp() override {
    emulator::generate_world(world, 7, emulator::world_size::small);
    fs::create_directories(cwd);
  }

  common::json::value world_json(const std::string& relative) const {
    return common::parse_json(common::read_file(world / relative));
  }
};

// Every owned id that the German catalogue list knows, in the order the service lists them.
std::vector<std::string> known_owned_ids(const common::json::value& entitlements,
                                         const common::json::value& catalogue) {
  // The set only answers membership. Order and repeats come from the walk over the entitlements:
  // with A and B in the catalogue, owned B, X, A, B gives B, A, B.
  std::set<std::string> known;
  for (const auto& entry : common::get_array(catalogue, "data")) {
    known.insert(common::get_string(entry, "uuid"));
  }
  std::vector<std::string> ids;
  for (const auto& e : common::get_array(entitlements, "Entitlements")) {
    std::string id = common::get_string(e, "ItemID");
    if (known.count(id)) ids.push_back(id);
  }
  return ids;
}

TEST_F(ExporterCli, WritesTheSnapshotAndReadsTheCatalogueOnce) {
  start_emulator();
  // The spaces and capitals are deliberate: the region must still end up as "eu" in the snapshot.
  run_result first = run_exporter(cwd, " EU \n");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // rfind with position 0 can match only at the start, so this is a prefix test. Typed input is
  // not echoed from a file, hence the next message follows the prompt on the same line.
  EXPECT_EQ(first.out.rfind("Valorant Inventory Exporter\n----------------------------\n"
                            "Deine Region eingeben (na / eu / ap / kr / latam / br): "
                            "Lese lokale Client-Daten...\n",
                            0),
            0u)
      << first.out;
  EXPECT_NE(first.out.find("\nFertig! Snapshot gespeichert unter: " +
                           (cwd / "inventory_snapshot.json").string() +
                           "\nDiese Datei kannst du im nächsten Schritt auf die Webseite "
                           "hochladen.\n"),
            std::string::npos)
      << first.out;

  auto snapshot = common::parse_json(common::read_file(cwd / "inventory_snapshot.json"));
  EXPECT_EQ(common::get_string(snapshot, "puuid"), server->player().puuid);
  EXPECT_EQ(common::get_string(snapshot, "riot_id"),
            server->player().game_name + "#" + server->player().game_tag);

  // Each category lists the known owned items in the service's order, duplicates kept and
  // unknown ids left out; the total is the sum of the prices, printed with German grouping.
  const std::string puuid = server->player().puuid;
  // Each source holds two parts split at the bar: the item type id that names the entitlements
  // file, then the catalogue path. The order of the rows is also the order the snapshot's
  // categories must have.
  const std::pair<const char*, const char*> categories[] = {
      {"skin_levels", "e7c63390-eda7-46e0-bb7a-a6abdacd2433|weapons/skinlevels"},
      {"buddies", "dd3bf334-87f3-40bd-b043-682a57a8dc3a|buddies/levels"},
      {"sprays", "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475|sprays"},
      {"player_cards", "3f296c07-64c3-494c-923b-fe692a4fa1bd|playercards"},
      {"titles", "de7caa6b-adf7-4588-bbd1-143831e786c6|playertitles"}};
  int64_t sum = 0;
  std::vector<std::string> category_keys;
  for (const auto& m : common::get_object(snapshot, "inventory"))
    category_keys.emplace_back(m.key());
  // Stops the test here on a wrong count, since the loop below indexes `category_keys` once per
  // row.
  ASSERT_EQ(category_keys.size(), 5u);
  size_t i = 0;
  for (const auto& [key, source] : categories) {
    EXPECT_EQ(category_keys[i++], key);
    auto parts = common::split(source, '|');
    auto expected = known_owned_ids(
        world_json("pd/eu/store/v1/entitlements/" + puuid + "/" + parts[0] + ".json"),
        world_json("catalogue/v1/" + parts[1] + "@de-DE.json"));
    std::vector<std::string> ids;
    for (const auto& item : common::get_array(snapshot.at("inventory"), key)) {
      ids.push_back(common::get_string(item, "id"));
      sum += common::get_int(item, "price_vp");
      // Price rules the small world is built to exercise.
      const std::string name = common::get_string(item, "name");
      if (name == "Power Fist") {
        EXPECT_EQ(common::get_int(item, "price_vp"), 5950);
      }
      if (name == "Sheriff – Arcane") {
        EXPECT_EQ(common::get_int(item, "price_vp"), 2380);
      }
    }
    EXPECT_EQ(ids, expected) << key;
  }
  // Guards against an empty inventory, where the lists and the total would agree without proving
  // anything.
  EXPECT_GT(sum, 0);
  EXPECT_EQ(common::get_int(snapshot, "total_value_vp"), sum);
  EXPECT_NE(first.out.find("\nGeschaetzter Gesamtwert deines Zelvoes: " +
                           common::group_thousands_de(sum) + " VP\n"),
            std::string::npos)
      << first.out;
  EXPECT_EQ(common::get_string(snapshot, "region"), "eu");
  // Only the length is fixed, as the time itself changes with every run.
  EXPECT_EQ(common::get_string(snapshot, "exported_at").size(), 17u);
  std::vector<std::string> keys;
  for (const auto& m : snapshot.as_object()) keys.emplace_back(m.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"puuid", "riot_id", "region", "inventory",
                                            "total_value_vp", "shop", "battlepass",
                                            "previous_check", "exported_at", "profile"}));
  // The first run must have fetched the catalogue, otherwise the zero expected after the second
  // run would say nothing about caching.
  EXPECT_GT(requests_to("/catalogue/"), 0u);

  // Empties the request log so that the count below covers the second run alone.
  server->clear_requests();
  run_result second = run_exporter(cwd, "eu\n");
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(requests_to("/catalogue/"), 0u);
}

TEST_F(ExporterCli, MissingLockfileIsReportedAndNoFileWritten) {
  run_result r = run_exporter(cwd, "eu\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "Lockfile nicht gefunden. Ist Valorant/der Riot Client gerade geöffnet und "
            "eingeloggt?\n");
  EXPECT_FALSE(fs::exists(cwd / "inventory_snapshot.json"));
}

// A read the snapshot cannot do without fails: the description on the error output, a status
// other than the user error's, no file, and no secret anywhere in the output.
TEST_F(ExporterCli, AFailedOwnedItemsReadEndsWithoutAFile) {
  start_emulator();
  server->set_fault(emulator::fault::parse("GET /pd/*/store/v1/entitlements/* status=403"));
  run_result r = run_exporter(cwd, "eu\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(common::starts_with(r.err, "Unerwarteter Fehler: ")) << r.err;
  EXPECT_NE(r.err.find("status 403"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(cwd / "inventory_snapshot.json"));
  for (const std::string& secret :
       {server->password(), server->player().access_token, server->player().entitlement_token}) {
    EXPECT_EQ((r.out + r.err).find(secret), std::string::npos);
  }
}

// A region without data for the account (the world's shard is eu): the player is told which
// region the running game names, as a user error without a file; an empty answer at the prompt
// takes that region.
TEST_F(ExporterCli, TheWrongRegionNamesTheClientsAndAnEmptyAnswerTakesIt) {
  start_emulator();
  run_result wrong = run_exporter(cwd, "KR\n");
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.err,
            "Für dieses Konto gibt es in der Region „kr“ keine Daten. Dein Riot Client läuft in "
            "„eu“ – wähle diese Region.\n");
  EXPECT_FALSE(fs::exists(cwd / "inventory_snapshot.json"));

  run_result detected = run_exporter(cwd, "  \n");
  ASSERT_EQ(detected.exit_code, 0) << detected.err;
  auto snapshot = common::parse_json(common::read_file(cwd / "inventory_snapshot.json"));
  EXPECT_EQ(common::get_string(snapshot, "region"), "eu");
}

// Without a running client an empty answer stays what it was: no region.
TEST_F(ExporterCli, AnEmptyAnswerWithoutClientIsAnUnknownRegion) {
  run_result r = run_exporter(cwd, "\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "Unbekannte Region „“. Wähle eine dieser Regionen: eu, na, ap, kr, latam, br.\n");
}

}  // namespace
