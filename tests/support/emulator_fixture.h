#pragma once
// A test's own emulator: a world folder built by the test, the emulator started in-process on
// ephemeral ports, a private home and local app data folder, the settings pointing at it and
// short retry pauses so retried requests need not sleep for seconds.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/paths.h"
#include "emulator/emulator.h"
#include "support/test_support.h"

namespace test_support {

// The smallest world the client reads: the player, the local client and the version list.
inline void write_minimal_world(const std::filesystem::path& world) {
  common::write_file_atomic(world / "world.json", R"({
  "puuid": "8f1c2d3e-0000-4000-8000-00000000beef", "game_name": "Zelvo", "game_tag": "EUW",
  "region": "eu", "access_token": "test-access-token", "entitlement_token": "test-entitlement",
  "client_version": "release-10.00-shipping-7-1234567"
})");
  common::write_file_atomic(
      world / "catalogue" / "v1" / "version.json",
      R"({"status": 200, "data": {"riotClientVersion": "release-10.00-shipping-7-1234567"}})");
}

inline void write_world_file(const std::filesystem::path& world, std::string_view relative,
                             std::string_view content) {
  common::write_file_atomic(world / std::filesystem::path(relative), content);
}

class emulator_test : public ::testing::Test {
 protected:
  isolated_home home;
  std::filesystem::path world = home.root.path() / "world";
  scoped_settings quick_retries{[](common::settings& s) { s.retry_backoff = 0.05; }};
  std::unique_ptr<emulator::emulator_server> server;
  // Once started: the services and the lockfile's folder of the emulator.
  std::optional<scoped_settings> pointed_here;

  // Tests add their world files first, then start.
  void SetUp() override { write_minimal_world(world); }

  void start_emulator() {
    emulator::emulator_options opts;
    opts.world = world;
    opts.localappdata = home.local_app_data;
    server = std::make_unique<emulator::emulator_server>(opts);
    server->start();
    pointed_here.reset();
    pointed_here.emplace(server->client_settings(common::current_settings()));
  }

  void TearDown() override {
    if (server) server->stop();
  }

  // The requests whose path (with query) begins with `prefix`.
  size_t requests_to(std::string_view prefix) const {
    size_t n = 0;
    for (const auto& r : server->requests()) {
      if (r.path.rfind(prefix, 0) == 0) ++n;
    }
    return n;
  }
};

}  // namespace test_support
