// Browser test of the pages: the demo program, app_ui.html in headless Chromium at
// 1280 × 720, every view driven as a player drives it. The export and the coach run against
// the emulator's demo world and each view is checked against the records the page received;
// every share operation is answered by a scripted dialog and the written files are checked;
// then the sample records of tests/e2e/fixtures show the views with every record filled. The
// match list and one match's evaluation are driven on the demo world and, after the program
// ended, from a copy of its store without any Riot Client. Every view is toured at 1280 × 720,
// 1366 × 768 and 1920 × 1080 (tour.mjs): nothing out of the window, no value the page failed to
// read, no address or id, the page's own words in German, info boxes inside the window.
// Closing the page must end the program with status 0.
//
//   node tests/e2e/ui_e2e.mjs <path to valorant_zelvo_demo> <path to valorant_zelvo_app>
//
// Screenshots of every view land in <build>/e2e-screenshots/. The locker's time to
// interactive after the snapshot arrived is printed (a measurement, not an assertion).
// Exit status 77 (skipped) when Chromium or the npm packages are missing.

import { spawn } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, chmodSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { isDeepStrictEqual } from "node:util";
import { fileURLToPath } from "node:url";
import { browserSetup, check, SKIP } from "./browser.mjs";
import { pageAddress, startDemoApp } from "./demo_app.mjs";
import { SIZES, textProblems, languageProblems, overflowing, popProblems } from "./tour.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

const { programs: [program, appProgram], chromium, executablePath } = browserSetup("ui_e2e.mjs", [
  "valorant_zelvo_demo",
  "valorant_zelvo_app",
]);
const webRoot = path.join(path.dirname(program), "web");
for (const file of ["vendor/chart.umd.min.js", "vendor/gifenc.esm.js", "vendor/inter/inter-latin-400-normal.woff2"]) {
  if (!existsSync(path.join(webRoot, file))) {
    console.log(`skipped: ${file} is missing beside the program (npm ci, then build zelvo_resources)`);
    process.exit(SKIP);
  }
}

