// Start: region, the two big actions, the live progress of the export, the coach's state,
// the update banner and the demo hint.

import { call } from "../../bridge.js";
import { h, clear } from "../dom.js";
import { state, subscribe } from "../state.js";
import { regions, setRegion, runExport, runCoach } from "../actions.js";
import { isHttpsLink } from "../format.js";
import { offlineOffer } from "../accounts.js";

const REGION_NAMES = { eu: "Europa (eu)", na: "Nordamerika (na)", ap: "Asien-Pazifik (ap)",
  kr: "Korea (kr)", latam: "Lateinamerika (latam)", br: "Brasilien (br)" };

let els = null;
let ticker = 0;

const seconds = (ms) => `${(ms / 1000).toLocaleString("de-DE", { minimumFractionDigits: 1, maximumFractionDigits: 1 })} s`;

// Plain words for the player, with what to do next.
function adviceFor(error) {
  if (/lockfile|Riot Client|nicht gestartet|anmelden/i.test(error)) {
    return "Starte den Riot Client und melde dich an, dann versuch es noch einmal.";
  }
  if (/Verbindung zum Programm/i.test(error)) return "Starte Valorant Zelvo neu.";
  return "Prüf deine Internetverbindung und versuch es gleich noch einmal.";
}

export function render(root) {
  const select = h("select", { id: "region", "aria-label": "Region" },
    regions().map((r) => h("option", { value: r, text: REGION_NAMES[r] })));
  select.value = state.region;
  select.addEventListener("change", () => setRegion(select.value));
  const exportButton = h("button", { id: "start-export", class: "primary big", type: "button", text: "Spind laden" });
  exportButton.addEventListener("click", runExport);
  const coachButton = h("button", { id: "start-coach", class: "big", type: "button", text: "Coach starten" });
  coachButton.addEventListener("click", runCoach);

  els = {
    banners: h("div", { id: "banners" }),
    exportButton, coachButton,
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
        "Du siehst eine Beispielwelt, nicht dein echtes Konto. Starte Valorant Zelvo ohne --demo und mit laufendem Riot Client, um deinen eigenen Spind zu sehen.")));
  }
}

function renderSteps() {
  const ex = state.export;
  const items = ex.steps.map((step, i) => {
    const next = ex.steps[i + 1];
    const end = next ? next.at : (ex.running ? null : ex.endedAt);
    const li = h("li", null, h("span", { text: step.text }), h("span", { class: "t", text: end ? seconds(end - step.at) : "" }));
    if (!next && ex.running) li.classList.add("current");
    if (!next && !ex.running && ex.error) li.classList.add("failed");
    return li;
  });
  els.steps.replaceChildren(...items);
}

function renderExportState() {
  const ex = state.export;
  clear(els.exportState);
  els.exportButton.disabled = ex.running || state.connection !== "open";
  els.exportButton.textContent = ex.running ? "Lädt…" : (state.snapshot ? "Spind neu laden" : "Spind laden");
  if (ex.error) {
    els.exportState.append(h("div", { class: "banner banner-error", id: "export-error" },
      h("div", null, h("strong", { text: ex.error }), h("p", { class: "small", text: adviceFor(ex.error) }))),
      offlineOffer(ex.error));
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
  els.coachButton.disabled = co.running || state.connection !== "open";
  els.coachButton.textContent = co.running ? "Coach lädt…" : (state.overview ? "Coach aktualisieren" : "Coach starten");
  if (co.running) {
    els.coachState.append(h("ol", { class: "steps" }, h("li", { class: "current" }, h("span", { text: "Lade und analysiere deine letzten Matches..." }), h("span"))));
  } else if (co.error) {
    els.coachState.append(h("div", { class: "banner banner-error", id: "coach-error" },
      h("div", null, h("strong", { text: co.error }), h("p", { class: "small", text: adviceFor(co.error) }))),
      offlineOffer(co.error, "coach-offline-offer"));
  } else if (state.overview) {
    const o = state.overview;
    const text = o.empty ? "Noch keine Matches gespeichert – spiel ein paar Runden und schau dann wieder vorbei."
      : `${o.match_count} Matches gespeichert, ${o.new} neu.`;
    els.coachState.append(h("p", { class: "muted", text }), h("a", { class: "button", href: "#/coach", text: "Zum Coach" }));
  } else {
    els.coachState.append(h("p", { class: "muted", text: "Der Coach analysiert deine letzten Matches: Stärken, Schwächen und ein Trainingsplan." }));
  }
}

function update(part) {
  if (!els || !els.steps.isConnected) return;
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
