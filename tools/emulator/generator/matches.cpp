#include "emulator/generator/matches.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <array>
#include <set>

#include "common/rounding.h"
#include "emulator/generator/prng.h"
#include "emulator/generator/seasons.h"

namespace emulator::world_gen {

namespace json = boost::json;

namespace {

constexpr std::string_view BOMB_MODE = "/Game/GameModes/Bomb/BombGameMode.BombGameMode_C";

struct queue_def {
  std::string_view id;
  std::string_view game_mode;
  bool ranked;
  int half;          // rounds per half; 0: deathmatch (one round, everyone for themselves)
  int win_rounds;    // rounds that win the match in regulation
  bool win_by_two;   // overtime runs until a two-round lead; otherwise 12:12 leads to one decider
  bool lists_tiers;  // the players' competitiveTier is their rank; otherwise 0, as the services do
};

const queue_def COMPETITIVE{"competitive", BOMB_MODE, true, 12, 13, true, true};
const queue_def PREMIER{"premier", BOMB_MODE, false, 12, 13, true, true};
const queue_def UNRATED{"unrated", BOMB_MODE, false, 12, 13, false, false};
const queue_def SWIFTPLAY{"swiftplay",
                          "/Game/GameModes/_Development/Swiftplay_EndOfRoundCredits/"
                          "Swiftplay_EoRCredits_GameMode.Swiftplay_EoRCredits_GameMode_C",
                          false,
                          4,
                          5,
                          false,
                          false};
const queue_def DEATHMATCH{"deathmatch",
                           "/Game/GameModes/Deathmatch/DeathmatchGameMode.DeathmatchGameMode_C",
                           false,
                           0,
                           0,
                           false,
                           false};

// A surrender is possible from this many rounds on, and a side gives up when it trails by this
// many rounds.
constexpr int SURRENDER_FROM_ROUND = 8;
constexpr int SURRENDER_DEFICIT = 5;

enum class story { normal, comeback, blowout_win, blowout_loss, overtime };

struct match_plan {
  const queue_def* queue = nullptr;
  size_t map = 0;  // index into map_defs()
  story storyline = story::normal;
  bool won = false;
  int own = 0, enemy = 0;      // the final score, as the teams list it
  std::vector<bool> own_wins;  // per round as planned, in playing order
  // A surrender: the losing side gives up after `played` rounds (the last of them the round in
  // which the vote passed) and hands the winner `given_away` rounds, those it still needed.
  // 0: played to the end.
  int played = 0, given_away = 0;
};

struct position {
  double u, v;  // normalised image coordinates of the minimap
};

struct map_layout {
  std::vector<position> sites;
  position attack_spawn, defense_spawn;
};

struct world_loc {
  int64_t x, y;
};

struct person {
  std::string puuid, name, tag;
};

// Everything that stays the same for one participant during a match. skill is a relative weight
// and not a probability: it raises the chance to be picked as killer and lowers the chance to be
// picked as victim.
struct slot {
  person who;
  std::string party;
  std::string team_id;
  int team = 0;  // 0 or 1; in deathmatch the slot's own index
  size_t agent = 0;
  double skill = 1.0, hs_rate = 0.2;
  // Added to the player's own tier before the match when the document is written, so the lobby's
  // ranks stay close to the player's.
  int tier_offset = 0;
  size_t card = 0, title = 0;
  int level = 1;
  std::array<int, 4> casts{};  // grenade, ability 1, ability 2, ultimate
};

struct seen_player {
  size_t who;
  world_loc at;
  int view;  // viewing direction in 1/10000 radians
};

// Players are stored as roster indices. time counts in milliseconds from the start of the round's
// combat, and kills are appended in time order, which the later passes rely on when they track who
// is still alive.
struct kill_event {
  int64_t time = 0;
  size_t killer = 0, victim = 0;
  std::vector<size_t> assistants;
  std::string_view type;
  std::string item;
  world_loc victim_at{};
  std::vector<seen_player> seen;
};

struct damage_event {
  size_t from, to;
  int amount, head, body, legs;
};

struct economy {
  int loadout = 0, spent = 0, remaining = 0;
  std::string weapon, armor;
};

struct round_sim {
  int num = 0;
  int winner = 0, attackers = 0;  // team indices
  std::string_view result, code, ceremony;
  bool given_away = false;  // a round handed over by a surrender, never played
  std::vector<kill_event> kills;
  std::vector<damage_event> damage;
  std::vector<economy> eco;
  bool planted = false, defused = false;
  size_t planter = 0, defuser = 0;
  int64_t plant_time = 0, defuse_time = 0, end_time = 0;
  std::string_view site;
  world_loc plant_at{}, defuse_at{};
};

// round_start runs parallel to rounds: both get one entry per round, and kill_json uses the round
// number as index into it.
struct match_sim {
  std::string id;
  match_plan plan;
  std::vector<slot> roster;  // index 0 is the player
  std::vector<round_sim> rounds;
  std::vector<int64_t> round_start;  // game time at which each round's combat begins
  int64_t length_ms = 0;
  int64_t start_ms = 0;
  std::string dm_winner;  // deathmatch: the winner's subject
};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Limits a coordinate to 0.03 through 0.97 and not to the full range, so positions keep a margin
// to the edge of the minimap even after the rounding in to_world.
double clamp01(double x) { return std::min(0.97, std::max(0.03, x)); }

// Stretches a draw from the unit range to both sides of zero: 0.75 with a spread of 0.06 gives
// 0.03, and 0.5 gives 0.
double jitter(prng& rng, double spread) { return (rng.unit() * 2.0 - 1.0) * spread; }

world_loc to_world(const map_def& m, position p) {
  // The minimap's x comes from the world's y and its y from the world's x.
  return {common::round_int((p.v - m.y_scalar_to_add) / m.y_multiplier),
          common::round_int((p.u - m.x_scalar_to_add) / m.x_multiplier)};
}

// Uses a random stream of its own, made from the world seed and the map's uuid. Matches on the
// same map therefore share their sites and spawns, and the layout takes no draws from the stream
// of the matches.
map_layout layout_for(const map_def& m, uint64_t seed) {
  prng rng(seed, std::string("layout:") + std::string(m.uuid));
  map_layout layout;
  // The order matters, because the index in sites also selects the letter in simulate_round: the
  // first is A on the left, the second B on the right, and a third C near the middle. Attackers
  // start at the bottom of the image and defenders at the top.
  layout.sites.push_back({0.18 + rng.unit() * 0.16, 0.2 + rng.unit() * 0.25});
  layout.sites.push_back({0.62 + rng.unit() * 0.18, 0.2 + rng.unit() * 0.25});
  if (m.sites == 3) layout.sites.push_back({0.42 + rng.unit() * 0.16, 0.4 + rng.unit() * 0.15});
  layout.attack_spawn = {0.42 + rng.unit() * 0.16, 0.82 + rng.unit() * 0.1};
  layout.defense_spawn = {0.42 + rng.unit() * 0.16, 0.08 + rng.unit() * 0.1};
  return layout;
}

// Unique names for the other players of the world.
class name_maker {
 public:
  explicit name_maker(prng& rng) : rng_(rng) {}
  person make() {
    const auto& heads = name_heads();
    const auto& tails = name_tails();
    const auto& tags = tag_lines();
    for (;;) {
      std::string name = std::string(heads[rng_.index(heads.size())]) +
                         std::string(tails[rng_.index(tails.size())]);
      if (rng_.chance(0.4)) name += std::to_string(rng_.between(1, 99));
      std::string tag(tags[rng_.index(tags.size())]);
      // If the combination of name and tag is taken, everything is drawn again. The identifier is
      // drawn only after the name has been accepted.
      if (!used_.insert(name + "#" + tag).second) continue;
      return {rng_.uuid(), std::move(name), std::move(tag)};
    }
  }
  // Blocks a name that make did not produce. It has to be called before make, since names already
  // handed out are not checked again.
  void reserve(const std::string& riot_id) { used_.insert(riot_id); }

