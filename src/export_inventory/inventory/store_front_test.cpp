#include "export_inventory/inventory/store_front.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json.h"
#include "common/json_writer.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;
using test_support::json_equal;

// Rarity id to label and icon. "t-exclusive" has no icon, which must come out as a null
// `tier_icon` beside a filled `tier`. The id "t-unknown", used by the level "odin-1", is left out
// on purpose of the lookup: there both fields must be null.
const content_tier_map TIERS = {
    {"t-deluxe", {"Deluxe Edition", "deluxe.png"}},
    {"t-premium", {"Premium Edition", "premium.png"}},
    {"t-exclusive", {"Exclusive Edition", std::nullopt}},
    {"t-battlepass", {"Battlepass Edition", "bp.png"}},
};

// Skin level id to base image and rarity id. The rows cover both ways a value can be absent,
// nullopt and the empty string, for the image ("fist-2", "sheriff-1") and for the rarity
// ("phantom-1", "ghost-1"); both must fall back to the level's own data. "spectre-1" and "odin-1"
// have no row, which has to work like a row without values.
const skin_data_map SKIN_DATA = {
    {"vandal-1", {"vandal-base.png", "t-premium"}},    {"knife-1", {"knife-base.png", "t-premium"}},
    {"fist-2", {std::nullopt, "t-exclusive"}},         {"sheriff-1", {"", "t-deluxe"}},
    {"phantom-1", {"phantom-base.png", std::nullopt}}, {"ghost-1", {"ghost-base.png", ""}},
    {"melee-sheriff", {"ms.png", "t-deluxe"}},         {"bp-1", {"bp-base.png", "t-battlepass"}},
};

// Membership here, not the name, selects the melee prices: "vandal-1" and "knife-1" share the
// rarity "t-premium", yet cost 1775 and 3550. "melee-sheriff" is listed although its name reads
// like a gun's.
const melee_skin_set MELEE = {"knife-1", "fist-2", "melee-sheriff"};

// The German skin level list by uuid. Level entries of the real list carry no rarity; the ones
// here that do stand for levels the skin list lacks a rarity for.
const json::object SKIN_LEVELS = parse_json(R"j({
  "vandal-1": {"uuid": "vandal-1", "displayName": "Prime Vandal", "displayIcon": "vandal-1.png"},
  "knife-1": {"uuid": "knife-1", "displayName": "Reaver Messer (Level 1)", "displayIcon": null},
  "fist-2": {"uuid": "fist-2", "displayName": "Power Fist Level 2", "displayIcon": "fist-2.png"},
  "sheriff-1": {"uuid": "sheriff-1", "displayName": "Sheriff \u2013 Arcane Level 3",
                "displayIcon": "", "fullTransparentIcon": "sheriff-ft.png"},
  "phantom-1": {"uuid": "phantom-1", "displayName": "Oni-Phantom",
                "contentTierUuid": "t-deluxe"},
  "ghost-1": {"uuid": "ghost-1", "displayName": "Ghost, Level 2", "contentTierUuid": "t-premium"},
  "melee-sheriff": {"uuid": "melee-sheriff", "displayName": "Arcane Sheriff"},
  "spectre-1": {"uuid": "spectre-1", "displayName": "Spectre", "displayIcon": "spectre.png",
                "contentTierUuid": "t-premium"},
  "bp-1": {"uuid": "bp-1", "displayName": "Battlepass Bulldog", "contentTierUuid": "t-premium"},
  "odin-1": {"uuid": "odin-1", "contentTierUuid": "t-unknown"}
})j")
                                     .as_object();

// Has to stay below the four tables it is built from, because objects at namespace scope in one
// file are initialised in the order of their definitions.
const store_lookups LOOKUPS{SKIN_LEVELS, SKIN_DATA, TIERS, MELEE};

