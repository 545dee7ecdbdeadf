// The page's frame: navigation between the views (hash routes such as #/spind; the page itself
// never changes, since closing it ends the program), connection state, and the reload guard.

import { connected, onClose } from "../bridge.js";
import { h, clear } from "./dom.js";
import { state, subscribe, changed } from "./state.js";
import { loadRegion, checkUpdate, acceptSnapshot, acceptOverview, preselectClientRegion } from "./actions.js";
import { missingSnapshot, missingOverview } from "./loaders.js";
import { releaseCharts } from "./charts.js";
import { initAccounts } from "./accounts.js";
import { fillRows } from "./widgets.js";
import * as start from "./views/start.js";
import * as spind from "./views/spind.js";
import * as profil from "./views/profil.js";
import * as shop from "./views/shop.js";
import * as matches from "./views/matches.js";
import * as coach from "./views/coach.js";
import * as teilen from "./views/teilen.js";

const VIEWS = [
  { id: "start", label: "Start", module: start, needs: null },
  { id: "spind", label: "Spind", module: spind, needs: "snapshot" },
  { id: "profil", label: "Profil", module: profil, needs: "snapshot" },
  { id: "shop", label: "Shop", module: shop, needs: "snapshot" },
  // The match list works from the coach's store alone; the view asks for the snapshot itself.
  { id: "matches", label: "Matches", module: matches, needs: null },
  { id: "coach", label: "Coach", module: coach, needs: "overview" },
  { id: "teilen", label: "Teilen", module: teilen, needs: "snapshot" },
];

const $ = (id) => document.getElementById(id);
const dirty = new Set(VIEWS.map((v) => v.id));
const renderedSub = new Map(); // view id → the sub-route it was drawn for
let current = null;
let measureLocker = false;

function route() {
  const [id, sub] = location.hash.replace(/^#\/?/, "").split("/");
  const view = VIEWS.find((v) => v.id === id) ?? VIEWS[0];
  return { view, sub: sub ?? "" };
}

function missingData(view) {
  return view.needs === "snapshot" ? missingSnapshot() : missingOverview();
}

// After a jump the keyboard focus goes to the view's heading, so a screen reader reads where
// the player is and Tab goes on from there.
function focusHeading(root) {
  const heading = root.querySelector("h2");
  if (!heading) return;
  heading.setAttribute("tabindex", "-1");
  heading.focus({ preventScroll: true });
}

function show() {
  const { view, sub } = route();
  for (const link of document.querySelectorAll("#nav a")) {
    if (link.dataset.view === view.id) link.setAttribute("aria-current", "page");
    else link.removeAttribute("aria-current");
  }
  for (const v of VIEWS) $("view-" + v.id).hidden = v.id !== view.id;
  const root = $("view-" + view.id);
  const key = view.id + "/" + sub;
  // A view keeps its page (scroll position, filters, charts) until its data or sub-route changes.
  if (dirty.has(view.id) || renderedSub.get(view.id) !== sub) {
    dirty.delete(view.id);
    renderedSub.set(view.id, sub);
    releaseCharts(root);
    clear(root);
    const data = view.needs ? state[view.needs] : true;
    if (data) view.module.render(root, state, sub);
    else root.append(h("h2", { class: "view-title", text: view.label }), missingData(view));
    for (const grid of root.querySelectorAll(".grid-3")) fillRows(grid);
  }
  if (current !== key) window.scrollTo(0, 0);
  if (current !== null && current !== key) focusHeading(root);
  current = key;
  document.title = view.id === "start" ? "Valorant Zelvo" : `${view.label} · Valorant Zelvo`;
  if (measureLocker && view.id === "spind" && state.snapshot) {
    measureLocker = false;
    // Interactive: the cards are in the page and the next frame has been painted.
    requestAnimationFrame(() => setTimeout(() => {
      performance.clearMarks("zelvo-spind-interactive");
      performance.mark("zelvo-spind-interactive");
      performance.clearMeasures("zelvo-spind-tti");
      performance.measure("zelvo-spind-tti", "zelvo-snapshot", "zelvo-spind-interactive");
    }, 0));
  }
}

function buildNav() {
  const nav = $("nav");
  for (const v of VIEWS) {
    nav.append(h("a", { href: "#/" + v.id, "data-view": v.id, text: v.label }));
  }
}

function updateHeader() {
  const who = $("who");
  const riotId = state.snapshot?.riot_id || state.overview?.player?.riot_id || "";
  who.textContent = riotId;
  const status = $("connection");
  status.dataset.state = state.connection;
  status.textContent = { connecting: "Verbinde…", open: "Verbunden", closed: "Getrennt" }[state.connection];
  $("demo-flag").hidden = !state.demo;
  $("fixture-flag").hidden = state.source !== "fixture";
  $("closed-banner").hidden = state.connection !== "closed";
}

subscribe((part) => {
  if (part === "snapshot") {
    for (const id of ["spind", "profil", "shop", "matches", "teilen"]) dirty.add(id);
    measureLocker = true;
    // A fresh snapshot opens the locker (the player asked for it on the start page).
    if (state.source === "live" && route().view.id === "start") location.hash = "#/spind";
    else show();
  }
  // The empty views show the state of the running load (and its button).
  if ((part === "export" && !state.snapshot) || (part === "coach" && !state.overview)) {
    const waiting = VIEWS.filter((v) => v.needs === (part === "export" ? "snapshot" : "overview") || v.id === "matches");
    for (const v of waiting) dirty.add(v.id);
    if (waiting.some((v) => v.id === route().view.id) && route().view.id !== "matches") show();
  }
  if (part === "overview") {
    dirty.add("coach");
    dirty.add("teilen");
    if (route().view.id === "coach") show();
  }
  // The load buttons of empty views wait for the bridge.
  if (part === "connection") {
    const v = route().view;
    if (v.needs && !state[v.needs]) { dirty.add(v.id); show(); }
  }
  if (part === "connection" || part === "update" || part === "snapshot" || part === "overview") updateHeader();
});

function guardReload(event) {
  event.preventDefault();
  event.returnValue = "Neu laden beendet Valorant Zelvo. Wirklich?";
  return event.returnValue;
}

// Debug hook (app_ui.html?debug=1 only): shows records given by a test instead of live ones.
function installDebugHook() {
  if (!new URLSearchParams(location.search).has("debug")) return;
  window.zelvoDebug = {
    showSnapshot: (snapshot) => acceptSnapshot(snapshot, "fixture"),
    showOverview: (overview) => acceptOverview(overview, "fixture"),
    snapshot: () => state.snapshot,
    showUpdate: (update) => { state.update = update; changed("update"); },
  };
}

buildNav();
loadRegion();
start.init();
installDebugHook();
window.addEventListener("hashchange", show);
show();
updateHeader();

onClose(() => {
  state.connection = "closed";
  window.removeEventListener("beforeunload", guardReload);
  changed("connection");
});
connected().then(
  () => {
    state.connection = "open";
    window.addEventListener("beforeunload", guardReload);
    changed("connection");
    checkUpdate();
    initAccounts();
    preselectClientRegion();
  },
  () => {
    state.connection = "closed";
    changed("connection");
  },
);
