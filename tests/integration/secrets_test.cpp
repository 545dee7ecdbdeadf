// The lockfile password and the tokens of the generated world must not surface anywhere the
// program writes: standard output and error of the exporter (also when it fails), the snapshot,
// the coach's answer, and every file in the data folder (cache, history, images, database).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "emulator/generator/generate.h"
#include "support/emulator_fixture.h"
#include "support/program_run.h"
#include "zelvo_coach/overview.h"

namespace {

namespace fs = std::filesystem;

class Secrets : public test_support::emulator_test {
 protected:
  fs::path cwd = home.root.path() / "work";

  void SetUp() override {
    emulator::generate_world(world, 11, emulator::world_size::small);
    fs::create_directories(cwd);
  }

  // Every form in which a secret could leak: as it is, and as the headers carry it.
  std::vector<std::string> secrets() const {
    const auto info = common::parse_json(common::read_file(world / "world.json"));
    const std::string access = common::get_string(info, "access_token");
    const std::string entitlement = common::get_string(info, "entitlement_token");
    const std::string password = server->password();
    return {access, entitlement, password, common::base64_encode("riot:" + password)};
  }

  // Runs the exporter with `region` typed at the prompt; returns stdout + stderr.
  std::string run_exporter(const std::string& region) {
    const test_support::program_result r =
        test_support::run_program("export_inventory", cwd, region + "\n");
    EXPECT_NE(r.exit_code, -1);
    return r.out + r.err;
  }

  void expect_clean(const std::string& where, const std::string& text) {
    for (const std::string& secret : secrets()) {
      ASSERT_GE(secret.size(), 8u) << "the world's secrets are too short to search for";
      EXPECT_EQ(text.find(secret), std::string::npos) << "secret found in " << where;
    }
  }
};

TEST_F(Secrets, AppearInNoOutputFileCacheOrDatabase) {
  start_emulator();
  expect_clean("a successful export", run_exporter("eu"));
  ASSERT_TRUE(fs::exists(cwd / "inventory_snapshot.json"));
  expect_clean("a second export", run_exporter("eu"));

  // Failures print descriptions of requests: those must not carry a secret either.
  server->set_fault(emulator::fault::parse("GET /pd/*/store/v1/entitlements/* status=401"));
  expect_clean("a failed export", run_exporter("eu"));
  server->set_fault(emulator::fault::parse("GET /entitlements/v1/token status=403"));
  expect_clean("a failed token read", run_exporter("eu"));
  server->clear_faults();

  expect_clean("the coach's answer", common::to_json_compact(zelvo_coach::build_overview("eu")));

  size_t files = 0;
  for (const fs::path& root : {cwd, common::data_dir()}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      expect_clean(entry.path().string(), common::read_file(entry.path()));
    }
  }
  EXPECT_TRUE(fs::exists(common::data_dir() / "coach.sqlite"));
  EXPECT_GE(files, 6u);
}

}  // namespace
