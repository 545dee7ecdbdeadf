// The shop, the wallet, the equipped loadout and the collection and agent progress of a snapshot
// exported against the emulator. The expected records are worked out here from the world's own
// files, the way a player would check them by hand.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/text.h"
#include "emulator/generator/generate.h"
#include "export_inventory/inventory/price_tables.h"
#include "export_inventory/snapshot/build_snapshot.h"
#include "support/emulator_fixture.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// The two currency ids are keys of the wallet's "Balances". This one is also looked up in the
// "Cost" and "DiscountCosts" of the Night Market offers.
constexpr const char* VP = "85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741";
constexpr const char* RADIANITE = "e59aa87c-4cbf-517a-5983-6e81511be9b7";
// The two type ids are the last part of an entitlements path. entitled() uses them to choose the
// file, and the failure test uses AGENT_TYPE to hit that one request.
constexpr const char* SKIN_LEVEL_TYPE = "e7c63390-eda7-46e0-bb7a-a6abdacd2433";
constexpr const char* AGENT_TYPE = "01bb38e1-da47-4e6a-9b3d-945fe4655707";

// `actual` made comparable with `expected` once later stages have worked on the snapshot: an
// English name that `expected` does not list is dropped, and an embedded image (a data URI)
// stands for the link that `expected` names.
json::value comparable(const json::value& actual, const json::value& expected) {
  // Follows both values down together and changes only the two allowed differences. A member
  // missing from `actual` stays missing, and a surplus one other than "name_en" stays in, so
  // json_equal() still reports both.
  if (actual.is_object() && expected.is_object()) {
    json::object out;
    for (const auto& member : actual.get_object()) {
      const json::value* wanted = expected.get_object().if_contains(member.key());
      if (wanted == nullptr) {
        if (member.key() != "name_en") out[member.key()] = member.value();
        continue;
      }
      out[member.key()] = comparable(member.value(), *wanted);
    }
    return out;
  }
  if (actual.is_array() && expected.is_array()) {
    json::array out;
    // Surplus elements are copied unchanged, so an array that is too long still differs from the
    // expected one. One that is too short stays short.
    for (std::size_t i = 0; i < actual.get_array().size(); ++i) {
      out.push_back(i < expected.get_array().size()
                        ? comparable(actual.get_array()[i], expected.get_array()[i])
                        : actual.get_array()[i]);
    }
    return out;
  }
  // Any data URI counts as equal to a non-empty expected text; the image itself is not compared.
  // Where null or an empty text is expected, an embedded image still fails.
  if (actual.is_string() && expected.is_string() && !expected.get_string().empty() &&
      common::starts_with(actual.get_string(), "data:")) {
    return expected;
  }
  return actual;
}

::testing::AssertionResult same_record(const json::value& actual, const json::value& expected) {
  // The order of the arguments matters: only `actual` is adapted, and `expected` is compared as
  // written.
  return test_support::json_equal(comparable(actual, expected), expected);
}

// A missing field, null and a value of another type all become null, but an empty text stays an
// empty text. Callers that want null for it have to convert it themselves, as shop_item() does.
json::value text_or_null(const json::value* v) {
  return v != nullptr && v->is_string() ? *v : json::value(nullptr);
}

// The pointer leads into `v` and is null when the field is missing, so it may be used only while
// `v` lives.
const json::value* field(const json::value& v, std::string_view key) {
  return common::find_field(v, key);
}

// The test for a usable image link: an empty text counts as no image and lets the next source have
// its turn.
bool non_empty_text(const json::value* v) {
  return v != nullptr && v->is_string() && !v->get_string().empty();
}

// What the world's catalogue says about skins, tiers and prices.
struct world_catalogue {
  // Filled once by read_catalogue() and then only read. The helpers answer an unknown id with
  // null, an empty text or nullopt instead of throwing.
  std::map<std::string, json::value> tiers;        // tier uuid -> entry
  std::map<std::string, json::value> skin_levels;  // German skin level entries
  json::array skins;                               // the German skin list
  // Holds positions and not pointers, so it stays valid when the struct is copied or `skins` is
  // moved.
  std::map<std::string, std::size_t> level_skin;   // level or chroma uuid -> index in `skins`
  std::set<std::string> melee_ids;                 // levels and chromas of the melee weapon
  std::map<std::string, json::value> sprays, cards, titles;

