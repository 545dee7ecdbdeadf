#include "export_inventory/catalogue/skin_catalogue.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <stdexcept>

#include "client/response_cache.h"
#include "common/errors.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;

// The record of `id` in a lookup; a failure naming `id` when the lookup lacks it.
template <typename T>
T record(const id_lookup<T>& map, std::string_view id) {
  const T* found = map.find(id);
  if (found == nullptr) {
    ADD_FAILURE() << "no entry for '" << id << "'";
    return T{};
  }
  return *found;
}

TEST(ContentTiersFrom, MapsUuidAsGivenToNameAndIcon) {
  auto tiers = content_tiers_from(parse_json(R"({"data": [
    {"uuid": "60BCA009-4182-7998-DEE7-B8A2558DC369", "displayName": "Premium Edition",
     "displayIcon": "https://img/premium.png"},
    {"uuid": "12683d76-48d7-84a3-4e09-6985794f0445", "displayName": "Select Edition"},
    {"uuid": "12683d76-48d7-84a3-4e09-6985794f0445", "displayName": "Select Edition",
     "displayIcon": null}
  ]})"));
  ASSERT_EQ(tiers.size(), 2u);
  // The uuid keeps its case: lookups are exact.
  ASSERT_TRUE(tiers.contains("60BCA009-4182-7998-DEE7-B8A2558DC369"));
  EXPECT_FALSE(tiers.contains("60bca009-4182-7998-dee7-b8a2558dc369"));
  EXPECT_EQ(tiers["60BCA009-4182-7998-DEE7-B8A2558DC369"].name, "Premium Edition");
  EXPECT_EQ(tiers["60BCA009-4182-7998-DEE7-B8A2558DC369"].icon, "https://img/premium.png");
  EXPECT_EQ(tiers["12683d76-48d7-84a3-4e09-6985794f0445"].icon, std::nullopt);
}

TEST(ContentTiersFrom, MalformedAnswersThrow) {
  EXPECT_THROW(content_tiers_from(parse_json(R"({"status": 200})")), std::runtime_error);
  EXPECT_THROW(content_tiers_from(parse_json(R"({"data": [{"uuid": "a"}]})")), std::runtime_error);
  EXPECT_THROW(content_tiers_from(parse_json(R"({"data": [{"displayName": "X"}]})")),
               std::runtime_error);
}

// One skin per case; every level and chroma of it must carry the expected base image.
struct base_icon_case {
  const char* label;
  const char* skin;  // JSON of one skin with levels l1, l2 and chromas c1, c2 as it has them
  std::optional<std::string> icon;
};

class SkinDataBaseIcon : public ::testing::TestWithParam<base_icon_case> {};

