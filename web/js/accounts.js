// The accounts known on this computer: the chooser in the header (where more than one is
// known), the saved lockers offered when the Riot Client is not running, the coach's stored
// matches without the client, and the locker's value over time on the profile.
//
// A saved locker is shown with source "saved": the header then says so, with its date, on
// every view.

import { call } from "../bridge.js";
import { h, clear, empty } from "./dom.js";
import { state, subscribe, changed } from "./state.js";
import { acceptSnapshot, acceptOverview } from "./actions.js";
import { chartBox, COLORS } from "./charts.js";
import { int, vp, isNum } from "./format.js";

state.accounts = [];
state.savedAt = null; // exported_at of the saved locker on show, null for a live one

// The lockfile message of the program: the Riot Client is not running (or not signed in).
export function isClientMissing(error) {
  return typeof error === "string" && /^Lockfile nicht gefunden/.test(error);
}

export async function refreshAccounts() {
  try {
    const result = await call("list_accounts");
    state.accounts = Array.isArray(result?.accounts) ? result.accounts : [];
  } catch {
    state.accounts = [];
  }
  changed("accounts");
  return state.accounts;
}

// The chooser names the day only (the header's flag carries the time), so that Riot ID and date
// fit its width.
const label = (account) =>
  `${account.riot_id || "Unbekanntes Konto"} · ${account.exported_at ? account.exported_at.split(",")[0] : "ohne Datum"}`;

export async function openSavedLocker(puuid) {
  const account = state.accounts.find((a) => a.puuid === puuid);
  const result = await call("get_saved_snapshot", puuid);
  if (!result || typeof result !== "object" || typeof result.error === "string") {
    throw new Error(result?.error ?? "Unbekannte Antwort des Programms.");
  }
  state.savedAt = account?.exported_at ?? result.exported_at ?? "";
  acceptSnapshot(result, "saved");
  if (location.hash !== "#/spind") location.hash = "#/spind";
}

export async function openOfflineCoach(puuid) {
  const result = await call("coach_get_offline_overview", puuid);
  if (!result || result.ok !== true) throw new Error(result?.error ?? "Unbekannte Antwort des Programms.");
  acceptOverview(result, "saved");
  if (location.hash !== "#/coach") location.hash = "#/coach";
}

// --- Header: the chooser and the offline flag --------------------------------------------------

let chooser = null;
let flag = null;

function renderHeader() {
  const accounts = state.accounts;
  const current = state.snapshot?.puuid ?? "";
  chooser.hidden = accounts.length < 2;
  const select = chooser.querySelector("select");
  const options = accounts.map((a) => h("option", { value: a.puuid, text: label(a) }));
  if (!accounts.some((a) => a.puuid === current)) {
    options.unshift(h("option", { value: "", text: "Konto wählen…" }));
  }
  select.replaceChildren(...options);
  select.value = accounts.some((a) => a.puuid === current) ? current : "";
  // A long Riot ID may not fit the header's width: the whole entry is the select's hover text.
  select.title = select.selectedOptions[0]?.textContent ?? "";
  const saved = state.source === "saved";
  // Offline when the last try found no Riot Client; otherwise another account's saved locker
  // was chosen while the client runs.
  const offline = isClientMissing(state.export?.error) || isClientMissing(state.coach?.error);
  const word = offline ? "Offline" : "Gespeichert";
  flag.hidden = !saved;
  flag.textContent = !saved ? "" : state.savedAt ? `${word} · ${state.savedAt}` : `${word} · gespeicherte Matches`;
  flag.title = !saved ? "" : (state.savedAt ? `Zuletzt gespeicherter Spind vom ${state.savedAt}` : "Gespeicherte Matches")
    + (offline ? " – der Riot Client läuft gerade nicht." : " – nicht live aus dem Riot Client.");
}

function mountHeader() {
  const right = document.querySelector(".top-right");
  const who = document.getElementById("who");
  if (!right || !who) return;
  const select = h("select", { "aria-label": "Konto wählen" });
  select.addEventListener("change", () => {
    if (select.value) openSavedLocker(select.value).catch(() => renderHeader());
  });
  chooser = h("label", { class: "account-chooser", id: "account-chooser", hidden: true }, select);
  flag = h("span", { class: "flag flag-offline", id: "offline-flag", role: "status", hidden: true });
  right.insertBefore(flag, who);
  right.insertBefore(chooser, who);
}

export function initAccounts() {
  mountHeader();
  subscribe((part) => {
    if (part === "snapshot" && state.source !== "saved") {
      state.savedAt = null;
      // A live export has just saved this account's locker.
      if (state.source === "live") refreshAccounts();
    }
    if (chooser && ["accounts", "snapshot", "overview", "export", "coach"].includes(part)) renderHeader();
  });
  return refreshAccounts();
}

// --- Start page: what is left when the Riot Client is not running ------------------------------

