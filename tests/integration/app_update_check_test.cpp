// The update check against the emulator's update manifest (world/update/manifest.json).

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "client/update_check.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "emulator/emulator.h"
#include "support/emulator_fixture.h"
#include "valorant_zelvo_app/operations.h"

namespace {

namespace json = boost::json;
using test_support::json_equal;

class UpdateCheck : public test_support::emulator_test {
 protected:
  // Can be called while the emulator runs: the next check already sees the new text.
  void manifest(std::string_view text) {
    test_support::write_world_file(world, "update/manifest.json", text);
  }
  std::string download_page() { return server->http_base() + "/download"; }
  // The whole answer is this one member, so a comparison with it also fails when a version or an
  // address is added.
  static json::value no_update() { return json::parse(R"({"update_available": false})"); }
};

TEST_F(UpdateCheck, ComparesTheManifestVersionWithOurs) {
  start_emulator();
  struct row {
    const char* latest_json;  // the manifest's latest_version as JSON
    bool available;
    const char* latest;  // as reported, trimmed
  };
  // 2.10 beats our 2.1 because its second part is 10 and not 1, and 2.1.0 beats it by its extra
  // part. A version with a leading "v" is reported as it stands but does not count as an update.
  const row rows[] = {
      {R"("2.1")", false, "2.1"},     {R"("2.10")", true, "2.10"},  {R"("2.1.0")", true, "2.1.0"},
      {R"("2.0.9")", false, "2.0.9"}, {R"("v2.2")", false, "v2.2"}, {R"(" 2.2 ")", true, "2.2"},
      {R"("3")", true, "3"},          {"2.2", true, "2.2"},         {"3", true, "3"},
  };
  for (const auto& r : rows) {
    // latest_json is inserted as raw JSON, quotes included, which lets the rows hold numbers as
    // well as texts.
    manifest(std::string(R"({"latest_version": )") + r.latest_json +
             R"(, "download_url": "https://example.com/zelvo.zip", "notes": "Neu: Coach"})");
    json::object expected;
    expected["update_available"] = r.available;
    expected["current_version"] = "2.1";
    // Reported as text even when the manifest holds a number: 3 gives "3".
    expected["latest_version"] = r.latest;
    expected["download_url"] = "https://example.com/zelvo.zip";
    expected["notes"] = "Neu: Coach";
    EXPECT_TRUE(json_equal(client::check_for_update(), expected)) << r.latest_json;
  }
}

TEST_F(UpdateCheck, MissingMembers) {
  start_emulator();
  // No usable latest_version: nothing but update_available false, whatever else is there.
  for (const char* text : {R"({"download_url": "https://example.com/x", "notes": "n"})",
                           R"({"latest_version": null, "notes": "n"})",
                           R"({"latest_version": "   "})", R"({"latest_version": ""})"}) {
    manifest(text);
    EXPECT_TRUE(json_equal(client::check_for_update(), no_update())) << text;
  }
  // No download address: the download page; no notes: the empty text; null notes stay null.
  manifest(R"({"latest_version": "2.2"})");
  json::object expected{{"update_available", true},
                        {"current_version", "2.1"},
                        {"latest_version", "2.2"},
                        {"download_url", download_page()},
                        {"notes", ""}};
  EXPECT_TRUE(json_equal(client::check_for_update(), expected));
  // An empty address counts like a missing one, so only `notes` changes in the expected object.
  manifest(R"({"latest_version": "2.2", "download_url": "", "notes": null})");
  expected["notes"] = nullptr;
  EXPECT_TRUE(json_equal(client::check_for_update(), expected));
}

TEST_F(UpdateCheck, TheProgramPassesOnlyHttpsDownloadLinksToThePages) {
  start_emulator();
  // `expected` is a std::string because the address of the download page is known only once the
  // emulator runs.
  const struct {
    const char* manifest_url;
    std::string expected;
  } rows[] = {
      {"HTTPS://example.com/zelvo.zip", "HTTPS://example.com/zelvo.zip"},
      {"http://example.com/zelvo.zip", download_page()},
      {"javascript:alert(1)", download_page()},
      {"file:///C:/Windows/System32/calc.exe", download_page()},
      {" https://example.com/x", download_page()},
  };
  for (const auto& r : rows) {
    json::object m{{"latest_version", "2.2"}, {"download_url", r.manifest_url}};
    manifest(common::to_json_compact(m));
    // This is the program's own operation, not the client function that the other tests call.
    // Capitals in the scheme are accepted and kept, while a leading space is enough to fall back
    // to the download page.
    json::object answer = valorant_zelvo_app::check_for_update();
    EXPECT_EQ(common::get_string(answer, "download_url"), r.expected) << r.manifest_url;
    std::string keys;
    for (const auto& member : answer) keys += std::string(member.key()) + " ";
    // A Boost object iterates in the order of insertion, so this fixes the order of the members as
    // well as their names.
    EXPECT_EQ(keys, "update_available current_version latest_version download_url notes ");
  }
}

TEST_F(UpdateCheck, FailuresGiveNoUpdate) {
  start_emulator();
  // No manifest at all (404), not JSON, not an object, a failing status, a dropped connection.
  EXPECT_TRUE(json_equal(client::check_for_update(), no_update()));
  manifest("kein json");
  EXPECT_TRUE(json_equal(client::check_for_update(), no_update()));
  manifest(R"(["2.2"])");
  EXPECT_TRUE(json_equal(client::check_for_update(), no_update()));
  // 9.9 is newer than our version, so a false from here on comes from the fault and not from the
  // comparison.
  manifest(R"({"latest_version": "9.9"})");
  server->set_fault(emulator::fault::parse("GET /update/manifest.json status=503"));
  EXPECT_TRUE(json_equal(client::check_for_update(), no_update()));
  // The missing, the unparsable and the non-object manifest cost one request each, without a
  // retry; the 503 costs 1 + 3. The count is taken before the dropped connection, whose requests
  // would add to it.
  EXPECT_EQ(requests_to("/update/manifest.json"),
            3u + 4u);  // one each, then the 503 with 3 retries
  server->set_fault(emulator::fault::parse("GET /update/manifest.json drop"));
  EXPECT_TRUE(json_equal(client::check_for_update(), no_update()));
  server->clear_faults();
  // The same manifest offers an update once the faults are gone, so the failures above have left
  // no lasting state.
  EXPECT_EQ(common::get_bool(client::check_for_update(), "update_available"), true);
}

TEST_F(UpdateCheck, UnreachableManifest) {
  start_emulator();
  std::string url = server->http_base() + "/update/manifest.json";
  server->stop();
  test_support::scoped_settings unreachable{[&](common::settings& s) { s.update_url = url; }};
  EXPECT_TRUE(json_equal(client::check_for_update(), no_update()));
}

}  // namespace
