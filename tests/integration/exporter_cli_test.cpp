// The exporter's command line as a player runs it: region typed at the prompt, snapshot file
// written to the working folder, the catalogue read only once a day.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "common/json.h"
#include "support/emulator_fixture.h"

namespace {

namespace fs = std::filesystem;

struct run_result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the exporter in `cwd` with `input` on its standard input.
run_result run_exporter(const fs::path& cwd, const std::string& input) {
  const fs::path out = cwd / "stdout.txt";
  const fs::path err = cwd / "stderr.txt";
  common::write_file_atomic(cwd / "stdin.txt", input);
  std::string cmd = "cd '" + cwd.string() + "' && '" + std::string(ZELVO_BIN_DIR) +
                    "/export_inventory' < stdin.txt > stdout.txt 2> stderr.txt";
  int status = std::system(cmd.c_str());
  run_result r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = common::read_file(out);
  r.err = common::read_file(err);
  return r;
}

class ExporterCli : public test_support::emulator_test {
 protected:
  fs::path cwd = home.root.path() / "work";
  void SetUp() override {
    emulator_test::SetUp();
    fs::create_directories(cwd);
  }
};

TEST_F(ExporterCli, WritesTheSnapshotAndReadsTheCatalogueOnce) {
  start_emulator();
  run_result first = run_exporter(cwd, " EU \n");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out.rfind("Valorant Inventory Exporter\n----------------------------\n"
                            "Deine Region eingeben (na / eu / ap / kr / latam / br): "
                            "Lese lokale Client-Daten...\n",
                            0),
            0u)
      << first.out;
  EXPECT_NE(first.out.find("\nGeschaetzter Gesamtwert deines Zelvoes: 0 VP\n"), std::string::npos);
  EXPECT_NE(first.out.find("\nFertig! Snapshot gespeichert unter: " +
                           (cwd / "inventory_snapshot.json").string() +
                           "\nDiese Datei kannst du im nächsten Schritt auf die Webseite "
                           "hochladen.\n"),
            std::string::npos)
      << first.out;

  auto snapshot = common::parse_json(common::read_file(cwd / "inventory_snapshot.json"));
  EXPECT_EQ(common::get_string(snapshot, "puuid"), server->player().puuid);
  EXPECT_EQ(common::get_string(snapshot, "riot_id"), "Zelvo#EUW");
  EXPECT_EQ(common::get_string(snapshot, "region"), "eu");
  EXPECT_EQ(common::get_string(snapshot, "exported_at").size(), 17u);
  std::vector<std::string> keys;
  for (const auto& m : snapshot.as_object()) keys.emplace_back(m.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"puuid", "riot_id", "region", "inventory",
                                            "total_value_vp", "shop", "battlepass",
                                            "previous_check", "exported_at", "profile"}));
  EXPECT_GT(requests_to("/catalogue/"), 0u);

  server->clear_requests();
  run_result second = run_exporter(cwd, "eu\n");
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(requests_to("/catalogue/"), 0u);
  // The password and the tokens never reach the output or the file.
  for (const std::string& secret : {server->password(), std::string("test-access-token"),
                                    std::string("test-entitlement")}) {
    EXPECT_EQ(second.out.find(secret), std::string::npos);
    EXPECT_EQ(common::read_file(cwd / "inventory_snapshot.json").find(secret), std::string::npos);
  }
}

TEST_F(ExporterCli, MissingLockfileIsReportedAndNoFileWritten) {
  run_result r = run_exporter(cwd, "eu\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "Lockfile nicht gefunden. Ist Valorant/der Riot Client gerade geöffnet und "
            "eingeloggt?\n");
  EXPECT_FALSE(fs::exists(cwd / "inventory_snapshot.json"));
}

}  // namespace
