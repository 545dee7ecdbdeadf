#include "emulator/generator/catalogue.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <set>

#include "emulator/generator/prng.h"

namespace emulator::world_gen {

namespace json = boost::json;

namespace {

// Indexed by level, counted from zero. The empty first entry is the base level, which level_json
// writes as null.
constexpr std::string_view LEVEL_ITEMS[] = {
    "", "EEquippableSkinLevelItem::VFX", "EEquippableSkinLevelItem::Animation",
    "EEquippableSkinLevelItem::Finisher", "EEquippableSkinLevelItem::KillBanner"};

// A name that is not found gives defs.size(), one past the last valid index.
size_t weapon_by_name(std::string_view name) {
  const auto& defs = weapon_defs();
  for (size_t i = 0; i < defs.size(); ++i)
    if (defs[i].name_en == name) return i;
  return defs.size();
}

// No tier gives an empty id, which skin_json writes as null. The unknown tier gets the catalogue's
// random id, which write_tier_lists does not list. Any other kind must be known to find_tier,
// because its result is dereferenced.
std::string tier_uuid_for(tier_kind kind, const catalogue& cat) {
  if (kind == tier_kind::none) return {};
  if (kind == tier_kind::unknown) return cat.unknown_tier_uuid;
  return std::string(find_tier(kind)->uuid);
}

// Levels and chromas with the names the catalogue gives them: the first level and chroma carry
// the skin's own name, upgrades the level suffix, variants the colour in brackets on a new line.
void add_levels_and_chromas(skin_entry& skin, int levels, int chromas, bool bracket_levels,
                            prng& rng, bool detailed_icons) {
  const auto& colours = chroma_colours();
  for (int i = 0; i < levels; ++i) {
    skin_level level;
    level.uuid = rng.uuid();
    if (i == 0) {
      level.name = skin.name;
    } else {
      // Levels are numbered from one in names, so i=1 gives "Level 2", or "(Level 2)" in brackets.
      // The suffix is the same in both languages.
      const std::string n = std::to_string(i + 1);
      const std::string suffix = bracket_levels ? " (Level " + n + ")" : " Level " + n;
      level.name = {skin.name.en + suffix, skin.name.de + suffix};
    }
    // The index is capped at 4, so a sixth or later level repeats the last entry instead of
    // reading past the array.
    level.level_item = LEVEL_ITEMS[std::min<size_t>(static_cast<size_t>(i), 4)];
    // The plain mode gives the first level its icon without a draw, so detailed_icons also changes
    // how many random numbers a skin uses.
    level.has_icon = i == 0 ? (detailed_icons ? rng.chance(0.8) : true) : rng.chance(0.15);
    skin.levels.push_back(std::move(level));
  }
  // One random start and then consecutive colours keep a skin's variants distinct while there are
  // at least as many colours as variants. With a start of 3, variants 1 and 2 take colours 4 and
  // 5, wrapping round at the end of the list. The draw is made even when the skin has a single
  // chroma.
  const size_t colour_start = rng.index(colours.size());
  for (int i = 0; i < chromas; ++i) {
    skin_chroma chroma;
    chroma.uuid = rng.uuid();
    if (i == 0) {
      chroma.name = skin.name;
    } else {
      const auto& colour = colours[(colour_start + static_cast<size_t>(i)) % colours.size()];
      const std::string n = std::to_string(i);
      chroma.name = {skin.name.en + "\n(Variant " + n + " " + std::string(colour.en) + ")",
                     skin.name.de + "\n(Variante " + n + " " + std::string(colour.de) + ")"};
      chroma.has_swatch = true;
    }
    // Variants are given an icon, while the base chroma gets one half the time in detailed mode
    // and otherwise none.
    chroma.has_icon = i == 0 ? (detailed_icons ? rng.chance(0.5) : false) : true;
    chroma.has_render = detailed_icons ? rng.chance(0.95) : true;
    skin.chromas.push_back(std::move(chroma));
  }
}

// Unique compound names ("Frostfang" / "Frostzahn") for skin lines and accessories.
class line_names {
 public:
  explicit line_names(prng& rng) : rng_(rng) {}
  named next() {
    const auto& heads = line_heads();
    const auto& tails = line_tails();
    // Draws again until the English name is new. The loop needs an unused pair of head and tail to
    // finish, so the word lists must offer more combinations than the names requested.
    for (;;) {
      const auto& h = heads[rng_.index(heads.size())];
      const auto& t = tails[rng_.index(tails.size())];
      std::string en = std::string(h.en) + std::string(t.en);
      // The insert both tests for the name and marks it as taken, so no separate lookup is needed.
      // Only the English form is checked; the German one is built from the same two picks.
      if (!used_.insert(en).second) continue;
      return {std::move(en), std::string(h.de) + std::string(t.de)};
    }
  }
  // Marks a fixed name as taken so no generated line repeats it.
  void reserve(const std::string& en) { used_.insert(en); }