 private:
  prng& rng_;
  std::set<std::string> used_;
};

// ---------------------------------------------------------------- planning

void decide_score(match_plan& m, prng& rng) {
  const queue_def& q = *m.queue;
  // A deathmatch has no planned score; simulate_deathmatch decides who wins.
  if (q.half == 0) return;
  bool overtime = false;
  int loser = 0;
  switch (m.storyline) {
    case story::comeback:
      m.won = true;
      // At least 7 lost rounds, because a comeback starts with 6 of them in a row, and at most 11,
      // so the match ends without overtime.
      loser = static_cast<int>(rng.between(7, 11));
      break;
    case story::blowout_win:
      m.won = true;
      loser = static_cast<int>(rng.between(0, 2));
      break;
    case story::blowout_loss:
      m.won = false;
      loser = static_cast<int>(rng.between(0, 2));
      break;
    case story::overtime:
      overtime = true;
      break;
    case story::normal:
      if (q.win_rounds == 13 && rng.chance(0.1)) {
        overtime = true;
      } else if (q.win_rounds == 13) {
        // The index of the weight plus 2 gives the loser's rounds, from 2 to 11. The largest
        // weights sit at indices 5 and 6, so 13:7 and 13:8 are the most frequent results.
        loser = 2 + static_cast<int>(rng.weighted({1, 3, 4, 5, 6, 7, 7, 6, 5, 4}));
      } else {
        loser = static_cast<int>(rng.between(0, q.win_rounds - 1));
      }
      break;
  }
  int winner = q.win_rounds;
  if (overtime) {
    if (q.win_by_two) {
      // The loser has 12 or 13 rounds and the winner two more, so the match ends 14:12 or 15:13.
      loser = 12 + (rng.chance(0.35) ? 1 : 0);
      winner = loser + 2;
    } else {
      // Without the two-round rule a single decider follows the tie: the winner stays at 13 and
      // the loser gets 12.
      loser = q.win_rounds - 1;
    }
  }
  // seq: true where the match's winner takes the round.
  std::vector<bool> seq;
  if (q.win_by_two && loser >= q.win_rounds - 1) {
    // Overtime needs a tie after 24 rounds, so regulation gets exactly 12 wins for each side in
    // random order. Each further pair is split one to one, and the last two rounds go to the
    // winner. For 15:13 that is 24 + 2 + 2 = 28 rounds.
    std::vector<bool> regulation(24, false);
    std::fill(regulation.begin(), regulation.begin() + 12, true);
    rng.shuffle(regulation);
    seq = regulation;
    for (int k = 12; k < loser; ++k) {
      const bool first = rng.chance(0.5);
      seq.push_back(first);
      seq.push_back(!first);
    }
    seq.push_back(true);
    seq.push_back(true);
  } else {
    const int lead_in = m.storyline == story::comeback ? 6 : 0;
    seq.assign(static_cast<size_t>(lead_in), false);
    // The body leaves out the winner's last round, which is appended after the shuffle; otherwise
    // the match could go on after it was already won. A 13:9 comeback has 6 lost rounds, then 12
    // wins and 3 losses mixed, then the final win, 22 in all.
    std::vector<bool> body(static_cast<size_t>(winner - 1 + loser - lead_in), false);
    std::fill(body.begin(), body.begin() + (winner - 1), true);
    rng.shuffle(body);
    seq.insert(seq.end(), body.begin(), body.end());
    seq.push_back(true);
  }
  m.own = m.won ? winner : loser;
  m.enemy = m.won ? loser : winner;
  // Turns the winner's view into the player's. When the player won, the values stay as they are;
  // when the player lost, each one is inverted.
  for (bool b : seq) m.own_wins.push_back(b == m.won);
}

// The first round after which the losing side may give up: from SURRENDER_FROM_ROUND rounds on,
// right after losing a round that leaves it SURRENDER_DEFICIT rounds behind, while the winner
// still needs rounds. 0 when the planned match offers none.
int surrender_point(const match_plan& m) {
  const int need = m.queue->win_rounds;
  int winner = 0, loser = 0;
  for (size_t r = 0; r < m.own_wins.size(); ++r) {
    const bool winner_took_it = m.own_wins[r] == m.won;
    (winner_took_it ? winner : loser) += 1;
    if (winner >= need) return 0;
    const int played = static_cast<int>(r) + 1;
    if (winner_took_it && played >= SURRENDER_FROM_ROUND && winner - loser >= SURRENDER_DEFICIT)
      return played;
  }
  return 0;
}

// Turns a few matches of the realistic world into surrenders: a competitive match the enemy
// gives up, one the player's team gives up, and an unrated one, each among the newest matches
// (those a first synchronisation of the coach reads) when one of them can be. Chosen from their
// own stream, so the plans and simulations of the world stay as they are.
void plan_surrenders(std::vector<match_plan>& plans, prng& rng) {
  constexpr size_t RECENT = 15;
  struct wanted {
    const queue_def* queue;
    int won;  // 1: a win for the player, 0: a loss, -1: either
  };
  for (const wanted& w : {wanted{&COMPETITIVE, 1}, wanted{&COMPETITIVE, 0}, wanted{&UNRATED, -1}}) {
    std::vector<size_t> candidates;
    for (size_t limit : {RECENT, plans.size()}) {
      for (size_t i = 0; i < std::min(limit, plans.size()); ++i) {
        const match_plan& p = plans[i];
        if (p.queue == w.queue && p.storyline == story::normal && p.played == 0 &&
            (w.won < 0 || p.won == (w.won == 1)) && surrender_point(p) > 0)
          candidates.push_back(i);
      }
      if (!candidates.empty()) break;
    }
    if (candidates.empty()) continue;
    match_plan& p = plans[rng.pick(candidates)];
    p.played = surrender_point(p);
    int winner = 0, loser = 0;
    for (int r = 0; r < p.played; ++r)
      (p.own_wins[static_cast<size_t>(r)] == p.won ? winner : loser)++;
    p.given_away = p.queue->win_rounds - winner;
    p.own = p.won ? p.queue->win_rounds : loser;
    p.enemy = p.won ? loser : p.queue->win_rounds;
  }
}

std::vector<match_plan> plan_matches(const world_params& params, const catalogue& cat, prng& rng) {
  std::vector<match_plan> plans;
  std::vector<size_t> playable;
  for (size_t m : cat.maps)
    if (map_defs()[m].calibrated) playable.push_back(m);
  if (params.small) {
    // Small enough to reason about: a won competitive match, a lost unrated one and a won
    // competitive comeback, newest first.
    plans.resize(3);
    plans[0].queue = &COMPETITIVE;
    plans[0].won = true;
    plans[1].queue = &UNRATED;
    plans[1].won = false;
    plans[2].queue = &COMPETITIVE;
    plans[2].storyline = story::comeback;
    // The player who last played an unrated match: the lost unrated match comes first.
    if (params.newest_unrated) std::swap(plans[0], plans[1]);
    for (size_t i = 0; i < plans.size(); ++i) plans[i].map = playable[i % playable.size()];
  } else {
    std::vector<const queue_def*> queues;
    auto add = [&](const queue_def* q, int n) {
      queues.insert(queues.end(), static_cast<size_t>(n), q);
    };
    add(&COMPETITIVE, 22);
    add(&UNRATED, 7);
    add(&SWIFTPLAY, 5);
    add(&DEATHMATCH, 4);
    add(&PREMIER, 2);
    rng.shuffle(queues);
    // The newest match is competitive, as it is for a player who mostly plays ranked, or
    // unrated for the player who has just played one.
    const queue_def* newest = params.newest_unrated ? &UNRATED : &COMPETITIVE;
    for (size_t i = 0; i < queues.size(); ++i)
      if (queues[i] == newest) {
        std::swap(queues[0], queues[i]);
        break;
      }
    // A few competitive matches tell a story the statistics should pick up.
    const std::vector<std::pair<int, story>> stories = {{1, story::comeback},
                                                        {3, story::blowout_win},
                                                        {6, story::blowout_loss},
                                                        {9, story::overtime}};
    int comp = 0;
    for (const queue_def* q : queues) {
      match_plan p;
      p.queue = q;
      p.map = playable[rng.index(playable.size())];
      if (q == &COMPETITIVE) {
        for (const auto& [index, s] : stories)
          if (index == comp) p.storyline = s;
        ++comp;
      }
      p.won = rng.chance(0.56);
      plans.push_back(p);
    }
  }
  for (auto& p : plans) decide_score(p, rng);
  return plans;
}

// ---------------------------------------------------------------- rosters

struct recurring {
  person who;
  bool duo;  // plays in the player's party
};

void pick_agents(std::vector<slot>& roster, size_t player_agent, prng& rng) {
  const auto& agents = agent_defs();
  std::set<size_t> taken[2];
  roster[0].agent = player_agent;
  taken[roster[0].team].insert(player_agent);
  for (size_t i = 1; i < roster.size(); ++i) {
    // In team matches this is the team itself. In deathmatch the team numbers run from 0 to 13, so
    // the remainder forms two groups of seven. Agents are unique within a group, which needs at
    // least seven of them or the loop below would not end.
    const int t = roster[i].team % 2;
    size_t a;
    do a = rng.index(agents.size());
    while (taken[t].count(a) != 0);
    taken[t].insert(a);
    roster[i].agent = a;
  }
}

// Fills in what does not depend on the match. The caller still has to set the team and its id, and
// pick_agents the agent. The party is a new identifier, so the player counts as being alone.
slot fresh_slot(const person& who, prng& rng, const catalogue& cat) {
  slot s;
  s.who = who;
  s.party = rng.uuid();
  s.skill = 0.8 + rng.unit() * 0.4;
  s.hs_rate = 0.15 + rng.unit() * 0.12;
  s.tier_offset = static_cast<int>(rng.between(-2, 2));
  s.card = rng.index(cat.cards.size());
  s.title = rng.index(cat.titles.size());
  s.level = static_cast<int>(rng.between(20, 420));
  return s;
}

std::vector<slot> build_roster(size_t index, bool first_competitive, const match_plan& plan,
                               bool small, const player_record& player, const catalogue& cat,
                               const std::vector<recurring>& regulars, size_t player_agent,
                               name_maker& names, prng& rng) {
  std::vector<slot> roster;
  slot me;
  me.who = {player.puuid, player.game_name, player.game_tag};
  me.party = rng.uuid();
  me.skill = 1.35;
  me.hs_rate = 0.3;
  me.card = player.card;
  me.title = player.title;
  me.level = player.account_level;
  const bool deathmatch = plan.queue->half == 0;
  if (deathmatch) {
    roster.push_back(me);
    while (roster.size() < 14) roster.push_back(fresh_slot(names.make(), rng, cat));
    for (size_t i = 0; i < roster.size(); ++i) {
      roster[i].team = static_cast<int>(i);
      roster[i].team_id = roster[i].who.puuid;
      roster[i].tier_offset = 0;
    }
    pick_agents(roster, player_agent, rng);
    return roster;
  }
  const int own_team = static_cast<int>(rng.between(0, 1));
  me.team = own_team;
  roster.push_back(me);
  int own_count = 1, enemy_count = 0;
  for (size_t r = 0; r < regulars.size(); ++r) {
    const recurring& reg = regulars[r];
    bool present, together;
    if (small) {
      // The small world's regulars: the duo partner in the newest match, the other regular
      // in both competitive matches, once on each side.
      present = reg.duo ? index == 0 : plan.queue == &COMPETITIVE;
      together = reg.duo || first_competitive;
    } else {
      present = rng.chance(reg.duo ? 0.3 : 0.12);
      together = reg.duo || rng.chance(0.5);
    }
    if (!present) continue;
    if (together && own_count >= 5) together = false;
    if (!together && enemy_count >= 5) continue;
    slot s = fresh_slot(reg.who, rng, cat);
    if (reg.duo) {
      s.party = me.party;
      s.skill = 1.05;
    }
    s.team = together ? own_team : 1 - own_team;
    (together ? own_count : enemy_count)++;
    roster.push_back(s);
  }
  while (own_count < 5) {
    slot s = fresh_slot(names.make(), rng, cat);
    s.team = own_team;
    roster.push_back(s);
    ++own_count;
  }
  while (enemy_count < 5) {
    slot s = fresh_slot(names.make(), rng, cat);
    s.team = 1 - own_team;
    roster.push_back(s);
    ++enemy_count;
  }
  for (auto& s : roster) s.team_id = s.team == 0 ? "Blue" : "Red";
  pick_agents(roster, player_agent, rng);
  return roster;
}

// ---------------------------------------------------------------- one round

struct match_context {
  const catalogue& cat;
  const map_def& map;
  map_layout layout;
  std::vector<slot>& roster;
  prng& rng;
  // Indexed by team and carried from round to round: buy_phase takes from the credits, and the end
  // of simulate_round adds to them and updates the streak.
  int credits[2] = {800, 800};
  int loss_streak[2] = {0, 0};
};

// Added to 100 health to get the damage a kill needs. The entry at index 1 gives 50, so its wearer
// falls after 150 points; other armor gives 25, and an empty string gives none.
int armor_points(const std::string& armor) {
  if (armor.empty()) return 0;
  if (armor == gear_defs()[1].uuid) return 50;
  return 25;
}

std::string weapon_for(buy_class cls, bool is_player, const catalogue& cat, prng& rng) {
  const auto& defs = weapon_defs();
  std::vector<size_t> candidates;
  for (size_t w : cat.weapons)
    if (defs[w].buy == cls) candidates.push_back(w);
  // A catalogue may have no weapon of the wanted class. The choice then widens to everything but
  // melee, so the pick below has something to choose from.
  if (candidates.empty())
    for (size_t w : cat.weapons)
      if (defs[w].buy != buy_class::melee) candidates.push_back(w);
  // In about 70 percent of the cases the player takes a fixed favourite for the class. If the
  // candidates do not contain it, the normal random pick follows.
  if (is_player && rng.chance(0.7)) {
    const std::string_view favourite = cls == buy_class::full   ? "Vandal"
                                       : cls == buy_class::semi ? "Spectre"
                                                                : "Sheriff";
    for (size_t w : candidates)
      if (defs[w].name_en == favourite) return std::string(defs[w].uuid);
  }
  return std::string(defs[rng.pick(candidates)].uuid);
}

// Chooses one purchase class per team and draws each member's loadout within its limits. It must
// run before the round's kills, because they read weapon and armor from the result.
void buy_phase(match_context& c, round_sim& round, bool pistol, bool overtime) {
  auto& rng = c.rng;
  round.eco.resize(c.roster.size());
  for (int team = 0; team < 2; ++team) {
    buy_class cls;
    int lo, hi;
    if (pistol) {
      // The first round of each half starts over at 800, whatever was earned before.
      c.credits[team] = 800;
      cls = buy_class::eco;
      lo = 400;
      hi = 950;
    } else if (overtime || c.credits[team] >= 3900) {
      cls = buy_class::full;
      lo = 3900;
      hi = 5200;
    } else if (c.credits[team] >= 2000 && (c.loss_streak[team] >= 2 || rng.chance(0.4))) {
      cls = buy_class::semi;
      lo = 2000;
      hi = 3850;
    } else {
      cls = buy_class::eco;
      lo = 400;
      hi = 1950;
    }
    int spent_total = 0;
    for (size_t i = 0; i < c.roster.size(); ++i) {
      if (c.roster[i].team != team) continue;
      economy& e = round.eco[i];
      e.loadout = static_cast<int>(rng.between(lo, hi));
      e.weapon = weapon_for(cls, i == 0, c.cat, rng);
      const auto& gear = gear_defs();
      if (cls == buy_class::full)
        e.armor = std::string(rng.chance(0.8) ? gear[1].uuid : gear[2].uuid);
      else if (cls == buy_class::semi)
        e.armor = std::string(rng.chance(0.5) ? gear[0].uuid : gear[1].uuid);
      else if (rng.chance(0.4))
        e.armor = std::string(gear[0].uuid);
      // Less than the whole loadout may be paid, down to half of it; the difference stands for
      // equipment kept from the round before.
      e.spent = static_cast<int>(rng.between(e.loadout / 2, e.loadout));
      const int budget = overtime ? 5000 : c.credits[team];
      // The subtraction stops at 0, and up to 200 credits in steps of 50 are added so that team
      // mates do not all show the same rest.
      e.remaining = std::max(0, budget - e.spent) + static_cast<int>(rng.between(0, 4) * 50);
      spent_total += e.spent;
    }
    // credits stands for one average member, so the team's spending is divided by its five
    // players. If they spent 20000 together, 4000 are taken off.
    c.credits[team] = std::max(0, c.credits[team] - spent_total / 5);
  }
}

// The first three values are wins of the attackers and the last three of the defenders.
// simulate_round picks from the matching three, so the outcome cannot contradict the planned
// winner.
enum class outcome {
  attack_elimination,
  plant_elimination,
  detonation,
  defense_elimination,
  defuse,
  timeout
};

std::vector<size_t> members_alive(const match_context& c, const std::vector<bool>& alive,
                                  int team) {
  std::vector<size_t> out;
  for (size_t i = 0; i < c.roster.size(); ++i)
    if (c.roster[i].team == team && alive[i]) out.push_back(i);
  return out;
}

// A killer is weighted with the skill and a victim with its inverse. The player's 1.35 thus weighs
// 1.35 as killer but about 0.74 as victim. The list must have at least one entry.
size_t pick_by_skill(const match_context& c, const std::vector<size_t>& who, bool as_killer) {
  std::vector<double> w;
  for (size_t i : who) w.push_back(as_killer ? c.roster[i].skill : 1.0 / c.roster[i].skill);
  return who[c.rng.weighted(w)];
}

std::vector<size_t> alive_at(const match_context& c, const std::vector<kill_event>& kills,
                             int64_t t, int team) {
  std::vector<bool> alive(c.roster.size(), true);
  // Deaths at exactly t are not counted yet, so a player may plant or defuse in the same
  // millisecond in which they fall.
  for (const auto& k : kills)
    if (k.time < t) alive[k.victim] = false;
  return members_alive(c, alive, team);
}

// One attempt at a round's kills for the chosen outcome; false when the drawn events cannot
// happen (a plant with every attacker already dead, a plant after the round ended).
bool try_kills(match_context& c, round_sim& round, outcome o, int64_t plant, int64_t defuse) {
  auto& rng = c.rng;
  // The winner is already set by the plan. Here the deaths are drawn first, and whoever is left
  // then has to be able to plant or defuse.
  const int winner = round.winner, loser = 1 - winner;
  const bool elimination = o == outcome::attack_elimination || o == outcome::plant_elimination ||
                           o == outcome::defense_elimination;
  // An elimination takes all five losers. In a detonation or a timeout at least one of them
  // survives; before a defuse all five may be dead, because the planted bomb keeps the round
  // going.
  int losses = elimination ? 5 : static_cast<int>(rng.between(0, o == outcome::defuse ? 5 : 4));
  // The winners lose four players at most, so one of them is left to make the last kill.
  const int wins_lost = static_cast<int>(rng.weighted({3, 4, 3, 2, 1}));
  int64_t lo = 12000, hi = 95000;
  // The upper limits keep the fighting inside the round: a detonation ends 45000 ms after the
  // plant and allows kills up to 44000, a defuse stops them 300 ms earlier, and a timeout at
  // 100000 stops them at 99000.
  if (o == outcome::plant_elimination) hi = plant + 40000;
  if (o == outcome::detonation) hi = plant + 44000;
  if (o == outcome::defuse) hi = defuse - 300;
  if (o == outcome::timeout) hi = 99000;

  // One entry per death, true for a loser. The shuffle decides the order in which the two sides
  // lose players.
  std::vector<bool> loser_dies(static_cast<size_t>(losses), true);
  loser_dies.resize(static_cast<size_t>(losses + wins_lost), false);
  rng.shuffle(loser_dies);
  if (losses == 5) {
    // The losing side's last death ends the fighting, so nobody is killed by a dead team.
    for (size_t i = loser_dies.size(); i-- > 0;)
      if (loser_dies[i]) {
        loser_dies[i] = loser_dies.back();
        loser_dies.back() = true;
        break;
      }
  }
  std::vector<int64_t> times;
  for (size_t i = 0; i < loser_dies.size(); ++i) times.push_back(rng.between(lo, hi));
  // Sorting gives the first death the earliest time, so walking through both lists by index is
  // also walking through the round in time.
  std::sort(times.begin(), times.end());

  std::vector<bool> alive(c.roster.size(), true);
  round.kills.clear();
  for (size_t i = 0; i < loser_dies.size(); ++i) {
    const int victim_team = loser_dies[i] ? loser : winner;
    const std::vector<size_t> killers = members_alive(c, alive, 1 - victim_team);
    if (killers.empty()) return false;
    kill_event k;
    k.time = times[i];
    // A trade is possible only if the side that is due to lose a player now is the one that made
    // the last kill, and if that killer is still alive. Otherwise it would change the planned
    // number of deaths.
    const bool can_trade = !round.kills.empty() &&
                           c.roster[round.kills.back().killer].team == victim_team &&
                           alive[round.kills.back().killer];
    if (can_trade && rng.chance(0.35)) {
      // A trade: the last killer falls to a team mate of their victim moments later.
      k.victim = round.kills.back().killer;
      // The smaller time wins, so a trade comes at most 2800 ms after the kill it answers. After a
      // kill at 40000 with a drawn time of 52000 and a delay of 1500, it happens at 41500. The
      // time order holds, since neither value lies before the last kill.
      k.time = std::min(k.time, round.kills.back().time + rng.between(300, 2800));
    } else {
      k.victim = pick_by_skill(c, members_alive(c, alive, victim_team), false);
    }
    k.killer = pick_by_skill(c, killers, true);
    alive[k.victim] = false;
    round.kills.push_back(std::move(k));
  }
  const int attackers = round.attackers, defenders = 1 - attackers;
  if (o == outcome::plant_elimination || o == outcome::detonation || o == outcome::defuse) {
    // The planter must be an attacker who was alive at the moment of the plant. If none was, the
    // attempt is given up and the caller draws new times and kills.
    const auto planters = alive_at(c, round.kills, plant, attackers);
    if (planters.empty()) return false;
    round.planted = true;
    round.planter = rng.pick(planters);
    round.plant_time = plant;
  }
  // If the last defender fell before the plant, the round would have ended there without one.
  if (o == outcome::plant_elimination && round.kills.back().time <= plant) return false;
  if (o == outcome::defuse) {
    const auto defusers = alive_at(c, round.kills, defuse, defenders);
    if (defusers.empty()) return false;
    round.defused = true;
    round.defuser = rng.pick(defusers);
    round.defuse_time = defuse;
  }
  switch (o) {
    case outcome::detonation:
      round.end_time = plant + 45000;
      break;
    case outcome::defuse:
      round.end_time = defuse;
      break;
    case outcome::timeout:
      round.end_time = 100000;
      break;
    default:
      // What remains are the eliminations. They have at least five kills, so back is valid, and
      // the last one ends the round.
      round.end_time = round.kills.back().time;
      break;
  }
  return true;
}

position place(const match_context& c, const round_sim& round, size_t who, int64_t t,
               position site) {
  const bool attacking = c.roster[who].team == round.attackers;
  const position spawn = attacking ? c.layout.attack_spawn : c.layout.defense_spawn;
  // Players move in a straight line from their spawn to the site and reach it after 35 seconds. At
  // 17500 ms they are halfway, and later they stay near the site apart from the scatter.
  const double progress = std::min(1.0, static_cast<double>(t) / 35000.0);
  return {clamp01(spawn.u + (site.u - spawn.u) * progress + jitter(c.rng, 0.06)),
          clamp01(spawn.v + (site.v - spawn.v) * progress + jitter(c.rng, 0.06))};
}

void add_damage(std::vector<damage_event>& out, size_t from, size_t to, int amount, bool shots,
                double hs_rate, prng& rng) {
  damage_event d{from, to, amount, 0, 0, 0};
  if (shots) {
    // One hit for each 45 points begun: 150 damage gives 4 hits and 100 gives 3. Ability and melee
    // damage comes with shots set to false and keeps all three hit counts at 0.
    const int count = std::max(1, (amount + 44) / 45);
    for (int s = 0; s < count; ++s) {
      if (rng.chance(hs_rate))
        ++d.head;
      else if (rng.chance(0.1))
        ++d.legs;
      else
        ++d.body;
    }
  }
  out.push_back(d);
}

round_sim simulate_round(match_context& c, int num, int attackers, int winner, bool pistol,
                         bool overtime) {
  auto& rng = c.rng;
  round_sim round;
  round.num = num;
  round.attackers = attackers;
  round.winner = winner;
  // Before the kills, because weapons and armor are needed for them, and before the credits at the
  // end, which pay for the next round.
  buy_phase(c, round, pistol, overtime);

  const bool attack_won = winner == attackers;
  // The weights fit the three outcomes in the order listed, so 45 of 100 rounds won by the
  // attackers end with a detonation.
  outcome o = attack_won ? std::array{outcome::attack_elimination, outcome::plant_elimination,
                                      outcome::detonation}[rng.weighted({30, 25, 45})]
                         : std::array{outcome::defense_elimination, outcome::defuse,
                                      outcome::timeout}[rng.weighted({55, 25, 20})];
  static constexpr std::string_view SITE_NAMES[] = {"A", "B", "C"};
  const size_t site_index = rng.index(c.layout.sites.size());
  const position site = c.layout.sites[site_index];
  for (int attempt = 0;; ++attempt) {
    if (attempt == 40)  // an elimination without a plant always works out
      o = attack_won ? outcome::attack_elimination : outcome::defense_elimination;
    // The defuse falls between 8 and 44 seconds after the plant, which is less than the 45 seconds
    // until the detonation.
    const int64_t plant = rng.between(30000, 75000);
    const int64_t defuse = plant + rng.between(8000, 44000);
    // A failed attempt may already have noted a plant, so both flags are cleared before the next
    // one. try_kills clears the kills itself.
    round.planted = round.defused = false;
    if (try_kills(c, round, o, plant, defuse)) break;
  }
  switch (o) {
    case outcome::detonation:
      round.result = "Bomb detonated";
      round.code = "Detonate";
      break;
    case outcome::defuse:
      round.result = "Bomb defused";
      round.code = "Defuse";
      break;
    case outcome::timeout:
      round.result = "Round timer expired";
      round.code = "";
      break;
    default:
      round.result = "Eliminated";
      round.code = "Elimination";
      break;
  }
  if (round.planted) {
    round.site = SITE_NAMES[site_index];
    round.plant_at =
        to_world(c.map, {clamp01(site.u + jitter(rng, 0.03)), clamp01(site.v + jitter(rng, 0.03))});
  }
  if (round.defused)
    round.defuse_at =
        to_world(c.map, {clamp01(site.u + jitter(rng, 0.03)), clamp01(site.v + jitter(rng, 0.03))});

  // Where everyone stood at each kill, who helped, and what finished the victim.
  std::vector<bool> alive(c.roster.size(), true);
  // Damage each player has taken in this round. Together with alive it keeps the additional hits
  // further down from adding up to a death nobody scored.
  std::vector<int> received(c.roster.size(), 0);
  static constexpr std::string_view ABILITIES[] = {"Ability1", "Ability2", "GrenadeAbility",
                                                   "Ultimate"};
  for (auto& k : round.kills) {
    const position killer_at = place(c, round, k.killer, k.time, site);
    const position victim_at{clamp01(killer_at.u + jitter(rng, 0.09)),
                             clamp01(killer_at.v + jitter(rng, 0.09))};
    k.victim_at = to_world(c.map, victim_at);
    for (size_t i = 0; i < c.roster.size(); ++i) {
      // Lists everyone alive at the time of the kill, the killer included and the victim left out.
      // alive is updated at the end of each pass, so this relies on the kills being in time order.
      if (!alive[i] || i == k.victim) continue;
      const position at = i == k.killer ? killer_at : place(c, round, i, k.time, site);
      k.seen.push_back({i, to_world(c.map, at), static_cast<int>(rng.between(0, 62831))});
      // Helpers come from the living team mates in the same pass, two at most. The draw comes last
      // in the condition and is made only for players who qualify.
      if (i != k.killer && c.roster[i].team == c.roster[k.killer].team && k.assistants.size() < 2 &&
          rng.chance(0.15))
        k.assistants.push_back(i);
    }
    // One draw decides the kind: 88 percent weapon, 10 percent ability and 2 percent melee.
    const double kind = rng.unit();
    if (kind < 0.88) {
      k.type = "Weapon";
      k.item = upper(round.eco[k.killer].weapon);
    } else if (kind < 0.98) {
      k.type = "Ability";
      k.item = std::string(ABILITIES[rng.index(4)]);
    } else {
      k.type = "Melee";
      k.item = upper(std::string(weapon_defs()[melee_weapon_index()].uuid));
    }
    const int hp = 100 + armor_points(round.eco[k.victim].armor);
    int assisted = 0;
    for (size_t a : k.assistants) {
      const int amount = static_cast<int>(rng.between(15, 60));
      // At least 20 points must be left for the killer. With 150 to deal and helpers at 60 and 58,
      // the sum of 118 is below the limit of 130, and the killer adds the last 32.
      if (assisted + amount > hp - 20) break;
      assisted += amount;
      add_damage(round.damage, a, k.victim, amount, true, c.roster[a].hs_rate * 0.8, rng);
    }
    // The killer deals exactly what is missing, so the entries for a dead player add up to their
    // health and armor.
    add_damage(round.damage, k.killer, k.victim, hp - assisted, k.type == "Weapon",
               c.roster[k.killer].hs_rate, rng);
    received[k.victim] = hp;
    alive[k.victim] = false;
  }
  // Damage that killed nobody: most fights leave someone hurt.
  const int chips = static_cast<int>(rng.between(2, 8));
  for (int i = 0; i < chips; ++i) {
    const size_t from = rng.index(c.roster.size());
    const size_t to = rng.index(c.roster.size());
    // The receiver must have survived the round. The one who shoots may be dead by now, as the hit
    // can have come before that.
    if (c.roster[from].team == c.roster[to].team || !alive[to]) continue;
    // The survivor keeps at least one point: with 25 armor no more than 124 damage may add up. If
    // less than 5 is left, the hit is dropped, which also keeps the range of the draw below valid.
    const int room = 100 + armor_points(round.eco[to].armor) - 1 - received[to];
    if (room < 5) continue;
    const int amount = static_cast<int>(rng.between(5, std::min(99, room)));
    received[to] += amount;
    add_damage(round.damage, from, to, amount, true, c.roster[from].hs_rate, rng);
  }

  int loser_deaths = 0, winner_deaths = 0;
  std::vector<int> kills_by(c.roster.size(), 0);
  for (const auto& k : round.kills) {
    ++kills_by[k.killer];
    (c.roster[k.victim].team == winner ? winner_deaths : loser_deaths)++;
  }
  // Five kills by one player come before the flawless check, so a round that meets both conditions
  // is written as an ace.
  if (*std::max_element(kills_by.begin(), kills_by.end()) >= 5)
    round.ceremony = "CeremonyAce";
  else if (winner_deaths == 0 && loser_deaths == 5)
    round.ceremony = "CeremonyFlawless";
  else
    round.ceremony = "CeremonyDefault";

  // Credits for the next round.
  for (int team = 0; team < 2; ++team) {
    if (team == winner) {
      c.credits[team] += 3000;
      c.loss_streak[team] = 0;
    } else {
      // Losing pays more with each loss in a row: 1900 for the first, 2400 for the second and 2900
      // from the third on. The streak is raised after the payment, so the first loss still counts
      // as 0.
      c.credits[team] += 1900 + 500 * std::min(c.loss_streak[team], 2);
      ++c.loss_streak[team];
    }
    c.credits[team] = std::min(c.credits[team], 9000);
  }
  return round;
}

void simulate_team_match(match_sim& m, const catalogue& cat, uint64_t seed, prng& rng) {
  const map_def& map = map_defs()[m.plan.map];
  match_context c{cat, map, layout_for(map, seed), m.roster, rng};
  const int half = m.plan.queue->half;
  const int own_team = m.roster[0].team;
  const int first_attackers = static_cast<int>(rng.between(0, 1));
  const auto attackers_of = [&](int num) {
    if (num < half) return first_attackers;
    if (num < 2 * half) return 1 - first_attackers;
    return (num - 2 * half) % 2 == 0 ? first_attackers : 1 - first_attackers;
  };
  int64_t clock = 0;
  std::vector<int64_t> round_end;  // the clock after each round
  for (size_t r = 0; r < m.plan.own_wins.size(); ++r) {
    const int num = static_cast<int>(r);
    const bool pistol = num == 0 || num == half;
    const int winner = m.plan.own_wins[r] ? own_team : 1 - own_team;
    round_sim round = simulate_round(c, num, attackers_of(num), winner, pistol, num >= 2 * half);
    clock += pistol ? 45000 : 30000;  // the buy phase
    m.round_start.push_back(clock);
    clock += round.end_time + 7000;
    round_end.push_back(clock);
    m.rounds.push_back(std::move(round));
  }
  if (m.plan.played > 0) {
    // A surrender after the vote's round. The planned match was played out in full above, so
    // that the random stream, and with it every other match of the world, is the one it would
    // be without the surrender; its later rounds are dropped, and the rounds handed over follow
    // at the moment of the vote, without kills, damage or buys.
    const size_t played = static_cast<size_t>(m.plan.played);
    m.rounds.resize(played);
    m.round_start.resize(played);
    clock = round_end[played - 1];
    const int winner = m.plan.won ? own_team : 1 - own_team;
    for (int k = 0; k < m.plan.given_away; ++k) {
      round_sim given;
      given.num = m.plan.played + k;
      given.attackers = attackers_of(given.num);
      given.winner = winner;
      given.given_away = true;
      given.result = "Surrendered";
      given.code = "Surrendered";
      given.ceremony = "CeremonyDefault";
      given.eco.resize(m.roster.size());
      m.round_start.push_back(clock);
      m.rounds.push_back(std::move(given));
    }
  }
  m.length_ms = clock + 15000;
  const int rounds = m.plan.played > 0 ? m.plan.played : static_cast<int>(m.rounds.size());
  for (auto& s : m.roster)
    s.casts = {static_cast<int>(rng.between(rounds / 3, rounds)),
               static_cast<int>(rng.between(rounds / 3, rounds)),
               static_cast<int>(rng.between(rounds / 4, rounds * 4 / 5)),
               static_cast<int>(rng.between(0, rounds / 6))};
}

void simulate_deathmatch(match_sim& m, const catalogue& cat, prng& rng) {
  const map_def& map = map_defs()[m.plan.map];
  // The layout stays empty, because positions in this mode are drawn anywhere on the map and no
  // site or spawn is used.
  match_context c{cat, map, {}, m.roster, rng};
  round_sim round;
  round.eco.resize(m.roster.size());
  std::vector<int> kills(m.roster.size(), 0);
  int64_t t = 15000;
  size_t winner = 0;
  bool done = false;
  while (!done) {
    t += rng.between(400, 3000);
    std::vector<size_t> everyone(m.roster.size());
    for (size_t i = 0; i < everyone.size(); ++i) everyone[i] = i;
    kill_event k;
    k.time = t;
    k.killer = pick_by_skill(c, everyone, true);
    // Takes the killer out before the victim is drawn, so nobody kills themselves. At that point
    // the value at each position equals its index, which is why the killer's index can be used to
    // erase.
    everyone.erase(everyone.begin() + static_cast<long>(k.killer));
    k.victim = pick_by_skill(c, everyone, false);
    const position killer_at{0.1 + rng.unit() * 0.8, 0.1 + rng.unit() * 0.8};
    k.victim_at = to_world(
        map, {clamp01(killer_at.u + jitter(rng, 0.1)), clamp01(killer_at.v + jitter(rng, 0.1))});
    for (size_t i = 0; i < m.roster.size(); ++i) {
      if (i == k.victim) continue;
      const position at =
          i == k.killer ? killer_at : position{0.1 + rng.unit() * 0.8, 0.1 + rng.unit() * 0.8};
      k.seen.push_back({i, to_world(map, at), static_cast<int>(rng.between(0, 62831))});
    }
    k.type = "Weapon";
    k.item = upper(
        weapon_for(rng.chance(0.8) ? buy_class::full : buy_class::eco, k.killer == 0, cat, rng));
    // A fixed 150 points per kill, since no armor is bought in this mode and the economy entries
    // keep their defaults.
    add_damage(round.damage, k.killer, k.victim, 150, true, m.roster[k.killer].hs_rate, rng);
    ++kills[k.killer];
    round.kills.push_back(std::move(k));
    // The match ends with the first player to reach 40 kills, or with the first kill after nine
    // minutes. In that second case the highest count wins, and on a tie the lowest roster index,
    // because max_element returns the first maximum.
    if (kills[round.kills.back().killer] >= 40) {
      winner = round.kills.back().killer;
      done = true;
    } else if (t > 540000) {
      winner = static_cast<size_t>(std::max_element(kills.begin(), kills.end()) - kills.begin());
      done = true;
    }
  }
  round.winner = static_cast<int>(winner);
  round.result = "";
  round.code = "";
  round.ceremony = "CeremonyDefault";
  round.end_time = t;
  // The single round begins at game time 0, so the game time and the round time of a kill are the
  // same here.
  m.round_start.push_back(0);
  m.rounds.push_back(std::move(round));
  m.length_ms = t + 10000;
  m.dm_winner = m.roster[winner].who.puuid;
  m.plan.won = winner == 0;
  for (auto& s : m.roster)
    s.casts = {static_cast<int>(rng.between(0, 12)), static_cast<int>(rng.between(0, 12)), 0, 0};
}

// ---------------------------------------------------------------- schedule and rank course

void schedule(std::vector<match_sim>& sims, bool small, prng& rng) {
  const int64_t day_ms = 86400000;
  const int64_t minute = 60000;
  // Midnight UTC of the current day of the world. The days below are counted backwards from it.
  const int64_t today = WORLD_NOW_MS - WORLD_NOW_MS % day_ms;
  size_t next = 0;
  int day = 0, session = 0;
  while (next < sims.size()) {
    // In the small world the first session has two matches and the later ones have one each.
    // Otherwise a session has one to four.
    const size_t size =
        small ? (session == 0 ? 2 : 1) : static_cast<size_t>(1 + rng.weighted({2, 3, 3, 2}));
    const int64_t day_start = today - day * day_ms;
    const int weekday = utc_weekday(day_start);
    int64_t end;
    // Today's session ends 10 to 60 minutes before the world's current time, so its matches lie in
    // the past.
    if (day == 0)
      end = WORLD_NOW_MS - rng.between(10, 60) * minute;
    else if (weekday >= 5)
      end = day_start + rng.between(16 * 60, 24 * 60) * minute;
    else
      end = day_start + rng.between(20 * 60, 24 * 60 + 45) * minute;
    for (size_t k = 0; k < size && next < sims.size(); ++k, ++next) {
      // Works backwards, as the list runs from newest to oldest: the length gives the start, and
      // the next older match ends 3 to 10 minutes before that. The lengths must therefore be
      // known, so this step has to come after the simulation.
      sims[next].start_ms = end - sims[next].length_ms;
      end = sims[next].start_ms - rng.between(3, 10) * minute;
    }
    ++session;
    day += 1 + (rng.chance(0.3) ? static_cast<int>(rng.between(1, 2)) : 0);
    if (!small && session == 5) day += 5;  // a week away from the game
  }
}

}  // namespace

void tier_of_total(int total, int& tier, int& rr) {
  if (total >= 2400) {
    rr = total - 2400;
    // From 2400 the rating is not reset at a new tier: 2450 is tier 24 with 50, 2490 is tier 25
    // with 90 and 2600 is tier 26 with 200. Below that, 2379 is tier 23 with 79.
    tier = rr >= 200 ? 26 : rr >= 90 ? 25 : 24;
  } else {
    // Nothing falls below tier 3 with 0 points, so a long backwards calculation cannot give a
    // lower or negative tier.
    total = std::max(total, 300);
    tier = total / 100;
    rr = total % 100;
  }
}

// The reverse of tier_of_total. From tier 24 upwards the tier adds nothing, since the rating alone
// fixes the place on the scale: tier 25 with 120 gives 2520.
int total_of_tier(int tier, int rr) { return tier >= 24 ? 2400 + rr : tier * 100 + rr; }

namespace {

json::object location_json(world_loc at) {
  json::object o;
  o["x"] = at.x;
  o["y"] = at.y;
  return o;
}

// Produces the two forms the document needs. Within a player's round statistics the kill carries
// the positions of the others; in the flat list it carries the round number instead, which could
// not be told from its place there.
json::object kill_json(const match_sim& m, const kill_event& k, int round_num, bool with_players) {
  json::object o;
  o["gameTime"] = m.round_start[static_cast<size_t>(round_num)] + k.time;
  o["roundTime"] = k.time;
  if (!with_players) o["round"] = round_num;
  o["killer"] = m.roster[k.killer].who.puuid;
  o["victim"] = m.roster[k.victim].who.puuid;
  o["victimLocation"] = location_json(k.victim_at);
  json::array assistants;
  for (size_t a : k.assistants) assistants.push_back(json::string(m.roster[a].who.puuid));
  o["assistants"] = std::move(assistants);
  if (with_players) {
    json::array seen;
    for (const auto& s : k.seen) {
      json::object p;
      p["subject"] = m.roster[s.who].who.puuid;
      // The direction is kept as a whole number and scaled here, so 31416 becomes 3.1416.
      p["viewRadians"] = s.view / 10000.0;
      p["location"] = location_json(s.at);
      seen.push_back(std::move(p));
    }
    o["playerLocations"] = std::move(seen);
  }
  json::object finishing;
  finishing["damageType"] = k.type;
  finishing["damageItem"] = k.item;
  finishing["isSecondaryFireMode"] = false;
  o["finishingDamage"] = std::move(finishing);
  return o;
}

json::object economy_json(const economy& e) {
  json::object o;
  o["loadoutValue"] = e.loadout;
  o["weapon"] = e.weapon;
  o["armor"] = e.armor;
  o["remaining"] = e.remaining;
  o["spent"] = e.spent;
  return o;
}

json::object match_document(const match_sim& m, const match_summary& summary,
                            const catalogue& cat) {
  const size_t n = m.roster.size();
  const bool deathmatch = m.plan.queue->half == 0;
  // The rounds the game counts as played: all but those a surrender handed over.
  int played = 0;
  for (const round_sim& r : m.rounds) played += r.given_away ? 0 : 1;
  std::vector<int> kills(n, 0), deaths(n, 0), assists(n, 0), score(n, 0);
  json::array round_list;
  json::array all_kills;
  for (const round_sim& r : m.rounds) {
    std::vector<int> round_score(n, 0);
    std::vector<json::array> player_kills(n), player_damage(n);
    // Combat score: the damage dealt, and per kill 150 down to 70 the fewer enemies were left.
    std::vector<bool> down(n, false);
    for (const auto& k : r.kills) {
      ++kills[k.killer];
      ++deaths[k.victim];
      int enemies_left = 0;
      for (size_t i = 0; i < n; ++i)
        if (!down[i] && m.roster[i].team != m.roster[k.killer].team) ++enemies_left;
      down[k.victim] = true;
      round_score[k.killer] += deathmatch ? 100 : 70 + 20 * std::max(0, enemies_left - 1);
      for (size_t a : k.assistants) {
        ++assists[a];
        round_score[a] += 25;
      }
      player_kills[k.killer].push_back(kill_json(m, k, r.num, true));
      all_kills.push_back(kill_json(m, k, r.num, false));
    }
    // One damage entry per attacker and receiver, in the order the hits came.
    for (size_t from = 0; from < n; ++from) {
      std::vector<size_t> order;
      std::vector<damage_event> sums;
      for (const auto& d : r.damage) {
        if (d.from != from) continue;
        auto it = std::find(order.begin(), order.end(), d.to);
        if (it == order.end()) {
          order.push_back(d.to);
          sums.push_back(d);
        } else {
          damage_event& s = sums[static_cast<size_t>(it - order.begin())];
          s.amount += d.amount;
          s.head += d.head;
          s.body += d.body;
          s.legs += d.legs;
        }
      }
      for (const auto& s : sums) {
        json::object o;
        o["receiver"] = m.roster[s.to].who.puuid;
        o["damage"] = s.amount;
        o["legshots"] = s.legs;
        o["bodyshots"] = s.body;
        o["headshots"] = s.head;
        player_damage[from].push_back(std::move(o));
        round_score[from] += s.amount;
      }
    }
    if (r.planted) round_score[r.planter] += 50;
    if (r.defused) round_score[r.defuser] += 50;

    json::array stats;
    for (size_t i = 0; i < n; ++i) {
      json::object o;
      o["subject"] = m.roster[i].who.puuid;
      o["kills"] = std::move(player_kills[i]);
      o["damage"] = std::move(player_damage[i]);
      o["score"] = round_score[i];
      o["economy"] = economy_json(r.eco[i]);
      score[i] += round_score[i];
      stats.push_back(std::move(o));
    }
    json::object o;
    o["roundNum"] = r.num;
    o["roundResult"] = r.result;
    o["roundCeremony"] = r.ceremony;
    if (deathmatch) {
      o["winningTeam"] = m.dm_winner;
    } else {
      o["winningTeam"] = r.winner == 0 ? "Blue" : "Red";
      o["winningTeamRole"] = r.winner == r.attackers ? "Attacker" : "Defender";
    }
    if (r.planted) {
      o["bombPlanter"] = m.roster[r.planter].who.puuid;
      o["plantRoundTime"] = r.plant_time;
      o["plantLocation"] = location_json(r.plant_at);
    } else {
      o["plantRoundTime"] = 0;
    }
    o["plantSite"] = r.site;
    if (r.defused) {
      o["bombDefuser"] = m.roster[r.defuser].who.puuid;
      o["defuseRoundTime"] = r.defuse_time;
      o["defuseLocation"] = location_json(r.defuse_at);
    } else {
      o["defuseRoundTime"] = 0;
    }
    o["playerStats"] = std::move(stats);
    o["roundResultCode"] = r.code;
    if (!deathmatch) {
      json::array economies;
      for (size_t i = 0; i < n; ++i) {
        json::object e = economy_json(r.eco[i]);
        json::object entry;
        entry["subject"] = m.roster[i].who.puuid;
        for (auto& kv : e) entry[kv.key()] = kv.value();
        economies.push_back(std::move(entry));
      }
      o["playerEconomies"] = std::move(economies);
    }
    round_list.push_back(std::move(o));
  }

  json::object info;
  info["matchId"] = m.id;
  info["mapId"] = map_defs()[m.plan.map].map_url;
  info["gamePodId"] = "aresriot.aws-euc1-prod.eu-gp-frankfurt-1";
  info["gameLoopZone"] = "euc1";
  info["gameVersion"] = "release-10.09-shipping-13-3485043";
  info["gameLengthMillis"] = m.length_ms;
  info["gameStartMillis"] = m.start_ms;
  info["provisioningFlowID"] = "Matchmaking";
  info["isCompleted"] = true;
  info["customGameName"] = "";
  info["queueID"] = m.plan.queue->id;
  info["gameMode"] = m.plan.queue->game_mode;
  info["isRanked"] = m.plan.queue->ranked;
  info["seasonId"] = summary.season_id;
  info["completionState"] = m.plan.played > 0 ? "Surrendered" : "Completed";
  info["platformType"] = "PC";

  json::array players;
  for (size_t i = 0; i < n; ++i) {
    const slot& s = m.roster[i];
    json::object casts;
    casts["grenadeCasts"] = s.casts[0];
    casts["ability1Casts"] = s.casts[1];
    casts["ability2Casts"] = s.casts[2];
    casts["ultimateCasts"] = s.casts[3];
    json::object stats;
    stats["score"] = score[i];
    stats["roundsPlayed"] = played;
    stats["kills"] = kills[i];
    stats["deaths"] = deaths[i];
    stats["assists"] = assists[i];
    stats["playtimeMillis"] = m.length_ms;
    stats["abilityCasts"] = std::move(casts);
    int tier = 0;
    if (m.plan.queue->lists_tiers)
      tier = std::min(27, std::max(3, summary.tier_before + (i == 0 ? 0 : s.tier_offset)));
    json::object o;
    o["subject"] = s.who.puuid;
    o["gameName"] = s.who.name;
    o["tagLine"] = s.who.tag;
    o["teamId"] = s.team_id;
    o["partyId"] = s.party;
    o["characterId"] = agent_defs()[s.agent].uuid;
    o["stats"] = std::move(stats);
    o["competitiveTier"] = tier;
    o["isObserver"] = false;
    o["playerCard"] = cat.cards[s.card].uuid;
    o["playerTitle"] = cat.titles[s.title].uuid;
    o["accountLevel"] = s.level;
    players.push_back(std::move(o));
  }

  json::array teams;
  if (deathmatch) {
    for (size_t i = 0; i < n; ++i) {
      json::object t;
      t["teamId"] = m.roster[i].who.puuid;
      t["won"] = m.roster[i].who.puuid == m.dm_winner;
      t["roundsPlayed"] = 1;
      t["roundsWon"] = m.roster[i].who.puuid == m.dm_winner ? 1 : 0;
      t["numPoints"] = kills[i];
      teams.push_back(std::move(t));
    }
  } else {
    int won_by[2] = {0, 0};
    for (const auto& r : m.rounds) ++won_by[r.winner];
    for (int team = 0; team < 2; ++team) {
      json::object t;
      t["teamId"] = team == 0 ? "Blue" : "Red";
      t["won"] = won_by[team] > won_by[1 - team];
      t["roundsPlayed"] = played;
      t["roundsWon"] = won_by[team];
      t["numPoints"] = won_by[team];
      teams.push_back(std::move(t));
    }
  }

  json::object doc;
  doc["matchInfo"] = std::move(info);
  doc["players"] = std::move(players);
  doc["bots"] = json::array();
  doc["coaches"] = json::array();
  doc["teams"] = std::move(teams);
  doc["roundResults"] = std::move(round_list);
  doc["kills"] = std::move(all_kills);
  return doc;
}

}  // namespace

std::vector<match_summary> build_matches(uint64_t seed, const world_params& params,
                                         const catalogue& cat, const player_record& player,
                                         const std::vector<season_entry>& seasons,
                                         const world_files& files) {
  prng rng(seed, "matches");
  std::vector<match_plan> plans = plan_matches(params, cat, rng);
  if (!params.small) {
    prng surrender_rng(seed, "surrenders");
    plan_surrenders(plans, surrender_rng);
  }
  const size_t count = plans.size();
  size_t first_competitive = count;
  for (size_t i = count; i-- > 0;)
    if (plans[i].queue == &COMPETITIVE) first_competitive = i;

  name_maker names(rng);
  names.reserve(player.game_name + "#" + player.game_tag);
  std::vector<recurring> regulars;
  regulars.push_back({names.make(), true});
  for (int i = 0; i < (params.small ? 1 : 5); ++i) regulars.push_back({names.make(), false});

  // The player's agent, oldest match first: mostly the main agent, switching now and then, so
  // the match list has runs of one agent.
  std::vector<size_t> agent_of(count);
  size_t current = player.agent_pool.front();
  for (size_t i = count; i-- > 0;) {
    if (rng.chance(0.25))
      current = player.agent_pool[rng.weighted({5, 3, 2, 1}) % player.agent_pool.size()];
    agent_of[i] = current;
  }
  if (params.small) agent_of = {player.agent_pool[0], player.agent_pool[0], player.agent_pool[1]};

  std::vector<match_sim> sims(count);
  for (size_t i = 0; i < count; ++i) {
    match_sim& m = sims[i];
    m.id = rng.uuid();
    m.plan = plans[i];
    m.roster = build_roster(i, i == first_competitive, m.plan, params.small, player, cat, regulars,
                            agent_of[i], names, rng);
    if (m.plan.queue->half == 0)
      simulate_deathmatch(m, cat, rng);
    else
      simulate_team_match(m, cat, seed, rng);
  }
  schedule(sims, params.small, rng);

  // The rank course, worked out backwards from the current rank.
  std::vector<match_summary> summaries(count);
  int total = total_of_tier(player.current_tier, player.current_rr);
  for (size_t i = 0; i < count; ++i) {
    const match_sim& m = sims[i];
    match_summary& s = summaries[i];
    s.id = m.id;
    s.queue = std::string(m.plan.queue->id);
    s.map_url = std::string(map_defs()[m.plan.map].map_url);
    s.season_id = act_at(seasons, m.start_ms);
    s.start_ms = m.start_ms;
    s.won = m.plan.won;
    s.own_rounds = m.plan.own;
    s.enemy_rounds = m.plan.enemy;
    tier_of_total(total, s.tier_after, s.rr_after);
    if (m.plan.queue == &COMPETITIVE) {
      // Wins earn more than losses cost: the player is climbing, so the older matches were
      // played a tier lower.
      s.rr_earned = m.plan.won ? static_cast<int>(rng.between(20, 31))
                               : -static_cast<int>(rng.between(10, 19));
      total -= s.rr_earned;
      tier_of_total(total, s.tier_before, s.rr_before);
    } else {
      s.tier_before = s.tier_after;
      s.rr_before = s.rr_after;
    }
  }
  for (size_t i = 0; i < count; ++i)
    files.write("pd/eu/match-details/v1/matches/" + sims[i].id + ".json",
                match_document(sims[i], summaries[i], cat), true);
  return summaries;
}

}  // namespace emulator::world_gen
