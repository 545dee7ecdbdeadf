#include "export_inventory/snapshot/english_names.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <stdexcept>

#include "client/response_cache.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;
using test_support::json_equal;

TEST(EnglishNamesCacheKey, PathBelowV1WithoutQuery) {
  // The rows must stand in the order of ENGLISH_NAME_PATHS, because the loop compares by index.
  // That order matters beyond this test, as a later list overrides an earlier one.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/v1/weapons/skinlevels?language=en-US", "ennm_weapons_skinlevels"},
      {"/v1/weapons/skinchromas?language=en-US", "ennm_weapons_skinchromas"},
      {"/v1/buddies/levels?language=en-US", "ennm_buddies_levels"},
      {"/v1/sprays?language=en-US", "ennm_sprays"},
      {"/v1/playercards?language=en-US", "ennm_playercards"},
      {"/v1/playertitles?language=en-US", "ennm_playertitles"},
  };
  // An assertion that ends the test, since the loop would otherwise index past the end of a
  // shorter ENGLISH_NAME_PATHS.
  ASSERT_EQ(std::size(cases), ENGLISH_NAME_PATHS.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ENGLISH_NAME_PATHS[i], cases[i].first);
    // The key drops "/v1/" and the query and turns the remaining slash into an underscore, so
    // "/v1/buddies/levels?language=en-US" becomes "ennm_buddies_levels".
    EXPECT_EQ(english_names_cache_key(cases[i].first), cases[i].second);
  }
}

TEST(AddEnglishNamesFrom, CleansLowerCasesAndLetsLaterEntriesWin) {
  // The map starts filled to show merging: "kept" has no match in the answer and survives, while
  // "AA-1" is lower-cased and overwrites "aa-1".
  english_name_map names{{"kept", "Kept"}, {"aa-1", "Old"}};
  // "Level 1" is nothing but a level suffix, so cc-3 gets no entry, just like an empty or missing
  // uuid or a null name. bb-2 occurs twice and ends with the later name.
  add_english_names_from(parse_json(R"({"data": [
    {"uuid": "AA-1", "displayName": "Prime Vandal Level 2"},
    {"uuid": "bb-2", "displayName": "  Reaver Karambit (Level 4) "},
    {"uuid": "cc-3", "displayName": "Level 1"},
    {"uuid": "", "displayName": "No key"},
    {"displayName": "Missing key"},
    {"uuid": "dd-4", "displayName": null},
    {"uuid": "ee-5", "displayName": "Ion Sheriff,;: "},
    {"uuid": "bb-2", "displayName": "Reaver Karambit Variant"}
  ]})"),
                         names);
  const english_name_map expected{{"kept", "Kept"},
                                  {"aa-1", "Prime Vandal"},
                                  {"bb-2", "Reaver Karambit Variant"},
                                  {"ee-5", "Ion Sheriff"}};
  EXPECT_EQ(names, expected);
}

TEST(AddEnglishNamesFrom, AnswersWithoutDataArrayAddNothing) {
  // These answers are valid JSON of the wrong outer shape and are passed over quietly, unlike a
  // wrong element inside the list, which throws.
  for (const char* answer :
       {R"({})", R"({"data": null})", R"({"data": {"uuid": "x"}})", R"([1])", R"("text")"}) {
    english_name_map names;
    EXPECT_NO_THROW(add_english_names_from(parse_json(answer), names)) << answer;
    EXPECT_TRUE(names.empty()) << answer;
  }
}

TEST(AddEnglishNamesFrom, UnexpectedEntryStopsTheListKeepingEarlierPairs) {
  // A null name is merely skipped, but a name or uuid of another type, or an element that is no
  // object, is an error.
  for (const char* bad :
       {R"("just a text")", R"({"uuid": 7, "displayName": "Seven"})",
        R"({"uuid": "x-2", "displayName": 12})", R"({"uuid": "x-2", "displayName": ["A"]})"}) {
    english_name_map names;
    const std::string answer = std::string(R"({"data": [{"uuid": "x-1", "displayName": "One"}, )") +
                               bad + R"(, {"uuid": "x-3", "displayName": "Three"}]})";
    EXPECT_THROW(add_english_names_from(parse_json(answer), names), std::runtime_error) << bad;
    // Pairs go straight into the caller's map and are not rolled back: x-1 was added before the
    // exception, x-3 was never reached.
    EXPECT_EQ(names, (english_name_map{{"x-1", "One"}})) << bad;
  }
}

