/*
 * Generates the player's account data and the regional leaderboard as deterministic functions of
 * the seed. The two builders draw from separate random streams, "player" and "leaderboard", so
 * extra draws in one leave the other's stream alone. They still run in a fixed order:
 * build_leaderboard reads the identity, card and title that build_player chose, then writes the
 * rank, tier and rating back into the same record. Within a stream each value depends on the draws
 * before it, so moving or adding a draw changes what is generated after it.
 */
#include "emulator/generator/player.h"

#include <boost/json/array.hpp>

#include <algorithm>
#include <set>

#include "common/encoding.h"
#include "common/json_writer.h"
#include "common/rounding.h"
#include "emulator/generator/prng.h"

namespace emulator::world_gen {

namespace json = boost::json;

namespace {

// Owned identifiers that no catalogue list holds (items the catalogue dropped or never had).
// They start with a fixed prefix so tests can tell them from generated identifiers.
constexpr std::string_view UNKNOWN_PREFIX = "0badc0de-";

// Overwrites the first nine characters, eight hex digits and a hyphen, so the result keeps the
// length and hyphen positions of a UUID while the remaining digits stay random.
std::string unknown_id(prng& rng) {
  std::string id = rng.uuid();
  id.replace(0, UNKNOWN_PREFIX.size(), UNKNOWN_PREFIX);
  return id;
}

// Converts standard base64 to the unpadded, URL-safe form that JWT parts use. Eight bytes, for
// example, encode to 12 characters with one '=', which leaves 11.
std::string base64url(std::string_view bytes) {
  std::string s = common::base64_encode(bytes);
  while (!s.empty() && s.back() == '=') s.pop_back();
  for (char& c : s) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return s;
}

// A token with the shape of a signed JWT; nothing checks its signature.
std::string make_token(const json::object& payload, prng& rng) {
  json::object header;
  header["kid"] = "s1";
  header["alg"] = "RS256";
  // The signature part is 256 random bytes, the length of an RS256 signature made with a 2048-bit
  // key.
  return base64url(common::to_json(header)) + "." + base64url(common::to_json(payload)) + "." +
         base64url(rng.bytes(256));
}

// Returns the size of the list when no name matches. The callers below use the result directly as
// an index, so the names they pass must exist in agent_defs().
size_t agent_index(std::string_view name) {
  const auto& defs = agent_defs();
  for (size_t i = 0; i < defs.size(); ++i)
    if (defs[i].name == name) return i;
  return defs.size();
}

// `count` distinct indices of [0, n), in random order.
std::vector<size_t> sample(size_t n, size_t count, prng& rng) {
  std::vector<size_t> all(n);
  for (size_t i = 0; i < n; ++i) all[i] = i;
  // The whole range is shuffled before it is cut, so the number of draws depends on n and not on
  // count. A count above n yields all n indices.
  rng.shuffle(all);
  all.resize(std::min(count, n));
  return all;
}

// Picks up to `count` items and returns their identifiers. With include_first, item 0 is appended
// when the sample missed it, so the result can hold count + 1 entries. `chosen` receives the
// catalogue indices in the same order as the returned identifiers.
std::vector<std::string> owned_accessories(const std::vector<accessory>& items, size_t count,
                                           bool include_first, prng& rng,
                                           std::vector<size_t>* chosen = nullptr) {
  std::vector<size_t> picks = sample(items.size(), count, rng);
  if (include_first && !items.empty() && std::find(picks.begin(), picks.end(), 0) == picks.end())
    picks.push_back(0);
  std::vector<std::string> ids;
  for (size_t i : picks) ids.push_back(items[i].uuid);
  if (chosen != nullptr) *chosen = picks;
  return ids;
}

}  // namespace

bool is_deliberately_unknown(const std::string& id) {
  return id.compare(0, UNKNOWN_PREFIX.size(), UNKNOWN_PREFIX) == 0;
}

player_record build_player(uint64_t seed, const world_params& params, const catalogue& cat) {
  prng rng(seed, "player");
  player_record p;
  p.puuid = rng.uuid();
  p.game_name = "Zelvo";
  p.game_tag = "EUW";

  // JWT times are in seconds, while the world clock is in milliseconds. Using the world's fixed
  // time rather than the real clock keeps the tokens reproducible.
  const int64_t now_s = WORLD_NOW_MS / 1000;
  json::object access;
  access["sub"] = p.puuid;
  access["scp"] = json::array{"account", "openid"};
  access["iss"] = "https://auth.riotgames.com";
  access["exp"] = now_s + 3600;
  access["iat"] = now_s;
  access["jti"] = base64url(rng.bytes(8));
  access["cid"] = "riot-client";
  p.access_token = make_token(access, rng);
  json::object entitlements;
  entitlements["entitlements"] = json::array();
  entitlements["at_hash"] = base64url(rng.bytes(16));
  entitlements["sub"] = p.puuid;
  entitlements["iss"] = "https://entitlements.auth.riotgames.com";
  entitlements["iat"] = now_s;
  entitlements["jti"] = base64url(rng.bytes(8));
  p.entitlement_token = make_token(entitlements, rng);

  // Skins: the fixed ones as their definitions say, then a collection drawn from the generated
  // skins, dearer rarities more often, and a few battle-pass skins.
  p.owned_level_count.assign(cat.skins.size(), 0);
  for (size_t i = 0; i < cat.skins.size(); ++i)
    if (cat.skins[i].special && cat.skins[i].special_owned_levels > 0)
      p.owned_level_count[i] = cat.skins[i].special_owned_levels;
  if (!params.small) {
    std::vector<size_t> candidates;
    std::vector<double> weights;
    for (size_t i = 0; i < cat.skins.size(); ++i) {
      const skin_entry& s = cat.skins[i];
      if (s.special || s.standard) continue;
      candidates.push_back(i);
      double w = 1.0;
      switch (s.tier) {
        case tier_kind::select:
          w = 0.5;
          break;
        case tier_kind::deluxe:
          w = 0.8;
          break;
        case tier_kind::premium:
          w = 1.6;
          break;
        case tier_kind::exclusive:
          w = 2.0;
          break;
        case tier_kind::ultra:
          w = 2.2;
          break;
        default:
          w = 1.2;
          break;
      }
      weights.push_back(w);
    }
    // Draws without replacement: a picked skin's weight becomes 0 but its slot stays, because
    // positions in weights must keep matching positions in candidates.
    for (int k = 0; k < 112 && !candidates.empty(); ++k) {
      const size_t pick = rng.weighted(weights);
      weights[pick] = 0;
      const skin_entry& s = cat.skins[candidates[pick]];
      const int levels = static_cast<int>(s.levels.size());
      // The second branch can also land on the full count, so a skin with four levels is fully
      // owned with probability 0.6 + 0.4 / 4 = 0.7.
      p.owned_level_count[candidates[pick]] =
          rng.chance(0.6) ? levels : static_cast<int>(rng.between(1, levels));
    }
  }
  // Ownership is a count taken from the lowest level up, so a count of 2 grants levels 0 and 1.
  // owned_skins stores catalogue indices in ascending order and is not shuffled, unlike the level
  // identifiers.
  for (size_t i = 0; i < cat.skins.size(); ++i) {
    if (p.owned_level_count[i] == 0) continue;
    p.owned_skins.push_back(i);
    for (int l = 0; l < p.owned_level_count[i]; ++l)
      p.skin_levels.push_back(cat.skins[i].levels[static_cast<size_t>(l)].uuid);
  }
  // The duplicate below copies the front element, so at least one level must be owned by this
  // point. Shuffling first makes it a random level and keeps levels of one skin from standing
  // together.
  rng.shuffle(p.skin_levels);
  // The service lists a level once per entitlement: a duplicated grant shows twice.
  p.skin_levels.push_back(p.skin_levels.front());
  // The position is drawn below the current size, so an unknown identifier lands before an
  // existing entry and the duplicate stays last.
  for (int k = 0; k < (params.small ? 1 : 3); ++k)
    p.skin_levels.insert(p.skin_levels.begin() + static_cast<long>(rng.index(p.skin_levels.size())),
                         unknown_id(rng));

  const bool small = params.small;
  p.buddies = owned_accessories(cat.buddies, small ? 2 : 60, true, rng);
  // The copied buddy is catalogue item 0 if it had to be appended, otherwise the last one sampled.
  p.buddies.push_back(p.buddies.back());  // a second copy of one buddy
  p.buddies.push_back(unknown_id(rng));
  std::vector<size_t> spray_picks, card_picks, title_picks;
  p.sprays = owned_accessories(cat.sprays, small ? 2 : 45, false, rng, &spray_picks);
  if (!small) p.sprays.push_back(unknown_id(rng));
  p.cards = owned_accessories(cat.cards, small ? 1 : 55, false, rng, &card_picks);
  p.titles = owned_accessories(cat.titles, small ? 1 : 35, false, rng, &title_picks);
  // The equipped card and title are indices into the catalogue lists, taken from the owned picks.
  // Both lists must be non-empty, or front() has nothing to return.
  p.card = card_picks.front();
  p.title = title_picks.front();
  // Equipped sprays come from the picks rather than from p.sprays, so the unknown identifier is
  // never equipped. The small world has at most two.
  for (size_t i = 0; i < spray_picks.size() && i < 3; ++i)
    p.equipped_sprays.push_back(spray_picks[i]);

  // Agents: the pool the player plays, main agent first; the non-starters among them and a
  // selection of others are owned, plus one starter the service happens to list and an
  // identifier the catalogue does not know.
  if (small) {
    p.agent_pool = {agent_index("Jett"), agent_index("Omen")};
    p.agents = {std::string(agent_defs()[agent_index("Omen")].uuid)};
  } else {
    p.agent_pool = {agent_index("Jett"), agent_index("Omen"), agent_index("Reyna"),
                    agent_index("Sova")};
    const std::set<std::string_view> starters = {"Brimstone", "Jett", "Phoenix", "Sage", "Sova"};
    std::vector<size_t> others;
    for (size_t a : cat.agents)
      if (starters.count(agent_defs()[a].name) == 0) others.push_back(a);
    rng.shuffle(others);
    // Omen and Reyna are seeded because they are in the pool and are not starters. They also occur
    // in others, but the set ignores repeats, so the loop continues until 15 different agents are
    // owned or the list ends.
    std::set<size_t> owned = {agent_index("Omen"), agent_index("Reyna")};
    for (size_t i = 0; i < others.size() && owned.size() < 15; ++i) owned.insert(others[i]);
    // Walking the catalogue gives the list a stable order. Jett is the one starter added here;
    // Sova is played but not listed.
    for (size_t a : cat.agents)
      if (owned.count(a) != 0 || agent_defs()[a].name == "Jett")
        p.agents.push_back(std::string(agent_defs()[a].uuid));
    p.agents.push_back(unknown_id(rng));
  }
  p.account_level = small ? 42 : 187;
  return p;
}

json::object build_leaderboard(uint64_t seed, const world_params& params, const catalogue& cat,
                               const std::string& act_id, player_record& player) {
  prng rng(seed, "leaderboard");
  const int total = params.leaderboard_players;
  // Bands of places per tier, best first: [start, end) with the rating at their top and bottom.
  struct band {
    int tier, start, end, top, bottom;
  };
  std::vector<band> bands;
  int player_index;
  if (params.small) {
    // Bands must touch and run from best to worst, since a row's index becomes its rank. The
    // second band must be the one right below the top tier, because the document's Immortal start
    // is read from bands[1].
    bands = {
        {27, 0, 2, 600, 450}, {26, 2, 5, 440, 200}, {25, 5, 9, 199, 90}, {24, 9, total, 89, 0}};
    player_index = 11;
  } else {
    bands = {{27, 0, 500, 1100, 450},
             {26, 500, 2000, 449, 200},
             {25, 2000, 2980, 199, 90},
             {24, 2980, total, 89, 0}};
    // Far enough below the tier's first place that the search needs a second page.
    player_index = 2312;
  }
  // Index -1 matches no row, so the loop below leaves the rank set here untouched.
  if (params.gold_player) {
    // Far below the leaderboard's tiers: the player is on no page of it.
    player_index = -1;
    player.current_tier = 13;
    player.current_rr = 47;
    player.leaderboard_rank = 0;
  }
  // Falls linearly from `top` at the first place to `bottom` at the last; a band of one place gets
  // `top`. For index 2312 in the band 2000 to 2980, the share is 312 / 979, about 0.319, and 199 -
  // 0.319 * 109 gives a rating of 164.
  auto rating_at = [&](const band& b, int index) {
    const double span = static_cast<double>(b.end - b.start - 1);
    const double share = span > 0 ? (index - b.start) / span : 0.0;
    return common::round_int(b.top - share * (b.top - b.bottom));
  };

  const auto& heads = name_heads();
  const auto& tails = name_tails();
  const auto& tags = tag_lines();
  json::array players;
  players.reserve(static_cast<size_t>(total));
  for (const band& b : bands) {
    for (int i = b.start; i < b.end; ++i) {
      const int64_t rr = rating_at(b, i);
      json::object o;
      const bool me = i == player_index;
      // The player's own row skips this draw and the card, title and name draws, so changing
      // player_index also changes the rows generated after it.
      const bool anonymous = !me && rng.chance(0.08);
      o["PlayerCardID"] =
          me ? cat.cards[player.card].uuid : cat.cards[rng.index(cat.cards.size())].uuid;
      o["TitleID"] =
          me ? cat.titles[player.title].uuid : cat.titles[rng.index(cat.titles.size())].uuid;
      o["IsBanned"] = false;
      o["IsAnonymized"] = anonymous;
      if (me) {
        o["puuid"] = player.puuid;
        o["gameName"] = player.game_name;
        o["tagLine"] = player.game_tag;
      } else if (anonymous) {
        // Anonymous rows blank the identity but still carry a rank, rating, win count and tier.
        o["puuid"] = "";
        o["gameName"] = "";
        o["tagLine"] = "";
      } else {
        std::string name = std::string(heads[rng.index(heads.size())]) +
                           std::string(tails[rng.index(tails.size())]);
        if (rng.chance(0.5)) name += std::to_string(rng.between(1, 999));
        o["puuid"] = rng.uuid();
        o["gameName"] = name;
        o["tagLine"] = tags[rng.index(tags.size())];
      }
      o["leaderboardRank"] = i + 1;
      o["rankedRating"] = rr;
      o["numberOfWins"] = rng.between(b.tier == 27 ? 180 : 60, b.tier == 27 ? 420 : 260);
      o["competitiveTier"] = b.tier;
      players.push_back(std::move(o));
      // build_matches works the rank course backwards from these values, so the leaderboard has to
      // be built before the matches.
      if (me) {
        player.current_tier = b.tier;
        player.current_rr = static_cast<int>(rr);
        player.leaderboard_rank = i + 1;
      }
    }
  }

  json::object details;
  for (auto it = bands.rbegin(); it != bands.rend(); ++it) {
    json::object d;
    d["rankedRatingThreshold"] = it->bottom;
    // Pages count from 1 and hold 1000 places, while indices count from 0: a tier starting at
    // index 2980 is on page 2980 / 1000 + 1 = 3.
    d["startingPage"] = it->start / 1000 + 1;
    d["startingIndex"] = it->start;
    details[std::to_string(it->tier)] = std::move(d);
  }
  json::object doc;
  doc["Deployment"] = "EU";
  doc["QueueID"] = "competitive";
  doc["SeasonID"] = act_id;
  doc["Players"] = std::move(players);
  doc["totalPlayers"] = total;
  doc["immortalStartingPage"] = bands[1].start / 1000 + 1;
  doc["immortalStartingIndex"] = bands[1].start;
  doc["topTierRRThreshold"] = bands.front().bottom;
  doc["tierDetails"] = std::move(details);
  doc["startIndex"] = 0;
  doc["query"] = "";
  return doc;
}

}  // namespace emulator::world_gen
