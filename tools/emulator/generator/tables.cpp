#include "emulator/generator/tables.h"

namespace emulator::world_gen {

// A weapon is referred to by its row number: write_loadout uses the catalogue's weapon values as
// indexes here. Inserting or moving a row therefore renumbers all rows after it.
const std::vector<weapon_def>& weapon_defs() {
  // The English name in the second column is a key as well as a text. The first column of
  // special_skin_defs uses the same spelling, and write_loadout looks for "Vandal" by it. Melee
  // must remain the last row, because melee_weapon_index depends on that.
  static const std::vector<weapon_def> DEFS = {
      {"29a0cfab-485b-f5d5-779a-b59f85e204a8", "Classic", "Classic", "Sidearm", 0, "Pistols",
       "Pistolen", 60, buy_class::eco, false},
      {"42da8ccc-40d5-affc-beec-15aa47b42eda", "Shorty", "Shorty", "Sidearm", 300, "Pistols",
       "Pistolen", 34, buy_class::eco, false},
      {"44d4e95c-4157-0037-81b2-17841bf2e8e3", "Frenzy", "Frenzy", "Sidearm", 450, "Pistols",
       "Pistolen", 40, buy_class::eco, false},
      {"1baa85b4-4c70-1284-64bb-6481dfc3bb4e", "Ghost", "Ghost", "Sidearm", 500, "Pistols",
       "Pistolen", 56, buy_class::eco, false},
      {"e336c6b8-418d-9340-d77f-7a9e4cfe0702", "Sheriff", "Sheriff", "Sidearm", 800, "Pistols",
       "Pistolen", 58, buy_class::eco, true},
      {"f7e1b454-4ad4-1063-ec0a-159e56b58941", "Stinger", "Stinger", "SMG", 1100, "SMGs", "MPs", 40,
       buy_class::semi, false},
      {"462080d1-4035-2937-7c09-27aa2a5c27a7", "Spectre", "Spectre", "SMG", 1600, "SMGs", "MPs", 56,
       buy_class::semi, false},
      {"910be174-449b-c412-ab22-d0873436b21b", "Bucky", "Bucky", "Shotgun", 850, "Shotguns",
       "Schrotflinten", 34, buy_class::semi, false},
      {"ec845bf4-4f79-ddda-a3da-0db3774b2794", "Judge", "Judge", "Shotgun", 1850, "Shotguns",
       "Schrotflinten", 40, buy_class::semi, false},
      {"ae3de142-4d85-2547-dd26-4e90bed35cf7", "Bulldog", "Bulldog", "Rifle", 2050, "Rifles",
       "Gewehre", 36, buy_class::semi, false},
      {"4ade7faa-4cf1-8376-95ef-39884480959b", "Guardian", "Guardian", "Rifle", 2250, "Rifles",
       "Gewehre", 40, buy_class::full, false},
      {"ee8e8d15-496b-07ac-e5f6-8fae5d4c7b1a", "Phantom", "Phantom", "Rifle", 2900, "Rifles",
       "Gewehre", 76, buy_class::full, false},
      {"9c82e19d-4575-0200-1a81-3eacf00cf872", "Vandal", "Vandal", "Rifle", 2900, "Rifles",
       "Gewehre", 82, buy_class::full, true},
      {"c4883e50-4494-202c-3ec3-6b8a9284f00b", "Marshal", "Marshal", "Sniper", 950, "Sniper Rifles",
       "Scharfschützengewehre", 38, buy_class::semi, false},
      {"5f0aaf7a-4289-3998-d5ff-eb9a5cf7ef5c", "Outlaw", "Outlaw", "Sniper", 2400, "Sniper Rifles",
       "Scharfschützengewehre", 20, buy_class::semi, false},
      {"a03b24d3-4319-996d-0f8c-94bbfba1dfc7", "Operator", "Operator", "Sniper", 4700,
       "Sniper Rifles", "Scharfschützengewehre", 50, buy_class::full, false},
      {"55d8a0f4-4274-ca67-fe2c-06ab45efdf58", "Ares", "Ares", "Heavy", 1600, "Heavy Weapons",
       "Schwere Waffen", 30, buy_class::semi, false},
      {"63e6c2b6-4a8e-869c-3d4c-e38355226584", "Odin", "Odin", "Heavy", 3200, "Heavy Weapons",
       "Schwere Waffen", 30, buy_class::full, false},
      {"2f59173c-4bed-b6c3-2191-dea9b58be9c7", "Melee", "Nahkampf", "Melee", 0, "", "", 140,
       buy_class::melee, true},
  };
  return DEFS;
}

// Takes the last row instead of searching for it; with the 19 rows above the result is 18. A
// weapon appended after Melee would be treated as the melee weapon, and the store would then sort
// its skins into the wrong pool.
size_t melee_weapon_index() { return weapon_defs().size() - 1; }

// The order matters: the number in each agent_defs row is a position in this table, so 0 is
// Duelist, 1 Initiator, 2 Controller and 3 Sentinel.
const std::vector<role_def>& role_defs() {
  static const std::vector<role_def> DEFS = {
      {"dbe8757e-9e92-4ed4-b39f-9dfc589691d4", "Duelist", "Duellant"},
      {"1b47567f-8f7b-444b-aae3-b0c634622d10", "Initiator", "Initiator"},
      {"4ee40330-ecdd-4f2f-98a8-eb1243428373", "Controller", "Controller"},
      {"5fc02f99-4091-4486-a531-98459a3e95e9", "Sentinel", "Wächter"},
  };
  return DEFS;
}

// An agent is tied to its role by number only. Jett has 0 and so is a Duelist, Sage has 3 and so
// is a Sentinel. A new agent needs a number from 0 to 3, as role_defs has four rows.
const std::vector<agent_def>& agent_defs() {
  // The rows follow neither name nor role, so an agent has to be found by identifier or name. The
  // last flag is set for Omen and Jett alone.
  static const std::vector<agent_def> DEFS = {
      {"dade69b4-4f5a-8528-247b-219e5a1facd6", "Fade", 1, false},
      {"5f8d3a7f-467b-97f3-062c-13acf203c006", "Breach", 1, false},
      {"cc8b64c8-4b25-4ff9-6e7f-37b4da43d235", "Deadlock", 3, false},
      {"f94c3b30-42be-e959-889c-5aa313dba261", "Raze", 0, false},
      {"22697a3d-45bf-8dd7-4fec-84a9e28c69d7", "Chamber", 3, false},
      {"601dbbe7-43ce-be57-2a40-4abd24953621", "KAY/O", 1, false},
      {"6f2a04ca-43e0-be17-7f36-b3908627744d", "Skye", 1, false},
      {"117ed9e3-49f3-6512-3ccf-0cada7e3823b", "Cypher", 3, false},
      {"320b2a48-4d9b-a075-30f1-1f93a9b638fa", "Sova", 1, false},
      {"1e58de9c-4950-5125-93e9-a0aee9f98746", "Killjoy", 3, false},
      {"95b78ed7-4637-86d9-7e41-71ba8c293152", "Harbor", 2, false},
      {"efba5359-4016-a1e5-7626-b1ae76895940", "Vyse", 3, false},
      {"707eab51-4836-f488-046a-cda6bf494859", "Viper", 2, false},
      {"eb93336a-449b-9c1b-0a54-a891f7921d69", "Phoenix", 0, false},
      {"41fb69c1-4189-7b37-f117-bcaf1e96f1bf", "Astra", 2, false},
      {"9f0d8ba9-4140-b941-57d3-a7ad57c6b417", "Brimstone", 2, false},
      {"0e38b510-41a8-5780-5e8f-568b2a4f2d6c", "Iso", 0, false},
      {"1dbf2edd-4729-0984-3115-daa5eed44993", "Clove", 2, false},
      {"bb2a4828-46eb-8cd1-e765-15848195d751", "Neon", 0, false},
      {"7f94d92c-4234-0a36-9646-3a87eb8b5c89", "Yoru", 0, false},
      {"569fdd95-4d10-43ab-ca70-79becc718b46", "Sage", 3, false},
      {"a3bfb853-43b2-7238-a4f1-ad90e9e46bcc", "Reyna", 0, false},
      {"8e253930-4c05-31dd-1b6c-968525494517", "Omen", 2, true},
      {"add6443a-41bd-e414-f6ad-e58d267f4e95", "Jett", 0, true},
      {"e370fa57-4757-3604-3648-499e1f642d3f", "Gekko", 1, false},
  };
  return DEFS;
}

// The asset path often differs from the name shown: Split lies under Bonsai and Haven under Triad.
// A map's path therefore cannot be formed from its name and has to be read from the row.
const std::vector<map_def>& map_defs() {
  // The rows are in order of asset path. The Range is the one row with false after the path, and
  // its numbers are all 0, so code that calculates with these numbers has to leave it out. In
  // every row the second number is the negative of the first.
  static const std::vector<map_def> DEFS = {
      {"7eaecc1b-4337-bbf6-6ab9-04b8f06b3319", "Ascent", "Ascent", "/Game/Maps/Ascent/Ascent", true,
       7e-05, -7e-05, 0.813895, 0.573242, 2, true},
      {"d960549e-485c-e861-8d71-aa9d1aed12a2", "Split", "Split", "/Game/Maps/Bonsai/Bonsai", true,
       7.8e-05, -7.8e-05, 0.842188, 0.697578, 2, false},
      {"b529448b-4d60-346e-e89e-00a4c527a405", "Fracture", "Fracture", "/Game/Maps/Canyon/Canyon",
       true, 7.8e-05, -7.8e-05, 0.556952, 1.155886, 2, false},
      {"2c9d57ec-4431-9c5e-2939-8f9ef6dd5cba", "Bind", "Bind", "/Game/Maps/Duality/Duality", true,
       5.9e-05, -5.9e-05, 0.576941, 0.967566, 2, true},
      {"2fb9a4fd-47b8-4e7d-a969-74b4046ebd53", "Breeze", "Breeze", "/Game/Maps/Foxtrot/Foxtrot",
       true, 7e-05, -7e-05, 0.465123, 0.833078, 2, false},
      {"224b0a95-48b9-f703-1bd8-67aca101a61f", "Abyss", "Abyss", "/Game/Maps/Infinity/Infinity",
       true, 8.1e-05, -8.1e-05, 0.5, 0.5, 2, false},
      {"2fe4ed3a-450a-948b-6d6b-e89a78e680a9", "Lotus", "Lotus", "/Game/Maps/Jam/Jam", true,
       7.2e-05, -7.2e-05, 0.454789, 0.917752, 3, false},
      {"92584fbe-486a-b1b2-9faa-39b0f486b498", "Sunset", "Sunset", "/Game/Maps/Juliett/Juliett",
       true, 7.8e-05, -7.8e-05, 0.5, 0.515625, 2, false},
      {"fd267378-4d1d-484f-ff52-77821ed10dc2", "Pearl", "Pearl", "/Game/Maps/Pitt/Pitt", true,
       7.8e-05, -7.8e-05, 0.480469, 0.916016, 2, false},
      {"e2ad5c54-4114-a870-9641-8ea21279579a", "Icebox", "Icebox", "/Game/Maps/Port/Port", true,
       7.2e-05, -7.2e-05, 0.460214, 0.304687, 2, false},
      {"ee613ee9-28b7-4beb-9666-08db13bb2244", "The Range", "Schießstand",
       "/Game/Maps/Poveglia/Range", false, 0, 0, 0, 0, 0, false},
      {"2bee0dc9-4ffe-519b-1cbd-7fbe763a6047", "Haven", "Haven", "/Game/Maps/Triad/Triad", true,
       7.5e-05, -7.5e-05, 1.09345, 0.642728, 3, false},
  };
  return DEFS;
}

// The rows are not in order of rank. The number before the colour gives the rank: Select 0, Deluxe
// 1, Premium 2, Exclusive 3, Ultra 4. Compare tiers by that field, as write_loadout does, and not
// by position, which would put Deluxe first and Select fourth.
const std::vector<content_tier_def>& content_tier_defs() {
  // The last number rises with the rank, from 875 for Select to 2475 for Ultra, so a new row has
  // to fit into both orders.
  static const std::vector<content_tier_def> DEFS = {
      {tier_kind::deluxe, "0cebb8be-46d7-c12a-d306-e9907bfc5a25", "Deluxe Edition", "Deluxe", 1,
       "009587ff", 1275},
      {tier_kind::exclusive, "e046854e-406c-37f4-6607-19a9ba8426fc", "Exclusive Edition",
       "Exclusive", 3, "f5955bff", 2175},
      {tier_kind::premium, "60bca009-4182-7998-dee7-b8a2558dc369", "Premium Edition", "Premium", 2,
       "d1548dff", 1775},
      {tier_kind::select, "12683d76-48d7-84a3-4e09-6985794f0445", "Select Edition", "Select", 0,
       "5a9fe1ff", 875},
      {tier_kind::ultra, "411e4a55-4e59-7757-41f0-86a53f101bb5", "Ultra Edition", "Ultra", 4,
       "fad663ff", 2475},
  };
  return DEFS;
}

// Searches by kind, since the row order carries no meaning. Kinds without a row, such as the
// `none` and `unknown` used in special_skin_defs, give null, so callers must check before reading
// the rank. The pointer refers to the static table and must not be freed.
const content_tier_def* find_tier(tier_kind kind) {
  for (const auto& t : content_tier_defs())
    if (t.kind == kind) return &t;
  return nullptr;
}

// Each row's position equals its tier number, from 0 to 27, so a tier can be used directly as an
// index.
const std::vector<competitive_tier_def>& competitive_tier_defs() {
  // The two unused rows, marked false, keep the positions aligned; without them IRON 1 would move
  // from 3 to 1. From 3 on, each division has three steps, so a tier is 3 + 3 * division + step:
  // ASCENDANT 1 is 3 + 3 * 6 + 0 = 21, and IMMORTAL 3, the peak write_rank assigns, is 3 + 3 * 7 +
  // 2 = 26. RADIANT has a single step.
  static const std::vector<competitive_tier_def> DEFS = {
      {0, "UNRANKED", "UNRANKED", "ffffffff", true},
      {1, "Unused1", "UNRANKED", "ffffffff", false},
      {2, "Unused2", "UNRANKED", "ffffffff", false},
      {3, "IRON 1", "IRON", "4f514fff", true},
      {4, "IRON 2", "IRON", "4f514fff", true},
      {5, "IRON 3", "IRON", "4f514fff", true},
      {6, "BRONZE 1", "BRONZE", "a5855dff", true},
      {7, "BRONZE 2", "BRONZE", "a5855dff", true},
      {8, "BRONZE 3", "BRONZE", "a5855dff", true},
      {9, "SILVER 1", "SILVER", "bbc2c2ff", true},
      {10, "SILVER 2", "SILVER", "bbc2c2ff", true},
      {11, "SILVER 3", "SILVER", "bbc2c2ff", true},
      {12, "GOLD 1", "GOLD", "eccf56ff", true},
      {13, "GOLD 2", "GOLD", "eccf56ff", true},
      {14, "GOLD 3", "GOLD", "eccf56ff", true},
      {15, "PLATINUM 1", "PLATINUM", "59a9b6ff", true},
      {16, "PLATINUM 2", "PLATINUM", "59a9b6ff", true},
      {17, "PLATINUM 3", "PLATINUM", "59a9b6ff", true},
      {18, "DIAMOND 1", "DIAMOND", "b489c4ff", true},
      {19, "DIAMOND 2", "DIAMOND", "b489c4ff", true},
      {20, "DIAMOND 3", "DIAMOND", "b489c4ff", true},
      {21, "ASCENDANT 1", "ASCENDANT", "6ae2afff", true},
      {22, "ASCENDANT 2", "ASCENDANT", "6ae2afff", true},
      {23, "ASCENDANT 3", "ASCENDANT", "6ae2afff", true},
      {24, "IMMORTAL 1", "IMMORTAL", "bb3d65ff", true},
      {25, "IMMORTAL 2", "IMMORTAL", "bb3d65ff", true},
      {26, "IMMORTAL 3", "IMMORTAL", "bb3d65ff", true},
      {27, "RADIANT", "RADIANT", "ffffaaff", true},
  };
  return DEFS;
}

const std::vector<competitive_tier_def>& legacy_competitive_tier_defs() {
  static const std::vector<competitive_tier_def> DEFS = [] {
    std::vector<competitive_tier_def> defs(competitive_tier_defs().begin(),
                                           competitive_tier_defs().begin() + 21);
    defs.push_back({21, "IMMORTAL 1", "IMMORTAL", "bb3d65ff", true});
    defs.push_back({22, "IMMORTAL 2", "IMMORTAL", "bb3d65ff", true});
    defs.push_back({23, "IMMORTAL 3", "IMMORTAL", "bb3d65ff", true});
    defs.push_back({24, "RADIANT", "RADIANT", "ffffaaff", true});
    return defs;
  }();
  return DEFS;
}

// The rows are not sorted by their last number (400, 1000, 650), so a search for the highest value
// below some limit has to look at all of them.
const std::vector<gear_def>& gear_defs() {
  static const std::vector<gear_def> DEFS = {
      {"4dec83d5-4902-9ab3-bed6-a7a390761157", "Light Armor", "Leichter Schild", 400},
      {"822bcab2-40a2-324e-c137-e09195ad7692", "Heavy Armor", "Schwerer Schild", 1000},
      {"b1b9086d-41bd-a516-5d29-e3b34a6f1644", "Regen Shield", "Regenerationsschild", 650},
  };
  return DEFS;
}

// Hand-picked skins with fixed properties, next to those made from the word lists. The first
// column must match an English name in weapon_defs. Several melee skins share the weapon "Melee",
// so weapon alone does not identify a row. Two rows use the tiers `none` and `unknown`, for which
// find_tier returns null. Punctuation counts as part of a name: "Sheriff – Arcane" has a long dash
// with spaces, "Prime-Vandal" a plain hyphen.
const std::vector<special_skin_def>& special_skin_defs() {
  // The German names are what the system prices by (it reads the catalogue in German), so the
  // exception skins carry German names that are spelled exactly as in its exception tables.
  static const std::vector<special_skin_def> DEFS = {
      {"Vandal", "Prime Vandal", "Prime-Vandal", tier_kind::premium, 4, 4, false, 4, 0, true},
      {"Sheriff", "Arcane Sheriff", "Sheriff – Arcane", tier_kind::exclusive, 4, 3, true, 2, 0,
       true},
      {"Melee", "Power Fist", "Power Fist", tier_kind::exclusive, 2, 1, false, 2, 5950, true},
      {"Melee", "Frostfang Knife", "Frostzahn-Messer", tier_kind::deluxe, 1, 3, false, 1, 0, true},
      {"Vandal", "Songsteel Vandal", "Liedstahl-Vandal", tier_kind::none, 1, 2, false, 1, 0, true},
      {"Sheriff", "Ironbloom Sheriff", "Eisenblüte-Sheriff", tier_kind::unknown, 1, 1, false, 1, 0,
       true},
      {"Melee", "Waveform", "Wellenschlag", tier_kind::ultra, 3, 4, false, 3, 5350, false},
      {"Melee", "Phaseguard Splitter", "Splitter – Phasenschutz", tier_kind::exclusive, 2, 2, false,
       1, 5350, false},
      {"Melee", "XERØFANG Knife", "XERØFANG Knife", tier_kind::exclusive, 2, 3, false, 2, 4350,
       false},
      {"Melee", "VCT LOCK//IN Misericórdia", "VCT LOCK//IN Misericórdia", tier_kind::ultra, 1, 1,
       false, 1, 5440, false},
      {"Melee", "Reaver Knife", "Reaver Knife", tier_kind::premium, 1, 4, false, 1, 0, false},
      {"Melee", "Elderflame Dagger", "Elderflame Dagger", tier_kind::ultra, 2, 4, false, 0, 4950,
       false},
      {"Melee", "Champions 2023 Kunai", "Champions 2023 Kunai", tier_kind::ultra, 3, 1, false, 3,
       5350, false},
      {"Melee", "Luxe Knife", "Luxe Knife", tier_kind::select, 1, 1, false, 1, 0, false},
      {"Vandal", "Reaver Vandal", "Plünderer-Vandal", tier_kind::premium, 4, 4, true, 4, 0, false},
      {"Phantom", "Oni Phantom", "Oni-Phantom", tier_kind::premium, 4, 4, false, 2, 0, false},
      {"Operator", "Elderflame Operator", "Elderflame-Operator", tier_kind::ultra, 4, 4, false, 0,
       0, false},
  };
  return DEFS;
}

// First halves of line names, in English and German. The German word has the form it takes at the
// front of a compound, which is why Sun is "Sonnen" and Sky is "Himmels", so it should not be
// shown as a word of its own.
const std::vector<word_pair>& line_heads() {
  // The 52 heads and 28 tails allow 1456 pairs. Some of them spell the name of a special skin's
  // line: Iron with bloom gives Ironbloom and "Eisenblüte", Frost with fang gives Frostfang and
  // "Frostzahn".
  static const std::vector<word_pair> WORDS = {
      {"Frost", "Frost"},     {"Ember", "Glut"},     {"Storm", "Sturm"},
      {"Shadow", "Schatten"}, {"Dream", "Traum"},    {"Moon", "Mond"},
      {"Sun", "Sonnen"},      {"Star", "Sternen"},   {"Iron", "Eisen"},
      {"Blood", "Blut"},      {"Fire", "Feuer"},     {"Ice", "Eis"},
      {"Thunder", "Donner"},  {"Night", "Nacht"},    {"Wind", "Wind"},
      {"Stone", "Stein"},     {"Dragon", "Drachen"}, {"Wolf", "Wolfs"},
      {"Gold", "Gold"},       {"Silver", "Silber"},  {"Glass", "Glas"},
      {"Sky", "Himmels"},     {"Sea", "Meeres"},     {"Forest", "Wald"},
      {"Flower", "Blumen"},   {"Bright", "Glanz"},   {"Spirit", "Geister"},
      {"Rust", "Rost"},       {"Neon", "Neon"},      {"Crystal", "Kristall"},
      {"Cloud", "Wolken"},    {"Rain", "Regen"},     {"Snow", "Schnee"},
      {"Winter", "Winter"},   {"Summer", "Sommer"},  {"Spring", "Frühlings"},
      {"Autumn", "Herbst"},   {"Heart", "Herz"},     {"Bone", "Knochen"},
      {"Steel", "Stahl"},     {"Light", "Licht"},    {"Dawn", "Morgen"},
      {"Dusk", "Dämmer"},     {"Mist", "Nebel"},     {"Lotus", "Lotus"},
      {"Tiger", "Tiger"},     {"Raven", "Raben"},    {"Fox", "Fuchs"},
      {"Bear", "Bären"},      {"Lion", "Löwen"},     {"Snake", "Schlangen"},
      {"Glow", "Glüh"},
  };
  return WORDS;
}

// Second halves of line names. Both languages are in lower case, although German nouns otherwise
// take a capital, because the word ends a compound: Moon with "light" gives Moonlight and
// "Mondlicht".
const std::vector<word_pair>& line_tails() {
  // Storm, fire, heart and light occur among the heads as well, so a free choice of both halves
  // can double a word. The German side can double where the English does not: Shadow with shade
  // gives "Schattenschatten".
  static const std::vector<word_pair> WORDS = {
      {"fall", "fall"},       {"storm", "sturm"},    {"fang", "zahn"},      {"fire", "feuer"},
      {"heart", "herz"},      {"song", "lied"},      {"wing", "flügel"},    {"light", "licht"},
      {"breaker", "brecher"}, {"walker", "läufer"},  {"forge", "schmiede"}, {"guard", "wächter"},
      {"bloom", "blüte"},     {"shade", "schatten"}, {"crown", "krone"},    {"spark", "funke"},
      {"shard", "splitter"},  {"bane", "fluch"},     {"runner", "renner"},  {"hunter", "jäger"},
      {"keeper", "hüter"},    {"rider", "reiter"},   {"dancer", "tänzer"},  {"caller", "rufer"},
      {"weaver", "weber"},    {"smith", "schmied"},  {"veil", "schleier"},  {"gate", "tor"},
  };
  return WORDS;
}

// These are whole words with a capital in both languages, unlike the line tails, because they
// stand as a separate word or after a hyphen, as in "Frostzahn-Messer".
const std::vector<word_pair>& melee_kinds() {
  // "Butterfly Knife" is two words in English and one in German, and it ends in another entry,
  // "Knife". A test for the ending "Knife" therefore matches both kinds.
  static const std::vector<word_pair> WORDS = {
      {"Knife", "Messer"},      {"Axe", "Axt"},
      {"Dagger", "Dolch"},      {"Sword", "Schwert"},
      {"Karambit", "Karambit"}, {"Blade", "Klinge"},
      {"Hammer", "Hammer"},     {"Fan", "Fächer"},
      {"Kunai", "Kunai"},       {"Butterfly Knife", "Butterflymesser"},
      {"Mace", "Streitkolben"}, {"Scythe", "Sense"},
      {"Staff", "Stab"},        {"Gauntlet", "Panzerhandschuh"},
  };
  return WORDS;
}

// The German colours are in their basic form without an ending, so they fit beside a name but not
// before a noun. Gold and Orange are the same in both languages, so the two names of a chroma may
// be equal.
const std::vector<word_pair>& chroma_colours() {
  static const std::vector<word_pair> WORDS = {
      {"Red", "Rot"},    {"Blue", "Blau"},     {"Green", "Grün"},  {"Gold", "Gold"},
      {"White", "Weiß"}, {"Black", "Schwarz"}, {"Purple", "Lila"}, {"Orange", "Orange"},
  };
  return WORDS;
}

// Plain strings and not word pairs, since a player's name is the same in every language. The views
// refer to string literals, which live as long as the program.
const std::vector<std::string_view>& name_heads() {
  // With UTF-8 each umlaut takes two bytes, so size() counts more than the visible letters:
  // "Bärchen" has 7 letters but 8 bytes. Cutting a name at a byte position could split a letter.
  static const std::vector<std::string_view> WORDS = {
      "Shadow", "Blitz", "Nudel",  "Käse",    "Pixel",  "Fuchs",   "Nova",    "Kaiser",    "Mausi",
      "Brezel", "Turbo", "Lumen",  "Wölfi",   "Krümel", "Vortex",  "Zephyr",  "Sprout",    "Moritz",
      "Luna",   "Tilt",  "Frosti", "Bärchen", "Echo",   "Karma",   "Raketen", "Schnitzel", "Ghosty",
      "Onyx",   "Quark", "Viper",  "Mokka",   "Flux",   "Strudel", "Jäger",   "Nebel",     "Ruby",
  };
  return WORDS;
}

// Endings for the name heads. The longest is "Queen" with 5 characters and the longest head is
// "Schnitzel" with 9, so a head and a tail together have at most 14.
const std::vector<std::string_view>& name_tails() {
  static const std::vector<std::string_view> WORDS = {
      "",    "",     "TV",   "Main", "XD", "Pro",  "King", "Queen", "fps", "_GG",
      "boy", "girl", "Lord", "one",  "99", "2004", "x",    "ttv",   "Fan", "Aim",
  };
  return WORDS;
}

// Tags are text even where they look like numbers: "0815" would lose its leading zero as an
// integer. Each has three or four characters. With only twelve to choose from, tags repeat in any
// larger group of players, so a tag alone does not identify one.
const std::vector<std::string_view>& tag_lines() {
  static const std::vector<std::string_view> WORDS = {
      "EUW", "GER", "0815", "1337", "DACH", "4711", "777", "EUNE", "2212", "AUT", "CH1", "NRW",
  };
  return WORDS;
}

}  // namespace emulator::world_gen
