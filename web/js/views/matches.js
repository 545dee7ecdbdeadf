// Matches: the statistics of the last competitive matches as figures, bars, heat grids, the
// hit-zone figure and the heatmaps over each map.

import { h, empty, section, svg, picture } from "../dom.js";
import { int, dec1, num, pct, ratio, duration, isoDate, isEmptyRecord, WEEKDAYS, WEEKDAY_NAMES, sample, BUY_LABELS, SIDE_LABELS, queueName, signed } from "../format.js";
import { stat, bars, table } from "../widgets.js";
import { heatmapBox, KILL_COLOR, DEATH_COLOR } from "../heatmap.js";
import { state as appState, subscribe } from "../state.js";
import { runHistory, loadMatch, closeMatch, runCoach } from "../actions.js";
import { missingSnapshot } from "../loaders.js";
import { errorBox } from "../errors.js";
import { matchEvaluation } from "./coach.js";

const entries = (obj) => (obj && typeof obj === "object" && !Array.isArray(obj) ? Object.entries(obj) : []);
const byCount = (obj) => entries(obj).filter(([, v]) => num(v) > 0).sort((a, b) => num(b[1]) - num(a[1]));

function summary(m) {
  const games = num(m.matches_analyzed);
  const hits = num(m.headshots) + num(m.bodyshots) + num(m.legshots);
  const deaths = num(m.deaths);
  return h("section", { class: "panel", id: "match-summary" }, h("h3", { text: `Überblick · ${sample.ranked(games)}` }),
    h("div", { class: "stats" },
      stat("Matches", int(games)),
      stat("Siege / Niederlagen", `${int(num(m.wins))} / ${int(num(m.losses))}`),
      stat("Siegquote", ratio(m.wins, num(m.wins) + num(m.losses))),
      stat("K / D / A", `${int(num(m.kills))} / ${int(deaths)} / ${int(num(m.assists))}`),
      stat("K/D", deaths > 0 ? dec1(num(m.kills) / deaths) : "–"),
      stat("Ø ACS", num(m.acs_total_rounds) > 0 ? int(Math.round(num(m.acs_total_score) / m.acs_total_rounds)) : "–"),
      stat("Kopfschuss", ratio(m.headshots, hits, 1)),
      stat("Aces", int(num(m.ace_count))),
      stat("Top-Fragger", `${int(num(m.top_fragger_matches))}×`),
      stat("Spielzeit", duration(m.total_playtime_seconds))));
}

function streaks(m) {
  const facts = [
    ["Längste Siegesserie", `${int(num(m.longest_win_streak))} Siege`],
    ["Längste Niederlagenserie", `${int(num(m.longest_loss_streak))} Niederlagen`],
    m.max_agent_streak_name ? ["Agenten-Serie", `${int(num(m.max_agent_streak))}× ${m.max_agent_streak_name}`] : null,
    m.fastest_win_seconds != null ? ["Schnellster Sieg", `${duration(m.fastest_win_seconds)}${m.fastest_win_map ? " auf " + m.fastest_win_map : ""}`] : null,
    m.longest_match_seconds != null ? ["Längstes Match", `${duration(m.longest_match_seconds)}${m.longest_match_map ? " auf " + m.longest_match_map : ""}${m.longest_match_score ? " · " + m.longest_match_score : ""}${m.longest_match_won === true ? " (Sieg)" : m.longest_match_won === false ? " (Niederlage)" : ""}`] : null,
    num(m.best_match_kills) > 0 ? ["Meiste Kills", `${int(m.best_match_kills)}${m.best_match_kills_map ? " auf " + m.best_match_kills_map : ""}`] : null,
    num(m.comeback_wins) > 0 ? ["Comebacks", `${int(m.comeback_wins)} (größtes: ${int(num(m.biggest_comeback_deficit))} Runden zurück${m.biggest_comeback_map ? ", " + m.biggest_comeback_map : ""})`] : null,
    ["Klare Siege / Niederlagen", `${int(num(m.blowout_wins))} / ${int(num(m.blowout_losses))}`],
    ["Verlängerungen", int(num(m.overtime_matches))],
    m.busiest_day_date ? ["Aktivster Tag", `${isoDate(m.busiest_day_date)} · ${int(num(m.busiest_day_count))} Matches`] : null,
    m.longest_gap_before ? ["Längste Pause", `${dec1(num(m.longest_gap_days))} Tage (${m.longest_gap_before} – ${m.longest_gap_after})`] : null,
    ["Erstes Match des Tages", `${int(num(m.first_match_wins))} gewonnen, ${int(num(m.first_match_losses))} verloren`],
    num(m.possible_early_leaves) > 0 ? ["Früh verlassen?", `${int(m.possible_early_leaves)} Matches`] : null,
  ].filter(Boolean);
  return h("section", { class: "panel span-2", id: "match-facts" }, h("h3", { text: "Ergebnisse und Serien" }),
    h("div", { class: "facts" }, facts.map(([k, v]) => h("div", { class: "fact" }, h("span", { class: "muted", text: k }), h("strong", { text: v })))));
}