TEST_P(SkinDataBaseIcon, EveryLevelAndChromaGetsTheSkinBaseIcon) {
  const base_icon_case& c = GetParam();
  auto answer = parse_json(std::string(R"({"data": [)") + c.skin + "]}");
  const json::value& skin = answer.at("data").at(0);
  std::size_t ids =
      common::get_array(skin, "levels").size() + common::get_array(skin, "chromas").size();
  skin_data_map map = skin_data_map_from(answer);
  ASSERT_EQ(map.size(), ids);
  map.for_each([&](std::string_view uuid, const skin_data& data) {
    EXPECT_EQ(data.icon, c.icon) << uuid;
    EXPECT_EQ(data.tier_uuid, "tier-1") << uuid;
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinDataBaseIcon,
    ::testing::Values(base_icon_case{"first_chroma_icon",
                                     R"({"contentTierUuid": "tier-1", "displayIcon": "skin.png",
                           "chromas": [{"uuid": "c1", "displayIcon": "c1.png", "fullRender": "c1r.png"},
                                       {"uuid": "c2", "displayIcon": "c2.png"}],
                           "levels": [{"uuid": "l1", "displayIcon": "l1.png"}]})",
                                     "c1.png"},
                      base_icon_case{"first_chroma_full_render",
                                     R"({"contentTierUuid": "tier-1", "displayIcon": "skin.png",
                           "chromas": [{"uuid": "c1", "displayIcon": "", "fullRender": "c1r.png"},
                                       {"uuid": "c2", "displayIcon": "c2.png"}],
                           "levels": [{"uuid": "l1", "displayIcon": "l1.png"}]})",
                                     "c1r.png"},
                      base_icon_case{"skin_icon_when_first_chroma_has_none",
                                     R"({"contentTierUuid": "tier-1", "displayIcon": "skin.png",
                           "chromas": [{"uuid": "c1", "displayIcon": null},
                                       {"uuid": "c2", "displayIcon": "c2.png"}],
                           "levels": [{"uuid": "l1", "displayIcon": "l1.png"}]})",
                                     "skin.png"},
                      base_icon_case{
                          "second_level_when_first_has_none",
                          R"({"contentTierUuid": "tier-1", "displayIcon": null, "chromas": null,
                           "levels": [{"uuid": "l1", "displayIcon": ""},
                                      {"uuid": "l2", "displayIcon": "l2.png"}]})",
                          "l2.png"},
                      base_icon_case{"no_icon_at_all_is_null",
                                     R"({"contentTierUuid": "tier-1",
                           "chromas": [{"uuid": "c1"}],
                           "levels": [{"uuid": "l1", "displayIcon": null}]})",
                                     std::nullopt},
                      base_icon_case{"empty_own_icon_and_nothing_else_stays_empty",
                                     R"({"contentTierUuid": "tier-1", "displayIcon": "",
                           "levels": [{"uuid": "l1"}, {"uuid": "l2"}]})",
                                     std::string()}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SkinDataMapFrom, MissingTierLaterSkinWinsAndStrictUuids) {
  auto map = skin_data_map_from(parse_json(R"({"data": [
    {"displayIcon": "old.png", "contentTierUuid": "tier-old", "levels": [{"uuid": "shared"}]},
    {"displayIcon": "a.png", "levels": [{"uuid": "a1"}], "chromas": [{"uuid": "shared"}]},
    {"displayIcon": "b.png", "contentTierUuid": null}
  ]})"));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(record(map, "a1").tier_uuid, std::nullopt);
  EXPECT_EQ(record(map, "shared").icon, "a.png");
  EXPECT_EQ(record(map, "shared").tier_uuid, std::nullopt);

  EXPECT_THROW(skin_data_map_from(parse_json(R"({"data": [{"levels": [{"displayIcon": "x"}]}]})")),
               std::runtime_error);
  EXPECT_THROW(skin_data_map_from(parse_json(R"({"data": [{"chromas": [{"uuid": null}]}]})")),
               std::runtime_error);
  EXPECT_THROW(skin_data_map_from(parse_json(R"({"data": null})")), std::runtime_error);
}

constexpr const char* WEAPONS_EN = R"({"data": [
  {"displayName": "Vandal", "skins": [
    {"levels": [{"uuid": "vandal-l1"}, {"uuid": ""}, {}], "chromas": [{"uuid": "vandal-c1"}]}]},
  {"displayName": "  Melee ", "skins": [
    {"levels": [{"uuid": "knife-l1"}, {"uuid": "knife-l2"}], "chromas": [{"uuid": "knife-c1"}]},
    {"levels": [{"uuid": "axe-l1"}], "chromas": null},
    {"levels": null}]},
  {"displayName": null, "skins": [{"levels": [{"uuid": "nameless-l1"}]}]},
  {"displayName": "Odin", "skins": null},
  {"displayName": "Phantom", "skins": [{"levels": [{"uuid": "vandal-l1"}]}]}
]})";

