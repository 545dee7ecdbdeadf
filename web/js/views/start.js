// Start: region, the two big actions, the live progress of the export, the coach's state,
// the update banner and the demo hint.

import { call } from "../../bridge.js";
import { h, clear } from "../dom.js";
import { state, subscribe } from "../state.js";
import { regions, setRegion, runExport, runCoach } from "../actions.js";
import { isHttpsLink, int } from "../format.js";
import { errorBox } from "../errors.js";
import { offlineOffer } from "../accounts.js";

const REGION_NAMES = { eu: "Europa (eu)", na: "Nordamerika (na)", ap: "Asien-Pazifik (ap)",
  kr: "Korea (kr)", latam: "Lateinamerika (latam)", br: "Brasilien (br)" };

let els = null;
let ticker = 0;

const seconds = (ms) => `${(ms / 1000).toLocaleString("de-DE", { minimumFractionDigits: 1, maximumFractionDigits: 1 })} s`;

// The program's progress texts (kept as they are for its console) as the page names the steps.
const STEP_LABELS = [
  [/^Lese lokale Client-Daten/, "Verbindung zum Riot Client"],
  [/^Lese Riot-Benutzername/, "Riot ID lesen"],
  [/^Hole aktuelle Client-Version/, "Spielversion prüfen"],
  [/^Frage Inventar/, "Inventar abfragen"],
  [/^Lade Rarit/, "Seltenheitsstufen laden"],
  [/^Lade Basis-Skin-Daten/, "Skin-Daten laden"],
  [/^Gleiche Item-IDs/, "Namen, Bilder und Preise zuordnen"],
  [/^Lese Rang/, "Rang, Level und Guthaben lesen"],
  [/^Suche Leaderboard/, "Platz im Leaderboard suchen"],
  [/^Lese Battle-Pass/, "Battle-Pass-Fortschritt lesen"],
  [/^Lese aktuelles Setup/, "Ausgerüstete Skins lesen"],
  [/^Lese aktuellen Shop/, "Shop lesen"],
  [/^Berechne Sammlungs/, "Sammlungsfortschritt berechnen"],
  [/^Werte die letzten (\d+) Ranked-Matches aus/, (m) => `Letzte ${m[1]} Ranked-Matches auswerten`],
  [/^Vergleiche mit/, "Mit deinem letzten Check vergleichen"],
  [/^Bereite Bilder vor/, "Bilder vorbereiten"],
];
export function stepLabel(text) {
  const t = String(text ?? "");
  const images = /^Lade (\d+) neue Bilder/.exec(t);
  if (images) return `${int(Number(images[1]))} neue Bilder herunterladen`;
  for (const [pattern, label] of STEP_LABELS) {
    const m = pattern.exec(t);
    if (m) return typeof label === "function" ? label(m) : label;
  }
  return t.replace(/\.\.\.$|…$/, "");
}

// A button keeps the width of its widest text while its label changes ("Lädt…").
function keepWidth(button) {
  if (!button.isConnected || button.offsetWidth === 0) return;
  const w = button.offsetWidth;
  if (w > parseFloat(button.style.minWidth || "0")) button.style.minWidth = `${w}px`;
}

export function render(root) {
  const select = h("select", { id: "region", "aria-label": "Region" },
    h("option", { value: "", text: "Region wählen…", disabled: true }),
    regions().map((r) => h("option", { value: r, text: REGION_NAMES[r] })));
  select.value = state.region;
  select.addEventListener("change", () => {
    setRegion(select.value);
    update("region-choice");
  });
  const exportButton = h("button", { id: "start-export", class: "primary big", type: "button", text: "Spind laden" });
  exportButton.addEventListener("click", runExport);
  const coachButton = h("button", { id: "start-coach", class: "big", type: "button", text: "Coach starten" });
  coachButton.addEventListener("click", runCoach);

  els = {
    banners: h("div", { id: "banners" }),
    exportButton, coachButton, select,
    regionHint: h("p", { class: "small region-hint", id: "region-hint", role: "status" }),
    steps: h("ol", { id: "progress", class: "steps", "aria-live": "polite" }),
    elapsed: h("span", { class: "elapsed", id: "elapsed" }),
    exportState: h("div", { id: "export-state", role: "status" }),
    coachState: h("div", { id: "coach-state", role: "status" }),
  };

  root.append(
    els.banners,
    h("div", { class: "start-hero" },
      h("div", { class: "panel" },
        h("h2", null, "Dein Spind. ", h("em", { text: "Dein Wert." }), " Dein Coach."),
        h("p", { class: "muted", text: "Valorant Zelvo liest dein Inventar aus dem laufenden Riot Client, schätzt seinen Wert in VP und zeigt dir Profil, Shop und Matches. Der Coach wertet deine letzten Spiele aus und sagt dir, woran du arbeiten solltest." }),
        h("div", { class: "start-actions" },
          h("label", { class: "field" }, "Region", select),
          exportButton, coachButton),
        els.regionHint,
        h("p", { class: "muted small", text: "Deine Anmeldedaten bleiben im Riot Client – Valorant Zelvo fragt nie nach deinem Passwort." })),
      h("div", { class: "panel" },
        h("div", { class: "row" }, h("h3", { text: "Fortschritt" }), els.elapsed),
        els.steps, els.exportState,
        h("h3", { class: "coach-head", text: "Coach" }),
        els.coachState)),
  );
  update("all");
}