function agentsPanel(m) {
  const list = byCount(m.agent_counts);
  const roles = byCount(m.role_counts);
  return h("section", { class: "panel", id: "match-agents" }, h("h3", { text: "Agenten" }),
    list.length ? bars(list.map(([name, n]) => ({ label: name, value: n, icon: m.agent_icons?.[name], text: `${int(n)}×` }))) : empty(),
    roles.length ? h("h3", { class: "sub", text: "Rollen" }) : null,
    roles.length ? bars(roles.map(([name, n]) => ({ label: name, value: n, text: `${int(n)}×`, cls: "muted-fill" }))) : null);
}

function mapsPanel(m) {
  const list = entries(m.map_stats).map(([name, s]) => [name, num(s?.wins), num(s?.losses)])
    .sort((a, b) => b[1] + b[2] - (a[1] + a[2]));
  const max = Math.max(1, ...list.map(([, w, l]) => w + l));
  return h("section", { class: "panel", id: "match-maps" }, h("h3", { text: "Karten" }),
    list.length ? bars(list.map(([name, w, l]) => ({ label: name, value: w + l,
      parts: [{ value: w, cls: "win" }, { value: l, cls: "loss" }], text: `${w}–${l} · ${ratio(w, w + l)}` })), { max }) : empty(),
    h("p", { class: "legend" }, h("span", null, h("i", { class: "dot dot-kill" }), "Siege"), h("span", null, h("i", { class: "dot dot-death" }), "Niederlagen")));
}

function weaponsPanel(m) {
  const list = byCount(m.weapon_kill_counts).slice(0, 8);
  const kinds = [["Waffe", m.weapon_kills], ["Fähigkeit", m.ability_kills], ["Nahkampf", m.melee_kills]];
  return h("section", { class: "panel", id: "match-weapons" }, h("h3", { text: "Waffen" }),
    list.length ? bars(list.map(([name, n]) => ({ label: name, value: n, text: `${int(n)} Kills` }))) : empty(),
    h("p", { class: "muted small", text: "Kills nach Art: " + kinds.map(([k, v]) => `${k} ${int(num(v))}`).join(" · ") }));
}

function heatStrip(counts, labels, cls) {
  const values = labels.map((_, i) => num(counts?.[String(i)]));
  const max = Math.max(1, ...values);
  const grid = h("div", { class: "heatgrid " + cls });
  values.forEach((v, i) => {
    const cell = h("div", { class: "heatcell", title: `${labels[i]}: ${v} Matches`, text: v > 0 ? String(v) : "" });
    cell.style.setProperty("--a", String(0.06 + 0.9 * (v / max)));
    grid.append(cell);
  });
  return grid;
}

function timesPanel(m) {
  const hours = Array.from({ length: 24 }, (_, i) => `${i} Uhr`);
  const we = num(m.weekend_matches);
  const wd = num(m.weekday_matches);
  return h("section", { class: "panel span-2", id: "match-times" }, h("h3", { text: "Wann du spielst" }),
    heatStrip(m.hour_counts, hours, "hours"),
    h("div", { class: "heatlabels" }, hours.map((_, i) => h("span", { text: i % 3 === 0 ? String(i) : "" }))),
    h("div", { class: "grid-2 gap-top" },
      h("div", null,
        heatStrip(m.weekday_counts, WEEKDAY_NAMES, "week"),
        h("div", { class: "heatlabels week" }, WEEKDAYS.map((d) => h("span", { text: d })))),
      h("div", { class: "stats" },
        stat(`Siege wochentags · ${int(wd)} Matches`, ratio(m.weekday_wins, wd)),
        stat(`Siege am Wochenende · ${int(we)} Matches`, ratio(m.weekend_wins, we)))));
}