  // The skin's image: first chroma's icon or render, own icon, first level icon.
  json::value skin_image(const std::string& id) const {
    auto it = level_skin.find(id);
    if (it == level_skin.end()) return nullptr;
    const json::value& skin = skins[it->second];
    const json::array& chromas = common::get_array(skin, "chromas");
    // Only the first chroma is looked at, and its icon comes before its render. If both are empty,
    // the search goes on with the skin itself and not with the next chroma.
    if (!chromas.empty()) {
      for (const char* key : {"displayIcon", "fullRender"}) {
        if (non_empty_text(field(chromas[0], key))) return *field(chromas[0], key);
      }
    }
    if (non_empty_text(field(skin, "displayIcon"))) return *field(skin, "displayIcon");
    for (const auto& level : common::get_array(skin, "levels")) {
      if (non_empty_text(field(level, "displayIcon"))) return *field(level, "displayIcon");
    }
    // Reached when no source has a usable image. The skin's own icon is then empty, null or
    // missing, so the result is an empty text or null.
    return text_or_null(field(skin, "displayIcon"));
  }

  std::string skin_tier_uuid(const std::string& id) const {
    auto it = level_skin.find(id);
    return it == level_skin.end() ? "" : common::get_string(skins[it->second], "contentTierUuid");
  }

  std::optional<std::string> tier_name(const std::string& tier_uuid) const {
    auto it = tiers.find(tier_uuid);
    // An empty uuid stands for "no tier" and gives nullopt even if the map held an entry under an
    // empty key.
    if (tier_uuid.empty() || it == tiers.end()) return std::nullopt;
    return common::get_string(it->second, "displayName");
  }
};

std::string without_level(const std::string& name) {
  // Matches at the end of the name only, with or without brackets: "Foo Level 2" and "Foo (Level
  // 2)" both become "Foo", while "Level 2 Foo" stays as it is. It is static so that the pattern is
  // compiled once and not for each name.
  static const std::regex LEVEL(R"(\s*\(?Level \d+\)?$)");
  return std::regex_replace(name, LEVEL, "");
}

// The fallback price when a name is in neither exception table. A Premium gun costs 1775 and a
// Premium melee 2 * 1775 = 3550. A missing or unlisted tier gives 0.
int64_t price_by_rarity(const std::optional<std::string>& tier, bool melee) {
  static const std::map<std::string, int64_t> GUN = {{"Select Edition", 875},
                                                     {"Deluxe Edition", 1275},
                                                     {"Premium Edition", 1775},
                                                     {"Exclusive Edition", 2175},
                                                     {"Ultra Edition", 2475}};
  if (!tier || GUN.count(*tier) == 0) return 0;
  return GUN.at(*tier) * (melee ? 2 : 1);
}

std::optional<int64_t> listed_price(const std::string& name, bool melee) {
  // Guns and melee weapons have separate tables, so a name is looked up only in the one for its
  // kind. The names there are compared in full, so the caller has to remove the level suffix
  // first.
  for (const auto& entry : melee ? export_inventory::MELEE_PRICE_EXCEPTIONS_VP
                                 : export_inventory::GUN_PRICE_EXCEPTIONS_VP) {
    if (entry.name == name) return entry.vp;
  }
  return std::nullopt;
}

// Fixture that exports a snapshot and rebuilds the expected records from the same world files. The
// helpers that read those files need a started emulator, because they ask it for its address and
// for the player's id.
class SnapshotShop : public test_support::emulator_test {
 protected:
  // Filled by export_snapshot() in the order of the reports. A second export in the same test
  // would append to it.
  std::vector<std::string> progress_texts;

  json::object export_snapshot() {
    return export_inventory::build_snapshot(
        "eu", [this](const std::string& text) { progress_texts.push_back(text); });
  }

  // A world file as the emulator serves it (image links with the emulator's address).
  json::value world_json(const std::string& relative) const {
    std::string text = common::read_file(world / relative);
    const std::string base = server->http_base();
    // 8 is the length of "{{BASE}}". The search goes on behind the inserted address, so the new
    // text is not scanned again and the loop ends once the last placeholder is replaced.
    for (std::size_t at = text.find("{{BASE}}"); at != std::string::npos;
         at = text.find("{{BASE}}", at + base.size())) {
      text.replace(at, 8, base);
    }
    return common::parse_json(text);
  }

  std::map<std::string, json::value> by_uuid(const std::string& relative) const {
    std::map<std::string, json::value> out;
    const json::value list = world_json(relative);
    for (const auto& entry : common::get_array(list, "data")) {
      // If a uuid came twice, the later entry would replace the earlier one.
      out[common::get_string(entry, "uuid")] = entry;
    }
    return out;
  }

