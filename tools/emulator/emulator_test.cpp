// The emulator in-process on a small hand-written world, hit with a real HTTP client.

#include "emulator/emulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/encoding.h"
#include "common/json.h"
#include "common/paths.h"
#include "common/text.h"
#include "support/net_test_client.h"
#include "support/test_support.h"

namespace emulator {
namespace {

namespace fs = std::filesystem;
using net::testing::client_response;
using net::testing::test_client;

// These values must equal the literals in the world.json that SetUp writes. The server takes its
// player from that file, so changing one side alone turns the authorised requests below into
// refusals.
constexpr const char* PUUID = "p-1";
constexpr const char* ACCESS = "acc-token";
constexpr const char* ENTITLEMENT = "ent-token";

// Creates missing parent folders and replaces an existing file, so a test can call it again to
// edit the world. Binary mode keeps the bytes exactly as given on every platform. The stream is a
// temporary that closes at the end of the statement, so the file is complete before the next
// request reads it.
void put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Builds one match whose start time falls as i grows: i = 0 gives "m0" at 1000 and i = 4 gives
// "m4" at 996. Listing entries by rising i therefore puts the newest match first.
std::string history_entry(int i, const char* queue) {
  return R"({"MatchID": "m)" + std::to_string(i) + R"(", "GameStartTime": )" +
         std::to_string(1000 - i) + R"(, "QueueID": ")" + queue + R"("})";
}

// Gives each test its own world folder and a server that does not run until the test calls
// start(). The gap between SetUp and start() matters: a test that needs a faults.json or a broken
// world writes it there, since start() is what reads those files.
class emulator_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random suffix keeps test processes that run side by side out of each other's folders.
    root_ = fs::temp_directory_path() / ("zelvo-emulator-test-" + std::to_string(rd()));
    world_ = root_ / "world";
    put(world_ / "world.json",
        R"({"puuid": "p-1", "game_name": "Zelvo", "game_tag": "EUW", "region": "eu",
      "access_token": "acc-token", "entitlement_token": "ent-token", "client_version": "release-09.00"})");
    put(world_ / "catalogue/v1/version.json",
        R"({"status": 200, "data": {"riotClientVersion": "release-09.00"}})");
    // {{BASE}} stands for the server's own address. The port is ephemeral, so the address cannot
    // be written into the file beforehand.
    put(world_ / "catalogue/v1/weapons/skins.json",
        R"({"data": [{"uuid": "s1", "displayName": "Gaia", "displayIcon": "{{BASE}}/images/skins/s1.png"}]})");
    // The part after "@" is the language this variant answers. There is deliberately no fr-FR
    // variant, which lets the language test see the fallback to the plain file.
    put(world_ / "catalogue/v1/weapons/skins@de-DE.json",
        R"({"data": [{"uuid": "s1", "displayName": "Gaias Rache", "displayIcon": "{{BASE}}/images/skins/s1.png"}]})");
    put(world_ / "pd/eu/store/v1/wallet/p-1.json", R"({"Balances": {"vp": 120}})");
    put(world_ / "pd/eu/store/v3/storefront/p-1.json", R"({"FeaturedBundle": {}})");
    // Total and EndIndex are stored as 0 although five matches follow. The paging test expects 5
    // for both, which proves that the server works them out instead of copying them.
    put(world_ / "pd/eu/match-history/v1/history/p-1.json",
        R"({"Subject": "p-1", "BeginIndex": 0, "EndIndex": 0, "Total": 0, "History": [)" +
            history_entry(0, "competitive") + "," + history_entry(1, "unrated") + "," +
            history_entry(2, "competitive") + "," + history_entry(3, "competitive") + "," +
            history_entry(4, "swiftplay") + "]}");
    put(world_ / "pd/eu/mmr/v1/players/p-1/competitiveupdates.json",
        R"({"Version": 1, "Subject": "p-1", "Matches": [{"MatchID": "c0", "QueueID": "competitive"},
          {"MatchID": "c1", "QueueID": "premier"}, {"MatchID": "c2", "QueueID": "competitive"}]})");
    // The two names containing "zelvo" differ in case and do not stand next to each other, so the
    // name search must ignore case and keep the board's order.
    put(world_ / "pd/eu/mmr/v1/leaderboards/affinity/eu/queue/competitive/season/act1.json",
        R"({"totalPlayers": 4, "Players": [{"gameName": "Alpha"}, {"gameName": "zelvoFan"},
          {"gameName": "Beta"}, {"gameName": "Zelvo"}]})");
    put(world_ / "shared/eu/content-service/v3/content.json", R"({"Seasons": []})");
    put(world_ / "update/manifest.json",
        R"({"latest_version": "2.2", "download_url": "{{BASE}}/download"})");
    put(world_ / "images/real.png", "not really a png");
    // Lies one level above the world folder, as the bait for the path escapes tried in the
    // catalogue test. The word "leak" appears nowhere else in the served data.
    put(root_ / "secret.json", R"({"leak": true})");
  }

  // The server goes first: its destructor joins the threads, closes the request log and removes
  // the lockfile, all of which touch the folder deleted next. The error_code overload keeps a
  // failed deletion from throwing out of the teardown.
  void TearDown() override {
    server_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Starts a server on ephemeral ports with its lockfile inside the test folder, so a real
  // client's lockfile is left alone. The reference stays valid until the next start() or TearDown.
  // An empty log path means no log file.
  emulator_server& start(std::vector<fault> faults = {}, fs::path log = {}) {
    server_ = std::make_unique<emulator_server>(emulator_options{.world = world_,
                                                                 .localappdata = root_ / "appdata",
                                                                 .request_log = log,
                                                                 .faults = std::move(faults)});
    server_->start();
    return *server_;
  }

  net::header_fields service_headers() const {
    // A complete, accepted header set. The platform header carries base64 of a JSON object, and
    // the client version is the one in world.json.
    return {{"Authorization", std::string("Bearer ") + ACCESS},
            {"X-Riot-Entitlements-JWT", ENTITLEMENT},
            {"X-Riot-ClientPlatform", common::base64_encode(R"({"platformType": "PC"})")},
            {"X-Riot-ClientVersion", "release-09.00"}};
  }

  // Goes through the shared client_, which may reuse a connection between requests. Tests of
  // dropped connections use a fresh test_client instead.
  client_response get(const std::string& path, const net::header_fields& headers = {}) {
    return client_.get(server_->http_base() + path, headers);
  }
  client_response pd(const std::string& path) { return get("/pd/eu" + path, service_headers()); }

  fs::path root_, world_;
  std::unique_ptr<emulator_server> server_;
  test_client client_;
};