function sideCounts(points) {
  const out = { attack: { kills: 0, deaths: 0 }, defense: { kills: 0, deaths: 0 } };
  for (const [, map] of entries(points)) {
    for (const k of Array.isArray(map?.kills) ? map.kills : []) if (out[k.side]) out[k.side].kills++;
    for (const d of Array.isArray(map?.deaths) ? map.deaths : []) if (out[d.side]) out[d.side].deaths++;
  }
  return out;
}

function duelsPanel(m) {
  const sides = sideCounts(m.heatmap_points);
  const rounds = num(m.rounds_with_death_data);
  const reaction = num(m.reaction_time_count) > 0 ? num(m.reaction_time_total_ms) / m.reaction_time_count / 1000 : null;
  const death = num(m.death_rounds_count) > 0 ? num(m.death_time_total_ms) / m.death_rounds_count / 1000 : null;
  const sideRow = (label, s) => [label, int(s.kills), int(s.deaths), s.deaths > 0 ? dec1(s.kills / s.deaths) : "–"];
  return h("section", { class: "panel", id: "match-duels" }, h("h3", { text: "Eröffnung und Seiten" }),
    h("div", { class: "stats" },
      stat("First Kills", int(num(m.opening_kills))),
      stat("First Deaths", int(num(m.first_death_rounds))),
      stat("First-Death-Rate", ratio(m.first_death_rounds, rounds, 1)),
      stat("Erster Kill nach", reaction === null ? "–" : `${dec1(reaction)} s`),
      stat("Tod nach", death === null ? "–" : `${dec1(death)} s`),
      stat("Spike gelegt / entschärft", `${int(entries(m.plant_site_counts).reduce((s, [, v]) => s + num(v), 0))} / ${int(num(m.defuses))}`)),
    table(["Seite", "Kills", "Tode", "K/D"], [sideRow(SIDE_LABELS.attack, sides.attack), sideRow(SIDE_LABELS.defense, sides.defense)], [1, 2, 3]));
}

function hitZonesPanel(m) {
  const zones = [["Kopf", num(m.headshots)], ["Körper", num(m.bodyshots)], ["Beine", num(m.legshots)]];
  const total = zones.reduce((s, [, v]) => s + v, 0);
  if (total === 0) return section("Trefferzonen", empty());
  const share = zones.map(([, v]) => v / total);
  const zone = (el, i) => { el.style.setProperty("--a", String(0.15 + 0.8 * share[i])); return el; };
  const figure = svg("svg", { viewBox: "0 0 60 120", role: "img", "aria-label": "Trefferzonen" },
    zone(svg("circle", { class: "zone", cx: 30, cy: 13, r: 10 }), 0),
    zone(svg("rect", { class: "zone", x: 15, y: 26, width: 30, height: 42, rx: 6 }), 1),
    zone(svg("rect", { class: "zone", x: 17, y: 70, width: 11, height: 46, rx: 4 }), 2),
    zone(svg("rect", { class: "zone", x: 32, y: 70, width: 11, height: 46, rx: 4 }), 2));
  return h("section", { class: "panel", id: "match-hits" }, h("h3", { text: "Trefferzonen" }),
    h("div", { class: "body-figure" }, figure,
      h("div", { class: "stats" }, zones.map(([name, v], i) => stat(name, pct(share[i] * 100))))),
    h("p", { class: "muted small", text: `${int(total)} Treffer insgesamt` }));
}

function buyPanel(m) {
  const rows = [[BUY_LABELS.eco, m.eco_rounds], [BUY_LABELS.force, m.semi_buy_rounds], [BUY_LABELS.full, m.full_buy_rounds]];
  const total = rows.reduce((s, [, v]) => s + num(v), 0);
  return h("section", { class: "panel", id: "match-buys" }, h("h3", { text: "Kaufrunden" }),
    total ? bars(rows.map(([label, v]) => ({ label, value: num(v), text: `${int(num(v))} · ${ratio(v, total)}` }))) : empty(),
    total ? h("p", { class: "muted small", text: "Ausrüstungswert: Sparrunde unter 2.000, Teilkauf bis 3.899, Vollkauf ab 3.900 Credits." }) : null);
}

