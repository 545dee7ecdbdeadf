/*
 * Turns a numeric seed into a finished German coaching text. _pick reduces the seed to an index
 * into one of the constant pools below and returns a view of that entry, and fill_text copies a
 * template into a new string while replacing its placeholders, with format_whole supplying the
 * digits for whole numbers. The functions keep no state between calls, so equal input gives equal
 * output. The pool entries contain no braces, so passing one through fill_text returns it
 * unchanged. The wording a seed yields depends on both the length and the order of its pool, so
 * adding, removing or moving entries changes which text existing seeds select.
 */
#include "zelvo_coach/text_pools.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

#include "common/rounding.h"

namespace zelvo_coach {

// Any array of string views converts to the span parameter, so one function serves the pools of 19
// and of 10 entries. Seed 40 gives index 2 (the third entry) in a pool of 19 and index 0 in a pool
// of 10. Nothing is copied: the returned view refers to the characters of the chosen entry, which
// for the pools here are string literals that live as long as the program.
std::string_view _pick(text_pool opts, int64_t s) {
  // This test has to come before the remainder, because a division by a size of zero is undefined
  // behaviour rather than an exception.
  if (opts.empty()) throw std::invalid_argument("_pick: empty text pool");
  // The size is made signed before it meets the seed. With an unsigned 64-bit size, a negative
  // seed would be converted to a huge positive number first: -1 in a pool of 19 would then end up
  // at index 16 instead of 18.
  const auto n = static_cast<int64_t>(opts.size());
  // The remainder in C++ takes the sign of the seed, so i lies between -(n - 1) and n - 1 here. As
  // n is at least 1, even the smallest int64_t value cannot overflow in this division.
  int64_t i = s % n;
  // One addition is enough, since i is greater than -n. For seed -1 and 19 entries, i goes from -1
  // to 18, the last entry; for seed -19 it is already 0 and stays there.
  if (i < 0) i += n;
  // The subscript is not range-checked; it relies on i being in 0 to n - 1 after the two steps
  // above.
  return opts[static_cast<size_t>(i)];
}

// Works through the template once, from left to right, alternating between literal text and
// placeholders. Inserted values are not scanned again, so braces inside a value come out as they
// are: "{a}-{b}" with a = "{b}" and b = "2" gives "{b}-2". A "}" outside a placeholder is ordinary
// text, but there is no escape for a literal "{". An empty template gives an empty string. When an
// exception is thrown, the partly built text is discarded and the caller receives nothing of it.
std::string fill_text(std::string_view tmpl, std::initializer_list<text_field> fields) {
  std::string out;
  // The reservation only avoids some reallocations. Longer values still fit, because append grows
  // the string as needed. The size counts bytes, so in UTF-8 an umlaut or a dash counts more than
  // once.
  out.reserve(tmpl.size() + 16);
  // At the start of each pass, everything before pos has already been handled: its literal text
  // and its values are in out.
  size_t pos = 0;
  // A template that ends with a placeholder leaves pos equal to the size, which ends the loop here
  // without an empty tail being appended.
  while (pos < tmpl.size()) {
    // Searching for single bytes is sound for UTF-8 text as well, because the bytes of a
    // multi-byte character are all outside the ASCII range and cannot be mistaken for a brace.
    const size_t open = tmpl.find('{', pos);
    // No further placeholder exists, so the remainder is literal. A template without any
    // placeholder takes this branch in the first pass and is copied whole.
    if (open == std::string_view::npos) {
      out.append(tmpl.substr(pos));
      break;
    }
    // The literal part goes in before the value, which keeps the template's order. It is empty
    // when the placeholder begins right at pos, as with two placeholders side by side.
    out.append(tmpl.substr(pos, open - pos));
    // The first "}" after the brace ends the name, so placeholders do not nest: "{a{b}" is read as
    // one placeholder with the name "a{b". If "{" is the last character, the search starts at the
    // end of the template and finds nothing, which counts as unclosed.
    const size_t close = tmpl.find('}', open + 1);
    // The message quotes the whole template, because there is no complete name to report yet. The
    // view is copied into a std::string so that it can be joined with the literals.
    if (close == std::string_view::npos) {
      throw std::invalid_argument("fill_text: unclosed placeholder in \"" + std::string(tmpl) +
                                  "\"");
    }
    // The length leaves out both braces. In "KAST {p} %" open is 5 and close is 7, so the name
    // starts at 6 and is 7 - 5 - 1 = 1 character long. "{}" gives an empty name, which is looked
    // up like any other and fails unless a field with an empty name was passed.
    const std::string_view name = tmpl.substr(open + 1, close - open - 1);
    // Points into the caller's field list, which outlives the loop; null stands for "not found".
    // It is declared inside the loop so that a match from an earlier placeholder cannot carry over
    // to this one.
    const text_field* hit = nullptr;
    // The list is searched from its start for each placeholder, so the order of the fields need
    // not follow the template. If a name is given twice, the first field wins and the later one
    // has no effect.
    for (const auto& f : fields) {
      // The comparison is exact: case and spaces count, so "{ n }" does not match a field named
      // "n".
      if (f.first == name) {
        hit = &f;
        break;
      }
    }
    // A missing value stops the call instead of leaving "{name}" visible in the finished text. The
    // opposite mistake, a field whose name does not occur in the template, raises nothing, so a
    // misspelt field shows up only through the placeholder it fails to fill.
    if (hit == nullptr) {
      throw std::invalid_argument("fill_text: no value for {" + std::string(name) + "}");
    }
    // The value is copied, not moved out of the field, so the same name can be filled again
    // further on in the template.
    out.append(hit->second);
    // Continues behind the closing brace. As close is greater than open and open is not before
    // pos, each pass moves forward and the loop must end. For "KAST {p} %" the next pass starts at
    // 8 and copies the rest, " %".
    pos = close + 1;
  }
  return out;
}

// Returns an owned string, which is the form the second half of a text_field needs. Every int64_t
// value is accepted, including the smallest one, and the digits do not depend on the locale.
std::string format_whole(int64_t v) { return std::to_string(v); }

// --- Focus pools ------------------------------------------------------------------------------

const std::array<std::string_view, 19> FOCUS_OVERPEEK{
    "Nach jedem Kill zurückziehen statt nachsetzen. Dein größter Hebel ist, das Overpeeken zu "
    "stoppen – ein Frag ist der Moment zum Repositionieren.",
    "Hör auf zu overpeeken: Nach einem Frag gehst du sofort aus dem Winkel und suchst dir eine "
    "neue Position.",
    "Dein wichtigster Fokus: nach dem Kill nicht weiterpeeken. Zieh dich zurück, lade nach und "
    "lass den Gegner zu dir kommen.",
    "Ein Kill ist kein Freifahrtschein – nach jedem Frag repositionieren, statt gierig den "
    "nächsten Peek zu nehmen.",
    "Mach dir „Kill, zurück, neu positionieren“ zur Gewohnheit. Damit stoppst du die meisten "
    "deiner unnötigen Tode.",
    "Nach einem Frag wissen die Gegner genau, wo du bist. Wechsel sofort den Winkel, statt den "
    "gleichen Spot nochmal zu peeken.",
    "Weniger Overpeeks, mehr Runden: Nach jedem Kill kurz zurückfallen und erst mit neuer Info "
    "wieder peeken.",
    "Dein größter Hebel liegt nach dem Kill – nicht nachsetzen, sondern den Winkel aufgeben und "
    "neu aufbauen.",
    "Gewöhn dir an, nach jedem Frag einen Schritt zurückzugehen. Der Trade der Gegner läuft dann "
    "ins Leere.",
    "Stopp das Nachsetzen nach Kills. Ein gewonnenes Duell reicht – sichere es ab, indem du dich "
    "repositionierst.",
    "Nach dem Kill ist vor dem Trade der Gegner – raus aus der Sichtlinie und von einer neuen "
    "Position weiterspielen.",
    "Konzentrier dich darauf, nach einem Frag nicht sofort wieder rauszugehen. Repositionieren "
    "schlägt Gier fast immer.",
    "Dein Aim gewinnt die Duelle, deine Gier verliert sie danach wieder – nach jedem Kill "
    "zurückziehen.",
    "Nimm nach einem Frag nie denselben Peek zweimal. Neuer Winkel, neue Chance – so stirbst du "
    "nicht mehr kurz nach deinem Kill.",
    "Mach aus jedem Kill eine Pause zum Repositionieren. Wer nach dem Frag nachsetzt, wird "
    "meistens getradet.",
    "Fokus für die nächsten Matches: Overpeeks abstellen. Nach dem Kill zurück in Deckung, "
    "nachladen, neu entscheiden.",
    "Nach einem Frag kurz durchatmen statt weiterpushen – der Gegner wartet schon auf deinen "
    "nächsten Peek.",
    "Der schnellste Weg zu mehr gewonnenen Runden: nach Kills nicht mehr nachsetzen, sondern "
    "sofort den Spot wechseln.",
    "Lass dich vom Kill nicht mitreißen. Zurückziehen, repositionieren und erst mit Info wieder "
    "peeken – das ist dein größter Hebel.",
};

// The declared size must match the number of entries. Too many fail to compile, but too few
// compile silently: the rest of the array is filled with empty views, and _pick would then return
// an empty text for some seeds. A missing comma has the same effect, because neighbouring literals
// join into one entry and the array comes up one short. Several of these texts state that most
// lost rounds are on defence, so the pool reads correctly only for a player to whom that applies.
const std::array<std::string_view, 19> FOCUS_DEFENSE{
    "Arbeite an deiner Verteidigung: passiver halten, Duelle nur nehmen, wenn nötig. Da liegen "
    "deine meisten verlorenen Runden.",
    "Deine Defense kostet dich die meisten Runden. Halte Standard-Positionen und lass die "
    "Angreifer zu dir kommen.",
    "Fokus auf Defense: weniger aggressive Peeks, mehr Geduld. Wer hält, statt zu suchen, "
    "gewinnt mehr Verteidigungsrunden.",
    "Auf Defense musst du nicht jedes Duell nehmen – spiel auf Zeit, sammle Info und warte mit "
    "deinem Team auf den Retake.",
    "Deine verlorenen Runden liegen vor allem auf Defense. Spiel dort passiver und nutz deine "
    "Utility, um Pushes zu verzögern.",
    "Verteidigung gewinnt man mit Disziplin: Winkel halten, Info callen und nur peeken, wenn ein "
    "Trade bereitsteht.",
    "Stabilisiere deine Defense – keine unnötigen Solo-Peeks, sondern sichere Positionen mit "
    "Rückzugsweg.",
    "Auf Defense hast du den Vorteil der Position. Nutz ihn, statt ihn mit frühen Peeks "
    "herzuschenken.",
    "Dein größter Hebel ist die Verteidigung: ruhiger spielen, Crossfires mit Teammates aufbauen "
    "und auf den Gegner warten.",
    "Weniger Hero-Plays auf Defense. Halte deinen Spot, gib Info und überleb für den Retake.",
    "Arbeite daran, auf Defense länger zu leben. Ein überlebender Verteidiger ist mehr wert als "
    "ein riskanter Opening-Peek.",
    "Spiel deine Defense-Runden bewusster: Position halten, Utility zum Verzögern nutzen, Duelle "
    "nur mit Vorteil.",
    "Auf Defense verlierst du zu viel. Konzentrier dich auf saubere Standard-Setups statt auf "
    "aggressive Pushes.",
    "Lass die Angreifer die Fehler machen – auf Defense reicht es oft, geduldig den Winkel zu "
    "halten.",
    "Fokus für die nächsten Matches: Verteidigungsrunden. Passiver halten, früh rotieren und "
    "keine 50/50-Duelle erzwingen.",
    "Deine Defense braucht mehr Ruhe. Nimm Duelle nur, wenn du sie nehmen musst, und spiel sonst "
    "auf Info.",
    "Auf Defense entscheidet Geduld. Halte Crossfires mit deinem Team und lass dich nicht zu "
    "frühen Peeks verleiten.",
    "Die meisten Runden verschenkst du in der Verteidigung – spiel dort sicherer und hol dir "
    "Kills über Position statt über Aggression.",
    "Verbessere deine Defense: Standard-Positionen, gute Utility-Nutzung und Duelle nur, wenn "
    "der Trade gesichert ist.",
};

// A const array at namespace scope is normally private to its source file. The extern declaration
// in the included header is what makes this one visible to other sources, so a new pool needs its
// declaration there too. Some variants tell the player that aim is not the problem, so the pool
// suits advice about position, not about lost duels in general.
const std::array<std::string_view, 19> FOCUS_TRADE{
    "Stell dich trade-fähig auf – peek nicht allein. Dein größter Hebel ist nicht Aim, sondern "
    "nicht mehr isoliert zu sterben.",
    "Spiel näher an deinen Teammates. Wenn du stirbst, muss jemand sofort refraggen können.",
    "Dein größtes Problem ist nicht das Aim, sondern die Position – stirb nicht allein, sondern "
    "dort, wo dein Team dich traden kann.",
    "Peek zusammen statt allein. Ein Tod, der sofort getradet wird, kostet dein Team kaum etwas.",
    "Halte Trade-Distanz zu deinen Teammates – so wird aus deinem Tod kein verschenkter Spieler.",
    "Fokus auf Teamplay: Duelle nur nehmen, wenn ein Teammate direkt nachpeeken kann.",
    "Hör auf, einsame Winkel zu spielen. Wer isoliert stirbt, lässt sein Team in Unterzahl "
    "zurück.",
    "Dein größter Hebel: nicht mehr ungetradet sterben. Sprich deine Peeks mit dem Team ab und "
    "geh nie allein rein.",
    "Stell dich so auf, dass jeder deiner Tode einen Refrag ermöglicht – das bringt mehr als "
    "jedes Aim-Training.",
    "Spiel im Verbund: Entry mit Support, Lurk nur mit Info. Isolierte Tode kosten dich die "
    "meisten Runden.",
    "Bleib in Reichweite deines Teams. Ein getradeter Tod ist ein ausgeglichenes Duell, ein "
    "isolierter ein verlorenes.",
    "Fokus für die nächsten Matches: Trades. Peek nur, wenn jemand hinter dir steht, der deinen "
    "Killer sofort erwischen kann.",
    "Weniger Solo-Aktionen, mehr Trades – such dir immer einen Buddy, der deinen Peek absichert.",
    "Wenn du stirbst, dann so, dass dein Team profitiert. Dafür musst du nah genug an deinen "
    "Teammates stehen.",
    "Dein Aim passt – die Position nicht. Stirb nicht mehr dort, wo dich keiner rächen kann.",
    "Arbeite an deiner Trade-Fähigkeit: gemeinsam pushen, gemeinsam halten und nie weit weg vom "
    "Team peeken.",
    "Stell dich in Sichtweite deiner Teammates auf. Dann wird aus jedem deiner Tode ein Trade "
    "statt eines verlorenen Duells.",
    "Isoliert zu sterben ist dein größtes Leak. Spiel enger mit deinem Team und peek im Doppel.",
    "Stell dir vor jedem Peek die Frage, ob dich jemand traden kann. Wenn nicht, warte auf dein "
    "Team.",
};

// The figures in these texts, such as the first 20 seconds or a team left with four players, are
// fixed wording and not placeholders. If the rule that selects this pool uses a time limit,
// changing that limit does not change the text.
const std::array<std::string_view, 19> FOCUS_FIRSTDEATH{
    "Spiele die ersten 20 Sekunden jeder Runde passiver. Weniger First Deaths = mehr Runden in "
    "Gleichzahl.",
    "Überlass die Eröffnung öfter deinen Teammates oder deiner Utility. Wer nicht als Erster "
    "stirbt, hält sein Team in Gleichzahl.",
    "Fokus auf den Rundenstart: keine frühen Dry-Peeks, erst Info sammeln, dann spielen.",
    "Stirb nicht als Erster – die ersten Sekunden der Runde entscheiden, ob dein Team in "
    "Unterzahl spielt.",
    "Dein größter Hebel liegt am Rundenstart. Ruhiger reinkommen, Utility abwarten und keine "
    "50/50-Duelle in den ersten 20 Sekunden.",
    "Spiel die Eröffnung geduldiger. Jeder First Death lässt dein Team die Runde zu viert "
    "bestreiten.",
    "Weniger First Deaths, mehr gewonnene Runden – halte dich am Anfang zurück und lass Info für "
    "dich arbeiten.",
    "Nimm frühe Duelle nur mit Utility oder Trade. Sonst startet dein Team zu oft in Unterzahl.",
    "Zu Beginn der Runde gewinnt Geduld. Warte ab, hör auf Schritte und peek erst, wenn du "
    "weißt, wo der Gegner steht.",
    "Fokus für die nächsten Matches: die ersten 20 Sekunden überleben. Danach spielst du mit "
    "vollem Team und besserer Info.",
    "Kein Dry-Peek zum Rundenstart. Lass Flashes oder Recon vorgehen und geh erst danach ins "
    "Duell.",
    "Dein Team braucht dich lebend in der Mid-Round. Spiel die Eröffnung vorsichtiger und "
    "vermeide den frühen Tod.",
    "Hör auf, die Runde mit einem riskanten Opening-Peek zu beginnen. Erst Info, dann "
    "Aggression.",
    "Jeder First Death ist ein Nachteil für dein ganzes Team – spiel die ersten Sekunden "
    "passiver und sicherer.",
    "Arbeite an deinem Rundenstart: Position halten, Utility nutzen und nicht als Erster ins "
    "offene Feld laufen.",
    "Spiel die Eröffnung wie ein Lurker: ruhig, informiert und ohne unnötige Risiken.",
    "Ein früher Tod kostet mehr als ein verpasster Kill. Sei in den ersten 20 Sekunden lieber zu "
    "vorsichtig als zu aggressiv.",
    "Halte dein Team in Gleichzahl – überleb den Rundenstart und greif erst ein, wenn die Lage "
    "klar ist.",
    "Dein Fokus: seltener als Erster sterben. Geduld in der Eröffnung bringt dir mehr Runden als "
    "jedes riskante Opening.",
};

// The four contributions that recur here, kill, assist, survive and trade, are the parts of KAST.
// A variant should keep to these four, since advice outside them would not raise the figure the
// text is about.
const std::array<std::string_view, 19> FOCUS_KAST{
    "Sei jede Runde relevant: Kill, Trade, Assist oder Survive – Hauptsache nicht wirkungslos "
    "untergehen.",
    "Trag in jeder Runde etwas bei – ein Kill, ein Assist, ein Trade oder einfach überleben.",
    "Dein Fokus: keine Runde ohne Beitrag. Nutz deine Utility für Assists und bleib am Leben, "
    "wenn die Runde verloren ist.",
    "Hör auf, wirkungslos zu sterben. Selbst ein Assist oder ein Save zählt für dein Team.",
    "Sorg dafür, dass jede Runde zählt – trade deine Teammates, hilf mit Utility oder rette "
    "deine Waffe.",
    "Mehr Impact pro Runde: Lieber ein sicherer Assist als ein einsamer Tod ohne Schaden.",
    "Fokus für die nächsten Matches: überleben und beitragen. Wer nicht wirkungslos fällt, hebt "
    "seine KAST automatisch.",
    "Spiel jede Runde mit einem Ziel – Kill, Trade, Assist oder Survive. Ohne Beitrag zu sterben "
    "ist die teuerste Option.",
    "Setz deine Fähigkeiten aktiver für dein Team ein. Jede Flash und jeder Recon kann ein Assist "
    "werden.",
    "Wenn die Runde gelaufen ist, rette dich und deine Waffe. Ein Save ist auch ein Beitrag.",
    "Sei näher am Geschehen: Stell dich so auf, dass du Trades mitnehmen kannst, statt isoliert "
    "unterzugehen.",
    "Dein größter Hebel ist Konstanz – in möglichst jeder Runde etwas beitragen, statt nur in "
    "einzelnen zu glänzen.",
    "Mach aus leeren Runden wenigstens einen Assist oder einen Trade. Jede Runde mit Beitrag "
    "hilft deinem Team.",
    "Achte darauf, nicht ohne Wirkung zu sterben – Schaden machen, Info geben, Teammates traden.",
    "Spiel bewusster auf Beitrag: Utility für dein Team, Trades für deine Mates und überleben, "
    "wenn nichts mehr geht.",
    "Keine Runde verschenken – auch ohne Kill kannst du mit Trade, Assist oder Survive etwas "
    "bewegen.",
    "Erhöh deinen Runden-Impact: weniger sinnlose Tode, mehr Trades und mehr Utility-Assists.",
    "Jede Runde zählt. Such dir in jeder Runde eine Aufgabe, mit der du deinem Team hilfst.",
    "Konzentrier dich darauf, in jeder Runde relevant zu sein – selbst Überleben mit Info ist "
    "ein Beitrag.",
};

// Unlike the other focus pools, this one praises, and some variants say outright that there are no
// clear weaknesses. It therefore contradicts any weakness text shown with it that names a serious
// problem. The advice turns to late rounds played outnumbered instead of to a fault.
const std::array<std::string_view, 19> FOCUS_SOLID{
    "Solides Match – halte die Konstanz und arbeite an Clutch-Situationen (Winkel isolieren, "
    "Zeit spielen).",
    "Starke Leistung – bleib konstant und übe gezielt 1vX-Situationen: ein Duell nach dem "
    "anderen.",
    "Gutes Match. Nächster Schritt: Clutches sauberer spielen – Winkel isolieren und die Zeit "
    "für dich arbeiten lassen.",
    "Solide Basis – halte das Niveau und arbeite an deinen Entscheidungen in Unterzahl.",
    "Das war ein rundes Match. Jetzt geht es um Feinschliff: in Clutches ruhig bleiben und "
    "Duelle einzeln nehmen.",
    "Weiter so – bleib konstant und spiel in 1vX-Situationen bewusst mit der Zeit und der "
    "Spike-Position.",
    "Sauberes Match – halte die Konstanz und trainiere Clutches im Deathmatch oder in "
    "Custom-Games.",
    "Keine großen Baustellen. Bleib stabil und arbeite an späten Runden in Unterzahl: Winkel "
    "isolieren statt Duelle stapeln.",
    "Solide gespielt – jetzt die Clutch-Situationen verbessern: Info sammeln, Position wechseln, "
    "einen nach dem anderen.",
    "Gute Konstanz – behalte sie bei und lerne, in Clutches die Zeit für dich spielen zu lassen.",
    "Starkes Fundament. Dein nächster Schritt sind gewonnene 1vX: ruhig bleiben, Sound lesen, "
    "Winkel isolieren.",
    "Das Match war solide – halte dein Level und übe, in Unterzahl nicht überhastet zu peeken.",
    "Du spielst konstant. Feile jetzt an Clutch-Runden: Fake-Defuse, Zeitdruck nutzen, Duelle "
    "einzeln nehmen.",
    "Solides Match – bleib dran und arbeite an den Runden, in denen du als Letzter stehst.",
    "Gut gespielt. Halte die Konstanz und lerne, Clutch-Situationen mit Geduld statt mit Tempo "
    "zu lösen.",
    "Keine klaren Schwächen – nutz das und trainiere gezielt 1v2- und 1v3-Situationen.",
    "Spiel weiter auf diesem Niveau – und isolier in Clutches die Gegner einzeln, statt dich "
    "zweien gleichzeitig zu zeigen.",
    "Starke Konstanz. Als Nächstes: mehr Clutches gewinnen, indem du die Uhr und die Spike für "
    "dich arbeiten lässt.",
    "Solide Runde für Runde – halte das und mach aus knappen Unterzahl-Situationen öfter "
    "gewonnene Runden.",
};

// --- Weakness detail pools --------------------------------------------------------------------

const std::array<std::string_view, 10> DETAIL_OVERPEEK{
    "Nach einem Frag wirst du gierig und peekst weiter, statt dich zurückzuziehen. Ein Kill = "
    "Zeit zum Repositionieren, nicht zum Nachsetzen.",
    "Nach deinen Kills bleibst du zu lange im gleichen Winkel und wirst getradet. Nach dem Frag "
    "sofort raus aus der Sichtlinie.",
    "Du setzt nach einem Kill zu oft nach und läufst in den Trade der Gegner. Zieh dich nach "
    "jedem Frag zurück und peek von woanders.",
    "Ein gewonnenes Duell verleitet dich zum nächsten Peek – genau da stirbst du. Nach dem Kill "
    "erst repositionieren.",
    "Die Gegner wissen nach deinem Frag, wo du bist, und du peekst trotzdem nochmal. Wechsel nach "
    "jedem Kill die Position.",
    "Du stirbst kurz nach deinen eigenen Kills, weil du weiterpushst. Nach dem Frag lieber "
    "nachladen und neu aufstellen.",
    "Nach einem Kill schenkst du den Gegnern einen einfachen Trade. Geh zurück in Deckung, statt "
    "den nächsten Gegner zu jagen.",
    "Zu viel Gier nach dem Frag: Du peekst denselben Winkel erneut und wirst bestraft. Ein Kill "
    "reicht – dann repositionieren.",
    "Deine Kills kosten dich oft direkt danach das Leben. Mach nach jedem Frag einen Schritt "
    "zurück und spiel den nächsten Winkel neu.",
    "Du nutzt den Schwung nach einem Kill für riskante Peeks. Besser: Position aufgeben, Info "
    "abwarten und erst dann wieder ins Duell gehen.",
};

// With 10 entries, the index of a non-negative seed is simply its last decimal digit: 57 selects
// the eighth text. Because a rule's offset is added to the seed first, two rules with different
// offsets below 10 land on different positions for the same match, so their texts do not move in
// step.
const std::array<std::string_view, 10> DETAIL_UNTRADED{
    "Du stirbst zu oft isoliert – niemand kann deinen Killer refraggen. Stell dich so auf, dass "
    "ein Teammate deinen Tod sofort rächen kann; peek zusammen statt allein.",
    "Deine Tode passieren meistens weit weg vom Team. Halte Trade-Distanz, damit ein Teammate "
    "deinen Killer direkt erwischen kann.",
    "Du nimmst zu viele Duelle allein. Peek gemeinsam mit einem Teammate, damit dein Tod nicht "
    "umsonst ist.",
    "Wenn du fällst, ist keiner da, der refraggt. Spiel näher an deinem Team und sprich deine "
    "Peeks ab.",
    "Zu viele deiner Tode bleiben ungerächt – du stehst zu isoliert. Such dir Positionen, die ein "
    "Teammate mit abdecken kann.",
    "Du stirbst allein, und dein Team hat keine Chance auf den Trade. Geh mit einem Buddy in die "
    "Duelle statt solo.",
    "Deine Positionen sind zu weit vom Team entfernt. Bleib in Reichweite, damit jeder deiner "
    "Tode getradet werden kann.",
    "Solo-Peeks ohne Rückendeckung kosten dich viele Tode ohne Gegenwert. Peek erst, wenn ein "
    "Teammate nachziehen kann.",
    "Wenn du stirbst, verliert dein Team einen Spieler ohne Ausgleich. Stell dich trade-fähig "
    "auf und spiel im Doppel.",
    "Du bist zu oft allein unterwegs. Stimm dich mit deinem Team ab, damit dein Killer sofort "
    "refraggt wird.",
};

// Long entries are split over several literals that the compiler joins without adding anything, so
// the space at a break has to be inside the quotes. In the fourth entry, "Bleib auf " ends with
// one; without it the text would read "aufStandard-Positionen".
const std::array<std::string_view, 10> DETAIL_DEFENSEWEAK{
    "Auf Defense stirbst du zu oft in Duellen, die du nicht nehmen musst. Spiele passiver, halte "
    "Standard-Positionen und nutze Info statt aggressiv zu peeken.",
    "In der Verteidigung suchst du zu viele unnötige Duelle. Halte deinen Winkel und lass die "
    "Angreifer zu dir kommen.",
    "Auf Defense gibst du deinen Positionsvorteil zu oft her. Spiel geduldiger und nimm Duelle "
    "nur mit Trade oder Utility.",
    "Deine Verteidigungsrunden gehen durch zu frühe Peeks verloren. Bleib auf "
    "Standard-Positionen und sammle Info.",
    "Du spielst Defense zu aggressiv und stirbst, bevor der Gegner überhaupt reinkommt. Spiel "
    "auf Zeit und warte auf dein Team.",
    "Auf Defense fehlt dir die Geduld. Halte Crossfires mit deinen Teammates, statt allein nach "
    "vorne zu peeken.",
    "In Verteidigungsrunden verschenkst du zu viele Duelle. Spiel passiver und nutz deine "
    "Utility, um Pushes zu verzögern.",
    "Du verlierst auf Defense zu oft den ersten Kontakt. Lass die Angreifer die Fehler machen und "
    "halte deinen Spot.",
    "Auf Defense nimmst du Duelle, die dir nichts bringen. Gib lieber Info und überleb für den "
    "Retake.",
    "Deine Defense leidet unter unnötigen Peeks. Halte sichere Winkel mit Rückzugsweg und spiel "
    "auf Info statt auf Kills.",
};

// These variants speak partly to the player alone ("du") and partly to the whole team ("ihr"). The
// form changes with the seed, so text placed around an entry should not depend on either one.
const std::array<std::string_view, 10> DETAIL_ATTACKWEAK{
    "Auf Attack fehlt die Struktur – spielt mehr zusammen über eine Seite, statt einzeln "
    "reinzulaufen.",
    "Im Angriff lauft ihr zu oft einzeln rein – sammelt euch und geht gemeinsam über eine Seite.",
    "Auf Attack fehlt der gemeinsame Execute. Wartet auf die Utility und geht dann zusammen auf "
    "den Spot.",
    "Deine Angriffsrunden scheitern an fehlender Abstimmung – spiel mit deinem Team über eine "
    "Seite, statt allein zu pushen.",
    "Auf Attack seid ihr zu verteilt. Bündelt euch, setzt eure Utility zusammen ein und nehmt den "
    "Spot gemeinsam.",
    "Im Angriff gehst du zu oft solo rein. Warte auf deine Teammates und geh mit ihnen zusammen "
    "auf den Spot.",
    "Auf Attack fehlt der Plan – erst Default spielen und Info sammeln, dann gemeinsam über eine "
    "Seite committen.",
    "Eure Angriffe sind zu unkoordiniert. Sprich dich mit deinem Team ab und lauf nicht einzeln "
    "in die Verteidiger.",
    "Im Angriff verlierst du Runden, weil ihr nicht zusammen reingeht. Spielt als Gruppe über "
    "eine Seite und tradet euch gegenseitig.",
    "Auf Attack stirbst du oft allein vor dem Spot. Geh mit deinem Team zusammen rein, damit "
    "eure Utility und eure Trades greifen.",
};

// Two variants, the first and the sixth, name the first 15–20 seconds, while the focus pool on the
// same subject speaks of 20. Both are fixed wording, so a change to the time span has to be made
// in each pool by hand.
const std::array<std::string_view, 10> DETAIL_FIRSTDEATH{
    "Du gehst zu oft als Erster hoch und lässt dein Team in Unterzahl starten. Die ersten 15–20 "
    "Sekunden passiver spielen, Info sammeln statt dry peeken.",
    "Zu viele Runden beginnen mit deinem Tod. Halte dich am Rundenstart zurück und lass Utility "
    "die Info holen.",
    "Du stirbst oft im ersten Duell der Runde. Spiel die Eröffnung ruhiger und peek nicht ohne "
    "Info.",
    "Dein Team startet zu oft zu viert, weil du früh fällst. Die ersten Sekunden passiver "
    "spielen und keine Dry-Peeks nehmen.",
    "Du nimmst am Rundenstart zu riskante Duelle. Warte auf Flash oder Recon, bevor du dich "
    "zeigst.",
    "Als erstes Opfer der Runde bringst du dein Team in Unterzahl. Spiel die ersten 15–20 "
    "Sekunden sicherer und hör auf Info.",
    "Zu oft gehst du früh in der Runde hoch. Lass die Gegner kommen und nimm das erste Duell nur "
    "mit Vorteil.",
    "Deine frühen Tode kosten dein Team viele Runden. Sammle am Anfang Info, statt direkt den "
    "ersten Peek zu nehmen.",
    "Du suchst das Opening-Duell zu oft ohne Absicherung. Peek am Rundenstart nur mit Utility "
    "oder Trade im Rücken.",
    "Wer als Erster stirbt, lässt sein Team in Unterzahl spielen – und das passiert dir zu oft. "
    "Spiel die Eröffnung geduldiger.",
};

// Each entry describes rounds without a contribution and then says how to contribute, so it can
// stand alone without the focus text on the same subject. None of them quotes the player's
// percentage; a figure has to come from the text around it.
const std::array<std::string_view, 10> DETAIL_KAST{
    "In zu vielen Runden trägst du nichts bei. Ziel: jede Runde entweder einen Kill, einen "
    "Trade, einen Assist – oder einfach überleben und rotieren.",
    "Zu viele deiner Runden enden ohne Beitrag. Hol dir in jeder Runde einen Kill, einen Trade, "
    "einen Assist – oder überleb.",
    "Du stirbst oft, ohne etwas bewirkt zu haben. Nutz deine Utility für Assists und bleib nah "
    "genug am Team für Trades.",
    "In vielen Runden bist du wirkungslos. Wenn kein Kill drin ist, hilf mit Utility oder rette "
    "dich für die nächste Runde.",
    "Deine KAST ist zu niedrig – zu oft fällst du ohne Kill, Assist oder Trade. Jede Runde "
    "braucht einen Beitrag von dir.",
    "Zu viele Runden ohne Impact. Spiel so, dass du entweder etwas bewegst oder überlebst und "
    "rotierst.",
    "Du gehst zu oft leer aus. Ein Assist mit deiner Utility oder ein Save mit Waffe zählt schon "
    "als Beitrag.",
    "In zu vielen Runden stirbst du, ohne deinem Team zu helfen. Stell dich für Trades auf und "
    "gib Info, bevor du fällst.",
    "Runden ohne Beitrag kosten dein Team. Ziel: Kill, Trade, Assist oder Survive – eins davon in "
    "jeder Runde.",
    "Du bist zu selten an den entscheidenden Momenten beteiligt. Spiel näher am Geschehen und "
    "setz deine Fähigkeiten für dein Team ein.",
};

// Each entry opens with a reassurance and continues with "aber" and a tip, so this weakness reads
// milder than the others; a new variant should keep that form. With the offset 6 of this rule, a
// weakness seed of 57 becomes 63 and selects index 3, the fourth text, while the overpeek rule
// with offset 0 takes index 7 of its own pool.
const std::array<std::string_view, 10> DETAIL_NOCLUTCH{
    "Kein Beinbruch – aber 1vX sind oft gewinnbar, wenn du Winkel isolierst und Zeit für dich "
    "spielst.",
    "Nicht schlimm – aber in Unterzahl kannst du mehr holen, wenn du die Gegner einzeln nimmst.",
    "Kein Drama – aber in 1vX-Situationen lohnt es sich, ruhig zu bleiben und die Uhr für dich "
    "arbeiten zu lassen.",
    "Halb so wild – aber viele Clutches gewinnst du, wenn du nie zwei Gegnern gleichzeitig den "
    "Peek gibst.",
    "Kein Problem – aber als Letzter stehst du oft besser da, als du denkst: Winkel isolieren, "
    "Sound lesen, Zeit spielen.",
    "Passiert – aber ein 1vX kannst du öfter drehen, wenn du nach jedem Kill die Position "
    "wechselst.",
    "Nicht tragisch – aber in Clutches zählt Geduld mehr als Tempo. Lass die Gegner zu dir "
    "kommen.",
    "Kein Beinbruch – aber nutz in Unterzahl die Spike: Fake-Defuse und Zeitdruck bringen die "
    "Gegner zum Peeken.",
    "Halb so schlimm – aber in 1vX-Situationen gewinnst du mehr, wenn du dir ein Duell nach dem "
    "anderen suchst.",
    "Kein Weltuntergang – aber Clutches sind lernbar: Winkel isolieren, Info sammeln und die "
    "Zeit für dich spielen lassen.",
};

}  // namespace zelvo_coach