// Follows the way a local client finds the API: read the lockfile, take port and password from it,
// then authenticate. The server is stopped at the end to show that file and listener both go away.
TEST_F(emulator_fixture, writes_the_lockfile_checks_basic_auth_and_removes_the_lockfile) {
  auto& srv = start();
  fs::path lockfile = root_ / "appdata" / "Riot Games" / "Riot Client" / "Config" / "lockfile";
  EXPECT_EQ(srv.lockfile_path(), lockfile);
  ASSERT_TRUE(fs::exists(lockfile));
  // Five fields separated by colons. Field 2 is the port and field 3 the password; field 1 is not
  // checked here. The size is asserted first because the indexing below relies on it.
  auto fields = common::split(common::read_file(lockfile), ':');
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0], "Riot Client");
  EXPECT_EQ(fields[2], std::to_string(srv.local_port()));
  EXPECT_EQ(fields[3], srv.password());
  EXPECT_GE(fields[3].size(), 16u);
  EXPECT_EQ(fields[4], "https");

  std::string url = "https://127.0.0.1:" + fields[2] + "/entitlements/v1/token";
  auto basic = [](const std::string& pw) {
    return net::header_fields{{"Authorization", "Basic " + common::base64_encode("riot:" + pw)}};
  };
  // Three refusals: no credentials, a wrong password, and the right password under the wrong
  // scheme.
  EXPECT_EQ(client_.get(url).status, 401);
  EXPECT_EQ(client_.get(url, basic(fields[3] + "x")).status, 401);
  EXPECT_EQ(client_.get(url, {{"Authorization", "Bearer " + fields[3]}}).status, 401);

  auto token = client_.get(url, basic(fields[3]));
  ASSERT_EQ(token.status, 200) << token.body;
  auto doc = common::parse_json(token.body);
  EXPECT_EQ(common::get_string(doc, "accessToken"), ACCESS);
  EXPECT_EQ(common::get_string(doc, "token"), ENTITLEMENT);
  EXPECT_EQ(common::get_string(doc, "subject"), PUUID);

  auto chat = client_.get(srv.local_base() + "/chat/v1/session", basic(fields[3]));
  ASSERT_EQ(chat.status, 200);
  EXPECT_EQ(common::get_string(common::parse_json(chat.body), "game_name"), "Zelvo");
  EXPECT_EQ(common::get_string(common::parse_json(chat.body), "game_tag"), "EUW");

  // A hand-written answer in the world replaces the built one.
  put(world_ / "local/chat/v1/session.json", R"({"game_name": "Other", "game_tag": ""})");
  // The file was added while the server was running, so the world is consulted per request and not
  // just at start.
  chat = client_.get(srv.local_base() + "/chat/v1/session", basic(fields[3]));
  EXPECT_EQ(common::get_string(common::parse_json(chat.body), "game_name"), "Other");
  EXPECT_EQ(client_.get(srv.local_base() + "/nothing/here", basic(fields[3])).status, 404);

  srv.stop();
  EXPECT_FALSE(fs::exists(lockfile));
  // The URL and password were copied out of the lockfile earlier, so they are still usable after
  // it is gone. The request must now fail to get any answer.
  EXPECT_FALSE(client_.get(url, basic(fields[3])).ok);
}