// The names also cover the ways a level suffix can be written: "Reaver Messer (Level 1)", "Power
// Fist Level 2" and "Ghost, Level 2" lose brackets, space or comma along with the level. The price
// exceptions are looked up by this cleaned name, so a suffix left behind would also show up as a
// wrong price.
TEST(BuildItem, NamesRatesAndPricesAnOfferLikeAnOwnedSkin) {
  struct {
    const char* id;
    const char* item;  // "null": no item
  } cases[] = {
      // Rarity, price and base image from the skin data map.
      {"vandal-1", R"({"id": "vandal-1", "name": "Prime Vandal", "icon": "vandal-base.png",
         "tier": "Premium Edition", "tier_icon": "premium.png", "price_vp": 1775})"},
      // Melee skins take the melee table...
      {"knife-1", R"({"id": "knife-1", "name": "Reaver Messer", "icon": "knife-base.png",
         "tier": "Premium Edition", "tier_icon": "premium.png", "price_vp": 3550})"},
      // ...unless the cleaned name is a melee exception; no skin image: the level's own.
      {"fist-2", R"({"id": "fist-2", "name": "Power Fist", "icon": "fist-2.png",
         "tier": "Exclusive Edition", "tier_icon": null, "price_vp": 5950})"},
      // A gun exception; empty images fall through to the transparent icon.
      {"sheriff-1", R"({"id": "sheriff-1", "name": "Sheriff \u2013 Arcane",
         "icon": "sheriff-ft.png", "tier": "Deluxe Edition", "tier_icon": "deluxe.png",
         "price_vp": 2380})"},
      // A melee skin is never priced by the gun exceptions.
      {"melee-sheriff", R"({"id": "melee-sheriff", "name": "Arcane Sheriff", "icon": "ms.png",
         "tier": "Deluxe Edition", "tier_icon": "deluxe.png", "price_vp": 2550})"},
      // No rarity in the skin data map (none, empty, or not listed at all): the level's own.
      {"phantom-1", R"({"id": "phantom-1", "name": "Oni-Phantom", "icon": "phantom-base.png",
         "tier": "Deluxe Edition", "tier_icon": "deluxe.png", "price_vp": 1275})"},
      {"ghost-1", R"({"id": "ghost-1", "name": "Ghost", "icon": "ghost-base.png",
         "tier": "Premium Edition", "tier_icon": "premium.png", "price_vp": 1775})"},
      {"spectre-1", R"({"id": "spectre-1", "name": "Spectre", "icon": "spectre.png",
         "tier": "Premium Edition", "tier_icon": "premium.png", "price_vp": 1775})"},
      // The skin's rarity wins over the level's; a rarity without a price is worth 0.
      {"bp-1", R"({"id": "bp-1", "name": "Battlepass Bulldog", "icon": "bp-base.png",
         "tier": "Battlepass Edition", "tier_icon": "bp.png", "price_vp": 0})"},
      {"odin-1", R"({"id": "odin-1", "name": "", "icon": null, "tier": null, "tier_icon": null,
         "price_vp": 0})"},
      {"unknown-level", "null"},
  };
  for (const auto& c : cases) {
    auto item = build_item(c.id, LOOKUPS);
    // A missing item becomes JSON null so that it can be compared with the "null" row. That keeps
    // two cases apart: an id without a level entry gives no item, while "odin-1", whose level is
    // known but nameless, still gives a record with an empty name and a price of 0.
    json::value actual = item ? json::value(*item) : json::value(nullptr);
    EXPECT_TRUE(json_equal(actual, parse_json(c.item))) << c.id;
  }
}

// Of the seven bonus offers four remain: the one with an unknown skin, the null offer and the one
// without rewards are dropped without disturbing the order of the rest. The same holds for the
// daily offers, where "unknown-level" vanishes from between two known skins.
TEST(DailyShopFrom, DailyOffersAndTheNightMarketWithItsPrices) {
  // The long key inside `Cost` and `DiscountCosts` is VP_CURRENCY_ID. The amounts under "other"
  // are there to show that a price in another currency is not taken for VP.
  const auto answer = parse_json(R"({
    "FeaturedBundle": {"Bundle": null},
    "SkinsPanelLayout": {
      "SingleItemOffers": ["vandal-1", "unknown-level", "knife-1"],
      "SingleItemOffersRemainingDurationInSeconds": 12345},
    "BonusStore": {
      "BonusStoreOffers": [
        {"Offer": {"Rewards": [{"ItemID": "phantom-1"}],
                   "Cost": {"85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741": 1300, "other": 5}},
         "DiscountCosts": {"85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741": 910}, "DiscountPercent": 30},
        {"Offer": {"Rewards": [{"ItemID": "unknown-level"}],
                   "Cost": {"85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741": 875}}},
        {"Offer": {"Rewards": [{"ItemID": "ghost-1"}],
                   "Cost": {"85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741": 2000}},
         "DiscountPercent": 12},
        {"Offer": null},
        {"Offer": {"Rewards": []}},
        {"Offer": {"Rewards": [{"ItemID": "knife-1"}]},
         "DiscountCosts": {"85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741": 2000}},
        {"Offer": {"Rewards": [{"ItemID": "sheriff-1"}], "Cost": {"other": 10}},
         "DiscountCosts": null, "DiscountPercent": 5.5}],
      "BonusStoreRemainingDurationInSeconds": 250000}})");
  // The prices fall back step by step. "phantom-1" has both amounts, so 1300 and 910 are used
  // although its table price is 1275. "ghost-1" has no discounted amount and repeats its original
  // 2000. "knife-1" has no cost, so the original price is the table's 3550, and its missing
  // percentage becomes 0. "sheriff-1" has no VP amount at all and shows 2380 twice; its percentage
  // of 5.5 keeps the fraction.
  EXPECT_TRUE(json_equal(daily_shop_from(answer, LOOKUPS), parse_json(R"({
    "items": [
      {"id": "vandal-1", "name": "Prime Vandal", "icon": "vandal-base.png",
       "tier": "Premium Edition", "tier_icon": "premium.png", "price_vp": 1775},
      {"id": "knife-1", "name": "Reaver Messer", "icon": "knife-base.png",
       "tier": "Premium Edition", "tier_icon": "premium.png", "price_vp": 3550}],
    "reset_seconds": 12345,
    "night_market": {"active": true, "items": [
      {"id": "phantom-1", "name": "Oni-Phantom", "icon": "phantom-base.png",
       "tier": "Deluxe Edition", "tier_icon": "deluxe.png", "price_vp": 1275,
       "original_price_vp": 1300, "discounted_price_vp": 910, "discount_percent": 30},
      {"id": "ghost-1", "name": "Ghost", "icon": "ghost-base.png",
       "tier": "Premium Edition", "tier_icon": "premium.png", "price_vp": 1775,
       "original_price_vp": 2000, "discounted_price_vp": 2000, "discount_percent": 12},
      {"id": "knife-1", "name": "Reaver Messer", "icon": "knife-base.png",
       "tier": "Premium Edition", "tier_icon": "premium.png", "price_vp": 3550,
       "original_price_vp": 3550, "discounted_price_vp": 2000, "discount_percent": 0},
      {"id": "sheriff-1", "name": "Sheriff \u2013 Arcane", "icon": "sheriff-ft.png",
       "tier": "Deluxe Edition", "tier_icon": "deluxe.png", "price_vp": 2380,
       "original_price_vp": 2380, "discounted_price_vp": 2380, "discount_percent": 5.5}],
     "reset_seconds": 250000}})")));
}

