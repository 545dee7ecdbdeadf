// The page's calls of the program's operations that change what the views show.

import { call } from "../bridge.js";
import { state, changed } from "./state.js";

const REGIONS = ["eu", "na", "ap", "kr", "latam", "br"];
const REGION_KEY = "valorant-zelvo.region";

export function regions() {
  return REGIONS;
}

// The remembered region, or none: the player chooses (or the running client tells, below).
export function loadRegion() {
  let stored = null;
  try { stored = localStorage.getItem(REGION_KEY); } catch { /* storage may be disabled */ }
  state.region = REGIONS.includes(stored) ? stored : "";
}

// The running client knows the player's region: it is preselected when it answers. Without it
// (no client, or a program without the operation) nothing changes.
export async function preselectClientRegion() {
  try {
    const answer = await call("get_client_region");
    const region = typeof answer?.region === "string" ? answer.region.toLowerCase() : null;
    if (REGIONS.includes(region)) {
      state.regionFromClient = region;
      setRegion(region);
      changed("region");
    }
  } catch { /* no preselection */ }
}

export function setRegion(region) {
  if (!REGIONS.includes(region)) return;
  state.region = region;
  try { localStorage.setItem(REGION_KEY, region); } catch { /* not remembered then */ }
}

export function acceptSnapshot(snapshot, source = "live") {
  state.snapshot = snapshot;
  state.source = source;
  state.snapshotReceivedAt = performance.now();
  performance.clearMarks("zelvo-snapshot");
  performance.mark("zelvo-snapshot");
  changed("snapshot");
}

export function acceptOverview(overview, source = "live") {
  state.overview = overview;
  state.source = source;
  changed("overview");
}

export async function runExport() {
  if (state.export.running) return;
  if (!state.region) { state.export = { ...state.export, error: null, needsRegion: true }; changed("export"); return; }
  state.export = { running: true, steps: [], error: null, startedAt: performance.now(), endedAt: 0 };
  changed("export");
  try {
    const result = await call("export_inventory_data", state.region, (text) => {
      state.export.steps.push({ text, at: performance.now() });
      changed("export-step");
    });
    state.export.endedAt = performance.now();
    if (!result || typeof result !== "object" || typeof result.error === "string") {
      state.export.error = result?.error ?? "Unbekannte Antwort des Programms.";
    } else {
      acceptSnapshot(result);
    }
  } catch (error) {
    state.export.endedAt = performance.now();
    state.export.error = error.message;
  }
  state.export.running = false;
  changed("export");
}

export async function runCoach() {
  if (state.coach.running) return;
  if (!state.region) { state.coach = { running: false, error: null, needsRegion: true }; changed("coach"); return; }
  state.coach = { running: true, error: null, startedAt: performance.now() };
  changed("coach");
  try {
    const result = await call("coach_get_overview", state.region);
    if (!result || result.ok !== true) {
      state.coach.error = result?.error ?? "Unbekannte Antwort des Programms.";
    } else {
      acceptOverview(result);
    }
  } catch (error) {
    state.coach.error = error.message;
  }
  state.coach.running = false;
  changed("coach");
  // The coach has stored new matches: the list shows them.
  if (state.overview && !state.coach.error) runHistory();
}

// The stored matches (from the store alone: works without the Riot Client).
export async function runHistory() {
  if (state.history.running) return;
  state.history = { ...state.history, running: true, error: null };
  changed("history");
  try {
    const result = await call("coach_list_matches", state.region || "eu");
    if (!result || result.ok !== true || !Array.isArray(result.matches)) {
      state.history.error = result?.error ?? "Unbekannte Antwort des Programms.";
    } else {
      state.history.list = result;
    }
  } catch (error) {
    state.history.error = error.message;
  }
  state.history.running = false;
  changed("history");
}

// One stored match evaluated as the coach's last match.
export async function loadMatch(matchId) {
  state.history = { ...state.history, chosen: matchId, match: null, matchError: null, matchLoading: true };
  changed("history-match");
  try {
    const result = await call("coach_get_match", state.region || "eu", matchId);
    if (state.history.chosen !== matchId) return;
    if (!result || result.ok !== true) state.history.matchError = result?.error ?? "Unbekannte Antwort des Programms.";
    else state.history.match = result;
  } catch (error) {
    if (state.history.chosen !== matchId) return;
    state.history.matchError = error.message;
  }
  state.history.matchLoading = false;
  changed("history-match");
}

export function closeMatch() {
  state.history = { ...state.history, chosen: null, match: null, matchError: null, matchLoading: false };
  changed("history-match");
}

// The demo world serves its update manifest from this computer: a real download never points
// at the loopback address, so such an answer means the example world is shown.
function isDemoUpdate(update) {
  try {
    const host = new URL(update.download_url).hostname;
    return host === "127.0.0.1" || host === "localhost" || host === "[::1]";
  } catch {
    return false;
  }
}

export async function checkUpdate() {
  try {
    state.update = await call("check_for_update");
    state.demo = isDemoUpdate(state.update);
  } catch {
    state.update = { update_available: false };
  }
  changed("update");
}