 private:
  // Held by reference, so names draw from the caller's sequence and the generator must outlive
  // this object.
  prng& rng_;
  std::set<std::string> used_;
};

void build_skins(catalogue& cat, const world_params& params, prng& rng, line_names& names) {
  const auto& weapons = weapon_defs();
  // Standard skins: every weapon has one, without a tier, as its default skin.
  for (size_t w : cat.weapons) {
    skin_entry skin;
    skin.uuid = rng.uuid();
    // Standard skins share this one theme, whereas each fixed skin below gets its own and a
    // generated line shares one among its skins.
    skin.theme_uuid = "5a629df4-4765-0214-bd40-fbb96542941f";
    skin.weapon = w;
    skin.standard = true;
    if (w == melee_weapon_index())
      skin.name = {"Melee", "Nahkampf"};
    else
      skin.name = {"Standard " + std::string(weapons[w].name_en),
                   "Standard-" + std::string(weapons[w].name_de)};
    skin.has_icon = true;
    add_levels_and_chromas(skin, 1, 1, false, rng, false);
    skin.levels[0].has_icon = true;
    skin.chromas[0].has_icon = false;
    cat.skins.push_back(std::move(skin));
  }
  // The fixed skins that the price rules and the name cleaning are tested with.
  for (const auto& def : special_skin_defs()) {
    // The small world keeps only the marked skins. A skipped one draws no random numbers, so the
    // two sizes differ from here on even with the same seed.
    if (params.small && !def.in_small) continue;
    skin_entry skin;
    skin.uuid = rng.uuid();
    skin.theme_uuid = rng.uuid();
    skin.weapon = weapon_by_name(def.weapon);
    skin.name = {std::string(def.name_en), std::string(def.name_de)};
    skin.tier = def.tier;
    skin.tier_uuid = tier_uuid_for(def.tier, cat);
    skin.has_icon = true;
    skin.special = true;
    skin.special_owned_levels = def.owned_levels;
    const content_tier_def* tier = find_tier(def.tier);
    const bool melee = skin.weapon == melee_weapon_index();
    // A price in the definition wins. Otherwise the tier's price applies, doubled for melee: a
    // tier price of 1000 would give 2000. Without a tier entry the price is 0.
    skin.store_price = def.store_price != 0 ? def.store_price
                       : tier != nullptr    ? tier->vp_price * (melee ? 2 : 1)
                                            : 0;
    // Must happen before the generated lines below ask for names, because next() avoids only names
    // that are already taken.
    names.reserve(skin.name.en);
    add_levels_and_chromas(skin, def.levels, def.chromas, def.bracket_levels, rng, true);
    cat.skins.push_back(std::move(skin));
  }
  // Generated lines: a name, a rarity and three to five weapons each, a melee skin often among
  // them, as the store's bundles have.
  std::vector<double> weights;
  // Runs parallel to cat.weapons, so a weighted pick is a position in that list and has to be
  // translated into a weapon index.
  for (size_t w : cat.weapons) weights.push_back(weapons[w].skin_weight);
  const std::vector<tier_kind> line_tiers = {tier_kind::select,  tier_kind::deluxe,
                                             tier_kind::premium, tier_kind::exclusive,
                                             tier_kind::ultra,   tier_kind::none};
  // Parallel to line_tiers, so the two lists must keep the same order and length. The weights add
  // up to 100, which makes each a percentage: 34 in 100 lines are premium on average.
  const std::vector<double> tier_weights = {14, 26, 34, 14, 4, 8};
  const auto& melee_words = melee_kinds();
  int made = 0;
  // Counts skins, not lines, so the last line can stop short of its three to five weapons once the
  // target is reached.
  while (made < params.generated_skins) {
    const named line = names.next();
    // Stored before its skins are made, since each skin records its line as the last index of
    // cat.lines.
    cat.lines.push_back(line);
    tier_kind tier = line_tiers[rng.weighted(tier_weights)];
    // The small world's one line is sold in the store, so its store front has offers.
    if (params.small && tier == tier_kind::none) tier = tier_kind::premium;
    const std::string theme = rng.uuid();
    // A fresh copy for each line, because the picks below set weights to zero and the next line
    // may use the same weapons again.
    std::vector<double> w = weights;
    const int count = static_cast<int>(rng.between(3, 5));
    for (int k = 0; k < count && made < params.generated_skins; ++k) {
      // Stops the line early when no weapon has any weight left, which can happen in a small world
      // with fewer weapons than the count drawn. A pick from weights that are all zero would have
      // no valid result.
      double left = 0;
      for (double x : w) left += x;
      if (left <= 0) break;
      const size_t pick = rng.weighted(w);
      w[pick] = 0;  // one skin per weapon and line
      // Turns the position in the weighted list into an index into weapon_defs.
      const size_t weapon = cat.weapons[pick];
      const bool melee = weapon == melee_weapon_index();
      skin_entry skin;
      skin.uuid = rng.uuid();
      skin.theme_uuid = theme;
      skin.line = static_cast<int>(cat.lines.size()) - 1;
      skin.weapon = weapon;
      if (melee) {
        const auto& kind = melee_words[rng.index(melee_words.size())];
        // A melee skin takes a random kind of weapon as its second word instead of the weapon's
        // own name. German names join the two parts with a hyphen.
        skin.name = {line.en + " " + std::string(kind.en), line.de + "-" + std::string(kind.de)};
      } else {
        skin.name = {line.en + " " + std::string(weapons[weapon].name_en),
                     line.de + "-" + std::string(weapons[weapon].name_de)};
      }
      skin.tier = tier;
      skin.tier_uuid = tier_uuid_for(tier, cat);
      skin.has_icon = rng.chance(0.9);
      const content_tier_def* tier_def = find_tier(tier);
      skin.store_price = tier_def != nullptr ? tier_def->vp_price * (melee ? 2 : 1) : 0;
      // The select tier keeps these values: one level and one chroma.
      int levels = 1, chromas = 1;
      switch (tier) {
        case tier_kind::select:
          break;
        case tier_kind::deluxe:
          levels = static_cast<int>(rng.between(1, 2));
          chromas = static_cast<int>(rng.between(1, 3));
          break;
        case tier_kind::premium:
          // Melee skins get fewer levels than guns of the same tier: two against four here, and
          // two to three against four to five in the tiers below.
          levels = melee ? 2 : 4;
          chromas = 4;
          break;
        case tier_kind::exclusive:
        case tier_kind::ultra:
          levels =
              melee ? static_cast<int>(rng.between(2, 3)) : static_cast<int>(rng.between(4, 5));
          chromas = 4;
          break;
        default:
          // Of the tiers a line can draw, only the one without a rarity arrives here. It keeps a
          // single level but may have variants.
          chromas = static_cast<int>(rng.between(1, 3));
          break;
      }
      add_levels_and_chromas(skin, levels, chromas, false, rng, true);
      cat.skins.push_back(std::move(skin));
      ++made;
    }
  }
}

// Buddies, sprays, cards and titles: the skin lines' names first (a line's bundle has one of
// each), then new names.
std::vector<accessory> build_accessories(int count, std::string_view en_pattern,
                                         std::string_view de_pattern, catalogue& cat, prng& rng,
                                         line_names& names) {
  std::vector<accessory> out;
  for (int i = 0; i < count; ++i) {
    // i grows by one and so does the list, so one new name is enough to make index i valid. New
    // lines are only appended, which keeps the line indexes stored in skins correct, and later
    // accessory kinds reuse the lines added for earlier ones.
    if (static_cast<size_t>(i) >= cat.lines.size()) cat.lines.push_back(names.next());
    const named& line = cat.lines[static_cast<size_t>(i)];
    accessory item;
    item.uuid = rng.uuid();
    // The pattern must contain "{}": without it, find returns npos and replace throws
    // std::out_of_range. For example, "{} Buddy" with "Frostfang" becomes "Frostfang Buddy".
    auto fill = [](std::string_view pattern, const std::string& word) {
      std::string s(pattern);
      s.replace(s.find("{}"), 2, word);
      return s;
    };
    item.name = {fill(en_pattern, line.en), fill(de_pattern, line.de)};
    // Keeps the bare line name beside the full one; the titles list writes it as the text of the
    // title.
    item.text = line;
    item.has_icon = true;
    out.push_back(std::move(item));
  }
  return out;
}

// Every catalogue file has this outer shape, so a reader finds the payload under "data" beside a
// status of 200.
json::object envelope(json::value data) {
  json::object o;
  o["status"] = 200;
  o["data"] = std::move(data);
  return o;
}

// The result points into n, so it is valid only while that name lives and is unchanged.
std::string_view pick_lang(const named& n, bool de) { return de ? n.de : n.en; }

json::object level_json(const skin_level& level, bool de) {
  json::object o;
  o["uuid"] = level.uuid;
  o["displayName"] = pick_lang(level.name, de);
  // An empty item is written as null rather than as an empty string.
  if (level.level_item.empty())
    o["levelItem"] = nullptr;
  else
    o["levelItem"] = level.level_item;
  o["displayIcon"] = image_or_null(level.has_icon, "skin-levels", level.uuid);
  return o;
}

json::object chroma_json(const skin_chroma& chroma, bool de) {
  json::object o;
  o["uuid"] = chroma.uuid;
  o["displayName"] = pick_lang(chroma.name, de);
  o["displayIcon"] = image_or_null(chroma.has_icon, "skin-chromas", chroma.uuid);
  o["fullRender"] = image_or_null(chroma.has_render, "skin-chromas-full", chroma.uuid);
  o["swatch"] = image_or_null(chroma.has_swatch, "skin-chromas-swatch", chroma.uuid);
  return o;
}

// Nests the full level and chroma objects. The same two helpers also fill the separate flat lists,
// so an item looks the same wherever it appears.
json::object skin_json(const skin_entry& skin, bool de) {
  json::object o;
  o["uuid"] = skin.uuid;
  o["displayName"] = pick_lang(skin.name, de);
  o["themeUuid"] = skin.theme_uuid;
  if (skin.tier_uuid.empty())
    o["contentTierUuid"] = nullptr;
  else
    o["contentTierUuid"] = skin.tier_uuid;
  o["displayIcon"] = image_or_null(skin.has_icon, "skins", skin.uuid);
  json::array chromas;
  for (const auto& c : skin.chromas) chromas.push_back(chroma_json(c, de));
  o["chromas"] = std::move(chromas);
  json::array levels;
  for (const auto& l : skin.levels) levels.push_back(level_json(l, de));
  o["levels"] = std::move(levels);
  return o;
}

// The German file differs only by a suffix before the extension: "v1/sprays" becomes
// "catalogue/v1/sprays.json" in English and "catalogue/v1/sprays@de-DE.json" in German.
void write_lang(const world_files& files, std::string_view path, bool de, json::value data) {
  std::string rel = "catalogue/";
  rel += path;
  if (de) rel += "@de-DE";
  rel += ".json";
  files.write(rel, envelope(std::move(data)), true);
}

void write_skin_lists(const catalogue& cat, const world_files& files) {
  const auto& weapons = weapon_defs();
  for (bool de : {false, true}) {
    // Keeps each skin's object at the same index as in cat.skins, so the weapon list below can
    // copy it instead of building it again.
    std::vector<json::object> skin_objects;
    skin_objects.reserve(cat.skins.size());
    json::array skins, levels, chromas;
    for (const auto& skin : cat.skins) {
      skin_objects.push_back(skin_json(skin, de));
      skins.push_back(skin_objects.back());
      for (const auto& l : skin.levels) levels.push_back(level_json(l, de));
      for (const auto& c : skin.chromas) chromas.push_back(chroma_json(c, de));
    }
    write_lang(files, "v1/weapons/skins", de, std::move(skins));
    write_lang(files, "v1/weapons/skinlevels", de, std::move(levels));
    write_lang(files, "v1/weapons/skinchromas", de, std::move(chromas));

    json::array weapon_list;
    for (size_t w : cat.weapons) {
      const weapon_def& def = weapons[w];
      json::object o;
      o["uuid"] = def.uuid;
      o["displayName"] = de ? def.name_de : def.name_en;
      o["category"] = "EEquippableCategory::" + std::string(def.category);
      // Relies on build_skins having made a standard skin for each weapon in cat.weapons. It is
      // looked up by weapon because the skins have been shuffled.
      o["defaultSkinUuid"] = cat.skins[cat.standard_skin(w)].uuid;
      o["displayIcon"] = image_link("weapons", def.uuid);
      o["killStreamIcon"] = image_link("weapons-killstream", def.uuid);
      // The melee weapon gets null here, so a reader must not expect a cost for every weapon.
      if (w == melee_weapon_index()) {
        o["shopData"] = nullptr;
      } else {
        json::object shop;
        shop["cost"] = def.cost;
        shop["category"] = def.shop_category;
        shop["categoryText"] = de ? def.shop_category_de : def.shop_category;
        o["shopData"] = std::move(shop);
      }
      json::array weapon_skins;
      // Goes through all skins for each weapon, since the shuffled list has no grouping. The
      // weapon's standard skin is included, so its default id also appears among its skins.
      for (size_t i = 0; i < cat.skins.size(); ++i)
        if (cat.skins[i].weapon == w) weapon_skins.push_back(skin_objects[i]);
      o["skins"] = std::move(weapon_skins);
      weapon_list.push_back(std::move(o));
    }
    write_lang(files, "v1/weapons", de, std::move(weapon_list));
  }
}

void write_accessory_lists(const catalogue& cat, const world_files& files) {
  // The outer loop writes one full set of files per language. Ids come from the catalogue in both
  // passes, so entries can be matched across languages.
  for (bool de : {false, true}) {
    json::array buddies;
    for (const auto& b : cat.buddies) {
      json::object o;
      o["uuid"] = b.uuid;
      o["charmLevel"] = 1;
      o["hideIfNotOwned"] = false;
      o["displayName"] = pick_lang(b.name, de);
      o["displayIcon"] = image_or_null(b.has_icon, "buddies", b.uuid);
      // The member is left out when there is no tier, unlike in skins, where it is present as
      // null.
      if (!b.tier_uuid.empty()) o["contentTierUuid"] = b.tier_uuid;
      buddies.push_back(std::move(o));
    }
    write_lang(files, "v1/buddies/levels", de, std::move(buddies));

    json::array sprays;
    for (const auto& s : cat.sprays) {
      json::object o;
      o["uuid"] = s.uuid;
      o["displayName"] = pick_lang(s.name, de);
      o["category"] = nullptr;
      o["isNullSpray"] = false;
      o["hideIfNotOwned"] = false;
      o["displayIcon"] = image_or_null(s.has_icon, "sprays", s.uuid);
      o["fullIcon"] = image_link("sprays-full", s.uuid);
      o["fullTransparentIcon"] = image_link("sprays-transparent", s.uuid);
      if (!s.tier_uuid.empty()) o["contentTierUuid"] = s.tier_uuid;
      json::object level;
      // The nested level has its own id, line_uuid, distinct from the id of the spray. The level's
      // icon is linked under that id too.
      level["uuid"] = s.line_uuid;
      level["sprayLevel"] = 1;
      level["displayName"] = pick_lang(s.name, de);
      level["displayIcon"] = image_link("spray-levels", s.line_uuid);
      o["levels"] = json::array{std::move(level)};
      sprays.push_back(std::move(o));
    }
    write_lang(files, "v1/sprays", de, std::move(sprays));

    json::array cards;
    for (const auto& c : cat.cards) {
      json::object o;
      o["uuid"] = c.uuid;
      o["displayName"] = pick_lang(c.name, de);
      o["isHiddenIfNotOwned"] = false;
      o["themeUuid"] = nullptr;
      o["displayIcon"] = image_or_null(c.has_icon, "playercards", c.uuid);
      o["smallArt"] = image_link("playercards-small", c.uuid);
      o["wideArt"] = image_link("playercards-wide", c.uuid);
      o["largeArt"] = image_link("playercards-large", c.uuid);
      if (!c.tier_uuid.empty()) o["contentTierUuid"] = c.tier_uuid;
      cards.push_back(std::move(o));
    }
    write_lang(files, "v1/playercards", de, std::move(cards));

    json::array titles;
    for (const auto& t : cat.titles) {
      json::object o;
      o["uuid"] = t.uuid;
      o["displayName"] = pick_lang(t.name, de);
      // The display name is the filled pattern, such as "Frostfang Title", while this is just
      // "Frostfang".
      o["titleText"] = pick_lang(t.text, de);
      o["isHiddenIfNotOwned"] = false;
      titles.push_back(std::move(o));
    }
    write_lang(files, "v1/playertitles", de, std::move(titles));
  }
}

void write_game_lists(const catalogue& cat, const world_files& files) {
  const auto& agents = agent_defs();
  const auto& roles = role_defs();
  const auto& maps = map_defs();
  for (bool de : {false, true}) {
    json::array agent_list;
    for (size_t a : cat.agents) {
      const agent_def& def = agents[a];
      // A role is stored in the agent's definition as an index into role_defs and written out in
      // full inside each agent.
      const role_def& role = roles[def.role];
      json::object r;
      r["uuid"] = role.uuid;
      r["displayName"] = de ? role.name_de : role.name_en;
      r["displayIcon"] = image_link("roles", role.uuid);
      json::object o;
      o["uuid"] = def.uuid;
      // Agent names have no translation, so both language files carry the same one.
      o["displayName"] = def.name;
      o["developerName"] = def.name;
      o["displayIcon"] = image_link("agents", def.uuid);
      o["displayIconSmall"] = image_link("agents-small", def.uuid);
      o["fullPortrait"] = image_link("agents-portrait", def.uuid);
      o["isPlayableCharacter"] = true;
      o["role"] = std::move(r);
      agent_list.push_back(std::move(o));
    }
    write_lang(files, "v1/agents", de, std::move(agent_list));

    json::array map_list;
    for (size_t m : cat.maps) {
      const map_def& def = maps[m];
      json::object o;
      o["uuid"] = def.uuid;
      o["displayName"] = de ? def.name_de : def.name_en;
      // Three sites give "A/B/C Sites", any other positive number gives "A/B Sites", and a map
      // without sites gets null. The text stays English in the German file.
      if (def.sites > 0)
        o["tacticalDescription"] = def.sites == 3 ? "A/B/C Sites" : "A/B Sites";
      else
        o["tacticalDescription"] = nullptr;
      // A map that is not calibrated has a null minimap, and the four coordinate members below are
      // absent rather than zero.
      o["displayIcon"] = image_or_null(def.calibrated, "maps-minimap", def.uuid);
      o["listViewIcon"] = image_link("maps-list", def.uuid);
      o["listViewIconTall"] = image_link("maps-list-tall", def.uuid);
      o["splash"] = image_link("maps-splash", def.uuid);
      o["mapUrl"] = def.map_url;
      if (def.calibrated) {
        o["xMultiplier"] = def.x_multiplier;
        o["yMultiplier"] = def.y_multiplier;
        o["xScalarToAdd"] = def.x_scalar_to_add;
        o["yScalarToAdd"] = def.y_scalar_to_add;
      }
      map_list.push_back(std::move(o));
    }
    write_lang(files, "v1/maps", de, std::move(map_list));

    json::array gear;
    // Gear is taken whole from its definitions; the small world does not reduce it.
    for (const auto& g : gear_defs()) {
      json::object shop;
      shop["cost"] = g.cost;
      shop["category"] = "Armor";
      shop["categoryText"] = de ? "Schilde" : "Armor";
      json::object o;
      o["uuid"] = g.uuid;
      o["displayName"] = de ? g.name_de : g.name_en;
      o["displayIcon"] = image_link("gear", g.uuid);
      o["shopData"] = std::move(shop);
      gear.push_back(std::move(o));
    }
    write_lang(files, "v1/gear", de, std::move(gear));
  }
}

void write_tier_lists(const catalogue& cat, std::string_view client_version,
                      const world_files& files) {
  json::array content_tiers;
  for (const auto& t : content_tier_defs()) {
    json::object o;
    o["uuid"] = t.uuid;
    o["displayName"] = t.name;
    o["devName"] = t.dev_name;
    o["rank"] = t.rank;
    o["highlightColor"] = t.color;
    o["displayIcon"] = image_link("contenttiers", t.uuid);
    content_tiers.push_back(std::move(o));
  }
  write_lang(files, "v1/contenttiers", false, std::move(content_tiers));

  json::array sets;
  for (size_t s = 0; s < cat.tier_sets.size(); ++s) {
    const std::string& set_id = cat.tier_sets[s];
    json::array tiers;
    for (const auto& t : s < legacy_tier_set_count(cat) ? legacy_competitive_tier_defs()
                                                        : competitive_tier_defs()) {
      const std::string icon_id = set_id + "-" + std::to_string(t.tier);
      json::object o;
      o["tier"] = t.tier;
      o["tierName"] = t.name;
      o["division"] = "ECompetitiveDivision::" + std::string(t.division);
      o["divisionName"] = t.division;
      o["color"] = t.color;
      o["smallIcon"] = image_or_null(t.has_icons, "competitivetiers-small", icon_id);
      o["largeIcon"] = image_or_null(t.has_icons, "competitivetiers-large", icon_id);
      tiers.push_back(std::move(o));
    }
    json::object set;
    set["uuid"] = set_id;
    set["assetObjectName"] = "Episode" + std::to_string(s + 1) + "_CompetitiveTierDataTable";
    set["tiers"] = std::move(tiers);
    sets.push_back(std::move(set));
  }
  write_lang(files, "v1/competitivetiers", false, std::move(sets));

  json::object version;
  version["manifestId"] = "5DD7A1E3C8B2F409";
  version["branch"] = "release-10.09";
  version["version"] = "10.09.00.3485043";
  version["buildVersion"] = "13";
  version["engineVersion"] = "4.27.2.0";
  version["riotClientVersion"] = client_version;
  version["riotClientBuild"] = "108.0.0.2617.4923";
  version["buildDate"] = "2025-05-13T00:00:00Z";
  files.write("catalogue/v1/version.json", envelope(std::move(version)), false);
}

}  // namespace

size_t legacy_tier_set_count(const catalogue& cat) { return cat.small ? 1 : 2; }

size_t tier_set_of_episode(const catalogue& cat, int episode) {
  // Small: episode 1 on the legacy set, episode 2 on the newest. Realistic: two episodes a set.
  const size_t set = cat.small ? static_cast<size_t>(std::max(episode, 1) - 1)
                               : static_cast<size_t>(std::max(episode, 1) - 1) / 2;
  return std::min(set, cat.tier_sets.size() - 1);
}

void write_competitive_seasons(const catalogue& cat, const std::vector<season_entry>& seasons,
                               const world_files& files) {
  prng rng(0, "competitive-seasons");
  json::array list;
  for (const auto& s : seasons) {
    if (s.type != "act" || s.episode < 1) continue;
    json::object o;
    o["uuid"] = rng.uuid();
    o["startTime"] = s.start;
    o["endTime"] = s.end;
    o["seasonUuid"] = s.id;
    o["competitiveTiersUuid"] = cat.tier_sets[tier_set_of_episode(cat, s.episode)];
    o["borders"] = nullptr;
    o["assetPath"] = "ShooterGame/Content/Seasons/Season_" + s.id + "_DataAsset";
    list.push_back(std::move(o));
  }
  write_lang(files, "v1/seasons/competitive", false, std::move(list));
}

// The same seed and parameters give the same catalogue. The steps below also depend on each
// other's results, so their order matters beyond the random sequence.
catalogue build_catalogue(uint64_t seed, const world_params& params) {
  prng rng(seed, "catalogue");
  catalogue cat;
  cat.small = params.small;
  // Stores indexes rather than copies. The small world takes only the entries marked for it, here
  // and in the two loops below.
  for (size_t i = 0; i < weapon_defs().size(); ++i)
    if (!params.small || weapon_defs()[i].in_small) cat.weapons.push_back(i);
  for (size_t i = 0; i < agent_defs().size(); ++i)
    if (!params.small || agent_defs()[i].in_small) cat.agents.push_back(i);
  for (size_t i = 0; i < map_defs().size(); ++i)
    if (!params.small || map_defs()[i].in_small) cat.maps.push_back(i);
  const int tier_set_count = params.small ? 2 : 5;
  for (int i = 0; i < tier_set_count; ++i) cat.tier_sets.push_back(rng.uuid());
  // Must be set before build_skins, which copies this id into the skins of unknown tier.
  cat.unknown_tier_uuid = rng.uuid();

  // Shared by the skins and all the accessories, so a name made for an accessory cannot repeat one
  // of the skin lines.
  line_names names(rng);
  build_skins(cat, params, rng, names);
  // The catalogue lists skins in no order of weapon or line.
  rng.shuffle(cat.skins);

  // Each of these calls may extend cat.lines, so the counts and the order of the kinds decide
  // which new names are made. Item i of each kind belongs to line i.
  cat.buddies = build_accessories(params.buddies, "{} Buddy", "{}-Talisman", cat, rng, names);
  cat.sprays = build_accessories(params.sprays, "{} Spray", "Spray „{}“", cat, rng, names);
  for (auto& s : cat.sprays) {
    // This is the id of the spray's single level. It is drawn in a second pass, after all the
    // sprays have been made.
    s.line_uuid = rng.uuid();
    s.has_icon = !rng.chance(0.15);  // the others fall back to the transparent icon
  }
  cat.cards = build_accessories(params.cards, "{} Card", "Karte „{}“", cat, rng, names);
  cat.titles = build_accessories(params.titles, "{} Title", "Titel „{}“", cat, rng, names);
  // A few buddies carry a rarity of their own, so they are priced like skins of that rarity.
  const std::string select_uuid(find_tier(tier_kind::select)->uuid);
  // The first buddy gets the tier without a draw, so any world with buddies has at least one. The
  // loop therefore starts at 1, and with 500 buddies it would add about six more.
  if (!cat.buddies.empty()) cat.buddies[0].tier_uuid = select_uuid;
  for (size_t i = 1; i < cat.buddies.size(); ++i)
    if (rng.chance(0.012)) cat.buddies[i].tier_uuid = select_uuid;
  return cat;
}

void write_catalogue(const catalogue& cat, std::string_view client_version,
                     const world_files& files) {
  write_skin_lists(cat, files);
  write_accessory_lists(cat, files);
  write_game_lists(cat, files);
  write_tier_lists(cat, client_version, files);
}

}  // namespace emulator::world_gen
