#include "export_inventory/inventory/owned_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/response_cache.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "common/text.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;
using test_support::json_equal;

// A line writer that keeps each line it is given in `lines`.
common::line_writer collect(std::vector<std::string>& lines) {
  return [&lines](std::string_view line) { lines.emplace_back(line); };
}

// A small catalogue: three tiers, a handful of skins (one of them melee), one list per category.
const content_tier_map TIERS = {
    {"t-select", {"Select Edition", std::nullopt}},
    {"t-deluxe", {"Deluxe Edition", "deluxe.png"}},
    {"t-premium", {"Premium Edition", "premium.png"}},
    {"t-battlepass", {"Battlepass Edition", "bp.png"}},
};

// Skin level id mapped to a base icon and a tier id. These take precedence over the list entry:
// the entry of sheriff-1 names t-premium, yet the expected tier is Deluxe Edition from this map.
// fist-2 has no icon here, so its record is expected to use fist-2.png from the list.
const skin_data_map SKIN_DATA = {
    {"vandal-2", {"vandal-base.png", "t-premium"}}, {"knife-1", {"knife-base.png", "t-premium"}},
    {"fist-2", {std::nullopt, "t-select"}},         {"sheriff-1", {"", "t-deluxe"}},
    {"melee-sheriff", {"ms.png", "t-deluxe"}},      {"bp-skin", {"bp-skin.png", "t-battlepass"}},
};

// bp-skin is present without a weapon name, while sheriff-1 and unmapped have no entry at all.
// Both situations must give a null weapon in the record.
const skin_weapon_map WEAPONS = {
    {"vandal-2", "Vandal"},        {"knife-1", "Nahkampf"},   {"fist-2", "Nahkampf"},
    {"melee-sheriff", "Nahkampf"}, {"bp-skin", std::nullopt},
};

// Membership here, not the name or the weapon, selects the melee price tables. The id that nobody
// owns must leave the inventory unchanged.
const melee_skin_set MELEE = {"knife-1", "fist-2", "melee-sheriff", "not-owned-melee"};

// The names carry their level in different spellings ("Level 2", "(Level 1)", ", Level 1"), which
// must be gone before the price lookup: "Power Fist" has an exception price, "Power Fist Level 2"
// has none. The entry unmapped is missing from SKIN_DATA, so its tier stays null although the
// entry itself names t-premium.
constexpr const char* SKIN_LEVELS_LIST = R"j({"data": [
  {"uuid": "vandal-2", "displayName": "Prime Vandal Level 2", "displayIcon": "vandal-2.png"},
  {"uuid": "knife-1", "displayName": "Reaver Messer (Level 1)", "displayIcon": null},
  {"uuid": "fist-2", "displayName": "Power Fist Level 2", "displayIcon": "fist-2.png"},
  {"uuid": "sheriff-1", "displayName": "Arcane Sheriff, Level 1", "displayIcon": "",
   "fullTransparentIcon": "sheriff-1-ft.png", "contentTierUuid": "t-premium"},
  {"uuid": "melee-sheriff", "displayName": "Arcane Sheriff"},
  {"uuid": "unmapped", "displayName": "Sheriff \u2013 Arcane Level 3", "contentTierUuid": "t-premium"},
  {"uuid": "bp-skin", "displayName": "Battlepass Phantom"}
]})j";

// Buddies keep the level in their name, and their tier comes from the list entry itself. buddy-2
// shares its name with a gun exception and is expected at 2380, which shows that exceptions are
// not confined to skins.
constexpr const char* BUDDIES_LIST = R"({"data": [
  {"uuid": "buddy-1", "displayName": "Kumpel Level 2", "displayIcon": "buddy.png",
   "contentTierUuid": "t-premium"},
  {"uuid": "buddy-2", "displayName": "Arcane Sheriff"}
]})";