TEST_F(emulator_fixture, player_data_and_shared_content_need_the_header_set) {
  start();
  // Returns the full header set minus one. The name is compared exactly, so a misspelt one would
  // remove nothing and the request would be accepted.
  auto without = [&](const char* name) {
    net::header_fields h;
    for (const auto& f : service_headers()) {
      if (f.first != name) h.push_back(f);
    }
    return h;
  };
  // Removes the header before adding it again, so the request carries it once, with the new value.
  auto with = [&](const char* name, const char* value) {
    auto h = without(name);
    h.emplace_back(name, value);
    return h;
  };
  const std::string wallet = "/pd/eu/store/v1/wallet/p-1";
  // A missing header gives 400, while a token that is present but wrong gives 401. The access
  // token without its "Bearer " prefix also counts as wrong. The platform header differs: a value
  // the server cannot accept gives 400, as if it were missing.
  struct {
    net::header_fields headers;
    long status;
  } cases[] = {
      {service_headers(), 200},
      {without("Authorization"), 400},
      {with("Authorization", "Bearer wrong"), 401},
      {with("Authorization", "acc-token"), 401},
      {without("X-Riot-Entitlements-JWT"), 400},
      {with("X-Riot-Entitlements-JWT", "wrong"), 401},
      {without("X-Riot-ClientPlatform"), 400},
      {with("X-Riot-ClientPlatform", "bm90IGpzb24="), 400},
      {without("X-Riot-ClientVersion"), 400},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Uses get() and not pd(), because pd() would send the full header set whatever the case says.
    EXPECT_EQ(get(wallet, cases[i].headers).status, cases[i].status) << "case " << i;
  }
  auto wallet_doc = common::parse_json(pd("/store/v1/wallet/p-1").body);
  EXPECT_EQ(common::get_int(common::get_object(wallet_doc, "Balances"), "vp"), 120);
  EXPECT_EQ(get("/shared/eu/content-service/v3/content", service_headers()).status, 200);
  EXPECT_EQ(get("/shared/eu/content-service/v3/content").status, 400);

  // The store front answers the POST with an empty JSON object only.
  std::string store = server_->http_base() + "/pd/eu/store/v3/storefront/p-1";
  EXPECT_EQ(client_.fetch("POST", store, service_headers(), std::string("{}")).status, 200);
  EXPECT_EQ(client_.fetch("POST", store, service_headers(), std::string("")).status, 400);
  EXPECT_EQ(client_.get(store, service_headers()).status, 405);
  // The reverse of the check above: the wallet is read with GET, so a POST is refused with 405
  // even with valid headers and body.
  EXPECT_EQ(
      client_.fetch("POST", server_->http_base() + wallet, service_headers(), std::string("{}"))
          .status,
      405);

  auto missing = pd("/store/v1/wallet/someone-else");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(common::get_int(common::parse_json(missing.body), "httpStatus"), 404);
  // Sent without any headers: an unknown route gives 404, not the 400 that a known player-data
  // route gives for missing headers.
  auto unknown = get("/no/such/route");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(common::get_string(common::parse_json(unknown.body), "errorCode"),
            "RESOURCE_NOT_FOUND");
}

