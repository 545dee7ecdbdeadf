#include "zelvo_analytics/analysis.h"

#include <algorithm>
#include <boost/json/monotonic_resource.hpp>
#include <cassert>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/rounding.h"

namespace zelvo_analytics {

namespace json = boost::json;

namespace {

// The overpeek window is deliberately wider than the trade window: a kill shortly before the
// death means the player stayed exposed after winning a duel.
constexpr int64_t OVERPEEK_WINDOW_MS = 4000;

// `x` lies in [t, t + width]. Written without t + width so that absurd times cannot overflow.
bool within_after(int64_t x, int64_t t, int64_t width) {
  return x >= t &&
         static_cast<uint64_t>(x) - static_cast<uint64_t>(t) <= static_cast<uint64_t>(width);
}

// `x` lies in [t - width, t].
bool within_before(int64_t x, int64_t t, int64_t width) {
  return x <= t &&
         static_cast<uint64_t>(t) - static_cast<uint64_t>(x) <= static_cast<uint64_t>(width);
}

// Sums of figures taken from the document saturate instead of overflowing on absurd input.
int64_t add_saturating(int64_t a, int64_t b) {
  if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) {
    return std::numeric_limits<int64_t>::max();
  }
  if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) {
    return std::numeric_limits<int64_t>::min();
  }
  return a + b;
}

