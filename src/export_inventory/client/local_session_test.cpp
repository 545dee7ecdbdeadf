#include "export_inventory/client/local_session.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "common/errors.h"
#include "common/encoding.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace {

using export_inventory::read_lockfile;

void write_lockfile(const std::string& content) {
  common::write_file_atomic(common::lockfile_path(), content);
}

TEST(ReadLockfile, MissingFileIsAUserError) {
  test_support::isolated_home env;
  try {
    read_lockfile();
    FAIL() << "no failure";
  } catch (const common::UserError& e) {
    EXPECT_STREQ(e.what(),
                 "Lockfile nicht gefunden. Ist Valorant/der Riot Client gerade geöffnet und "
                 "eingeloggt?");
  }
}

TEST(ReadLockfile, KeepsPortPasswordProtocol) {
  test_support::isolated_home env;
  for (const char* content : {"Riot Client:1234:50123:s3cr3t:https",
                              "Riot Client:1234:50123:s3cr3t:https\r\n", "  Riot Client:1234:50123:s3cr3t:https\n"}) {
    write_lockfile(content);
    auto lock = read_lockfile();
    EXPECT_EQ(common::to_json_compact(lock),
              R"({"port": "50123", "password": "s3cr3t", "protocol": "https"})")
        << content;
  }
}

TEST(ReadLockfile, WrongFieldCountFails) {
  test_support::isolated_home env;
  for (const char* content : {"Riot Client:1234:50123:pa:ss:https", "Riot Client:1234:50123:https",
                              ""}) {
    write_lockfile(content);
    EXPECT_THROW(read_lockfile(), std::runtime_error) << content;
  }
}

TEST(BuildHeaders, SameForEveryRegionInFixedOrder) {
  boost::json::object tokens;
  tokens["access_token"] = "acc";
  tokens["entitlement_token"] = "ent";
  tokens["puuid"] = "p";
  auto eu = export_inventory::build_headers("eu", tokens, "release-09.00");
  auto na = export_inventory::build_headers("na", tokens, "release-09.00");
  EXPECT_EQ(eu, na);
  ASSERT_EQ(eu.size(), 4u);
  EXPECT_EQ(eu[0], (std::pair<std::string, std::string>{"Authorization", "Bearer acc"}));
  EXPECT_EQ(eu[1], (std::pair<std::string, std::string>{"X-Riot-Entitlements-JWT", "ent"}));
  EXPECT_EQ(eu[2].first, "X-Riot-ClientPlatform");
  EXPECT_EQ(eu[3], (std::pair<std::string, std::string>{"X-Riot-ClientVersion", "release-09.00"}));
}

TEST(BuildHeaders, PlatformDescriptor) {
  const std::string b64 = export_inventory::client_platform_b64();
  EXPECT_EQ(b64.size(), 168u);
  auto decoded = common::base64_decode(b64);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), 124u);
  EXPECT_EQ(*decoded,
            R"({"platformType": "PC", "platformOS": "Windows", "platformOSVersion": "10.0.19042.1.256.64bit", "platformChipset": "Unknown"})");
}

}  // namespace