  std::string pd_file(const std::string& path) const { return "pd/eu/" + path + ".json"; }

  // The ids come in file order and repeated ids are kept. A caller that must count an id once puts
  // them into a set.
  std::vector<std::string> entitled(const char* type) const {
    std::vector<std::string> ids;
    const auto answer =
        world_json(pd_file("store/v1/entitlements/" + server->player().puuid + "/" + type));
    for (const auto& e : common::get_array(answer, "Entitlements")) {
      ids.push_back(common::get_string(e, "ItemID"));
    }
    return ids;
  }

  world_catalogue read_catalogue() const {
    world_catalogue c;
    c.tiers = by_uuid("catalogue/v1/contenttiers.json");
    c.skin_levels = by_uuid("catalogue/v1/weapons/skinlevels@de-DE.json");
    c.skins = world_json("catalogue/v1/weapons/skins@de-DE.json").at("data").as_array();
    for (std::size_t i = 0; i < c.skins.size(); ++i) {
      // An id may belong to a level or to a chroma, and both have to lead back to the skin, which
      // holds the images and the rarity.
      for (const char* list : {"levels", "chromas"}) {
        for (const auto& e : common::get_array(c.skins[i], list)) {
          c.level_skin[common::get_string(e, "uuid")] = i;
        }
      }
    }
    // The file without a language suffix is used here, because the melee weapon is recognised by
    // its English name. The displayed names come from the de-DE files.
    const json::value weapons = world_json("catalogue/v1/weapons.json");
    for (const auto& weapon : common::get_array(weapons, "data")) {
      if (common::get_string(weapon, "displayName") != "Melee") continue;
      for (const auto& skin : common::get_array(weapon, "skins")) {
        for (const char* list : {"levels", "chromas"}) {
          for (const auto& e : common::get_array(skin, list)) {
            c.melee_ids.insert(common::get_string(e, "uuid"));
          }
        }
      }
    }
    c.sprays = by_uuid("catalogue/v1/sprays@de-DE.json");
    c.cards = by_uuid("catalogue/v1/playercards@de-DE.json");
    c.titles = by_uuid("catalogue/v1/playertitles@de-DE.json");
    return c;
  }

  // The shop item of one offered skin level; nullopt when the catalogue lacks the level.
  static std::optional<json::object> shop_item(const world_catalogue& c, const std::string& id) {
    auto level = c.skin_levels.find(id);
    if (level == c.skin_levels.end()) return std::nullopt;
    // The skin's tier comes first; the level's own is used only when the skin is unknown or has
    // none.
    std::string tier_uuid = c.skin_tier_uuid(id);
    if (tier_uuid.empty()) tier_uuid = common::get_string(level->second, "contentTierUuid");
    const std::optional<std::string> tier = c.tier_name(tier_uuid);
    const bool melee = c.melee_ids.count(id) != 0;
    const std::string name = without_level(common::get_string(level->second, "displayName"));
    json::value icon = c.skin_image(id);
    // The level's images are a fallback. `icon` is tested again on each pass, so once a usable
    // link is found the next key cannot replace it.
    for (const char* key : {"displayIcon", "fullTransparentIcon"}) {
      if (!non_empty_text(icon.is_string() ? &icon : nullptr) &&
          non_empty_text(field(level->second, key))) {
        icon = *field(level->second, key);
      }
    }
    // skin_image() may hand back an empty text, and the record is expected to say null in that
    // case.
    if (icon.is_string() && icon.get_string().empty()) icon = nullptr;
    json::object item;
    item["id"] = id;
    item["name"] = name;
    item["icon"] = icon;
    // `tier` has a value only if tier_uuid was found in c.tiers, so the at() for the icon below
    // cannot throw. An unknown tier gives null for both the name and the icon.
    item["tier"] = tier ? json::value(json::string(*tier)) : json::value(nullptr);
    item["tier_icon"] =
        tier ? text_or_null(field(c.tiers.at(tier_uuid), "displayIcon")) : json::value(nullptr);
    // A price listed for the name wins over the price for its rarity. An item found by neither way
    // costs 0.
    item["price_vp"] = listed_price(name, melee).value_or(price_by_rarity(tier, melee));
    return item;
  }
};