// The same uuid appears twice, and the later entry must win: the expected record has the name and
// icon of the second one.
constexpr const char* SPRAYS_LIST = R"j({"data": [
  {"uuid": "spray-1", "displayName": "Spray", "displayIcon": "", "fullTransparentIcon": "spray-ft.png",
   "contentTierUuid": "t-unknown"},
  {"uuid": "spray-1", "displayName": "Spray (neu)", "displayIcon": null,
   "fullTransparentIcon": "spray-new.png", "contentTierUuid": ""}
]})j";

// A card without a displayName is still kept as a record worth 0, and its largeArt is not taken as
// an icon.
constexpr const char* CARDS_LIST = R"({"data": [{"uuid": "card-1", "largeArt": "x"}]})";

constexpr const char* TITLES_LIST = R"({"data": [{"uuid": "title-1", "displayName": "Ikone"}]})";

// Nine skin ids, one of them unknown to the list and vandal-2 given twice, so eight skin records
// come out. As unknown-skin drops out, later ids move up by one: fist-2 is the fourth id here but
// record 2 in the results.
json::object owned_fixture() {
  return parse_json(R"({
    "skin_levels": ["vandal-2", "knife-1", "unknown-skin", "fist-2", "sheriff-1", "melee-sheriff",
                    "unmapped", "bp-skin", "vandal-2"],
    "buddies": ["buddy-1", "buddy-2"],
    "sprays": ["spray-1"],
    "player_cards": ["card-1", "card-unknown"],
    "titles": ["title-1"]
  })")
      .as_object();
}

// The order must follow ITEM_TYPES, because lists are matched to categories by index alone.
// Returned by value, so a test can replace single lists without affecting the others.
std::array<catalogue_list, 5> lists_fixture() {
  return {catalogue_list{parse_json(SKIN_LEVELS_LIST), {}},
          catalogue_list{parse_json(BUDDIES_LIST), {}}, catalogue_list{parse_json(SPRAYS_LIST), {}},
          catalogue_list{parse_json(CARDS_LIST), {}}, catalogue_list{parse_json(TITLES_LIST), {}}};
}

