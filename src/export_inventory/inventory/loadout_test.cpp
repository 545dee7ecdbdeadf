#include "export_inventory/inventory/loadout.h"

#include <gtest/gtest.h>

#include "common/json.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
using common::parse_json;
using test_support::json_equal;

// Each row serves one icon case: "vandal-3" has a base image that must lose to the level's own,
// "sheriff-2" one that must be used, and "knife-1" none at all. "classic-1" is left out on
// purpose, as a level this map does not know.
const skin_data_map SKIN_DATA = {
    {"vandal-3", {"vandal-base.png", "t-premium"}},
    {"sheriff-2", {"sheriff-base.png", "t-deluxe"}},
    {"knife-1", {std::nullopt, "t-premium"}},
};

// The literal needs the delimiter j because the text "(Level 2)" is followed by a quote, which
// would end a plain raw string. The names cover three endings to be cleaned off: "Level 3", the
// same in brackets, and a semicolon; "Classic" must stay as it is.
const json::object SKIN_LEVELS = parse_json(R"j({
  "vandal-3": {"uuid": "vandal-3", "displayName": "Prime-Vandal Level 3",
               "displayIcon": "vandal-3.png"},
  "sheriff-2": {"uuid": "sheriff-2", "displayName": "Sheriff \u2013 Arcane (Level 2)",
                "displayIcon": ""},
  "knife-1": {"uuid": "knife-1", "displayName": "Messer;"},
  "classic-1": {"uuid": "classic-1", "displayName": "Classic", "displayIcon": null}
})j")
                                     .as_object();

// "card-2" lacks the image member altogether, while "spray-2" below has it as null; both must come
// out as null.
const json::object CARDS = parse_json(R"({
  "card-1": {"uuid": "card-1", "displayName": "Karte", "displayIcon": "card.png"},
  "card-2": {"uuid": "card-2", "displayName": "Ohne Bild"}})")
                               .as_object();
const json::object TITLES =
    parse_json(R"({"title-1": {"uuid": "title-1", "displayName": "Ikone"}})").as_object();
const json::object SPRAYS = parse_json(R"({
  "spray-1": {"uuid": "spray-1", "displayName": "GG", "displayIcon": "gg.png"},
  "spray-2": {"uuid": "spray-2", "displayName": "Ohne Bild", "displayIcon": null}})")
                                .as_object();

// Parses the answer afresh on each call; the record owns its texts, so it may outlive the parsed
// answer.
json::object loadout_of(const char* answer) {
  return current_loadout_from(parse_json(answer), SKIN_LEVELS, SKIN_DATA, CARDS, TITLES, SPRAYS);
}

// Four of the six guns remain: "odin" has an unknown level and "ares" has none. The sprays keep
// the order of the answer, "spray-2" before "spray-1", not that of the catalogue, with the unknown
// one between them dropped.
TEST(CurrentLoadoutFrom, NamesEquippedGunsSpraysCardAndTitle) {
  EXPECT_TRUE(json_equal(loadout_of(R"({
    "Guns": [{"ID": "vandal", "SkinLevelID": "vandal-3"},
             {"ID": "odin", "SkinLevelID": "unknown-level"},
             {"ID": "sheriff", "SkinLevelID": "sheriff-2"},
             {"ID": "ares"},
             {"ID": "melee", "SkinLevelID": "knife-1"},
             {"ID": "classic", "SkinLevelID": "classic-1"}],
    "Sprays": [{"SprayID": "spray-2"}, {"SprayID": "unknown-spray"}, {"SprayID": "spray-1"}],
    "Identity": {"PlayerCardID": "card-1", "PlayerTitleID": "title-1"}})"),
                         parse_json(R"j({
    "guns": [
      {"name": "Prime-Vandal", "icon": "vandal-3.png", "skin_id": "vandal-3"},
      {"name": "Sheriff \u2013 Arcane", "icon": "sheriff-base.png", "skin_id": "sheriff-2"},
      {"name": "Messer", "icon": null, "skin_id": "knife-1"},
      {"name": "Classic", "icon": null, "skin_id": "classic-1"}],
    "sprays": [{"name": "Ohne Bild", "icon": null}, {"name": "GG", "icon": "gg.png"}],
    "card_name": "Karte", "card_icon": "card.png", "title_name": "Ikone"})j")));
}

TEST(CurrentLoadoutFrom, MissingPartsGiveEmptyListsAndNulls) {
  // The rows cover members that are absent, null or hold unknown ids. All five members are
  // expected in each result, and "card-2" shows that a card's name survives when its image is
  // missing.
  struct {
    const char* name;
    const char* answer;
    const char* loadout;
  } cases[] = {
      {"nothing equipped", R"({"Subject": "p"})",
       R"({"guns": [], "sprays": [], "card_name": null, "card_icon": null, "title_name": null})"},
      {"no Identity, no Sprays", R"({"Guns": [{"SkinLevelID": "vandal-3"}], "Identity": null})",
       R"({"guns": [{"name": "Prime-Vandal", "icon": "vandal-3.png", "skin_id": "vandal-3"}],
           "sprays": [], "card_name": null, "card_icon": null, "title_name": null})"},
      {"unknown card and title",
       R"({"Identity": {"PlayerCardID": "card-9", "PlayerTitleID": "title-9"}})",
       R"({"guns": [], "sprays": [], "card_name": null, "card_icon": null, "title_name": null})"},
      {"card without image, no title",
       R"({"Sprays": null, "Identity": {"PlayerCardID": "card-2"}})",
       R"({"guns": [], "sprays": [], "card_name": "Ohne Bild", "card_icon": null,
           "title_name": null})"},
  };
  for (const auto& c : cases) {
    // The row's name is printed on failure, since all rows share this one check.
    EXPECT_TRUE(json_equal(loadout_of(c.answer), parse_json(c.loadout))) << c.name;
  }
}

// The newer loadout lists sprays among its expressions; `Sprays`, where present, still decides.
TEST(CurrentLoadoutFrom, SpraysFromTheNewerExpressions) {
  struct row {
    const char* answer;
    const char* sprays;
  };
  const row rows[] = {
      {R"({"ActiveExpressions": [
          {"TypeID": "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475", "AssetID": "spray-1"},
          {"TypeID": "03a572de-4234-31ed-d344-ababa488f981", "AssetID": "spray-2"},
          {"TypeID": "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475", "AssetID": "unknown-spray"},
          {"AssetID": "spray-2"}, 7, null,
          {"TypeID": "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475", "AssetID": "spray-2"}]})",
       R"([{"name": "GG", "icon": "gg.png"}, {"name": "Ohne Bild", "icon": null}])"},
      {R"({"Sprays": [{"SprayID": "spray-2"}], "ActiveExpressions": [
          {"TypeID": "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475", "AssetID": "spray-1"}]})",
       R"([{"name": "Ohne Bild", "icon": null}])"},
      {R"({"Sprays": [], "ActiveExpressions": [
          {"TypeID": "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475", "AssetID": "spray-1"}]})",
       "[]"},
      {R"({"Sprays": null, "ActiveExpressions": [
          {"TypeID": "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475", "AssetID": "spray-1"}]})",
       R"([{"name": "GG", "icon": "gg.png"}])"},
      {R"({"ActiveExpressions": {"TypeID": "d5f120f8-ff8c-4aac-92ea-f2b5acbe9475"}})", "[]"},
  };
  for (const row& r : rows) {
    EXPECT_TRUE(json_equal(loadout_of(r.answer).at("sprays"), parse_json(r.sprays))) << r.answer;
  }
}

}  // namespace
}  // namespace export_inventory