TEST_F(SnapshotShop, RealisticWorldFillsShopWalletLoadoutAndProgress) {
  emulator::generate_world(world, 11, emulator::world_size::realistic);
  start_emulator();
  const json::object snapshot = export_snapshot();
  const json::value& profile = snapshot.at("profile");
  const std::string puuid = server->player().puuid;
  const world_catalogue cat = read_catalogue();

  // Wallet: VP and Radianite by their ids, the largest other balance as Kingdom Credits.
  json::object wallet{{"vp", 0}, {"radianite", 0}, {"kingdom_credits", 0}};
  int64_t credits = 0;
  const json::value wallet_answer = world_json(pd_file("store/v1/wallet/" + puuid));
  for (const auto& [currency, amount] : common::get_object(wallet_answer, "Balances")) {
    if (currency == VP) {
      wallet["vp"] = amount;
    } else if (currency == RADIANITE) {
      wallet["radianite"] = amount;
    } else if (amount.as_int64() > credits) {
      credits = amount.as_int64();
      wallet["kingdom_credits"] = amount;
    }
  }
  EXPECT_GT(credits, 0);
  EXPECT_TRUE(same_record(profile.at("wallet"), wallet));

  // Shop: every daily offer, then the Night Market with the store's prices.
  const json::value store = world_json(pd_file("store/v3/storefront/" + puuid));
  json::object shop;
  json::array daily;
  // Today's offers at the price the store asks, which is not always the rarity's (the world
  // makes at least one dearer).
  bool dearer_than_rarity = false;
  for (const auto& offer : common::get_array(store.at("SkinsPanelLayout"), "SingleItemOffers")) {
    auto item = shop_item(cat, std::string(offer.as_string()));
    if (!item) continue;
    for (const auto& store_offer :
         common::get_array(store.at("SkinsPanelLayout"), "SingleItemStoreOffers")) {
      if (common::get_string(store_offer.at("Rewards").at(0), "ItemID") != offer.as_string())
        continue;
      const json::value& cost = store_offer.at("Cost").at(VP);
      dearer_than_rarity = dearer_than_rarity || cost != item->at("price_vp");
      (*item)["price_vp"] = cost;
    }
    daily.push_back(*item);
  }
  EXPECT_TRUE(dearer_than_rarity);
  shop["items"] = daily;
  shop["reset_seconds"] =
      store.at("SkinsPanelLayout").at("SingleItemOffersRemainingDurationInSeconds");
  json::array night;
  bool melee_offered = false, discounted = false;
  for (const auto& entry : common::get_array(store.at("BonusStore"), "BonusStoreOffers")) {
    const json::value& offer = entry.at("Offer");
    const std::string id = common::get_string(offer.at("Rewards").at(0), "ItemID");
    auto item = shop_item(cat, id);
    if (!item) continue;
    const json::value original = common::get_object(offer, "Cost").contains(VP)
                                     ? offer.at("Cost").at(VP)
                                     : item->at("price_vp");
    (*item)["original_price_vp"] = original;
    (*item)["discounted_price_vp"] = common::get_object(entry, "DiscountCosts").contains(VP)
                                         ? entry.at("DiscountCosts").at(VP)
                                         : original;
    (*item)["discount_percent"] = entry.at("DiscountPercent");
    melee_offered = melee_offered || cat.melee_ids.count(id) != 0;
    discounted = discounted || (*item)["discounted_price_vp"].as_int64() < original.as_int64();
    night.push_back(*item);
  }
  shop["night_market"] = json::object{
      {"active", true},
      {"items", night},
      {"reset_seconds", store.at("BonusStore").at("BonusStoreRemainingDurationInSeconds")}};
  // The world must offer what the store front is about: four daily offers, a Night Market with
  // discounts and a melee skin among the offers.
  EXPECT_EQ(daily.size(), 4u);
  EXPECT_FALSE(night.empty());
  EXPECT_TRUE(melee_offered);
  EXPECT_TRUE(discounted);
  EXPECT_TRUE(same_record(snapshot.at("shop"), shop));

  // Loadout: the equipped level's own image before the skin's, unknown entries left out.
  const json::value loadout_answer =
      world_json(pd_file("personalization/v2/players/" + puuid + "/playerloadout"));
  json::array guns;
  for (const auto& gun : common::get_array(loadout_answer, "Guns")) {
    const std::string id = common::get_string(gun, "SkinLevelID");
    auto level = cat.skin_levels.find(id);
    if (level == cat.skin_levels.end()) continue;
    json::value icon = non_empty_text(field(level->second, "displayIcon"))
                           ? level->second.at("displayIcon")
                           : cat.skin_image(id);
    guns.push_back(
        json::object{{"name", without_level(common::get_string(level->second, "displayName"))},
                     {"icon", icon},
                     {"skin_id", id}});
  }
  json::array sprays;
  for (const auto& spray : common::get_array(loadout_answer, "Sprays")) {
    auto entry = cat.sprays.find(common::get_string(spray, "SprayID"));
    if (entry == cat.sprays.end()) continue;
    sprays.push_back(json::object{{"name", text_or_null(field(entry->second, "displayName"))},
                                  {"icon", text_or_null(field(entry->second, "displayIcon"))}});
  }
  const json::value& identity = loadout_answer.at("Identity");
  const json::value& card = cat.cards.at(common::get_string(identity, "PlayerCardID"));
  const json::value& title = cat.titles.at(common::get_string(identity, "PlayerTitleID"));
  const json::object loadout{{"guns", guns},
                             {"sprays", sprays},
                             {"card_name", card.at("displayName")},
                             {"card_icon", text_or_null(field(card, "displayIcon"))},
                             {"title_name", title.at("displayName")}};
  EXPECT_EQ(guns.size(), common::get_array(loadout_answer, "Guns").size());
  EXPECT_TRUE(same_record(profile.at("current_loadout"), loadout));

  // Collection: the sold skins of the catalogue against every owned level of a sold rarity.
  const std::set<std::string> paid = {"Select Edition", "Deluxe Edition", "Premium Edition",
                                      "Exclusive Edition", "Ultra Edition"};
  int64_t total_skins = 0, owned_skins = 0;
  for (const auto& skin : cat.skins) {
    auto tier = cat.tier_name(common::get_string(skin, "contentTierUuid"));
    if (tier && paid.count(*tier)) ++total_skins;
  }
  for (const std::string& id : entitled(SKIN_LEVEL_TYPE)) {
    auto tier = cat.tier_name(cat.skin_tier_uuid(id));
    if (cat.skin_levels.count(id) && tier && paid.count(*tier)) ++owned_skins;
  }
  EXPECT_GT(owned_skins, 0);
  EXPECT_TRUE(same_record(profile.at("collection_progress"),
                          json::object{{"owned", owned_skins}, {"total", total_skins}}));

  // Agents: the entitled ids together with the starters, each id once.
  std::set<std::string> agents;
  for (const std::string& id : entitled(AGENT_TYPE)) agents.insert(id);
  const std::size_t entitled_agents = agents.size();
  const json::value agent_list = world_json("catalogue/v1/agents.json");
  for (const auto& agent : common::get_array(agent_list, "data")) {
    const std::string name = common::get_string(agent, "displayName");
    if (name == "Brimstone" || name == "Jett" || name == "Phoenix" || name == "Sage" ||
        name == "Sova") {
      agents.insert(common::get_string(agent, "uuid"));
    }
  }
  EXPECT_LT(agents.size(), entitled_agents + 5) << "the world entitles a starter too";
  EXPECT_TRUE(same_record(
      profile.at("agent_progress"),
      json::object{{"owned", static_cast<int64_t>(agents.size())},
                   {"total", static_cast<int64_t>(common::get_array(agent_list, "data").size())}}));

  // The stages announce themselves in order; the store front is asked with an empty object, and
  // the skin list of the collection comes from the cache the skin data filled.
  auto at = [&](const std::string& text) {
    return std::find(progress_texts.begin(), progress_texts.end(), text) - progress_texts.begin();
  };
  const auto loadout_at = at("Lese aktuelles Setup (ausgeruestete Skins) aus...");
  EXPECT_LT(loadout_at, at("Lese aktuellen Shop aus..."));
  EXPECT_LT(at("Lese aktuellen Shop aus..."), at("Berechne Sammlungs-Fortschritt..."));
  EXPECT_LT(at("Berechne Sammlungs-Fortschritt..."),
            static_cast<std::ptrdiff_t>(progress_texts.size()));
  EXPECT_GT(loadout_at, at("Lade Basis-Skin-Daten (Ersatzbilder + korrekte Rarität)..."));
  EXPECT_EQ(requests_to("/catalogue/v1/weapons/skins?language=de-DE"), 1u);
  EXPECT_EQ(requests_to("/catalogue/v1/weapons/skinlevels?language=de-DE"), 1u);
  for (const auto& r : server->requests()) {
    if (r.method == "POST") {
      EXPECT_EQ(r.body, "{}") << r.path;
    }
  }
}