const shots = path.resolve(path.dirname(program), "..", "e2e-screenshots");
mkdirSync(shots, { recursive: true });
const work = mkdtempSync(path.join(tmpdir(), "zelvo-ui-e2e-"));
const saved = path.join(work, "saved");
mkdirSync(path.join(saved, "batch"), { recursive: true });
const answers = path.join(work, "dialog-answers.txt");
const opened = path.join(work, "opened-links.txt");
const browserStub = path.join(work, "browser.sh");
writeFileSync(browserStub, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
chmodSync(browserStub, 0o755);

let failures = 0;
const checked = [];
// A check that reports and lets the test go on, so one run shows every broken view.
async function soft(name, body) {
  const started = Date.now();
  try {
    await body();
    if (process.env.ZELVO_E2E_TIMES) console.log(`${name}: ${Date.now() - started} ms`);
    checked.push(name);
  } catch (error) {
    failures++;
    console.error(`FEHLER in ${name}: ${error.message}`);
  }
}

const demo = startDemoApp(program, {
  ZELVO_FIRST_PORT: "40941", ZELVO_DIALOG_ANSWERS: answers, ZELVO_BROWSER: browserStub,
});
const { app, exited, waitFor } = demo;

const deFormat = (n) => new Intl.NumberFormat("de-DE").format(n);
// The page address the program prints (it may carry a query of its own); `query` is added.
const withQuery = (url, query) => url + (url.includes("?") ? "&" : "?") + query;
// Coach texts are shown with decimal commas.
const decimalComma = (t) => String(t).replace(/(\d)\.(\d{1,2})(?![\d.])/g, "$1,$2");
const isEmptyRecord = (r) => r === null || r === undefined || typeof r !== "object" ||
  (Array.isArray(r) ? r.length === 0 : "error" in r || Object.keys(r).length === 0);

// The program without the demo world and without a Riot Client (no lockfile): the start page
// shows the error in plain words with what to do, for the export and for the coach.
// With `dataDir` (a copy of the demo's data folder: the coach's store and the catalogue cache)
// the match list and the evaluation of a stored match work from the store alone.
async function withoutClient(browser, dataDir) {
  const home = path.join(work, "home-ohne-client");
  mkdirSync(home, { recursive: true });
  const bare = spawn(appProgram, [], {
    env: { ...process.env, ZELVO_NO_BROWSER: "1", ZELVO_RETRY_BACKOFF: "0.05", ZELVO_FIRST_PORT: "40941",
           HOME: home, USERPROFILE: home, LOCALAPPDATA: home, ZELVO_UPDATE_URL: "http://127.0.0.1:9/manifest.json",
           ZELVO_DATA_DIR: dataDir ?? "", ZELVO_CATALOGUE_URL: "http://127.0.0.1:9/catalogue" },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let text = "";
  bare.stdout.on("data", (chunk) => { text += chunk; });
  bare.stderr.on("data", (chunk) => { text += chunk; });
  const ended = new Promise((resolve) => bare.on("exit", (code) => resolve(code)));
  let p;
  try {
    const url = await waitFor(() => pageAddress(text), 30000, "Seitenadresse");
    p = await browser.newPage();
    await p.goto(url);
    await p.waitForSelector('#connection[data-state="open"]');
    await p.selectOption("#region", "eu");
    await p.click("#start-export");
    await p.waitForSelector("#export-error", { timeout: 30000 });
    const shown = await p.locator("#export-error").innerText();
    check(shown.includes("Lockfile nicht gefunden") && shown.includes("Starte den Riot Client, melde dich an"), "Exportfehler: " + shown);
    check(await p.locator("#progress li.failed").count() === 1, "fehlgeschlagener Schritt nicht markiert");
    await p.click("#start-coach");
    await p.waitForSelector("#coach-error", { timeout: 30000 });
    check((await p.locator("#coach-error").innerText()).includes("Lockfile nicht gefunden"), "Coach-Fehler");
    check(await p.locator("#demo-banner, #update-banner").count() === 0, "Demo- oder Update-Hinweis ohne Grund");
    check(/Noch kein Spind geladen/.test(await (async () => { await p.evaluate(() => { location.hash = "#/profil"; }); return p.locator("#view-profil").innerText(); })()), "Profil ohne Spind");
    // Every empty view has its own load button.
    check(await p.locator("#view-profil #load-snapshot").count() === 1, "Profil ohne eigenen Lade-Knopf");
    if (dataDir) {
      // The match list and one match's evaluation from the store alone.
      await p.evaluate(() => { location.hash = "#/matches/verlauf"; });
      await p.waitForSelector("#history-list .match-row", { timeout: 30000 });
      const note = await p.locator("#view-matches").innerText();
      check(note.includes("Ohne laufenden Riot Client"), "Offline-Hinweis der Match-Liste fehlt");
      check(await p.locator("#history-list .match-row").count() > 0, "keine Matches offline");
      await p.click("#history-list .match-row >> nth=0");
      await p.waitForSelector("#history-tiles .tile", { timeout: 30000 });
      check(await p.locator("#history-tiles .tile").count() === 6, "Offline: keine sechs Kacheln");
      check((await p.locator("#history-focus").innerText()).length > 40, "Offline: kein Fokus");
      for (const problem of [...await textProblems(p), ...await overflowing(p)]) throw new Error("offline: " + problem);
      await p.screenshot({ path: path.join(shots, "21-offline-match.png") });
    }
    await p.evaluate(() => { location.hash = "#/start"; });
    await p.screenshot({ path: path.join(shots, "09-ohne-riot-client.png") });
    await p.close();
    p = null;
    const code = await Promise.race([ended, new Promise((r) => setTimeout(() => r("timeout"), 15000))]);
    check(code === 0, "Ende ohne Riot Client: " + code);
  } finally {
    if (p) await p.close().catch(() => {});
    if (bare.exitCode === null && bare.signalCode === null) bare.kill("SIGKILL");
  }
}

const userDataDir = mkdtempSync(path.join(tmpdir(), "zelvo-ui-e2e-chromium-"));
let context;
try {
  const pageUrl = await waitFor(() => pageAddress(demo.output), 60000, "Seitenadresse des Programms");

  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath,
    headless: true,
    viewport: { width: 1280, height: 720 },
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") pageErrors.push("console: " + message.text());
  });

  const go = async (hash) => {
    await page.evaluate((h) => { location.hash = h; }, hash);
    await page.waitForFunction((h) => location.hash === h && document.querySelector(".view:not([hidden])")?.childElementCount > 0, hash);
    // Item cards lay out their content only once the browser has seen them on screen
    // (content-visibility), and innerText leaves out what is not laid out: two frames later
    // every card in the window has been.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  };
  const viewText = () => page.evaluate(() => document.querySelector(".view:not([hidden])").innerText);
  const textOf = (selector) => page.locator(selector).innerText();
  // Text that must never reach a player: a value the page failed to read.
  async function noLeaks(view) {
    const problems = [...await textProblems(page), ...await overflowing(page)];
    check(problems.length === 0, `${view}: ${problems.join(" | ")}`);
  }
  // Every view at every size: no leaks, nothing out of the window, the page's words German,
  // the tiles' info boxes inside the window; a screenshot of each.
  async function tour(label, routes) {
    const problems = [];
    for (const size of SIZES) {
      await page.setViewportSize(size);
      for (const [name, hash, ready] of routes) {
        await go(hash);
        if (ready) await ready();
        await page.waitForTimeout(120);
        const where = `${label} ${size.width}×${size.height} ${name}`;
        for (const p of [...await textProblems(page), ...await overflowing(page), ...await languageProblems(page)]) problems.push(`${where}: ${p}`);
        for (const sel of ["#coach-tiles", "#history-tiles"]) {
          if (await page.locator(`.view:not([hidden]) ${sel}`).count()) for (const p of await popProblems(page, sel)) problems.push(`${where}: ${p}`);
        }
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.screenshot({ path: path.join(shots, `tour-${label}-${size.width}x${size.height}-${name}.png`), fullPage: true });
      }
    }
    await page.setViewportSize({ width: 1280, height: 720 });
    check(problems.length === 0, problems.slice(0, 12).join("\n  "));
  }
  const shoot = (name, fullPage = false) => page.screenshot({ path: path.join(shots, `${name}.png`), fullPage });

  await page.goto(withQuery(pageUrl, "debug=1"));
  await page.waitForSelector('#connection[data-state="open"]');

  // Start: regions, the demo hint from the update check, the locker export with its progress.
  await soft("Start", async () => {
    await page.waitForSelector("#demo-banner");
    const regions = await page.$$eval("#region option", (o) => o.map((x) => x.value).filter(Boolean));
    check(regions.join(",") === "eu,na,ap,kr,latam,br", "Regionen: " + regions);
    // The running client's region is preselected when the program can tell it; otherwise none
    // is (nothing is remembered yet) and the export asks for one instead of guessing.
    const told = await page.evaluate(() => import("./bridge.js").then((b) => b.call("get_client_region")).then((r) => r?.region ?? null, () => null));
    if (told) {
      await page.waitForFunction((r) => document.getElementById("region").value === r, told);
      check((await textOf("#region-hint")).includes("aus deinem laufenden Riot Client"), "Herkunft der Region nicht genannt");
    } else {
      check(await page.inputValue("#region") === "", "Region vorgewählt: " + await page.inputValue("#region"));
      await page.click("#start-export");
      await page.waitForFunction(() => document.getElementById("region-hint").textContent.includes("Wähle zuerst die Region"));
    }
    await page.selectOption("#region", "kr");
    check(await page.evaluate(() => localStorage.getItem("valorant-zelvo.region")) === "kr", "Region nicht gemerkt");
    // A wrong region: the player reads plain words; a technical detail stays folded away.
    await page.click("#start-export");
    await page.waitForSelector("#export-error", { timeout: 60000 });
    const raw = await page.evaluate(() => import("./js/state.js").then((m) => m.state.export.error));
    const shown = await textOf("#export-error");
    check(!/https?:|status \d{3}|\bGET\b/.test(shown), "Technisches im Fehler: " + shown);
    if (raw.startsWith("Unerwarteter Fehler")) {
      check(await page.locator("#export-error details:not([open])").count() === 1, "Fehlerdetails nicht eingeklappt");
      check(!shown.includes("Internetverbindung"), "falscher Rat: " + shown);
    } else {
      check(shown.includes(raw), "Meldung des Programms nicht wie sie ist: " + shown);
    }
    // The demo's client runs in "eu": the program names both regions, the page the field to change.
    check(raw.startsWith("Für dieses Konto gibt es in der Region „kr“ keine Daten. Dein Riot Client läuft in „eu“"),
      "keine Regionsmeldung: " + raw);
    check(shown.includes("Feld „Region“") && !shown.includes("Starte den Riot Client"), "falscher Rat zur Region: " + shown);
    await shoot("01a-falsche-region");
    await page.selectOption("#region", "eu");
    check(/Dein Spind/.test(await viewText()), "Starttext fehlt");
    await noLeaks("Start");
    // The scans see what they look for: a planted slip is found by each of them.
    await page.evaluate(() => document.querySelector("#view-start").append(Object.assign(document.createElement("p"),
      { id: "planted", textContent: "Endet in 3 Tage fuer den Night Market: 4W / 1L, KAST 72.2 %, null" })));
    const planted = [...await languageProblems(page), ...await textProblems(page)];
    await page.evaluate(() => document.getElementById("planted").remove());
    check(planted.length === 6, "Scans finden die eingepflanzten Fehler nicht: " + planted.join(" | "));
    await shoot("01-start");
  });

  // Keyboard: Tab reaches the navigation, Enter on a link switches the view.
  await soft("Tastatur", async () => {
    await page.focus(".skip");
    await page.keyboard.press("Tab");
    check(await page.evaluate(() => document.activeElement?.closest("#nav") !== null), "Tab erreicht die Navigation nicht");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => location.hash === "#/spind");
    check(/Noch kein Spind geladen/.test(await viewText()), "Spind ohne Daten zeigt keinen Hinweis");
    await go("#/start");
  });

  await page.click("#start-export");
  await page.waitForSelector("#progress li.current", { timeout: 30000 });
  await page.waitForFunction(() => location.hash === "#/spind", null, { timeout: 90000 });
  const tti = await page.waitForFunction(
    () => performance.getEntriesByName("zelvo-spind-tti")[0]?.duration, null, { timeout: 10000 });
  const ttiMs = await tti.jsonValue();
  // A second export compares itself with the first one (the check history).
  await go("#/start");
  const firstAt = await page.evaluate(() => performance.getEntriesByName("zelvo-snapshot")[0].startTime);
  await page.click("#start-export");
  await page.waitForFunction((t) => performance.getEntriesByName("zelvo-snapshot")[0]?.startTime > t && location.hash === "#/spind",
    firstAt, { timeout: 90000 });
  const snapshot = await page.evaluate(() => window.zelvoDebug.snapshot());
  check(snapshot && !snapshot.error, "Export: " + JSON.stringify(snapshot)?.slice(0, 300));
  const inv = snapshot.inventory;
  const count = Object.values(inv).reduce((n, list) => n + list.length, 0);
  console.log(`Spind interaktiv ${ttiMs.toFixed(0)} ms nach Eingang des Snapshots (${count} Items)`);

  await soft("Fortschritt", async () => {
    await go("#/start");
    const steps = await page.$$eval("#progress li", (li) => li.map((x) => x.firstChild.textContent));
    check(steps[0] === "Verbindung zum Riot Client", "erster Schritt: " + steps[0]);
    check(steps.every((t) => !t.endsWith("...")), "Programmtexte statt Schrittnamen: " + steps.join(" | "));
    check(steps.length >= 6 && (await page.$$("#progress li.current")).length === 0, "Schritte: " + steps.join(" | "));
    check(/Fertig in \d+,\d s/.test(await textOf("#export-state")), "kein Abschluss");
  });

  await soft("Spind", async () => {
    await go("#/spind");
    check((await textOf("#total-value")).replace(/\s+/g, " ") === `${deFormat(snapshot.total_value_vp)} VP`,
      "Gesamtwert: " + (await textOf("#total-value")));
    for (const [key, label] of [["skin_levels", "Skins"], ["buddies", "Buddys"], ["sprays", "Sprays"], ["player_cards", "Spielerkarten"], ["titles", "Titel"]]) {
      const tab = await textOf(`#tab-${key}`);
      const sum = inv[key].reduce((s, i) => s + (i.price_vp ?? 0), 0);
      const value = sum > 0 ? `${deFormat(sum)} VP` : inv[key].length ? "ohne Preis" : "0 VP";
      check(tab.includes(`${label} (${inv[key].length})`) && tab.includes(value), `Reiter ${key}: ${tab}`);
    }
    const skins = inv.skin_levels;
    // One card per skin: copies and levels with the same name, weapon, rarity and price share it.
    const groups = new Map();
    for (const s of skins) {
      const key = [s.name, s.weapon, s.tier, s.price_vp].join("|");
      groups.set(key, (groups.get(key) ?? 0) + 1);
    }
    const cards = await page.$$eval("#items .item", (c) => c.length);
    check(cards === Math.min(96, groups.size), `Karten am Anfang: ${cards} (${groups.size} verschiedene Skins)`);
    const top = [...skins].sort((a, b) => (b.price_vp ?? 0) - (a.price_vp ?? 0))[0];
    // Every card names its rarity in words and can be reached with Tab.
    check(await page.$$eval("#items .item", (c) => c.every((x) => x.tabIndex === 0 && x.querySelector(".rarity-name")?.textContent.length > 0)), "Karte ohne Seltenheit oder nicht per Tab erreichbar");
    check((await textOf("#items .item:first-child .item-name")) === top.name, "teuerster Skin zuerst");
    const topCount = groups.get([top.name, top.weapon, top.tier, top.price_vp].join("|"));
    check(topCount === 1 || (await textOf("#items .item:first-child .count")) === `${topCount}×`, "Anzahl auf der Karte");
    await shoot("02-spind");
    // Scrolling adds the next cards.
    if (groups.size > 96) {
      await page.locator("#items .item").nth(95).scrollIntoViewIfNeeded();
      await page.waitForFunction((n) => document.querySelectorAll("#items .item").length > n, 96);
      await page.evaluate(() => window.scrollTo(0, 0));
    }
    // Filters: rarity and weapon narrow the list exactly, the search finds German names.
    const ultra = skins.filter((s) => s.tier === "Ultra Edition").length;
    await page.selectOption("#filter-rarity", "ultra");
    check((await textOf("#result-count")).startsWith(`${deFormat(ultra)} von`), "Ultra-Filter: " + (await textOf("#result-count")));
    check(await page.$$eval("#items .item", (c) => c.every((x) => x.classList.contains("rarity-ultra"))), "nicht nur Ultra-Karten");
    await page.selectOption("#filter-rarity", "");
    const weapon = skins.find((s) => s.weapon)?.weapon;
    if (weapon) {
      await page.selectOption("#filter-weapon", weapon);
      check((await textOf("#result-count")).startsWith(`${deFormat(skins.filter((s) => s.weapon === weapon).length)} von`), "Waffenfilter");
      await page.selectOption("#filter-weapon", "");
    }
    const probe = skins[skins.length - 1];
    await page.fill("#search", probe.name);
    await page.waitForFunction((name) => [...document.querySelectorAll("#items .item-name")].some((n) => n.textContent === name), probe.name);
    await page.fill("#search", "");
    await page.selectOption("#sort", "name-asc");
    await page.waitForTimeout(50);
    const names = await page.$$eval("#items .item-name", (n) => n.slice(0, 20).map((x) => x.textContent));
    const collator = new Intl.Collator("de-DE", { sensitivity: "base" });
    check(names.every((n, i) => i === 0 || collator.compare(names[i - 1], n) <= 0), "Sortierung nach Name: " + names.join(", "));
    // Items without a price come last, also when the cheapest come first.
    await page.selectOption("#sort", "price-asc");
    await page.waitForTimeout(50);
    const order = await page.$$eval("#items .item-price", (p) => p.map((x) => x.textContent));
    const firstUnpriced = order.indexOf("ohne Preis");
    check(firstUnpriced === -1 || order.slice(firstUnpriced).every((t) => t === "ohne Preis"), "unbepreiste Items nicht am Ende: " + order.slice(0, 8).join(", "));
    await page.selectOption("#sort", "price-desc");
    await page.click("#tab-titles");
    check((await textOf("#result-count")).endsWith(`von ${deFormat(inv.titles.length)}`), "Titel-Reiter");
    await page.keyboard.press("ArrowLeft");
    check(await page.evaluate(() => document.activeElement.id) === "tab-player_cards" &&
      (await textOf("#result-count")).endsWith(`von ${deFormat(inv.player_cards.length)}`), "Pfeiltaste in den Reitern");
    await page.click("#tab-skin_levels");
    await noLeaks("Spind");
  });

  // Profile, shop and matches: a record with content shows its values, an empty or failed
  // record shows "Keine Daten" in its own place.
  const emptySections = [];
  async function panel(id, record, expectations) {
    const text = await textOf(id);
    if (isEmptyRecord(record)) {
      emptySections.push(id);
      check(/Keine Daten|erster Check|ab Immortal|Gerade kein/.test(text), `${id}: leerer Datensatz ohne Hinweis: ${text}`);
      return;
    }
    // Rank names come in capitals and are shown title-cased: compared without letter case.
    for (const expected of expectations()) {
      check(text.toLowerCase().includes(String(expected).toLowerCase()), `${id}: "${expected}" fehlt in: ${text.slice(0, 200)}`);
    }
  }

  await soft("Profil", async () => {
    await go("#/profil");
    // After a jump the focus is on the view's heading.
    check(await page.evaluate(() => document.activeElement?.matches("#view-profil h2")), "Fokus nicht auf der Überschrift");
    const p = snapshot.profile;
    await panel("#rank-panel", p.rank, () => [p.rank.current, p.rank.peak]);
    if (!isEmptyRecord(p.wallet)) await panel("#wallet-panel", p.wallet, () => [deFormat(p.wallet.vp), deFormat(p.wallet.radianite)]);
    if (p.account_level > 0) check((await textOf("#account-level")).includes(deFormat(p.account_level)), "Account-Level");
    await panel("#battlepass-panel", snapshot.battlepass, () => [`Stufe ${snapshot.battlepass.tier}`]);
    await panel("#compare-panel", snapshot.previous_check, () => [`${snapshot.previous_check.new_skins} Skins`]);
    await panel("#progress-panel", p.collection_progress, () => [`${p.collection_progress.owned} von ${p.collection_progress.total}`]);
    const history = p.rank_history.filter((e) => e.tier != null && e.rr != null);
    if (history.length) check(await page.locator("#history-panel canvas").count() === 1, "Rangverlauf ohne Diagramm");
    if (p.leaderboard?.found) check((await textOf("#leaderboard-panel")).includes(`#${deFormat(p.leaderboard.rank)}`), "Leaderboard-Platz");
    const guns = p.current_loadout?.guns ?? [];
    if (guns.length) check((await textOf("#loadout-panel")).includes(guns[0].name), "Ausrüstung");
    await noLeaks("Profil");
    await shoot("03-profil");
  });

  await soft("Shop", async () => {
    await go("#/shop");
    const shop = snapshot.shop;
    await panel("#shop-daily", shop?.items?.length ? shop : {}, () => shop.items.map((i) => i.name));
    if (shop?.items?.length) {
      const first = await textOf("#shop-reset");
      await page.waitForTimeout(1100);
      check(first !== (await textOf("#shop-reset")), "Countdown läuft nicht");
    }
    if (shop?.night_market?.active) {
      check(await page.locator("#night-market .old-price").count() === shop.night_market.items.length, "Night Market Originalpreise");
    }
    await noLeaks("Shop");
    await shoot("04-shop");
  });

  await soft("Matches", async () => {
    await go("#/matches");
    const m = snapshot.profile.match_stats;
    if (isEmptyRecord(m) || !m.matches_analyzed) {
      emptySections.push("match_stats");
      check(/Keine Daten/.test(await viewText()), "Matches ohne Daten zeigen keinen Hinweis");
    } else {
      const summary = await textOf("#match-summary");
      check(summary.includes(`${m.wins} / ${m.losses}`), "Siege / Niederlagen");
      const maps = Object.keys(m.heatmap_points ?? {}).filter((k) => m.heatmap_points[k].kills.length + m.heatmap_points[k].deaths.length);
      check(await page.locator("#match-heatmaps canvas").count() === maps.length, "eine Heatmap je Karte");
      const agents = Object.keys(m.agent_counts ?? {});
      if (agents.length) check((await textOf("#match-agents")).includes(agents[0]), "Agenten");
    }
    await noLeaks("Matches");
    await shoot("05-matches");
  });

  // The coach against the demo world.
  await go("#/start");
  await page.click("#start-coach");
  await page.waitForSelector("#coach-state a, #coach-error", { timeout: 90000 });
  const overview = await page.evaluate(() => import("./js/state.js").then((m) => m.state.overview));
  check(overview?.ok === true, "Coach: " + JSON.stringify(overview)?.slice(0, 300));
  let lm_tiles = null;
  let lm_focus = null;
  await soft("Coach", async () => {
    await go("#/coach");
    if (overview.empty) {
      check(/Noch keine Matches/.test(await viewText()), "leerer Coach ohne Hinweis");
      return;
    }
    const lm = overview.last_match;
    const tiles = await page.$$eval("#coach-tiles .tile", (t) => t.map((x) => ({
      label: x.dataset.label, value: x.querySelector(".tile-value").textContent, color: getComputedStyle(x).borderLeftColor })));
    check(tiles.length === lm.tiles.length, "Kacheln: " + tiles.length);
    lm.tiles.forEach((tile, i) => {
      const expected = Number.isInteger(tile.value) ? deFormat(tile.value) : tile.value.toLocaleString("de-DE", { minimumFractionDigits: 1 });
      check(tiles[i].label === tile.label && tiles[i].value.startsWith(expected), `Kachel ${tile.label}: ${tiles[i].value}`);
      const [r, g, b] = tile.color.match(/[0-9a-f]{2}/gi).map((x) => parseInt(x, 16));
      check(tiles[i].color === `rgb(${r}, ${g}, ${b})`, `Kachelfarbe ${tile.label}: ${tiles[i].color}`);
    });
    // The info pop-up opens on keyboard focus, inside the window and beside its value.
    await page.focus("#coach-tiles .tile:first-child .info button");
    check(await page.locator("#coach-tiles .tile:first-child .pop").isVisible(), "Info-Pop-up öffnet nicht bei Fokus");
    await page.evaluate(() => document.activeElement.blur());
    const pops = await popProblems(page, "#coach-tiles");
    check(pops.length === 0, pops.join(" | "));
    await page.hover("#coach-tiles .tile:nth-child(3) .info button");
    await shoot("06a-coach-info");
    await page.mouse.move(0, 0);
    // Only <b> is markup: as many bold elements as the texts have, no tag visible as text.
    const boldInRecords = [...lm.strengths, ...lm.weaknesses.map((w) => w.title)].join("").split("<b>").length - 1;
    check(await page.locator("#coach-strengths b, #coach-weaknesses b").count() === boldInRecords, "fette Stellen");
    check(!(await textOf("#coach-last")).includes("<b>"), "<b> als Text sichtbar");
    check((await textOf("#coach-focus")).includes(decimalComma(lm.focus)), "Fokus");
    const formLabel = { "HOT STREAK": "Siegesserie", TILT: "Formtief", STABIL: "Stabil" }[overview.form.status];
    check((await textOf("#coach-form")).includes(formLabel), "Form: " + (await textOf("#coach-form")));
    check((await textOf("#coach-precision")).toLowerCase().includes(`${overview.precision.matches} matches für die präzision`), "Stichprobe der Präzision: " + (await textOf("#coach-precision")).slice(0, 80));
    lm_tiles = await page.$$eval("#coach-tiles .tile", (t) => t.map((x) => x.querySelector(".tile-value").textContent + "|" + x.dataset.label));
    lm_focus = await textOf("#coach-focus");
    await noLeaks("Coach");
    await shoot("06-coach");
    await go("#/coach/training");
    if (overview.guide) check((await textOf("#guide-head")).includes(decimalComma(overview.guide.archetype)), "Archetyp");
    else check(/Noch kein Trainingsplan/.test(await viewText()), "fehlender Guide ohne Hinweis");
    await noLeaks("Training");
    await shoot("07-training");
  });

  // The match list: every stored match, newest first, filterable by queue; one chosen shows its
  // own evaluation, built as the coach builds the last match's.
  const ANALYSED = new Set(["competitive", "unrated", "premier"]);
  await soft("Match-Verlauf", async () => {
    await go("#/matches/verlauf");
    await page.waitForSelector("#history-list .match-row", { timeout: 30000 });
    const list = await page.evaluate(() => import("./js/state.js").then((m) => m.state.history.list));
    check(list.matches.length === overview.match_count, `Liste ${list.matches.length}, gespeichert ${overview.match_count}`);
    check(list.matches.every((m, i) => i === 0 || list.matches[i - 1].played_at >= m.played_at), "nicht neuestes zuerst");
    check(await page.locator("#history-list .match-row").count() === list.matches.length, "Zeilen");
    const first = list.matches[0];
    const row = await textOf("#history-list .match-row >> nth=0");
    for (const part of [first.date, first.map, `${first.kills} / ${first.deaths} / ${first.assists}`, first.won ? "Sieg" : "Niederlage"]) {
      check(row.includes(part), `Zeile ohne „${part}“: ${row}`);
    }
    check((await textOf("#history-count")).includes(`${list.matches.length} gespeicherte Matches`), "Stichprobe der Liste");
    // The queue filter narrows the list exactly.
    const queue = list.queues.find((q) => q === "competitive") ?? list.queues[0];
    await page.selectOption("#history-queue", queue);
    check(await page.locator("#history-list .match-row").count() === list.matches.filter((m) => m.queue === queue).length, "Filter nach Modus");
    await page.selectOption("#history-queue", "");
    await noLeaks("Match-Verlauf");
    await shoot("19-match-verlauf");
    // The newest analysed match evaluates exactly as the coach's last match.
    const newest = list.matches.find((m) => ANALYSED.has(m.queue));
    await page.click(`#history-list .match-row[data-match="${newest.match_id}"]`);
    await page.waitForSelector("#history-tiles .tile", { timeout: 30000 });
    check(await page.evaluate(() => document.activeElement?.id === "history-title"), "Fokus nicht auf dem Match");
    const tilesOf = (sel) => page.$$eval(`${sel} .tile`, (t) => t.map((x) => x.querySelector(".tile-value").textContent + "|" + x.dataset.label));
    check(JSON.stringify(await tilesOf("#history-tiles")) === JSON.stringify(lm_tiles), "Kacheln anders als im Coach");
    check((await textOf("#history-focus")) === lm_focus, "Fokus anders als im Coach");
    const pops = await popProblems(page, "#history-tiles");
    check(pops.length === 0, pops.join(" | "));
    await noLeaks("Match-Auswertung");
    await shoot("20-match-auswertung");
    await page.click("#history-back");
    check(await page.evaluate((id) => document.activeElement?.dataset.match === id, newest.match_id), "Fokus nicht zurück auf der Zeile");
  });

  // Every view at 1280, 1366 and 1920 wide, with the demo world's records.
  const ROUTES = [
    ["start", "#/start"], ["spind", "#/spind"], ["profil", "#/profil"], ["shop", "#/shop"],
    ["matches", "#/matches"], ["verlauf", "#/matches/verlauf", async () => {
      if (await page.locator("#history-back").count()) await page.click("#history-back");
      await page.waitForSelector("#history-list .match-row");
    }],
    ["coach", "#/coach"], ["training", "#/coach/training"], ["teilen", "#/teilen"],
  ];
  await soft("Rundgang Demo", () => tour("demo", ROUTES));

  // Sharing: each save answered by the scripted dialog, then the files are checked.
  await soft("Teilen", async () => {
    await go("#/teilen");
    await shoot("08-teilen");
    const files = {
      image: path.join(saved, "karte.png"), wallpaper: path.join(saved, "wallpaper.png"),
      video: path.join(saved, "wallpaper.webm"), gif: path.join(saved, "wallpaper.gif"), json: path.join(saved, "snapshot.json"),
    };
    const order = ["image", "wallpaper", "video", "gif", "batch", "json"];
    writeFileSync(answers, order.map((k) => (k === "batch" ? path.join(saved, "batch") : files[k])).join("\n") + "\n\n");
    for (const key of order) {
      const started = Date.now();
      await page.click(`#share-${key}`);
      await page.waitForFunction((k) => /Gespeichert|Abgebrochen|konnte|fehl/.test(document.getElementById(`share-${k}-result`).textContent), key, { timeout: 30000 });
      const shown = await textOf(`#share-${key}-result`);
      check(shown.startsWith("Gespeichert: "), `${key}: ${shown}`);
      if (process.env.ZELVO_E2E_TIMES) console.log(`  ${key}: ${Date.now() - started} ms`);
    }
    const head = (file, n) => readFileSync(file).subarray(0, n);
    const PNG = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    check(head(files.image, 8).equals(PNG), "Spind-Karte ist kein PNG");
    check(head(files.wallpaper, 8).equals(PNG), "Wallpaper ist kein PNG");
    check(readFileSync(files.wallpaper).readUInt32BE(16) === 1920, "Wallpaper-Breite");
    const webm = readFileSync(files.video);
    check(webm.subarray(0, 4).equals(Buffer.from([0x1a, 0x45, 0xdf, 0xa3])) && webm.subarray(0, 64).includes("webm"), `Video ist kein WebM: ${webm.length} Bytes, ${webm.subarray(0, 16).toString("hex")}`);
    check(webm.length > 2000, `Video zu klein: ${webm.length} Bytes`);
    const gif = readFileSync(files.gif);
    check(gif.subarray(0, 6).toString("latin1") === "GIF89a", "GIF-Kopf");
    check(gif.includes(Buffer.from("NETSCAPE2.0")) || gif.subarray(13).filter((b) => b === 0x2c).length > 1, "GIF ohne Animation");
    const batch = readdirSync(path.join(saved, "batch")).sort();
    const expected = Math.min(6, inv.skin_levels.length);
    check(batch.length === expected && batch.every((f, i) => /^valorant-zelvo-\d\.png$/.test(f)), "Stapel: " + batch.join(", "));
    for (const f of batch) check(head(path.join(saved, "batch", f), 8).equals(PNG), `${f} ist kein PNG`);
    check(isDeepStrictEqual(JSON.parse(readFileSync(files.json, "utf8")), snapshot), "JSON-Datei ist nicht der Snapshot");
    // The last answer is empty: the dialog is cancelled.
    await page.click("#share-json");
    await page.waitForFunction(() => document.getElementById("share-json-result").textContent === "Abgebrochen");
    // A place that cannot be written: the failure is named, never called a cancel.
    const nowhere = path.join(work, "gibt-es-nicht", "datei");
    writeFileSync(answers, `${nowhere}.png\n${nowhere}.png\n${nowhere}.json\n`);
    for (const key of ["image", "wallpaper", "json"]) {
      await page.click(`#share-${key}`);
      await page.waitForFunction((k) => !/Wird erstellt/.test(document.getElementById(`share-${k}-result`).textContent) &&
        document.getElementById(`share-${k}`).disabled === false, key, { timeout: 30000 });
      const shown = await textOf(`#share-${key}-result`);
      check(!shown.includes("Abgebrochen") && !shown.startsWith("Gespeichert"), `${key} nach Fehler: ${shown}`);
      // The wallpaper answers null for a cancel and a failure alike; the others name it.
      if (key !== "wallpaper") check(shown.startsWith("Speichern fehlgeschlagen: "), `${key}: ${shown}`);
    }
    check((await textOf("#card-json .preview")).startsWith("{"), "JSON-Vorschau zeigt nicht den Anfang der Datei");
    // A link goes to the system browser (here a script that notes it).
    await page.click("#card-links .link-button[data-url^='https://playvalorant.com']");
    await page.waitForFunction(() => document.getElementById("share-link-result").textContent === "Im Browser geöffnet: Offizielle Valorant-Seite");
    check(readFileSync(opened, "utf8").trim() === "https://playvalorant.com/de-de/", "geöffneter Link");
    await noLeaks("Teilen");
    // The batch holds each skin once.
    const names = batch.length ? (await page.evaluate(() => import("./js/share.js").then((m) => m.topSkins(window.zelvoDebug.snapshot(), 6).map((s) => s.name + "|" + s.weapon)))) : [];
    check(new Set(names).size === names.length, "doppelte Item-Bilder: " + names.join(", "));
  });

  if (emptySections.length) console.log("Leere Datensätze der Demo-Welt (mit Hinweis gezeigt): " + emptySections.join(", "));

  // The sample records with every member filled: each view once more, with screenshots.
  const fixtureSnapshot = JSON.parse(readFileSync(path.join(here, "fixtures", "snapshot.json"), "utf8"));
  const fixtureOverview = JSON.parse(readFileSync(path.join(here, "fixtures", "overview.json"), "utf8"));
  await page.evaluate(([s, o]) => { window.zelvoDebug.showSnapshot(s); window.zelvoDebug.showOverview(o); }, [fixtureSnapshot, fixtureOverview]);
  await soft("Beispiel: Spind", async () => {
    await go("#/spind");
    const evil = await page.locator("#items .item-name", { hasText: "<img src=x" });
    check(await evil.count() === 1 && (await page.locator("#items img:not([src^='data:'])").count()) === 0, "Name als HTML eingefügt");
    const english = await page.locator("#items .item", { hasText: "Reaver-Operator" }).getAttribute("title");
    check(english === "Englisch: Reaver Operator", "englischer Name: " + english);
    await page.fill("#search", "Singularity");
    await page.waitForFunction(() => document.getElementById("result-count").textContent.startsWith("1 von"));
    await page.fill("#search", "");
    await page.waitForFunction(() => !document.getElementById("result-count").textContent.startsWith("1 von"));
    await page.waitForFunction(() => [...document.querySelectorAll("#items img")].every((i) => i.complete));
    await shoot("10-beispiel-spind");
  });
  await soft("Beispiel: Profil", async () => {
    await go("#/profil");
    const text = await viewText();
    for (const part of ["Immortal 2", "besser als 99,1 % der Spieler", "1.250", "12.000", "#1.234", "Stufe 23", "3.400 / 8.000 XP",
      "OG · seit Episode 1", "seit 5 Tagen", "+3 Skins", "+4,2 Level pro Woche", "45 von 700", "20 von 27", "Titel „Clutch-König“"]) {
      check(text.includes(part), `"${part}" fehlt`);
    }
    check(await page.locator("#history-panel canvas").count() === 1, "kein Rangverlauf");
    await page.waitForTimeout(150);
    await noLeaks("Beispiel-Profil");
    await shoot("11-beispiel-profil");
    await shoot("11-beispiel-profil-ganz", true);
  });
  await soft("Beispiel: Shop", async () => {
    await go("#/shop");
    check(await page.locator("#shop-daily .item").count() === 4, "vier Angebote");
    check((await textOf("#shop-reset")).startsWith("11:08:"), "Countdown: " + (await textOf("#shop-reset")));
    check((await textOf("#night-market")).includes("−50 %"), "Rabatt");
    check(await page.locator("#night-market .old-price").count() === 3, "Originalpreise");
    await shoot("12-beispiel-shop");
  });
  await soft("Beispiel: Matches", async () => {
    await go("#/matches");
    const text = await viewText();
    for (const part of ["12 / 8", "60 %", "Jett", "Haven", "Kumpel#EUW", "Unbekannt", "Kopf", "12.12.2026"]) {
      check(text.toLowerCase().includes(part.toLowerCase()), `"${part}" fehlt`);
    }
    check(await page.locator("#match-heatmaps canvas").count() === 2, "zwei Heatmaps");
    // The toggle hides one colour: fewer painted pixels with kills only than with both.
    const painted = () => page.$eval("#match-heatmaps canvas", (c) => {
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 0) n++;
      return n;
    });
    const both = await painted();
    await page.click("#match-heatmaps button[data-mode='kills']");
    const killsOnly = await painted();
    check(both > 0 && killsOnly > 0 && killsOnly < both, `Heatmap-Umschalter: ${both} / ${killsOnly}`);
    await page.click("#match-heatmaps button[data-mode='both']");
    await noLeaks("Beispiel-Matches");
    await shoot("13-beispiel-matches");
    await shoot("13-beispiel-matches-ganz", true);
  });
  await soft("Beispiel: Coach", async () => {
    await go("#/coach");
    const strengths = page.locator("#coach-strengths");
    check(await strengths.locator("img, i").count() === 0, "andere Tags als <b> gerendert");
    check((await strengths.innerText()).includes("<img src=x> und <i>kursiv</i> bleiben Text"), "Tags nicht als Text");
    check(await strengths.locator("b").count() === 4, "vier fette Stellen");
    check(await page.locator("#tilt-warning").count() === 1 && await page.locator("#long-warning").count() === 1, "Session-Warnungen");
    check(await page.locator("#coach-form .pip").count() === 5, "Form-Pips");
    check(await page.locator("#coach-deathmaps canvas").count() === 2, "Todeskarten");
    await noLeaks("Beispiel-Coach");
    await shoot("14-beispiel-coach");
    await shoot("14-beispiel-coach-ganz", true);
    await go("#/coach/training");
    check(await page.locator("#guide-levers .lever").count() === 2, "Hebel");
    check(await page.locator("#guide-plan input[type=checkbox]").count() === 3, "Plan als Checkliste");
    check(await page.locator("#guide-bench .bench-row").count() === 5, "Benchmark-Balken");
    check(await page.locator("#guide-trends canvas").count() === 1, "Trend-Diagramm");
    check((await viewText()).includes("Dein größter Hebel Richtung Radiant"), "Chance");
    await page.waitForTimeout(150);
    await noLeaks("Beispiel-Training");
    await shoot("15-beispiel-training");
    await shoot("15-beispiel-training-ganz", true);
  });
  await soft("Beispiel: Teilen", async () => {
    await go("#/teilen");
    await page.waitForTimeout(300);
    await shoot("16-beispiel-teilen");
  });
  await soft("Rundgang Beispiel", () => tour("beispiel", ROUTES.filter(([n]) => n !== "verlauf")));
  await soft("Update-Hinweis", async () => {
    await go("#/start");
    await page.evaluate(() => window.zelvoDebug.showUpdate({ update_available: true, current_version: "2.1",
      latest_version: "2.2", download_url: "https://example.invalid/zelvo/download", notes: "Neue Ansichten für den Coach." }));
    const banner = await textOf("#update-banner");
    check(banner.includes("Neue Version 2.2 verfügbar") && banner.includes("Neue Ansichten für den Coach."), "Update-Hinweis: " + banner);
    await page.click("#update-banner button");
    await waitFor(() => existsSync(opened) && readFileSync(opened, "utf8").includes("https://example.invalid/zelvo/download"), 10000, "Download-Link geöffnet");
    await shoot("18-update-hinweis");
  });
  await soft("4K", async () => {
    await page.setViewportSize({ width: 3840, height: 2160 });
    for (const view of ["#/profil", "#/coach", "#/spind"]) {
      await go(view);
      await noLeaks("4K " + view);
    }
    await shoot("17-beispiel-spind-4k");
    await page.setViewportSize({ width: 1280, height: 720 });
  });

  check(pageErrors.length === 0, "Fehler der Seite: " + pageErrors.join(" | "));

  // The demo's store and catalogue cache, for the run without a Riot Client.
  const demoData = path.join(tmpdir(), `valorant-zelvo-demo-${app.pid}`, "data");
  const offlineData = path.join(work, "offline-data");
  if (existsSync(demoData)) cpSync(demoData, offlineData, { recursive: true });
  else console.log("Hinweis: Datenordner der Demo nicht gefunden: " + demoData);

  // Closing the page closes its bridge connection: the program ends with status 0.
  await page.close();
  const end = await Promise.race([exited, new Promise((r) => setTimeout(() => r(null), 15000))]);
  check(end !== null, "program did not end after the page closed");
  check(end.code === 0, `exit ${end.code} / ${end.signal}`);
  await soft("Ohne Riot Client", () => withoutClient(context, existsSync(offlineData) ? offlineData : undefined));
  console.log(`Geprüft: ${checked.join(", ")}. Bildschirmfotos: ${shots}`);
  if (failures) process.exitCode = 1;
  else console.log("ok: every view rendered, share files written, program ended");
} catch (error) {
  console.error("FEHLER: " + error.message);
  console.error(demo.output.slice(-3000));
  process.exitCode = 1;
} finally {
  if (context) await context.close().catch(() => {});
  if (app.exitCode === null && app.signalCode === null) app.kill("SIGKILL");
  rmSync(userDataDir, { recursive: true, force: true });
  rmSync(work, { recursive: true, force: true });
}