// Covers how a catalogue request is turned into a file name: the language picks a variant, and
// neither the path nor the language may lead out of the world folder.
TEST_F(emulator_fixture, catalogue_languages_base_placeholder_and_confinement) {
  auto& srv = start();
  auto en = get("/catalogue/v1/weapons/skins");
  auto de = get("/catalogue/v1/weapons/skins?language=de-DE");
  auto fr = get("/catalogue/v1/weapons/skins?language=fr-FR");
  // The language value must end at the "&", so a further parameter does not become part of the
  // file name.
  auto agents_style = get("/catalogue/v1/weapons/skins?language=de-DE&isPlayableCharacter=true");
  auto name = [](const client_response& r) {
    auto doc = common::parse_json(r.body);
    return common::get_string(common::get_array(doc, "data").at(0), "displayName");
  };
  EXPECT_EQ(name(en), "Gaia");
  EXPECT_EQ(name(de), "Gaias Rache");
  // With no fr-FR file the plain list is served. The version request below relies on the same
  // fallback.
  EXPECT_EQ(name(fr), "Gaia");
  EXPECT_EQ(name(agents_style), "Gaias Rache");
  EXPECT_EQ(get("/catalogue/v1/version?language=de-DE").status, 200);

  auto de_doc = common::parse_json(de.body);
  std::string icon = common::get_string(common::get_array(de_doc, "data").at(0), "displayIcon");
  EXPECT_EQ(icon, srv.http_base() + "/images/skins/s1.png");
  auto manifest = common::parse_json(get("/update/manifest.json").body);
  EXPECT_EQ(common::get_string(manifest, "download_url"), srv.http_base() + "/download");

  // Tries plain and percent-encoded dots, an encoded slash, an empty path segment and a language
  // value holding a path. The status is not pinned to 404, since an unknown language may fall back
  // to the plain list. What holds for each form is that the text of secret.json does not appear in
  // the answer.
  for (const char* escape :
       {"/catalogue/../secret", "/catalogue/%2e%2e/secret", "/catalogue/..%2fsecret",
        "/catalogue/v1//version", "/catalogue/v1/weapons/skins?language=../../../secret"}) {
    auto r = get(escape);
    EXPECT_TRUE(r.status == 404 || r.body.find("leak") == std::string::npos) << escape;
    EXPECT_EQ(r.body.find("leak"), std::string::npos) << escape;
  }
}

