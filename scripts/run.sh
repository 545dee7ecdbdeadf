#!/usr/bin/env bash
# Sets up, builds and starts the program. Without a running Riot Client (no lockfile), it starts
# the demo instead (valorant_zelvo_demo: the program on the emulator's generated world), so
# everything can be tried without the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

lockfile="${LOCALAPPDATA:-.}/Riot Games/Riot Client/Config/lockfile"
if [[ -f "$lockfile" ]]; then
  exec build/bin/valorant_zelvo_app "$@"
fi
echo "Kein Riot Client gefunden – starte mit der Demo-Welt des Emulators."
exec build/bin/valorant_zelvo_demo "$@"