// A match total divided by the number of rounds, rounded half to even. Totals near the int64
// limits cannot come from a real match; they are clamped rather than converted out of range.
int64_t per_round(int64_t total, int64_t rounds) {
  if (rounds == 0) return 0;
  const double q = static_cast<double>(total) / static_cast<double>(rounds);
  if (q >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (q < -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return common::round_int(q);
}

std::string to_upper_ascii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

json::value string_or_null(const opt_string& s, const json::storage_ptr& sp) {
  if (s) return json::value(*s, sp);
  return json::value(nullptr, sp);
}

// The keys of a record, in their final order. Setting a member by key makes Boost.JSON look the
// key up among those already set (a duplicate replaces its twin), a search a document's few
// thousand record members would pay each time although their keys are distinct by construction.
// A copy of an object needs no such search, so a record starts as a copy of its shape. Shapes
// are made once and never destroyed: an analysis on another thread may still copy one while the
// process ends.
class record_shape {
 public:
  record_shape(std::initializer_list<std::string_view> keys) {
    keys_.reserve(keys.size());
    for (std::string_view key : keys) keys_.emplace(key, nullptr);
  }
  const json::object& keys() const { return keys_; }

 private:
  json::object keys_;
};

// Fills a record copied from its shape: each set() gives the next member its value, naming the
// key it means (checked in debug builds); done() hands the record over once every member is set.
class record_fields {
 public:
  record_fields(const record_shape& shape, const json::storage_ptr& sp)
      : record_(shape.keys(), sp), next_(record_.begin()) {}

  template <typename Value>
  record_fields& set([[maybe_unused]] std::string_view key, Value&& value) {
    assert(next_ != record_.end() && next_->key() == key);
    // Scalars are written into the member in place; anything else is assigned.
    using plain = std::decay_t<Value>;
    json::value& member = next_->value();
    if constexpr (std::is_same_v<plain, bool>) {
      member.emplace_bool() = value;
    } else if constexpr (std::is_integral_v<plain> && std::is_signed_v<plain>) {
      member.emplace_int64() = value;
    } else if constexpr (std::is_floating_point_v<plain>) {
      member.emplace_double() = value;
    } else {
      member = std::forward<Value>(value);
    }
    ++next_;
    return *this;
  }

  json::object done() {
    assert(next_ == record_.end());
    return std::move(record_);
  }

 private:
  json::object record_;
  json::key_value_pair* next_;
};

// ------------------------------------------------------------------------------------------
// Ids numbered once per document. Every comparison of the analysis is an equality test of two
// ids, so the per-player passes compare small integers instead of 36-character strings and
// sets of players become flags indexed by number.

// An absent (null) id. It equals only another absent id, as two nulls do.
constexpr uint32_t NO_ID = 0;

// Strings numbered 1, 2, ... in order of first sight. The table keeps views into the strings
// it was given, which must outlive it (they live in the match_document).
class id_table {
 public:
  uint32_t add(const opt_string& s) { return s ? add(std::string_view(*s)) : NO_ID; }
  uint32_t add(std::string_view s) {
    auto [it, inserted] = ids_.try_emplace(s, static_cast<uint32_t>(names_.size()));
    if (inserted) names_.push_back(s);
    return it->second;
  }
  // The id of `s`; `s` must have been added.
  uint32_t at(std::string_view s) const { return ids_.at(s); }
  // The string of a non-zero id.
  std::string_view name(uint32_t id) const { return names_[id]; }
  // One more than the highest id.
  size_t size() const { return names_.size(); }

 private:
  std::unordered_map<std::string_view, uint32_t> ids_;
  std::vector<std::string_view> names_{std::string_view()};  // index 0: NO_ID
};

// A kill with its player ids.
struct kill_ref {
  const kill_event* event;
  int64_t time;
  uint32_t killer;
  uint32_t victim;
  uint32_t assists_begin;  // the assistants are prepared_match::assistants[begin, end)
  uint32_t assists_end;
};
using kill_list = std::vector<kill_ref>;

// Team code of a player id that is no `subject` of `players` (a player of no team).
constexpr uint32_t NOT_A_PLAYER = UINT32_MAX;

// Everything the analyses of one document share: the numbered ids, the round-kill groups, the
// team map and the per-round ids. Built once by analyze_all; it points into `doc`, which must
// outlive it, and into itself, so it is neither copied nor moved.
struct prepared_match {
  explicit prepared_match(const match_document& match);
  prepared_match(const prepared_match&) = delete;
  prepared_match& operator=(const prepared_match&) = delete;

  const match_document& doc;
  id_table players;  // every player id that occurs in the document
  id_table teams;    // every team id
  std::vector<uint32_t> assistants;
  std::vector<kill_ref> kills;                // in document order
  std::vector<kill_list> groups;              // one per `round` value, ascending
  std::vector<const kill_list*> round_kills;  // per entry of doc.rounds; no_kills when none
  std::vector<uint32_t> team_of;    // per player id: team code (NO_ID: null), or NOT_A_PLAYER
  std::vector<uint32_t> subjects;   // the team map's subjects, each once
  std::vector<uint32_t> team_list;  // team code of every entry of doc.teams, in order
  std::vector<uint32_t> winners;    // per round: team code of winningTeam
  std::vector<uint32_t> planters;   // per round: player id of bombPlanter, NO_ID when empty
  std::vector<uint32_t> defusers;   // per round: player id of bombDefuser, NO_ID when empty
  std::vector<std::vector<uint32_t>> stats_subjects;  // per round: ids of its playerStats
  // The rounds that were played, as indices into doc.rounds in their order: every round but
  // those a surrender gave away. Every pass over the rounds goes over these.
  std::vector<size_t> played;
  bool surrendered = false;  // some round was given away
  const kill_list no_kills{};
};

uint32_t nonempty_id(id_table& ids, std::string_view s) { return s.empty() ? NO_ID : ids.add(s); }

prepared_match::prepared_match(const match_document& match) : doc(match) {
  for (const match_player& pl : match.players) players.add(pl.subject);

  kills.reserve(match.kills.size());
  for (const kill_event& k : match.kills) {
    kill_ref r{&k, k.round_time, players.add(k.killer), players.add(k.victim), 0, 0};
    r.assists_begin = static_cast<uint32_t>(assistants.size());
    for (std::string_view a : k.assistants) {
      assistants.push_back(players.add(a));
    }
    r.assists_end = static_cast<uint32_t>(assistants.size());
    kills.push_back(r);
  }

  const kill_groups by_round_value = _round_kills(match);
  groups.reserve(by_round_value.size());
  std::map<int64_t, const kill_list*> group_of;
  for (const auto& [round, events] : by_round_value) {
    kill_list& list = groups.emplace_back();
    list.reserve(events.size());
    for (const kill_event* e : events) {
      list.push_back(kills[static_cast<size_t>(e - match.kills.data())]);
    }
    group_of.emplace(round, &list);  // stable: `groups` was reserved in full
  }

  const size_t n = match.rounds.size();
  round_kills.reserve(n);
  winners.reserve(n);
  planters.reserve(n);
  defusers.reserve(n);
  stats_subjects.reserve(n);
  for (const round_result& r : match.rounds) {
    auto it = group_of.find(r.round_num);
    round_kills.push_back(it == group_of.end() ? &no_kills : it->second);
    winners.push_back(teams.add(r.winning_team));
    // Absent and empty both mean that nobody planted (or defused): no player matches then.
    planters.push_back(nonempty_id(players, r.bomb_planter));
    defusers.push_back(nonempty_id(players, r.bomb_defuser));
    std::vector<uint32_t>& ids = stats_subjects.emplace_back();
    ids.reserve(r.player_stats.size());
    for (const player_round_stats& st : r.player_stats) ids.push_back(players.add(st.subject));
    if (r.surrendered) {
      surrendered = true;
    } else {
      played.push_back(static_cast<size_t>(&r - match.rounds.data()));
    }
  }

  team_list.reserve(match.teams.size());
  for (const match_team& t : match.teams) team_list.push_back(teams.add(t.team_id));

  // The team map holds copies of the ids; the tables keep views into the document, so the
  // team ids are numbered from the players' own entries and only looked up in the map's.
  for (const match_player& pl : match.players) teams.add(pl.team_id);
  team_of.assign(players.size(), NOT_A_PLAYER);
  for (const auto& [subject, team] : _team_of(match)) {
    const uint32_t id = players.at(subject);
    team_of[id] = team ? teams.at(*team) : NO_ID;
    subjects.push_back(id);
  }
}

// The team of a player id in the team map; null (NO_ID) for ids that are no player.
uint32_t team_lookup(const prepared_match& p, uint32_t player) {
  if (player == NO_ID) return NO_ID;
  const uint32_t team = p.team_of[player];
  return team == NOT_A_PLAYER ? NO_ID : team;
}

// The first id of the team list that differs from `team` (null entries included, as the
// service sent them); null when there is none.
uint32_t other_team(const std::vector<uint32_t>& team_list, uint32_t team) {
  for (uint32_t id : team_list) {
    if (id != team) return id;
  }
  return NO_ID;
}

// The team that attacked in rounds 0 to 11, derived from who planted the spike.
uint32_t first_half_attackers(const prepared_match& p, const std::vector<uint32_t>& team_list) {
  const std::vector<round_result>& rounds = p.doc.rounds;
  for (size_t i : p.played) {
    if (rounds[i].round_num < 12 && p.planters[i] != NO_ID) return team_lookup(p, p.planters[i]);
  }
  for (size_t i : p.played) {
    if (p.planters[i] == NO_ID) continue;
    const uint32_t planter_team = team_lookup(p, p.planters[i]);
    return rounds[i].round_num < 12 ? planter_team : other_team(team_list, planter_team);
  }
  return NO_ID;
}

// Sides swap after round 11 and then every round of overtime (from round 24 on). Every round
// follows this schedule, plant or not: the snapshot's round pass names a round's side by its own
// plant instead (export_inventory's plant_sides), a different rule the two keep on purpose.
uint32_t attackers_by_schedule(int64_t round_num, uint32_t first_half_atk,
                               const std::vector<uint32_t>& team_list) {
  if (round_num < 12) return first_half_atk;
  if (round_num < 24) return other_team(team_list, first_half_atk);
  return (round_num - 24) % 2 == 0 ? first_half_atk : other_team(team_list, first_half_atk);
}

json::object death_location(const round_result& round, const kill_event& death, bool traded,
                            bool overpeek, const json::storage_ptr& sp) {
  static const record_shape& shape = *new record_shape{
      "round", "roundTime", "x", "y", "weapon", "type", "traded", "ability", "overpeek"};
  return record_fields(shape, sp)
      .set("round", round.round_num)
      .set("roundTime", death.round_time)
      .set("x", death.x)
      .set("y", death.y)
      .set("weapon", string_or_null(death.damage_item, sp))
      .set("type", string_or_null(death.damage_type, sp))
      .set("traded", traded)
      .set("ability", death.damage_type == "Ability")
      .set("overpeek", overpeek)
      .done();
}

}  // namespace

kill_groups _round_kills(const match_document& match) {
  kill_groups groups;
  for (const kill_event& k : match.kills) groups[k.round].push_back(&k);
  for (auto& [round, kills] : groups) {
    std::stable_sort(kills.begin(), kills.end(), [](const kill_event* a, const kill_event* b) {
      return a->round_time < b->round_time;
    });
  }
  return groups;
}

team_map _team_of(const match_document& match) {
  team_map teams;
  for (const match_player& p : match.players) teams[p.subject] = p.team_id;
  return teams;
}

namespace {

// How a player id stands to the analysed player P.
enum : uint8_t { STRANGER = 0, TEAMMATE = 1, OPPONENT = 2 };

// Step 1: the analysed player among the document's players, with the values every later step
// reads.
struct player_view {
  uint32_t my_id = NO_ID;
  uint32_t my_team = NO_ID;
  std::vector<uint8_t> relation;  // per player id
  size_t teammates = 0;
  size_t opponents = 0;
  int64_t n = 0;  // rounds played
  // The scoreboard's per-round figures: after a surrender the game divides by the rounds it
  // counts for the player (the vote's round among them), which the document states; without a
  // surrender, by the rounds of the document as always.
  int64_t scoreboard_rounds = 0;
  std::vector<uint32_t> team_list;  // the document's teams, or the player's own when none
  uint32_t first_half_atk = NO_ID;  // step 6, needed by the round pass

  bool is_teammate(uint32_t id) const { return relation[id] == TEAMMATE; }
};

player_view view_of(const prepared_match& p, const match_player& me) {
  player_view v;
  v.my_id = p.players.at(me.subject);
  v.my_team = p.team_of[v.my_id];
  v.relation.assign(p.players.size(), STRANGER);
  for (uint32_t subject : p.subjects) {
    if (p.team_of[subject] != v.my_team) {
      v.relation[subject] = OPPONENT;
      ++v.opponents;
    } else if (subject != v.my_id) {
      v.relation[subject] = TEAMMATE;
      ++v.teammates;
    }
  }
  v.n = static_cast<int64_t>(p.played.size());
  v.scoreboard_rounds = p.surrendered && me.rounds_played > 0 ? me.rounds_played : v.n;
  v.team_list = p.team_list;
  if (v.team_list.empty()) v.team_list.push_back(v.my_team);
  v.first_half_atk = first_half_attackers(p, v.team_list);
  return v;
}

// Step 3: the player's weapon kills and the most used weapon.
struct weapon_figures {
  std::vector<std::pair<std::string, int64_t>> counts;  // in order of the first kill
  std::string primary;
  int64_t primary_kills = 0;
};

weapon_figures weapons_of(const prepared_match& p, uint32_t my_id) {
  weapon_figures w;
  for (const kill_ref& k : p.kills) {
    const kill_event& e = *k.event;
    if (k.killer != my_id || e.damage_type != "Weapon" || !e.damage_item ||
        e.damage_item->empty()) {
      continue;
    }
    std::string weapon = to_upper_ascii(std::string(*e.damage_item));
    auto it = std::find_if(w.counts.begin(), w.counts.end(),
                           [&](const auto& entry) { return entry.first == weapon; });
    if (it == w.counts.end()) {
      w.counts.emplace_back(std::move(weapon), 1);
    } else {
      ++it->second;
    }
  }
  for (const auto& [weapon, count] : w.counts) {
    if (count > w.primary_kills) {
      w.primary = weapon;
      w.primary_kills = count;
    }
  }
  return w;
}

// Steps 3 and 8: the player's hits and damage over the played rounds.
struct hit_figures {
  int64_t headshots = 0;
  int64_t hits = 0;
  int64_t total_damage = 0;
};

hit_figures hits_of(const prepared_match& p, uint32_t my_id) {
  hit_figures h;
  for (size_t i : p.played) {
    const std::vector<player_round_stats>& stats = p.doc.rounds[i].player_stats;
    for (size_t j = 0; j < stats.size(); ++j) {
      if (p.stats_subjects[i][j] != my_id) continue;
      for (const damage_entry& d : stats[j].damage) {
        h.headshots = add_saturating(h.headshots, d.headshots);
        h.hits = add_saturating(add_saturating(add_saturating(h.hits, d.headshots), d.bodyshots),
                                d.legshots);
        h.total_damage = add_saturating(h.total_damage, d.damage);
      }
    }
  }
  return h;
}

// Steps 4, 5 and 7: what the one pass over the played rounds counts and collects.
struct round_figures {
  int64_t first_deaths = 0;
  int64_t first_kills = 0;
  int64_t entry_success = 0;
  int64_t death_rounds = 0;
  int64_t deaths_traded = 0;
  int64_t kast_rounds = 0;
  int64_t clutches_won = 0;
  int64_t plants = 0;
  int64_t defuses = 0;
  int64_t first_death_time_sum = 0;
  json::array clutch_situations;
  json::array death_locations;
  json::array rounds_detail;

  round_figures(const json::storage_ptr& sp, size_t rounds)
      : clutch_situations(sp), death_locations(sp), rounds_detail(sp) {
    rounds_detail.reserve(rounds);
  }
};

// Step 5: the opponents still standing when the player's last teammate fell, in a won round
// the player survived with every teammate dead; 0 when the round is no clutch.
int64_t clutch_opponents_alive(const prepared_match& p, const player_view& v,
                               const kill_list& kills) {
  size_t teammate_deaths = 0;
  int64_t last_teammate_death = std::numeric_limits<int64_t>::min();
  for (const kill_ref& k : kills) {
    if (v.is_teammate(k.victim)) {
      ++teammate_deaths;
      last_teammate_death = std::max(last_teammate_death, k.time);
    }
  }
  if (teammate_deaths != v.teammates) return 0;
  std::vector<bool> dead(p.players.size(), false);
  size_t dead_opponents = 0;
  for (const kill_ref& k : kills) {
    if (v.relation[k.victim] == OPPONENT && k.time <= last_teammate_death && !dead[k.victim]) {
      dead[k.victim] = true;
      ++dead_opponents;
    }
  }
  return static_cast<int64_t>(v.opponents - dead_opponents);
}

// The player's kills in a round's kills, whether the player assisted one, and the player's
// death (the first kill with the player as victim), if any.
struct round_part {
  int64_t kills = 0;
  bool assisted = false;
  const kill_ref* death = nullptr;
};

round_part part_in_round(const prepared_match& p, uint32_t my_id, const kill_list& kills) {
  round_part part;
  for (const kill_ref& k : kills) {
    if (k.killer == my_id) ++part.kills;
    if (!part.assisted) {
      for (uint32_t a = k.assists_begin; a < k.assists_end; ++a) {
        if (p.assistants[a] == my_id) {
          part.assisted = true;
          break;
        }
      }
    }
    if (part.death == nullptr && k.victim == my_id) part.death = &k;
  }
  return part;
}

// The player's own line of rounds_detail, besides round, side, result and loadout.
struct round_line {
  int64_t kills = 0;
  bool fk = false;  // the round's first kill was the player's
  bool fd = false;  // the player died first
};

// Step 4 for a round with kills: opening duel, death with trade and overpeek, KAST, and the
// clutch of step 5.
round_line count_round_kills(const prepared_match& p, const player_view& v, size_t i, bool won,
                             round_figures& f, const json::storage_ptr& sp) {
  round_line line;
  const round_result& r = p.doc.rounds[i];
  const kill_list& kills = *p.round_kills[i];
  const kill_ref& first = kills.front();
  if (first.killer == v.my_id) {
    line.fk = true;
    ++f.first_kills;
    if (won) ++f.entry_success;
  }
  if (first.victim == v.my_id) {
    line.fd = true;
    ++f.first_deaths;
    f.first_death_time_sum = add_saturating(f.first_death_time_sum, first.time);
  }

  const round_part part = part_in_round(p, v.my_id, kills);
  line.kills = part.kills;
  bool traded = false;
  if (part.death != nullptr) {
    ++f.death_rounds;
    const int64_t t = part.death->time;
    bool overpeek = false;
    for (const kill_ref& k : kills) {
      if (k.victim == part.death->killer && v.is_teammate(k.killer) &&
          within_after(k.time, t, TRADE_WINDOW_MS)) {
        traded = true;
      }
      if (k.killer == v.my_id && within_before(k.time, t, OVERPEEK_WINDOW_MS)) overpeek = true;
    }
    if (traded) ++f.deaths_traded;
    f.death_locations.push_back(death_location(r, *part.death->event, traded, overpeek, sp));
  }
  if (part.kills > 0 || part.assisted || part.death == nullptr || traded) ++f.kast_rounds;

  // Clutch: the round was won with every teammate dead and the player still standing.
  if (won && part.death == nullptr && v.teammates > 0) {
    const int64_t alive = clutch_opponents_alive(p, v, kills);
    if (alive >= 1) {
      ++f.clutches_won;
      f.clutch_situations.push_back(json::array({r.round_num, alive}, sp));
    }
  }
  return line;
}

// The player's loadout value in round `i`: that of the player's first playerStats entry.
int64_t loadout_in_round(const prepared_match& p, uint32_t my_id, size_t i) {
  const std::vector<uint32_t>& stats_ids = p.stats_subjects[i];
  for (size_t j = 0; j < stats_ids.size(); ++j) {
    if (stats_ids[j] == my_id) return p.doc.rounds[i].player_stats[j].loadout_value;
  }
  return 0;
}

round_figures count_rounds(const prepared_match& p, const player_view& v,
                           const json::storage_ptr& sp) {
  static const record_shape& detail_shape =
      *new record_shape{"round", "side", "won", "loadout", "kills", "fk", "fd"};
  round_figures f(sp, p.played.size());
  for (size_t i : p.played) {
    const round_result& r = p.doc.rounds[i];
    const bool won = p.winners[i] == v.my_team;
    if (p.planters[i] == v.my_id) ++f.plants;
    if (p.defusers[i] == v.my_id) ++f.defuses;

    round_line line;
    if (p.round_kills[i]->empty()) {
      ++f.kast_rounds;  // nobody died: everyone survived the round
    } else {
      line = count_round_kills(p, v, i, won, f, sp);
    }

    // Step 6: the side follows from the first half's attackers, not from the round itself.
    json::value side = nullptr;
    if (v.first_half_atk != NO_ID) {
      side = attackers_by_schedule(r.round_num, v.first_half_atk, v.team_list) == v.my_team ? "atk"
                                                                                            : "def";
    }
    f.rounds_detail.push_back(record_fields(detail_shape, sp)
                                  .set("round", r.round_num)
                                  .set("side", std::move(side))
                                  .set("won", won)
                                  .set("loadout", loadout_in_round(p, v.my_id, i))
                                  .set("kills", line.kills)
                                  .set("fk", line.fk)
                                  .set("fd", line.fd)
                                  .done());
  }
  return f;
}

// Steps 8 and 9, over every round-kill group, kills that belong to no round included.
struct group_figures {
  int64_t multi[4] = {0, 0, 0, 0};  // "2", "3", "4", "5"
  int64_t trades_for_team = 0;      // the player's kills that avenged a teammate in time
};

group_figures count_groups(const prepared_match& p, const player_view& v) {
  group_figures g;
  for (const kill_list& kills : p.groups) {
    int64_t count = 0;
    for (const kill_ref& mine : kills) {
      if (mine.killer != v.my_id) continue;
      ++count;
      for (const kill_ref& k : kills) {
        if (k.killer == mine.victim && v.is_teammate(k.victim) &&
            within_before(k.time, mine.time, TRADE_WINDOW_MS)) {
          ++g.trades_for_team;
          break;
        }
      }
    }
    if (count >= 2) ++g.multi[std::min<int64_t>(count, 5) - 2];
  }
  return g;
}

// Step 10: the rounds won by the player's team and the other, and the match result.
struct match_result {
  int64_t own_rounds = 0;
  int64_t enemy_rounds = 0;
  bool won = false;
};

match_result result_of(const prepared_match& p, uint32_t my_team) {
  const std::vector<match_team>& teams = p.doc.teams;
  const match_team* own_team = nullptr;
  const match_team* enemy_team = nullptr;
  const match_team* winner = nullptr;
  for (size_t i = 0; i < teams.size(); ++i) {
    const match_team& t = teams[i];
    if (own_team == nullptr && p.team_list[i] == my_team) own_team = &t;
    if (enemy_team == nullptr && p.team_list[i] != my_team) enemy_team = &t;
    if (winner == nullptr && t.won) winner = &t;
  }
  return {own_team ? own_team->rounds_won : int64_t{0},
          enemy_team ? enemy_team->rounds_won : int64_t{0},
          winner != nullptr && p.team_list[winner - teams.data()] == my_team};
}

// Everything the steps found for one player, the record's figures before their rates.
struct player_figures {
  int64_t acs = 0;  // step 2
  weapon_figures weapons;
  hit_figures hits;
  round_figures rounds;
  group_figures groups;
  match_result result;
};

// The keys of the analysis record, in their order.
const record_shape& analysis_shape() {
  static const record_shape& shape = *new record_shape{"puuid",
                                                       "team",
                                                       "agent",
                                                       "tier",
                                                       "rounds",
                                                       "kills",
                                                       "deaths",
                                                       "assists",
                                                       "acs",
                                                       "hs_pct",
                                                       "first_deaths",
                                                       "first_death_rate",
                                                       "avg_first_death_time_s",
                                                       "first_kills",
                                                       "entry_win_rate",
                                                       "entry_success",
                                                       "deaths_traded",
                                                       "deaths_no_trade",
                                                       "trade_rate",
                                                       "no_trade_rate",
                                                       "kast",
                                                       "clutches_won",
                                                       "clutch_situations",
                                                       "death_locations",
                                                       "primary_weapon",
                                                       "primary_weapon_kills",
                                                       "weapon_kills",
                                                       "rounds_detail",
                                                       "adr",
                                                       "total_damage",
                                                       "multikills",
                                                       "aces",
                                                       "plants",
                                                       "defuses",
                                                       "trades_for_team",
                                                       "first_half_atk",
                                                       "score",
                                                       "won"};
  return shape;
}

// Step 10: the rates, the score and the result, in the record's order.
json::object analysis_record(const prepared_match& p, const match_player& me, const player_view& v,
                             player_figures& f, const json::storage_ptr& sp) {
  round_figures& rounds = f.rounds;
  const hit_figures& hits = f.hits;
  const group_figures& groups = f.groups;
  const int64_t deaths_no_trade = rounds.death_rounds - rounds.deaths_traded;
  json::value avg_first_death_time_s = nullptr;
  if (rounds.first_deaths > 0) {
    avg_first_death_time_s = common::round_to(static_cast<double>(rounds.first_death_time_sum) /
                                                  static_cast<double>(rounds.first_deaths) / 1000.0,
                                              1);
  }
  static const record_shape& multikills_shape = *new record_shape{"2", "3", "4", "5"};
  json::object weapon_kills(f.weapons.counts.size(), sp);
  for (const auto& [weapon, count] : f.weapons.counts) weapon_kills[weapon] = count;
  const int64_t n = v.n;
  return record_fields(analysis_shape(), sp)
      .set("puuid", me.subject)
      .set("team",
           v.my_team == NO_ID ? json::value(nullptr) : json::value(p.teams.name(v.my_team), sp))
      .set("agent", string_or_null(me.character_id, sp))
      .set("tier", me.competitive_tier ? json::value(*me.competitive_tier) : json::value(nullptr))
      .set("rounds", n)
      .set("kills", me.kills)
      .set("deaths", me.deaths)
      .set("assists", me.assists)
      .set("acs", f.acs)
      .set("hs_pct",
           common::percent(static_cast<double>(hits.headshots), static_cast<double>(hits.hits)))
      .set("first_deaths", rounds.first_deaths)
      .set("first_death_rate", common::percent(static_cast<double>(rounds.first_deaths), n))
      .set("avg_first_death_time_s", avg_first_death_time_s)
      .set("first_kills", rounds.first_kills)
      .set("entry_win_rate",
           common::percent(static_cast<double>(rounds.entry_success), rounds.first_kills))
      .set("entry_success", rounds.entry_success)
      .set("deaths_traded", rounds.deaths_traded)
      .set("deaths_no_trade", deaths_no_trade)
      .set("trade_rate",
           common::percent(static_cast<double>(rounds.deaths_traded), rounds.death_rounds))
      .set("no_trade_rate",
           common::percent(static_cast<double>(deaths_no_trade), rounds.death_rounds))
      .set("kast", common::percent(static_cast<double>(rounds.kast_rounds), n))
      .set("clutches_won", rounds.clutches_won)
      .set("clutch_situations", std::move(rounds.clutch_situations))
      .set("death_locations", std::move(rounds.death_locations))
      .set("primary_weapon", f.weapons.primary)
      .set("primary_weapon_kills", f.weapons.primary_kills)
      .set("weapon_kills", std::move(weapon_kills))
      .set("rounds_detail", std::move(rounds.rounds_detail))
      .set("adr", per_round(hits.total_damage, v.scoreboard_rounds))
      .set("total_damage", hits.total_damage)
      .set("multikills", record_fields(multikills_shape, sp)
                             .set("2", groups.multi[0])
                             .set("3", groups.multi[1])
                             .set("4", groups.multi[2])
                             .set("5", groups.multi[3])
                             .done())
      .set("aces", groups.multi[3])
      .set("plants", rounds.plants)
      .set("defuses", rounds.defuses)
      .set("trades_for_team", groups.trades_for_team)
      .set("first_half_atk", v.first_half_atk == NO_ID
                                 ? json::value(nullptr)
                                 : json::value(p.teams.name(v.first_half_atk), sp))
      .set("score", json::array({f.result.own_rounds, f.result.enemy_rounds}, sp))
      .set("won", f.result.won)
      .done();
}

// The analysis record of the player `me` (an entry of p.doc.players), allocated from `sp`.
json::object analyze_prepared(const prepared_match& p, const match_player& me,
                              const json::storage_ptr& sp) {
  const player_view v = view_of(p, me);
  player_figures f{per_round(me.score, v.scoreboard_rounds),
                   weapons_of(p, v.my_id),
                   hits_of(p, v.my_id),
                   count_rounds(p, v, sp),
                   count_groups(p, v),
                   result_of(p, v.my_team)};
  return analysis_record(p, me, v, f, sp);
}

const match_player* find_player(const match_document& match, std::string_view puuid) {
  for (const match_player& p : match.players) {
    if (p.subject == puuid) return &p;
  }
  return nullptr;
}

}  // namespace

std::optional<json::object> analyze_player(const match_document& match, std::string_view puuid) {
  // 1. The player's entry: the first one with that subject.
  const match_player* me = find_player(match, puuid);
  if (me == nullptr) return std::nullopt;
  const prepared_match prepared(match);
  return analyze_prepared(prepared, *me, analysis_arena());
}

std::optional<json::object> analyze_player(const json::value& match, std::string_view puuid) {
  return analyze_player(read_match_document(match), puuid);
}

json::storage_ptr analysis_arena() {
  return json::make_shared_resource<json::monotonic_resource>();
}

json::array analyze_all(const match_document& match, json::storage_ptr memory) {
  const prepared_match prepared(match);
  json::array out(memory);
  out.reserve(match.players.size());
  for (const match_player& p : match.players) {
    // The first entry with this subject, as analyze_player takes it: a subject listed twice
    // gives two equal records.
    out.push_back(analyze_prepared(prepared, *find_player(match, p.subject), memory));
  }
  return out;
}

json::array analyze_all(const json::value& match, json::storage_ptr memory) {
  return analyze_all(read_match_document(match), std::move(memory));
}

}  // namespace zelvo_analytics