TEST_F(emulator_fixture, paged_lists_are_sliced_by_the_query) {
  start();
  // Puts a space after each value, so expected strings end in a space and an empty list gives "".
  auto ids = [](const std::string& body, const char* list, const char* key) {
    std::string out;
    auto doc = common::parse_json(body);
    for (const auto& e : common::get_array(doc, list)) out += common::get_string(e, key) + " ";
    return out;
  };
  // startIndex is inclusive and endIndex exclusive, and the queue filter runs before the slice.
  // With queue=competitive the list is m0 m2 m3, so Total is 3, 0 to 2 gives m0 m2, and 2 to 20
  // gives m3 with EndIndex cut to 3. A start past the end is echoed unchanged: 9 stays 9 while
  // EndIndex is 5, and the list is empty.
  struct {
    std::string query;
    std::string ids;
    int64_t total, begin, end;
  } history[] = {
      {"", "m0 m1 m2 m3 m4 ", 5, 0, 5},
      {"?startIndex=1&endIndex=3", "m1 m2 ", 5, 1, 3},
      {"?startIndex=0&endIndex=2&queue=competitive", "m0 m2 ", 3, 0, 2},
      {"?startIndex=2&endIndex=20&queue=competitive", "m3 ", 3, 2, 3},
      {"?startIndex=9&endIndex=20", "", 5, 9, 5},
  };
  for (const auto& c : history) {
    auto r = pd("/match-history/v1/history/p-1" + c.query);
    ASSERT_EQ(r.status, 200) << c.query;
    EXPECT_EQ(ids(r.body, "History", "MatchID"), c.ids) << c.query;
    auto doc = common::parse_json(r.body);
    EXPECT_EQ(common::get_int(doc, "Total"), c.total) << c.query;
    EXPECT_EQ(common::get_int(doc, "BeginIndex"), c.begin) << c.query;
    EXPECT_EQ(common::get_int(doc, "EndIndex"), c.end) << c.query;
    EXPECT_EQ(common::get_string(doc, "Subject"), PUUID);
  }
  EXPECT_EQ(pd("/match-history/v1/history/p-1?startIndex=x").status, 400);

  // Parsed lists are kept in memory, yet an edited file is served as edited.
  put(world_ / "pd/eu/match-history/v1/history/p-1.json",
      R"({"History": [)" + history_entry(7, "competitive") + "]}");
  // This edit comes after the table above because those cases need the original five matches.
  EXPECT_EQ(ids(pd("/match-history/v1/history/p-1").body, "History", "MatchID"), "m7 ");

  // The same filter and slice on another list: the premier match c1 drops out, and an end of 5 is
  // cut to the two that remain. Version shows that the fields around the list are kept.
  auto updates =
      pd("/mmr/v1/players/p-1/competitiveupdates?startIndex=0&endIndex=5&queue=competitive");
  EXPECT_EQ(ids(updates.body, "Matches", "MatchID"), "c0 c2 ");
  EXPECT_EQ(common::get_int(common::parse_json(updates.body), "Version"), 1);

  // The leaderboard is paged by a count, not an end index: startIndex=1 with size=2 gives
  // positions 1 and 2. The name search filters first, and totalPlayers stays 4 however few players
  // are returned.
  const std::string board = "/mmr/v1/leaderboards/affinity/eu/queue/competitive/season/act1";
  EXPECT_EQ(ids(pd(board + "?startIndex=1&size=2").body, "Players", "gameName"), "zelvoFan Beta ");
  EXPECT_EQ(ids(pd(board + "?startIndex=0&size=1").body, "Players", "gameName"), "Alpha ");
  EXPECT_EQ(ids(pd(board + "?startIndex=0&size=10&query=zelvo").body, "Players", "gameName"),
            "zelvoFan Zelvo ");
  EXPECT_EQ(common::get_int(common::parse_json(pd(board + "?size=1").body), "totalPlayers"), 4);
}

