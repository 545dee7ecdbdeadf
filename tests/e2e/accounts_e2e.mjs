// Browser test: two accounts on one computer, and the Riot Client closed. The demo program
// exports the demo account's locker twice and runs the coach; a second account's saved
// locker is put beside it; then the lockfile goes away, as when the player closes the Riot
// Client. The start page must then offer both saved lockers with their dates, the header a
// chooser between them and a visible offline mark, the profile the locker's value over time,
// and the coach the stored matches without synchronising.
//
//   node tests/e2e/accounts_e2e.mjs <path to valorant_zelvo_demo>
//
// Exit status 77 (skipped) when Chromium or the npm package playwright-core is missing.
// Screenshots land in <build>/e2e-screenshots/konten-*.png.

import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { browserSetup, check } from "./browser.mjs";
import { pageAddress, startDemoApp } from "./demo_app.mjs";

const { program, chromium, executablePath } = browserSetup("accounts_e2e.mjs");

const shots = path.resolve(path.dirname(program), "..", "e2e-screenshots");
mkdirSync(shots, { recursive: true });

// The demo keeps its files in <temporary folder>/valorant-zelvo-demo-<pid>: a temporary folder
// of this test's own, so the test can find the data folder and the lockfile.
const work = mkdtempSync(path.join(tmpdir(), "zelvo-e2e-accounts-"));
const demo = startDemoApp(program, { ZELVO_FIRST_PORT: "43931", TMPDIR: work });
const { app, exited, waitFor } = demo;
const demoFolder = path.join(work, `valorant-zelvo-demo-${app.pid}`);
const accountsDir = path.join(demoFolder, "data", "accounts");
const lockfile = path.join(demoFolder, "localappdata", "Riot Games", "Riot Client", "Config", "lockfile");

const SECOND_PUUID = "0a0b0c0d-0000-4000-8000-0000000000e2";
const SECOND_ID = "Zweitkonto#EUW";
const SECOND_DATE = "30.12.2026, 18:00";

