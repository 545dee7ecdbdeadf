#include "valorant_zelvo_app/dispatcher.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "common/errors.h"
#include "common/json.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace {

namespace json = boost::json;
using namespace valorant_zelvo_app;
using test_support::json_equal;

// The coach and export tests both expect this exact text, so a new wording in the program has to
// be repeated here.
const char* const LOCKFILE_MESSAGE =
    "Lockfile nicht gefunden. Ist Valorant/der Riot Client gerade geöffnet und eingeloggt?";

// The iterator pair makes each value one element: args({"eu"}) is the list ["eu"].
json::array args(std::initializer_list<json::value> values) {
  return json::array(values.begin(), values.end());
}

TEST(Dispatcher, KnowsExactlyItsOperations) {
  std::vector<std::string_view> expected = {
      "check_for_update", "coach_get_overview", "export_inventory_data", "save_image",
      "zelvo_save_wallpaper", "zelvo_save_video", "zelvo_save_gif", "save_json",
      "save_images_batch", "open_link", "get_client_region",
      // The known accounts.
      "list_accounts", "get_saved_snapshot", "get_value_history", "coach_get_offline_overview",
      "forget_account",
      // The coach's match history.
      "coach_list_matches", "coach_get_match"};
  EXPECT_EQ(operation_names(), expected);
  EXPECT_THROW(dispatch("delete_everything", {}), std::invalid_argument);
  EXPECT_THROW(dispatch("", {}), std::invalid_argument);
}

TEST(Dispatcher, RegionCleaning) {
  struct row {
    std::optional<std::string> in;
    const char* out;
  };
  // The default applies only to a missing or empty region. Blanks alone are trimmed to an empty
  // text and stay empty, so "   " does not become eu.
  const row rows[] = {
      {std::nullopt, "eu"}, {"", "eu"},         {"EU", "eu"},     {"  Na \t", "na"},
      {"   ", ""},          {"latam", "latam"}, {"\nKR\n", "kr"},
  };
  for (const auto& r : rows) EXPECT_EQ(_clean_region(r.in), r.out) << r.in.value_or("<none>");
}

// A coach that records the region it was asked for.
class RecordingCoach : public ::testing::Test {
 protected:
  std::vector<std::string> regions;
  coach_module coach() {
    coach_module c;
    // The lambda holds this, so the returned coach must not be used after the fixture is gone.
    c.build_overview = [this](std::string_view region) {
      regions.emplace_back(region);
      json::object out;
      out["ok"] = true;
      return out;
    };
    return c;
  }
};

TEST_F(RecordingCoach, GetsTheCleanedRegion) {
  coach_module c = coach();
  EXPECT_TRUE(json_equal(coach_get_overview(std::nullopt, c), json::parse(R"({"ok": true})")));
  coach_get_overview(std::string(" AP "), c);
  coach_get_overview(std::string(" "), c);
  // One entry per call, in call order: missing became eu, " AP " became ap, and the blank stayed
  // empty.
  EXPECT_EQ(regions, (std::vector<std::string>{"eu", "ap", ""}));
}

TEST(CoachOperation, ErrorRecords) {
  EXPECT_TRUE(app_coach().loaded());
  EXPECT_TRUE(app_coach().load_error.empty());
  {
    // Without a lockfile the coach answers with the lockfile message, unchanged.
    test_support::isolated_home home;
    EXPECT_TRUE(json_equal(dispatch("coach_get_overview", args({"eu"})),
                           json::object{{"ok", false}, {"error", LOCKFILE_MESSAGE}}));
  }

  // A coach that could not be loaded answers with the fixed record.
  coach_module missing;
  missing.load_error = "nicht enthalten";
  const json::value not_loaded =
      json::parse(R"({"ok": false, "error": "Coach-Modul konnte nicht geladen werden."})");
  EXPECT_TRUE(json_equal(coach_get_overview(std::string("eu"), missing), not_loaded));
  EXPECT_TRUE(json_equal(coach_list_matches(std::string("eu"), missing), not_loaded));
  EXPECT_TRUE(
      json_equal(coach_get_match(std::string("eu"), std::string("m-1"), missing), not_loaded));

  coach_module failing;
  failing.build_overview = [](std::string_view) -> json::object {
    throw common::UserError(LOCKFILE_MESSAGE);
  };
  json::object r = coach_get_overview(std::nullopt, failing);
  EXPECT_EQ(common::to_json_compact(r),
            common::to_json_compact(json::object{{"ok", false}, {"error", LOCKFILE_MESSAGE}}));

  failing.build_overview = [](std::string_view) -> json::object {
    throw std::runtime_error("Datenbank gesperrt");
  };
  EXPECT_TRUE(json_equal(
      coach_get_overview(std::nullopt, failing),
      json::parse(R"({"ok": false, "error": "Unerwarteter Fehler: Datenbank gesperrt"})")));
}

