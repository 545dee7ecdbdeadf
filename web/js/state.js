// What the page knows: the latest snapshot, coach overview and update record, and the state
// of the running operations. Views subscribe and re-render when a part they show changes.

const listeners = new Set();

export const state = {
  connection: "connecting", // "connecting" | "open" | "closed"
  region: "", // "" until chosen or told by the running client
  regionFromClient: null,
  export: { running: false, steps: [], error: null, startedAt: 0, endedAt: 0 },
  coach: { running: false, error: null },
  // The match list: {running, error, list: {riot_id, live, queues, matches}, queue (filter),
  // chosen (match id), match (its record), matchError, matchLoading}.
  history: { running: false, error: null, list: null, queue: "", chosen: null, match: null, matchError: null, matchLoading: false },
  snapshot: null,
  snapshotReceivedAt: 0, // performance.now() when the snapshot arrived
  overview: null,
  update: null,
  demo: false,
  source: "live", // "live" | "fixture" (debug view only)
};

// Tells every listener which part changed ("export", "snapshot", "coach", "overview", ...).
export function changed(part) {
  for (const listener of listeners) listener(part);
}

export function subscribe(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