function playersPanel(m) {
  const list = Array.isArray(m.recurring_players) ? m.recurring_players : [];
  return h("section", { class: "panel", id: "match-players" }, h("h3", { text: "Wiederkehrende Spieler" }),
    list.length ? table(["Spieler", "Mit dir", "Gegen dich", "Gesamt"],
      list.map((p) => [p.name ?? "Unbekannt", int(num(p.together)), int(num(p.against)), int(num(p.total))]), [1, 2, 3])
      : empty("Keine Daten", "Niemand ist dir zweimal begegnet."));
}

function heatmapsPanel(m) {
  const maps = entries(m.heatmap_points).filter(([, p]) => (p?.kills?.length ?? 0) + (p?.deaths?.length ?? 0) > 0);
  const panel = h("section", { class: "panel span-3", id: "match-heatmaps" });
  let mode = "both";
  const boxes = [];
  const toggle = h("div", { class: "segmented", role: "group", "aria-label": "Punkte zeigen" });
  const modes = [["both", "Beides"], ["kills", "Kills"], ["deaths", "Tode"]];
  const buttons = modes.map(([key, label]) => {
    const b = h("button", { type: "button", "aria-pressed": String(key === mode), "data-mode": key, text: label });
    b.addEventListener("click", () => {
      mode = key;
      for (const other of buttons) other.setAttribute("aria-pressed", String(other === b));
      for (const x of boxes) x.update();
    });
    return b;
  });
  toggle.append(...buttons);
  panel.append(h("div", { class: "view-head" }, h("h3", { text: "Heatmaps" }),
    h("div", { class: "legend" }, h("span", null, h("i", { class: "dot dot-kill" }), "Kills"),
      h("span", null, h("i", { class: "dot dot-death" }), "Tode"), toggle)));
  if (!maps.length) { panel.append(empty("Keine Daten", "Für deine letzten Matches gibt es keine Positionsdaten.")); return panel; }
  const grid = h("div", { class: "heatmaps" });
  for (const [name, points] of maps) {
    const kills = Array.isArray(points.kills) ? points.kills : [];
    const deaths = Array.isArray(points.deaths) ? points.deaths : [];
    const map = heatmapBox(m.heatmap_map_images?.[name], name);
    map.box.setAttribute("data-map", name);
    const update = () => map.setLayers([
      { points: kills, color: KILL_COLOR, visible: mode !== "deaths" },
      { points: deaths, color: DEATH_COLOR, visible: mode !== "kills" }]);
    boxes.push({ update });
    grid.append(h("figure", { class: "heatmap" }, map.box,
      h("figcaption", { class: "row" }, h("strong", { text: name }), h("span", { class: "muted small", text: `${kills.length} Kills · ${deaths.length} Tode` }))));
    update();
  }
  if (m.roam_index != null) panel.append(h("p", { class: "muted small", text: `Bewegungsradius: Deine Kills streuen im Mittel ${dec1(num(m.roam_index) * 100)} % der Kartenbreite um ihren Schwerpunkt (${int(num(m.roam_sample))} Kills).` }));
  panel.append(grid);
  return panel;
}

function head(sub, note) {
  const list = sub === "verlauf";
  return h("div", { class: "view-head" },
    h("div", null, h("h2", { text: "Matches" }), note ? h("span", { class: "muted", text: note }) : null),
    h("nav", { class: "subtabs", "aria-label": "Matches-Bereiche" },
      h("a", { href: "#/matches", "aria-current": list ? null : "page", text: "Statistik" }),
      h("a", { href: "#/matches/verlauf", "aria-current": list ? "page" : null, text: "Match-Verlauf" })));
}