// The six lists come from cache files; the catalogue address refuses connections, so a list
// without a file fails and is skipped.
TEST(BuildEnNames, ReadsSixListsInOrderAndSkipsFailingOnes) {
  test_support::isolated_home home;
  test_support::scoped_settings settings{[](common::settings& s) {
    s.catalogue_url = "http://127.0.0.1:1";
    s.retry_backoff = 0;
  }};
  auto write = [](const std::string& key, const std::string& text) {
    common::write_file_atomic(client::cache_dir() / (key + ".json"), text);
  };
  write("ennm_weapons_skinlevels",
        R"({"data": [{"uuid": "s-1", "displayName": "Skin Level 2"},
                     {"uuid": "shared", "displayName": "From levels"}]})");
  // skin chromas: no file at all.
  write("ennm_buddies_levels", R"({"data": [{"uuid": "b-1", "displayName": "Buddy"}, 5,
                                            {"uuid": "b-2", "displayName": "Never read"}]})");
  write("ennm_sprays", R"(not json)");
  write("ennm_playercards", R"({"data": [{"uuid": "SHARED", "displayName": "From cards"}]})");
  write("ennm_playertitles", R"({"data": [{"uuid": "t-1", "displayName": "Title"}]})");

  const english_name_map expected{
      {"s-1", "Skin"}, {"shared", "From cards"}, {"b-1", "Buddy"}, {"t-1", "Title"}};
  EXPECT_EQ(_build_en_names(), expected);
}

TEST(AttachNameEn, AddsNamesDepthFirstByLowerCasedId) {
  // The keys are in lower case because only the id from the tree is lowered for the lookup:
  // "ABC-1" finds "abc-1".
  const english_name_map names{{"abc-1", "Prime Vandal"},
                               {"def-2", "Spray"},
                               {"ghi-3", "Card"},
                               {"jkl-4", "Title"},
                               {"mno-5", "Buddy"}};
  // def-2 is a known id, yet a number or null as its name prevents an addition, whereas the empty
  // text of ghi-3 counts as a name. jkl-4 lies in arrays within arrays to exercise the descent,
  // and mno-5 already has a name_en that must be replaced.
  json::value tree = parse_json(R"({
    "inventory": {"skin_levels": [
      {"id": "ABC-1", "name": "Prime-Vandal", "price_vp": 1775},
      {"id": "def-2", "name": 12},
      {"id": "def-2", "name": null},
      {"name": "No id"},
      {"id": "unknown", "name": "Unknown"},
      {"id": "ghi-3", "name": "", "nested": [[{"id": "jkl-4", "name": "Titel"}]]},
      {"id": "mno-5", "name": "Kumpel", "name_en": "stale", "after": true}
    ]},
    "abc-1": {"id": 7, "name": "id is a number"}
  })");
  _attach_name_en(tree, names);
  EXPECT_TRUE(json_equal(tree, parse_json(R"({
    "inventory": {"skin_levels": [
      {"id": "ABC-1", "name": "Prime-Vandal", "price_vp": 1775, "name_en": "Prime Vandal"},
      {"id": "def-2", "name": 12},
      {"id": "def-2", "name": null},
      {"name": "No id"},
      {"id": "unknown", "name": "Unknown"},
      {"id": "ghi-3", "name": "", "nested": [[{"id": "jkl-4", "name": "Titel", "name_en": "Title"}]],
       "name_en": "Card"},
      {"id": "mno-5", "name": "Kumpel", "name_en": "Buddy", "after": true}
    ]},
    "abc-1": {"id": 7, "name": "id is a number"}
  })")));
}

}  // namespace
}  // namespace export_inventory