// The saved lockers and stored matches of the known accounts, for an error that says the Riot
// Client is not running; null for any other error.
export function offlineOffer(error, id = "offline-offer") {
  if (!isClientMissing(error)) return null;
  const box = h("div", { class: "offline-offer", id });
  const fill = () => {
    clear(box);
    const accounts = state.accounts;
    if (accounts.length === 0) {
      box.append(h("p", { class: "muted small", text: "Noch kein Spind gespeichert: Nach deinem ersten Laden mit laufendem Riot Client ist er hier auch offline da." }));
      return;
    }
    box.append(h("h3", { text: `Riot Client nicht gestartet – zuletzt gespeicherter Spind vom ${accounts[0].exported_at}` }));
    const list = h("ul", { class: "offline-accounts" });
    for (const account of accounts) {
      const openLocker = h("button", { type: "button", class: "primary", text: "Gespeicherten Spind ansehen" });
      const openCoach = h("button", { type: "button", text: "Gespeicherte Matches im Coach" });
      const note = h("p", { class: "small", role: "status" });
      openLocker.addEventListener("click", () => openSavedLocker(account.puuid).catch((e) => { note.textContent = e.message; }));
      openCoach.addEventListener("click", () => openOfflineCoach(account.puuid).catch((e) => { note.textContent = e.message; }));
      list.append(h("li", { "data-puuid": account.puuid },
        h("div", null,
          h("strong", { text: account.riot_id || "Unbekanntes Konto" }),
          h("span", { class: "muted", text: ` – Stand ${account.exported_at} · ${vp(account.total_value_vp)}` })),
        h("div", { class: "offline-actions" }, openLocker, openCoach, forgetControl(account, note)),
        note));
    }
    box.append(list);
  };
  fill();
  let shown = false;
  const stop = subscribe((part) => {
    if (part !== "accounts") return;
    if (box.isConnected) {
      shown = true;
      fill();
    } else if (shown) {
      stop(); // the start page has drawn a new state without this offer
    }
  });
  refreshAccounts();
  return box;
}

// "Vergessen" in two steps (no browser dialog): the saved locker, the account's checks and its
// stored matches go together.
function forgetControl(account, note) {
  const wrap = h("span", { class: "forget" });
  const ask = h("button", { type: "button", class: "quiet", text: "Konto vergessen…" });
  ask.addEventListener("click", () => {
    const yes = h("button", { type: "button", class: "danger", text: "Ja, Spind, Checks und Matches löschen" });
    const no = h("button", { type: "button", text: "Abbrechen" });
    no.addEventListener("click", () => wrap.replaceChildren(ask));
    yes.addEventListener("click", async () => {
      yes.disabled = true;
      try {
        const result = await call("forget_account", account.puuid, true);
        if (!result?.success) throw new Error(result?.error ?? "Unbekannte Antwort des Programms.");
        await refreshAccounts();
        if (state.snapshot?.puuid === account.puuid && state.source === "saved") {
          state.snapshot = null;
          state.savedAt = null;
          changed("snapshot");
        }
      } catch (error) {
        note.textContent = error.message;
        wrap.replaceChildren(ask);
      }
    });
    wrap.replaceChildren(yes, no);
    yes.focus();
  });
  wrap.append(ask);
  return wrap;
}

// --- Profile: the locker's value over time -------------------------------------------------------

// "2026-12-31T19:39:05.123456" → "31.12.2026, 19:39", the form of the snapshot's own date.
const checkDate = (iso) => {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(iso ?? "");
  return m ? `${m[3]}.${m[2]}.${m[1]}, ${m[4]}:${m[5]}` : "";
};

export function valuePanel(snapshot) {
  const panel = h("section", { class: "panel span-2", id: "value-panel" },
    h("h3", { text: "Wert deines Spinds" }));
  const body = h("div", { class: "value-body" }, empty("Lade Verlauf…"));
  panel.append(body);
  call("get_value_history", snapshot.puuid).then((result) => {
    const points = (Array.isArray(result?.points) ? result.points : []).filter((p) => isNum(p?.total_value_vp));
    clear(body);
    if (points.length < 2) {
      body.append(empty("Noch zu wenige Checks", "Ab deinem zweiten Check siehst du hier, wie sich der Wert deines Spinds entwickelt."));
      return;
    }
    body.append(
      h("p", { class: "muted small", text: `${int(points.length)} Checks · von ${vp(points[0].total_value_vp)} auf ${vp(points[points.length - 1].total_value_vp)}` }),
      chartBox("Wert des Spinds über die Zeit", (options) => {
        options.plugins.legend.display = false;
        options.scales.y.ticks.callback = (v) => vp(v);
        options.scales.x.ticks.maxRotation = 0;
        options.scales.x.ticks.autoSkip = true;
        options.scales.x.ticks.maxTicksLimit = 6;
        options.plugins.tooltip.callbacks = { label: (item) => vp(item.raw) };
        return {
          type: "line",
          data: { labels: points.map((p) => checkDate(p.date)),
            datasets: [{ data: points.map((p) => p.total_value_vp), borderColor: COLORS.accent,
              backgroundColor: COLORS.accent, pointRadius: 3, tension: 0.2 }] },
          options,
        };
      }));
  }, () => {
    clear(body);
    body.append(empty());
  });
  return panel;
}
