// Coach: the last match with its tiles, strengths, weaknesses and focus; form, session,
// precision, best times and the sections; the training guide on a page of its own
// (#/coach/training). Texts from the coach are text; only its <b> markup is rendered.

import { h, empty, picture, marked, section } from "../dom.js";
import { int, dec1, num, isNum, pct, signed, rankName, WEEKDAY_NAMES, SLOT_NAMES, decimalComma, sample, BUY_LABELS, SIDE_LABELS, FORM_LABELS } from "../format.js";
import { stat, bars, table, pips, kv } from "../widgets.js";
import { chartBox, COLORS } from "../charts.js";
import { heatmapBox, worldToImage, DEATH_COLOR, KILL_COLOR } from "../heatmap.js";

const color = (el, value) => {
  if (typeof value === "string" && /^#[0-9a-f]{3,8}$/i.test(value)) el.style.setProperty("--tile", value);
  return el;
};
const list = (v) => (Array.isArray(v) ? v : []);

// The info box of a tile opens above the tile (below it when there is no room above), moved
// sideways to stay inside the window: it never covers the value it explains.
function placePop(tile, pop) {
  const margin = 8;
  const t = tile.getBoundingClientRect();
  pop.style.left = "0px";
  pop.style.top = "0px";
  const width = Math.min(pop.offsetWidth, innerWidth - 2 * margin);
  const height = pop.offsetHeight;
  const left = Math.max(margin, Math.min(t.left + t.width / 2 - width / 2, innerWidth - width - margin));
  const above = t.top - height - margin;
  const top = above >= margin ? above : Math.min(t.bottom + margin, innerHeight - height - margin);
  pop.style.left = `${Math.round(left)}px`;
  pop.style.top = `${Math.round(top)}px`;
}

const subText = (sub) => decimalComma(String(sub ?? "").replace(/^n\/a · /, "nicht aussagekräftig · "));

function tileEl(tile, i, prefix) {
  const value = isNum(tile.value) ? (Number.isInteger(tile.value) ? int(tile.value) : dec1(tile.value)) : "–";
  const unit = tile.unit ? ` ${tile.unit}` : "";
  const popId = `${prefix}-tile-info-${i}`;
  const el = color(h("div", { class: "tile" + (tile.neutral ? " neutral" : ""), "data-label": tile.label ?? "" },
    h("div", { class: "tile-label" }, h("span", { text: tile.label ?? "" }),
      tile.info ? h("span", { class: "info" },
        h("button", { type: "button", "aria-label": `Info zu ${tile.label}`, "aria-describedby": popId, text: "i" }),
        h("span", { class: "pop coach-text", role: "tooltip", id: popId, text: decimalComma(tile.info) })) : null),
    h("div", { class: "tile-value", text: value + unit }),
    h("div", { class: "tile-sub coach-text", text: subText(tile.sub) })), tile.color);
  const info = el.querySelector(".info");
  if (info) {
    const pop = info.querySelector(".pop");
    const open = () => { info.classList.add("open"); placePop(el, pop); };
    placers.set(info, () => placePop(el, pop));
    const close = () => { if (!info.matches(":hover") && !info.contains(document.activeElement)) info.classList.remove("open"); };
    info.addEventListener("mouseenter", open);
    info.addEventListener("focusin", open);
    info.addEventListener("mouseleave", close);
    info.addEventListener("focusout", () => setTimeout(close, 0));
    info.addEventListener("keydown", (e) => { if (e.key === "Escape") { info.classList.remove("open"); } });
  }
  return el;
}

// An open info box is fixed to the window: when the page scrolls it moves with its tile.
const placers = new WeakMap();
window.addEventListener("scroll", () => {
  for (const open of document.querySelectorAll(".info.open")) placers.get(open)?.();
}, { passive: true });

// Coach texts with the decimal comma; the coach's <b> stays the only markup.
const coachMarked = (text) => marked(decimalComma(text));

// One match evaluated: the card, the tiles, strengths, weaknesses and focus. The coach shows
// its newest match this way, the match list any stored one (`prefix` keeps the ids apart).
export function matchEvaluation(m, { title = "Letztes Match", prefix = "coach", extra = null } = {}) {
  if (!m || typeof m !== "object") return section(title, empty());
  const score = list(m.score).length === 2 ? `${m.score[0]}:${m.score[1]}` : "–";
  const id = (name) => `${prefix}-${name}`;
  return h("div", { class: "stack", id: id("last") },
    h("section", { class: "panel" },
      h("h3", { text: title }), extra,
      h("div", { class: "match-card" },
        picture(m.agent_icon, m.agent ?? "", "pic icon-m"),
        h("div", null,
          h("span", { class: "result-tag " + (m.won ? "win" : "loss"), text: m.won ? "Sieg" : "Niederlage" }),
          h("div", { class: "score", text: score })),
        h("div", null, h("strong", { text: m.map || "Unbekannte Karte" }), h("div", { class: "muted", text: m.agent || "–" })),
        h("dl", { class: "kv" },
          h("dt", { text: "K / D / A" }), h("dd", { text: (m.kda ?? "–").replaceAll("/", " / ") }),
          h("dt", { text: "ADR" }), h("dd", { text: int(num(m.adr)) }),
          h("dt", { text: "Hauptwaffe" }), h("dd", { text: m.primary_weapon || "–" }),
          num(m.aces) > 0 ? [h("dt", { text: "Aces" }), h("dd", { text: int(m.aces) })] : null))),
    h("div", { class: "tiles", id: id("tiles") }, list(m.tiles).map((t, i) => tileEl(t, i, prefix))),
    h("div", { class: "grid-2" },
      h("section", { class: "panel", id: id("strengths") }, h("h3", { text: "Stärken" }),
        list(m.strengths).length ? h("ul", { class: "list good coach-text" }, list(m.strengths).map((t) => h("li", null, coachMarked(t))))
          : empty("Diesmal keine herausragende Stärke.", "Kopf hoch – das nächste Match zählt.")),
      h("section", { class: "panel", id: id("weaknesses") }, h("h3", { text: "Baustellen" }),
        list(m.weaknesses).length ? h("ul", { class: "list bad coach-text" }, list(m.weaknesses).map((w) =>
          h("li", null, coachMarked(w?.title), h("span", { class: "detail", text: decimalComma(w?.detail ?? "") }))))
          : empty("Keine Schwäche gefunden.", "Stark gespielt!"))),
    h("section", { class: "panel", id: id("focus") }, h("h3", { text: "Dein Fokus für die nächsten Matches" }),
      h("p", { class: "focus coach-text", text: decimalComma(m.focus || "–") })));
}

function lastMatchPanel(o) {
  return matchEvaluation(o.last_match, { title: "Letztes Match · nur dieses Match" });
}

// The form's note in the page's words, from its pips (the record writes "4W / 1L").
function formNote(f) {
  const p = list(f.pips);
  if (p.length <= 2) return p.length ? `Erst ${p.length === 1 ? "ein Match" : "zwei Matches"} – ab etwa fünf Matches wird der Trend aussagekräftig.` : "";
  const wins = p.filter((x) => x === "W").length;
  return `Letzte ${p.length} Matches: ${wins} ${wins === 1 ? "Sieg" : "Siege"}, ${p.length - wins} ${p.length - wins === 1 ? "Niederlage" : "Niederlagen"}`;
}

function formPanel(o) {
  const f = o.form ?? {};
  return h("section", { class: "panel", id: "coach-form" }, h("h3", { text: "Form" }),
    color(h("div", { class: "status", text: FORM_LABELS[f.status] ?? f.status ?? "–" }), f.color),
    pips(f.pips), h("p", { class: "muted small", text: formNote(f) }));
}

function sessionPanel(o) {
  const s = o.session;
  if (!s || typeof s !== "object") return section("Aktuelle Session", empty("Keine laufende Session."));
  return h("section", { class: "panel", id: "coach-session" }, h("h3", { text: "Aktuelle Session" }),
    h("div", { class: "stats" }, stat("Matches", int(num(s.count))), stat("Siege", int(num(s.wins))), stat("Niederlagen", int(num(s.losses)))),
    pips(s.pips),
    s.tilt ? h("p", { class: "warning", id: "tilt-warning", text: "Tilt-Gefahr: Du hast mehrere Matches in Folge verloren. Mach eine Pause, trink was und komm frisch zurück." }) : null,
    s.warn ? h("p", { class: "warning", id: "long-warning", text: "Lange Session: Du spielst schon eine ganze Weile. Nach einer Pause triffst du wieder besser." }) : null);
}

function precisionPanel(o) {
  const p = o.precision;
  if (!p || typeof p !== "object") return section("Präzision", empty());
  return h("section", { class: "panel", id: "coach-precision" }, h("h3", { text: `Präzision · ${sample.precision(num(p.matches))}` }),
    h("div", { class: "stats" },
      stat("Kopfschuss", isNum(p.hs) ? pct(p.hs) : "–"), stat("ADR", int(num(p.adr))), stat("Aces", int(num(p.aces))),
      stat("4K", int(num(p.mk4))), stat("3K", int(num(p.mk3))), stat("2K", int(num(p.mk2))),
      stat("Spike gelegt", int(num(p.plants))), stat("Spike entschärft", int(num(p.defuses)))),
    h("p", { class: "muted small", text: "Kopfschuss und ADR: Ø pro Match; die übrigen Werte zusammengezählt." }));
}

function bestTimePanel(o) {
  const b = o.best_time;
  if (!b || typeof b !== "object" || !num(b.matches)) return section("Beste Spielzeit", empty());
  const days = list(b.weekdays).map((d, i) => ({ label: WEEKDAY_NAMES[i] ?? "", value: num(d?.wr), text: d?.m ? `${int(d.wr)} % · ${int(d.m)}` : "–", cls: "win" }));
  const slots = list(b.slots).map((s) => ({ label: SLOT_NAMES[s?.key] ?? s?.key ?? "", value: num(s?.wr), text: s?.m ? `${int(s.wr)} % · ${int(s.m)}` : "–", cls: "win" }));
  return h("section", { class: "panel", id: "coach-besttime" }, h("h3", { text: `Beste Spielzeit · ${sample.coach(num(b.matches))}` }), h("p", { class: "muted small", text: "Siegquote · Anzahl Matches" }),
    bars(days, { max: 100 }), h("h3", { class: "sub", text: "Tageszeit" }), bars(slots, { max: 100 }));
}

function deathmap(entry) {
  const points = list(entry.points).map((p) => ({ ...worldToImage(p, entry) ?? {}, overpeek: p.overpeek, traded: p.traded })).filter((p) => isNum(p.x));
  const map = heatmapBox(entry.minimap, entry.map ?? "", "deathmap-canvas");
  map.setLayers([
    { points: points.filter((p) => p.traded), color: KILL_COLOR, visible: true },
    { points: points.filter((p) => !p.traded), color: DEATH_COLOR, visible: true }]);
  return h("figure", { class: "heatmap", "data-map": entry.map ?? "" }, map.box,
    h("figcaption", { class: "row" }, h("strong", { text: entry.map ?? "" }),
      h("span", { class: "muted small", text: `${list(entry.points).length} Tode · ${points.filter((p) => p.overpeek).length} Overpeeks` })));
}

function sectionsPanels(o) {
  const s = o.sections;
  if (!s || typeof s !== "object") return [section("Auswertung", empty())];
  const sides = s.sides ?? {};
  const side = (label, x) => ({ label, value: num(x?.pct), text: `${int(num(x?.won))}/${int(num(x?.played))} · ${int(num(x?.pct))} %`, cls: "win" });
  const d = s.deaths ?? {};
  const out = [
    h("section", { class: "panel", id: "coach-sides" }, h("h3", { text: "Seiten" }),
      num(sides.atk?.played) + num(sides.def?.played) ? bars([side(SIDE_LABELS.atk, sides.atk), side(SIDE_LABELS.def, sides.def)], { max: 100 }) : empty()),
    h("section", { class: "panel", id: "coach-economy" }, h("h3", { text: "Kaufrunden" }),
      list(s.economy).some((e) => num(e.played)) ? table(["Runde", "Gewonnen", "Siegquote", "Kills"],
        list(s.economy).map((e) => [BUY_LABELS[e.key] ?? e.label, `${int(num(e.won))}/${int(num(e.played))}`, `${int(num(e.pct))} %`, int(num(e.kills))]), [1, 2, 3]) : empty()),
    h("section", { class: "panel", id: "coach-weapons" }, h("h3", { text: "Waffen" }),
      list(s.weapons).length ? bars(list(s.weapons).map((w) => ({ label: w.name ?? "–", value: num(w.kills), text: `${int(num(w.kills))} · ${int(num(w.pct))} %` }))) : empty()),
    h("section", { class: "panel", id: "coach-opening" }, h("h3", { text: "Eröffnungsduelle" }),
      h("div", { class: "stats" },
        stat("First Kills", int(num(s.opening?.fk))), stat("First Deaths", int(num(s.opening?.fd))),
        stat("Duelle gewonnen", `${int(num(s.opening?.duel_winrate))} %`), stat("Runden nach First Kill gewonnen", `${int(num(s.opening?.fk_winrate))} %`))),
    h("section", { class: "panel", id: "coach-deaths" }, h("h3", { text: "Tode" }),
      num(d.total) ? [
        h("div", { class: "stats" }, stat("Tode", int(num(d.total))), stat("Ungetradet", int(num(d.untraded))),
          stat("Durch Fähigkeiten", int(num(d.utility))), stat("Overpeeks", int(num(d.overpeek)))),
        list(d.weapons).length ? bars(list(d.weapons).map((w) => ({ label: w.name ?? "–", value: num(w.count), text: `${int(num(w.count))}×`, cls: "loss" }))) : null,
        d.most_common ? h("p", { class: "muted small", text: `Am häufigsten stirbst du durch: ${d.most_common}` }) : null,
      ] : empty()),
    h("section", { class: "panel", id: "coach-agents" }, h("h3", { text: "Agenten" }),
      list(s.agents).length ? table(["Agent", "Matches", "Siegquote", "Ø ACS"], list(s.agents).map((a) =>
        [h("span", { class: "row" }, picture(a.icon, "", "pic icon-s"), h("span", { text: a.name ?? "–" })), int(num(a.matches)), `${int(num(a.winrate))} %`, int(num(a.acs))]), [1, 2, 3]) : empty()),
    h("section", { class: "panel", id: "coach-maps" }, h("h3", { text: "Karten" }),
      list(s.maps).length ? table(["Karte", "Matches", "Siegquote", "Ø ACS"], list(s.maps).map((m) =>
        [m.name ?? "–", int(num(m.matches)), `${int(num(m.winrate))} %`, int(num(m.acs))]), [1, 2, 3]) : empty()),
  ];
  out.push(h("section", { class: "panel span-3", id: "coach-deathmaps" },
    h("div", { class: "view-head" }, h("h3", { text: "Wo du stirbst" }),
      h("div", { class: "legend" }, h("span", null, h("i", { class: "dot dot-death" }), "nicht getradet"), h("span", null, h("i", { class: "dot dot-kill" }), "getradet"))),
    list(s.deathmaps).length ? h("div", { class: "heatmaps" }, list(s.deathmaps).map(deathmap)) : empty("Keine Daten", "Noch keine Todespositionen gespeichert.")));
  return out;
}

function overviewPage(o) {
  const n = num(o.precision?.matches);
  return [
    lastMatchPanel(o),
    h("p", { class: "muted small gap-top sample-note", id: "coach-sample" },
      `Form, Präzision und Auswertung unten: ${sample.coach(n)} (von ${sample.stored(num(o.match_count))}). `,
      "Die Ansicht „Matches“ zählt dagegen die letzten 20 Ranked-Matches aus deinem Spind – deshalb können die Werte abweichen."),
    h("div", { class: "grid-3 gap-top" }, formPanel(o), sessionPanel(o), precisionPanel(o), bestTimePanel(o), ...sectionsPanels(o)),
  ];
}

function benchRow(key, metric) {
  const labels = { acs: "ACS", hs: "Kopfschuss", kast: "KAST", fd: "First Deaths", adr: "ADR" };
  const you = metric?.you;
  const bench = num(metric?.bench);
  const lower = key === "fd";
  const max = Math.max(bench * 1.6, isNum(you) ? you * 1.1 : 0, 1);
  const bar = h("div", { class: "bench-bar" });
  const fill = h("i", { class: metric?.ok ? "ok" : null });
  fill.style.width = `${isNum(you) ? Math.min(100, (you / max) * 100) : 0}%`;
  const mark = h("s");
  mark.style.left = `${Math.min(100, (bench / max) * 100)}%`;
  bar.append(fill, mark);
  const value = isNum(you) ? (Number.isInteger(you) ? int(you) : dec1(you)) : "–";
  return h("div", { class: "bench-row", "data-metric": key, title: lower ? "niedriger ist besser" : null },
    h("strong", { text: labels[key] ?? key }), bar,
    h("span", { class: "muted small", text: `${value} / ${Number.isInteger(bench) ? int(bench) : dec1(bench)}` }));
}

function guidePage(o) {
  const g = o.guide;
  if (!g || typeof g !== "object") return [empty("Noch kein Trainingsplan.", "Der Trainingsplan entsteht aus deinen gespeicherten Matches – spiel ein paar Runden und starte den Coach dann neu.")];
  const c = g.career ?? {};
  const trends = g.trends ?? {};
  const n = num(trends.labels);
  const labels = Array.from({ length: n }, (_, i) => String(i + 1));
  const trendChart = n ? chartBox("Trends der letzten Matches: ACS, KAST und First Deaths", (options) => {
    options.scales.y2 = { position: "right", min: 0, max: 100, ticks: { color: COLORS.muted }, grid: { display: false } };
    options.scales.x.title = { display: true, text: "Match (ältestes zuerst)", color: COLORS.muted };
    return { type: "line", data: { labels, datasets: [
      { label: "ACS", data: list(trends.acs), borderColor: COLORS.accent, backgroundColor: COLORS.accent, tension: 0.3, yAxisID: "y" },
      { label: "KAST %", data: list(trends.kast), borderColor: "#5FC77A", backgroundColor: "#5FC77A", tension: 0.3, yAxisID: "y2" },
      { label: "First Deaths %", data: list(trends.fd), borderColor: "#E8C93C", backgroundColor: "#E8C93C", tension: 0.3, yAxisID: "y2" },
    ] }, options };
  }, "chart-tall") : empty();
  const plan = h("ul", { class: "plan" }, list(g.plan).map((step, i) => h("li", null,
    h("label", null, h("input", { type: "checkbox", id: `plan-${i}` }), h("span", { class: "coach-text", text: decimalComma(step) })))));
  const mapLine = (m, label) => m ? h("div", { class: "fact" }, h("span", { class: "muted", text: label }),
    h("strong", { text: m.name ?? "–" }), h("span", { class: "small muted", text: `${int(num(m.winrate))} % Siegquote · ${int(num(m.matches))} Matches` })) : null;
  const cl = g.clutches ?? {};
  const os = g.opening_side ?? {};
  const pr = g.progress;
  return [
    h("section", { class: "panel", id: "guide-head" },
      h("h3", { text: `Dein Profil · ${sample.coach(num(c.matches))}` }),
      h("p", { class: "archetype coach-text", text: decimalComma(g.archetype ?? "") }),
      h("p", { class: "gap-top coach-text", text: decimalComma(g.coach_note ?? "") })),
    h("div", { class: "grid-3 gap-top" },
      h("section", { class: "panel span-2", id: "guide-levers" }, h("h3", { text: "Deine größten Hebel" }),
        h("div", { class: "stack" }, list(g.levers).map((l) => h("div", { class: "lever" },
          h("h4", { class: "coach-text", text: decimalComma(l.title ?? "") }), h("p", { class: "muted coach-text", text: decimalComma(l.why ?? "") }), h("p", { class: "coach-text", text: decimalComma(l.fix ?? "") }))))),
      h("section", { class: "panel", id: "guide-plan" }, h("h3", { text: "Trainingsplan" }), plan),
      h("section", { class: "panel", id: "guide-bench" },
        h("h3", { text: `Vergleich mit ${g.benchmark?.tier_name ?? "deinem Rang"}` }),
        h("div", { class: "stack" }, ["acs", "hs", "kast", "fd", "adr"].map((k) => benchRow(k, g.benchmark?.metrics?.[k]))),
        g.benchmark?.opportunity ? h("p", { class: "focus gap-top coach-text", text: decimalComma(g.benchmark.opportunity) } ) : null),
      h("section", { class: "panel span-2", id: "guide-trends" }, h("h3", { text: "Trends" }), trendChart),
      h("section", { class: "panel", id: "guide-career" }, h("h3", { text: "Karriere" }),
        kv([["Ø ACS", int(num(c.acs))], ["Ø KAST", pct(num(c.kast))], ["Ø ADR", int(num(c.adr))], ["Ø Kopfschuss", isNum(c.hs) ? pct(c.hs) : "–"],
          ["First-Death-Rate", pct(num(c.fd_rate))], ["Siegquote", `${int(num(c.winrate))} %`], ["Overpeek-Rate", pct(num(c.over_rate))],
          ["Duelle gewonnen", `${int(num(c.duel_wr))} %`], ["Trades", int(num(c.trades))], ["Aces", int(num(c.aces))], ["3K+", int(num(c.mk3plus))]]),
        h("p", { class: "muted small", text: sample.coach(num(c.matches)) })),
      h("section", { class: "panel", id: "guide-highlights" }, h("h3", { text: "Highlights" }),
        kv([["Bestes Match", `${int(num(g.highlights?.best?.acs))} ACS · ${g.highlights?.best?.kda ?? "–"}`],
          ["Schwächstes Match", `${int(num(g.highlights?.worst?.acs))} ACS · ${g.highlights?.worst?.kda ?? "–"}`],
          ["Konstanz", `${g.highlights?.consistency ?? "–"} (± ${int(num(g.highlights?.acs_std))} ACS)`]]),
        h("h3", { class: "sub", text: "Clutches" }),
        h("div", { class: "stats" }, stat("Gesamt", int(num(cl.total))), stat("1v1", int(num(cl.c1))), stat("1v2", int(num(cl.c2))), stat("1v3+", int(num(cl.c3))))),
      h("section", { class: "panel", id: "guide-progress" }, h("h3", { text: "Fortschritt" }),
        pr ? kv([["Letzte Matches", `${int(num(pr.last?.acs))} ACS · ${int(num(pr.last?.winrate))} % (${int(num(pr.last?.n))})`],
          ["Davor", `${int(num(pr.prev?.acs))} ACS · ${int(num(pr.prev?.winrate))} % (${int(num(pr.prev?.n))})`],
          ["Veränderung", `${signed(num(pr.dacs))} ACS · ${signed(num(pr.dwr))} Prozentpunkte Siegquote`]]) : empty("Noch zu wenige Matches.", "Ab sechs Matches siehst du hier deinen Fortschritt."),
        h("h3", { class: "sub", text: "Eröffnung nach Seite" }),
        table(["Seite", "First Kills", "First Deaths"], [[SIDE_LABELS.atk, int(num(os.atk?.fk)), int(num(os.atk?.fd))], [SIDE_LABELS.def, int(num(os.def?.fk)), int(num(os.def?.fd))]], [1, 2])),
      h("section", { class: "panel", id: "guide-maps" }, h("h3", { text: "Karten" }),
        g.map_best || g.map_worst ? h("div", { class: "stack" }, mapLine(g.map_best, "Beste Karte"), mapLine(g.map_worst, "Schwächste Karte"))
          : empty("Noch zu wenige Matches pro Karte."))),
  ];
}

export function render(root, state, sub) {
  const o = state.overview;
  const training = sub === "training";
  root.append(h("div", { class: "view-head" },
    h("div", null, h("h2", { text: "Coach" }),
      h("span", { class: "muted", text: [o.player?.riot_id, rankName(o.player?.rank_name), o.match_count != null ? sample.stored(num(o.match_count)) : null].filter(Boolean).join(" · ") })),
    h("nav", { class: "subtabs", "aria-label": "Coach-Bereiche" },
      h("a", { href: "#/coach", "aria-current": training ? null : "page", text: "Letztes Match" }),
      h("a", { href: "#/coach/training", "aria-current": training ? "page" : null, text: "Trainingsplan" }),
      h("a", { href: "#/matches/verlauf", text: "Alle Matches" }))));
  if (o.empty) {
    root.append(empty("Noch keine Matches gespeichert.", "Spiel ein paar Matches und starte den Coach dann neu."));
    return;
  }
  root.append(...(training ? guidePage(o) : overviewPage(o)));
}
