// What every browser test needs before it starts: the programs to test (their paths are the
// arguments, the demo first), Chromium and playwright-core. Chromium is ZELVO_CHROMIUM when set, else the first
// `chromium` on PATH, as a player's machine may have it elsewhere than Debian puts it.
//
//   const { program, chromium, executablePath } = browserSetup("bridge_e2e.mjs");
//   const { programs: [demo, app] } = browserSetup("ui_e2e.mjs", ["valorant_zelvo_demo", "valorant_zelvo_app"]);
//
// Exits with status 2 on a wrong call and 77 (CTest's "skipped") when Chromium or the npm
// package is missing.

import { accessSync, constants, existsSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const SKIP = 77;
export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

function findChromium() {
  if (process.env.ZELVO_CHROMIUM) return process.env.ZELVO_CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
    const candidate = path.join(dir || ".", "chromium");
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

export function browserSetup(script, names = ["valorant_zelvo_demo"]) {
  const programs = process.argv.slice(2, 2 + names.length);
  if (programs.length < names.length || !programs.every((p) => existsSync(p))) {
    console.error(`usage: node ${script} ${names.map((n) => `<${n}>`).join(" ")}`);
    process.exit(2);
  }
  const executablePath = findChromium();
  if (!executablePath) {
    console.log("skipped: chromium is not installed (PATH, or ZELVO_CHROMIUM)");
    process.exit(SKIP);
  }
  let chromium;
  try {
    ({ chromium } = createRequire(path.join(repoRoot, "package.json"))("playwright-core"));
  } catch {
    console.log("skipped: playwright-core is not installed (npm ci in the repository root)");
    process.exit(SKIP);
  }
  return { program: programs[0], programs, chromium, executablePath };
}