TEST_F(emulator_fixture, images_and_the_download_page) {
  start();
  // A file in the world is sent byte for byte, even though this one is no valid image.
  auto real = get("/images/real.png");
  EXPECT_EQ(real.status, 200);
  EXPECT_EQ(real.body, "not really a png");
  // No such file exists in the world, so the server makes a picture. The first eight bytes are the
  // PNG signature.
  auto made = get("/images/skins/s1.png");
  ASSERT_EQ(made.status, 200);
  EXPECT_EQ(made.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  ASSERT_NE(made.header("content-type"), nullptr);
  EXPECT_EQ(*made.header("content-type"), "image/png");
  // The made picture depends on the path: the same path gives the same bytes and another path
  // different ones, so clients can cache or compare them.
  EXPECT_EQ(get("/images/skins/s1.png").body, made.body);
  EXPECT_NE(get("/images/skins/s2.png").body, made.body);
  // Pictures are made for .png names; a missing .jpg is a plain 404.
  EXPECT_EQ(get("/images/skins/s1.jpg").status, 404);

  auto page = get("/download");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<html"), std::string::npos);
}

// Switches accumulate on one server, so the order of the steps matters: a later switch wins over
// an earlier one that matches the same request, until clear_faults() removes them.
TEST_F(emulator_fixture, each_fault_kind) {
  // Must be written before start(), which reads it. The switch passed to start() is then in force
  // beside it.
  put(world_ / "faults.json",
      R"([{"method": "GET", "path": "/catalogue/v1/version", "status": 500}])");
  auto& srv = start({fault::parse("GET /update/* not-json")});
  EXPECT_EQ(get("/catalogue/v1/version").status, 500);
  auto garbage = get("/update/manifest.json");
  EXPECT_EQ(garbage.status, 200);
  EXPECT_FALSE(common::try_parse_json(garbage.body).has_value());

  // Four requests walk through the sequence: 503, 429, then 200, which means the normal answer,
  // and the fourth falls to the default, also normal. Retry-After goes with the fault statuses, so
  // the third answer lacks it.
  srv.set_fault(fault::parse("GET /pd/*/store/v1/wallet/* sequence=503,429,200 retry-after=3"));
  auto first = pd("/store/v1/wallet/p-1");
  EXPECT_EQ(first.status, 503);
  ASSERT_NE(first.header("retry-after"), nullptr);
  EXPECT_EQ(*first.header("retry-after"), "3");
  EXPECT_EQ(common::get_int(common::parse_json(first.body), "httpStatus"), 503);
  EXPECT_EQ(pd("/store/v1/wallet/p-1").status, 429);
  auto third = pd("/store/v1/wallet/p-1");
  EXPECT_EQ(third.status, 200);
  EXPECT_EQ(third.header("retry-after"), nullptr);
  EXPECT_EQ(pd("/store/v1/wallet/p-1").status, 200);

  // On a fresh connection: libcurl sends a request again by itself when a reused connection
  // closes without any answer.
  srv.set_fault(fault::parse("GET /download sequence=drop"));
  auto dropped = test_client().get(srv.http_base() + "/download");
  EXPECT_FALSE(dropped.ok);
  // The sequence held a single drop, so the second request is answered normally.
  EXPECT_EQ(get("/download").status, 200);

  // A wrong shape: an object answer becomes an array, anything else an object no reader expects.
  srv.set_fault(fault::parse("GET /catalogue/* wrong-shape"));
  srv.set_fault(fault::parse("GET /images/* wrong-shape"));
  // The version path also matches the status 500 switch from faults.json. It answers 200 here
  // because the wrong-shape switch was set later.
  for (const char* path : {"/catalogue/v1/version", "/images/skins/s1.png"}) {
    auto shaped = get(path);
    EXPECT_EQ(shaped.status, 200) << path;
    auto value = common::try_parse_json(shaped.body);
    ASSERT_TRUE(value.has_value()) << path;
    EXPECT_EQ(value->is_array(), std::string_view(path).starts_with("/catalogue")) << path;
    if (value->is_object()) {
      EXPECT_EQ(value->as_object().size(), 1u);
    }
  }
  srv.clear_faults();

  srv.set_fault(fault::parse("GET /images/* delay=300"));
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(get("/images/a.png").status, 200);
  // A steady clock is immune to changes of the system time. Only a lower bound is checked, so a
  // slow machine cannot fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));

  // The local client API takes fault switches too.
  srv.set_fault(fault::parse("GET /entitlements/* status=502"));
  auto auth = net::header_fields{
      {"Authorization", "Basic " + common::base64_encode("riot:" + srv.password())}};
  EXPECT_EQ(client_.get(srv.local_base() + "/entitlements/v1/token", auth).status, 502);

  srv.clear_faults();
  // The switch from faults.json made this route answer 500 at the start. The 200 shows that
  // clear_faults() removes switches read from the file too, and that they are not read again.
  EXPECT_EQ(get("/catalogue/v1/version").status, 200);
  EXPECT_EQ(client_.get(srv.local_base() + "/entitlements/v1/token", auth).status, 200);
}

TEST_F(emulator_fixture, a_broken_world_fails_to_start_without_leftovers) {
  // The rest of the world is valid, so the failure comes from this entry, which has a path but no
  // method and no action.
  put(world_ / "faults.json", R"([{"path": "/x"}])");
  // Naming localappdata matters even for a server that fails to start: lockfile_path() then points
  // into the test folder and not at the real one.
  emulator_server bad({.world = world_, .localappdata = root_ / "appdata"});
  EXPECT_THROW(bad.start(), std::runtime_error);
  EXPECT_FALSE(fs::exists(bad.lockfile_path()));
  emulator_server none({.world = root_ / "missing", .localappdata = root_ / "appdata"});
  EXPECT_THROW(none.start(), std::runtime_error);
}

TEST_F(emulator_fixture, request_log_in_memory_and_as_lines) {
  fs::path log_file = root_ / "requests.jsonl";
  auto& srv = start({fault::parse("GET /download drop")}, log_file);
  // Taken before the first request from the system clock, in the epoch milliseconds that the log
  // uses, so it is a lower bound for the first entry.
  int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  pd("/match-history/v1/history/p-1?startIndex=0&endIndex=2");
  client_.fetch("POST", srv.http_base() + "/pd/eu/store/v3/storefront/p-1", service_headers(),
                std::string("{}"));
  get("/nowhere");
  test_client().get(srv.http_base() + "/download");  // fresh connection, see each_fault_kind

  // A copy, so clear_requests() below does not change it. The requests were sent one after
  // another, which fixes their order in the log.
  auto log = srv.requests();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/pd/eu/match-history/v1/history/p-1?startIndex=0&endIndex=2");
  EXPECT_EQ(log[0].status, 200);
  EXPECT_GE(log[0].time_ms, before);
  EXPECT_FALSE(log[0].local_api);
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[1].body, "{}");
  EXPECT_EQ(log[2].status, 404);
  // A dropped request is still logged, with 0 because no status was sent.
  EXPECT_EQ(log[3].status, 0);

  // Read while the server is still running, so lines must reach the file as requests are handled
  // and not just at stop(). Trimming removes the final newline, which would otherwise add an empty
  // fifth piece.
  std::string text = common::read_file(log_file);
  auto lines = common::split(common::trim(text), '\n');
  ASSERT_EQ(lines.size(), 4u);
  auto line = common::parse_json(lines[0]);
  EXPECT_EQ(common::get_string(line, "method"), "GET");
  EXPECT_EQ(common::get_string(line, "path"),
            "/pd/eu/match-history/v1/history/p-1?startIndex=0&endIndex=2");
  EXPECT_EQ(common::get_int(line, "time"), log[0].time_ms);
  EXPECT_EQ(common::get_int(line, "status"), 200);
  // The player-data requests above did send the access token, so its absence from the text shows
  // that headers stay out of the log.
  EXPECT_EQ(text.find(ACCESS), std::string::npos) << "a token reached the log";
  EXPECT_EQ(text.find("Bearer"), std::string::npos);

  srv.clear_requests();
  EXPECT_TRUE(srv.requests().empty());
}

