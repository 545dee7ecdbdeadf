/*
 * Checks the German text pools of the guide against a table that restates what each pool should
 * hold. One test walks the table and applies the common rules for size, first entry, placeholders,
 * punctuation and duplicates to every variant, with exceptions chosen by the pool's name.
 * Placeholders are read out of the text by a small scanner, which turns malformed braces into a
 * name no row expects, so they fail the same comparison as a wrong placeholder. A second test pins
 * the length of the table itself.
 */
#include "zelvo_coach/guide_pools.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zelvo_coach/text_pools.h"

namespace zelvo_coach {
namespace {

// Expected properties of one pool. The name is more than a label: the test compares it to choose
// the special rules, so renaming a row silently changes which checks apply.
struct pool_case {
  const char* name;
  text_pool pool;
  size_t size;
  // Compared exactly with the names each variant uses, except for CN_OPENER, whose variants each
  // use only part of the set.
  std::set<std::string> placeholders;
  // Exact text of entry 0. It catches a reordering that moves the first variant, which would
  // change what a given seed yields.
  std::string_view first;
};

// Changing the length of a pool means changing its array type in the header and the size here.
const pool_case POOLS[] = {
    {"WHY_OVERPEEK",
     WHY_OVERPEEK,
     11,
     {"over"},
     "{over}% deiner Tode sind Overpeeks – du stirbst im Schnitt kurz nach deinem eigenen Kill."},
    {"WHY_DEFENSE",
     WHY_DEFENSE,
     11,
     {"atk", "dfn", "gap"},
     "Deine Defense ({dfn}%) liegt {gap} Punkte unter deinem Angriff ({atk}%)."},
    {"WHY_ATTACK",
     WHY_ATTACK,
     11,
     {"atk", "dfn"},
     "Dein Angriff ({atk}%) hinkt deiner Defense ({dfn}%) hinterher."},
    {"WHY_FIRSTDEATH",
     WHY_FIRSTDEATH,
     11,
     {"fdr"},
     "{fdr}% First-Death-Rate – du bist überdurchschnittlich oft der erste Tote der Runde."},
    {"WHY_UNTRADED",
     WHY_UNTRADED,
     11,
     {"untr"},
     "{untr}% deiner Tode werden nicht getradet – du bist zu allein unterwegs."},
    {"WHY_KAST",
     WHY_KAST,
     11,
     {"kast", "inv"},
     "KAST {kast}% – in rund {inv}% der Runden trägst du nichts bei."},
    {"WHY_CROSSHAIR",
     WHY_CROSSHAIR,
     11,
     {"hs"},
     "{hs}% Kopfschüsse – dein Fadenkreuz sitzt in den Duellen oft zu tief."},
    {"WHY_ADR",
     WHY_ADR,
     11,
     {"adr", "bench"},
     "{adr} ADR liegt unter dem Richtwert deines Rangs ({bench})."},
    {"FIX_OVERPEEK",
     FIX_OVERPEEK,
     11,
     {},
     "Ein Frag ist das Signal zum Repositionieren, nicht zum Nachsetzen – nach dem Kill sofort "
     "den Winkel wechseln."},
    {"FIX_DEFENSE",
     FIX_DEFENSE,
     11,
     {},
     "Auf Defense gewinnst du mit Geduld statt Aggression – Standard-Positionen halten, nur mit "
     "Trade oder Utility peeken."},
    {"FIX_ATTACK",
     FIX_ATTACK,
     11,
     {},
     "Auf Attack fehlt oft der gemeinsame Execute – erst Default spielen und Info sammeln, dann "
     "committen."},
    {"FIX_FIRSTDEATH",
     FIX_FIRSTDEATH,
     11,
     {},
     "Jeder First Death startet die Runde in Unterzahl – die ersten 15–20 Sekunden passiver "
     "spielen und Util für Info nutzen."},
    {"FIX_UNTRADED",
     FIX_UNTRADED,
     11,
     {},
     "Wenn du stirbst, soll ein Buddy sofort refraggen können – halte Trade-Distanz zum Team."},
    {"FIX_KAST",
     FIX_KAST,
     11,
     {},
     "Impact ist mehr als Kills – Trade, Assist oder Überleben zählen genauso."},
    {"FIX_CROSSHAIR",
     FIX_CROSSHAIR,
     11,
     {},
     "Fadenkreuz konstant auf Kopfhöhe halten gewinnt dir die Hälfte der knappen Duelle."},
    {"FIX_ADR",
     FIX_ADR,
     11,
     {},
     "Auch ohne Kill zählt Schaden – er bricht Duelle für dein Team auf."},
    {"CN_OPENER",
     CN_OPENER,
     17,
     {"n", "acs", "kast", "winrate", "adr"},
     "Über deine letzten {n} Spiele stehst du bei {acs} ACS, {kast}% KAST und {winrate}% "
     "Winrate."},
    {"CN_ATTACK",
     CN_ATTACK,
     13,
     {"atk", "dfn"},
     "Auffällig: dein Angriff ({atk}%) läuft klar besser als deine Defense ({dfn}%) – dort "
     "verschenkst du die meisten Runden."},
    {"CN_DEFENSE",
     CN_DEFENSE,
     13,
     {"atk", "dfn"},
     "Deine Defense ({dfn}%) trägt dich, während der Angriff ({atk}%) noch hakt."},
    {"CN_BALANCED",
     CN_BALANCED,
     13,
     {"atk", "dfn"},
     "Attack ({atk}%) und Defense ({dfn}%) sind ausgeglichen – eine gute Basis zum Draufbauen."},
    {"CN_OVERPEEK",
     CN_OVERPEEK,
     13,
     {"over"},
     "Beim Sterben ist das Muster eindeutig: {over}% Overpeeks – du setzt nach dem Kill zu oft "
     "nach."},
    {"CN_UNTRADED",
     CN_UNTRADED,
     13,
     {"untr"},
     "{untr}% deiner Tode bleiben ungetradet – du stirbst zu häufig allein."},
    {"CN_DUEL",
     CN_DUEL,
     13,
     {"wr", "fk", "fd"},
     "Im ersten Duell der Runde stehst du bei {wr}% ({fk} First Kills / {fd} First Deaths)."},
    {"CN_CLUTCH",
     CN_CLUTCH,
     11,
     {"cl"},
     "In Unterzahl hast du {cl} Clutch(es) geholt – die Nerven stimmen."},
    {"CN_PROGUP",
     CN_PROGUP,
     11,
     {"d"},
     "Und die Richtung stimmt: +{d} ACS gegenüber den 5 Spielen davor."},
    {"CN_PROGDOWN",
     CN_PROGDOWN,
     11,
     {"d"},
     "Zuletzt etwas schwächer: {d} ACS gegenüber den 5 Spielen davor – vielleicht mal Kopf frei "
     "machen."},
    {"WARMUP_POOL",
     WARMUP_POOL,
     26,
     {},
     "Warmup: 10 Min Aim-Trainer + 1 Deathmatch, bevor du Comp startest."},
    {"MENTAL_POOL",
     MENTAL_POOL,
     26,
     {},
     "Mentale Regel für heute: erst Info & Trade, dann Aggression."},
};

// The names in braces of one variant; a brace that is not closed or holds another brace is
// reported as the name "<broken>".
std::multiset<std::string> placeholders_of(std::string_view text) {
  std::multiset<std::string> names;
  size_t pos = 0;
  // Searching for either brace also finds a stray closing one. For "{atk}%" pos is 0 and close is
  // 4, so the name is the three characters from 1 and the scan resumes at 5.
  while ((pos = text.find_first_of("{}", pos)) != std::string_view::npos) {
    const size_t close = text.find('}', pos + 1);
    if (text[pos] == '}' || close == std::string_view::npos ||
        text.substr(pos + 1, close - pos - 1).find('{') != std::string_view::npos) {
      names.insert("<broken>");
      // Step past only this brace, so the rest is still scanned: "{a{b}" yields "<broken>" and
      // then "b". Without the step the same brace would be found forever.
      ++pos;
      continue;
    }
    names.insert(std::string(text.substr(pos + 1, close - pos - 1)));
    pos = close + 1;
  }
  return names;
}

// A row dropped from the table would otherwise just go unchecked.
TEST(guide_pools, all_twenty_eight_pools_are_checked) { EXPECT_EQ(std::size(POOLS), 28u); }

TEST(guide_pools, size_first_variant_placeholders_and_punctuation) {
  const std::set<std::string> opener_figures{"acs", "kast", "winrate", "adr"};
  for (const pool_case& c : POOLS) {
    SCOPED_TRACE(c.name);
    // Fatal, because the next line reads entry 0; a mismatch also ends the test before the
    // remaining pools.
    ASSERT_EQ(c.pool.size(), c.size);
    EXPECT_EQ(c.pool[0], c.first);
    // As a string_view, == compares the characters and not the pointers.
    const std::string_view name = c.name;
    const bool plan_pool = name == "WARMUP_POOL" || name == "MENTAL_POOL";
    int questions = 0;
    std::set<std::string_view> seen;
    for (size_t i = 0; i < c.pool.size(); ++i) {
      const std::string_view v = c.pool[i];
      SCOPED_TRACE(i);
      // Must stay fatal: back() and front() below are undefined on an empty view.
      ASSERT_FALSE(v.empty());

      const std::multiset<std::string> used = placeholders_of(v);
      // Dropping repeats lets a variant use the same placeholder twice.
      const std::set<std::string> distinct(used.begin(), used.end());
      if (name == "CN_OPENER") {
        // {n} and two or three of the four career figures.
        EXPECT_TRUE(distinct.count("n")) << v;
        size_t figures = 0;
        for (const std::string& p : distinct) {
          if (p == "n") continue;
          EXPECT_TRUE(opener_figures.count(p)) << "unknown placeholder {" << p << "} in " << v;
          ++figures;
        }
        EXPECT_TRUE(figures == 2 || figures == 3) << v;
      } else {
        // For pools without placeholders the expected set is empty, so any brace at all fails
        // here.
        EXPECT_EQ(distinct, c.placeholders) << v;
      }

      // A question is accepted only in MENTAL_POOL, and at most once there; every other variant
      // ends in a full stop.
      if (v.back() == '?') {
        EXPECT_EQ(name, "MENTAL_POOL") << v;
        ++questions;
      } else {
        EXPECT_EQ(v.back(), '.') << v;
      }
      EXPECT_EQ(v.find(" - "), std::string_view::npos) << v;
      EXPECT_EQ(v.find("  "), std::string_view::npos) << v;
      EXPECT_NE(v.front(), ' ') << v;
      if (!plan_pool) {
        EXPECT_EQ(v.find("—"), std::string_view::npos) << "em dash in " << v;
      }

      // The sign of the ACS change: written by the variant when rising, carried by the number
      // when falling.
      if (name == "CN_PROGUP") {
        EXPECT_NE(v.find("+{d}"), std::string_view::npos) << v;
      }
      if (name == "CN_PROGDOWN") {
        // The number brings its own minus, so with {d} as -12 a sign in the text would give "+-12"
        // or "--12".
        EXPECT_EQ(v.find("+{d}"), std::string_view::npos) << v;
        EXPECT_EQ(v.find("-{d}"), std::string_view::npos) << v;
        EXPECT_EQ(v.find("–{d}"), std::string_view::npos) << v;
      }

      const bool repeat_allowed = name == "CN_OPENER" && i == 3;
      // The insert stands first so that it runs for every variant, including the permitted repeat.
      EXPECT_TRUE(seen.insert(v).second || repeat_allowed) << "duplicate variant: " << v;
    }
    EXPECT_LE(questions, 1);
  }
  // The loop merely tolerates the repeat at index 3; this line requires it.
  EXPECT_EQ(CN_OPENER[3], CN_OPENER[0]);
}

}  // namespace
}  // namespace zelvo_coach
