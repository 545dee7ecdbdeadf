#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, and the npm packages
# of package-lock.json. Idempotent: when everything is present it prints only the Node.js it
# found and changes nothing. Stops with a plain message when that Node.js is older than a locked
# npm package needs.
set -euo pipefail

PACKAGES=(
  git g++ cmake make ccache pkg-config
  libboost1.81-dev libboost-json1.81-dev
  libcurl4-openssl-dev libssl-dev libsqlite3-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  tzdata ca-certificates xdg-utils zenity chromium
  g++-mingw-w64-x86-64-posix
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Node.js and npm drive the browser test (playwright-core with Debian's chromium). A machine
# that already has them (for example from another repository) keeps its own.
if ! command -v npm >/dev/null 2>&1; then
  echo "Installing: nodejs npm"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
cd "$(dirname "$0")/.."

# Which Node.js the browser test will use, and whether every locked npm package accepts it.
# Only ">=X.Y.Z" engine ranges (the form the locked packages use) are checked here; any other
# form is left to npm. Exit status 3: too old (the message says what to install); 0 with "ok"
# or "stale" on stdout: the locked packages are, or are not, all installed at their locked
# versions in node_modules.
node_state=0
node_check=$(node - <<'NODE'
const fs = require("fs");
const found = process.versions.node;
const lock = JSON.parse(fs.readFileSync("package-lock.json", "utf8"));
const parts = (v) => v.split(".").map((n) => parseInt(n, 10) || 0);
const older = (a, b) => {
  for (let i = 0; i < 3; i++) if ((a[i] ?? 0) !== (b[i] ?? 0)) return (a[i] ?? 0) < (b[i] ?? 0);
  return false;
};
let need = null, needBy = [];
let stale = false;
for (const [where, pkg] of Object.entries(lock.packages ?? {})) {
  if (!where) continue;
  const name = where.replace(/^.*node_modules\//, "");
  const range = (pkg.engines && pkg.engines.node) || "";
  const m = /^\s*>=\s*v?(\d+(?:\.\d+){0,2})\s*$/.exec(range);
  if (m && older(parts(found), parts(m[1]))) {
    if (!need || older(parts(need), parts(m[1]))) need = m[1];
    needBy.push(`${name} ${pkg.version} needs Node.js ${range.trim()}`);
  }
  let installed = null;
  try { installed = JSON.parse(fs.readFileSync(`${where}/package.json`, "utf8")).version; } catch {}
  if (installed !== pkg.version && !(installed === null && pkg.optional)) stale = true;
}
if (need) {
  const major = parts(need)[0];
  console.error(`Node.js ${found} (${process.execPath}) is too old for the browser test:`);
  for (const line of needBy) console.error(`  ${line}`);
  console.error(`Install Node.js ${need} or newer, make it the first "node" and "npm" on PATH`);
  console.error(`(check with "node --version"), then run this command again.`);
  process.exit(3);
}
console.log(stale ? "stale" : "ok");
NODE
) || node_state=$?
if ((node_state == 3)); then exit 1; fi
if ((node_state != 0)); then
  echo "Could not check Node.js against package-lock.json (node exited with $node_state)." >&2
  exit 1
fi
echo "Node.js $(node --version) at $(command -v node), npm $(npm --version)"
if [[ "$node_check" == "stale" ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
