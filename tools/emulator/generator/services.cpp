/*
 * Builds the player-data answers of a generated world as JSON documents and writes each one
 * through world_files. write_services creates one random stream and passes it in turn to the
 * entitlement, storefront, rank and progress writers, so the values one writer gets depend on how
 * many draws were made before it. The wallet, loadout and history writers draw nothing and depend
 * only on the world. The writers share no other changing state: they read the catalogue, player,
 * seasons and matches through world_state. Many player fields are indexes into the catalogue's
 * vectors, so both must come from the same generated world.
 */
#include "emulator/generator/services.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <set>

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

// Writes one file per item kind, with the type identifier as the last path segment. A kind the
// player owns nothing of still gets its file, with an empty list.
void write_entitlements(const world_state& w, prng& rng, const world_files& files) {
  const player_record& p = w.player;
  // The table holds pointers into the player record, so no identifier list is copied; the record
  // must outlive the loop, which the reference in world_state ensures.
  const std::vector<std::pair<std::string_view, const std::vector<std::string>*>> kinds = {
      {SKIN_LEVEL_TYPE, &p.skin_levels}, {BUDDY_TYPE, &p.buddies},
      {SPRAY_TYPE, &p.sprays},           {CARD_TYPE, &p.cards},
      {TITLE_TYPE, &p.titles},           {AGENT_TYPE, &p.agents}};
  for (const auto& [type, ids] : kinds) {
    json::array list;
    for (const auto& id : *ids) {
      json::object e;
      e["TypeID"] = type;
      e["ItemID"] = id;
      // Only buddies carry an instance identifier. It takes one draw per owned buddy, so a change
      // in the number of buddies also shifts what the later writers draw.
      if (type == BUDDY_TYPE) e["InstanceID"] = rng.uuid();
      list.push_back(std::move(e));
    }
    json::object doc;
    doc["ItemTypeID"] = type;
    doc["Entitlements"] = std::move(list);
    std::string tail = "/";
    tail += type;
    files.write(pd("store/v1/entitlements/", p, tail), doc, false);
  }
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

// Works on indexes into cat.skins. Candidates are split into a gun pool and a melee pool, and the
// Night Market takes from them before the daily offers do. Every skin taken for the Night Market
// leaves its pool, so no skin appears in both places. When the catalogue has few candidates, the
// daily offers are the ones that come up short.
void write_storefront(const world_state& w, prng& rng, const world_files& files) {
  const catalogue& cat = w.cat;
  const player_record& p = w.player;
  // What the store may offer: sold skins the player does not own.
  std::vector<size_t> guns, melees;
  for (size_t i = 0; i < cat.skins.size(); ++i) {
    // owned_level_count runs parallel to cat.skins, so the same index serves both. A count of 0
    // means the skin is not owned, and a store_price of 0 means it is not sold.
    const skin_entry& s = cat.skins[i];
    if (s.standard || s.store_price == 0 || p.owned_level_count[i] > 0) continue;
    (s.weapon == melee_weapon_index() ? melees : guns).push_back(i);
  }
  rng.shuffle(guns);
  rng.shuffle(melees);
  // The Night Market: one melee skin (the fixed dagger where the catalogue has it) and guns.
  std::vector<size_t> bonus;
  // Moves a special skin to the front, where the next step takes it. If several are in the pool,
  // the last one in shuffled order ends up there, because each match swaps again. Without one, the
  // shuffle alone decides.
  for (size_t i = 0; i < melees.size(); ++i)
    if (cat.skins[melees[i]].special) std::swap(melees[0], melees[i]);
  if (!melees.empty()) {
    bonus.push_back(melees.front());
    // Taking the skin out of the pool keeps the daily offers, which also use the front melee skin,
    // from repeating it.
    melees.erase(melees.begin());
  }
  // The small world gets no guns here, so its Night Market holds at most one skin; the realistic
  // one holds up to six.
  const size_t bonus_guns = w.params.small ? 0 : 5;
  for (size_t k = 0; k < bonus_guns && !guns.empty(); ++k) {
    bonus.push_back(guns.back());
    guns.pop_back();
  }
  // The daily offers: four skins, one of them a melee skin in the realistic world.
  std::vector<size_t> daily;
  if (!w.params.small && !melees.empty()) daily.push_back(melees.front());
  // Fills up to four: three guns after a melee skin, or four guns without one. When the guns run
  // out the list stays shorter, possibly empty.
  while (daily.size() < 4 && !guns.empty()) {
    daily.push_back(guns.back());
    guns.pop_back();
  }

  // Seconds until the next UTC midnight. At 13:00:00 this is 86400 - 46800 = 39600; exactly at
  // midnight it is a full 86400, not 0.
  const int64_t day_left = 86400 - (WORLD_NOW_MS / 1000) % 86400;
  // Removing the milliseconds passed since midnight gives the start of the current UTC day, which
  // all offers below use as their start date.
  const std::string today = iso_utc(WORLD_NOW_MS - (WORLD_NOW_MS % 86400000));
  json::array offers, store_offers;
  for (size_t i : daily) {
    const skin_entry& s = cat.skins[i];
    // An offer is identified by the skin's first level, not by the skin itself. The same
    // identifier goes into the plain list, the detailed offer and its reward, so the three can be
    // matched. Each skin therefore needs at least one level.
    offers.push_back(json::string(s.levels[0].uuid));
    json::object o;
    o["OfferID"] = s.levels[0].uuid;
    o["IsDirectPurchase"] = true;
    o["StartDate"] = today;
    o["Cost"] = vp_cost(s.store_price);
    o["Rewards"] = json::array{reward(SKIN_LEVEL_TYPE, s.levels[0].uuid)};
    store_offers.push_back(std::move(o));
  }
  json::object panel;
  panel["SingleItemOffers"] = std::move(offers);
  panel["SingleItemStoreOffers"] = std::move(store_offers);
  panel["SingleItemOffersRemainingDurationInSeconds"] = day_left;

  // Bundles: the skins of a generated line and the line's accessories.
  std::vector<int> bundle_lines;
  // Collects each line number once. A negative line marks a skin outside the generated lines, and
  // a line counts only if at least one of its skins is sold.
  for (const auto& s : cat.skins)
    if (s.line >= 0 && s.store_price > 0 &&
        std::find(bundle_lines.begin(), bundle_lines.end(), s.line) == bundle_lines.end())
      bundle_lines.push_back(s.line);
  // Sorting makes the choice independent of the catalogue's order: the lowest line numbers become
  // bundles.
  std::sort(bundle_lines.begin(), bundle_lines.end());
  bundle_lines.resize(std::min<size_t>(bundle_lines.size(), w.params.small ? 1 : 2));
  json::array bundles;
  for (size_t b = 0; b < bundle_lines.size(); ++b) {
    const int line = bundle_lines[b];
    json::array items;
    // The discounted price is two thirds in integer arithmetic, multiplied first and rounded down:
    // 1775 * 2 / 3 = 1183, and 475 gives 316. DiscountPercent is a fixed fraction beside it and is
    // not used in the calculation.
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
    // Takes every skin of the line, including ones the player owns; the ownership filter above
    // applies only to the daily offers and the Night Market.
    for (const auto& s : cat.skins)
      if (s.line == line) add_item(SKIN_LEVEL_TYPE, s.levels[0].uuid, s.store_price);
    // The line number is also the index of the line's buddy, spray and card. Lines below 0 were
    // filtered out, so the cast cannot wrap, and the bounds checks drop an accessory when its list
    // is shorter.
    const auto l = static_cast<size_t>(line);
    if (l < cat.buddies.size()) add_item(BUDDY_TYPE, cat.buddies[l].uuid, 475);
    if (l < cat.sprays.size()) add_item(SPRAY_TYPE, cat.sprays[l].uuid, 325);
    if (l < cat.cards.size()) add_item(CARD_TYPE, cat.cards[l].uuid, 375);
    json::object bundle;
    bundle["ID"] = rng.uuid();
    bundle["DataAssetID"] = rng.uuid();
    bundle["CurrencyID"] = VP_CURRENCY;
    bundle["Items"] = std::move(items);
    // Each further bundle runs a week longer, less three hours: 604800 - 10800 = 594000 seconds
    // for the first, 1198800 for the second. The first value must equal
    // BundleRemainingDurationInSeconds below, as both describe the same bundle.
    bundle["DurationRemainingInSeconds"] = 604800 * (b + 1) - 3 * 3600;
    bundle["WholesaleOnly"] = false;
    bundles.push_back(std::move(bundle));
  }
  json::object featured;
  // The first bundle is given twice, alone and at the head of the full list. The empty check is
  // needed because front() on an empty array is undefined behaviour.
  featured["Bundle"] = bundles.empty() ? json::value(nullptr) : bundles.front();
  featured["Bundles"] = bundles;
  featured["BundleRemainingDurationInSeconds"] = 604800 - 3 * 3600;

  json::array bonus_offers;
  for (size_t i : bonus) {
    const skin_entry& s = cat.skins[i];
    // The percentage is drawn once and used for both the label and the price. It is a whole number
    // here, while the bundles state theirs as a fraction.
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
    // Multiplying before dividing keeps the precision, and the result is rounded down: 1775 at 30
    // percent off is 1775 * 70 / 100 = 1242.
    entry["DiscountCosts"] = vp_cost(s.store_price * (100 - percent) / 100);
    entry["IsSeen"] = true;
    bonus_offers.push_back(std::move(entry));
  }

  json::object doc;
  doc["FeaturedBundle"] = std::move(featured);
  doc["SkinsPanelLayout"] = std::move(panel);
  // Without offers the BonusStore key is left out entirely instead of holding an empty list, and
  // the draw for its remaining time is not made either.
  if (!bonus_offers.empty()) {
    json::object night;
    night["BonusStoreOffers"] = std::move(bonus_offers);
    night["BonusStoreRemainingDurationInSeconds"] = 3 * 86400 + rng.between(0, 86399);
    doc["BonusStore"] = std::move(night);
  }
  files.write(pd("store/v3/storefront/", p), doc, false);
}

// Gives each catalogue weapon exactly one entry, whether or not the player owns a skin for it,
// then adds the sprays and the identity from the player's catalogue indexes.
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
    // Starting at -1 lets an owned skin of rank 0 replace the standard skin. The comparison below
    // is strict, so among skins of equal rank the first in owned_skins stays.
    int best_rank = -1;
    for (size_t i : p.owned_skins) {
      const skin_entry& s = cat.skins[i];
      if (s.weapon != weapon) continue;
      // find_tier returns null for a tier without a table row. Such a skin gets rank 0, level with
      // Select, and still beats the standard skin.
      const content_tier_def* t = find_tier(s.tier);
      const int rank = t != nullptr ? t->rank : 0;
      if (rank > best_rank) {
        best = i;
        best_rank = rank;
      }
    }
    const skin_entry& s = cat.skins[best];
    // An unowned standard skin has a count of 0, which would give index -1 below; the minimum of 1
    // selects its first level instead. A count of 3 selects levels[2].
    const int owned = std::max(1, p.owned_level_count[best]);
    json::object g;
    g["ID"] = weapon_defs()[weapon].uuid;
    g["SkinID"] = s.uuid;
    g["SkinLevelID"] = s.levels[static_cast<size_t>(owned - 1)].uuid;
    g["ChromaID"] = s.chromas[0].uuid;
    // Compares with the English name in weapon_defs, so renaming that row would silently drop the
    // charm. The buddy check guards front() against an empty list.
    if (weapon_defs()[weapon].name_en == "Vandal" && !p.buddies.empty()) {
      g["CharmInstanceID"] = "b5d8d7b6-3f0e-4f1a-9b8c-2e6f1d4c3a20";
      g["CharmID"] = p.buddies.front();
      g["CharmLevelID"] = p.buddies.front();
    }
    g["Attachments"] = json::array();
    guns.push_back(std::move(g));
  }
  json::array sprays;
  // equipped_sprays holds indexes into cat.sprays, unlike p.sprays, which holds identifiers. The
  // modulo keeps the slot index inside the table of three, so a fourth spray would get the first
  // slot again.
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
  json::object doc;
  doc["Subject"] = p.puuid;
  doc["Version"] = 214;
  doc["Guns"] = std::move(guns);
  doc["Sprays"] = std::move(sprays);
  doc["Identity"] = std::move(identity);
  doc["Incognito"] = false;
  files.write(pd("personalization/v2/players/", p, "/playerloadout"), doc, false);
}

