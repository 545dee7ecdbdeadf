#include "zelvo_coach/sections.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/buy_class.h"
#include "common/json.h"
#include "common/rounding.h"
#include "common/text.h"
#include "zelvo_coach/evaluation.h"
#include "zelvo_coach/lookups.h"

namespace zelvo_coach {

namespace json = boost::json;

namespace {

// Counts per key in order of first occurrence, so a stable sort by count keeps that order
// for equal counts.
class ordered_tally {
 public:
  struct entry {
    std::string key;
    int64_t count = 0;
  };

  void add(const std::string& key, int64_t amount) {
    // The current size is the position a new key will get; for a known key try_emplace ignores it
    // and returns the stored position.
    auto [it, fresh] = index_.try_emplace(key, entries_.size());
    if (fresh) entries_.push_back({key, 0});
    entries_[it->second].count += amount;
  }

  int64_t total() const {
    int64_t t = 0;
    for (const entry& e : entries_) t += e.count;
    return t;
  }

  // The `limit` entries with the highest counts, highest first.
  std::vector<entry> top(size_t limit) const {
    // Sorts a copy, because index_ holds positions in entries_ and reordering that vector would
    // send later additions to the wrong key.
    std::vector<entry> sorted = entries_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const entry& a, const entry& b) { return a.count > b.count; });
    // Only ever shrinks the list; with fewer keys than `limit` they are all returned.
    if (sorted.size() > limit) sorted.resize(limit);
    return sorted;
  }

 private:
  std::vector<entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

// Matches grouped by one key (agent or map) in order of first occurrence.
struct match_group {
  std::string key;
  int64_t matches = 0;
  int64_t wins = 0;
  double acs_sum = 0;
};

// Works like ordered_tally, with index_ pointing into groups_, but sums matches, wins and score
// per key. A group is created only inside add, which counts a match at once, so `matches` is at
// least 1 in what by_matches returns.
class grouping {
 public:
  void add(const std::string& key, bool won, double acs) {
    auto [it, fresh] = index_.try_emplace(key, groups_.size());
    if (fresh) groups_.push_back({key});
    match_group& g = groups_[it->second];
    ++g.matches;
    if (won) ++g.wins;
    g.acs_sum += acs;
  }

  // Most matches first; equal counts keep the order of first occurrence.
  std::vector<match_group> by_matches() const {
    std::vector<match_group> sorted = groups_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const match_group& a, const match_group& b) {
      return a.matches > b.matches;
    });
    return sorted;
  }

 private:
  std::vector<match_group> groups_;
  std::unordered_map<std::string, size_t> index_;
};

// The views do not own their text, so key and label must outlive the bucket; _sections fills them
// from string literals.
struct bucket {
  std::string_view key;
  std::string_view label;
  int64_t won = 0;
  int64_t played = 0;
  int64_t kills = 0;
};

// The tallies hold upper-cased ids while the table is keyed in lower case, so the id is converted
// back for the lookup.
std::string weapon_name(const json::object& weapons, const std::string& upper_id) {
  const json::value* w = weapons.if_contains(common::to_lower_ascii(upper_id));
  if (w == nullptr || !w->is_object()) return "?";
  return common::get_string(*w, "name", "?");
}

json::object side_record(int64_t won, int64_t played) {
  return json::object{{"won", won}, {"played", played}, {"pct", pct(won, played)}};
}

std::string to_upper_ascii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Steps 1 to 6 count over every match, steps 7 and 8 group the matches.
struct section_totals {
  side_counts sides;
  std::array<bucket, 3> buckets{bucket{"eco", "Eco / Save"}, bucket{"force", "Force / Light"},
                                bucket{"full", "Full-Buy"}};
  ordered_tally weapon_kills;
  int64_t fk = 0, fd = 0, entry_success = 0;
  int64_t deaths_total = 0, untraded = 0, utility = 0, overpeek = 0;
  ordered_tally death_weapons;
  std::vector<std::pair<std::string, json::array>> death_groups;  // by map, first occurrence
  std::unordered_map<std::string, size_t> death_group_index;
  grouping by_agent;
  grouping by_map;
};

