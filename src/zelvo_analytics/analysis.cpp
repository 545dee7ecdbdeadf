#include "zelvo_analytics/analysis.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "common/rounding.h"

namespace zelvo_analytics {

namespace json = boost::json;

namespace {

// The overpeek window is deliberately wider than the trade window: a kill shortly before the
// death means the player stayed exposed after winning a duel.
constexpr int64_t OVERPEEK_WINDOW_MS = 4000;

using subject_set = std::unordered_set<std::string>;

bool is(const opt_string& id, std::string_view puuid) { return id && *id == puuid; }

bool in(const opt_string& id, const subject_set& set) { return id && set.count(*id) > 0; }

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

json::value string_or_null(const opt_string& s) {
  if (s) return json::value(*s);
  return nullptr;
}

// The first id of the team list that differs from `team` (null entries included, as the
// service sent them); null when there is none.
opt_string other_team(const std::vector<opt_string>& team_list, const opt_string& team) {
  for (const opt_string& id : team_list) {
    if (id != team) return id;
  }
  return std::nullopt;
}

opt_string team_lookup(const team_map& teams, const std::string& subject) {
  auto it = teams.find(subject);
  return it == teams.end() ? std::nullopt : it->second;
}

// The team that attacked in rounds 0 to 11, derived from who planted the spike.
opt_string first_half_attackers(const match_document& match, const team_map& teams,
                                const std::vector<opt_string>& team_list) {
  for (const round_result& r : match.rounds) {
    if (r.round_num < 12 && !r.bomb_planter.empty()) return team_lookup(teams, r.bomb_planter);
  }
  for (const round_result& r : match.rounds) {
    if (r.bomb_planter.empty()) continue;
    opt_string planter_team = team_lookup(teams, r.bomb_planter);
    return r.round_num < 12 ? planter_team : other_team(team_list, planter_team);
  }
  return std::nullopt;
}

// Sides swap after round 11 and then every round of overtime (from round 24 on).
opt_string attacking_team(int64_t round_num, const opt_string& first_half_atk,
                          const std::vector<opt_string>& team_list) {
  if (round_num < 12) return first_half_atk;
  if (round_num < 24) return other_team(team_list, first_half_atk);
  return (round_num - 24) % 2 == 0 ? first_half_atk : other_team(team_list, first_half_atk);
}

json::object death_location(const round_result& round, const kill_event& death, bool traded,
                            bool overpeek) {
  json::object o;
  o["round"] = round.round_num;
  o["roundTime"] = death.round_time;
  o["x"] = death.x;
  o["y"] = death.y;
  o["weapon"] = string_or_null(death.damage_item);
  o["type"] = string_or_null(death.damage_type);
  o["traded"] = traded;
  o["ability"] = death.damage_type == "Ability";
  o["overpeek"] = overpeek;
  return o;
}

}  // namespace

kill_groups _round_kills(const match_document& match) {
  kill_groups groups;
  for (const kill_event& k : match.kills) groups[k.round].push_back(k);
  for (auto& [round, kills] : groups) {
    std::stable_sort(kills.begin(), kills.end(), [](const kill_event& a, const kill_event& b) {
      return a.round_time < b.round_time;
    });
  }
  return groups;
}

team_map _team_of(const match_document& match) {
  team_map teams;
  for (const match_player& p : match.players) teams[p.subject] = p.team_id;
  return teams;
}

std::optional<json::object> analyze_player(const match_document& match, std::string_view puuid) {
  // 1. The player's entry, teams and round kills.
  const match_player* me = nullptr;
  for (const match_player& p : match.players) {
    if (p.subject == puuid) {
      me = &p;
      break;
    }
  }
  if (me == nullptr) return std::nullopt;

  const team_map teams = _team_of(match);
  const opt_string my_team = team_lookup(teams, me->subject);
  subject_set teammates;
  subject_set opponents;
  for (const auto& [subject, team] : teams) {
    if (team != my_team) {
      opponents.insert(subject);
    } else if (subject != puuid) {
      teammates.insert(subject);
    }
  }
  const kill_groups groups = _round_kills(match);
  const int64_t n = static_cast<int64_t>(match.rounds.size());

  std::vector<opt_string> team_list;
  for (const match_team& t : match.teams) team_list.push_back(t.team_id);
  if (team_list.empty()) team_list.push_back(my_team);

  // 2. Scoreboard.
  const int64_t acs = per_round(me->score, n);

  // 3. Weapons and hits.
  std::vector<std::pair<std::string, int64_t>> weapon_counts;  // in order of the first kill
  for (const kill_event& k : match.kills) {
    if (!is(k.killer, puuid) || k.damage_type != "Weapon" || !k.damage_item ||
        k.damage_item->empty()) {
      continue;
    }
    std::string weapon = to_upper_ascii(*k.damage_item);
    auto it = std::find_if(weapon_counts.begin(), weapon_counts.end(),
                           [&](const auto& entry) { return entry.first == weapon; });
    if (it == weapon_counts.end()) {
      weapon_counts.emplace_back(std::move(weapon), 1);
    } else {
      ++it->second;
    }
  }
  std::string primary_weapon;
  int64_t primary_weapon_kills = 0;
  for (const auto& [weapon, count] : weapon_counts) {
    if (count > primary_weapon_kills) {
      primary_weapon = weapon;
      primary_weapon_kills = count;
    }
  }

  int64_t headshots = 0;
  int64_t hits = 0;
  int64_t total_damage = 0;
  for (const round_result& r : match.rounds) {
    for (const player_round_stats& s : r.player_stats) {
      if (!is(s.subject, puuid)) continue;
      for (const damage_entry& d : s.damage) {
        headshots = add_saturating(headshots, d.headshots);
        hits = add_saturating(add_saturating(add_saturating(hits, d.headshots), d.bodyshots),
                              d.legshots);
        total_damage = add_saturating(total_damage, d.damage);
      }
    }
  }

  // 6. Sides (needed by the round pass).
  const opt_string first_half_atk = first_half_attackers(match, teams, team_list);

  // 4, 5, 7. One pass over the rounds.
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
  static const std::vector<kill_event> NO_KILLS;

  for (const round_result& r : match.rounds) {
    auto group = groups.find(r.round_num);
    const std::vector<kill_event>& kills = group == groups.end() ? NO_KILLS : group->second;
    const bool won = r.winning_team == my_team;
    if (r.bomb_planter == puuid) ++plants;
    if (r.bomb_defuser == puuid) ++defuses;

    int64_t my_kills = 0;
    bool fk = false;
    bool fd = false;
    if (kills.empty()) {
      ++kast_rounds;  // nobody died: everyone survived the round
    } else {
      const kill_event& first = kills.front();
      if (is(first.killer, puuid)) {
        fk = true;
        ++first_kills;
        if (won) ++entry_success;
      }
      if (is(first.victim, puuid)) {
        fd = true;
        ++first_deaths;
        first_death_time_sum = add_saturating(first_death_time_sum, first.round_time);
      }

      bool got_assist = false;
      const kill_event* death = nullptr;
      for (const kill_event& k : kills) {
        if (is(k.killer, puuid)) ++my_kills;
        if (std::find(k.assistants.begin(), k.assistants.end(), puuid) != k.assistants.end()) {
          got_assist = true;
        }
        if (death == nullptr && is(k.victim, puuid)) death = &k;
      }

      bool traded = false;
      if (death != nullptr) {
        ++death_rounds;
        const int64_t t = death->round_time;
        bool overpeek = false;
        for (const kill_event& k : kills) {
          if (k.victim == death->killer && in(k.killer, teammates) &&
              within_after(k.round_time, t, TRADE_WINDOW_MS)) {
            traded = true;
          }
          if (is(k.killer, puuid) && within_before(k.round_time, t, OVERPEEK_WINDOW_MS)) {
            overpeek = true;
          }
        }
        if (traded) ++deaths_traded;
        death_locations.push_back(death_location(r, *death, traded, overpeek));
      }
      if (my_kills > 0 || got_assist || death == nullptr || traded) ++kast_rounds;

      // Clutch: the round was won with every teammate dead and the player still standing.
      if (won && death == nullptr && !teammates.empty()) {
        size_t teammate_deaths = 0;
        int64_t last_teammate_death = std::numeric_limits<int64_t>::min();
        for (const kill_event& k : kills) {
          if (in(k.victim, teammates)) {
            ++teammate_deaths;
            last_teammate_death = std::max(last_teammate_death, k.round_time);
          }
        }
        if (teammate_deaths == teammates.size()) {
          subject_set dead_opponents;
          for (const kill_event& k : kills) {
            if (in(k.victim, opponents) && k.round_time <= last_teammate_death) {
              dead_opponents.insert(*k.victim);
            }
          }
          const int64_t alive = static_cast<int64_t>(opponents.size() - dead_opponents.size());
          if (alive >= 1) {
            ++clutches_won;
            clutch_situations.push_back(json::array{r.round_num, alive});
          }
        }
      }
    }

    int64_t loadout = 0;
    for (const player_round_stats& s : r.player_stats) {
      if (is(s.subject, puuid)) {
        loadout = s.loadout_value;
        break;
      }
    }
    json::object detail;
    detail["round"] = r.round_num;
    if (first_half_atk) {
      detail["side"] =
          attacking_team(r.round_num, first_half_atk, team_list) == my_team ? "atk" : "def";
    } else {
      detail["side"] = nullptr;
    }
    detail["won"] = won;
    detail["loadout"] = loadout;
    detail["kills"] = my_kills;
    detail["fk"] = fk;
    detail["fd"] = fd;
    rounds_detail.push_back(std::move(detail));
  }

  // 8. Multikills over every group, including kills that belong to no round.
  int64_t multi[4] = {0, 0, 0, 0};  // "2", "3", "4", "5"
  // 9. Kills of the player that avenged a teammate within the trade window.
  int64_t trades_for_team = 0;
  for (const auto& [round, kills] : groups) {
    int64_t count = 0;
    for (const kill_event& mine : kills) {
      if (!is(mine.killer, puuid)) continue;
      ++count;
      for (const kill_event& k : kills) {
        if (k.killer == mine.victim && in(k.victim, teammates) &&
            within_before(k.round_time, mine.round_time, TRADE_WINDOW_MS)) {
          ++trades_for_team;
          break;
        }
      }
    }
    if (count >= 2) ++multi[std::min<int64_t>(count, 5) - 2];
  }

  // 10. Rates, score and result.
  const int64_t deaths_no_trade = death_rounds - deaths_traded;
  json::value avg_first_death_time_s = nullptr;
  if (first_deaths > 0) {
    avg_first_death_time_s = common::round_to(
        static_cast<double>(first_death_time_sum) / static_cast<double>(first_deaths) / 1000.0, 1);
  }
  const match_team* own_team = nullptr;
  const match_team* enemy_team = nullptr;
  const match_team* winner = nullptr;
  for (const match_team& t : match.teams) {
    if (own_team == nullptr && t.team_id == my_team) own_team = &t;
    if (enemy_team == nullptr && t.team_id != my_team) enemy_team = &t;
    if (winner == nullptr && t.won) winner = &t;
  }

  json::object rec;
  rec.reserve(38);
  rec["puuid"] = me->subject;
  rec["team"] = string_or_null(my_team);
  rec["agent"] = string_or_null(me->character_id);
  if (me->competitive_tier) {
    rec["tier"] = *me->competitive_tier;
  } else {
    rec["tier"] = nullptr;
  }
  rec["rounds"] = n;
  rec["kills"] = me->kills;
  rec["deaths"] = me->deaths;
  rec["assists"] = me->assists;
  rec["acs"] = acs;
  rec["hs_pct"] = common::percent(static_cast<double>(headshots), static_cast<double>(hits));
  rec["first_deaths"] = first_deaths;
  rec["first_death_rate"] = common::percent(static_cast<double>(first_deaths), n);
  rec["avg_first_death_time_s"] = avg_first_death_time_s;
  rec["first_kills"] = first_kills;
  rec["entry_win_rate"] = common::percent(static_cast<double>(entry_success), first_kills);
  rec["entry_success"] = entry_success;
  rec["deaths_traded"] = deaths_traded;
  rec["deaths_no_trade"] = deaths_no_trade;
  rec["trade_rate"] = common::percent(static_cast<double>(deaths_traded), death_rounds);
  rec["no_trade_rate"] = common::percent(static_cast<double>(deaths_no_trade), death_rounds);
  rec["kast"] = common::percent(static_cast<double>(kast_rounds), n);
  rec["clutches_won"] = clutches_won;
  rec["clutch_situations"] = std::move(clutch_situations);
  rec["death_locations"] = std::move(death_locations);
  rec["primary_weapon"] = primary_weapon;
  rec["primary_weapon_kills"] = primary_weapon_kills;
  json::object weapon_kills;
  for (const auto& [weapon, count] : weapon_counts) weapon_kills[weapon] = count;
  rec["weapon_kills"] = std::move(weapon_kills);
  rec["rounds_detail"] = std::move(rounds_detail);
  rec["adr"] = per_round(total_damage, n);
  rec["total_damage"] = total_damage;
  json::object multikills;
  multikills["2"] = multi[0];
  multikills["3"] = multi[1];
  multikills["4"] = multi[2];
  multikills["5"] = multi[3];
  rec["multikills"] = std::move(multikills);
  rec["aces"] = multi[3];
  rec["plants"] = plants;
  rec["defuses"] = defuses;
  rec["trades_for_team"] = trades_for_team;
  rec["first_half_atk"] = string_or_null(first_half_atk);
  rec["score"] = json::array{own_team ? own_team->rounds_won : int64_t{0},
                             enemy_team ? enemy_team->rounds_won : int64_t{0}};
  rec["won"] = winner != nullptr && winner->team_id == my_team;
  return rec;
}

std::optional<json::object> analyze_player(const json::value& match, std::string_view puuid) {
  return analyze_player(read_match_document(match), puuid);
}

json::array analyze_all(const match_document& match) {
  json::array out;
  out.reserve(match.players.size());
  for (const match_player& p : match.players) {
    // Every subject is in `players`, so each analysis yields a record.
    out.push_back(*analyze_player(match, p.subject));
  }
  return out;
}

json::array analyze_all(const json::value& match) {
  return analyze_all(read_match_document(match));
}

}  // namespace zelvo_analytics