// All wins are booked under the one tier given: 14 wins at tier 21 give {"21": 14}. WinsByTier is
// null for an act without games, but an empty object when games were played and none was won.
json::object seasonal_entry(const std::string& act, int wins, int games, int tier, int rr) {
  json::object wins_by_tier;
  if (wins > 0) wins_by_tier[std::to_string(tier)] = wins;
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

// Builds the seasonal history from the past acts and the current one, then writes the rank
// document and the list of match updates. Only the realistic world draws random numbers here.
void write_rank(const world_state& w, prng& rng, const world_files& files) {
  const player_record& p = w.player;
  const season_entry& current = active_act(w.seasons);

  json::object seasonal;
  // Points into w.seasons and keeps its time order, on which the index arithmetic below relies.
  // The active act is left out because it is added later from the player's real figures, and acts
  // below episode 1 are left out too.
  std::vector<const season_entry*> acts;
  for (const auto& s : w.seasons)
    if (s.type == "act" && s.episode >= 1 && !s.active) acts.push_back(&s);
  // Reads acts[0] and acts[1] without a size check, so the small world needs at least two finished
  // acts.
  if (w.params.small) {
    // Ranked in the first episode's second act; the first act has an entry without games.
    seasonal[acts[0]->id] = seasonal_entry(acts[0]->id, 0, 0, 0, 0);
    seasonal[acts[1]->id] = seasonal_entry(acts[1]->id, 14, 27, 21, 40);
  } else {
    // From the second episode on, with a few acts left out, one act entered but not played,
    // and the peak two acts before the current one.
    const size_t first = 3;  // episode 1 has three acts
    // Index 3 is the first act of the second episode and the loop begins one after it, so
    // `progress` is above 0 from the first pass.
    for (size_t i = first + 1; i < acts.size(); ++i) {
      const season_entry& a = *acts[i];
      if (a.name == "ACT 1" && a.episode == 6) {
        seasonal[a.id] = seasonal_entry(a.id, 0, 0, 0, 0);
        continue;
      }
      // The list ends just before the current act, so its second last entry lies two acts back:
      // with 20 past acts, index 18. That act is tested first, so it is never skipped and takes no
      // draw for skipping.
      if (i + 2 != acts.size() && rng.chance(0.25)) continue;
      // Rises with time but stays below 1. With 23 past acts, index 13 gives 10 / 20 = 0.5, so the
      // tier is 15 + 4 = 19 before the random shift.
      const double progress =
          static_cast<double>(i - first) / static_cast<double>(acts.size() - first);
      int tier = 15 + static_cast<int>(progress * 9.0) + static_cast<int>(rng.between(-1, 1));
      // The cap keeps ordinary acts below 26, so the peak stays unique.
      tier = std::min(tier, 25);
      if (i + 2 == acts.size()) tier = 26;  // the peak
      const int games = static_cast<int>(rng.between(30, 110));
      // Half the games plus a small surplus. From 30 games up this cannot exceed the number of
      // games: 31 games and a surplus of 5 give 20 wins.
      const int wins = games / 2 + static_cast<int>(rng.between(0, 8));
      seasonal[a.id] =
          seasonal_entry(a.id, wins, games, tier, static_cast<int>(rng.between(0, 99)));
    }
  }
  json::object cur = seasonal_entry(current.id, act_wins(w.matches, current.id, w.params.small),
                                    act_games(w.matches, current.id, w.params.small),
                                    p.current_tier, p.current_rr);
  // seasonal_entry sets this to 0, so the player's rank has to be put in afterwards, and before
  // the object is moved away.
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

  json::array updates;
  const match_summary* latest = nullptr;
  for (const auto& m : w.matches) {
    updates.push_back(update_json(m));
    // The matches run newest first, so the first competitive one found is the latest. With no
    // competitive match the pointer stays null and the document gets a null update.
    if (latest == nullptr && m.queue == "competitive") latest = &m;
  }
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

// Writes account XP, the player's contracts and the contract definitions. The last two are joined
// by contract identifier, so both are built from the same `contracts` vector.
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

  // Contracts: the current battle pass (the active special contract), the previous one finished,
  // and agent contracts.
  struct contract {
    // schedule[i] is the XP needed to go from level i - 1 to level i, with 0 at index 0. `level`
    // is the last level reached and `towards` the XP collected since then.
    std::string id, name;
    std::vector<int> schedule;
    int level, towards;
  };
  std::vector<int> pass;
  pass.push_back(0);
  // Level 1 costs 2000, and each level up to 50 costs 750 more than the one before, ending at
  // 38750. Levels 51 to 55 cost the same each.
  for (int i = 1; i <= 50; ++i) pass.push_back(2000 + (i - 1) * 750);
  for (int i = 51; i <= 55; ++i) pass.push_back(36500);
  const std::vector<int> agent_schedule = {0,     1000,  2500,  4000,  5500, 8000,
                                           10000, 12500, 15000, 17500, 20000};
  std::vector<contract> contracts;
  if (w.params.small) {
    contracts.push_back({rng.uuid(), "Battlepass – Episode 2 Akt 1", pass, 10, 1200});
    contracts.push_back({rng.uuid(), "Omen – Vertrag", agent_schedule, 3, 450});
  } else {
    // The running battle pass must stay first, because ActiveSpecialContract takes the front
    // entry. A finished contract has its schedule's last index as level and 0 towards the next: 55
    // for a pass, 10 for an agent.
    contracts.push_back({rng.uuid(), "Battlepass – V25 Akt III", pass, 34, 2150});
    contracts.push_back({rng.uuid(), "Battlepass – V25 Akt II", pass, 55, 0});
    contracts.push_back({rng.uuid(), "Jett – Vertrag", agent_schedule, 10, 0});
    contracts.push_back({rng.uuid(), "Omen – Vertrag", agent_schedule, 7, 3100});
    contracts.push_back({rng.uuid(), "Reyna – Vertrag", agent_schedule, 3, 800});
  }
  json::array list;
  for (const auto& c : contracts) {
    json::object progression;
    // Sums the costs of the levels reached and adds the rest. Level 3 with 450 on the agent
    // schedule gives 1000 + 2500 + 4000 + 450 = 7950. The size check stops the sum at the
    // schedule's end.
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
  doc["ActiveSpecialContract"] = contracts.front().id;
  doc["Missions"] = json::array();
  files.write(pd("contracts/v1/contracts/", p), doc, false);

  json::array definitions;
  // A definition the player has no contract for comes first, as the service lists many.
  json::object event_schedule;
  event_schedule["Name"] = "EventPass";
  event_schedule["ProgressionCurrencyID"] = "9fb2a8b4-cbd4-4d50-bc9e-2e3a8ca2e29f";
  event_schedule["ProgressionDeltaPerLevel"] = json::array{0, 5000, 5000, 5000};
  json::object event;
  event["ID"] = rng.uuid();
  event["Name"] = "Eventpass – Champions";
  event["ProgressionSchedule"] = std::move(event_schedule);
  definitions.push_back(std::move(event));
  for (const auto& c : contracts) {
    json::array deltas;
    for (int d : c.schedule) deltas.push_back(d);
    json::object schedule;
    schedule["Name"] = c.name;
    schedule["ProgressionCurrencyID"] = "9fb2a8b4-cbd4-4d50-bc9e-2e3a8ca2e29f";
    schedule["ProgressionDeltaPerLevel"] = std::move(deltas);
    json::object def;
    def["ID"] = c.id;
    def["Name"] = c.name;
    def["ProgressionSchedule"] = std::move(schedule);
    definitions.push_back(std::move(def));
  }
  // The path has no puuid, as definitions are not tied to a player, so it is written out here
  // without pd().
  files.write("pd/eu/contract-definitions/v2/definitions.json", definitions, false);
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
