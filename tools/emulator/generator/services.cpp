#include "emulator/generator/services.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "emulator/generator/prng.h"
#include "emulator/generator/seasons.h"

namespace emulator::world_gen {

namespace json = boost::json;

namespace {

// The player's puuid is joined directly to `path`, so `path` must end in a slash and a `tail` that
// adds a segment must begin with one. For example "mmr/v1/players/" with "/competitiveupdates"
// gives pd/eu/mmr/v1/players/<puuid>/competitiveupdates.json.
std::string pd(std::string_view path, const player_record& p, std::string_view tail = {}) {
  std::string out = "pd/eu/";
  out += path;
  out += p.puuid;
  out += tail;
  out += ".json";
  return out;
}

// The currency identifier is the key and the amount its value, the same shape the wallet uses for
// its balances.
json::object vp_cost(int amount) {
  json::object o;
  o[VP_CURRENCY] = amount;
  return o;
}

json::object reward(std::string_view type, const std::string& item) {
  json::object o;
  o["ItemTypeID"] = type;
  o["ItemID"] = item;
  o["Quantity"] = 1;
  return o;
}

void write_entitlements(const world_state& w, prng& rng, const world_files& files) {
  const player_record& p = w.player;
  const std::vector<std::pair<std::string_view, const std::vector<std::string>*>> kinds = {
      {SKIN_LEVEL_TYPE, &p.skin_levels}, {BUDDY_TYPE, &p.buddies},
      {SPRAY_TYPE, &p.sprays},           {CARD_TYPE, &p.cards},
      {TITLE_TYPE, &p.titles},           {AGENT_TYPE, &p.agents}};
  json::array all_types;
  for (const auto& [type, ids] : kinds) {
    json::array list;
    for (const auto& id : *ids) {
      json::object e;
      e["TypeID"] = type;
      e["ItemID"] = id;
      if (type == BUDDY_TYPE) e["InstanceID"] = rng.uuid();
      list.push_back(std::move(e));
    }
    json::object typed;
    typed["ItemTypeID"] = type;
    typed["Entitlements"] = std::move(list);
    all_types.push_back(typed);
    std::string tail = "/";
    tail += type;
    if (w.params.entitlements_by_types) {
      // The other documented form of the typed path: one entry per type, here the one asked.
      json::object doc;
      doc["Subject"] = p.puuid;
      doc["EntitlementsByTypes"] = json::array{std::move(typed)};
      files.write(pd("store/v1/entitlements/", p, tail), doc, false);
    } else {
      files.write(pd("store/v1/entitlements/", p, tail), typed, false);
    }
  }
  // The path without a type lists every type.
  json::object all;
  all["Subject"] = p.puuid;
  all["EntitlementsByTypes"] = std::move(all_types);
  files.write(pd("store/v1/entitlements/", p), all, false);
}

void write_wallet(const world_state& w, const world_files& files) {
  json::object balances;
  balances[VP_CURRENCY] = w.params.small ? 300 : 1250;
  balances[RADIANITE_CURRENCY] = w.params.small ? 20 : 85;
  balances[KINGDOM_CREDITS_CURRENCY] = w.params.small ? 1200 : 4575;
  balances[FREE_AGENTS_CURRENCY] = 2;
  json::object doc;
  doc["Balances"] = std::move(balances);
  files.write(pd("store/v1/wallet/", w.player), doc, false);
}

void write_storefront(const world_state& w, prng& rng, const world_files& files) {
  const catalogue& cat = w.cat;
  const player_record& p = w.player;
  // What the store may offer: sold skins the player does not own.
  std::vector<size_t> guns, melees;
  for (size_t i = 0; i < cat.skins.size(); ++i) {
    const skin_entry& s = cat.skins[i];
    if (s.standard || s.store_price == 0 || p.owned_level_count[i] > 0) continue;
    (s.weapon == melee_weapon_index() ? melees : guns).push_back(i);
  }
  rng.shuffle(guns);
  rng.shuffle(melees);
  // The Night Market: one melee skin (the fixed dagger where the catalogue has it) and guns.
  std::vector<size_t> bonus;
  for (size_t i = 0; i < melees.size(); ++i)
    if (cat.skins[melees[i]].special) std::swap(melees[0], melees[i]);
  if (!melees.empty()) {
    bonus.push_back(melees.front());
    melees.erase(melees.begin());
  }
  const size_t bonus_guns = w.params.small ? 0 : 5;
  for (size_t k = 0; k < bonus_guns && !guns.empty(); ++k) {
    bonus.push_back(guns.back());
    guns.pop_back();
  }
  // The daily offers: four skins, one of them a melee skin in the realistic world.
  std::vector<size_t> daily;
  if (!w.params.small && !melees.empty()) daily.push_back(melees.front());
  while (daily.size() < 4 && !guns.empty()) {
    daily.push_back(guns.back());
    guns.pop_back();
  }

  const int64_t day_left = 86400 - (WORLD_NOW_MS / 1000) % 86400;
  const std::string today = iso_utc(WORLD_NOW_MS - (WORLD_NOW_MS % 86400000));
  json::array offers, store_offers;
  for (size_t k = 0; k < daily.size(); ++k) {
    const skin_entry& s = cat.skins[daily[k]];
    offers.push_back(json::string(s.levels[0].uuid));
    // Prices within a rarity differ (2 175 to 2 675 VP for Exclusive skins): the first offer and
    // some others cost more than the rarity's usual price.
    const bool dearer = k == 0 || rng.chance(0.4);
    const int price = s.store_price + (dearer ? 100 * static_cast<int>(rng.between(1, 5)) : 0);
    json::object o;
    o["OfferID"] = s.levels[0].uuid;
    o["IsDirectPurchase"] = true;
    o["StartDate"] = today;
    o["Cost"] = vp_cost(price);
    o["Rewards"] = json::array{reward(SKIN_LEVEL_TYPE, s.levels[0].uuid)};
    store_offers.push_back(std::move(o));
  }
  json::object panel;
  panel["SingleItemOffers"] = std::move(offers);
  panel["SingleItemStoreOffers"] = std::move(store_offers);
  panel["SingleItemOffersRemainingDurationInSeconds"] = day_left;

  // Bundles: the skins of a generated line and the line's accessories.
  std::vector<int> bundle_lines;
  for (const auto& s : cat.skins)
    if (s.line >= 0 && s.store_price > 0 &&
        std::find(bundle_lines.begin(), bundle_lines.end(), s.line) == bundle_lines.end())
      bundle_lines.push_back(s.line);
  std::sort(bundle_lines.begin(), bundle_lines.end());
  bundle_lines.resize(std::min<size_t>(bundle_lines.size(), w.params.small ? 1 : 2));
  json::array bundles;
  for (size_t b = 0; b < bundle_lines.size(); ++b) {
    const int line = bundle_lines[b];
    json::array items;
    auto add_item = [&](std::string_view type, const std::string& id, int price) {
      json::object item;
      item["Item"] = json::object{{"ItemTypeID", type}, {"ItemID", id}, {"Amount", 1}};
      item["BasePrice"] = price;
      item["CurrencyID"] = VP_CURRENCY;
      item["DiscountPercent"] = 0.33;
      item["DiscountedPrice"] = price * 2 / 3;
      item["IsPromoItem"] = false;
      items.push_back(std::move(item));
    };
    for (const auto& s : cat.skins)
      if (s.line == line) add_item(SKIN_LEVEL_TYPE, s.levels[0].uuid, s.store_price);
    const auto l = static_cast<size_t>(line);
    if (l < cat.buddies.size()) add_item(BUDDY_TYPE, cat.buddies[l].uuid, 475);
    if (l < cat.sprays.size()) add_item(SPRAY_TYPE, cat.sprays[l].uuid, 325);
    if (l < cat.cards.size()) add_item(CARD_TYPE, cat.cards[l].uuid, 375);
    json::object bundle;
    bundle["ID"] = rng.uuid();
    bundle["DataAssetID"] = rng.uuid();
    bundle["CurrencyID"] = VP_CURRENCY;
    bundle["Items"] = std::move(items);
    bundle["DurationRemainingInSeconds"] = 604800 * (b + 1) - 3 * 3600;
    bundle["WholesaleOnly"] = false;
    bundles.push_back(std::move(bundle));
  }
  json::object featured;
  featured["Bundle"] = bundles.empty() ? json::value(nullptr) : bundles.front();
  featured["Bundles"] = bundles;
  featured["BundleRemainingDurationInSeconds"] = 604800 - 3 * 3600;

  json::array bonus_offers;
  for (size_t i : bonus) {
    const skin_entry& s = cat.skins[i];
    const int percent = static_cast<int>(rng.between(10, 49));
    json::object offer;
    offer["OfferID"] = s.levels[0].uuid;
    offer["IsDirectPurchase"] = true;
    offer["StartDate"] = today;
    offer["Cost"] = vp_cost(s.store_price);
    offer["Rewards"] = json::array{reward(SKIN_LEVEL_TYPE, s.levels[0].uuid)};
    json::object entry;
    entry["BonusOfferID"] = rng.uuid();
    entry["Offer"] = std::move(offer);
    entry["DiscountPercent"] = percent;
    entry["DiscountCosts"] = vp_cost(s.store_price * (100 - percent) / 100);
    entry["IsSeen"] = true;
    bonus_offers.push_back(std::move(entry));
  }

  json::object doc;
  doc["FeaturedBundle"] = std::move(featured);
  doc["SkinsPanelLayout"] = std::move(panel);
  if (!bonus_offers.empty()) {
    json::object night;
    night["BonusStoreOffers"] = std::move(bonus_offers);
    night["BonusStoreRemainingDurationInSeconds"] = 3 * 86400 + rng.between(0, 86399);
    doc["BonusStore"] = std::move(night);
  }
  files.write(pd("store/v3/storefront/", p), doc, false);
}

void write_loadout(const world_state& w, const world_files& files) {
  const catalogue& cat = w.cat;
  const player_record& p = w.player;
  static constexpr std::string_view SPRAY_SLOTS[] = {"0814b2fe-4512-60a4-5288-1fbdcec6ca48",
                                                     "04af080a-4071-487b-61c0-5b9c0cfaac74",
                                                     "5863985e-43ac-b05d-cb2d-139e72970014"};
  json::array guns;
  for (size_t weapon : cat.weapons) {
    // The dearest owned skin of the weapon at its highest owned level; else the standard skin.
    size_t best = cat.standard_skin(weapon);
    int best_rank = -1;
    for (size_t i : p.owned_skins) {
      const skin_entry& s = cat.skins[i];
      if (s.weapon != weapon) continue;
      const content_tier_def* t = find_tier(s.tier);
      const int rank = t != nullptr ? t->rank : 0;
      if (rank > best_rank) {
        best = i;
        best_rank = rank;
      }
    }
    const skin_entry& s = cat.skins[best];
    const int owned = std::max(1, p.owned_level_count[best]);
    json::object g;
    g["ID"] = weapon_defs()[weapon].uuid;
    g["SkinID"] = s.uuid;
    g["SkinLevelID"] = s.levels[static_cast<size_t>(owned - 1)].uuid;
    g["ChromaID"] = s.chromas[0].uuid;
    if (weapon_defs()[weapon].name_en == "Vandal" && !p.buddies.empty()) {
      g["CharmInstanceID"] = "b5d8d7b6-3f0e-4f1a-9b8c-2e6f1d4c3a20";
      g["CharmID"] = p.buddies.front();
      g["CharmLevelID"] = p.buddies.front();
    }
    g["Attachments"] = json::array();
    guns.push_back(std::move(g));
  }
  json::array sprays;
  for (size_t k = 0; k < p.equipped_sprays.size(); ++k) {
    json::object s;
    s["EquipSlotID"] = SPRAY_SLOTS[k % 3];
    s["SprayID"] = cat.sprays[p.equipped_sprays[k]].uuid;
    s["SprayLevelID"] = nullptr;
    sprays.push_back(std::move(s));
  }
  json::object identity;
  identity["PlayerCardID"] = cat.cards[p.card].uuid;
  identity["PlayerTitleID"] = cat.titles[p.title].uuid;
  identity["AccountLevel"] = p.account_level;
  identity["PreferredLevelBorderID"] = "ebc736cd-4b6a-137b-e2b0-1486e31312c9";
  identity["HideAccountLevel"] = false;
  // The newer version lists sprays among the expressions, beside a flex item the reader skips.
  json::array expressions;
  for (const auto& spray : sprays) {
    json::object e;
    e["TypeID"] = SPRAY_TYPE;
    e["AssetID"] = spray.at("SprayID");
    expressions.push_back(std::move(e));
  }
  if (!expressions.empty()) {
    json::object flex;
    flex["TypeID"] = "03a572de-4234-31ed-d344-ababa488f981";
    flex["AssetID"] = "af52b5a0-4a4b-4c8d-9d5a-6e1d0c3b2f17";
    expressions.insert(expressions.begin() + 1, std::move(flex));
  }
  json::object v3;
  v3["Subject"] = p.puuid;
  v3["Version"] = 215;
  v3["Guns"] = guns;
  v3["ActiveExpressions"] = std::move(expressions);
  v3["Identity"] = identity;
  v3["Incognito"] = false;
  files.write(pd("personalization/v3/players/", p, "/playerloadout"), v3, false);
  if (w.params.loadout_v3_only) return;

  json::object doc;
  doc["Subject"] = p.puuid;
  doc["Version"] = 214;
  doc["Guns"] = std::move(guns);
  doc["Sprays"] = std::move(sprays);
  doc["Identity"] = std::move(identity);
  doc["Incognito"] = false;
  files.write(pd("personalization/v2/players/", p, "/playerloadout"), doc, false);
}

// `wins_above`: wins at a tier above the final one (the act ended lower than it reached).
json::object seasonal_entry(const std::string& act, int wins, int games, int tier, int rr,
                            int tier_above = 0, int wins_above = 0) {
  json::object wins_by_tier;
  if (wins > 0) wins_by_tier[std::to_string(tier)] = wins - wins_above;
  if (wins_above > 0) wins_by_tier[std::to_string(tier_above)] = wins_above;
  json::object o;
  o["SeasonID"] = act;
  o["NumberOfWins"] = wins;
  o["NumberOfWinsWithPlacements"] = wins;
  o["NumberOfGames"] = games;
  o["Rank"] = tier;
  o["CapstoneWins"] = 0;
  o["LeaderboardRank"] = 0;
  o["CompetitiveTier"] = tier;
  o["RankedRating"] = rr;
  o["WinsByTier"] = games > 0 ? json::value(std::move(wins_by_tier)) : json::value(nullptr);
  o["GamesNeededForRating"] = 0;
  o["TotalWinsNeededForRank"] = 0;
  return o;
}

// Matches of other queues are still listed, with zeros for tier and rating, so a reader must check
// QueueID before taking a 0 as a rank.
json::object update_json(const match_summary& m) {
  const bool ranked = m.queue == "competitive";
  json::object o;
  o["MatchID"] = m.id;
  o["MapID"] = m.map_url;
  o["SeasonID"] = m.season_id;
  o["MatchStartTime"] = m.start_ms;
  o["TierAfterUpdate"] = ranked ? m.tier_after : 0;
  o["TierBeforeUpdate"] = ranked ? m.tier_before : 0;
  o["RankedRatingAfterUpdate"] = ranked ? m.rr_after : 0;
  o["RankedRatingBeforeUpdate"] = ranked ? m.rr_before : 0;
  o["RankedRatingEarned"] = ranked ? m.rr_earned : 0;
  o["RankedRatingPerformanceBonus"] = 0;
  o["CompetitiveMovement"] = "MOVEMENT_UNKNOWN";
  o["AFKPenalty"] = 0;
  o["QueueID"] = m.queue;
  return o;
}

void write_rank(const world_state& w, prng& rng, const world_files& files) {
  const player_record& p = w.player;
  const season_entry& current = active_act(w.seasons);

  json::object seasonal;
  std::vector<const season_entry*> acts;
  for (const auto& s : w.seasons)
    if (s.type == "act" && s.episode >= 1 && !s.active) acts.push_back(&s);
  if (w.params.small) {
    // Ranked in the first episode's second act; the first act has an entry without games. That
    // act is on the legacy tier set: it ended at 21 (Immortal 1 then) after wins at 22
    // (Immortal 2 then, today's Immortal 2 is 25), above the current Immortal 1.
    seasonal[acts[0]->id] = seasonal_entry(acts[0]->id, 0, 0, 0, 0);
    seasonal[acts[1]->id] = seasonal_entry(acts[1]->id, 14, 27, 21, 40, 22, 9);
  } else {
    // From the second episode on, with a few acts left out, one act entered but not played,
    // and the peak two acts before the current one.
    const size_t first = 3;  // episode 1 has three acts
    for (size_t i = first + 1; i < acts.size(); ++i) {
      const season_entry& a = *acts[i];
      if (a.name == "ACT 1" && a.episode == 6) {
        seasonal[a.id] = seasonal_entry(a.id, 0, 0, 0, 0);
        continue;
      }
      // Episode 2's last act (legacy tier set) holds the peak: it ended at 21, Immortal 1 then,
      // after wins at 23, Immortal 3 then, which today's numbering puts above the 25 (Immortal
      // 2) of the act two before the current one.
      const bool legacy_peak = a.episode == 2 && a.name == "ACT 3";
      if (i + 2 != acts.size() && !legacy_peak && rng.chance(0.25)) continue;
      const double progress =
          static_cast<double>(i - first) / static_cast<double>(acts.size() - first);
      int tier = 15 + static_cast<int>(progress * 9.0) + static_cast<int>(rng.between(-1, 1));
      tier = std::min(tier, 25);
      if (i + 2 == acts.size()) tier = 25;
      const int games = static_cast<int>(rng.between(30, 110));
      const int wins = games / 2 + static_cast<int>(rng.between(0, 8));
      const int rr = static_cast<int>(rng.between(0, 99));
      seasonal[a.id] = legacy_peak ? seasonal_entry(a.id, wins, games, 21, rr, 23, 6)
                                   : seasonal_entry(a.id, wins, games, tier, rr);
    }
  }
  json::object cur = seasonal_entry(current.id, act_wins(w.matches, current.id, w.params.small),
                                    act_games(w.matches, current.id, w.params.small),
                                    p.current_tier, p.current_rr);
  cur["LeaderboardRank"] = p.leaderboard_rank;
  seasonal[current.id] = std::move(cur);

  json::object competitive;
  competitive["TotalGamesNeededForRating"] = 0;
  competitive["TotalGamesNeededForLeaderboard"] = 0;
  competitive["CurrentSeasonGamesNeededForRating"] = 0;
  competitive["SeasonalInfoBySeasonID"] = std::move(seasonal);
  json::object skills;
  skills["competitive"] = std::move(competitive);
  for (std::string_view q : {"unrated", "swiftplay", "deathmatch"}) {
    json::object other;
    other["TotalGamesNeededForRating"] = 0;
    other["TotalGamesNeededForLeaderboard"] = 0;
    other["CurrentSeasonGamesNeededForRating"] = 0;
    other["SeasonalInfoBySeasonID"] = nullptr;
    skills[q] = std::move(other);
  }

  // The latest update is that of the newest match, whatever its queue (tier 0 after an unrated
  // or deathmatch game).
  json::array updates;
  const match_summary* latest = w.matches.empty() ? nullptr : &w.matches.front();
  for (const auto& m : w.matches) updates.push_back(update_json(m));
  json::object doc;
  doc["Version"] = 41;
  doc["Subject"] = p.puuid;
  doc["NewPlayerExperienceFinished"] = true;
  doc["QueueSkills"] = std::move(skills);
  doc["LatestCompetitiveUpdate"] =
      latest != nullptr ? json::value(update_json(*latest)) : json::value(nullptr);
  doc["IsLeaderboardAnonymized"] = false;
  doc["IsActRankBadgeHidden"] = false;
  files.write(pd("mmr/v1/players/", p), doc, false);

  json::object updates_doc;
  updates_doc["Version"] = 41;
  updates_doc["Subject"] = p.puuid;
  updates_doc["Matches"] = std::move(updates);
  files.write(pd("mmr/v1/players/", p, "/competitiveupdates"), updates_doc, false);
}

void write_progress(const world_state& w, prng& rng, const world_files& files) {
  const player_record& p = w.player;
  json::object progress;
  progress["Level"] = p.account_level;
  progress["XP"] = w.params.small ? 1850 : 3420;
  json::object xp;
  xp["Version"] = 77;
  xp["Subject"] = p.puuid;
  xp["Progress"] = std::move(progress);
  xp["History"] = json::array();
  xp["LastTimeGrantedFirstWin"] = iso_utc(WORLD_NOW_MS - 2 * 3600 * 1000);
  xp["NextTimeFirstWinAvailable"] = iso_utc(WORLD_NOW_MS + 22 * 3600 * 1000);
  files.write(pd("account-xp/v1/players/", p), xp, false);

  // Contracts: the current act's battle pass, the previous one finished, and agent contracts, one
  // of which the player activated (ActiveSpecialContract names it, not the pass).
  struct contract {
    std::string id;
    named name;
    std::string_view relation;  // "Season", "Agent" or "Event"
    std::string relation_uuid;  // the act of a pass, the agent of an agent contract
    std::vector<int> schedule;  // [0] and the XP of every level
    int level, towards;
    bool owned = true;
  };
  std::vector<int> pass;
  pass.push_back(0);
  for (int i = 1; i <= 50; ++i) pass.push_back(2000 + (i - 1) * 750);
  for (int i = 51; i <= 55; ++i) pass.push_back(36500);
  const std::vector<int> agent_schedule = {0,     1000,  2500,  4000,  5500, 8000,
                                           10000, 12500, 15000, 17500, 20000};
  auto agent = [](std::string_view name) {
    for (const auto& a : agent_defs())
      if (a.name == name) return std::string(a.uuid);
    throw std::logic_error("unknown agent");
  };
  const season_entry& act = active_act(w.seasons);
  std::string previous_act;
  for (const auto& s : w.seasons)
    if (s.type == "act" && s.start < act.start) previous_act = s.id;
  std::vector<contract> contracts;
  // An event pass the player has no contract for comes first, as the catalogue lists many.
  contracts.push_back({rng.uuid(),
                       {"Champions Event Pass", "Eventpass – Champions"},
                       "Event",
                       rng.uuid(),
                       {0, 5000, 5000, 5000},
                       0,
                       0,
                       false});
  if (w.params.small) {
    contracts.push_back({rng.uuid(),
                         {"Battlepass – Episode 2 Act 1", "Battlepass – Episode 2 Akt 1"},
                         "Season",
                         act.id,
                         pass,
                         10,
                         1200});
    contracts.push_back({rng.uuid(),
                         {"Omen Contract", "Omen – Vertrag"},
                         "Agent",
                         agent("Omen"),
                         agent_schedule,
                         3,
                         450});
  } else {
    contracts.push_back({rng.uuid(),
                         {"Battlepass – V25 Act III", "Battlepass – V25 Akt III"},
                         "Season",
                         act.id,
                         pass,
                         34,
                         2150});
    contracts.push_back({rng.uuid(),
                         {"Battlepass – V25 Act II", "Battlepass – V25 Akt II"},
                         "Season",
                         previous_act,
                         pass,
                         55,
                         0});
    contracts.push_back({rng.uuid(),
                         {"Jett Contract", "Jett – Vertrag"},
                         "Agent",
                         agent("Jett"),
                         agent_schedule,
                         10,
                         0});
    contracts.push_back({rng.uuid(),
                         {"Omen Contract", "Omen – Vertrag"},
                         "Agent",
                         agent("Omen"),
                         agent_schedule,
                         7,
                         3100});
    contracts.push_back({rng.uuid(),
                         {"Reyna Contract", "Reyna – Vertrag"},
                         "Agent",
                         agent("Reyna"),
                         agent_schedule,
                         3,
                         800});
  }
  json::array list;
  std::string activated;
  for (const auto& c : contracts) {
    if (!c.owned) continue;
    if (c.relation == "Agent" && c.name.en == "Omen Contract") activated = c.id;
    json::object progression;
    progression["TotalProgressionEarned"] = c.towards + [&] {
      int sum = 0;
      for (int i = 1; i <= c.level && i < static_cast<int>(c.schedule.size()); ++i)
        sum += c.schedule[static_cast<size_t>(i)];
      return sum;
    }();
    progression["TotalProgressionEarnedVersion"] = 1;
    progression["HighestRewardedLevel"] = json::object();
    json::object o;
    o["ContractDefinitionID"] = c.id;
    o["ContractProgression"] = std::move(progression);
    o["ProgressionLevelReached"] = c.level;
    o["ProgressionTowardsNextLevel"] = c.towards;
    list.push_back(std::move(o));
  }
  json::object doc;
  doc["Version"] = 93;
  doc["Subject"] = p.puuid;
  doc["Contracts"] = std::move(list);
  doc["ProcessedMatches"] = json::array();
  doc["ActiveSpecialContract"] = activated;
  doc["Missions"] = json::array();
  files.write(pd("contracts/v1/contracts/", p), doc, false);

  // The catalogue's contract list (the service's own definitions answer 404 since 2021): each
  // schedule in chapters of five levels, a pass's last chapter the epilogue.
  for (bool de : {false, true}) {
    json::array entries;
    for (const auto& c : contracts) {
      json::array chapters;
      const size_t levels = c.schedule.size() - 1;
      for (size_t first = 1; first <= levels; first += 5) {
        json::array chapter_levels;
        for (size_t l = first; l < first + 5 && l <= levels; ++l) {
          json::object level;
          level["reward"] = json::object{{"type", "Currency"},
                                         {"uuid", "85ca954a-41f2-ce94-9b45-8ca3dd39a00d"},
                                         {"amount", 1},
                                         {"isHighlighted", false}};
          level["xp"] = c.schedule[l];
          level["vpCost"] = 300;
          level["isPurchasableWithVP"] = c.relation == "Season";
          level["doughCost"] = 0;
          level["isPurchasableWithDough"] = c.relation == "Agent";
          chapter_levels.push_back(std::move(level));
        }
        json::object chapter;
        chapter["isEpilogue"] = c.relation == "Season" && first + 5 > levels;
        chapter["levels"] = std::move(chapter_levels);
        chapter["freeRewards"] = nullptr;
        chapters.push_back(std::move(chapter));
      }
      json::object content;
      content["relationType"] = c.relation;
      content["relationUuid"] = c.relation_uuid;
      content["chapters"] = std::move(chapters);
      content["premiumRewardScheduleUuid"] = nullptr;
      content["premiumVPCost"] = c.relation == "Season" ? 1000 : -1;
      json::object entry;
      entry["uuid"] = c.id;
      entry["displayName"] = de ? c.name.de : c.name.en;
      entry["displayIcon"] = nullptr;
      entry["shipIt"] = true;
      entry["useLevelVPCostOverride"] = false;
      entry["levelVPCostOverride"] = 0;
      entry["freeRewardScheduleUuid"] = "00000000-0000-0000-0000-000000000000";
      entry["content"] = std::move(content);
      entry["assetPath"] = "ShooterGame/Content/Contracts/" + c.name.en;
      entries.push_back(std::move(entry));
    }
    json::object envelope;
    envelope["status"] = 200;
    envelope["data"] = std::move(entries);
    files.write(de ? "catalogue/v1/contracts@de-DE.json" : "catalogue/v1/contracts.json", envelope,
                false);
  }
}

// Lists the same matches in the same order as the rank updates, as one full page: EndIndex equals
// Total, and both are 0 when there are no matches.
void write_history(const world_state& w, const world_files& files) {
  json::array history;
  for (const auto& m : w.matches) {
    json::object o;
    o["MatchID"] = m.id;
    o["GameStartTime"] = m.start_ms;
    o["QueueID"] = m.queue;
    history.push_back(std::move(o));
  }
  json::object doc;
  doc["Subject"] = w.player.puuid;
  doc["BeginIndex"] = 0;
  doc["EndIndex"] = static_cast<int64_t>(w.matches.size());
  doc["Total"] = static_cast<int64_t>(w.matches.size());
  doc["History"] = std::move(history);
  files.write(pd("match-history/v1/history/", w.player), doc, false);
}

}  // namespace

// The realistic world starts from 20 earlier wins, so 5 won matches give 25, against 5 in the
// small one. The base does not depend on `act_id`, so it suits only the current act.
int act_wins(const std::vector<match_summary>& matches, const std::string& act_id, bool small) {
  int wins = small ? 0 : 20;
  for (const auto& m : matches)
    if (m.queue == "competitive" && m.season_id == act_id && m.won) ++wins;
  return wins;
}

// Uses the same filter as act_wins without the win test, and a larger base of 36, so the games
// never fall below the wins.
int act_games(const std::vector<match_summary>& matches, const std::string& act_id, bool small) {
  int games = small ? 0 : 36;
  for (const auto& m : matches)
    if (m.queue == "competitive" && m.season_id == act_id) ++games;
  return games;
}

void write_services(uint64_t seed, const world_state& world, std::string_view client_version,
                    const world_files& files) {
  // Adding, removing or reordering draws in one writer, or reordering the calls below, changes
  // what the later writers produce for the same seed.
  prng rng(seed, "services");
  const player_record& p = world.player;
  json::object w;
  w["puuid"] = p.puuid;
  w["game_name"] = p.game_name;
  w["game_tag"] = p.game_tag;
  w["region"] = "eu";
  w["access_token"] = p.access_token;
  w["entitlement_token"] = p.entitlement_token;
  w["client_version"] = client_version;
  files.write("world.json", w, false);

  write_entitlements(world, rng, files);
  write_wallet(world, files);
  write_storefront(world, rng, files);
  write_loadout(world, files);
  write_rank(world, rng, files);
  write_progress(world, rng, files);
  write_history(world, files);
}

}  // namespace emulator::world_gen
