#include "zelvo_coach/evaluation.h"

#include <algorithm>
#include <optional>

#include "common/json.h"
#include "common/rounding.h"

namespace zelvo_coach {

namespace json = boost::json;

namespace {

int64_t overpeek_count(const json::object& a) {
  int64_t n = 0;
  for (const json::value& d : common::get_array(a, "death_locations")) {
    // An entry without the flag counts as no overpeek.
    if (common::get_bool(d, "overpeek")) ++n;
  }
  return n;
}

json::object tile(std::string_view label, json::value value, std::string_view unit,
                  std::string_view color, std::string sub, std::string_view info, bool neutral) {
  // A JSON object keeps its keys in insertion order, so the order of these assignments is the key
  // order of the written tile.
  json::object t;
  t["label"] = label;
  t["value"] = std::move(value);
  t["unit"] = unit;
  t["color"] = color;
  t["sub"] = std::move(sub);
  t["info"] = info;
  t["neutral"] = neutral;
  return t;
}

// The side comparisons are decided on the exact fractions aw/ap and dw/dp: in doubles a gap of
// exactly 25 points (5/6 against 7/12) comes out as 24.999... and the rule would silently fail.
// Both need ap > 0 and dp > 0.
bool attack_leads_by_25(const side_counts& s) {
  // This is aw/ap - dw/dp >= 25/100 multiplied by 100 x ap x dp. For 5/6 against 7/12 it reads
  // 6000 - 4200 >= 1800, which holds exactly. With ap = 0 both sides would be 0 and the test would
  // pass, so callers check the played counts first.
  return 100 * s.aw * s.dp - 100 * s.dw * s.ap >= 25 * s.ap * s.dp;
}
bool defence_leads_by_25(const side_counts& s) {
  return 100 * s.dw * s.ap - 100 * s.aw * s.dp >= 25 * s.ap * s.dp;
}

// A text about the sides, with {aw}, {ap}, {dw} and {dp} filled in from `s`.
std::string fill_side_text(std::string_view tmpl, const side_counts& s) {
  return fill_text(tmpl, {{"aw", format_whole(s.aw)},
                          {"ap", format_whole(s.ap)},
                          {"dw", format_whole(s.dw)},
                          {"dp", format_whole(s.dp)}});
}

// The figures of the match that the rules below read, with the rules' shared conditions.
struct match_figures {
  int64_t kills = 0, deaths = 0, first_deaths = 0, first_kills = 0, clutches = 0, adr = 0, aces = 0;
  double fd_rate = 0, kast = 0, no_trade_rate = 0, entry_rate = 0;
  int64_t overpeeks = 0;
  side_counts sides;
  bool sides_known = false;  // attack and defence rounds were both played
  bool high_overpeek = false, defence_lags = false, attack_lags = false, untraded = false;
  std::string fd_rate_text, kast_text, kills_text, deaths_text;
};

match_figures figures_of(const json::object& a) {
  match_figures f;
  f.kills = common::get_int(a, "kills");
  f.deaths = common::get_int(a, "deaths");
  f.first_deaths = common::get_int(a, "first_deaths");
  f.first_kills = common::get_int(a, "first_kills");
  f.clutches = common::get_int(a, "clutches_won");
  f.adr = common::get_int(a, "adr");
  f.aces = common::get_int(a, "aces");
  f.fd_rate = common::get_double(a, "first_death_rate");
  f.kast = common::get_double(a, "kast");
  f.no_trade_rate = common::get_double(a, "no_trade_rate");
  f.entry_rate = common::get_double(a, "entry_win_rate");
  f.overpeeks = overpeek_count(a);
  f.sides = _side_split(a);
  f.sides_known = f.sides.ap > 0 && f.sides.dp > 0;

  // overpeeks >= max(3, deaths x 0.33), compared in whole numbers (100 x overpeeks >= 33 x deaths).
  f.high_overpeek = f.deaths >= 8 && f.overpeeks >= 3 && 100 * f.overpeeks >= 33 * f.deaths;
  f.defence_lags = f.sides_known && attack_leads_by_25(f.sides) && f.sides.dp >= 5;
  f.attack_lags = f.sides_known && defence_leads_by_25(f.sides) && f.sides.ap >= 5;
  f.untraded = f.deaths >= 8 && f.no_trade_rate >= 70;

  f.fd_rate_text = format_one_decimal(f.fd_rate);
  f.kast_text = format_one_decimal(f.kast);
  f.kills_text = format_whole(f.kills);
  f.deaths_text = format_whole(f.deaths);
  return f;
}

// The strength about the primary weapon: prim_n >= 0.4 x max(1, kills), in whole numbers.
std::optional<std::string> primary_weapon_strength(const match_figures& f,
                                                   std::string_view prim_name, int64_t prim_n,
                                                   std::string_view prim_cat) {
  if (prim_name.empty() || 10 * prim_n < 4 * std::max<int64_t>(1, f.kills)) return std::nullopt;
  std::string_view text;
  if (prim_cat == "Heavy") {
    text =
        "<b>{prim_name}-Impact</b>: {prim_n} deiner {kills} Kills mit der {prim_name} – du "
        "machst Druck auf Chokes und spammst Smokes/Wände effektiv zu.";
  } else if (prim_cat == "Sniper") {
    text =
        "<b>{prim_name}-Impact</b>: {prim_n} deiner {kills} Kills mit der {prim_name} – du "
        "hältst dein Gewicht als AWPer.";
  } else {
    text =
        "<b>{prim_name}</b> als Hauptwaffe: {prim_n} deiner {kills} Kills – solide "
        "Waffenbeherrschung.";
  }
  return fill_text(text, {{"prim_name", std::string(prim_name)},
                          {"prim_n", format_whole(prim_n)},
                          {"kills", f.kills_text}});
}

// Strengths, in rule order; only the first five are kept.
std::vector<std::string> strengths_of(const json::object& a, const match_figures& f,
                                      std::string_view prim_name, int64_t prim_n,
                                      std::string_view prim_cat) {
  std::vector<std::string> st;
  if (f.fd_rate <= 10) {
    st.push_back(fill_text(
        "Diszipliniert am Rundenstart – nur <b>{first_deaths} First Deaths</b> "
        "({first_death_rate} %).",
        {{"first_deaths", format_whole(f.first_deaths)}, {"first_death_rate", f.fd_rate_text}}));
  }
  if (f.adr >= 150) {
    st.push_back(
        fill_text("<b>{adr} ADR</b> – du machst konstant Schaden, nicht nur vereinzelte Kills.",
                  {{"adr", format_whole(f.adr)}}));
  }
  if (f.aces >= 1) {
    st.push_back(fill_text("<b>{aces} Ace</b> – du hast eine ganze Runde im Alleingang geholt.",
                           {{"aces", format_whole(f.aces)}}));
  } else if (const int64_t mk = _mk(a, 3) + _mk(a, 4); mk >= 2) {
    st.push_back(fill_text(
        "<b>{multikill_rounds} Multikill-Runden</b> (3K+) – du kannst Runden allein drehen.",
        {{"multikill_rounds", format_whole(mk)}}));
  }
  if (f.sides_known && attack_leads_by_25(f.sides) && f.sides.ap >= 5) {
    st.push_back(
        fill_side_text("Starker Angriff: <b>{aw}/{ap} Attack-Runden</b> gewonnen.", f.sides));
  } else if (f.sides_known && defence_leads_by_25(f.sides) && f.sides.dp >= 5) {
    st.push_back(
        fill_side_text("Starke Verteidigung: <b>{dw}/{dp} Defense-Runden</b> gewonnen.", f.sides));
  }
  if (std::optional<std::string> weapon = primary_weapon_strength(f, prim_name, prim_n, prim_cat)) {
    st.push_back(std::move(*weapon));
  }
  if (f.kast >= 72) {
    st.push_back(fill_text("<b>KAST {kast} %</b> – in fast jeder Runde trägst du etwas bei.",
                           {{"kast", f.kast_text}}));
  }
  if (f.first_kills >= 2 && f.entry_rate >= 60) {
    st.push_back(fill_text(
        "Holst du den Opener, gewinnt ihr die Runde (<b>{entry_win_rate} % Entry-Winrate</b>).",
        {{"entry_win_rate", format_whole(common::round_int(f.entry_rate))}}));
  }
  if (f.clutches >= 1) {
    st.push_back(
        fill_text("<b>{clutches_won} Clutch(es)</b> gewonnen – du hältst die Nerven in "
                  "Unterzahl.",
                  {{"clutches_won", format_whole(f.clutches)}}));
  }
  if (st.size() > 5) st.resize(5);
  return st;
}

// Weaknesses, in rule order; only the first three are kept. Each detail is picked at the
// weakness seed plus the rule's own offset.
std::vector<weakness> weaknesses_of(const json::object& a, const match_figures& f) {
  const int64_t n_seed = _weakness_seed(a);
  std::vector<weakness> wk;
  if (f.high_overpeek) {
    wk.push_back({"overpeek",
                  fill_text("<b>{overpeeks} deiner {deaths} Tode sind Overpeeks</b> – du stirbst "
                            "kurz nach deinem eigenen Kill.",
                            {{"overpeeks", format_whole(f.overpeeks)}, {"deaths", f.deaths_text}}),
                  std::string(_pick(DETAIL_OVERPEEK, n_seed))});
  }
  if (f.untraded && !f.high_overpeek) {
    wk.push_back(
        {"untraded",
         fill_text("{deaths_no_trade} deiner {deaths} Tode wurden <b>NICHT getradet</b> "
                   "({no_trade_rate} %).",
                   {{"deaths_no_trade", format_whole(common::get_int(a, "deaths_no_trade"))},
                    {"deaths", f.deaths_text},
                    {"no_trade_rate", format_one_decimal(f.no_trade_rate)}}),
         std::string(_pick(DETAIL_UNTRADED, n_seed + 1))});
  }
  if (f.defence_lags) {
    wk.push_back({"defense",
                  fill_side_text("Deine Defense hinkt: nur <b>{dw}/{dp} Verteidigungsrunden</b> "
                                 "gewonnen (vs. {aw}/{ap} Attack).",
                                 f.sides),
                  std::string(_pick(DETAIL_DEFENSEWEAK, n_seed + 2))});
  } else if (f.attack_lags) {
    wk.push_back({"attack",
                  fill_side_text("Dein Angriff hinkt: nur <b>{aw}/{ap} Angriffsrunden</b> gewonnen "
                                 "(vs. {dw}/{dp} Defense).",
                                 f.sides),
                  std::string(_pick(DETAIL_ATTACKWEAK, n_seed + 3))});
  }
  if (f.fd_rate > 15) {
    wk.push_back({"firstdeath",
                  fill_text("Hohe First-Death-Rate ({first_death_rate} %, {first_deaths} Runden).",
                            {{"first_death_rate", f.fd_rate_text},
                             {"first_deaths", format_whole(f.first_deaths)}}),
                  std::string(_pick(DETAIL_FIRSTDEATH, n_seed + 4))});
  }
  if (f.kast < 65) {
    wk.push_back({"kast", fill_text("KAST nur {kast} %.", {{"kast", f.kast_text}}),
                  std::string(_pick(DETAIL_KAST, n_seed + 5))});
  }
  if (wk.empty() && f.clutches == 0) {
    wk.push_back(
        {"noclutch", "Keine Clutch gewonnen.", std::string(_pick(DETAIL_NOCLUTCH, n_seed + 6))});
  }
  if (wk.size() > 3) wk.resize(3);
  return wk;
}

// Focus: the first rule that holds picks the pool. A weak attack has no focus rule of its own.
std::string focus_of(const json::object& a, const match_figures& f) {
  text_pool pool = FOCUS_SOLID;
  if (f.high_overpeek) {
    pool = FOCUS_OVERPEEK;
  } else if (f.defence_lags) {
    pool = FOCUS_DEFENSE;
  } else if (f.untraded) {
    pool = FOCUS_TRADE;
  } else if (f.fd_rate > 15) {
    pool = FOCUS_FIRSTDEATH;
  } else if (f.kast < 65) {
    pool = FOCUS_KAST;
  }
  return std::string(_pick(pool, _focus_seed(a)));
}

}  // namespace

std::string_view _band(double v, double good, double ok, bool invert) {
  // On the inverted scale good is the smaller bound. With 10 and 15, a rate of 12.5 fails the
  // first test, passes the second and is OK. Passing the bounds the other way round would make OK
  // unreachable.
  if (invert) {
    if (v <= good) return GOOD;
    if (v <= ok) return OK;
    return BAD;
  }
  if (v >= good) return GOOD;
  if (v >= ok) return OK;
  return BAD;
}

json::array _tiles(const json::object& a, bool hs_meaningful) {
  const int64_t acs = common::get_int(a, "acs");
  const double hs = common::get_double(a, "hs_pct");
  const double kast = common::get_double(a, "kast");
  const double fd_rate = common::get_double(a, "first_death_rate");
  const double trade_rate = common::get_double(a, "trade_rate");
  const double entry_rate = common::get_double(a, "entry_win_rate");

  json::array tiles;
  tiles.reserve(6);
  tiles.emplace_back(
      tile("ACS", acs, "", _band(static_cast<double>(acs), 230, 190), "Kampfwert / Runde",
           "Average Combat Score – Riots Gesamt-Leistungswert pro Runde (Damage, Kills, Assists). "
           "Höher = mehr Impact. ~230+ ist stark.",
           false));
  tiles.emplace_back(
      tile("Kopfschuss", hs, "%", hs_meaningful ? _band(hs, 25, 18) : NEUTRAL,
           hs_meaningful ? "Kopfschuss-Quote" : "n/a · Spray-Waffe",
           "Kopfschuss-Quote deiner Treffer. Bei Spray-Waffen (Odin/Ares) oder Snipern kaum "
           "aussagekräftig – da zählt Body-Damage bzw. der eine Schuss.",
           !hs_meaningful));
  tiles.emplace_back(
      tile("KAST", kast, "%", _band(kast, 70, 60), "Runden mit Beitrag",
           "Anteil der Runden, in denen du etwas beigetragen hast: Kill, Assist, ein Trade ODER "
           "Überleben. 70 %+ heißt: du bist fast nie wirkungslos.",
           false));
  tiles.emplace_back(tile(
      "First Deaths", fd_rate, "%", _band(fd_rate, 10, 15, true),
      fill_text("{first_deaths} von {rounds} Runden",
                {{"first_deaths", format_whole(common::get_int(a, "first_deaths"))},
                 {"rounds", format_whole(common::get_int(a, "rounds"))}}),
      "Wie oft du das ERSTE Opfer der Runde warst. Niedrig = du verschenkst die Eröffnung nicht "
      "und lässt dein Team nicht in Unterzahl starten.",
      false));
  tiles.emplace_back(
      tile("Getradet", trade_rate, "%", _band(trade_rate, 50, 30),
           fill_text("{deaths_traded} von {deaths} Toden gerächt",
                     {{"deaths_traded", format_whole(common::get_int(a, "deaths_traded"))},
                      {"deaths", format_whole(common::get_int(a, "deaths"))}}),
           "Anteil deiner Tode, die ein Teammate sofort gerächt (getradet) hat. Hoch = du stirbst "
           "nicht umsonst. Niedrig = du stirbst zu isoliert.",
           false));
  tiles.emplace_back(tile(
      "Entry-Winrate", common::round_int(entry_rate), "%", _band(entry_rate, 60, 40),
      fill_text("{first_kills} Opener geholt",
                {{"first_kills", format_whole(common::get_int(a, "first_kills"))}}),
      "Wenn du den ersten Kill der Runde holst – wie oft ihr die Runde dann auch gewinnt.", false));
  return tiles;
}

side_counts _side_split(const json::object& a) {
  side_counts s;
  for (const json::value& r : common::get_array(a, "rounds_detail")) {
    const std::string side = common::get_string(r, "side");
    const bool won = common::get_bool(r, "won");
    if (side == "atk") {
      // The round counts as played whether or not it was won; a missing won flag therefore counts
      // as a loss.
      ++s.ap;
      if (won) ++s.aw;
    } else if (side == "def") {
      ++s.dp;
      if (won) ++s.dw;
    }
  }
  return s;
}

int64_t _mk(const json::object& m, int lvl) {
  return common::get_int(common::get_object(m, "multikills"), std::to_string(lvl), 0);
}

int64_t _weakness_seed(const json::object& a) {
  return common::trunc_int(common::get_double(a, "acs")) + common::get_int(a, "kills") +
         common::get_int(a, "deaths");
}

int64_t _focus_seed(const json::object& a) {
  return _weakness_seed(a) + common::trunc_int(common::get_double(a, "kast"));
}

narrative _narrative(const json::object& a, std::string_view prim_name, int64_t prim_n,
                     std::string_view prim_cat) {
  const match_figures f = figures_of(a);
  narrative out;
  out.hs_meaningful = prim_cat != "Heavy" && prim_cat != "Sniper";
  out.strengths = strengths_of(a, f, prim_name, prim_n, prim_cat);
  out.weaknesses = weaknesses_of(a, f);
  out.focus = focus_of(a, f);
  return out;
}

}  // namespace zelvo_coach
