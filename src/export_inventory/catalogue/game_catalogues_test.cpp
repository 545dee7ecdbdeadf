#include "export_inventory/catalogue/game_catalogues.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "client/response_cache.h"
#include "common/json.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

using common::parse_json;

// The second and third uuid differ only in case, so three entries leave two keys, and the later
// name "Sheriff neu" replaces "Sheriff".
TEST(WeaponCatalogFrom, KeysByLowerCasedUuid) {
  auto weapons = weapon_catalog_from(parse_json(R"({"data": [
    {"uuid": "9C82E19D-4575-0200-1A81-3EACF00CF872", "displayName": "Vandal"},
    {"uuid": "e336c6b8-418d-9340-d77f-7a9e4cfe0702", "displayName": "Sheriff"},
    {"uuid": "E336C6B8-418D-9340-D77F-7A9E4CFE0702", "displayName": "Sheriff neu"}]
})"));
  EXPECT_EQ(weapons.size(), 2u);
  EXPECT_EQ(weapons.at("9c82e19d-4575-0200-1a81-3eacf00cf872"), "Vandal");
  EXPECT_EQ(weapons.at("e336c6b8-418d-9340-d77f-7a9e4cfe0702"), "Sheriff neu");
}

TEST(AgentCatalogFrom, KeepsUuidAsGivenWithIconAndRoleOrNull) {
  auto agents = agent_catalog_from(parse_json(R"({"data": [
    {"uuid": "ADD6443A-41BD-E414-F6AD-E58D267F4E95", "displayName": "Jett",
     "displayIcon": "jett.png", "role": {"displayName": "Duellant"}},
    {"uuid": "b", "displayName": "Ohne Rolle", "role": null, "displayIcon": null},
    {"uuid": "c", "displayName": "Rolle ohne Namen", "role": {"uuid": "r"}}]})"));
  ASSERT_EQ(agents.count("ADD6443A-41BD-E414-F6AD-E58D267F4E95"), 1u);
  // Unlike weapons, agents are not found by the lower-cased form of an upper-case uuid.
  EXPECT_EQ(agents.count("add6443a-41bd-e414-f6ad-e58d267f4e95"), 0u);
  const agent_entry& jett = agents.at("ADD6443A-41BD-E414-F6AD-E58D267F4E95");
  EXPECT_EQ(jett.name, "Jett");
  EXPECT_EQ(jett.icon, "jett.png");
  EXPECT_EQ(jett.role, "Duellant");
  EXPECT_EQ(agents.at("b").icon, std::nullopt);
  EXPECT_EQ(agents.at("b").role, std::nullopt);
  // Here the role is an object but has no `displayName`, which must count as no role, just like
  // the null role of "b".
  EXPECT_EQ(agents.at("c").role, std::nullopt);
}

// The path is absent, empty or null in the three skipped entries. The last one has no
// `displayName` either, so the test also shows that skipping happens before the name is required.
TEST(MapCatalogFrom, SkipsEntriesWithoutMapUrl) {
  auto maps = map_catalog_from(parse_json(R"({"data": [
    {"displayName": "Ascent", "mapUrl": "/Game/Maps/Ascent/Ascent"},
    {"displayName": "Ohne Pfad"},
    {"displayName": "Leerer Pfad", "mapUrl": ""},
    {"mapUrl": null}]})"));
  EXPECT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps.at("/Game/Maps/Ascent/Ascent"), "Ascent");
}

// Covers a missing list, a missing uuid, a missing name, a uuid of the wrong type, a map with a
// path but no name, and `data` as an object instead of an array.
TEST(GameCatalogsFrom, MalformedListsThrow) {
  EXPECT_THROW(weapon_catalog_from(parse_json(R"({"status": 200})")), std::runtime_error);
  EXPECT_THROW(weapon_catalog_from(parse_json(R"({"data": [{"displayName": "Vandal"}]})")),
               std::runtime_error);
  EXPECT_THROW(agent_catalog_from(parse_json(R"({"data": [{"uuid": "a"}]})")), std::runtime_error);
  EXPECT_THROW(agent_catalog_from(parse_json(R"({"data": [{"uuid": 5, "displayName": "X"}]})")),
               std::runtime_error);
  EXPECT_THROW(map_catalog_from(parse_json(R"({"data": [{"mapUrl": "/m"}]})")), std::runtime_error);
  EXPECT_THROW(map_catalog_from(parse_json(R"({"data": {}})")), std::runtime_error);
}

// The reads with the catalogue unreachable: they run from the cache files alone.
class GameCatalogReads : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  test_support::scoped_settings settings{[](common::settings& s) {
    s.catalogue_url = "http://127.0.0.1:1";
    s.retry_backoff = 0;
  }};

  std::filesystem::path write_cache(const std::string& key, std::string_view json_text) {
    // The file name must match the cache key that the get functions build, so the tests spell out
    // the language, as in "weapons_de-DE".
    const std::filesystem::path file = client::cache_dir() / (key + ".json");
    common::write_file_atomic(file, json_text);
    return file;
  }
};

TEST_F(GameCatalogReads, ReadTheSharedCacheFilesEvenWhenStale) {
  // Old files: the catalogue cannot be reached, so they serve whatever their age.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  std::filesystem::last_write_time(
      write_cache("weapons_de-DE", R"({"data": [{"uuid": "W", "displayName": "Odin"}]})"), old);
  std::filesystem::last_write_time(
      write_cache("agents_de-DE", R"({"data": [{"uuid": "A", "displayName": "Sage"}]})"), old);
  std::filesystem::last_write_time(
      write_cache("maps_de-DE", R"({"data": [{"mapUrl": "/m", "displayName": "Lotus"}]})"), old);
  // The file says "W", but weapon keys are lower-cased on reading. The agent key "A" below keeps
  // its case.
  EXPECT_EQ(get_weapon_catalog().at("w"), "Odin");
  EXPECT_EQ(get_agent_catalog().at("A").name, "Sage");
  EXPECT_EQ(get_map_catalog().at("/m"), "Lotus");
}

TEST_F(GameCatalogReads, FailuresGiveEmptyLookups) {
  // With no cache file and no server, the fetch itself fails. The second half writes files that
  // are valid JSON but have content the parsers reject.
  EXPECT_TRUE(get_weapon_catalog().empty());
  EXPECT_TRUE(get_agent_catalog().empty());
  EXPECT_TRUE(get_map_catalog().empty());
  write_cache("weapons_de-DE", R"({"data": [{"uuid": "W"}]})");
  write_cache("agents_de-DE", R"({"status": 200})");
  // The first map is complete, yet the second lacks a name and makes the parser throw, so "Lotus"
  // must not appear in a partial result.
  write_cache("maps_de-DE",
              R"({"data": [{"mapUrl": "/m", "displayName": "Lotus"}, {"mapUrl": "/n"}]})");
  EXPECT_TRUE(get_weapon_catalog().empty());
  EXPECT_TRUE(get_agent_catalog().empty());
  EXPECT_TRUE(get_map_catalog().empty());
}

}  // namespace
}  // namespace export_inventory
