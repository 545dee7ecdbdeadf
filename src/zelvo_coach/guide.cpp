/*
 * Condenses a player's stored matches into one coaching record. A single pass over the matches
 * gathers totals, which become rounded rates; fixed thresholds on those rates then yield scored
 * strengths and problems. The problems have to be sorted before the archetype, the levers and the
 * plan are built, since these take the leading entries. A seed computed from the averages selects
 * the text variants, so equal input gives equal wording. Matches are expected newest first, which
 * matters for progress, trends and ties.
 */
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

int64_t int_of(const json::value& m, std::string_view key) { return common::get_int(m, key); }
double num_of(const json::value& m, std::string_view key) { return common::get_double(m, key); }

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

// Percentage rounded to a whole number, 2 of 3 giving 67. `whole` must not be zero; the callers
// check this beforehand.
int64_t rate(int64_t part, int64_t whole) {
  return common::round_int(static_cast<double>(100 * part) / static_cast<double>(whole));
}

// Falls back to a name derived from the URL when the lookup yields no name, so a map absent from
// `maps` can still be labelled.
std::string map_name(const json::object& maps, const std::string& url) {
  std::string name = common::get_string(common::get_object(maps, url), "name");
  return name.empty() ? _map_name_from_url(url) : name;
}

// The figures of a block of matches: {acs, winrate, n}; null for an empty block.
json::value block(const json::array& matches, size_t from, size_t to) {
  // The end is clipped to the available matches, so a short block averages over its real size:
  // with seven matches, 5 to 10 covers two. A start at or past the end gives null.
  to = std::min(to, matches.size());
  if (from >= to) return nullptr;
  double acs = 0;
  int64_t wins = 0;
  for (size_t i = from; i < to; ++i) {
    acs += num_of(matches[i], "acs");
    if (common::get_bool(matches[i], "won")) ++wins;
  }
  const auto n = static_cast<int64_t>(to - from);
  return json::object{{"acs", common::round_int(acs / static_cast<double>(n))},
                      {"winrate", rate(wins, n)},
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

// Compares one figure with its benchmark and builds the JSON record together with what the
// opportunity sentence needs. The deficit is relative to the benchmark, which makes metrics of
// different units comparable: 18.5 against 20 gives gap10 = -15 and a deficit of 10 * 15 / 20 =
// 7.5 percent.
metric_entry bench_entry(std::string_view label, std::optional<int64_t> you10, bool whole,
                         int64_t b, bool lower_better) {
  metric_entry out;
  json::object& e = out.record;
  // A missing figure returns early with `eligible` still false, so it cannot be chosen as the
  // biggest lever.
  if (!you10) {
    // Only the headshot figure can be missing; the page shows the metric's key then.
    e["label"] = "hs";
    e["you"] = nullptr;
    e["bench"] = b;
    e["ok"] = nullptr;
    e["gap"] = 0;
    return out;
  }
  // The sign is flipped for metrics where less is better, so a gap of zero or more means the
  // benchmark is met in both cases.
  const int64_t gap10 = lower_better ? b * 10 - *you10 : *you10 - b * 10;
  const bool ok = gap10 >= 0;
  e["label"] = label;
  if (whole) {
    // The division loses nothing, because callers pass whole figures multiplied by ten.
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

// Walks from the oldest match of the window to the newest, so a chart reads left to right in time:
// window 3 emits matches 2, 1, 0. `window` must not exceed the number of matches. The test happens
// before the decrement takes effect in the body, which lets the unsigned index stop at zero.
json::array series(const json::array& matches, size_t window, std::string_view key) {
  json::array out;
  for (size_t i = window; i-- > 0;) out.emplace_back(common::round_to(num_of(matches[i], key), 1));
  return out;
}

std::string kda_of(const json::value& m) {
  return format_whole(int_of(m, "kills")) + "/" + format_whole(int_of(m, "deaths")) + "/" +
         format_whole(int_of(m, "assists"));
}

// Returns the JSON number unchanged, so an integer stays an integer and a fraction is not rounded.
// A missing or non-numeric value becomes 0.
json::value acs_as_stored(const json::value& m) {
  const json::value* v = common::find_field(m, "acs");
  if (v == nullptr || !common::is_number(*v)) return 0;
  return *v;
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

// `tier` acts through the benchmark group alone, which sets the ADR threshold of one problem and
// the benchmark section; totals, seed and the remaining thresholds do not depend on it.
json::value _guide(const json::array& matches, const json::object& weapons,
                   const json::object& maps, std::optional<int64_t> tier) {
  // Everything below relies on at least one match: the averages divide by n, and the highlights
  // start from match 0.
  if (matches.empty()) return nullptr;
  const auto n = static_cast<int64_t>(matches.size());
  const int gi = _tier_group(tier);
  const auto g = static_cast<size_t>(gi);

  // --- Totals and averages, sides, opening duels, clutches, categories in one pass ----------
  int64_t tot_rounds = 0, tot_deaths = 0, tot_fd = 0, tot_fk = 0, tot_trades = 0, aces_total = 0;
  int64_t tot_over = 0, tot_untr = 0, wins = 0, mk3plus = 0;
  double acs_sum = 0, kast_sum = 0, adr_sum = 0;
  double hs_sum = 0;
  int64_t hs_count = 0;
  int64_t aw = 0, ap = 0, dw = 0, dp = 0;
  int64_t atk_fk = 0, atk_fd = 0, def_fk = 0, def_fd = 0;
  int64_t c1 = 0, c2 = 0, c3 = 0;
  // A vector instead of a hash map keeps the order of appearance, which decides ties for the top
  // category.
  std::vector<std::pair<std::string, int64_t>> categories;  // in order of first occurrence
  struct map_row {
    std::string url;
    int64_t matches = 0;
    int64_t wins = 0;
  };
  std::vector<map_row> map_rows;
  // Maps a URL to its position in `map_rows`. Positions stay valid while the vector grows, where
  // pointers to its rows would not.
  std::unordered_map<std::string, size_t> map_index;

  for (const json::value& m : matches) {
    const bool won = common::get_bool(m, "won");
    tot_rounds += int_of(m, "rounds");
    tot_deaths += int_of(m, "deaths");
    tot_fd += int_of(m, "first_deaths");
    tot_fk += int_of(m, "first_kills");
    tot_trades += int_of(m, "trades_for_team");
    aces_total += int_of(m, "aces");
    acs_sum += num_of(m, "acs");
    kast_sum += num_of(m, "kast");
    adr_sum += num_of(m, "adr");
    if (won) ++wins;
    const json::object& mk = common::get_object(m, "multikills");
    mk3plus += common::get_int(mk, "3") + common::get_int(mk, "4") + common::get_int(mk, "5");

    for (const json::value& d : common::get_array(m, "death_locations")) {
      if (common::get_bool(d, "overpeek")) ++tot_over;
      // A death without a `traded` flag counts as untraded.
      if (!common::get_bool(d, "traded")) ++tot_untr;
    }

    // The weapon name is lowercased to match the keys of `weapons`. An empty category is counted
    // like the others, and the role becomes the all-round one if it leads.
    const std::string category = common::get_string(
        common::get_object(weapons,
                           common::to_lower_ascii(common::get_string(m, "primary_weapon"))),
        "category");
    auto cat = std::find_if(categories.begin(), categories.end(),
                            [&](const auto& c) { return c.first == category; });
    if (cat == categories.end()) {
      categories.emplace_back(category, 1);
    } else {
      ++cat->second;
    }
    // Spray and sniper matches say little about the crosshair: they stay out of the figure.
    if (category != "Heavy" && category != "Sniper") {
      hs_sum += num_of(m, "hs_pct");
      ++hs_count;
    }

    for (const json::value& r : common::get_array(m, "rounds_detail")) {
      const std::string side = common::get_string(r, "side");
      const bool round_won = common::get_bool(r, "won");
      const bool fk = common::get_bool(r, "fk");
      const bool fd = common::get_bool(r, "fd");
      // Rounds with any other side value are left out, so `ap + dp` can be smaller than the total
      // number of rounds.
      if (side == "atk") {
        ++ap;
        if (round_won) ++aw;
        if (fk) ++atk_fk;
        if (fd) ++atk_fd;
      } else if (side == "def") {
        ++dp;
        if (round_won) ++dw;
        if (fk) ++def_fk;
        if (fd) ++def_fd;
      }
    }

    for (const json::value& c : common::get_array(m, "clutch_situations")) {
      // The second element of a clutch entry is the number of opponents, so shorter or non-array
      // entries are skipped before it is read.
      if (!c.is_array() || c.get_array().size() < 2) continue;
      const std::optional<int64_t> opponents = whole_number(c.get_array()[1]);
      if (!opponents) continue;
      if (*opponents == 1) {
        ++c1;
      } else if (*opponents == 2) {
        ++c2;
      } else if (*opponents >= 3) {
        // Three or more opponents share one bucket; zero or a negative count enters none and so
        // does not raise the clutch total.
        ++c3;
      }
    }

    const std::string url = common::get_string(m, "_map_url");
    // The size passed here is the index the new row is about to get. Appending exactly when the
    // key is fresh keeps index and rows in step.
    auto [it, fresh] = map_index.try_emplace(url, map_rows.size());
    if (fresh) map_rows.push_back({url});
    ++map_rows[it->second].matches;
    if (won) ++map_rows[it->second].wins;
  }

  const double dn = static_cast<double>(n);
  const int64_t acs = common::round_int(acs_sum / dn);
  const double kast = common::round_to(kast_sum / dn, 1);
  const int64_t adr = common::round_int(adr_sum / dn);
  const double fd_rate =
      common::percent(static_cast<double>(tot_fd), static_cast<double>(tot_rounds));
  // The numerators of this rate and the next come from `death_locations`, the denominator from the
  // summed `deaths` field. A match with deaths but no locations therefore lowers both rates.
  const double over_rate =
      common::percent(static_cast<double>(tot_over), static_cast<double>(tot_deaths));
  const double untr_rate =
      common::percent(static_cast<double>(tot_untr), static_cast<double>(tot_deaths));
  const int64_t winrate = rate(wins, n);
  // Without any opening duel the rate is set to 0 to avoid dividing by zero; the texts that quote
  // it require at least eight duels.
  const int64_t duel_wr = tot_fk + tot_fd == 0 ? 0 : rate(tot_fk, tot_fk + tot_fd);
  std::optional<double> hs;
  // Divides by the matches that entered the sum, not by n: ten matches with four on a sniper are
  // averaged over six. With none left the figure stays empty, which the later uses check.
  if (hs_count > 0) hs = common::round_to(hs_sum / static_cast<double>(hs_count), 1);
  const int64_t clutch_total = c1 + c2 + c3;

  // From here on the thresholds are integers in tenths, so 280 means 28.0 percent and a rate of
  // exactly 28.0 meets it without floating-point doubt.
  const int64_t kast10 = tenths(kast);
  const int64_t fd10 = tenths(fd_rate);
  const int64_t over10 = tenths(over_rate);
  const int64_t untr10 = tenths(untr_rate);

  // Both sides must have been played. Otherwise the placeholder 0 of the unplayed side would look
  // like a huge gap.
  const bool sides = ap > 0 && dp > 0;
  const int64_t atk_pct = ap > 0 ? rate(aw, ap) : 0;
  const int64_t def_pct = dp > 0 ? rate(dw, dp) : 0;
  const std::string atk_text = format_whole(atk_pct);
  const std::string def_text = format_whole(def_pct);

  // --- Progress and maps --------------------------------------------------------------------
  json::value last = block(matches, 0, PROGRESS_BLOCK);
  // Null with five matches or fewer. `last` cannot be null here, so testing `prev` is enough
  // before both are read.
  json::value prev = block(matches, PROGRESS_BLOCK, 2 * PROGRESS_BLOCK);
  json::value progress = nullptr;
  int64_t dacs = 0;
  if (!prev.is_null()) {
    dacs = last.as_object()["acs"].as_int64() - prev.as_object()["acs"].as_int64();
    const int64_t dwr =
        last.as_object()["winrate"].as_int64() - prev.as_object()["winrate"].as_int64();
    progress = json::object{{"last", last}, {"prev", prev}, {"dacs", dacs}, {"dwr", dwr}};
  }

  const map_row* best_map = nullptr;
  const map_row* worst_map = nullptr;
  int64_t best_wr = 0, worst_wr = 0;
  // A map needs two matches, so that a single win does not make it the best at 100 percent. Strict
  // comparisons leave the first map seen in place on a tie, and a lone qualifying map is both best
  // and worst.
  for (const map_row& r : map_rows) {
    if (r.matches < 2) continue;
    const int64_t wr = rate(r.wins, r.matches);
    if (best_map == nullptr || wr > best_wr) {
      best_map = &r;
      best_wr = wr;
    }
    if (worst_map == nullptr || wr < worst_wr) {
      worst_map = &r;
      worst_wr = wr;
    }
  }
  auto map_record = [&](const map_row* r, int64_t wr) -> json::value {
    if (r == nullptr) return nullptr;
    return json::object{{"name", map_name(maps, r->url)}, {"matches", r->matches}, {"winrate", wr}};
  };

  // --- Seed, role and strongest point ---------------------------------------------------------
  const int64_t seed = acs + n + common::round_int(kast);

  std::string_view top_category;
  int64_t top_count = 0;
  // Binding by reference matters: `top_category` is a view into the stored string and would dangle
  // if the loop copied the pair. `categories` is not changed afterwards.
  for (const auto& [category, count] : categories) {
    if (count > top_count) {
      top_category = category;
      top_count = count;
    }
  }
  const std::string_view role = _role(top_category);

  std::vector<scored_clause> strengths;
  // Besides a gap of 12 points, the stronger side needs 12 rounds, so a handful of rounds cannot
  // produce the claim. The score is the win rate itself: 58 percent gives 580.
  if (sides && atk_pct - def_pct >= 12 && ap >= 12) {
    strengths.push_back(
        {atk_pct * 10, "dein Angriff trägt das Team (" + atk_text + "% Attack-Winrate)"});
  }
  if (sides && def_pct - atk_pct >= 12 && dp >= 12) {
    strengths.push_back(
        {def_pct * 10, "auf Defense hältst du eiskalt dagegen (" + def_text + "% Winrate)"});
  }
  if (adr >= 145) {
    // Half the ADR in points, written in tenths: 150 ADR gives 750, which competes with a win rate
    // of 75 percent.
    strengths.push_back({adr * 5, "du machst konstant Schaden (" + format_whole(adr) + " ADR)"});
  }
  if (tot_fk + tot_fd >= 8 && duel_wr >= 55) {
    strengths.push_back(
        {duel_wr * 10, "du gewinnst die Eröffnungsduelle (" + format_whole(duel_wr) + "%)"});
  }
  if (kast10 >= 740) {
    strengths.push_back(
        {kast10, "du bist fast jede Runde relevant (" + format_one_decimal(kast) + "% KAST)"});
  }
  if (clutch_total >= 2) {
    strengths.push_back({(50 + 6 * clutch_total) * 10,
                         "du holst die 1vX (" + format_whole(clutch_total) + " Clutches)"});
  }
  // The fixed 72.0 points lie just below what ADR (from 72.5) and KAST (from 74.0) score once they
  // qualify, so either of these displaces the aces.
  if (aces_total >= 1) {
    strengths.push_back({720, format_whole(aces_total) + " Ace(s) in deinen letzten Spielen"});
  }
  // Only the front entry is used. Stability makes the order of the tests above decide between
  // equal scores.
  std::stable_sort(
      strengths.begin(), strengths.end(),
      [](const scored_clause& a, const scored_clause& b) { return a.score > b.score; });
  const std::string strong_clause =
      strengths.empty() ? "deine Werte sind ausgewogen" : strengths.front().clause;

  // --- Problems, levers and archetype -------------------------------------------------------
  const int64_t adr_bench = TIER_BENCH.adr[g];
  // The tests below are mostly independent, so several can fire. Their scores are points times 20,
  // with weights that make different kinds of problems comparable: an overpeek rate of 30.0 gives
  // (300 + 200) * 2 = 1000, or 50 points.
  std::vector<candidate> problems;
  if (tot_deaths >= 8 && over10 >= 280) {
    problems.push_back(
        {(over10 + 200) * 2, "Overpeek stoppen", "du overpeekst nach eigenen Kills",
         fill_text(_pick(WHY_OVERPEEK, seed), {{"over", format_one_decimal(over_rate)}}),
         std::string(_pick(FIX_OVERPEEK, seed)),
         "10 Deathmatches mit fester Regel: nach jedem Kill sofort die Position "
         "wechseln."});
  }
  // The sample size is checked on the weak side here, while the matching strength checks the
  // strong one, so either can appear without the other. A gap of 20 points scores (20 + 15) * 20 =
  // 700.
  if (sides && dp >= 12 && atk_pct - def_pct >= 12) {
    problems.push_back(
        {(atk_pct - def_pct + 15) * 20, "Defense stabilisieren",
         "deine Defense hinkt dem Angriff hinterher",
         fill_text(
             _pick(WHY_DEFENSE, seed),
             {{"dfn", def_text}, {"atk", atk_text}, {"gap", format_whole(atk_pct - def_pct)}}),
         std::string(_pick(FIX_DEFENSE, seed)),
         "Lern 2 feste Defense-Setups pro Map und spiel sie eine Session lang "
         "bewusst durch."});
  }
  if (sides && ap >= 12 && def_pct - atk_pct >= 12) {
    problems.push_back({(def_pct - atk_pct + 15) * 20, "Angriff strukturieren", "dein Angriff hakt",
                        fill_text(_pick(WHY_ATTACK, seed), {{"atk", atk_text}, {"dfn", def_text}}),
                        std::string(_pick(FIX_ATTACK, seed)),
                        "Spielt pro Runde einen abgesprochenen Default, statt einzeln "
                        "reinzulaufen."});
  }
  // Starts at 15.0 percent but measures from 11.0, so the problem enters with some weight: 20.0
  // percent gives (200 - 110) * 6 = 540, or 27 points.
  if (fd10 >= 150) {
    problems.push_back(
        {(fd10 - 110) * 6, "Weniger First Deaths", "du gehst zu oft als Erster hoch",
         fill_text(_pick(WHY_FIRSTDEATH, seed), {{"fdr", format_one_decimal(fd_rate)}}),
         std::string(_pick(FIX_FIRSTDEATH, seed)),
         "Nimm dir 5 Runden vor, bewusst NICHT der Erste zu sein, der peekt."});
  }
  // Excluding high overpeek rates keeps this problem and the overpeek one mutually exclusive, so
  // one pattern of deaths does not fill two levers.
  if (tot_deaths >= 8 && untr10 >= 680 && over10 < 280) {
    problems.push_back(
        {(untr10 - 450) * 2, "Trade-fähig sterben", "du stirbst zu isoliert",
         fill_text(_pick(WHY_UNTRADED, seed), {{"untr", format_one_decimal(untr_rate)}}),
         std::string(_pick(FIX_UNTRADED, seed)),
         "Peek in Duo-Situationen statt solo um Ecken, die kein Teammate "
         "abdeckt."});
  }
  // Each missing KAST point weighs three: 60.0 gives (660 - 600) * 6 = 360, or 18 points. `inv` is
  // the complement of the truncated figure, so 61.4 reads as 39.
  if (kast10 < 660) {
    problems.push_back(
        {(660 - kast10) * 6, "Runden-Impact erhöhen", "zu viele wirkungslose Runden",
         fill_text(_pick(WHY_KAST, seed), {{"kast", format_one_decimal(kast)},
                                           {"inv", format_whole(100 - common::trunc_int(kast))}}),
         std::string(_pick(FIX_KAST, seed)),
         "Setz dir pro Runde ein Minimalziel; lieber leben & rotieren als sinnlos "
         "sterben."});
  }
  // `hs` must be tested before it is dereferenced, as it is empty when all matches were played
  // with Heavy or Sniper weapons.
  if (hs && tenths(*hs) < 190) {
    problems.push_back({(190 - tenths(*hs)) * 5, "Crosshair Placement",
                        "dein Fadenkreuz sitzt zu tief",
                        fill_text(_pick(WHY_CROSSHAIR, seed), {{"hs", format_one_decimal(*hs)}}),
                        std::string(_pick(FIX_CROSSHAIR, seed)),
                        "15 Min Aim-Trainer täglich mit Fokus auf Crosshair-Placement auf "
                        "Kopfhöhe."});
  }
  // Ten points of tolerance: against a benchmark of 140, 130 still passes and 129 does not. The
  // score is a flat 28 points, regardless of the distance.
  if (adr < adr_bench - 10) {
    problems.push_back({28 * 20, "Mehr Schaden pro Runde", "dein ADR liegt unter Richtwert",
                        fill_text(_pick(WHY_ADR, seed),
                                  {{"adr", format_whole(adr)}, {"bench", format_whole(adr_bench)}}),
                        std::string(_pick(FIX_ADR, seed)),
                        "Spam bekannte Winkel zu Rundenbeginn und wechsel die Waffe je nach "
                        "Economy bewusst."});
  }
  // Has to precede the sections below, which read the problems by position. Equal scores keep the
  // order of the tests.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const candidate& a, const candidate& b) { return a.score > b.score; });

  json::array levers;
  // Titles and texts are copied, not moved, because the archetype and the plan read the same
  // candidates again.
  for (size_t i = 0; i < problems.size() && i < 4; ++i) {
    levers.push_back(json::object{
        {"title", problems[i].title}, {"why", problems[i].why}, {"fix", problems[i].fix}});
  }
  // Gives a player without problems a maintenance tip, so the lever list is not empty.
  if (levers.empty()) {
    levers.push_back(json::object{
        {"title", "Konstanz halten"},
        {"why", "Deine Werte sind rundum solide – keine grobe Schwäche."},
        {"fix", "Feile an Clutch-Situationen und deiner schwächsten Map, sonst weiter so."}});
  }

  std::string archetype = std::string(role) + " – " + strong_clause;
  archetype += problems.empty() ? "." : ", aber " + problems.front().short_text + ".";

  // --- The coach's note -----------------------------------------------------------------------
  std::vector<std::string> note;
  note.push_back(fill_text(_pick(CN_OPENER, seed), {{"n", format_whole(n)},
                                                    {"acs", format_whole(acs)},
                                                    {"kast", format_one_decimal(kast)},
                                                    {"winrate", format_whole(winrate)},
                                                    {"adr", format_whole(adr)}}));
  if (sides) {
    // Uses the same 12-point gap as the problems but no minimum of rounds, so the note may mention
    // a lopsided side that appears in neither strengths nor problems.
    text_pool side_pool = CN_BALANCED;
    if (atk_pct - def_pct >= 12) {
      side_pool = CN_ATTACK;
    } else if (def_pct - atk_pct >= 12) {
      side_pool = CN_DEFENSE;
    }
    note.push_back(fill_text(_pick(side_pool, seed + 2), {{"atk", atk_text}, {"dfn", def_text}}));
  }
  // Six deaths suffice here, two fewer than for the problems. The else branch limits the note to
  // one sentence about deaths, with overpeeking taking precedence.
  if (tot_deaths >= 6 && over10 >= 280) {
    note.push_back(
        fill_text(_pick(CN_OVERPEEK, seed + 3), {{"over", format_one_decimal(over_rate)}}));
  } else if (tot_deaths >= 6 && untr10 >= 680) {
    note.push_back(
        fill_text(_pick(CN_UNTRADED, seed + 3), {{"untr", format_one_decimal(untr_rate)}}));
  }
  if (tot_fk + tot_fd >= 8) {
    note.push_back(fill_text(_pick(CN_DUEL, seed + 4), {{"wr", format_whole(duel_wr)},
                                                        {"fk", format_whole(tot_fk)},
                                                        {"fd", format_whole(tot_fd)}}));
  }
  if (clutch_total >= 1) {
    note.push_back(fill_text(_pick(CN_CLUTCH, seed + 5), {{"cl", format_whole(clutch_total)}}));
  }
  // A swing below 15 ACS is passed over in silence. The value keeps its sign, so a drop reaches
  // the text as, say, -20.
  if (!progress.is_null() && dacs >= 15) {
    note.push_back(fill_text(_pick(CN_PROGUP, seed + 6), {{"d", format_whole(dacs)}}));
  } else if (!progress.is_null() && dacs <= -15) {
    note.push_back(fill_text(_pick(CN_PROGDOWN, seed + 6), {{"d", format_whole(dacs)}}));
  }
  std::string coach_note;
  for (const std::string& s : note) {
    if (!coach_note.empty()) coach_note += ' ';
    coach_note += s;
  }

  // --- The plan -------------------------------------------------------------------------------
  json::array plan;
  // The plan runs from the top two drills over the practice map to warm-up and mindset. The last
  // two are unconditional, so it holds between two and five entries.
  if (!problems.empty()) {
    plan.emplace_back("🎯 Hauptfokus – " + problems[0].title + ": " +
                      std::string(problems[0].drill));
  }
  if (problems.size() >= 2) {
    plan.emplace_back("📌 Zweitfokus – " + problems[1].title + ": " +
                      std::string(problems[1].drill));
  }
  // The map must be below 45 percent: one win in three matches (33) qualifies, one in two (50)
  // does not.
  if (worst_map != nullptr && worst_wr < 45) {
    plan.emplace_back(fill_text(
        "\U0001F5FA\uFE0F Übungsmap: {name} – dort nur {winrate}% Winrate. 1–2 gezielte Games zum "
        "Positionen lernen.",
        {{"name", map_name(maps, worst_map->url)}, {"winrate", format_whole(worst_wr)}}));
  }
  plan.emplace_back("🔥 " + std::string(_pick(WARMUP_POOL, seed)));
  plan.emplace_back("🧠 " + std::string(_pick(MENTAL_POOL, seed + 1)));

  // --- Benchmark ------------------------------------------------------------------------------
  std::optional<int64_t> hs10;
  if (hs) hs10 = tenths(*hs);
  // The order must match `METRIC_KEYS` below, since records and keys are paired by position. ACS
  // and ADR are whole numbers and are scaled to tenths; the first-death rate is the one metric
  // where lower is better.
  metric_entry metrics[] = {
      bench_entry("ACS", acs * 10, true, TIER_BENCH.acs[g], false),
      bench_entry("Kopfschuss %", hs10, false, TIER_BENCH.hs[g], false),
      bench_entry("KAST %", kast10, false, TIER_BENCH.kast[g], false),
      bench_entry("First-Death %", fd10, false, TIER_BENCH.fd[g], true),
      bench_entry("ADR", adr * 10, true, TIER_BENCH.adr[g], false),
  };
  // Capped at the last group, so the top group names itself as the next goal.
  const std::string_view next_name = TIER_GROUP_NAMES[std::min<size_t>(g + 1, 8)];
  const metric_entry* lever = nullptr;
  for (const metric_entry& e : metrics) {
    // The largest relative deficit wins, and the strict comparison keeps the earlier metric on a
    // tie. If every available figure meets its benchmark, the opportunity stays null.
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
  // Moves the records out of `metrics`, so it has to follow the opportunity text, which still
  // reads label and benchmark through `lever`.
  for (size_t i = 0; i < 5; ++i) metric_record[METRIC_KEYS[i]] = std::move(metrics[i].record);

  // --- Trends and highlights ------------------------------------------------------------------
  const size_t window = std::min(matches.size(), TREND_WINDOW);
  // The first-death series uses the rate stored with each match, unlike the career rate, which is
  // computed from summed rounds. `labels` carries the number of points, not their texts.
  json::object trends{{"acs", series(matches, window, "acs")},
                      {"kast", series(matches, window, "kast")},
                      {"fd", series(matches, window, "first_death_rate")},
                      {"labels", static_cast<int64_t>(window)}};

  // Newest first, so a strict comparison leaves the newest of equal matches in place.
  size_t best = 0, worst = 0;
  // The unrounded mean is used, since the rounded career ACS would distort the deviation.
  const double mean_acs = acs_sum / dn;
  double square_sum = 0;
  for (size_t i = 0; i < matches.size(); ++i) {
    const double a = num_of(matches[i], "acs");
    if (a > num_of(matches[best], "acs")) best = i;
    if (a < num_of(matches[worst], "acs")) worst = i;
    square_sum += (a - mean_acs) * (a - mean_acs);
  }
  // Deviation over all n matches: ACS values of 200 and 260 have a mean of 230 and a deviation of
  // 30. A single match gives 0 and thus the most consistent rating.
  const double acs_std = std::sqrt(square_sum / dn);
  // The rating tests the unrounded deviation, so 24.8 still counts as very consistent although it
  // is stored as 25.
  json::object highlights{
      {"best", json::object{{"acs", acs_as_stored(matches[best])}, {"kda", kda_of(matches[best])}}},
      {"worst",
       json::object{{"acs", acs_as_stored(matches[worst])}, {"kda", kda_of(matches[worst])}}},
      {"consistency", acs_std < 25   ? "sehr konstant"
                      : acs_std < 45 ? "konstant"
                                     : "schwankend"},
      {"acs_std", common::round_int(acs_std)}};

  // --- The record -----------------------------------------------------------------------------
  json::object career;
  career["acs"] = acs;
  career["kast"] = kast;
  career["adr"] = adr;
  // Both branches are spelled as JSON values because the conditional needs a common type; null
  // marks a figure without any qualifying match.
  career["hs"] = hs ? json::value(*hs) : json::value(nullptr);
  career["fd_rate"] = fd_rate;
  career["winrate"] = winrate;
  career["matches"] = n;
  career["over_rate"] = over_rate;
  career["duel_wr"] = duel_wr;
  career["trades"] = tot_trades;
  career["aces"] = aces_total;
  career["mk3plus"] = mk3plus;

  json::object benchmark;
  benchmark["tier_name"] = TIER_GROUP_NAMES[g];
  benchmark["next_name"] = next_name;
  benchmark["metrics"] = std::move(metric_record);
  benchmark["opportunity"] = std::move(opportunity);

  // The parts built above are moved in, so nothing may read them after this point.
  json::object guide;
  guide["archetype"] = std::move(archetype);
  guide["coach_note"] = std::move(coach_note);
  guide["career"] = std::move(career);
  guide["levers"] = std::move(levers);
  guide["plan"] = std::move(plan);
  guide["benchmark"] = std::move(benchmark);
  guide["trends"] = std::move(trends);
  guide["highlights"] = std::move(highlights);
  guide["clutches"] = json::object{{"total", clutch_total}, {"c1", c1}, {"c2", c2}, {"c3", c3}};
  guide["opening_side"] = json::object{{"atk", json::object{{"fk", atk_fk}, {"fd", atk_fd}}},
                                       {"def", json::object{{"fk", def_fk}, {"fd", def_fd}}}};
  guide["progress"] = std::move(progress);
  // Null when no map reached two matches.
  guide["map_best"] = map_record(best_map, best_wr);
  guide["map_worst"] = map_record(worst_map, worst_wr);
  return guide;
}

}  // namespace zelvo_coach
