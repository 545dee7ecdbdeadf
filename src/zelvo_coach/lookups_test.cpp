#include "zelvo_coach/lookups.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/json.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace zelvo_coach {
namespace {

// The catalogue is unreachable (nothing listens on port 1); the lists come from cache files the
// test writes, which are fresh for the 30-day maximum age.
class coach_lookups : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  test_support::scoped_settings settings{[](common::settings& s) {
    s.catalogue_url = "http://127.0.0.1:1";
    s.retry_backoff = 0;
  }};

  // `key` must be the cache key the lookup passes, such as "coach_maps". `content` is the whole
  // answer including its "data" member, not just the list.
  void cache(const std::string& key, std::string_view content) {
    common::write_file_atomic(common::data_dir() / "cache" / (key + ".json"), content);
  }
};

TEST_F(coach_lookups, weapons_keyed_by_lower_uuid_with_category_tail) {
  // "x-1" occurs twice and the later entry replaces the earlier. "A::B::Heavy" is cut after its
  // last "::", "Heavy" has none and stays whole, and a missing category becomes an empty string.
  cache("coach_weapons", R"({"data": [
    {"uuid": "9C82E19D-4575-0200-1A81-3EACF00CF872", "displayName": "Vandal",
     "category": "EEquippableCategory::Rifle"},
    {"uuid": "a03b24d3-4319-996d-0f8c-94bbfba1dfc7", "displayName": "Operator",
     "category": "EEquippableCategory::Sniper"},
    {"uuid": "x-1", "displayName": "Plain", "category": "Heavy"},
    {"uuid": "x-2", "displayName": "Nameless"},
    {"uuid": "x-1", "displayName": "Plain again", "category": "A::B::Heavy"}
  ]})");
  boost::json::object w = _weapons();
  EXPECT_TRUE(test_support::json_equal(w, common::parse_json(R"({
    "9c82e19d-4575-0200-1a81-3eacf00cf872": {"name": "Vandal", "category": "Rifle"},
    "a03b24d3-4319-996d-0f8c-94bbfba1dfc7": {"name": "Operator", "category": "Sniper"},
    "x-1": {"name": "Plain again", "category": "Heavy"},
    "x-2": {"name": "Nameless", "category": ""}
  })")));
}

TEST_F(coach_lookups, tables_keep_the_entries_read_before_a_fault) {
  // An entry without a uuid is still an object, so it is stored under the empty key. The string
  // after it ends the loop, and "late" is not reached.
  cache("coach_agents", R"({"data": [
    {"uuid": "ADD6443A-41BD-E414-F6AD-E58D267F4E95", "displayName": "Jett", "displayIcon": "j.png"},
    {"displayName": "No id"},
    "not an object",
    {"uuid": "late", "displayName": "Never read"}
  ]})");
  EXPECT_TRUE(test_support::json_equal(_agents(), common::parse_json(R"({
    "add6443a-41bd-e414-f6ad-e58d267f4e95": {"name": "Jett", "icon": "j.png"},
    "": {"name": "No id", "icon": ""}
  })")));

  // Here fetch_list throws and build_table catches it; the answer without "data" below is simply
  // an empty list. Both end in an empty table.
  cache("coach_weapons", R"({"data": {"uuid": "not a list"}})");
  EXPECT_TRUE(_weapons().empty());
  cache("coach_weapons", R"({"status": 200})");
  EXPECT_TRUE(_weapons().empty());
}

TEST_F(coach_lookups, maps_keyed_by_map_url_with_calibration) {
  // The two entries without a usable mapUrl are skipped. "The Range" lacks the pictures and the
  // calibration, which become empty strings and zeros.
  cache("coach_maps", R"({"data": [
    {"uuid": "m1", "displayName": "Ascent", "mapUrl": "/Game/Maps/Ascent/Ascent",
     "splash": "s.png", "listViewIcon": "l.png", "displayIcon": "mini.png",
     "xMultiplier": 7e-05, "yMultiplier": -7e-05, "xScalarToAdd": 0.813, "yScalarToAdd": 0.5},
    {"uuid": "m2", "displayName": "The Range", "mapUrl": "/Game/Maps/Poveglia/Range"},
    {"uuid": "m3", "displayName": "Without url", "mapUrl": ""},
    {"uuid": "m4", "displayName": "Null url", "mapUrl": null}
  ]})");
  EXPECT_TRUE(test_support::json_equal(_maps(), common::parse_json(R"({
    "/Game/Maps/Ascent/Ascent": {"name": "Ascent", "icon": "s.png", "listIcon": "l.png",
      "minimap": "mini.png", "xMultiplier": 7e-05, "yMultiplier": -7e-05,
      "xScalarToAdd": 0.813, "yScalarToAdd": 0.5},
    "/Game/Maps/Poveglia/Range": {"name": "The Range", "icon": "", "listIcon": "",
      "minimap": "", "xMultiplier": 0, "yMultiplier": 0, "xScalarToAdd": 0, "yScalarToAdd": 0}
  })")));
}