// Step 1: the rounds per side, by the evaluation's one side rule.
void count_sides(section_totals& t, const json::object& m) {
  const side_counts s = _side_split(m);
  t.sides.aw += s.aw;
  t.sides.ap += s.ap;
  t.sides.dw += s.dw;
  t.sides.dp += s.dp;
}

// Step 2: every round, whatever its side, by the buy class of its loadout.
void count_economy(section_totals& t, const json::object& m) {
  for (const json::value& r : common::get_array(m, "rounds_detail")) {
    const bool round_won = common::get_bool(r, "won");
    bucket& b =
        t.buckets[static_cast<size_t>(common::buy_class_of(common::get_double(r, "loadout")))];
    ++b.played;
    if (round_won) ++b.won;
    b.kills += common::get_int(r, "kills");
  }
}

// Step 3: kills per upper-cased weapon id.
void count_weapon_kills(section_totals& t, const json::object& m) {
  for (const auto& kv : common::get_object(m, "weapon_kills")) {
    if (!common::is_number(kv.value())) continue;
    t.weapon_kills.add(to_upper_ascii(std::string(kv.key())), *common::to_int(kv.value()));
  }
}

// Steps 5 and 6: causes of death, killing weapons and the positions per map.
void count_deaths(section_totals& t, const json::object& m, const std::string& map_url) {
  for (const json::value& d : common::get_array(m, "death_locations")) {
    if (!d.is_object()) continue;
    ++t.deaths_total;
    const bool traded = common::get_bool(d, "traded");
    const bool over = common::get_bool(d, "overpeek");
    if (!traded) ++t.untraded;
    if (common::get_bool(d, "ability")) ++t.utility;
    if (over) ++t.overpeek;
    const std::string weapon = common::get_string(d, "weapon");
    if (common::get_string(d, "type") == "Weapon" && !weapon.empty()) {
      t.death_weapons.add(to_upper_ascii(weapon), 1);
    }
    const json::value* x = common::find_field(d, "x");
    const json::value* y = common::find_field(d, "y");
    if (x != nullptr && y != nullptr) {
      auto [it, fresh] = t.death_group_index.try_emplace(map_url, t.death_groups.size());
      if (fresh) t.death_groups.emplace_back(map_url, json::array{});
      t.death_groups[it->second].second.push_back(
          json::object{{"x", *x}, {"y", *y}, {"overpeek", over}, {"traded", traded}});
    }
  }
}

section_totals count_sections(const json::array& matches) {
  section_totals t;
  for (const json::value& mv : matches) {
    if (!mv.is_object()) continue;
    const json::object& m = mv.get_object();
    const bool won = common::get_bool(m, "won");
    const double acs = common::get_double(m, "acs");
    const std::string map_url = common::get_string(m, "_map_url");
    count_sides(t, m);
    count_economy(t, m);
    count_weapon_kills(t, m);
    t.fk += common::get_int(m, "first_kills");
    t.fd += common::get_int(m, "first_deaths");
    t.entry_success += common::get_int(m, "entry_success");
    count_deaths(t, m, map_url);
    t.by_agent.add(common::to_lower_ascii(common::get_string(m, "agent")), won, acs);
    t.by_map.add(map_url, won, acs);
  }
  return t;
}

json::array economy_list(const section_totals& t) {
  json::array economy;
  for (const bucket& b : t.buckets) {
    economy.push_back(json::object{{"key", b.key},
                                   {"label", b.label},
                                   {"won", b.won},
                                   {"played", b.played},
                                   {"pct", pct(b.won, b.played)},
                                   {"kills", b.kills}});
  }
  return economy;
}

json::array weapon_list(const section_totals& t, const json::object& weapons) {
  json::array out;
  const int64_t all_kills = t.weapon_kills.total();
  for (const auto& e : t.weapon_kills.top(6)) {
    const json::object& w = common::get_object(weapons, common::to_lower_ascii(e.key));
    out.push_back(json::object{{"name", weapon_name(weapons, e.key)},
                               {"category", common::get_string(w, "category")},
                               {"kills", e.count},
                               {"pct", pct(e.count, all_kills == 0 ? 1 : all_kills)}});
  }
  return out;
}

