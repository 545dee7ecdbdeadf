// What a view shows while its data is missing: the reason and its own button to load it, so
// the player never has to go back to the start page to get going.

import { h, empty } from "./dom.js";
import { state } from "./state.js";
import { runExport, runCoach } from "./actions.js";
import { errorBox } from "./errors.js";

function loadButton(label, action, running, id) {
  const button = h("button", { type: "button", class: "primary", id, text: running ? "Lädt…" : label });
  button.disabled = running || state.connection !== "open";
  button.addEventListener("click", () => {
    // Without a region the start page asks for one.
    if (!state.region) location.hash = "#/start";
    action();
  });
  return button;
}

export function missingSnapshot() {
  const ex = state.export;
  return h("div", { class: "stack" },
    ex.error ? errorBox(ex.error) : null,
    empty(ex.running ? "Dein Spind wird gerade geladen…" : "Noch kein Spind geladen.",
      ex.running ? "Einen Moment, gleich geht's los." : "Lies deinen Spind aus dem laufenden Riot Client."),
    h("div", { class: "center" }, loadButton("Spind laden", runExport, ex.running, "load-snapshot")));
}

export function missingOverview() {
  const co = state.coach;
  return h("div", { class: "stack" },
    co.error ? errorBox(co.error) : null,
    empty(co.running ? "Der Coach wertet gerade deine Matches aus…" : "Der Coach ist noch nicht gestartet.",
      co.running ? "Einen Moment, gleich geht's los." : "Der Coach lädt deine letzten Matches und wertet sie aus."),
    h("div", { class: "center" }, loadButton("Coach starten", runCoach, co.running, "load-coach")));
}