// Several services fail in one export. It still has to finish, with each failed record in its
// neutral form and the others filled.
TEST_F(SnapshotShop, FailedEnrichingReadsLeaveTheirNeutralRecords) {
  emulator::generate_world(world, 7, emulator::world_size::small);
  start_emulator();
  server->set_fault(emulator::fault::parse("GET /catalogue/v1/gear status=500"));
  server->set_fault(emulator::fault::parse("POST /pd/*/store/v3/storefront/* status=403"));
  server->set_fault(emulator::fault::parse("GET /pd/*/store/v1/wallet/* status=503"));
  // The pattern ends in the agent type, so the skins and other entitlements are still answered.
  server->set_fault(emulator::fault::parse(std::string("GET /pd/*/store/v1/entitlements/*/") +
                                           AGENT_TYPE + " status=500"));
  const json::object snapshot = export_snapshot();
  const json::value& profile = snapshot.at("profile");

  // Without the gear list the loadout is still named.
  EXPECT_GT(requests_to("/catalogue/v1/gear"), 0u);
  EXPECT_FALSE(common::get_array(profile.at("current_loadout"), "guns").empty());
  EXPECT_NE(common::get_string(profile.at("current_loadout"), "card_name"), "");

  // The refused store front: no offers, the status and the service's answer, no Night Market.
  const json::object& shop = snapshot.at("shop").as_object();
  std::vector<std::string> keys;
  for (const auto& member : shop) keys.emplace_back(member.key());
  // The list fixes the order of the members as well as their names, and the absence of
  // "night_market" with them.
  EXPECT_EQ(keys, (std::vector<std::string>{"items", "reset_seconds", "error"}));
  EXPECT_TRUE(shop.at("items").as_array().empty());
  EXPECT_EQ(shop.at("reset_seconds"), json::value(0));
  const std::string error = common::get_string(shop, "error");
  // The status comes first and the answer's JSON body follows after the dash. Only its opening
  // brace and the marker of the emulated fault are checked.
  EXPECT_EQ(error.rfind("HTTP 403 - {", 0), 0u) << error;
  EXPECT_NE(error.find("EMULATED_FAULT"), std::string::npos) << error;

  // An empty object and not three zeros, so an unread wallet can be told from an empty one.
  EXPECT_TRUE(test_support::json_equal(profile.at("wallet"), json::object()));

  // Without the entitled agents the starters of the catalogue still count.
  const json::value agent_list = world_json("catalogue/v1/agents.json");
  int64_t starters = 0;
  for (const auto& agent : common::get_array(agent_list, "data")) {
    const std::string name = common::get_string(agent, "displayName");
    // The assignment binds weakest, so the whole chain of comparisons is evaluated first and adds
    // 1 for a starter and 0 for another agent.
    starters += name == "Brimstone" || name == "Jett" || name == "Phoenix" || name == "Sage" ||
                name == "Sova";
  }
  EXPECT_GT(starters, 0);
  // The total still comes from the agent catalogue, which has no fault set; only the owned side is
  // reduced to the starters.
  EXPECT_TRUE(test_support::json_equal(
      profile.at("agent_progress"),
      json::object{{"owned", starters},
                   {"total", static_cast<int64_t>(common::get_array(agent_list, "data").size())}}));
}