json::object deaths_record(const section_totals& t, const json::object& weapons) {
  json::array death_weapon_list;
  for (const auto& e : t.death_weapons.top(4)) {
    death_weapon_list.push_back(
        json::object{{"name", weapon_name(weapons, e.key)}, {"count", e.count}});
  }
  // Highest count wins; equal counts go to the earlier cause in this order.
  json::value most_common = nullptr;
  int64_t most = 0;
  const std::pair<std::string_view, int64_t> causes[] = {
      {"Overpeek", t.overpeek}, {"ungetradet", t.untraded}, {"Utility", t.utility}};
  for (const auto& [cause, count] : causes) {
    if (count > most) {
      most = count;
      most_common = cause;
    }
  }
  return json::object{{"total", t.deaths_total},
                      {"untraded", t.untraded},
                      {"utility", t.utility},
                      {"overpeek", t.overpeek},
                      {"weapons", std::move(death_weapon_list)},
                      {"most_common", std::move(most_common)}};
}

// Takes the points out of `death_groups`.
json::array deathmaps_list(std::vector<std::pair<std::string, json::array>>& death_groups,
                           const json::object& maps) {
  std::stable_sort(death_groups.begin(), death_groups.end(),
                   [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  json::array deathmaps;
  for (auto& [url, points] : death_groups) {
    const json::object& map = common::get_object(maps, url);
    json::object entry;
    entry["map"] = map_name(maps, url);
    entry["minimap"] = common::get_string(map, "minimap");
    entry["xMultiplier"] = number_or_zero(map, "xMultiplier");
    entry["yMultiplier"] = number_or_zero(map, "yMultiplier");
    entry["xScalarToAdd"] = number_or_zero(map, "xScalarToAdd");
    entry["yScalarToAdd"] = number_or_zero(map, "yScalarToAdd");
    entry["points"] = std::move(points);
    deathmaps.push_back(std::move(entry));
  }
  return deathmaps;
}

int64_t mean_acs(const match_group& g) {
  return common::round_int(g.acs_sum / static_cast<double>(g.matches));
}

json::array agent_list(const grouping& by_agent, const json::object& agents) {
  json::array out;
  for (const match_group& g : by_agent.by_matches()) {
    const json::object& agent = common::get_object(agents, g.key);
    std::string name = common::get_string(agent, "name");
    out.push_back(json::object{{"name", name.empty() ? "?" : name},
                               {"icon", common::get_string(agent, "icon")},
                               {"matches", g.matches},
                               {"winrate", pct(g.wins, g.matches)},
                               {"acs", mean_acs(g)}});
  }
  return out;
}

json::array map_list(const grouping& by_map, const json::object& maps) {
  json::array out;
  for (const match_group& g : by_map.by_matches()) {
    out.push_back(json::object{{"name", map_name(maps, g.key)},
                               {"matches", g.matches},
                               {"winrate", pct(g.wins, g.matches)},
                               {"acs", mean_acs(g)}});
  }
  return out;
}

}  // namespace

int64_t pct(int64_t w, int64_t p) {
  if (p == 0) return 0;
  return common::round_int(static_cast<double>(100 * w) / static_cast<double>(p));
}

json::object _sections(const json::array& matches, const json::object& weapons,
                       const json::object& agents, const json::object& maps) {
  section_totals t = count_sections(matches);
  json::object sections;
  sections["sides"] = json::object{{"atk", side_record(t.sides.aw, t.sides.ap)},
                                   {"def", side_record(t.sides.dw, t.sides.dp)}};
  sections["economy"] = economy_list(t);
  sections["weapons"] = weapon_list(t, weapons);
  sections["opening"] = json::object{{"fk", t.fk},
                                     {"fd", t.fd},
                                     {"fk_winrate", pct(t.entry_success, t.fk)},
                                     {"duel_winrate", pct(t.fk, t.fk + t.fd)}};
  sections["deaths"] = deaths_record(t, weapons);
  sections["deathmaps"] = deathmaps_list(t.death_groups, maps);
  sections["agents"] = agent_list(t.by_agent, agents);
  sections["maps"] = map_list(t.by_map, maps);
  return sections;
}

}  // namespace zelvo_coach
