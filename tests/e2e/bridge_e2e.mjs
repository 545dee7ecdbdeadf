// Browser test: the demo program, the start page in headless Chromium, operations called
// through web/bridge.js as the real pages call them, and the program's end when the page goes.
//
//   node tests/e2e/bridge_e2e.mjs <path to valorant_zelvo_demo>
//
// Exit status 77 (skipped) when Chromium or the npm package playwright-core is missing.

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { browserSetup, check } from "./browser.mjs";
import { pageAddress, startDemoApp } from "./demo_app.mjs";


function fail(message) {
  console.error("FEHLER: " + message);
  process.exitCode = 1;
}


const { program, chromium, executablePath } = browserSetup("bridge_e2e.mjs");

// The demo program, without opening a browser of its own. Its port search starts
// away from the real range, so that the unit tests of that range can run beside this one.
const demo = startDemoApp(program, { ZELVO_FIRST_PORT: "40931" });
const { app, exited, waitFor } = demo;

const userDataDir = mkdtempSync(path.join(tmpdir(), "zelvo-e2e-chromium-"));
let context;
try {
  const pageUrl = await waitFor(() => pageAddress(demo.output), 60000, "Seitenadresse des Programms");

  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath,
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.message));

  await page.goto(pageUrl);
  await page.waitForSelector('#connection[data-state="open"]');

  // The update check against the demo world's manifest.
  const update = await page.evaluate(async () => {
    const { call } = await import("./bridge.js");
    return call("check_for_update");
  });
  check(update.current_version === "2.1", "update record: " + JSON.stringify(update));
  check(typeof update.update_available === "boolean", "update_available: " + JSON.stringify(update));

  // bridge.js directly, with progress texts: the snapshot of the demo player.
  const exported = await page.evaluate(async () => {
    const { call } = await import("./bridge.js");
    const progress = [];
    const snapshot = await call("export_inventory_data", " EU ", (text) => progress.push(text));
    return { progress, region: snapshot.region, riotId: snapshot.riot_id, error: snapshot.error };
  });
  check(!exported.error, "export: " + exported.error);
  check(exported.region === "eu", "region: " + exported.region);
  check(exported.riotId.includes("#"), "riot_id: " + exported.riotId);
  check(exported.progress[0] === "Lese lokale Client-Daten...", "progress: " + exported.progress.join(" | "));
  check(demo.output.includes("\nLese lokale Client-Daten...\n"), "progress on the console");

  // An unknown operation is rejected, and the bridge keeps working.
  const rejected = await page.evaluate(async () => {
    const { call } = await import("./bridge.js");
    try {
      await call("format_disk");
      return null;
    } catch (error) {
      return error.message;
    }
  });
  check(rejected === "Unbekannte Operation: format_disk", "unknown operation: " + rejected);

  // A WebSocket from the page's own origin without this start's secret (or with another) is no
  // bridge: it never opens, and its end does not end the program.
  const foreign = await page.evaluate(async () => {
    const attempt = (target) => new Promise((resolve) => {
      const socket = new WebSocket(`ws://${location.host}${target}`);
      socket.onopen = () => { socket.close(); resolve("offen"); };
      socket.onerror = () => resolve("abgelehnt");
    });
    return [await attempt("/bridge"), await attempt("/bridge?token=" + "0".repeat(32))];
  });
  check(foreign.join() === "abgelehnt,abgelehnt", "bridge without the secret: " + foreign.join());
  const stillServing = await page.evaluate(async () => {
    const { call } = await import("./bridge.js");
    return (await call("check_for_update")).current_version;
  });
  check(stillServing === "2.1", "the program after the refused connections: " + stillServing);
  check(pageErrors.length === 0, "page errors: " + pageErrors.join(" | "));

  // Closing the page closes its bridge connection: the program ends with status 0.
  await context.close();
  context = null;
  const end = await Promise.race([exited, new Promise((r) => setTimeout(() => r(null), 15000))]);
  check(end !== null, "program did not end after the page closed");
  check(end.code === 0, `exit ${end.code} / ${end.signal}`);
  check(demo.output.includes("Browser-Fenster geschlossen. Beende die App...\n"), "closing line");
  console.log("ok: page loaded, check_for_update and export_inventory_data via bridge.js, program ended");
} catch (error) {
  fail(error.message);
  console.error(demo.output);
} finally {
  if (context) await context.close().catch(() => {});
  if (app.exitCode === null && app.signalCode === null) app.kill("SIGKILL");
  rmSync(userDataDir, { recursive: true, force: true });
}