function renderBanners() {
  clear(els.banners);
  const update = state.update;
  if (update?.update_available) {
    let button = null;
    if (isHttpsLink(update.download_url)) {
      button = h("button", { type: "button", class: "primary", text: "Herunterladen" });
      button.addEventListener("click", () => call("open_link", update.download_url));
    }
    els.banners.append(h("div", { class: "banner banner-update", id: "update-banner", role: "status" },
      h("div", null,
        h("strong", { text: `Neue Version ${update.latest_version} verfügbar` }),
        h("span", { class: "muted", text: ` – du hast ${update.current_version}.` }),
        update.notes ? h("p", { class: "small", text: update.notes }) : null),
      button));
  }
  if (state.demo) {
    els.banners.append(h("div", { class: "banner banner-demo", id: "demo-banner", role: "note" },
      h("div", null,
        h("strong", { text: "Demo-Modus: " }),
        "Du siehst eine Beispielwelt, nicht dein echtes Konto. Starte Valorant Zelvo (nicht die Demo) bei laufendem Riot Client, um deinen eigenen Spind zu sehen.")));
  }
}

function renderSteps() {
  const ex = state.export;
  const items = ex.steps.map((step, i) => {
    const next = ex.steps[i + 1];
    const end = next ? next.at : (ex.running ? null : ex.endedAt);
    const li = h("li", null, h("span", { text: stepLabel(step.text) }), h("span", { class: "t", text: end ? seconds(end - step.at) : "" }));
    if (!next && ex.running) li.classList.add("current");
    if (!next && !ex.running && ex.error) li.classList.add("failed");
    return li;
  });
  els.steps.replaceChildren(...items);
}

function renderExportState() {
  const ex = state.export;
  clear(els.exportState);
  keepWidth(els.exportButton);
  els.exportButton.disabled = ex.running || state.connection !== "open";
  els.exportButton.textContent = ex.running ? "Lädt…" : (state.snapshot ? "Spind neu laden" : "Spind laden");
  keepWidth(els.exportButton);
  if (ex.error) {
    els.exportState.append(errorBox(ex.error, "export-error"));
    const offer = offlineOffer(ex.error);
    if (offer) els.exportState.append(offer);
  } else if (!ex.running && state.snapshot && state.source === "live" && ex.endedAt) {
    els.exportState.append(h("p", { class: "muted", text: `Fertig in ${seconds(ex.endedAt - ex.startedAt)}.` }),
      h("a", { class: "button", href: "#/spind", text: "Zum Spind" }));
  } else if (!ex.running && ex.steps.length === 0) {
    els.exportState.append(h("p", { class: "muted", text: "Noch nichts geladen. Klick auf „Spind laden“ – das dauert meist ein paar Sekunden." }));
  }
}

function renderElapsed() {
  const ex = state.export;
  if (!ex.startedAt) { els.elapsed.textContent = ""; return; }
  const end = ex.running ? performance.now() : ex.endedAt;
  els.elapsed.textContent = seconds(end - ex.startedAt);
}

function renderCoachState() {
  const co = state.coach;
  clear(els.coachState);
  keepWidth(els.coachButton);
  els.coachButton.disabled = co.running || state.connection !== "open";
  els.coachButton.textContent = co.running ? "Coach lädt…" : (state.overview ? "Coach aktualisieren" : "Coach starten");
  keepWidth(els.coachButton);
  if (co.running) {
    els.coachState.append(h("ol", { class: "steps" }, h("li", { class: "current" }, h("span", { text: "Deine letzten Matches laden und auswerten" }), h("span"))));
  } else if (co.error) {
    els.coachState.append(errorBox(co.error, "coach-error"));
    const offer = offlineOffer(co.error, "coach-offline-offer");
    if (offer) els.coachState.append(offer);
  } else if (state.overview) {
    const o = state.overview;
    const text = o.empty ? "Noch keine Matches gespeichert – spiel ein paar Runden und schau dann wieder vorbei."
      : `${int(o.match_count)} ${o.match_count === 1 ? "Match" : "Matches"} gespeichert, davon ${int(o.new)} neu.`;
    els.coachState.append(h("p", { class: "muted", text }), h("a", { class: "button", href: "#/coach", text: "Zum Coach" }));
  } else {
    els.coachState.append(h("p", { class: "muted", text: "Der Coach analysiert deine letzten Matches: Stärken, Schwächen und ein Trainingsplan." }));
  }
}

function renderRegion() {
  els.select.value = state.region;
  const ex = state.export;
  const needs = !state.region && (ex.needsRegion || state.coach.needsRegion);
  els.regionHint.classList.toggle("bad", needs);
  if (needs) els.regionHint.textContent = "Wähle zuerst die Region deines Kontos.";
  else if (state.regionFromClient && state.region === state.regionFromClient) els.regionHint.textContent = "Region aus deinem laufenden Riot Client übernommen.";
  else els.regionHint.textContent = "";
}

function update(part) {
  if (!els || !els.steps.isConnected) return;
  if (part === "all" || part === "region" || part === "region-choice" || part === "export" || part === "coach") renderRegion();
  if (part === "all" || part === "update") renderBanners();
  if (part === "all" || part === "export" || part === "export-step") { renderSteps(); renderElapsed(); }
  if (part === "all" || part === "export" || part === "snapshot" || part === "connection") renderExportState();
  if (part === "all" || part === "coach" || part === "overview" || part === "connection") renderCoachState();
  clearInterval(ticker);
  if (state.export.running) ticker = setInterval(renderElapsed, 100);
}

export function init() {
  subscribe(update);
}