export function render(root, state, sub) {
  if (sub === "verlauf") { renderHistory(root); return; }
  if (!state.snapshot) {
    root.append(head(sub, "Die Statistik kommt aus deinem Spind."), missingSnapshot());
    return;
  }
  const m = state.snapshot.profile?.match_stats;
  root.append(head(sub, isEmptyRecord(m) ? "" : `Statistik: ${sample.ranked(num(m.matches_analyzed))} aus deinem Spind`));
  if (isEmptyRecord(m) || num(m.matches_analyzed) === 0) {
    root.append(empty("Keine Daten", "Es wurden keine Ranked-Matches gefunden. Spiel ein paar Ranked-Runden und lade deinen Spind neu."));
    return;
  }
  root.append(h("div", { class: "grid-3" },
    summary(m), streaks(m),
    agentsPanel(m), mapsPanel(m), weaponsPanel(m),
    timesPanel(m), duelsPanel(m),
    hitZonesPanel(m), buyPanel(m), playersPanel(m),
    heatmapsPanel(m)));
}

// --- The match list: every stored match, and any one of them evaluated as the coach does ----

let historyRoot = null;
let returnFocusTo = null;

function rrText(rr) {
  return typeof rr === "number" && Number.isFinite(rr) ? `${signed(rr)} RR` : "–";
}

function matchRow(m) {
  // Deathmatch is every player for themselves in one round: neither a round score nor a combat
  // score per round says anything there.
  const freeForAll = m.queue === "deathmatch";
  const score = !freeForAll && Array.isArray(m.score) && m.score.length === 2 ? `${m.score[0]}:${m.score[1]}` : "–";
  const button = h("button", { type: "button", class: "match-row " + (m.won ? "win" : "loss"), "data-match": m.match_id,
    "aria-label": `${m.date || "Datum unbekannt"}, ${queueName(m.queue)}, ${m.map || "Unbekannte Karte"}, ${m.agent || "Agent unbekannt"}, ${m.won ? "Sieg" : "Niederlage"} ${score} – Auswertung öffnen` },
    h("span", { class: "mr-date", text: m.date || "–" }),
    h("span", { class: "mr-queue", text: queueName(m.queue) }),
    h("span", { class: "mr-map" }, picture(m.map_icon, "", "pic map-thumb", "kein Bild"), h("span", { text: m.map || "Unbekannt" })),
    h("span", { class: "mr-agent" }, picture(m.agent_icon, "", "pic icon-s"), h("span", { text: m.agent || "–" })),
    h("span", { class: "mr-result" }, h("span", { class: "result-tag " + (m.won ? "win" : "loss"), text: m.won ? "Sieg" : "Niederlage" }), h("strong", { text: score })),
    h("span", { class: "mr-kda num", text: `${int(num(m.kills))} / ${int(num(m.deaths))} / ${int(num(m.assists))}` }),
    h("span", { class: "mr-acs num", text: freeForAll ? "–" : int(num(m.acs)) }),
    h("span", { class: "mr-rr num" + (num(m.rr_change) > 0 ? " up" : num(m.rr_change) < 0 ? " down" : ""), text: rrText(m.rr_change) }));
  button.addEventListener("click", () => {
    returnFocusTo = m.match_id;
    loadMatch(m.match_id);
  });
  return h("li", null, button);
}