TEST(CoachHistoryOperations, ArgumentsReachTheStoreChecked) {
  test_support::isolated_home home;
  test_support::scoped_settings catalogue{
      [](common::settings& s) { s.catalogue_url = "http://127.0.0.1:9/catalogue"; }};
  const json::object not_stored{
      {"ok", false},
      {"error",
       "Dieses Match ist nicht gespeichert. Starte den Coach, um deine Match-Liste zu "
       "aktualisieren."}};
  // A missing id, one that is not a text and one that is not stored: the same plain answer.
  for (const json::array& a : {args({"eu"}), args({"eu", 5}), args({nullptr, "m-1"})}) {
    EXPECT_TRUE(json_equal(dispatch("coach_get_match", a), not_stored)) << json::serialize(a);
  }
  // The region is cleaned as for the overview, then checked.
  EXPECT_EQ(dispatch("coach_list_matches", args({" EU "})).as_object().at("ok"), true);
  EXPECT_EQ(dispatch("coach_list_matches", args({"e u"})).as_object().at("ok"), false);
}

class ExportOperation : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  // No request may leave the machine, whatever the test gets wrong.
  test_support::scoped_settings settings{[](common::settings& s) {
    s.pd_url = "http://127.0.0.1:9/pd/{shard}";
    s.catalogue_url = "http://127.0.0.1:9/catalogue";
  }};
};

TEST_F(ExportOperation, MissingLockfileGivesExactlyTheErrorRecordAndPrintsProgress) {
  std::vector<std::string> progress;
  // Null, empty, a text and a value that is not a text at all.
  for (const json::value& region :
       {json::value(nullptr), json::value(""), json::value("EU"), json::value(5)}) {
    // The vector is shared by all four rounds; without clearing, the second round would see two
    // texts.
    progress.clear();
    ::testing::internal::CaptureStdout();
    json::value r = dispatch("export_inventory_data", args({region}),
                             [&](const std::string& t) { progress.push_back(t); });
    std::string out = ::testing::internal::GetCapturedStdout();
    // The number 5 must give the same record as null, because text_arg treats it as missing.
    EXPECT_TRUE(json_equal(r, json::object{{"error", LOCKFILE_MESSAGE}}));
    // The same progress text is printed with a line break and handed to the callback without one.
    EXPECT_EQ(out, "Lese lokale Client-Daten...\n");
    EXPECT_EQ(progress, std::vector<std::string>{"Lese lokale Client-Daten..."});
  }
  // Without arguments at all, and without a progress receiver.
  ::testing::internal::CaptureStdout();
  // The default progress is an empty std::function, and calling that would throw, so the operation
  // has to check it first.
  EXPECT_TRUE(
      json_equal(dispatch("export_inventory_data", {}), json::object{{"error", LOCKFILE_MESSAGE}}));
  ::testing::internal::GetCapturedStdout();
}

TEST_F(ExportOperation, OtherFailuresAreUnexpected) {
  // The lockfile exists this time but has three fields separated by colons instead of five. The
  // failure therefore comes from reading it and carries the prefix for unexpected errors.
  common::write_file_atomic(common::lockfile_path(), "Riot Client:1234:5678");
  ::testing::internal::CaptureStdout();
  json::value r = dispatch("export_inventory_data", args({"eu"}));
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(
      json_equal(r, json::object{{"error", "Unerwarteter Fehler: Lockfile hat 3 Felder statt 5"}}));
}

TEST(UpdateOperation, UnreachableManifestGivesNoUpdateThroughTheDispatcher) {
  test_support::scoped_settings settings{[](common::settings& s) {
    s.update_url = "http://127.0.0.1:9/manifest.json";
    s.retry_backoff = 0.01;
  }};
  EXPECT_TRUE(json_equal(dispatch("check_for_update", args({"ignored"})),
                         json::parse(R"({"update_available": false})")));
}

}  // namespace
