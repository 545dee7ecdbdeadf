#include "zelvo_coach/guide.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/rounding.h"
#include "common/text.h"
#include "zelvo_coach/guide_pools.h"
#include "zelvo_coach/lookups.h"
#include "zelvo_coach/sections.h"
#include "zelvo_coach/text_pools.h"

namespace zelvo_coach {

namespace json = boost::json;

namespace {

// Progress compares matches 0 to 4 with matches 5 to 9, so a comparison exists from the sixth
// match on, even if the older block then holds a single match.
constexpr size_t PROGRESS_BLOCK = 5;
constexpr size_t TREND_WINDOW = 12;

// A one-decimal figure in tenths. The figures are rounded to one decimal first, so the product
// lands within a hair of a whole number and the thresholds and scores below compare exactly.
int64_t tenths(double one_decimal) { return common::round_int(one_decimal * 10); }

// A whole number given as a JSON integer or as a double without fraction.
std::optional<int64_t> whole_number(const json::value& v) {
  if (v.is_int64()) return v.get_int64();
  // Clamping before the cast keeps values above INT64_MAX from turning negative.
  if (v.is_uint64()) return static_cast<int64_t>(std::min<uint64_t>(v.get_uint64(), INT64_MAX));
  // The finite test is needed because infinity equals its own truncation. 2.0 passes as 2, while
  // 2.5 and NaN do not.
  if (v.is_double() && std::isfinite(v.get_double()) &&
      std::trunc(v.get_double()) == v.get_double()) {
    return common::trunc_int(v.get_double());
  }
  return std::nullopt;
}

// The figures of a block of matches: {acs, winrate, n}; null for an empty block.
json::value _blk(const json::array& matches, size_t from, size_t to) {
  to = std::min(to, matches.size());
  if (from >= to) return nullptr;
  double acs = 0;
  int64_t wins = 0;
  for (size_t i = from; i < to; ++i) {
    acs += common::get_double(matches[i], "acs");
    if (common::get_bool(matches[i], "won")) ++wins;
  }
  const auto n = static_cast<int64_t>(to - from);
  return json::object{{"acs", common::round_int(acs / static_cast<double>(n))},
                      {"winrate", pct(wins, n)},
                      {"n", n}};
}

// One detected problem with its texts. Strengths and problems are sorted in separate lists, so
// their different score scales never meet.
struct candidate {
  int64_t score;  // strengths in tenths, problems in twentieths: exact for every figure here
  std::string title;
  std::string short_text;
  std::string why;
  std::string fix;
  // A view without ownership: the drills passed in are string literals, which outlive the
  // candidate. A temporary string here would dangle.
  std::string_view drill;
};

struct scored_clause {
  int64_t score;
  std::string clause;
};

// One benchmark entry. `you10` is the player's value in tenths; `whole` says whether it is a
// whole-number figure (then written and stored without decimals).
struct metric_entry {
  json::object record;
  bool eligible = false;  // value present and below the benchmark
  double deficit = 0;
  std::string you_text;
};

metric_entry bench(std::string_view label, std::optional<int64_t> you10, bool whole, int64_t b,
                   bool lower_better) {
  metric_entry out;
  json::object& e = out.record;
  if (!you10) {
    // Only the headshot figure can be missing; the page shows the metric's key then.
    e["label"] = "hs";
    e["you"] = nullptr;
    e["bench"] = b;
    e["ok"] = nullptr;
    e["gap"] = 0;
    return out;
  }
  const int64_t gap10 = lower_better ? b * 10 - *you10 : *you10 - b * 10;
  const bool ok = gap10 >= 0;
  e["label"] = label;
  if (whole) {
    e["you"] = *you10 / 10;
    out.you_text = format_whole(*you10 / 10);
  } else {
    const double you = static_cast<double>(*you10) / 10;
    e["you"] = you;
    out.you_text = format_one_decimal(you);
  }
  e["bench"] = b;
  e["ok"] = ok;
  if (ok) {
    e["deficit"] = 0;
  } else {
    // 100 * |gap| / b with gap = gap10 / 10, as one division of exact integers.
    out.deficit =
        common::round_to(10.0 * static_cast<double>(std::llabs(gap10)) / static_cast<double>(b), 1);
    e["deficit"] = out.deficit;
    out.eligible = true;
  }
  return out;
}

json::array series(const json::array& matches, size_t window, std::string_view key) {
  json::array out;
  for (size_t i = window; i-- > 0;)
    out.emplace_back(common::round_to(common::get_double(matches[i], key), 1));
  return out;
}

std::string kda_of(const json::value& m) {
  return format_whole(common::get_int(m, "kills")) + "/" +
         format_whole(common::get_int(m, "deaths")) + "/" +
         format_whole(common::get_int(m, "assists"));
}

}  // namespace

// Three consecutive tiers share a group: 3 to 5 give 0, 6 to 8 give 1, and 27 or more are capped
// at 8. A missing tier or one below 3 lands in the middle group 4. The result stays within 0 to 8
// and serves as an index into the benchmark tables.
int _tier_group(std::optional<int64_t> tier) {
  if (!tier || *tier < 3) return 4;
  return static_cast<int>(std::min<int64_t>((*tier - 3) / 3, 8));
}

// Matching is exact and case-sensitive; an empty or unlisted category ends up as the all-round
// role.
std::string_view _role(std::string_view category) {
  if (category == "Heavy") return "Spray-Anchor (Odin/Ares)";
  if (category == "Sniper") return "Operator-Main";
  if (category == "Rifle") return "Rifler";
  if (category == "SMG") return "Aggro-Rusher";
  if (category == "Shotgun") return "Site-Anchor";
  if (category == "Sidearm") return "Eco-Killer";
  return "Allrounder";
}

namespace {

// Steps 3 to 7 and the map grouping of step 9: everything the guide counts in its one pass over
// the matches.
struct map_row {
  std::string url;
  int64_t matches = 0;
  int64_t wins = 0;
};

struct career_totals {
  int64_t rounds = 0, deaths = 0, first_deaths = 0, first_kills = 0, trades = 0, aces = 0;
  int64_t overpeeks = 0, untraded = 0, wins = 0, mk3plus = 0;
  double acs_sum = 0, kast_sum = 0, adr_sum = 0;
  double hs_sum = 0;
  int64_t hs_count = 0;
  // Attack and defence rounds won and played, opening duels by side.
  int64_t aw = 0, ap = 0, dw = 0, dp = 0;
  int64_t atk_fk = 0, atk_fd = 0, def_fk = 0, def_fd = 0;
  int64_t c1 = 0, c2 = 0, c3 = 0;
  std::vector<std::pair<std::string, int64_t>> categories;  // in order of first occurrence
  std::vector<map_row> map_rows;                            // in order of first occurrence
};

void count_category(career_totals& t, const std::string& category, const json::value& m) {
  auto cat = std::find_if(t.categories.begin(), t.categories.end(),
                          [&](const auto& c) { return c.first == category; });
  if (cat == t.categories.end()) {
    t.categories.emplace_back(category, 1);
  } else {
    ++cat->second;
  }
  // Spray and sniper matches say little about the crosshair: they stay out of the figure.
  if (category != "Heavy" && category != "Sniper") {
    t.hs_sum += common::get_double(m, "hs_pct");
    ++t.hs_count;
  }
}

void count_rounds_by_side(career_totals& t, const json::value& m) {
  for (const json::value& r : common::get_array(m, "rounds_detail")) {
    const std::string side = common::get_string(r, "side");
    const bool round_won = common::get_bool(r, "won");
    const bool fk = common::get_bool(r, "fk");
    const bool fd = common::get_bool(r, "fd");
    if (side == "atk") {
      ++t.ap;
      if (round_won) ++t.aw;
      if (fk) ++t.atk_fk;
      if (fd) ++t.atk_fd;
    } else if (side == "def") {
      ++t.dp;
      if (round_won) ++t.dw;
      if (fk) ++t.def_fk;
      if (fd) ++t.def_fd;
    }
  }
}

void count_clutches(career_totals& t, const json::value& m) {
  for (const json::value& c : common::get_array(m, "clutch_situations")) {
    if (!c.is_array() || c.get_array().size() < 2) continue;
    const std::optional<int64_t> opponents = whole_number(c.get_array()[1]);
    if (!opponents) continue;
    if (*opponents == 1) {
      ++t.c1;
    } else if (*opponents == 2) {
      ++t.c2;
    } else if (*opponents >= 3) {
      ++t.c3;
    }
  }
}

career_totals count_career(const json::array& matches, const json::object& weapons) {
  career_totals t;
  std::unordered_map<std::string, size_t> map_index;
  for (const json::value& m : matches) {
    const bool won = common::get_bool(m, "won");
    t.rounds += common::get_int(m, "rounds");
    t.deaths += common::get_int(m, "deaths");
    t.first_deaths += common::get_int(m, "first_deaths");
    t.first_kills += common::get_int(m, "first_kills");
    t.trades += common::get_int(m, "trades_for_team");
    t.aces += common::get_int(m, "aces");
    t.acs_sum += common::get_double(m, "acs");
    t.kast_sum += common::get_double(m, "kast");
    t.adr_sum += common::get_double(m, "adr");
    if (won) ++t.wins;
    const json::object& mk = common::get_object(m, "multikills");
    t.mk3plus += common::get_int(mk, "3") + common::get_int(mk, "4") + common::get_int(mk, "5");

    for (const json::value& d : common::get_array(m, "death_locations")) {
      if (common::get_bool(d, "overpeek")) ++t.overpeeks;
      if (!common::get_bool(d, "traded")) ++t.untraded;
    }

    count_category(
        t,
        common::get_string(common::get_object(weapons, common::to_lower_ascii(common::get_string(
                                                           m, "primary_weapon"))),
                           "category"),
        m);
    count_rounds_by_side(t, m);
    count_clutches(t, m);

    const std::string url = common::get_string(m, "_map_url");
    auto [it, fresh] = map_index.try_emplace(url, t.map_rows.size());
    if (fresh) t.map_rows.push_back({url});
    ++t.map_rows[it->second].matches;
    if (won) ++t.map_rows[it->second].wins;
  }
  return t;
}

// The career figures derived from the totals, with the tenths the thresholds compare.
struct career_figures {
  int64_t n = 0;
  int64_t acs = 0;
  double kast = 0;
  int64_t adr = 0;
  double fd_rate = 0, over_rate = 0, untr_rate = 0;
  int64_t winrate = 0, duel_wr = 0;
  std::optional<double> hs;
  int64_t clutch_total = 0;
  int64_t kast10 = 0, fd10 = 0, over10 = 0, untr10 = 0;
  bool sides = false;  // both attack and defence rounds were played
  int64_t atk_pct = 0, def_pct = 0;
  std::string atk_text, def_text;
};

career_figures figures_of(const career_totals& t, int64_t n) {
  career_figures f;
  const double dn = static_cast<double>(n);
  f.n = n;
  f.acs = common::round_int(t.acs_sum / dn);
  f.kast = common::round_to(t.kast_sum / dn, 1);
  f.adr = common::round_int(t.adr_sum / dn);
  f.fd_rate = common::percent(static_cast<double>(t.first_deaths), static_cast<double>(t.rounds));
  f.over_rate = common::percent(static_cast<double>(t.overpeeks), static_cast<double>(t.deaths));
  f.untr_rate = common::percent(static_cast<double>(t.untraded), static_cast<double>(t.deaths));
  f.winrate = pct(t.wins, n);
  const int64_t duels = t.first_kills + t.first_deaths;
  f.duel_wr = pct(t.first_kills, duels);  // 0 without a duel
  if (t.hs_count > 0) f.hs = common::round_to(t.hs_sum / static_cast<double>(t.hs_count), 1);
  f.clutch_total = t.c1 + t.c2 + t.c3;

  f.kast10 = tenths(f.kast);
  f.fd10 = tenths(f.fd_rate);
  f.over10 = tenths(f.over_rate);
  f.untr10 = tenths(f.untr_rate);

  f.sides = t.ap > 0 && t.dp > 0;
  f.atk_pct = pct(t.aw, t.ap);
  f.def_pct = pct(t.dw, t.dp);
  f.atk_text = format_whole(f.atk_pct);
  f.def_text = format_whole(f.def_pct);
  return f;
}

// Step 8: the five newest matches against the five before them.
struct progress_figures {
  json::value record = nullptr;
  int64_t dacs = 0;
};

progress_figures progress_of(const json::array& matches) {
  progress_figures out;
  json::value last = _blk(matches, 0, PROGRESS_BLOCK);
  json::value prev = _blk(matches, PROGRESS_BLOCK, 2 * PROGRESS_BLOCK);
  if (prev.is_null()) return out;
  out.dacs = last.as_object()["acs"].as_int64() - prev.as_object()["acs"].as_int64();
  const int64_t dwr =
      last.as_object()["winrate"].as_int64() - prev.as_object()["winrate"].as_int64();
  out.record = json::object{{"last", last}, {"prev", prev}, {"dacs", out.dacs}, {"dwr", dwr}};
  return out;
}

// Step 9: the best and the worst map among those played at least twice.
struct map_extremes {
  const map_row* best = nullptr;
  const map_row* worst = nullptr;
  int64_t best_wr = 0, worst_wr = 0;
};

map_extremes map_extremes_of(const std::vector<map_row>& rows) {
  map_extremes out;
  for (const map_row& r : rows) {
    if (r.matches < 2) continue;
    const int64_t wr = pct(r.wins, r.matches);
    if (out.best == nullptr || wr > out.best_wr) {
      out.best = &r;
      out.best_wr = wr;
    }
    if (out.worst == nullptr || wr < out.worst_wr) {
      out.worst = &r;
      out.worst_wr = wr;
    }
  }
  return out;
}

json::value map_record(const json::object& maps, const map_row* r, int64_t wr) {
  if (r == nullptr) return nullptr;
  return json::object{{"name", map_name(maps, r->url)}, {"matches", r->matches}, {"winrate", wr}};
}

// Step 11: the role of the most frequent weapon category (the earliest on a tie).
std::string_view role_of(const career_totals& t) {
  std::string_view top_category;
  int64_t top_count = 0;
  for (const auto& [category, count] : t.categories) {
    if (count > top_count) {
      top_category = category;
      top_count = count;
    }
  }
  return _role(top_category);
}

// Step 11: the clause of the highest-scoring strength.
std::string strong_clause_of(const career_figures& f, const career_totals& t) {
  std::vector<scored_clause> strengths;
  if (f.sides && f.atk_pct - f.def_pct >= 12 && t.ap >= 12) {
    strengths.push_back(
        {f.atk_pct * 10, "dein Angriff trägt das Team (" + f.atk_text + "% Attack-Winrate)"});
  }
  if (f.sides && f.def_pct - f.atk_pct >= 12 && t.dp >= 12) {
    strengths.push_back(
        {f.def_pct * 10, "auf Defense hältst du eiskalt dagegen (" + f.def_text + "% Winrate)"});
  }
  if (f.adr >= 145) {
    strengths.push_back(
        {f.adr * 5, "du machst konstant Schaden (" + format_whole(f.adr) + " ADR)"});
  }
  if (t.first_kills + t.first_deaths >= 8 && f.duel_wr >= 55) {
    strengths.push_back(
        {f.duel_wr * 10, "du gewinnst die Eröffnungsduelle (" + format_whole(f.duel_wr) + "%)"});
  }
  if (f.kast10 >= 740) {
    strengths.push_back(
        {f.kast10, "du bist fast jede Runde relevant (" + format_one_decimal(f.kast) + "% KAST)"});
  }
  if (f.clutch_total >= 2) {
    strengths.push_back({(50 + 6 * f.clutch_total) * 10,
                         "du holst die 1vX (" + format_whole(f.clutch_total) + " Clutches)"});
  }
  if (t.aces >= 1) {
    strengths.push_back({720, format_whole(t.aces) + " Ace(s) in deinen letzten Spielen"});
  }
  std::stable_sort(
      strengths.begin(), strengths.end(),
      [](const scored_clause& a, const scored_clause& b) { return a.score > b.score; });
  return strengths.empty() ? "deine Werte sind ausgewogen" : strengths.front().clause;
}

// Step 12: the weaknesses, strongest first. Every why and fix text is picked at `seed` itself.
std::vector<candidate> problems_of(const career_figures& f, const career_totals& t, size_t g,
                                   int64_t seed) {
  const int64_t adr_bench = TIER_BENCH.adr[g];
  std::vector<candidate> problems;
  if (t.deaths >= 8 && f.over10 >= 280) {
    problems.push_back(
        {(f.over10 + 200) * 2, "Overpeek stoppen", "du overpeekst nach eigenen Kills",
         fill_text(_pick(WHY_OVERPEEK, seed), {{"over", format_one_decimal(f.over_rate)}}),
         std::string(_pick(FIX_OVERPEEK, seed)),
         "10 Deathmatches mit fester Regel: nach jedem Kill sofort die Position "
         "wechseln."});
  }
  if (f.sides && t.dp >= 12 && f.atk_pct - f.def_pct >= 12) {
    problems.push_back(
        {(f.atk_pct - f.def_pct + 15) * 20, "Defense stabilisieren",
         "deine Defense hinkt dem Angriff hinterher",
         fill_text(_pick(WHY_DEFENSE, seed), {{"dfn", f.def_text},
                                              {"atk", f.atk_text},
                                              {"gap", format_whole(f.atk_pct - f.def_pct)}}),
         std::string(_pick(FIX_DEFENSE, seed)),
         "Lern 2 feste Defense-Setups pro Map und spiel sie eine Session lang "
         "bewusst durch."});
  }
  if (f.sides && t.ap >= 12 && f.def_pct - f.atk_pct >= 12) {
    problems.push_back(
        {(f.def_pct - f.atk_pct + 15) * 20, "Angriff strukturieren", "dein Angriff hakt",
         fill_text(_pick(WHY_ATTACK, seed), {{"atk", f.atk_text}, {"dfn", f.def_text}}),
         std::string(_pick(FIX_ATTACK, seed)),
         "Spielt pro Runde einen abgesprochenen Default, statt einzeln "
         "reinzulaufen."});
  }
  if (f.fd10 >= 150) {
    problems.push_back(
        {(f.fd10 - 110) * 6, "Weniger First Deaths", "du gehst zu oft als Erster hoch",
         fill_text(_pick(WHY_FIRSTDEATH, seed), {{"fdr", format_one_decimal(f.fd_rate)}}),
         std::string(_pick(FIX_FIRSTDEATH, seed)),
         "Nimm dir 5 Runden vor, bewusst NICHT der Erste zu sein, der peekt."});
  }
  if (t.deaths >= 8 && f.untr10 >= 680 && f.over10 < 280) {
    problems.push_back(
        {(f.untr10 - 450) * 2, "Trade-fähig sterben", "du stirbst zu isoliert",
         fill_text(_pick(WHY_UNTRADED, seed), {{"untr", format_one_decimal(f.untr_rate)}}),
         std::string(_pick(FIX_UNTRADED, seed)),
         "Peek in Duo-Situationen statt solo um Ecken, die kein Teammate "
         "abdeckt."});
  }
  if (f.kast10 < 660) {
    problems.push_back(
        {(660 - f.kast10) * 6, "Runden-Impact erhöhen", "zu viele wirkungslose Runden",
         fill_text(_pick(WHY_KAST, seed), {{"kast", format_one_decimal(f.kast)},
                                           {"inv", format_whole(100 - common::trunc_int(f.kast))}}),
         std::string(_pick(FIX_KAST, seed)),
         "Setz dir pro Runde ein Minimalziel; lieber leben & rotieren als sinnlos "
         "sterben."});
  }
  if (f.hs && tenths(*f.hs) < 190) {
    problems.push_back({(190 - tenths(*f.hs)) * 5, "Crosshair Placement",
                        "dein Fadenkreuz sitzt zu tief",
                        fill_text(_pick(WHY_CROSSHAIR, seed), {{"hs", format_one_decimal(*f.hs)}}),
                        std::string(_pick(FIX_CROSSHAIR, seed)),
                        "15 Min Aim-Trainer täglich mit Fokus auf Crosshair-Placement auf "
                        "Kopfhöhe."});
  }
  if (f.adr < adr_bench - 10) {
    problems.push_back({28 * 20, "Mehr Schaden pro Runde", "dein ADR liegt unter Richtwert",
                        fill_text(_pick(WHY_ADR, seed), {{"adr", format_whole(f.adr)},
                                                         {"bench", format_whole(adr_bench)}}),
                        std::string(_pick(FIX_ADR, seed)),
                        "Spam bekannte Winkel zu Rundenbeginn und wechsel die Waffe je nach "
                        "Economy bewusst."});
  }
  std::stable_sort(problems.begin(), problems.end(),
                   [](const candidate& a, const candidate& b) { return a.score > b.score; });
  return problems;
}

// Step 12: up to four levers, or the one for a player without a weakness.
json::array levers_of(const std::vector<candidate>& problems) {
  json::array levers;
  for (size_t i = 0; i < problems.size() && i < 4; ++i) {
    levers.push_back(json::object{
        {"title", problems[i].title}, {"why", problems[i].why}, {"fix", problems[i].fix}});
  }
  if (levers.empty()) {
    levers.push_back(json::object{
        {"title", "Konstanz halten"},
        {"why", "Deine Werte sind rundum solide – keine grobe Schwäche."},
        {"fix", "Feile an Clutch-Situationen und deiner schwächsten Map, sonst weiter so."}});
  }
  return levers;
}

// Step 13: the coach's note, each sentence picked at its own offset from `seed`.
std::string coach_note_of(const career_figures& f, const career_totals& t,
                          const progress_figures& progress, int64_t seed) {
  std::vector<std::string> note;
  note.push_back(fill_text(_pick(CN_OPENER, seed), {{"n", format_whole(f.n)},
                                                    {"acs", format_whole(f.acs)},
                                                    {"kast", format_one_decimal(f.kast)},
                                                    {"winrate", format_whole(f.winrate)},
                                                    {"adr", format_whole(f.adr)}}));
  if (f.sides) {
    text_pool side_pool = CN_BALANCED;
    if (f.atk_pct - f.def_pct >= 12) {
      side_pool = CN_ATTACK;
    } else if (f.def_pct - f.atk_pct >= 12) {
      side_pool = CN_DEFENSE;
    }
    note.push_back(
        fill_text(_pick(side_pool, seed + 2), {{"atk", f.atk_text}, {"dfn", f.def_text}}));
  }
  if (t.deaths >= 6 && f.over10 >= 280) {
    note.push_back(
        fill_text(_pick(CN_OVERPEEK, seed + 3), {{"over", format_one_decimal(f.over_rate)}}));
  } else if (t.deaths >= 6 && f.untr10 >= 680) {
    note.push_back(
        fill_text(_pick(CN_UNTRADED, seed + 3), {{"untr", format_one_decimal(f.untr_rate)}}));
  }
  if (t.first_kills + t.first_deaths >= 8) {
    note.push_back(fill_text(_pick(CN_DUEL, seed + 4), {{"wr", format_whole(f.duel_wr)},
                                                        {"fk", format_whole(t.first_kills)},
                                                        {"fd", format_whole(t.first_deaths)}}));
  }
  if (f.clutch_total >= 1) {
    note.push_back(fill_text(_pick(CN_CLUTCH, seed + 5), {{"cl", format_whole(f.clutch_total)}}));
  }
  if (!progress.record.is_null() && progress.dacs >= 15) {
    note.push_back(fill_text(_pick(CN_PROGUP, seed + 6), {{"d", format_whole(progress.dacs)}}));
  } else if (!progress.record.is_null() && progress.dacs <= -15) {
    note.push_back(fill_text(_pick(CN_PROGDOWN, seed + 6), {{"d", format_whole(progress.dacs)}}));
  }
  std::string coach_note;
  for (const std::string& s : note) {
    if (!coach_note.empty()) coach_note += ' ';
    coach_note += s;
  }
  return coach_note;
}

// Step 14: the training plan.
json::array plan_of(const std::vector<candidate>& problems, const map_extremes& extremes,
                    const json::object& maps, int64_t seed) {
  json::array plan;
  if (!problems.empty()) {
    plan.emplace_back("🎯 Hauptfokus – " + problems[0].title + ": " +
                      std::string(problems[0].drill));
  }
  if (problems.size() >= 2) {
    plan.emplace_back("📌 Zweitfokus – " + problems[1].title + ": " +
                      std::string(problems[1].drill));
  }
  if (extremes.worst != nullptr && extremes.worst_wr < 45) {
    plan.emplace_back(fill_text(
        "\U0001F5FA\uFE0F Übungsmap: {name} – dort nur {winrate}% Winrate. 1–2 gezielte Games zum "
        "Positionen lernen.",
        {{"name", map_name(maps, extremes.worst->url)},
         {"winrate", format_whole(extremes.worst_wr)}}));
  }
  plan.emplace_back("🔥 " + std::string(_pick(WARMUP_POOL, seed)));
  plan.emplace_back("🧠 " + std::string(_pick(MENTAL_POOL, seed + 1)));
  return plan;
}

// Step 15: the five metrics against the tier group's values, with the largest deficit as the
// opportunity towards the next group.
json::object benchmark_of(const career_figures& f, size_t g) {
  std::optional<int64_t> hs10;
  if (f.hs) hs10 = tenths(*f.hs);
  metric_entry metrics[] = {
      bench("ACS", f.acs * 10, true, TIER_BENCH.acs[g], false),
      bench("Kopfschuss %", hs10, false, TIER_BENCH.hs[g], false),
      bench("KAST %", f.kast10, false, TIER_BENCH.kast[g], false),
      bench("First-Death %", f.fd10, false, TIER_BENCH.fd[g], true),
      bench("ADR", f.adr * 10, true, TIER_BENCH.adr[g], false),
  };
  const std::string_view next_name = TIER_GROUP_NAMES[std::min<size_t>(g + 1, 8)];
  const metric_entry* lever = nullptr;
  for (const metric_entry& e : metrics) {
    if (e.eligible && (lever == nullptr || e.deficit > lever->deficit)) lever = &e;
  }
  json::value opportunity = nullptr;
  if (lever != nullptr) {
    opportunity =
        fill_text("Dein größter Hebel Richtung {next}: {label} von {you} auf ~{bench} bringen.",
                  {{"next", std::string(next_name)},
                   {"label", common::string_of(lever->record.at("label"))},
                   {"you", lever->you_text},
                   {"bench", format_whole(lever->record.at("bench").as_int64())}});
  }
  static constexpr std::string_view METRIC_KEYS[] = {"acs", "hs", "kast", "fd", "adr"};
  json::object metric_record;
  for (size_t i = 0; i < 5; ++i) metric_record[METRIC_KEYS[i]] = std::move(metrics[i].record);

  json::object benchmark;
  benchmark["tier_name"] = TIER_GROUP_NAMES[g];
  benchmark["next_name"] = next_name;
  benchmark["metrics"] = std::move(metric_record);
  benchmark["opportunity"] = std::move(opportunity);
  return benchmark;
}

// Step 16: the newest matches, oldest first.
json::object trends_of(const json::array& matches) {
  const size_t window = std::min(matches.size(), TREND_WINDOW);
  return json::object{{"acs", series(matches, window, "acs")},
                      {"kast", series(matches, window, "kast")},
                      {"fd", series(matches, window, "first_death_rate")},
                      {"labels", static_cast<int64_t>(window)}};
}

// Step 17: the best and the worst match and how much the combat score varies.
json::object highlights_of(const json::array& matches, double acs_sum) {
  const double dn = static_cast<double>(matches.size());
  // Newest first, so a strict comparison leaves the newest of equal matches in place.
  size_t best = 0, worst = 0;
  const double mean_acs = acs_sum / dn;
  double square_sum = 0;
  for (size_t i = 0; i < matches.size(); ++i) {
    const double a = common::get_double(matches[i], "acs");
    if (a > common::get_double(matches[best], "acs")) best = i;
    if (a < common::get_double(matches[worst], "acs")) worst = i;
    square_sum += (a - mean_acs) * (a - mean_acs);
  }
  const double acs_std = std::sqrt(square_sum / dn);
  return json::object{{"best", json::object{{"acs", number_or_zero(matches[best], "acs")},
                                            {"kda", kda_of(matches[best])}}},
                      {"worst", json::object{{"acs", number_or_zero(matches[worst], "acs")},
                                             {"kda", kda_of(matches[worst])}}},
                      {"consistency", acs_std < 25   ? "sehr konstant"
                                      : acs_std < 45 ? "konstant"
                                                     : "schwankend"},
                      {"acs_std", common::round_int(acs_std)}};
}

json::object career_record(const career_figures& f, const career_totals& t) {
  json::object career;
  career["acs"] = f.acs;
  career["kast"] = f.kast;
  career["adr"] = f.adr;
  career["hs"] = f.hs ? json::value(*f.hs) : json::value(nullptr);
  career["fd_rate"] = f.fd_rate;
  career["winrate"] = f.winrate;
  career["matches"] = f.n;
  career["over_rate"] = f.over_rate;
  career["duel_wr"] = f.duel_wr;
  career["trades"] = t.trades;
  career["aces"] = t.aces;
  career["mk3plus"] = t.mk3plus;
  return career;
}

}  // namespace

json::value _guide(const json::array& matches, const json::object& weapons,
                   const json::object& maps, std::optional<int64_t> tier) {
  if (matches.empty()) return nullptr;
  const auto g = static_cast<size_t>(_tier_group(tier));
  const career_totals totals = count_career(matches, weapons);
  const career_figures fig = figures_of(totals, static_cast<int64_t>(matches.size()));
  progress_figures progress = progress_of(matches);
  const map_extremes extremes = map_extremes_of(totals.map_rows);

  const int64_t seed = fig.acs + fig.n + common::round_int(fig.kast);
  const std::vector<candidate> problems = problems_of(fig, totals, g, seed);
  std::string archetype = std::string(role_of(totals)) + " – " + strong_clause_of(fig, totals);
  archetype += problems.empty() ? "." : ", aber " + problems.front().short_text + ".";

  json::object guide;
  guide["archetype"] = std::move(archetype);
  guide["coach_note"] = coach_note_of(fig, totals, progress, seed);
  guide["career"] = career_record(fig, totals);
  guide["levers"] = levers_of(problems);
  guide["plan"] = plan_of(problems, extremes, maps, seed);
  guide["benchmark"] = benchmark_of(fig, g);
  guide["trends"] = trends_of(matches);
  guide["highlights"] = highlights_of(matches, totals.acs_sum);
  guide["clutches"] = json::object{
      {"total", fig.clutch_total}, {"c1", totals.c1}, {"c2", totals.c2}, {"c3", totals.c3}};
  guide["opening_side"] =
      json::object{{"atk", json::object{{"fk", totals.atk_fk}, {"fd", totals.atk_fd}}},
                   {"def", json::object{{"fk", totals.def_fk}, {"fd", totals.def_fd}}}};
  guide["progress"] = std::move(progress.record);
  guide["map_best"] = map_record(maps, extremes.best, extremes.best_wr);
  guide["map_worst"] = map_record(maps, extremes.worst, extremes.worst_wr);
  return guide;
}

}  // namespace zelvo_coach