TEST(EnrichItems, NamesAndValuesEveryCategory) {
  std::vector<std::string> lines;
  const common::line_writer out = collect(lines);
  json::object inventory =
      enrich_items_from(owned_fixture(), lists_fixture(), TIERS, SKIN_DATA, WEAPONS, MELEE, out);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(json_equal(inventory, parse_json(R"j({
    "skin_levels": [
      {"id": "vandal-2", "name": "Prime Vandal", "icon": "vandal-base.png", "tier": "Premium Edition",
       "tier_icon": "premium.png", "price_vp": 1775, "weapon": "Vandal"},
      {"id": "knife-1", "name": "Reaver Messer", "icon": "knife-base.png", "tier": "Premium Edition",
       "tier_icon": "premium.png", "price_vp": 3550, "weapon": "Nahkampf"},
      {"id": "fist-2", "name": "Power Fist", "icon": "fist-2.png", "tier": "Select Edition",
       "tier_icon": null, "price_vp": 5950, "weapon": "Nahkampf"},
      {"id": "sheriff-1", "name": "Arcane Sheriff", "icon": "sheriff-1-ft.png",
       "tier": "Deluxe Edition", "tier_icon": "deluxe.png", "price_vp": 2380, "weapon": null},
      {"id": "melee-sheriff", "name": "Arcane Sheriff", "icon": "ms.png", "tier": "Deluxe Edition",
       "tier_icon": "deluxe.png", "price_vp": 2550, "weapon": "Nahkampf"},
      {"id": "unmapped", "name": "Sheriff \u2013 Arcane", "icon": null, "tier": null,
       "tier_icon": null, "price_vp": 2380, "weapon": null},
      {"id": "bp-skin", "name": "Battlepass Phantom", "icon": "bp-skin.png",
       "tier": "Battlepass Edition", "tier_icon": "bp.png", "price_vp": 0, "weapon": null},
      {"id": "vandal-2", "name": "Prime Vandal", "icon": "vandal-base.png", "tier": "Premium Edition",
       "tier_icon": "premium.png", "price_vp": 1775, "weapon": "Vandal"}
    ],
    "buddies": [
      {"id": "buddy-1", "name": "Kumpel Level 2", "icon": "buddy.png", "tier": "Premium Edition",
       "tier_icon": "premium.png", "price_vp": 1775},
      {"id": "buddy-2", "name": "Arcane Sheriff", "icon": null, "tier": null, "tier_icon": null,
       "price_vp": 2380}
    ],
    "sprays": [
      {"id": "spray-1", "name": "Spray (neu)", "icon": "spray-new.png", "tier": null,
       "tier_icon": null, "price_vp": 0}
    ],
    "player_cards": [
      {"id": "card-1", "name": "", "icon": null, "tier": null, "tier_icon": null, "price_vp": 0}
    ],
    "titles": [
      {"id": "title-1", "name": "Ikone", "icon": null, "tier": null, "tier_icon": null,
       "price_vp": 0}
    ]
  })j")));
  // The duplicate vandal counts twice; unknown items count nothing.
  EXPECT_EQ(total_value_vp(inventory),
            1775 + 3550 + 5950 + 2380 + 2550 + 2380 + 0 + 1775 + 1775 + 2380);
}

TEST(EnrichItems, EmptyMeleeSetPricesMeleeSkinsAsGuns) {
  std::vector<std::string> lines;
  const common::line_writer out = collect(lines);
  json::object inventory =
      enrich_items_from(owned_fixture(), lists_fixture(), TIERS, SKIN_DATA, {}, {}, out);
  const json::array& skins = inventory.at("skin_levels").as_array();
  ASSERT_EQ(skins.size(), 8u);
  EXPECT_EQ(skins[1].at("price_vp").as_int64(), 1775);  // Premium knife at the gun price
  EXPECT_EQ(skins[2].at("price_vp").as_int64(), 875);   // Power Fist: no melee exception for a gun
  EXPECT_EQ(skins[4].at("price_vp").as_int64(),
            2380);  // a "melee" Arcane Sheriff now hits the gun exception
  // No weapon map: every skin still carries the member, as null.
  for (const json::value& skin : skins) EXPECT_TRUE(skin.at("weapon").is_null());
}

TEST(EnrichItems, UnreadableCategoryWarnsAndTheOthersGoOn) {
  auto lists = lists_fixture();
  lists[2] = catalogue_list{std::nullopt, "Verbindung abgelehnt"};
  lists[4] = catalogue_list{std::nullopt, "HTTP 503"};
  std::vector<std::string> lines;
  const common::line_writer out = collect(lines);
  json::object inventory =
      enrich_items_from(owned_fixture(), lists, TIERS, SKIN_DATA, WEAPONS, MELEE, out);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  Warnung: Kategorie 'sprays' konnte nicht abgeglichen werden (Verbindung "
                       "abgelehnt). Wird uebersprungen.",
                       "  Warnung: Kategorie 'titles' konnte nicht abgeglichen werden (HTTP 503). "
                       "Wird uebersprungen."}));
  std::vector<std::string> keys;
  for (const auto& member : inventory) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"skin_levels", "buddies", "sprays", "player_cards",
                                            "titles"}));
  EXPECT_EQ(inventory.at("skin_levels").as_array().size(), 8u);
  EXPECT_EQ(inventory.at("buddies").as_array().size(), 2u);
  EXPECT_TRUE(inventory.at("sprays").as_array().empty());
  EXPECT_EQ(inventory.at("player_cards").as_array().size(), 1u);
  EXPECT_TRUE(inventory.at("titles").as_array().empty());
}

TEST(EnrichItems, MissingCategoriesAndEmptyInventory) {
  std::vector<std::string> lines;
  const common::line_writer out = collect(lines);
  json::object inventory =
      enrich_items_from(json::object(), lists_fixture(), TIERS, SKIN_DATA, WEAPONS, MELEE, out);
  EXPECT_EQ(
      common::to_json_compact(inventory),
      R"({"skin_levels": [], "buddies": [], "sprays": [], "player_cards": [], "titles": []})");
  EXPECT_EQ(total_value_vp(inventory), 0);
}