const userDataDir = mkdtempSync(path.join(tmpdir(), "zelvo-e2e-chromium-"));
let context;
let failed = false;
try {
  const pageUrl = await waitFor(() => pageAddress(demo.output), 60000, "Seitenadresse des Programms");
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath,
    headless: true,
    viewport: { width: 1280, height: 800 },
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.message));
  const go = (hash) => page.evaluate((h) => { location.hash = h; }, hash);

  await page.goto(pageUrl);
  await page.waitForSelector('#connection[data-state="open"]');

  // Two live exports (two checks of the demo account), then the coach stores its matches.
  for (let i = 0; i < 2; i++) {
    await go("#/start");
    await page.waitForSelector("#start-export:not([disabled])");
    await page.click("#start-export");
    await page.waitForFunction(() => location.hash === "#/spind", null, { timeout: 180000 });
  }
  const first = await page.evaluate(async () => {
    const { call } = await import("./bridge.js");
    return (await call("list_accounts")).accounts;
  });
  check(first.length === 1, "ein Konto erwartet: " + JSON.stringify(first));
  const demoAccount = first[0];
  check(demoAccount.riot_id && demoAccount.exported_at, "Kontoeintrag: " + JSON.stringify(demoAccount));
  await go("#/start");
  await page.click("#start-coach");
  await page.waitForFunction(() => /Matches gespeichert/.test(document.querySelector("#coach-state")?.innerText ?? ""),
    null, { timeout: 180000 });
  check(await page.locator("#account-chooser").isHidden(), "Kontoauswahl bei nur einem Konto");

  // A second account's saved locker beside the first (as a second account's export leaves it).
  const saved = JSON.parse(readFileSync(path.join(accountsDir, `${demoAccount.puuid}.json`), "utf8"));
  check(saved.snapshot?.puuid === demoAccount.puuid, "gespeicherte Datei ohne Spind");
  saved.puuid = SECOND_PUUID;
  saved.riot_id = SECOND_ID;
  saved.exported_at = SECOND_DATE;
  saved.saved_at -= 86400000;
  saved.snapshot.puuid = SECOND_PUUID;
  saved.snapshot.riot_id = SECOND_ID;
  saved.snapshot.exported_at = SECOND_DATE;
  writeFileSync(path.join(accountsDir, `${SECOND_PUUID}.json`), JSON.stringify(saved));

  // The Riot Client is closed.
  rmSync(lockfile);
  await go("#/start");
  await page.click("#start-export");
  await page.waitForSelector("#export-error", { timeout: 60000 });
  check((await page.locator("#export-error").innerText()).includes("Lockfile nicht gefunden"), "Fehlertext ohne Riot Client");
  await page.waitForSelector("#offline-offer li:nth-child(2)", { timeout: 30000 });
  const offer = await page.locator("#offline-offer").textContent();
  check(offer.includes(`Riot Client nicht gestartet – zuletzt gespeicherter Spind vom ${demoAccount.exported_at}`), "Angebot: " + offer);
  check(offer.includes(demoAccount.riot_id) && offer.includes(SECOND_ID) && offer.includes(`Stand ${SECOND_DATE}`), "Konten im Angebot: " + offer);
  await page.screenshot({ path: path.join(shots, "konten-ohne-riot-client.png"), fullPage: true });

  // The second account's saved locker, clearly marked as offline with its date.
  await page.click(`#offline-offer li[data-puuid="${SECOND_PUUID}"] button.primary`);
  await page.waitForFunction(() => location.hash === "#/spind" && !document.querySelector("#offline-flag")?.hidden);
  check((await page.locator("#offline-flag").textContent()).includes(`Offline · ${SECOND_DATE}`), "Offline-Hinweis");
  check((await page.locator("#who").innerText()) === SECOND_ID, "Kopfzeile zeigt nicht das zweite Konto");
  check(await page.locator("#account-chooser").isVisible(), "keine Kontoauswahl bei zwei Konten");
  const options = await page.locator("#account-chooser option").allInnerTexts();
  // The chooser names the day; the flag above carries the time.
  const secondDay = SECOND_DATE.split(",")[0];
  check(options.length === 2 && options.some((o) => o === `${SECOND_ID} · ${secondDay}`), "Auswahl: " + options);
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
  check(overflow <= 0, `Kopfzeile mit Kontoauswahl ${overflow} px breiter als das Fenster`);
  await page.screenshot({ path: path.join(shots, "konten-offline-spind.png") });

  // The chooser switches to the demo account's saved locker.
  await page.selectOption("#account-chooser select", demoAccount.puuid);
  await page.waitForFunction((id) => document.querySelector("#who")?.innerText === id, demoAccount.riot_id);
  check((await page.locator("#offline-flag").textContent()).includes(`Offline · ${demoAccount.exported_at}`), "Offline-Hinweis nach dem Wechsel");

  // The profile draws the locker's value over the two checks.
  await go("#/profil");
  await page.waitForSelector("#value-panel canvas", { timeout: 30000 });
  check((await page.locator("#value-panel").innerText()).includes("2 Checks"), "Wertverlauf: " + await page.locator("#value-panel").innerText());
  await page.locator("#value-panel").scrollIntoViewIfNeeded();
  await page.screenshot({ path: path.join(shots, "konten-wertverlauf.png") });

  // The coach shows the stored matches without the Riot Client.
  await go("#/start");
  await page.waitForSelector(`#offline-offer li[data-puuid="${demoAccount.puuid}"]`);
  await page.click(`#offline-offer li[data-puuid="${demoAccount.puuid}"] button:not(.primary)`);
  await page.waitForFunction(() => location.hash === "#/coach" && document.querySelector("#coach-last"), null, { timeout: 60000 });
  const overview = await page.evaluate(async (puuid) => {
    const { call } = await import("./bridge.js");
    return call("coach_get_offline_overview", puuid);
  }, demoAccount.puuid);
  check(overview.ok === true && overview.new === 0 && overview.match_count > 0, "Coach offline: " + JSON.stringify(overview).slice(0, 300));
  check((await page.locator("#offline-flag").textContent()).includes("Offline"), "Coach offline nicht markiert");
  await page.screenshot({ path: path.join(shots, "konten-coach-offline.png") });

  // An id the list does not hold gets its error record, nothing else.
  const refused = await page.evaluate(async () => {
    const { call } = await import("./bridge.js");
    return [await call("get_saved_snapshot", "../history"), await call("get_saved_snapshot", "0a0b0c0d-0000-4000-8000-0000000000ff")];
  });
  check(refused[0].error === "Ungültige Konto-Kennung." && refused[1].error === "Für dieses Konto ist kein Spind gespeichert.",
    "Fehler für fremde Kennungen: " + JSON.stringify(refused));
  // Forgetting the second account, in two steps: its saved locker leaves the offer and the
  // chooser goes, since one account is left.
  await go("#/start");
  const second = `#offline-offer li[data-puuid="${SECOND_PUUID}"]`;
  await page.waitForSelector(second);
  await page.click(`${second} .forget button`);
  await page.click(`${second} .forget button.danger`);
  await page.waitForFunction((sel) => !document.querySelector(sel), second, { timeout: 30000 });
  check(await page.locator("#offline-offer li").count() === 1, "vergessenes Konto noch im Angebot");
  check(!existsSync(path.join(accountsDir, `${SECOND_PUUID}.json`)), "Datei des vergessenen Kontos");
  check(await page.locator("#account-chooser").isHidden(), "Kontoauswahl mit nur einem Konto");

  check(pageErrors.length === 0, "Skriptfehler der Seite: " + pageErrors.join("; "));
  console.log("accounts e2e: ok");
} catch (error) {
  failed = true;
  console.error("FEHLER: " + error.message);
  console.error(demo.output.slice(-3000));
} finally {
  if (context) await context.close().catch(() => {});
  rmSync(userDataDir, { recursive: true, force: true });
  if (app.exitCode === null && app.signalCode === null) app.kill("SIGTERM");
  await Promise.race([exited, new Promise((r) => setTimeout(r, 10000))]);
  if (app.exitCode === null && app.signalCode === null) app.kill("SIGKILL");
  rmSync(work, { recursive: true, force: true });
}
process.exitCode = failed ? 1 : 0;
