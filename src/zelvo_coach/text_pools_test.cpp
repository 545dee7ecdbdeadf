/*
 * Checks the coach's fixed advice texts and the small helpers that choose, fill and number them. A
 * table gives pools with their expected size and first entry, and one test walks it and looks at
 * the form of every entry. The other tests call the helpers directly: a seed selects an entry,
 * named values replace fields in braces, and numbers become text. The expected values are
 * literals, so a changed first entry, pool size or rounding rule has to be changed here too.
 */
#include "zelvo_coach/text_pools.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace zelvo_coach {
namespace {

// One row of expectations for a pool; `name` only labels failures.
struct pool_case {
  const char* name;
  text_pool pool;
  size_t size;
  std::string_view first;
};

const pool_case POOLS[] = {
    {"FOCUS_OVERPEEK", FOCUS_OVERPEEK, 19,
     "Nach jedem Kill zurückziehen statt nachsetzen. Dein größter Hebel ist, das Overpeeken zu "
     "stoppen – ein Frag ist der Moment zum Repositionieren."},
    {"FOCUS_DEFENSE", FOCUS_DEFENSE, 19,
     "Arbeite an deiner Verteidigung: passiver halten, Duelle nur nehmen, wenn nötig. Da liegen "
     "deine meisten verlorenen Runden."},
    {"FOCUS_TRADE", FOCUS_TRADE, 19,
     "Stell dich trade-fähig auf – peek nicht allein. Dein größter Hebel ist nicht Aim, sondern "
     "nicht mehr isoliert zu sterben."},
    {"FOCUS_FIRSTDEATH", FOCUS_FIRSTDEATH, 19,
     "Spiele die ersten 20 Sekunden jeder Runde passiver. Weniger First Deaths = mehr Runden in "
     "Gleichzahl."},
    {"FOCUS_KAST", FOCUS_KAST, 19,
     "Sei jede Runde relevant: Kill, Trade, Assist oder Survive – Hauptsache nicht wirkungslos "
     "untergehen."},
    {"FOCUS_SOLID", FOCUS_SOLID, 19,
     "Solides Match – halte die Konstanz und arbeite an Clutch-Situationen (Winkel isolieren, "
     "Zeit spielen)."},
    {"DETAIL_OVERPEEK", DETAIL_OVERPEEK, 10,
     "Nach einem Frag wirst du gierig und peekst weiter, statt dich zurückzuziehen. Ein Kill = "
     "Zeit zum Repositionieren, nicht zum Nachsetzen."},
    {"DETAIL_UNTRADED", DETAIL_UNTRADED, 10,
     "Du stirbst zu oft isoliert – niemand kann deinen Killer refraggen. Stell dich so auf, dass "
     "ein Teammate deinen Tod sofort rächen kann; peek zusammen statt allein."},
    {"DETAIL_DEFENSEWEAK", DETAIL_DEFENSEWEAK, 10,
     "Auf Defense stirbst du zu oft in Duellen, die du nicht nehmen musst. Spiele passiver, halte "
     "Standard-Positionen und nutze Info statt aggressiv zu peeken."},
    {"DETAIL_ATTACKWEAK", DETAIL_ATTACKWEAK, 10,
     "Auf Attack fehlt die Struktur – spielt mehr zusammen über eine Seite, statt einzeln "
     "reinzulaufen."},
    {"DETAIL_FIRSTDEATH", DETAIL_FIRSTDEATH, 10,
     "Du gehst zu oft als Erster hoch und lässt dein Team in Unterzahl starten. Die ersten 15–20 "
     "Sekunden passiver spielen, Info sammeln statt dry peeken."},
    {"DETAIL_KAST", DETAIL_KAST, 10,
     "In zu vielen Runden trägst du nichts bei. Ziel: jede Runde entweder einen Kill, einen "
     "Trade, einen Assist – oder einfach überleben und rotieren."},
    {"DETAIL_NOCLUTCH", DETAIL_NOCLUTCH, 10,
     "Kein Beinbruch – aber 1vX sind oft gewinnbar, wenn du Winkel isolierst und Zeit für dich "
     "spielst."},
};

// Size and first entry as fixed; every entry a distinct, complete sentence without
// placeholders, and dashes written as the en dash rather than a spaced hyphen.
TEST(TextPools, EachPoolHasItsSizeFirstEntryAndWellFormedEntries) {
  for (const pool_case& c : POOLS) {
    SCOPED_TRACE(c.name);
    // An ASSERT leaves the whole test, so c.pool[0] is read only when the size is right, and the
    // pools after a wrong one stay unchecked.
    ASSERT_EQ(c.pool.size(), c.size);
    EXPECT_EQ(c.pool[0], c.first);
    std::set<std::string_view> seen;
    for (size_t i = 0; i < c.pool.size(); ++i) {
      const std::string_view e = c.pool[i];
      SCOPED_TRACE(i);
      // back() below is undefined on an empty view, so an empty entry has to stop the test here.
      ASSERT_FALSE(e.empty());
      // `second` is false when the text is already in the set. The set is new for each pool, so
      // two pools may share a sentence.
      EXPECT_TRUE(seen.insert(e).second) << "duplicate entry: " << e;
      EXPECT_EQ(e.back(), '.') << e;
      EXPECT_EQ(e.find('{'), std::string_view::npos) << e;
      EXPECT_EQ(e.find(" - "), std::string_view::npos) << e;
      // Long texts are joined from adjacent literals, where a space on both sides of the seam
      // would double up.
      EXPECT_EQ(e.find("  "), std::string_view::npos) << e;
    }
  }
}

TEST(TextPools, PickTakesTheSeedModuloThePoolSize) {
  EXPECT_EQ(_pick(FOCUS_SOLID, 0), FOCUS_SOLID[0]);
  EXPECT_EQ(_pick(FOCUS_SOLID, 19), FOCUS_SOLID[0]);
  // 332 = 17 * 19 + 9, hence entry 9. In the pool of ten below, 262 leaves 2.
  EXPECT_EQ(_pick(FOCUS_SOLID, 332), FOCUS_SOLID[9]);
  EXPECT_EQ(_pick(DETAIL_KAST, 262), DETAIL_KAST[2]);
  // Seed -1 also leads to this last entry: the remainder is taken as non-negative, while plain -1
  // % 10 in C++ is -1.
  EXPECT_EQ(_pick(DETAIL_KAST, 9), DETAIL_KAST[9]);
  // Seeds are never negative in the evaluation; should one be, it still picks a real entry.
  EXPECT_EQ(_pick(DETAIL_KAST, -1), DETAIL_KAST[9]);
  // An empty pool has no entry to give and no valid modulo, so it throws.
  EXPECT_THROW(_pick(text_pool{}, 3), std::invalid_argument);
}

TEST(TextPools, FillTextReplacesEveryPlaceholder) {
  EXPECT_EQ(fill_text("<b>{a}-Impact</b>: {n} mit der {a}.", {{"a", "Vandal"}, {"n", "7"}}),
            "<b>Vandal-Impact</b>: 7 mit der Vandal.");
  // A value without a field is ignored, while a field without a value throws, as does a brace that
  // never closes.
  EXPECT_EQ(fill_text("ohne Feld", {{"unused", "x"}}), "ohne Feld");
  EXPECT_EQ(fill_text("{x}", {{"x", ""}}), "");
  EXPECT_THROW(fill_text("{missing} Runden", {{"x", "1"}}), std::invalid_argument);
  EXPECT_THROW(fill_text("offen {x", {{"x", "1"}}), std::invalid_argument);
}

TEST(TextPools, NumbersAreWrittenWithADecimalPoint) {
  EXPECT_EQ(format_whole(0), "0");
  EXPECT_EQ(format_whole(1250), "1250");
  EXPECT_EQ(format_whole(-3), "-3");
  // The decimal is written even when it is zero.
  EXPECT_EQ(format_one_decimal(70.0), "70.0");
  EXPECT_EQ(format_one_decimal(8.3), "8.3");
  EXPECT_EQ(format_one_decimal(0.0), "0.0");
  EXPECT_EQ(format_one_decimal(100.0), "100.0");
  EXPECT_EQ(format_one_decimal(-2.5), "-2.5");
  // Half to even on the double value: 0.35 is stored just below 0.35, 6.25 is an exact tie.
  EXPECT_EQ(format_one_decimal(0.35), "0.3");
  // 6.2 and 6.3 are equally near, and the even last digit wins; rounding half up would give 6.3.
  EXPECT_EQ(format_one_decimal(6.25), "6.2");
  // This rounds to zero from below, and the minus sign is dropped with it.
  EXPECT_EQ(format_one_decimal(-0.04), "0.0");
}

}  // namespace
}  // namespace zelvo_coach