// The market counts as active when at least one bonus offer yields an item, not when the answer
// merely contains a `BonusStore`.
TEST(DailyShopFrom, NightMarketInactiveWithoutKnownBonusOffers) {
  // The reset time is part of the expectation: two cases send 9 and 86400 seconds, and an inactive
  // market must still report 0.
  const char* inactive = R"({"active": false, "items": [], "reset_seconds": 0})";
  struct {
    const char* name;
    const char* answer;
  } cases[] = {
      {"no BonusStore", R"({"SkinsPanelLayout": {"SingleItemOffers": ["vandal-1"]}})"},
      {"null BonusStore", R"({"BonusStore": null})"},
      {"no offers",
       R"({"BonusStore": {"BonusStoreOffers": [], "BonusStoreRemainingDurationInSeconds": 9}})"},
      {"every offer unknown", R"({"BonusStore": {"BonusStoreOffers": [
         {"Offer": {"Rewards": [{"ItemID": "unknown-1"}]}, "DiscountPercent": 20},
         {"Offer": {"Rewards": [{"ItemID": "unknown-2"}]}}],
         "BonusStoreRemainingDurationInSeconds": 86400}})"},
  };
  for (const auto& c : cases) {
    const json::object shop = daily_shop_from(parse_json(c.answer), LOOKUPS);
    // `at` throws when the key is missing, so this also requires the night market block to be
    // present for answers without any `BonusStore`.
    EXPECT_TRUE(json_equal(shop.at("night_market"), parse_json(inactive))) << c.name;
  }
  // Without a panel there are no daily offers and no reset time.
  EXPECT_TRUE(json_equal(daily_shop_from(parse_json(R"({"SkinsPanelLayout": null})"), LOOKUPS),
                         parse_json(std::string(R"({"items": [], "reset_seconds": 0,
                                                    "night_market": )") +
                                    inactive + "}")));
}

