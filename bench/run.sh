#!/usr/bin/env bash
# One command for the benchmark table: builds the release tree in build-release/ (ccache shared
# with build/), then bench/bench_table.py generates the emulator's realistic world, runs every
# measurement and prints the table (see bench/README.md).
#
#   bash bench/run.sh [--repeat N] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
start=$(date +%s)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZELVO_WERROR=ON -DZELVO_BUILD_BENCH=ON \
  >/dev/null
cmake --build build-release -j"${ZELVO_JOBS:-$(bash scripts/jobs.sh)}" \
  --target export_inventory_cli zelvo_emulator valorant_zelvo_demo \
  zelvo_export_floor zelvo_bench_coach zelvo_bench_analyze zelvo_coach_run zelvo_resources \
  >/dev/null
built=$(($(date +%s) - start))
echo "release build: ${built} s" >&2
exec python3 bench/bench_table.py --bin build-release/bin --build-seconds "$built" "$@"