TEST(EnrichItems, MalformedCatalogueListsThrow) {
  std::vector<std::string> lines;
  const common::line_writer out = collect(lines);
  auto no_data = lists_fixture();
  no_data[3] = catalogue_list{parse_json(R"({"status": 200})"), {}};
  EXPECT_THROW(enrich_items_from(owned_fixture(), no_data, TIERS, SKIN_DATA, WEAPONS, MELEE, out),
               std::runtime_error);
  auto no_uuid = lists_fixture();
  no_uuid[1] = catalogue_list{parse_json(R"({"data": [{"uuid": "b"}, {"displayName": "x"}]})"), {}};
  EXPECT_THROW(enrich_items_from(owned_fixture(), no_uuid, TIERS, SKIN_DATA, WEAPONS, MELEE, out),
               std::runtime_error);
}

TEST(EnrichItems, OneCategoryIsItsArrayOfTheInventory) {
  std::vector<std::string> lines;
  const common::line_writer out = collect(lines);
  const json::object owned = owned_fixture();
  const std::array<catalogue_list, 5> lists = lists_fixture();
  const json::object inventory =
      enrich_items_from(owned, lists, TIERS, SKIN_DATA, WEAPONS, MELEE, out);
  for (std::size_t category = 0; category < ITEM_TYPES.size(); ++category) {
    const std::string_view key = ITEM_TYPES[category].key;
    EXPECT_TRUE(
        json_equal(enrich_category_from(category, owned.at(key).as_array(), *lists[category].answer,
                                        TIERS, SKIN_DATA, WEAPONS, MELEE),
                   inventory.at(key)))
        << key;
  }
  EXPECT_THROW(enrich_category_from(ITEM_TYPES.size(), json::array(), *lists[0].answer, TIERS,
                                    SKIN_DATA, WEAPONS, MELEE),
               std::out_of_range);
}

TEST(OwnedItems, EntitlementItemIdsKeepOrderAndDuplicates) {
  EXPECT_EQ(common::to_json_compact(entitlement_item_ids(parse_json(R"({"ItemTypeID": "t",
      "Entitlements": [{"TypeID": "x", "ItemID": "b"}, {"ItemID": "a"}, {"ItemID": "b"}]})"))),
            R"(["b", "a", "b"])");
  EXPECT_TRUE(entitlement_item_ids(parse_json(R"({"Entitlements": []})")).empty());
  // A null is not read as an empty list: only a real array, even one without elements, is
  // accepted.
  EXPECT_THROW(entitlement_item_ids(parse_json(R"({"Entitlements": null})")), std::runtime_error);
  EXPECT_THROW(entitlement_item_ids(parse_json(R"({"Entitlements": [{"ItemID": "a"}, {}]})")),
               std::runtime_error);
}

TEST(OwnedItems, EntitlementsInEitherDocumentedForm) {
  struct row {
    const char* answer;
    const char* ids;  // nullptr: throws
  };
  const row rows[] = {
      {R"({"ItemTypeID": "t", "Entitlements": [{"ItemID": "a"}]})", R"(["a"])"},
      // One entry per type: the one asked for, wherever it stands.
      {R"({"EntitlementsByTypes": [{"ItemTypeID": "other", "Entitlements": [{"ItemID": "x"}]},
          {"ItemTypeID": "t", "Entitlements": [{"ItemID": "b"}, {"ItemID": "b"}]}]})",
       R"(["b", "b"])"},
      // `Entitlements` present wins over the other form.
      {R"({"Entitlements": [{"ItemID": "a"}], "EntitlementsByTypes": [{"ItemTypeID": "t",
          "Entitlements": [{"ItemID": "b"}]}]})",
       R"(["a"])"},
      {R"({"EntitlementsByTypes": [{"ItemTypeID": "t", "Entitlements": []}]})", "[]"},
      {R"({"EntitlementsByTypes": [{"ItemTypeID": "other", "Entitlements": []}]})", nullptr},
      {R"({"EntitlementsByTypes": [7, {"ItemTypeID": "t", "Entitlements": null}]})", nullptr},
      {R"({"EntitlementsByTypes": {"t": []}})", nullptr},
      {R"({"EntitlementsByTypes": null})", nullptr},
      {"[]", nullptr},
  };
  for (const row& r : rows) {
    if (r.ids == nullptr) {
      EXPECT_THROW(entitlement_item_ids(parse_json(r.answer), "t"), std::runtime_error) << r.answer;
    } else {
      EXPECT_EQ(common::to_json_compact(entitlement_item_ids(parse_json(r.answer), "t")), r.ids)
          << r.answer;
    }
  }
}