// The excerpt of the body is used for an error status with a non-empty body; a 404 without a body
// shows the description after the status instead. Status 200 with an unreadable body and a failure
// without any answer give the bare description, without an "HTTP" prefix.
TEST(ShopFailure, ErrorStatusShowsTheBodyElseTheDescription) {
  const std::string description = "POST http://pd/store/v3/storefront/p: status";
  const std::string ascii_300(300, 'x');
  // Each of these characters takes two bytes in UTF-8, so the 250 here are 500 bytes. A cut after
  // 200 bytes would leave 100 characters; the expected text holds 200 characters, which is 400
  // bytes.
  std::string umlauts;
  for (int i = 0; i < 250; ++i) umlauts += "\u00e4";
  std::string umlauts_200;
  for (int i = 0; i < 200; ++i) umlauts_200 += "\u00e4";
  // In the case ending in "\xc3" that byte opens a two-byte UTF-8 character whose second byte is
  // absent. The expected text stops after the 199 complete characters, since half a character
  // would make the message invalid UTF-8.
  struct {
    const char* name;
    common::RequestError failure;
    std::string error;
  } cases[] = {
      {"403 with a short body",
       common::RequestError(description, 403, R"({"errorCode": "FORBIDDEN"})"),
       R"(HTTP 403 - {"errorCode": "FORBIDDEN"})"},
      {"a long body is cut to 200 characters", common::RequestError(description, 500, ascii_300),
       "HTTP 500 - " + std::string(200, 'x')},
      {"characters, not bytes", common::RequestError(description, 502, umlauts),
       "HTTP 502 - " + umlauts_200},
      {"a character cut off by the excerpt is left out",
       common::RequestError(description, 503, std::string(199, 'y') + "\xc3"),
       "HTTP 503 - " + std::string(199, 'y')},
      {"empty body", common::RequestError(description, 404, ""), "HTTP 404 - " + description},
      {"an answer that is not JSON", common::RequestError(description, 200, "<html>"), description},
      {"no answer at all", common::RequestError(description), description},
  };
  for (const auto& c : cases) {
    const std::string error = shop_failure_text(c.failure);
    EXPECT_EQ(error, c.error) << c.name;
    // The failure record keeps `items` and `reset_seconds` in their empty form next to the error,
    // but has no night market block.
    EXPECT_TRUE(
        json_equal(shop_failure_record(error),
                   json::object{{"items", json::array()}, {"reset_seconds", 0}, {"error", error}}))
        << c.name;
  }
}

// Today's offers at their own price: the offer is found by its first reward, else its id; a
// price that is no whole number of 0 or more leaves the rarity's.
TEST(DailyShopFrom, DailyOffersAtTheStoresOwnPrice) {
  struct row {
    const char* label;
    const char* store_offer;  // the one entry of SingleItemStoreOffers
    int64_t price;
  };
  const char* VP = "85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741";
  const row rows[] = {
      {"by_reward",
       R"({"OfferID": "x", "Rewards": [{"ItemID": "spectre-1"}], "Cost": {"VP": 1975}})", 1975},
      {"by_offer_id", R"({"OfferID": "spectre-1", "Cost": {"VP": 1875}})", 1875},
      {"whole_double", R"({"OfferID": "spectre-1", "Cost": {"VP": 2075.0}})", 2075},
      {"free", R"({"OfferID": "spectre-1", "Cost": {"VP": 0}})", 0},
      {"no_cost", R"({"OfferID": "spectre-1"})", 1775},
      {"other_currency", R"({"OfferID": "spectre-1", "Cost": {"other": 5}})", 1775},
      {"text_price", R"({"OfferID": "spectre-1", "Cost": {"VP": "1975"}})", 1775},
      {"negative", R"({"OfferID": "spectre-1", "Cost": {"VP": -5}})", 1775},
      {"huge", R"({"OfferID": "spectre-1", "Cost": {"VP": 1e300}})", 1775},
      {"another_offer", R"({"OfferID": "vandal-1", "Cost": {"VP": 99}})", 1775},
      {"not_an_object", "7", 1775},
  };
  for (const row& r : rows) {
    std::string offer = r.store_offer;
    for (std::size_t at; (at = offer.find("\"VP\"")) != std::string::npos;)
      offer.replace(at, 4, std::string("\"") + VP + "\"");
    const json::object shop =
        daily_shop_from(parse_json(R"({"SkinsPanelLayout": {"SingleItemOffers": ["spectre-1"],
                       "SingleItemStoreOffers": [)" +
                                   offer + "]}}"),
                        LOOKUPS);
    EXPECT_TRUE(json_equal(shop.at("items").at(0).at("price_vp"), json::value(r.price))) << r.label;
  }
  // The Night Market's items keep the rarity's price beside the offer's own.
  const json::object shop = daily_shop_from(parse_json(R"({"SkinsPanelLayout": {
      "SingleItemOffers": [], "SingleItemStoreOffers": [{"OfferID": "spectre-1",
      "Cost": {"85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741": 1}}]}, "BonusStore": {"BonusStoreOffers": [
      {"Offer": {"Rewards": [{"ItemID": "spectre-1"}],
                 "Cost": {"85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741": 2000}}}]}})"),
                                            LOOKUPS);
  const json::value& night = shop.at("night_market").at("items").at(0);
  EXPECT_TRUE(json_equal(night.at("price_vp"), json::value(1775)));
  EXPECT_TRUE(json_equal(night.at("original_price_vp"), json::value(2000)));
}

}  // namespace
}  // namespace export_inventory
