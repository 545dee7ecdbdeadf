/*
 * Checks how the lockfile text is split into its fields and how the request headers are built from
 * a token record. The lockfile tests open an isolated home before anything else and go through a
 * file on disk, while the header tests need no file and compare against fixed values.
 */
#include "client/local_session.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "common/encoding.h"
#include "common/errors.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace {

using client::read_lockfile;

// The path is asked for on each call, so a test creates its isolated_home before calling this.
void write_lockfile(const std::string& content) {
  common::write_file_atomic(common::lockfile_path(), content);
}

TEST(ReadLockfile, MissingFileIsAUserError) {
  test_support::isolated_home env;
  // A try block instead of EXPECT_THROW, because the message is compared too; FAIL() is reached
  // only when read_lockfile() returns normally.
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
  // The line end and the leading blanks must not reach the fields: kept, they would make the
  // second protocol "https\r\n".
  for (const char* content :
       {"Riot Client:1234:50123:s3cr3t:https", "Riot Client:1234:50123:s3cr3t:https\r\n",
        "  Riot Client:1234:50123:s3cr3t:https\n"}) {
    write_lockfile(content);
    auto lock = read_lockfile();
    EXPECT_EQ(lock.port, "50123") << content;
    EXPECT_EQ(lock.password.reveal(), "s3cr3t") << content;
    EXPECT_EQ(lock.protocol, "https") << content;
  }
}

TEST(ReadLockfile, WrongFieldCountOrUnsafeAddressPartsFail) {
  test_support::isolated_home env;
  // Port and protocol end up in the local API's address, so only a real port and scheme pass.
  for (const char* content :
       {"Riot Client:1234:50123:pa:ss:https", "Riot Client:1234:50123:https", "",
        "Riot Client:1234:0:pw:https", "Riot Client:1234:65536:pw:https",
        "Riot Client:1234:80@evil.example:pw:https", "Riot Client:1234:-1:pw:https",
        "Riot Client:1234::pw:https", "Riot Client:1234:50123:pw:file",
        "Riot Client:1234:50123:pw:HTTPS", "Riot Client:1234:50123:pw:https/"}) {
    // Each round replaces the previous content. "pa:ss" gives six fields instead of five, 0 and
    // 65536 lie just outside the port range 1 to 65535, and "HTTPS" shows that the scheme is
    // compared with its case.
    write_lockfile(content);
    EXPECT_THROW(read_lockfile(), std::runtime_error) << content;
  }
}

TEST(BuildHeaders, SameForEveryRegionInFixedOrder) {
  const client::token_record tokens{client::secret("acc"), client::secret("ent"), "p"};
  auto eu = client::build_headers("eu", tokens, "release-09.00");
  auto na = client::build_headers("na", tokens, "release-09.00");
  EXPECT_EQ(eu, na);
  // An ASSERT, since the lines below index up to eu[3] and must not run on a shorter list.
  ASSERT_EQ(eu.size(), 4u);
  EXPECT_EQ(eu[0], (std::pair<std::string, std::string>{"Authorization", "Bearer acc"}));
  EXPECT_EQ(eu[1], (std::pair<std::string, std::string>{"X-Riot-Entitlements-JWT", "ent"}));
  EXPECT_EQ(eu[2].first, "X-Riot-ClientPlatform");
  EXPECT_EQ(eu[3], (std::pair<std::string, std::string>{"X-Riot-ClientVersion", "release-09.00"}));
}

TEST(BuildHeaders, PlatformDescriptor) {
  const std::string b64 = client::client_platform_b64();
  // The two lengths belong together: 124 bytes make (124 + 2) / 3 = 42 groups of four characters,
  // which is 168.
  EXPECT_EQ(b64.size(), 168u);
  auto decoded = common::base64_decode(b64);
  // Stops the test here on a failed decode, before the empty optional would be dereferenced.
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), 124u);
  EXPECT_EQ(
      *decoded,
      R"({"platformType": "PC", "platformOS": "Windows", "platformOSVersion": "10.0.19042.1.256.64bit", "platformChipset": "Unknown"})");
}

}  // namespace