// These strings are also the file names used by the cache test below, which has to be changed
// along with them.
TEST(OwnedItems, CatalogueCacheKeys) {
  std::vector<std::string> keys;
  for (const item_type& type : ITEM_TYPES) keys.push_back(catalogue_cache_key(type));
  EXPECT_EQ(keys, (std::vector<std::string>{"skin_levels_de-DE", "buddies_de-DE", "sprays_de-DE",
                                            "player_cards_de-DE", "titles_de-DE"}));
}

// The network wrapper: lists come from the response cache under their keys; with the catalogue
// unreachable a category without a cache file is skipped with its warning on standard output.
TEST(EnrichItems, ReadsListsThroughTheCache) {
  test_support::isolated_home home;
  test_support::scoped_settings settings{[](common::settings& s) {
    s.catalogue_url = "http://127.0.0.1:1";
    s.retry_backoff = 0;
  }};
  const std::pair<const char*, const char*> files[] = {{"skin_levels_de-DE", SKIN_LEVELS_LIST},
                                                       {"buddies_de-DE", BUDDIES_LIST},
                                                       {"player_cards_de-DE", CARDS_LIST},
                                                       {"titles_de-DE", TITLES_LIST}};
  for (const auto& [key, text] : files) {
    common::write_file_atomic(client::cache_dir() / (std::string(key) + ".json"),
                              common::to_json_compact(parse_json(text)));
  }

  testing::internal::CaptureStdout();
  json::object inventory = enrich_items(owned_fixture(), TIERS, SKIN_DATA, WEAPONS, MELEE);
  const std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_TRUE(common::starts_with(
      printed, "  Warnung: Kategorie 'sprays' konnte nicht abgeglichen werden ("))
      << printed;
  EXPECT_TRUE(common::ends_with(printed, "). Wird uebersprungen.\n")) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
  EXPECT_TRUE(inventory.at("sprays").as_array().empty());
  EXPECT_EQ(inventory.at("skin_levels").as_array().size(), 8u);
  EXPECT_EQ(inventory.at("titles").as_array().size(), 1u);
  // Matching each list as it is read gives the records of the lists taken all at once.
  std::array<catalogue_list, 5> lists = lists_fixture();
  lists[2] = catalogue_list{std::nullopt, "unreachable"};
  std::vector<std::string> lines;
  EXPECT_TRUE(json_equal(inventory, enrich_items_from(owned_fixture(), lists, TIERS, SKIN_DATA,
                                                      WEAPONS, MELEE, collect(lines))));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  Warnung: Kategorie 'sprays' konnte nicht abgeglichen werden "
                       "(unreachable). Wird uebersprungen."}));

  // Without the optional lookups there are no weapon names and no melee prices.
  testing::internal::CaptureStdout();
  json::object plain = enrich_items(owned_fixture(), TIERS, SKIN_DATA);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(plain.at("skin_levels").at(1).at("weapon").is_null());
  EXPECT_EQ(plain.at("skin_levels").at(1).at("price_vp").as_int64(), 1775);
}

}  // namespace
}  // namespace export_inventory