TEST_F(coach_lookups, tier_names_from_the_last_set_title_cased) {
  // Only the last set is read, so "OLD IRON" must not show up. The underscore ends a run of
  // letters without affecting the digit, and tier 5 has no name but keeps its number with an empty
  // string.
  cache("coach_tiers", R"({"data": [
    {"uuid": "old", "tiers": [{"tier": 3, "tierName": "OLD IRON"}]},
    {"uuid": "new", "tiers": [
      {"tier": 0, "tierName": "UNRANKED"}, {"tier": 3, "tierName": "IRON 1"},
      {"tier": 24, "tierName": "IMMORTAL 1"}, {"tier": 27, "tierName": "radiant"},
      {"tier": 2, "tierName": "UNUSED_2"}, {"tier": 5}
    ]}
  ]})");
  tier_name_table expected{{0, "Unranked"}, {2, "Unused_2"},    {3, "Iron 1"},
                           {5, ""},         {24, "Immortal 1"}, {27, "Radiant"}};
  EXPECT_EQ(export_inventory_tier_names(), expected);
  EXPECT_EQ(_tier_names(), expected);

  // The last set has no tiers, and the reader does not go back to the earlier set that has some.
  cache("coach_tiers",
        R"({"data": [{"tiers": [{"tier": 3, "tierName": "IRON 1"}]}, {"uuid": "x"}]})");
  EXPECT_TRUE(_tier_names().empty());
  cache("coach_tiers", R"({"data": []})");
  EXPECT_TRUE(_tier_names().empty());
}

TEST_F(coach_lookups, unreachable_catalogue_without_cache) {
  EXPECT_TRUE(_weapons().empty());
  EXPECT_TRUE(_agents().empty());
  EXPECT_TRUE(_maps().empty());
  EXPECT_TRUE(_tier_names().empty());
  // Of the calls here only this one passes the failure on; _tier_names() turns the same exception
  // into an empty table.
  EXPECT_THROW(export_inventory_tier_names(), common::RequestError);
}

TEST_F(coach_lookups, malformed_tier_list_fails_only_the_strict_reader) {
  // require_int throws for the missing number. The kind of exception is left open, as the header
  // promises only some std::exception.
  cache("coach_tiers", R"({"data": [{"tiers": [{"tierName": "NO NUMBER"}]}]})");
  EXPECT_ANY_THROW(export_inventory_tier_names());
  EXPECT_TRUE(_tier_names().empty());
}

TEST(coach_map_name, fallback_from_the_asset_path) {
  struct named_case {
    std::string_view url;
    std::string_view name;
  };
  // All trailing slashes are removed before the last segment is taken, so "///" shrinks to nothing
  // and gets the fallback name.
  for (const auto& c : {named_case{"/Game/Maps/Ascent/Ascent", "Ascent"},
                        named_case{"/Game/Maps/Ascent/Ascent/", "Ascent"},
                        named_case{"/Game/Maps/Bonsai/Bonsai//", "Bonsai"},
                        named_case{"Duality", "Duality"}, named_case{"", "Unbekannt"},
                        named_case{"/", "Unbekannt"}, named_case{"///", "Unbekannt"}}) {
    EXPECT_EQ(_map_name_from_url(c.url), c.name) << c.url;
  }
}

TEST(coach_title_case, runs_of_letters) {
  struct named_case {
    std::string_view in;
    std::string_view out;
  };
  // Digits, spaces and hyphens end a run, so "a1b2C3" has three capitals. É is C3 89 in UTF-8 and
  // é is C3 A9, one bit apart. The multiplication sign lies in the same block but is no letter, so
  // the Ä after it stays a capital. ß keeps its form without ending the run, so the E of "STRAßE"
  // becomes small.
  for (const auto& c :
       {named_case{"IRON 1", "Iron 1"}, named_case{"iron 1", "Iron 1"},
        named_case{"ASCENDANT 3", "Ascendant 3"},
        named_case{"mIxEd-case words", "Mixed-Case Words"}, named_case{"a1b2C3", "A1B2C3"},
        named_case{"", ""}, named_case{"ÉTÉ ÜBER", "Été Über"}, named_case{"ÄÖÜ×ÄÖÜ", "Äöü×Äöü"},
        named_case{"STRAßE", "Straße"}}) {
    EXPECT_EQ(title_case(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace zelvo_coach
