#!/usr/bin/env bash
# Sets up, builds and starts the program. Without a running Riot Client (no lockfile), it starts
# on the emulator's demo world so everything can be tried without the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

lockfile="${LOCALAPPDATA:-.}/Riot Games/Riot Client/Config/lockfile"
if [[ -x build/bin/valorant_zelvo_app ]]; then
  if [[ -f "$lockfile" ]]; then
    exec build/bin/valorant_zelvo_app "$@"
  fi
  echo "Kein Riot Client gefunden – starte mit der Demo-Welt des Emulators."
  exec build/bin/valorant_zelvo_app --demo "$@"
fi

# Until the application exists, the exporter's command line is the program.
if [[ -f "$lockfile" ]]; then
  exec build/bin/export_inventory "$@"
fi
echo "Kein Riot Client gefunden – starte den Exporter gegen die Demo-Welt des Emulators."
demo=$(mktemp -d)
trap 'kill "${emu_pid:-0}" 2>/dev/null || true; rm -rf "$demo"' EXIT
build/bin/zelvo-emulator --generate "$demo/world" --seed 1 --size realistic
export LOCALAPPDATA="$demo/localappdata" HOME="$demo/home"
mkdir -p "$LOCALAPPDATA" "$HOME"
coproc EMU { build/bin/zelvo-emulator --world "$demo/world"; }
emu_pid=$EMU_PID
while read -r line <&"${EMU[0]}"; do
  [[ "$line" == ready ]] && break
  eval "$line"
done
cd "$demo" && "$OLDPWD/build/bin/export_inventory" "$@"
