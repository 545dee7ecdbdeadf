/*
 * Holds the German sentences a guide is put together from: lever reasons (WHY_), lever fixes
 * (FIX_), parts of the coach's note (CN_) and two pools of plan texts. There is no logic here,
 * just constant arrays of views into string literals, so nothing is built at run time and
 * concurrent reads need no lock. A chosen entry may hold names in braces, such as {over}, which
 * must be replaced by figures before the text is shown. Order and size matter: moving, adding or
 * removing entries can change which sentence the same stored matches produce.
 */
#include "zelvo_coach/guide_pools.h"

namespace zelvo_coach {

// --- Reasons of the levers --------------------------------------------------------------------

const std::array<std::string_view, 11> WHY_OVERPEEK{
    "{over}% deiner Tode sind Overpeeks – du stirbst im Schnitt kurz nach deinem eigenen Kill.",
    "Bei {over}% deiner Tode bleibst du nach einem eigenen Kill im selben Winkel stehen – und "
    "wirst prompt bestraft.",
    "Nach einem eigenen Kill lebst du oft nicht mehr lange: {over}% deiner Tode passieren genau in "
    "diesem Moment.",
    "Du gewinnst das Duell und verlierst direkt das nächste – so enden {over}% deiner Tode.",
    "{over}% Overpeek-Tode zeigen, dass du nach einem Frag zu lange im selben Spot bleibst.",
    "Der Gegner weiß nach deinem Kill genau, wo du stehst, und das kostet dich {over}% deiner "
    "Tode.",
    "Ein Kill, ein zweiter Peek, ein Tod: Dieses Muster steckt hinter {over}% deiner Tode.",
    "Mit {over}% Overpeeks verschenkst du viele Vorteile, die du dir gerade erst erkämpft hast.",
    "Wenn du stirbst, dann oft direkt nach einem Erfolg – {over}% deiner Tode sind Overpeeks.",
    "Du setzt nach deinen Kills zu gierig nach; {over}% deiner Tode gehen genau darauf zurück.",
    "{over}% deiner Tode kommen nach einem eigenen Frag, weil du den Winkel nicht rechtzeitig "
    "verlässt.",
};

// For the case where defense is the weaker side. Each variant needs all three of {atk}, {dfn} and
// {gap}, and {gap} is the positive distance atk minus dfn: 55% on attack and 45% on defense give a
// gap of 10 points. A negative gap would turn "10 Punkte unter" into nonsense. Because the three
// numbers stand in one sentence, a reader can check the subtraction, so they should be rounded in
// a way that agrees. The percent sign belongs to the text, while the gap is named in "Punkte", as
// a difference of two percentages.
const std::array<std::string_view, 11> WHY_DEFENSE{
    "Deine Defense ({dfn}%) liegt {gap} Punkte unter deinem Angriff ({atk}%).",
    "Auf Attack gewinnst du {atk}% deiner Runden, auf Defense nur {dfn}% – eine Lücke von {gap} "
    "Punkten.",
    "{gap} Punkte Unterschied: {atk}% Winrate im Angriff, aber nur {dfn}% in der Verteidigung.",
    "Mit {dfn}% auf Defense lässt du {gap} Punkte gegenüber deinen {atk}% auf Attack liegen.",
    "Deine Verteidigung kommt nicht an deinen Angriff heran: {dfn}% gegen {atk}%, also {gap} "
    "Punkte weniger.",
    "Im Angriff stehst du bei {atk}%, in der Verteidigung bei {dfn}% – hier fehlen dir {gap} "
    "Punkte.",
    "Auf Defense verlierst du deutlich mehr Runden: {dfn}% statt {atk}% wie auf Attack, ein Minus "
    "von {gap} Punkten.",
    "Zwischen Angriff ({atk}%) und Verteidigung ({dfn}%) klafft bei dir eine Lücke von {gap} "
    "Punkten.",
    "Hältst du eine Site, gewinnst du nur {dfn}% der Runden – {gap} Punkte weniger als mit deinen "
    "{atk}% auf Attack.",
    "Deine Defense-Winrate von {dfn}% bleibt {gap} Punkte hinter den {atk}% deines Angriffs "
    "zurück.",
    "{atk}% auf Attack zeigen, was du kannst; auf Defense kommst du mit {dfn}% aber {gap} Punkte "
    "schlechter weg.",
};

// The mirror case, with attack as the weaker side, so the wording is true just when atk is below
// dfn; "von {dfn}% auf {atk}%" describes a drop, for example from 56% to 44%. Unlike WHY_DEFENSE
// there is no {gap} here, so these variants take two figures. A new variant that used {gap} would
// need the value to be supplied for this pool as well, or the braces would remain visible in the
// finished text.
const std::array<std::string_view, 11> WHY_ATTACK{
    "Dein Angriff ({atk}%) hinkt deiner Defense ({dfn}%) hinterher.",
    "Auf Defense holst du {dfn}% deiner Runden, auf Attack nur {atk}%.",
    "Mit {atk}% Winrate im Angriff bleibst du klar unter deinen {dfn}% in der Verteidigung.",
    "Sobald ihr angreifen müsst, bricht deine Winrate von {dfn}% auf {atk}% ein.",
    "Deine Attack-Runden ({atk}%) laufen spürbar schlechter als deine Defense-Runden ({dfn}%).",
    "Verteidigen klappt mit {dfn}% richtig gut, aber im Angriff kommst du nur auf {atk}%.",
    "Im Angriff gewinnst du {atk}% der Runden – deutlich weniger als die {dfn}% auf Defense.",
    "{dfn}% auf Defense, {atk}% auf Attack: Beim Angreifen lässt du die meisten Runden liegen.",
    "Deine Verteidigung trägt dich mit {dfn}%, während der Angriff bei {atk}% hängen bleibt.",
    "Auf Attack fehlt dir der Zug auf die Site: nur {atk}% Winrate gegenüber {dfn}% in der "
    "Defense.",
    "Wenn ihr den Spike legen müsst, sinkt deine Winrate auf {atk}% – auf Defense sind es {dfn}%.",
};

// {fdr} is a rate over rounds, not over deaths: falling first in 18 of 100 rounds gives 18. It is
// a different key from {fd} in CN_DUEL, which is a plain count of first deaths, and mixing them up
// would print a count with a percent sign. The sentences call the rate too high, so they fit
// values above the benchmark; in TIER_BENCH this is the metric where lower is better, falling from
// 20 for the lowest group to 12 for the highest.
const std::array<std::string_view, 11> WHY_FIRSTDEATH{
    "{fdr}% First-Death-Rate – du bist überdurchschnittlich oft der erste Tote der Runde.",
    "In {fdr}% deiner Runden stirbst du als Erster, und dein Team spielt ab da vier gegen fünf.",
    "Mit {fdr}% First Deaths schenkst du dem Gegner zu oft den ersten Vorteil der Runde.",
    "Du fällst in {fdr}% der Runden zuerst – das ist deutlich mehr als gesund.",
    "Eine First-Death-Rate von {fdr}% heißt: Dein Team startet viel zu oft in Unterzahl.",
    "Der erste Tote der Runde bist du in {fdr}% der Fälle, meistens nach einem frühen Peek.",
    "{fdr}% deiner Runden beginnen damit, dass du als Erster fällst.",
    "Zu oft bist du das erste Opfer: {fdr}% First-Death-Rate liegt klar über dem, was gut ist.",
    "Du gehst in {fdr}% der Runden als Erster drauf, bevor dein Team überhaupt Info hat.",
    "Deine First-Death-Rate von {fdr}% zeigt, dass du die Eröffnung der Runde zu oft verschenkst.",
    "In {fdr}% der Runden ist dein Tod das Erste, was passiert – damit startet ihr ständig mit "
    "einem Mann weniger.",
};

// {untr} is the share of the player's deaths after which no teammate killed the killer: 24
// untraded deaths out of 40 give 60. Some variants go further than quoting the figure. "überlebt
// dein Gegner meistens" and "Nur wenige deiner Tode werden ausgeglichen" are true just for a share
// above one half, so with 60 they hold, while with 30 they would contradict their own number. Keep
// this in mind when changing the point from which the lever applies.
const std::array<std::string_view, 11> WHY_UNTRADED{
    "{untr}% deiner Tode werden nicht getradet – du bist zu allein unterwegs.",
    "Bei {untr}% deiner Tode kann kein Teammate zurückschlagen, weil niemand in der Nähe ist.",
    "Du stirbst in {untr}% der Fälle, ohne dass jemand deinen Killer erwischt.",
    "{untr}% ungetradete Tode heißen: Wenn du fällst, überlebt dein Gegner meistens.",
    "Deine Tode kosten doppelt, denn {untr}% davon bleiben ohne Trade.",
    "Zu oft kämpfst du allein: {untr}% deiner Tode werden von niemandem gerächt.",
    "Niemand ist da, um zu refraggen – so laufen {untr}% deiner Tode ab.",
    "Mit {untr}% ungetradeten Toden stehst du zu weit weg von deinem Team.",
    "{untr}% deiner Tode passieren dort, wo dich kein Teammate abdecken kann.",
    "Wenn du stirbst, gibt es in {untr}% der Fälle keinen Trade – du spielst zu isoliert.",
    "Nur wenige deiner Tode werden ausgeglichen: {untr}% bleiben ungetradet.",
};

// Every variant carries two figures that must add up to 100: {kast} is the share of rounds with a
// kill, an assist, survival or a traded death, and {inv} is the rest. A KAST of 68 goes with an
// {inv} of 32. Words such as "rund", "etwa" and "ungefähr" stand before {inv}, so a whole number
// is enough there even when {kast} is shown with a decimal. Swapping the two keys would still give
// a fluent sentence, but one with the opposite meaning.
const std::array<std::string_view, 11> WHY_KAST{
    "KAST {kast}% – in rund {inv}% der Runden trägst du nichts bei.",
    "Mit {kast}% KAST gehst du in etwa {inv}% der Runden ohne Kill, Assist, Trade oder Überleben "
    "raus.",
    "In ungefähr {inv}% deiner Runden bleibt dein Beitrag leer – dein KAST liegt bei {kast}%.",
    "Dein KAST von {kast}% bedeutet, dass rund {inv}% der Runden ohne deinen Einfluss entschieden "
    "werden.",
    "{kast}% KAST heißt: Fast {inv}% der Runden spielst du praktisch nicht mit.",
    "Rund {inv}% deiner Runden enden für dich wirkungslos, dein KAST steht bei {kast}%.",
    "Bei {kast}% KAST fehlt dein Impact in etwa {inv}% der Runden.",
    "In circa {inv}% der Runden stirbst du, ohne vorher etwas bewirkt zu haben – {kast}% KAST.",
    "Dein Team bekommt in rund {inv}% der Runden nichts von dir, das zeigt dein KAST von {kast}%.",
    "{kast}% KAST sind zu wenig: In etwa {inv}% der Runden hinterlässt du keine Spuren.",
    "Ungefähr {inv}% deiner Runden zählen nicht für dein KAST, deshalb hängt es bei {kast}%.",
};

// {hs} is a share of hits, as "deiner Treffer" in two of the variants says, and not a share of
// kills. With 15 head hits among 100 hits the value is 15. Words such as "nur" and "zu wenig" make
// sense against the benchmark, not against 100: TIER_BENCH expects 18% in the lowest tier group
// and 30% in the highest, so even a good player stays far below one half.
const std::array<std::string_view, 11> WHY_CROSSHAIR{
    "{hs}% Kopfschüsse – dein Fadenkreuz sitzt in den Duellen oft zu tief.",
    "Mit {hs}% Headshots triffst du vor allem Körper und Beine.",
    "Nur {hs}% deiner Treffer landen am Kopf, weil dein Crosshair beim Peek selten auf der "
    "richtigen Höhe ist.",
    "Deine Headshot-Quote von {hs}% zeigt, dass du erst nach dem Peek auf den Kopf ziehst.",
    "{hs}% Kopfschüsse sind zu wenig, um knappe Duelle mit dem ersten Treffer zu entscheiden.",
    "Du schießt zu oft auf den Oberkörper: Nur {hs}% deiner Treffer sind Headshots.",
    "Bei {hs}% Kopfschüssen brauchst du deutlich mehr Kugeln pro Kill als nötig.",
    "Dein Fadenkreuz wandert zu tief – das verraten {hs}% Headshots.",
    "Mit einer Kopfschuss-Quote von {hs}% verlierst du Duelle, die eigentlich dir gehören.",
    "{hs}% Headshots zeigen: Du musst dein Fadenkreuz vor dem Kontakt höher halten.",
    "Bei nur {hs}% Kopfschüssen gewinnst du Duelle vor allem über den Spray – und das dauert zu "
    "lange.",
};

// {adr} is the player's average damage per round and {bench} the benchmark for the rank; both are
// amounts of damage, so no percent sign follows them. Each sentence says that the first lies below
// the second, which fails as soon as they are equal. For tier group 4 the table holds 140, so 128
// against 140 reads correctly while 140 against 140 does not. Group 4 is also what _tier_group
// returns for a player without a tier, although the texts speak of "deinem Rang" in either case.
const std::array<std::string_view, 11> WHY_ADR{
    "{adr} ADR liegt unter dem Richtwert deines Rangs ({bench}).",
    "Mit {adr} Schaden pro Runde bleibst du unter den {bench}, die in deinem Rang üblich sind.",
    "Dein ADR von {adr} erreicht den Richtwert von {bench} für deine Rangstufe nicht.",
    "Spieler in deinem Rang machen etwa {bench} Schaden pro Runde, du kommst auf {adr}.",
    "{adr} ADR sind zu wenig, wenn der Richtwert für deinen Rang bei {bench} liegt.",
    "Du verteilst pro Runde nur {adr} Schaden – der Richtwert deines Rangs sind {bench}.",
    "Zwischen deinen {adr} ADR und dem Richtwert von {bench} fehlt dir spürbar Druck.",
    "Im Schnitt machst du {adr} Schaden pro Runde und liegst damit unter dem Rang-Richtwert von "
    "{bench}.",
    "Deine {adr} ADR zeigen, dass du zu wenig Schaden austeilst – angepeilt sind {bench}.",
    "Der Richtwert deines Rangs liegt bei {bench} ADR, du schaffst aktuell {adr}.",
    "Mit {adr} ADR fehlt dir Schaden auf die {bench}, die Spieler deines Rangs im Schnitt machen.",
};

// --- Fixes of the levers ----------------------------------------------------------------------

const std::array<std::string_view, 11> FIX_OVERPEEK{
    "Ein Frag ist das Signal zum Repositionieren, nicht zum Nachsetzen – nach dem Kill sofort den "
    "Winkel wechseln.",
    "Nach jedem Kill gehst du einen Schritt zurück, lädst nach und suchst dir einen neuen Winkel.",
    "Mach es dir zur festen Regel: Kill, raus aus dem Winkel, neu positionieren.",
    "Lass den nächsten Gegner zu dir kommen, statt nach deinem Frag sofort wieder rauszupeeken.",
    "Nach einem Kill weiß das Gegnerteam, wo du stehst – wechsel die Position, bevor der Trade "
    "kommt.",
    "Gönn dir nach dem Frag eine Sekunde: zurückziehen, Info abwarten und erst dann wieder peeken.",
    "Ein Kill aus diesem Winkel reicht; den zweiten holst du aus einer neuen Position.",
    "Nimm nach jedem Kill bewusst Abstand vom Winkel und lass dein Team die Info nutzen.",
    "Statt nachzusetzen, hältst du nach dem Frag einen anderen Winkel und wartest auf den Re-Peek "
    "des Gegners.",
    "Wer nach dem Kill stehen bleibt, wird getradet – also sofort zurück und neu aufstellen.",
    "Nutze den Moment nach deinem Kill zum Nachladen und Umpositionieren, nicht für einen gierigen "
    "zweiten Peek.",
};

// The fixes have no placeholders and can be used as they are. None of them quotes a figure or
// refers back to the wording of a reason, so each of the 11 fixes can follow any of the 11 entries
// in WHY_DEFENSE, which gives 121 pairs. A new entry should stand on its own in the same way and
// should not open with a reference such as "deshalb", since the sentence before it varies.
const std::array<std::string_view, 11> FIX_DEFENSE{
    "Auf Defense gewinnst du mit Geduld statt Aggression – Standard-Positionen halten, nur mit "
    "Trade oder Utility peeken.",
    "Halte auf Defense deinen Winkel und lass die Angreifer kommen, statt ihnen entgegenzulaufen.",
    "Spiel die Verteidigung ruhiger: erst Info sammeln, dann rotieren, und Duelle nur mit "
    "Rückendeckung nehmen.",
    "Such dir pro Map zwei feste Defense-Positionen und spiel sie konsequent, bis sie sitzen.",
    "Auf Defense arbeitet die Zeit für dich – jede Sekunde, die der Gegner zögert, hilft deinem "
    "Team.",
    "Verzichte auf Defense auf frühe Solo-Peeks und spiel mit deinem Nachbarn auf der Site "
    "zusammen.",
    "Nutze deine Utility, um Pushes zu verzögern, und halte danach eine sichere "
    "Crossfire-Position.",
    "Lass dich auf Defense nicht zu Hero-Plays verleiten; eine gehaltene Position ist mehr wert "
    "als ein riskanter Kill.",
    "Sprich dich auf Defense mit deinem Team ab, wer welchen Winkel hält, und bleib bei deiner "
    "Aufgabe.",
    "Eine gute Defense lebt von Retakes: Gib die Site lieber kurz auf und hol sie zu zweit zurück, "
    "statt allein zu sterben.",
    "Spiel einen Off-Angle höchstens einmal pro Runde und wechsel danach die Position.",
};

// Goes with WHY_ATTACK. Several entries address the whole team ("Geht", "Sprecht", "Setzt eure
// Smokes"), others the single player, because a joint attack can't be fixed by one person alone.
// Numbers such as "20 Sekunden" or "drei" are part of the advice and not figures of the player, so
// they stay the same whatever the stored matches contain.
const std::array<std::string_view, 11> FIX_ATTACK{
    "Auf Attack fehlt oft der gemeinsame Execute – erst Default spielen und Info sammeln, dann "
    "committen.",
    "Geht auf Attack gemeinsam rein: Utility zuerst, dann die Entry, dann der Trade.",
    "Nimm dir im Angriff Zeit für Info, bevor ihr euch auf eine Site festlegt – ein Rush ohne Plan "
    "verliert Runden.",
    "Spielt im Angriff über eine Seite zusammen, statt euch über die ganze Map zu verteilen.",
    "Sprecht vor jeder Angriffsrunde kurz ab, wer entryt, wer tradet und wer den Spike trägt.",
    "Greif nicht allein an – mit einem Partner an deiner Seite wird aus jedem Entry ein Trade.",
    "Wenn der Default nichts bringt, entscheidet euch früh genug für einen Execute – nicht erst "
    "bei 20 Sekunden.",
    "Setzt eure Smokes und Flashes gebündelt ein, damit der Angriff wie ein Schlag wirkt und nicht "
    "wie fünf Einzelaktionen.",
    "Nach einem frühen Pick haltet ihr den Druck und geht gemeinsam auf die geschwächte Seite.",
    "Plan den Post-Plant gleich mit: wo der Spike liegt und von wo ihr ihn danach haltet.",
    "Weniger Einzelaktionen im Angriff – ein gemeinsamer Hit auf eine Site schlägt drei einsame "
    "Lurks.",
};

// Goes with WHY_FIRSTDEATH. The advice is about the opening seconds of a round, since a first
// death there leaves the team playing four against five for the rest of it. The "15–20 Sekunden"
// and "20 Sekunden" are fixed wording and not measured from matches. Long entries are split into
// adjacent literals that the compiler joins without adding anything, so the space at the end of
// the first part has to stay, or two words would run together.
const std::array<std::string_view, 11> FIX_FIRSTDEATH{
    "Jeder First Death startet die Runde in Unterzahl – die ersten 15–20 Sekunden passiver spielen "
    "und Util für Info nutzen.",
    "Lass in den ersten Sekunden der Runde deine Utility die Info holen, nicht deinen Körper.",
    "Peek am Rundenstart nicht blind in Winkel – warte auf Info von deinem Team oder deiner "
    "Utility.",
    "Du musst nicht der Erste sein, der Kontakt sucht; überlass die Entry dem, der sie spielen "
    "soll.",
    "Halte dich zu Rundenbeginn etwas zurück und geh erst rein, wenn ein Teammate dich traden "
    "kann.",
    "Vermeide frühe Solo-Peeks auf bekannte Off-Angles – die Gegner warten genau dort.",
    "Spiel die ersten 20 Sekunden wie ein Lurker: ruhig, leise und nur mit Info im Rücken.",
    "Frag dich vor jedem frühen Peek, ob das Duell gerade etwas bringt – sonst lieber warten.",
    "Eine Drohne, ein Flash oder ein Recon-Pfeil vor dem Peek erspart dir viele First Deaths.",
    "Bleib am Rundenstart hinter deinem Entry und nutze seinen Kontakt, statt selbst als Erster zu "
    "fallen.",
    "Deine Runde beginnt nicht mit dem ersten Peek – erst Position, dann Info, dann das Duell.",
};

// Goes with WHY_UNTRADED. The entries try to shorten the distance to teammates and not to lower
// the number of deaths, because the figure behind this lever falls when a death is answered, even
// if the player dies as often as before: with 40 deaths, raising the traded ones from 16 to 24
// lowers the untraded share from 60% to 40%.
const std::array<std::string_view, 11> FIX_UNTRADED{
    "Wenn du stirbst, soll ein Buddy sofort refraggen können – halte Trade-Distanz zum Team.",
    "Bleib in Sichtweite eines Teammates, damit dein Tod wenigstens einen Kill zurückbringt.",
    "Spiel Duelle so, dass jemand hinter dir steht, der sofort nachpeeken kann.",
    "Geh nicht allein in Winkel, die niemand aus deinem Team mit abdecken kann.",
    "Sag deine Peeks an, damit dein Team weiß, wann es nachziehen muss.",
    "Halt dich näher an deinem Team – ein, zwei Sekunden Abstand reichen für einen sauberen Trade.",
    "Such dir für jede Runde einen Partner und spiel bewusst als Duo.",
    "Lurken ist okay, aber nicht jede Runde – oft bringt dir die Nähe zum Team mehr.",
    "Stell dich so auf, dass der Gegner nach deinem Tod direkt ins Fadenkreuz deines Mitspielers "
    "läuft.",
    "Peek erst, wenn dein Buddy bereitsteht, und gib ihm mit einem Call das Signal.",
    "Weniger Solo-Aktionen, mehr Crossfire: Dein Tod soll immer einen Trade nach sich ziehen.",
};

// Goes with WHY_KAST. A round counts for KAST as soon as one of its parts is met, which is why the
// entries recommend assists, trades and survival beside kills. Saving a weapon in a lost round is
// included for that reason: staying alive makes the round count even though the team loses it.
// Advice that aims at more kills alone would miss the lever, since a second kill in the same round
// adds nothing to the share.
const std::array<std::string_view, 11> FIX_KAST{
    "Impact ist mehr als Kills – Trade, Assist oder Überleben zählen genauso.",
    "Wenn ein Duell aussichtslos ist, bleib am Leben und rotiere – auch das zählt für dein Team.",
    "Nutze deine Utility für Assists, selbst wenn du keinen Kill holst.",
    "Trade deine Teammates konsequent, statt auf den perfekten eigenen Kill zu warten.",
    "Setz dir jede Runde ein kleines Ziel: einen Assist, einen Trade oder einfach überleben.",
    "Ist eine Runde verloren, save deine Waffe und nimm sie in die nächste Runde mit.",
    "Sterben ohne Wirkung kostet doppelt – geh nur in Duelle, aus denen du etwas mitnehmen kannst.",
    "Flash für deinen Entry, Smoke für den Plant – jeder Beitrag zählt in dein KAST.",
    "Statt blind in den nächsten Kampf zu rennen, sicherst du erst Informationen für dein Team.",
    "Eine gelaufene Runde musst du nicht mit einem sinnlosen Tod beenden – ein Save ist oft mehr "
    "wert.",
    "Spiel näher am Team, damit du bei jedem Kampf mit Trade oder Assist dabei bist.",
};

// Goes with WHY_CROSSHAIR. The entries deal with where the crosshair is before contact, matching
// the reasons, which blame its height and not slow reactions. As in all pools, a comma is what
// separates two entries. If one is lost, the neighbours merge into a single long text and the
// array, whose size is fixed at 11, fills its last place with an empty view without a compile
// error.
const std::array<std::string_view, 11> FIX_CROSSHAIR{
    "Fadenkreuz konstant auf Kopfhöhe halten gewinnt dir die Hälfte der knappen Duelle.",
    "Lauf mit dem Crosshair dort, wo der Kopf des Gegners gleich auftauchen wird.",
    "Zieh dein Fadenkreuz vor jedem Peek an die Kante und auf Kopfhöhe, dann musst du kaum noch "
    "flicken.",
    "Achte beim Laufen bewusst darauf, dass dein Crosshair nie auf den Boden zeigt.",
    "Übe Pre-Aim auf die Standard-Winkel jeder Map, bis die Kopfhöhe automatisch sitzt.",
    "Schieß weniger Spray und mehr kontrollierte Taps auf Kopfhöhe.",
    "Wenn dein Fadenkreuz schon richtig steht, reicht ein kleiner Korrekturzug – das ist schneller "
    "als jeder Flick.",
    "Lauf im Custom-Game jede Map mit dem Fadenkreuz auf Kopfhöhe ab und präg dir die Linien an "
    "den Wänden ein.",
    "Denk beim Clearen von Winkeln in Kopfhöhe, nicht in Körpermitte.",
    "Ein sauberer erster Schuss auf den Kopf spart dir den ganzen Spray – also Fadenkreuz hoch, "
    "bevor der Gegner kommt.",
    "Korrigier dein Crosshair während der Rotation ständig nach, damit es an jeder Ecke auf "
    "Kopfhöhe steht.",
};

// Goes with WHY_ADR. The entries reward damage without a kill, because average damage per round
// counts hits on enemies who survive: 70 damage to an enemy who gets away raises the figure,
// though it brings no kill. The "50 HP" is an example inside the advice and not a value taken from
// the matches.
const std::array<std::string_view, 11> FIX_ADR{
    "Auch ohne Kill zählt Schaden – er bricht Duelle für dein Team auf.",
    "Schieß auf Gegner, die du siehst, auch wenn der Kill unwahrscheinlich ist – jeder Treffer "
    "hilft.",
    "Nutze Schadens-Utility wie Molotovs oder Granaten gezielt auf bekannte Positionen.",
    "Spam durch Smokes und Wände, wenn du weißt, wo der Gegner steht.",
    "Bleib an angeschlagenen Gegnern dran, damit dein Team sie mit einem einzigen Schuss erledigen "
    "kann.",
    "Nimm mehr Duelle aus guten Positionen, statt zu lange passiv zu warten.",
    "Ein Gegner mit 50 HP ist für dein Team fast ein sicherer Kill – also drück ab, auch wenn du "
    "selbst fällst.",
    "Such dir Winkel mit Deckung, aus denen du mehrmals schießen kannst, ohne sofort zu sterben.",
    "Kauf bewusst nach Economy – mit der passenden Waffe machst du in jeder Runde mehr Schaden.",
    "Bleib in Fights länger dabei, statt nach dem ersten Treffer sofort rauszugehen.",
    "Bring im Retake früh Schaden ins Spiel, bevor der Spike hochgeht – jeder Hit zählt.",
};

// --- The coach's note -------------------------------------------------------------------------

const std::array<std::string_view, 17> CN_OPENER{
    "Über deine letzten {n} Spiele stehst du bei {acs} ACS, {kast}% KAST und {winrate}% Winrate.",
    "In {n} Matches kommst du auf {acs} ACS und {adr} ADR.",
    "Deine Bilanz aus {n} Spielen: {winrate}% Winrate bei {kast}% KAST.",
    // The opening wording is meant to come up twice as often as the others.
    "Über deine letzten {n} Spiele stehst du bei {acs} ACS, {kast}% KAST und {winrate}% Winrate.",
    "{n} Spiele liegen hinter dir – im Schnitt mit {acs} ACS, {adr} Schaden pro Runde und "
    "{winrate}% gewonnenen Matches.",
    "Schauen wir auf deine letzten {n} Matches: {kast}% KAST und {acs} ACS im Durchschnitt.",
    "Aus {n} Spielen ergibt sich ein klares Bild – {acs} ACS, {kast}% KAST, {adr} ADR.",
    "Du hast {n} Matches gespielt und davon {winrate}% gewonnen, mit durchschnittlich {adr} ADR.",
    "Über {n} Spiele hinweg lieferst du {acs} ACS bei einer Winrate von {winrate}%.",
    "Deine letzten {n} Partien bringen dir {kast}% KAST und {adr} Schaden pro Runde.",
    "Der Schnitt deiner letzten {n} Matches: {acs} ACS, {winrate}% Winrate und {kast}% KAST.",
    "In {n} Spielen hast du im Schnitt {adr} ADR gemacht und {winrate}% der Matches gewonnen.",
    "{n} Matches, {acs} ACS, {kast}% KAST – das ist dein aktueller Stand.",
    "Nach {n} Spielen stehst du bei {winrate}% Winrate und {acs} ACS.",
    "Dein Profil aus {n} Matches zeigt {kast}% KAST, {adr} ADR und {winrate}% Winrate.",
    "Wenn man deine letzten {n} Spiele zusammennimmt, kommst du auf {acs} ACS und {kast}% KAST.",
    "Die Zahlen aus {n} Matches: {adr} ADR, {acs} ACS und {winrate}% Winrate.",
};

// Named after the stronger side, the reverse of the lever pools: these texts are for atk above
// dfn, the same situation in which WHY_DEFENSE applies. With 55% on attack and 45% on defense, the
// note draws from CN_ATTACK and a matching lever from WHY_DEFENSE. Pairing CN_ATTACK with
// WHY_ATTACK because of the similar names would make the guide contradict itself. The distance is
// described as clear ("deutlich", "klar"), so a difference of a point or two belongs in
// CN_BALANCED.
const std::array<std::string_view, 13> CN_ATTACK{
    "Auffällig: dein Angriff ({atk}%) läuft klar besser als deine Defense ({dfn}%) – dort "
    "verschenkst du die meisten Runden.",
    "Im Angriff gewinnst du {atk}% deiner Runden, in der Verteidigung nur {dfn}% – da liegt dein "
    "größtes Potenzial.",
    "Angreifen liegt dir mit {atk}% deutlich mehr als Verteidigen mit {dfn}%.",
    "Deine Seiten sind unausgeglichen: {atk}% auf Attack, aber nur {dfn}% auf Defense.",
    "Sobald ihr verteidigen müsst, fällst du von {atk}% auf {dfn}% Winrate ab.",
    "Auf Attack bist du mit {atk}% stark unterwegs, auf Defense hältst du mit {dfn}% noch nicht "
    "mit.",
    "Die Defense ist deine Baustelle: {dfn}% gegen {atk}% im Angriff.",
    "Mit {atk}% Attack-Winrate zeigst du, dass du Druck machen kannst – die {dfn}% auf Defense "
    "ziehen dich aber runter.",
    "Deine Angriffsrunden ({atk}%) tragen dich, deine Verteidigungsrunden ({dfn}%) kosten dich "
    "Punkte.",
    "Wenn du angreifst, läuft es ({atk}%); wenn du halten musst, eher nicht ({dfn}%).",
    "Zwischen Attack ({atk}%) und Defense ({dfn}%) liegt bei dir ein deutlicher Unterschied "
    "zugunsten des Angriffs.",
    "Du gewinnst als Angreifer {atk}% der Runden, als Verteidiger aber nur {dfn}% – die Defense "
    "braucht Arbeit.",
    "Offensiv bist du mit {atk}% gut dabei, defensiv lässt du mit {dfn}% zu viele Runden liegen.",
};

// The counterpart for dfn above atk, so it agrees with WHY_ATTACK and not with WHY_DEFENSE. With
// 44% on attack and 56% on defense, "rutschst du von {dfn}% auf {atk}%" reads as a fall from 56%
// to 44%; with the sides the other way round it would announce a rise as a problem. Every variant
// names both figures, so neither may be left unfilled.
const std::array<std::string_view, 13> CN_DEFENSE{
    "Deine Defense ({dfn}%) trägt dich, während der Angriff ({atk}%) noch hakt.",
    "Auf Defense gewinnst du {dfn}% der Runden, auf Attack nur {atk}% – im Angriff steckt noch "
    "viel Luft.",
    "Verteidigen kannst du: {dfn}% Winrate, gegenüber {atk}% im Angriff.",
    "Deine Stärke ist das Halten von Sites ({dfn}%), beim Angreifen ({atk}%) fehlt noch der Plan.",
    "Beim Angreifen rutschst du von {dfn}% auf {atk}% Winrate ab.",
    "Mit {dfn}% auf Defense bist du eine Wand, mit {atk}% auf Attack aber noch kein Türöffner.",
    "Der Angriff ist deine Baustelle: {atk}% gegen {dfn}% in der Verteidigung.",
    "Du hältst deine Seite mit {dfn}% stark, im Angriff kommst du nur auf {atk}%.",
    "Deine Verteidigungsrunden ({dfn}%) laufen deutlich besser als deine Angriffsrunden ({atk}%).",
    "Wenn du halten darfst, gewinnst du ({dfn}%); wenn du reinmusst, wird es schwer ({atk}%).",
    "Zwischen Defense ({dfn}%) und Attack ({atk}%) liegt bei dir ein klarer Vorsprung für die "
    "Verteidigung.",
    "Als Verteidiger holst du {dfn}% der Runden, als Angreifer nur {atk}% – da wartet dein "
    "nächster Schritt.",
    "Defensiv stehst du mit {dfn}% sicher, offensiv bleibt mit {atk}% noch einiges liegen.",
};

// For sides that lie close together. The wording doesn't say which side is ahead, so it holds for
// 51% against 49% as well as for 49% against 51%, and no order has to be checked first. What it
// does need is a small difference, since "kaum einen Unterschied" printed beside 60% and 40% would
// be plainly wrong. Together with CN_ATTACK and CN_DEFENSE this covers the three possible outcomes
// of comparing the sides, and one note should use just one of them.
const std::array<std::string_view, 13> CN_BALANCED{
    "Attack ({atk}%) und Defense ({dfn}%) sind ausgeglichen – eine gute Basis zum Draufbauen.",
    "Beide Seiten laufen ähnlich: {atk}% im Angriff, {dfn}% in der Verteidigung.",
    "Du hast keine echte Schwachseite – {atk}% auf Attack und {dfn}% auf Defense liegen nah "
    "beieinander.",
    "Ob Angriff ({atk}%) oder Verteidigung ({dfn}%), du spielst beide Seiten auf ähnlichem Niveau.",
    "Mit {atk}% auf Attack und {dfn}% auf Defense bist du auf beiden Seiten gleich verlässlich.",
    "Deine Seiten halten sich die Waage ({atk}% zu {dfn}%), also kannst du dich voll auf andere "
    "Baustellen konzentrieren.",
    "Angriff und Verteidigung liegen bei dir mit {atk}% und {dfn}% dicht beieinander.",
    "Keine Seite zieht dich runter: {atk}% Attack-Winrate, {dfn}% Defense-Winrate.",
    "Zwischen deinem Angriff ({atk}%) und deiner Defense ({dfn}%) gibt es kaum einen Unterschied.",
    "Du bist auf beiden Hälften ähnlich stark – {atk}% im Angriff, {dfn}% in der Verteidigung.",
    "Attack mit {atk}%, Defense mit {dfn}%: Dein Spiel ist auf beiden Seiten rund.",
    "Die Seitenwahl ist dir fast egal, du gewinnst {atk}% als Angreifer und {dfn}% als "
    "Verteidiger.",
    "Ausgeglichene Seiten ({atk}% und {dfn}%) zeigen, dass du dich auf jede Rolle gut einstellen "
    "kannst.",
};

// Uses the same key as WHY_OVERPEEK, the share of deaths that come shortly after the player's own
// kill: 12 such deaths out of 40 give 30. When the note and the lever both appear in a guide, they
// have to be filled with the same number. The variant "Dein häufigster Fehler beim Sterben" claims
// a ranking, so the pool suits a player for whom overpeeking stands out among the ways of dying
// and not one for whom it merely occurs.
const std::array<std::string_view, 13> CN_OVERPEEK{
    "Beim Sterben ist das Muster eindeutig: {over}% Overpeeks – du setzt nach dem Kill zu oft "
    "nach.",
    "{over}% deiner Tode sind Overpeeks, also Tode direkt nach einem eigenen Kill.",
    "Auffällig viele deiner Tode, nämlich {over}%, passieren, weil du nach einem Frag im Winkel "
    "bleibst.",
    "Dein häufigster Fehler beim Sterben: {over}% Overpeeks nach eigenen Kills.",
    "Nach einem Kill willst du zu oft mehr – {over}% deiner Tode entstehen genau so.",
    "Bei {over}% deiner Tode hattest du kurz vorher selbst einen Kill geholt und bist "
    "weitergepeekt.",
    "Du verschenkst gewonnene Duelle: {over}% deiner Tode sind Overpeeks.",
    "Mit {over}% Overpeeks machst du es dem Gegner zu oft leicht, dich zu traden.",
    "Schau dir deine Tode an – {over}% davon kommen, weil du nach dem Frag nicht repositionierst.",
    "Die Overpeek-Quote von {over}% zeigt, dass du nach Kills zu gierig wirst.",
    "{over}% deiner Tode folgen direkt auf einen eigenen Kill; da lässt du Runden liegen.",
    "Ein klares Muster: Du holst den Kill und stirbst im nächsten Moment, und zwar bei {over}% "
    "deiner Tode.",
    "Zu oft peekst du nach einem Kill direkt noch einmal – das macht {over}% deiner Tode aus.",
};

// Shares {untr} with WHY_UNTRADED, so the two must show the same value within one guide. It
// describes deaths from the other end than CN_OVERPEEK: that pool is about what the player did
// just before dying, this one about what the team did afterwards. A single death can count in
// both, so the two percentages may add up to more than 100. "rächt dich meistens keiner" is true
// just when {untr} is above 50.
const std::array<std::string_view, 13> CN_UNTRADED{
    "{untr}% deiner Tode bleiben ungetradet – du stirbst zu häufig allein.",
    "Bei {untr}% deiner Tode ist niemand da, der deinen Killer erwischt.",
    "Du stirbst oft isoliert: {untr}% deiner Tode werden nicht getradet.",
    "Deine Tode bleiben für den Gegner zu oft folgenlos – {untr}% ohne Trade.",
    "Mit {untr}% ungetradeten Toden spielst du zu weit weg von deinem Team.",
    "Wenn du fällst, rächt dich meistens keiner: {untr}% deiner Tode bleiben ohne Antwort.",
    "Auffällig ist, dass {untr}% deiner Tode nicht getradet werden.",
    "{untr}% ungetradete Tode zeigen, dass du zu viele Duelle ohne Rückendeckung nimmst.",
    "Dein Team kann dich zu selten traden, denn bei {untr}% deiner Tode ist keiner in Reichweite.",
    "Zu viele Solo-Tode: {untr}% deiner Tode bleiben ohne Trade.",
    "Schau dir an, wo du stirbst – {untr}% davon an Stellen, die dein Team nicht abdeckt.",
    "Deine Tode kosten das Team viel, weil {untr}% davon ungetradet bleiben.",
    "Du bist zu oft auf dich allein gestellt, das zeigen {untr}% ungetradete Tode.",
};

// Three figures that depend on each other: {fk} and {fd} are counts of first kills and first
// deaths, and {wr} is the share won, fk / (fk + fd). With 12 first kills and 8 first deaths that
// is 12 / 20, or 60%. With neither on record the division has no result, so the pool needs at
// least one opening duel. The wording reports and doesn't judge, which lets the same variants
// serve a rate of 30% and one of 70%.
const std::array<std::string_view, 13> CN_DUEL{
    "Im ersten Duell der Runde stehst du bei {wr}% ({fk} First Kills / {fd} First Deaths).",
    "Deine Eröffnungsduelle gewinnst du zu {wr}% – {fk} First Kills stehen {fd} First Deaths "
    "gegenüber.",
    "{fk} First Kills und {fd} First Deaths ergeben eine Opening-Quote von {wr}%.",
    "Wenn es um den ersten Kill der Runde geht, liegst du bei {wr}% ({fk} gewonnen, {fd} "
    "verloren).",
    "Bei den Openern kommst du auf {wr}%: {fk} Mal hast du den ersten Kill geholt, {fd} Mal bist "
    "du zuerst gefallen.",
    "Im Duell um den ersten Frag stehst du bei {fk} zu {fd}, also {wr}%.",
    "Deine Opening-Bilanz: {fk} First Kills, {fd} First Deaths, {wr}% gewonnen.",
    "Von deinen Eröffnungsduellen gehen {wr}% an dich ({fk} First Kills, {fd} First Deaths).",
    "Das erste Duell der Runde entscheidest du in {wr}% der Fälle für dich – {fk} zu {fd}.",
    "Mit {fk} First Kills gegen {fd} First Deaths gewinnst du {wr}% deiner Opener.",
    "Zum Rundenstart holst du {wr}% der Duelle: {fk} First Kills, {fd} First Deaths.",
    "Du kommst auf {wr}% Opening-Winrate, aus {fk} First Kills und {fd} First Deaths.",
    "Deine ersten Duelle pro Runde stehen bei {fk} gewonnenen und {fd} verlorenen, das sind {wr}%.",
};

// {cl} is a count of clutches won and has to be a whole number of at least 1. Every variant is
// praise, so with 0 it would commend the player for something that never happened. The endings
// "(es)" and "(en)" let one text serve both 1 and 4 without a separate singular form.
const std::array<std::string_view, 11> CN_CLUTCH{
    "In Unterzahl hast du {cl} Clutch(es) geholt – die Nerven stimmen.",
    "{cl} gewonnene Clutch(es) zeigen, dass du auch allein Runden drehen kannst.",
    "Wenn es eng wird, lieferst du: {cl} Clutch(es) gewonnen.",
    "Du hast {cl} Clutch-Situation(en) für dein Team entschieden.",
    "Allein gegen mehrere behältst du den Kopf – {cl} Clutch(es) sprechen für sich.",
    "Mit {cl} gewonnenen Clutch(es) bist du in der Schlussphase einer Runde gefährlich.",
    "Auf dich ist in Unterzahl Verlass, das beweisen {cl} Clutch(es).",
    "{cl} Mal hast du als Letzter deines Teams die Runde noch geholt.",
    "Deine {cl} Clutch(es) zeigen Ruhe, wenn alle anderen schon gefallen sind.",
    "Als letzter Überlebender hast du {cl} Clutch(es) gewonnen – stark.",
    "Du kannst 1vX: {cl} gewonnene Clutch(es) in deinen Spielen.",
};

// The plus sign is part of the text, so {d} must be a positive number without a sign of its own:
// 12 becomes "+12 ACS", while a value already written as "+12" would come out as "++12". The
// sentences compare the last five matches with the five before them, which takes ten stored
// matches to be true. One variant begins with "Und", so the text is meant to follow another
// sentence and not to open the note.
const std::array<std::string_view, 11> CN_PROGUP{
    "Und die Richtung stimmt: +{d} ACS gegenüber den 5 Spielen davor.",
    "Deine letzten 5 Spiele liegen bei +{d} ACS im Vergleich zu den 5 davor.",
    "Es geht bergauf – +{d} ACS in den letzten 5 Matches.",
    "Zuletzt legst du zu: +{d} ACS gegenüber den fünf Spielen davor.",
    "Die Formkurve zeigt nach oben, mit +{d} ACS in deinen letzten fünf Partien.",
    "Gegenüber den 5 Spielen davor hast du dich um +{d} ACS gesteigert.",
    "Deine jüngsten Matches sind stärker: +{d} ACS im Schnitt.",
    "+{d} ACS in den letzten 5 Spielen – da tut sich was.",
    "Du bist auf einem guten Weg und liegst zuletzt bei +{d} ACS im Vergleich zu vorher.",
    "Im Vergleich zu den fünf Matches davor legst du jetzt +{d} ACS drauf.",
    "Klarer Aufwärtstrend: +{d} ACS in deinen letzten fünf Spielen.",
};

// Here, unlike in CN_PROGUP, no sign stands before {d}, so the value has to bring its own minus:
// -8 gives "-8 ACS gegenüber den 5 Spielen davor". Filled with a bare 8, "stehst du bei 8 ACS"
// would read as a score and not as a change. Passing a difference with its sign therefore works in
// this pool, and a positive one works in the other. The comparison again covers five matches
// against the five before.
const std::array<std::string_view, 11> CN_PROGDOWN{
    "Zuletzt etwas schwächer: {d} ACS gegenüber den 5 Spielen davor – vielleicht mal Kopf frei "
    "machen.",
    "Deine letzten 5 Spiele liegen bei {d} ACS im Vergleich zu den 5 davor.",
    "Die Formkurve zeigt gerade nach unten – {d} ACS in den letzten fünf Matches.",
    "Gegenüber den fünf Spielen davor stehst du bei {d} ACS, gönn dir ruhig eine Pause.",
    "Zuletzt fehlt etwas Schärfe: {d} ACS in deinen letzten 5 Partien.",
    "Mit {d} ACS im Vergleich zu vorher läuft es gerade nicht rund – kein Grund zur Panik.",
    "Deine jüngsten Matches sind schwächer ausgefallen ({d} ACS).",
    "{d} ACS in den letzten 5 Spielen – vielleicht steckt Müdigkeit dahinter.",
    "Im Vergleich zu den 5 Matches davor stehst du bei {d} ACS; ein frischer Kopf hilft oft mehr "
    "als stures Grinden.",
    "Die letzten fünf Spiele liefen mit {d} ACS schlechter, also lieber mal durchatmen.",
    "Leichter Abwärtstrend: {d} ACS gegenüber den fünf Spielen davor.",
};

// --- The plan ---------------------------------------------------------------------------------

const std::array<std::string_view, 26> WARMUP_POOL{
    "Warmup: 10 Min Aim-Trainer + 1 Deathmatch, bevor du Comp startest.",
    "Starte mit 5 Minuten Range gegen Medium-Bots und spiel danach ein Deathmatch, in dem nur "
    "Kopfschüsse zählen.",
    "Vor dem ersten Comp: ein Deathmatch nur mit der Sheriff – das zwingt dich zu sauberen "
    "Kopfschüssen.",
    "Wärm dich mit 15 Minuten Aim-Trainer auf, Schwerpunkt Tracking und Flicks.",
    "Spiel vor der Ranked-Session ein Team-Deathmatch, um Movement und Peeks aufzuwärmen.",
    "Zehn Minuten Range: 100 Bots auf Medium, danach Strafe-Schüsse auf bewegliche Ziele.",
    "Geh vor Comp in ein Deathmatch nur mit der Vandal und versuch, jeden Kill mit dem ersten "
    "Schuss zu holen.",
    "Nimm dir 5 Minuten für Counter-Strafing in der Range, bevor du in die Queue gehst.",
    "Warmup heute — zwei Deathmatches, eins mit Rifle, eins nur mit Pistole.",
    "Lauf vor dem ersten Match eine Map im Custom ab und üb deine Pre-Aims auf Kopfhöhe.",
    "Starte mit einer Runde Spike Rush, damit Hände und Kopf im Spiel ankommen.",
    "15 Minuten Aim-Trainer mit Fokus auf Mikro-Korrekturen, dann erst Ranked.",
    "Spiel ein Deathmatch, in dem du nach jedem Kill bewusst die Position wechselst.",
    "Vor Comp: 50 Bots auf Hard in der Range, ohne ein einziges Mal zu sprayen.",
    "Wärm dich mit einem Deathmatch auf, in dem du nur Sheriff und Guardian nutzt.",
    "Erst 5 Minuten Flick-Training, dann 5 Minuten Tracking — danach bist du bereit für Comp.",
    "Geh in die Range und übe Jiggle-Peeks an einer Kante, bis sie flüssig sitzen.",
    "Ein Swiftplay vorweg hilft, bevor du Ranked startest – locker reinkommen, ohne Druck.",
    "Spiel 10 Minuten Aim-Trainer mit kleinen Zielen, damit dein Crosshair präzise wird.",
    "Warmup: ein Deathmatch, in dem du nur auf Kopfhöhe vorzielst und keine Flicks nimmst.",
    "Nimm dir vor dem ersten Match 5 Minuten für deine Lineups auf der Map, die du am häufigsten "
    "spielst.",
    "Starte den Tag mit einem Deathmatch mit der Phantom und konzentrier dich auf kurze Bursts.",
    "Zwei Runden Team-Deathmatch zum Aufwärmen — danach erst die Comp-Queue.",
    "10 Minuten Range mit Strafe-Shooting, bis jeder erste Schuss sitzt.",
    "Wärm dich im Deathmatch mit sauberem Counter-Strafing auf: stoppen, schießen, weiterlaufen.",
    "Bevor du Comp startest, gönn dir 5 Minuten Aim-Trainer und ein kurzes Deathmatch mit deiner "
    "Hauptwaffe.",
};

// General advice without placeholders, so it fits any player and doesn't depend on which levers
// were found. Texts that speak of "heute" don't follow the calendar: a guide stays the same until
// the stored matches change, so the same sentence can be shown on several days. The pool has 26
// entries, like WARMUP_POOL. If both were read at one shared index, entry 3 would always appear
// with entry 3, leaving 26 of the 676 possible pairs, so different seeds are what give variety.
const std::array<std::string_view, 26> MENTAL_POOL{
    "Mentale Regel für heute: erst Info & Trade, dann Aggression.",
    "Nach zwei Niederlagen in Folge machst du eine kurze Pause, bevor du weiterspielst.",
    "Mentale Regel: Jede Runde ist neu — der letzte Fehler zählt nicht mehr.",
    "Schalte nach einem verlorenen Match fünf Minuten ab, bevor du die nächste Queue startest.",
    "Konzentrier dich auf dein eigenes Spiel und nicht auf die Fehler deiner Mitspieler.",
    "Heute gilt: kein Flamen, nur klare Calls.",
    "Atme vor jedem Clutch einmal tief durch und spiel auf Zeit, nicht auf Tempo.",
    "Setz dir für heute ein Prozessziel statt eines Rang-Ziels — zum Beispiel weniger First "
    "Deaths.",
    "Hör nach drei Matches ohne Fortschritt auf; morgen ist dein Kopf frischer.",
    "Lob deine Mitspieler nach guten Runden – gute Stimmung gewinnt Spiele.",
    "Nach einem Fehler gilt: kurz benennen, abhaken, weiterspielen.",
    "Bleib ruhig, wenn ihr hinten liegt — ein Comeback beginnt mit einer einzigen Runde.",
    "Mute toxische Spieler sofort, deine Konzentration ist wichtiger.",
    "Spiel heute bewusst langsamer, als du eigentlich willst.",
    "Mentale Regel: Kein Match im Tilt starten — erst durchatmen, dann queuen.",
    "Konzentrier dich pro Runde auf eine einzige Aufgabe und erfülle sie.",
    "Vergleich dich heute nur mit deinem gestrigen Ich, nicht mit dem Scoreboard.",
    "Wenn es nicht läuft, frag dich: Was kann ich in der nächsten Runde besser machen?",
    "Trink Wasser, setz dich gerade hin und spiel mit klarem Kopf.",
    "Jede verlorene Runde ist eine Information — nutze sie für die nächste.",
    "Heute zählt Kommunikation: Jeden Gegner, den du siehst, callst du sofort.",
    "Nimm dir vor, nach jeder Niederlage eine Sache zu finden, die gut lief.",
    "Spiel nicht für den Rang, sondern für saubere Entscheidungen — der Rang folgt von selbst.",
    "Wenn du merkst, dass du wütend wirst, beende die Session nach dem aktuellen Match.",
    "Mentale Regel: Vertrau deinem Team und spiel deine Rolle, nicht die der anderen.",
    "Feier kleine Erfolge – ein sauberer Trade ist genauso viel wert wie ein Kill.",
};

}  // namespace zelvo_coach