// The exporter as a process: without the card list (and no cache of it) there is no snapshot.
TEST_F(SnapshotShop, MissingCardListEndsTheExportWithoutAFile) {
  emulator::generate_world(world, 7, emulator::world_size::small);
  const fs::path cwd = home.root.path() / "work";
  fs::create_directories(cwd);
  start_emulator();
  server->set_fault(emulator::fault::parse("GET /catalogue/v1/playercards status=500"));

  const test_support::program_result run =
      test_support::run_program("export_inventory", cwd, "eu\n");
  ASSERT_NE(run.exit_code, -1);
  EXPECT_NE(run.exit_code, 0);
  const std::string& out = run.out;
  const std::string& err = run.err;
  EXPECT_EQ(err.rfind("Unerwarteter Fehler: ", 0), 0u) << err;
  EXPECT_NE(err.find("/catalogue/v1/playercards"), std::string::npos) << err;
  // The owned cards were skipped with a warning; the loadout's read of the list ended the run.
  EXPECT_NE(out.find("  Warnung: Kategorie 'player_cards' konnte nicht abgeglichen werden ("),
            std::string::npos)
      << out;
  EXPECT_TRUE(common::ends_with(out, "Lese aktuelles Setup (ausgeruestete Skins) aus...\n")) << out;
  EXPECT_FALSE(fs::exists(cwd / "inventory_snapshot.json"));
}

}  // namespace
