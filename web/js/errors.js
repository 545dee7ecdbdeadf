// Failures in plain words. The program's messages for the player (a missing Riot Client, a wrong
// region) are shown as they are, with the one action that helps; anything the program did not
// expect gets one plain sentence, and its technical detail is folded away for a bug report.

import { h } from "./dom.js";

const UNEXPECTED = "Unerwarteter Fehler: ";
// Text a player cannot act on: addresses, status lines, ids.
const TECHNICAL = /https?:\/\/|\bstatus\s*\d{3}\b|\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b|\b(GET|POST|PUT)\b/i;

export function isUnexpected(message) {
  const text = String(message ?? "");
  return text.startsWith(UNEXPECTED) || TECHNICAL.test(text);
}

// The one action that helps, for a message the player can act on.
export function adviceFor(message) {
  const text = String(message ?? "");
  // The wrong-region message names the running client too: it is about the region.
  if (/keine Daten|Region/i.test(text) && !/lockfile/i.test(text)) {
    return "Wähle die Region deines Kontos im Feld „Region“ und versuch es noch einmal.";
  }
  if (/lockfile|Riot Client|nicht gestartet|anmelden|eingeloggt/i.test(text)) {
    return "Starte den Riot Client, melde dich an und versuch es dann noch einmal.";
  }
  if (/Verbindung zum Programm/i.test(text)) return "Starte Valorant Zelvo neu.";
  if (/Match ist nicht gespeichert/i.test(text)) return "Lade die Match-Liste neu.";
  return "Versuch es gleich noch einmal.";
}

// {title, advice, detail}: what the page shows for `message`.
export function explain(message) {
  const text = String(message ?? "").trim() || "Unbekannte Antwort des Programms.";
  if (isUnexpected(text)) {
    return {
      title: "Das hat nicht geklappt: Valorant Zelvo ist auf einen unerwarteten Fehler gestoßen.",
      advice: "Prüf, ob die gewählte Region zu deinem Konto passt, und versuch es noch einmal. Bleibt der Fehler, hilft uns die Beschreibung unten.",
      detail: text,
    };
  }
  return { title: text, advice: adviceFor(text), detail: null };
}

// The error banner of a view or section.
export function errorBox(message, id = null) {
  const { title, advice, detail } = explain(message);
  return h("div", { class: "banner banner-error", id, role: "alert" },
    h("div", null,
      h("strong", { text: title }),
      h("p", { class: "small", text: advice }),
      detail ? h("details", { class: "error-detail" },
        h("summary", { text: "Details für einen Fehlerbericht" }),
        h("pre", { text: detail })) : null));
}
