// The local client session against the emulator: tokens, Riot ID, client version.

#include <gtest/gtest.h>

#include "client/local_session.h"
#include "client/session.h"
#include "common/errors.h"
#include "common/json.h"
#include "support/emulator_fixture.h"

namespace {

using namespace client;

class LocalSession : public test_support::emulator_test {};

TEST_F(LocalSession, TokensRiotIdAndVersion) {
  start_emulator();
  auto lock = read_lockfile();
  auto tokens = get_local_tokens(lock);
  EXPECT_EQ(tokens.puuid, "8f1c2d3e-0000-4000-8000-00000000beef");
  EXPECT_EQ(tokens.access_token.reveal(), "test-access-token");
  EXPECT_EQ(tokens.entitlement_token.reveal(), "test-entitlement");
  EXPECT_EQ(get_riot_id(lock), "Zelvo#EUW");
  EXPECT_EQ(get_client_version(), "release-10.00-shipping-7-1234567");
}

TEST_F(LocalSession, RiotIdIsEmptyWhenAPartIsMissingOrTheCallFails) {
  // An empty game_tag leaves only half of the ID, so the expected result is "" and not "Zelvo#".
  test_support::write_world_file(world, "local/chat/v1/session.json",
                                 R"({"game_name": "Zelvo", "game_tag": ""})");
  start_emulator();
  auto lock = read_lockfile();
  EXPECT_EQ(get_riot_id(lock), "");
  // The second way to an empty ID: a 500 answer is swallowed and gives the same "", so a caller
  // cannot tell it from a missing part.
  server->set_fault(emulator::fault::parse("GET /chat/v1/session status=500"));
  EXPECT_EQ(get_riot_id(lock), "");
}

TEST_F(LocalSession, WrongPasswordOrMissingMemberFails) {
  test_support::write_world_file(world, "local/entitlements/v1/token.json",
                                 R"({"accessToken": "a", "token": "b"})");
  start_emulator();
  auto lock = read_lockfile();
  EXPECT_THROW(get_local_tokens(lock), std::runtime_error);  // no subject
  // Only this local copy changes; the emulator keeps its own password. The token file still lacks
  // its subject, so the 401 below shows that the password was refused before the content mattered.
  lock.password = secret("wrong");
  try {
    get_local_tokens(lock);
    FAIL() << "accepted a wrong password";
  } catch (const common::RequestError& e) {
    EXPECT_EQ(e.status(), 401);
    // The description of the failed request must not repeat the password that was sent.
    EXPECT_EQ(std::string(e.what()).find("wrong"), std::string::npos);
  }
}

TEST_F(LocalSession, LeftoverLockfileOfAnEndedClient) {
  start_emulator();
  auto lock = read_lockfile();
  // The lockfile was read while the server ran, so lock still describes an endpoint where nobody
  // answers any more.
  server->stop();
  EXPECT_THROW(get_local_tokens(lock), common::RequestError);
}

}  // namespace

namespace {

// The region becomes part of the services' host name: anything but letters must end the
// operation with a German message before a single request is sent.
class RegionCheck : public test_support::emulator_test {};

TEST_F(RegionCheck, OnlyLettersPassAndNothingIsRequestedOtherwise) {
  start_emulator();
  for (const char* region : {"eu.evil.example/", "eu.evil.example/#", "x#", "a.b", "na:443", "",
                             "e u", "eu\n", "%65u", "ü"}) {
    // Emptied for each region, so that a request found below belongs to this one alone.
    server->clear_requests();
    try {
      client::start_session(region);
      FAIL() << "accepted '" << region << "'";
    } catch (const common::UserError& e) {
      EXPECT_NE(std::string(e.what()).find("eu, na, ap, kr, latam, br"), std::string::npos);
    }
    // The log also holds the local client's calls, so not even the tokens may have been read.
    EXPECT_TRUE(server->requests().empty()) << region;
  }
  // Upper case passes too: "NA" must open a session just as "eu" does.
  for (const char* region : {"eu", "latam", "br", "NA"}) {
    EXPECT_EQ(client::start_session(region).puuid(), "8f1c2d3e-0000-4000-8000-00000000beef");
  }
}

}  // namespace