TEST_F(emulator_fixture, environment_settings) {
  auto& srv = start();
  auto env = srv.env();
  std::string b = srv.http_base();
  EXPECT_EQ(b, "http://127.0.0.1:" + std::to_string(srv.http_port()));
  std::vector<std::pair<std::string, std::string>> expected = {
      {"ZELVO_PD_URL", b + "/pd/{shard}"},       {"ZELVO_SHARED_URL", b + "/shared/{shard}"},
      {"ZELVO_CATALOGUE_URL", b + "/catalogue"}, {"ZELVO_UPDATE_URL", b + "/update/manifest.json"},
      {"ZELVO_DOWNLOAD_URL", b + "/download"},
  };
  EXPECT_EQ(env, expected);
  // The same addresses as a settings record, which an in-process client then follows.
  common::settings base;
  base.retry_backoff = 0.5;
  const common::settings s = srv.client_settings(base);
  EXPECT_EQ(s.pd_url, b + "/pd/{shard}");
  EXPECT_EQ(s.shared_url, b + "/shared/{shard}");
  EXPECT_EQ(s.catalogue_url, b + "/catalogue");
  EXPECT_EQ(s.update_url, b + "/update/manifest.json");
  EXPECT_EQ(s.download_url, b + "/download");
  EXPECT_EQ(s.local_app_data, root_ / "appdata");
  EXPECT_EQ(s.retry_backoff, 0.5);
  test_support::scoped_settings here{s};
  EXPECT_EQ(common::lockfile_path(), srv.lockfile_path());
}

}  // namespace
}  // namespace emulator