TEST(SkinWeaponMapFrom, MapsLevelsAndChromasToWeaponName) {
  auto map = skin_weapon_map_from(parse_json(WEAPONS_EN));
  EXPECT_EQ(map.size(), 7u);
  EXPECT_EQ(record(map, "vandal-c1"), "Vandal");
  EXPECT_EQ(record(map, "knife-l2"), "  Melee ");
  EXPECT_EQ(record(map, "axe-l1"), "  Melee ");
  EXPECT_EQ(record(map, "nameless-l1"), std::nullopt);
  EXPECT_EQ(record(map, "vandal-l1"), "Phantom");  // a later weapon replaces the mapping
  EXPECT_FALSE(map.contains(""));
  EXPECT_THROW(skin_weapon_map_from(parse_json(R"({})")), std::runtime_error);
}

TEST(MeleeSkinIdsFrom, CollectsLevelsAndChromasOfTheMeleeWeaponOnly) {
  EXPECT_EQ(melee_skin_ids_from(parse_json(WEAPONS_EN)),
            (melee_skin_set{"knife-l1", "knife-l2", "knife-c1", "axe-l1"}));
  // Read in German the weapon is "Nahkampf" and nothing counts as melee.
  EXPECT_TRUE(melee_skin_ids_from(parse_json(R"({"data": [{"displayName": "Nahkampf",
      "skins": [{"levels": [{"uuid": "k"}]}]}]})"))
                  .empty());
  EXPECT_THROW(melee_skin_ids_from(parse_json(R"({"data": {}})")), std::runtime_error);
}

// The catalogue reads, with the catalogue unreachable: they run from cache files only.
class SkinCatalogueReads : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  test_support::scoped_settings settings{[](common::settings& s) {
    s.catalogue_url = "http://127.0.0.1:1";
    s.retry_backoff = 0;
  }};

  void write_cache(const std::string& key, std::string_view json_text) {
    common::write_file_atomic(client::cache_dir() / (key + ".json"),
                              common::to_json_compact(parse_json(json_text)));
  }
};

TEST_F(SkinCatalogueReads, ReadTheirOwnCacheKeys) {
  write_cache("content_tiers", R"({"data": [{"uuid": "t", "displayName": "Ultra Edition"}]})");
  write_cache("skin_data_de-DE",
              R"({"data": [{"contentTierUuid": "t", "levels": [{"uuid": "l"}]}]})");
  write_cache("weapons_de-DE", R"({"data": [{"displayName": "Nahkampf",
      "skins": [{"levels": [{"uuid": "l"}]}]}]})");
  write_cache("weapons_en", R"({"data": [{"displayName": "Melee",
      "skins": [{"levels": [{"uuid": "l"}]}]}]})");

  EXPECT_EQ(get_content_tiers().at("t").name, "Ultra Edition");
  EXPECT_EQ(record(get_skin_data_map(), "l").tier_uuid, "t");
  EXPECT_EQ(record(get_skin_weapon_map(), "l"), "Nahkampf");
  EXPECT_EQ(get_melee_skin_ids(), melee_skin_set{"l"});
}

TEST_F(SkinCatalogueReads, TiersAndSkinDataFailWeaponNamesAndMeleeSetGoEmpty) {
  EXPECT_THROW(get_content_tiers(), common::RequestError);
  EXPECT_THROW(get_skin_data_map(), common::RequestError);
  EXPECT_TRUE(get_skin_weapon_map().empty());
  EXPECT_TRUE(get_melee_skin_ids().empty());

  // A cached answer without `data`: fatal for the skin data, silently empty for the others.
  write_cache("skin_data_de-DE", R"({"status": 200})");
  write_cache("weapons_de-DE", R"({"status": 200})");
  write_cache("weapons_en", R"({"data": "none"})");
  EXPECT_THROW(get_skin_data_map(), std::runtime_error);
  EXPECT_TRUE(get_skin_weapon_map().empty());
  EXPECT_TRUE(get_melee_skin_ids().empty());
}

}  // namespace
}  // namespace export_inventory