function historyList(body) {
  const hs = appState.history;
  const list = hs.list;
  if (hs.error) {
    const retry = h("button", { type: "button", class: "primary", id: "history-retry", text: "Erneut versuchen" });
    retry.addEventListener("click", runHistory);
    body.append(errorBox(hs.error, "history-error"), retry);
    return;
  }
  if (!list) {
    body.append(empty("Die Match-Liste wird geladen…", "Sie kommt aus deinem Match-Speicher auf diesem PC."));
    return;
  }
  const matches = list.matches;
  if (matches.length === 0) {
    const start = h("button", { type: "button", class: "primary", id: "history-coach", text: appState.coach.running ? "Coach lädt…" : "Coach starten" });
    start.disabled = appState.coach.running || appState.connection !== "open";
    start.addEventListener("click", runCoach);
    body.append(empty("Noch keine Matches gespeichert.", "Der Coach speichert deine letzten Matches. Danach stehen sie hier – auch ohne laufenden Riot Client."),
      h("div", { class: "center" }, start));
    return;
  }
  const queues = Array.isArray(list.queues) ? list.queues : [];
  if (hs.queue && !queues.includes(hs.queue)) hs.queue = "";
  const filter = h("select", { id: "history-queue", "aria-label": "Modus" },
    h("option", { value: "", text: `Alle Modi (${int(matches.length)})` }),
    queues.map((q) => h("option", { value: q, text: `${queueName(q)} (${int(matches.filter((m) => m.queue === q).length)})` })));
  filter.value = hs.queue;
  filter.addEventListener("change", () => { hs.queue = filter.value; drawHistory(body); });
  const shown = hs.queue ? matches.filter((m) => m.queue === hs.queue) : matches;
  const refresh = h("button", { type: "button", id: "history-refresh", text: hs.running ? "Lädt…" : "Liste neu laden" });
  refresh.disabled = hs.running;
  refresh.addEventListener("click", runHistory);
  const who = list.live ? (list.riot_id ? `Konto ${list.riot_id} aus dem laufenden Riot Client.` : "Konto aus dem laufenden Riot Client.")
    : "Ohne laufenden Riot Client: gezeigt wird das Konto, das zuletzt auf diesem PC gespielt hat.";
  body.append(
    h("div", { class: "filters" },
      h("label", { class: "field" }, "Modus", filter), refresh,
      h("span", { class: "result-count", id: "history-count", text: hs.queue ? `${int(shown.length)} von ${sample.stored(matches.length)}` : sample.stored(matches.length) })),
    h("p", { class: "muted small", text: `${who} RR-Änderungen gibt es nur für Ranked-Matches und nur bei laufendem Riot Client.` }),
    h("div", { class: "match-head", "aria-hidden": "true" },
      ["Datum", "Modus", "Karte", "Agent", "Ergebnis", "K / D / A", "ACS", "RR"].map((t, i) => h("span", { class: i >= 5 ? "num" : null, text: t }))),
    h("ol", { class: "match-list", id: "history-list" }, shown.map(matchRow)));
}

function historyDetail(body, focus) {
  const hs = appState.history;
  const back = h("button", { type: "button", class: "back", id: "history-back", text: "← Zurück zur Liste" });
  back.addEventListener("click", () => {
    closeMatch();
    const row = historyRoot?.querySelector(`.match-row[data-match="${CSS.escape(returnFocusTo ?? "")}"]`);
    row?.focus();
  });
  body.append(h("div", { class: "row gap-bottom" }, back));
  if (hs.matchLoading) { body.append(empty("Das Match wird ausgewertet…")); return; }
  if (hs.matchError) { body.append(errorBox(hs.matchError, "history-match-error")); return; }
  const r = hs.match;
  if (!r) return;
  const title = h("h3", { id: "history-title", tabindex: "-1", text: `${r.date || "Match"} · ${queueName(r.queue)} · ${r.match?.map || "Unbekannte Karte"}` });
  body.append(h("section", { class: "panel match-detail-head" },
    picture(r.map_icon, "", "pic map-banner", "Kein Kartenbild"),
    h("div", null, title, h("p", { class: "muted small", text: "Ausgewertet wie das letzte Match im Coach – nur dieses Match." }))),
    matchEvaluation(r.match, { title: "Dieses Match", prefix: "history" }));
  if (focus) title.focus({ preventScroll: false });
}

function drawHistory(body, part = "") {
  body.replaceChildren();
  if (appState.history.chosen) historyDetail(body, part === "history-match");
  else historyList(body);
}

function renderHistory(root) {
  historyRoot = root;
  const body = h("div", { id: "history" });
  root.append(head("verlauf", "Alle gespeicherten Matches, neuestes zuerst – auch ohne Riot Client."), body);
  drawHistory(body);
  if (!appState.history.list && !appState.history.running && !appState.history.error && appState.connection === "open") runHistory();
}

subscribe((part) => {
  if (!historyRoot?.isConnected) return;
  const body = historyRoot.querySelector("#history");
  if (!body) return;
  if (part === "history" || part === "history-match") drawHistory(body, part);
  // The bridge opened after the view was drawn: now the list can be asked for.
  if (part === "connection" && appState.connection === "open" && !appState.history.list && !appState.history.running) runHistory();
  if (part === "coach" && !appState.history.chosen && appState.history.list?.matches?.length === 0) drawHistory(body);
});
