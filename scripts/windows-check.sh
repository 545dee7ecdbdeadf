#!/usr/bin/env bash
# Runs the Windows command lines of build-windows/ under Wine and compares them with the Linux
# build's (build/bin/):
#   1. export_inventory.exe against the emulator running on Linux (a generated small world): its
#      standard output and inventory_snapshot.json must equal the Linux exporter's, apart from
#      the snapshot's exported_at, the printed path and the line ends (the Windows file is
#      written in text mode, so every line must end in CR LF there).
#   2. zelvo_analytics.exe on match documents of the same world: the same table, byte for byte
#      (again apart from CR LF), and the same German error line for a missing file.
#   3. valorant_zelvo_app.exe and the Linux program, both without a browser: the
#      start page and the same calls over the bridge give the same answers
#      (scripts/bridge_calls.py), and closing the bridge ends the program.
# The Windows build must exist (scripts/windows-build.sh); the Linux programs are built here.
# Wine runs without a display in a prefix of its own (ZELVO_WINEPREFIX, default
# /var/cache/zelvo-windows-deps/wineprefix), created on the first run. ZELVO_CHECK_KEEP=1 keeps
# the work folder (both snapshots, outputs, the world) for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WIN_BIN=$ROOT/build-windows/bin
for exe in export_inventory.exe zelvo_analytics.exe valorant_zelvo_app.exe; do
  [ -f "$WIN_BIN/$exe" ] || {
    echo "windows-check: $WIN_BIN/$exe fehlt (erst scripts/windows-build.sh)" >&2
    exit 1
  }
done
command -v wine >/dev/null || {
  echo "windows-check: wine fehlt (apt-get install wine wine64)" >&2
  exit 1
}

bash scripts/build.sh --target export_inventory_cli zelvo_analytics_cli zelvo_emulator \
  valorant_zelvo_app_exe >/dev/null
LIN_BIN=$ROOT/build/bin

export WINEPREFIX=${ZELVO_WINEPREFIX:-/var/cache/zelvo-windows-deps/wineprefix}
export WINEDEBUG=-all
# No Mono or Gecko installation dialogs; no window system at all.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
export TZ=UTC
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "windows-check: lege das Wine-Präfix an ($WINEPREFIX)"
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi

WORK=$(mktemp -d /tmp/zelvo-windows-check.XXXXXX)
emulator_pid=
cleanup() {
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  if [ "${ZELVO_CHECK_KEEP:-0}" = 1 ]; then echo "windows-check: Dateien in $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

# A Linux path as the Windows programs see it under Wine (Wine maps / to drive Z:).
winpath() { echo "Z:${1//\//\\}"; }

failures=0
fail() {
  echo "FEHLER: $*"
  failures=$((failures + 1))
}

# --- the emulator on Linux ---------------------------------------------------------------------
# Wine sets LOCALAPPDATA itself (C:\users\<name>\AppData\Local in the prefix), whatever the
# Linux environment says; so the emulator writes its lockfile there, where the Windows exporter
# looks for the Riot Client's, exactly as on a player's machine.
win_local=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
LOCAL=$(winepath -u "$win_local" 2>/dev/null)
LOCAL=${LOCAL%/}
[ -n "$win_local" ] && [ -n "$LOCAL" ] || {
  echo "windows-check: LOCALAPPDATA des Wine-Präfixes nicht gefunden" >&2
  exit 1
}
mkdir -p "$LOCAL"
rm -f "$LOCAL/Riot Games/Riot Client/Config/lockfile"
"$LIN_BIN/zelvo-emulator" --generate "$WORK/world" --seed 7 --size small >/dev/null
LOCALAPPDATA=$LOCAL "$LIN_BIN/zelvo-emulator" --world "$WORK/world" \
  >"$WORK/emulator.out" 2>"$WORK/emulator.err" &
emulator_pid=$!
for _ in $(seq 100); do
  grep -qx ready "$WORK/emulator.out" 2>/dev/null && break
  sleep 0.1
done
grep -qx ready "$WORK/emulator.out" || {
  cat "$WORK/emulator.err"
  echo "windows-check: der Emulator startet nicht" >&2
  exit 1
}
eval "$(grep '^export ' "$WORK/emulator.out")"
# Retries need no pause here: the emulator has no faults switched on.
export ZELVO_RETRY_BACKOFF=0

# --- 1. the exporter -----------------------------------------------------------------------------
mkdir -p "$WORK/linux" "$WORK/windows"
printf ' EU \n' >"$WORK/region.txt"
# Each side with an empty data folder of its own, so both read everything from the services.
(cd "$WORK/linux" && LOCALAPPDATA=$LOCAL ZELVO_DATA_DIR=$WORK/linux-data \
  "$LIN_BIN/export_inventory" <"$WORK/region.txt" >stdout.txt 2>stderr.txt) ||
  fail "Linux-Exporter endete mit Status $? ($(cat "$WORK/linux/stderr.txt"))"
cp "$WIN_BIN/export_inventory.exe" "$WORK/windows/"
start=$(date +%s.%N)
(cd "$WORK/windows" && ZELVO_DATA_DIR=$(winpath "$WORK/windows-data") wine export_inventory.exe <"$WORK/region.txt" >stdout.txt 2>stderr.txt) ||
  fail "Windows-Exporter endete mit Status $? ($(cat "$WORK/windows/stderr.txt"))"
echo "windows-check: Exporter unter Wine: $(printf '%.1f' "$(echo "$(date +%s.%N) - $start" | bc)") s"

python3 - "$WORK" <<'EOF' || failures=$((failures + 1))
import json, re, sys
work = sys.argv[1]
def read(p):
    with open(p, "rb") as f:
        return f.read()
lin = read(f"{work}/linux/inventory_snapshot.json")
win = read(f"{work}/windows/inventory_snapshot.json")
ok = True
lf_only = re.findall(rb"(?<!\r)\n", win)
if lf_only:
    print(f"FEHLER: {len(lf_only)} Zeilen der Windows-Datei enden ohne CR LF"); ok = False
win = win.replace(b"\r\n", b"\n")
stamp = re.compile(rb'("exported_at": )"[^"]*"')
if stamp.sub(rb'\1"-"', lin) != stamp.sub(rb'\1"-"', win):
    a = stamp.sub(rb'\1"-"', lin).decode().splitlines()
    b = stamp.sub(rb'\1"-"', win).decode().splitlines()
    first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    print(f"FEHLER: Snapshots verschieden ab Zeile {first + 1}:\n  Linux:   {a[first] if first < len(a) else '<Ende>'}\n  Windows: {b[first] if first < len(b) else '<Ende>'}")
    ok = False
snap = json.loads(lin)
print(f"windows-check: Snapshot {len(lin)} Bytes, {len(snap)} Felder, Gesamtwert {snap.get('total_value_vp')} VP"
      + (" – gleich" if ok else ""))
# Standard output: the same lines, apart from the path of the written file.
def lines(p):
    text = read(p).replace(b"\r\n", b"\n").decode("utf-8")
    return [l for l in text.split("\n") if not l.startswith("Fertig! Snapshot gespeichert unter: ")]
lo, wo = lines(f"{work}/linux/stdout.txt"), lines(f"{work}/windows/stdout.txt")
if lo != wo:
    print("FEHLER: Ausgaben verschieden:"); print("\n".join(f"  L {x!r}\n  W {y!r}" for x, y in zip(lo, wo) if x != y)); ok = False
else:
    print(f"windows-check: Exporter-Ausgabe gleich ({len(lo)} Zeilen, mit Umlauten: {sum(any(c in l for c in 'äöüÄÖÜß–') for l in lo)})")
# The data folders hold the same files: among them the image cache, named by the SHA-1 of each
# link (Windows' own cryptography on one side, OpenSSL on the other).
import os
def files(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
lf, wf = files(f"{work}/linux-data"), files(f"{work}/windows-data")
hashed = [f for f in lf if re.search(r"[0-9a-f]{40}\.", f)]
if lf != wf or not hashed:
    print(f"FEHLER: Datenordner verschieden oder ohne SHA-1-Namen:\n  Linux:   {lf}\n  Windows: {wf}"); ok = False
else:
    print(f"windows-check: Datenordner gleich ({len(lf)} Dateien, {len(hashed)} mit SHA-1-Namen)")
win_path = [l for l in read(f"{work}/windows/stdout.txt").decode("utf-8").splitlines() if l.startswith("Fertig! Snapshot")]
if not win_path or not re.search(r"Z:\\.*\\windows\\inventory_snapshot\.json$", win_path[0]):
    print(f"FEHLER: Windows nennt den Pfad nicht als Windows-Pfad: {win_path}"); ok = False
sys.exit(0 if ok else 1)
EOF

# --- 2. the analytics command line ------------------------------------------------------------
cp "$WIN_BIN/zelvo_analytics.exe" "$WORK/windows/"
docs=$(find "$WORK/world" -path '*match-details*' -name '*.json' | sort | head -n "${ZELVO_CHECK_MATCHES:-5}")
[ -n "$docs" ] || fail "keine Match-Dokumente in der Welt"
n=0
for doc in $docs; do
  n=$((n + 1))
  "$LIN_BIN/zelvo_analytics" "$doc" >"$WORK/a-linux.txt" 2>&1 || true
  (cd "$WORK/windows" && wine zelvo_analytics.exe "$(winpath "$doc")" >"$WORK/a-windows.txt" 2>&1) || true
  if ! cmp -s "$WORK/a-linux.txt" <(sed 's/\r$//' "$WORK/a-windows.txt"); then
    fail "Analyse-Tabelle verschieden für $(basename "$doc")"
    diff "$WORK/a-linux.txt" <(sed 's/\r$//' "$WORK/a-windows.txt") | head -10
  fi
done
echo "windows-check: Analyse-Tabellen verglichen: $n Dokumente ($(wc -l <"$WORK/a-linux.txt") Zeilen im letzten)"
# A file that is not there: the same German error line and status on both.
mkdir -p "$WORK/Müller"
lin_status=0 win_status=0
"$LIN_BIN/zelvo_analytics" "$WORK/Müller/fehlt.json" >"$WORK/e-linux.txt" 2>&1 || lin_status=$?
(cd "$WORK/windows" && wine zelvo_analytics.exe "$(winpath "$WORK/Müller/fehlt.json")" \
  >"$WORK/e-windows.txt" 2>&1) || win_status=$?
expected_win="Fehler: Die Datei \"$(winpath "$WORK/Müller/fehlt.json")\" konnte nicht gelesen werden."
if [ "$lin_status" != 1 ] || [ "$win_status" != 1 ] ||
  [ "$(sed 's/\r$//' "$WORK/e-windows.txt")" != "$expected_win" ]; then
  fail "Fehlerzeile für eine fehlende Datei (Linux $lin_status, Windows $win_status): $(cat "$WORK/e-windows.txt")"
fi
# A document under a folder name outside the ANSI code page reads the same as anywhere else.
mkdir -p "$WORK/名前 Müller"
cp "$(echo "$docs" | head -1)" "$WORK/名前 Müller/match.json"
"$LIN_BIN/zelvo_analytics" "$(echo "$docs" | head -1)" >"$WORK/u-linux.txt" 2>&1 || true
(cd "$WORK/windows" && wine zelvo_analytics.exe "$(winpath "$WORK/名前 Müller/match.json")" \
  >"$WORK/u-windows.txt" 2>&1) || true
cmp -s "$WORK/u-linux.txt" <(sed 's/\r$//' "$WORK/u-windows.txt") ||
  fail "Analyse eines Dokuments unter einem Unicode-Ordnernamen: $(head -2 "$WORK/u-windows.txt")"

# --- 3. the program: its server and bridge under Wine -------------------------------------------
# Both builds started without a browser, each with an empty data folder; the same calls over the
# bridge (the page's own WebSocket) must give the same answers: the snapshot (apart from
# exported_at), the coach overview from the SQLite store, the update check, a refused link.
# Closing the bridge must end the program.
calls=(export_inventory_data '["eu"]' coach_get_overview '["eu"]' check_for_update '[]'
  open_link '["file:///etc/passwd"]')
run_app() { # side port command...
  local side=$1 port=$2
  shift 2
  (cd "$WORK/app-$side" && ZELVO_NO_BROWSER=1 ZELVO_FIRST_PORT=$port "$@" \
    >stdout.txt 2>stderr.txt) &
  local pid=$!
  if ! python3 "$ROOT/scripts/bridge_calls.py" "$WORK/app-$side/stdout.txt" "${calls[@]}" >"$WORK/app-$side.json" \
    2>"$WORK/app-$side.err"; then
    fail "Brücke zum $side-Programm: $(tail -1 "$WORK/app-$side.err")"
  fi
  # The closed bridge ends the program; one still running after 30 s is a failure.
  for _ in $(seq 300); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then
    fail "$side-Programm lief nach dem Schließen der Brücke weiter"
    kill $pid 2>/dev/null || true
  fi
}
mkdir -p "$WORK/app-linux" "$WORK/app-windows"
cp -r "$WIN_BIN/valorant_zelvo_app.exe" "$WIN_BIN/web" "$WIN_BIN/bundled_images" "$WORK/app-windows/"
start=$(date +%s.%N)
ZELVO_DATA_DIR=$(winpath "$WORK/app-windows-data") run_app windows 18931 wine valorant_zelvo_app.exe
echo "windows-check: Programm unter Wine: $(printf '%.1f' "$(echo "$(date +%s.%N) - $start" | bc)") s"
LOCALAPPDATA=$LOCAL ZELVO_DATA_DIR=$WORK/app-linux-data run_app linux 18951 "$LIN_BIN/valorant_zelvo_app"
python3 "$ROOT/scripts/bridge_calls.py" --compare "$WORK/app-linux.json" "$WORK/app-windows.json" ||
  failures=$((failures + 1))

if [ "$failures" -ne 0 ]; then
  echo "windows-check: $failures Fehler"
  exit 1
fi
echo "windows-check: alles gleich"
