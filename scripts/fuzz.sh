#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, build-fuzz/) and runs each for a bounded time.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS defaults to 600 per target. TARGET is a name like fuzz_base64 or base64; without one,
# every target in fuzz/ runs. ZELVO_FUZZ_PARALLEL=2 runs two targets at a time (never more: the
# machine is shared); every fuzzer runs under `nice -n 19`.
#
# Nothing lands in the repository: each target's seeds (fuzz/corpus/<name>/) are copied into a
# scratch corpus below ZELVO_FUZZ_WORK (default ${TMPDIR:-/tmp}/zelvo-fuzz/<name>/corpus), which
# keeps what the fuzzer adds for the next run. Findings go to .../<name>/artifacts/ (those of an
# earlier run are moved to .../<name>/previous/), the fuzzer's output to .../<name>/run.log.
# One summary line per target follows the runs; the exit status is 1 when any target has a
# finding.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

seconds=600
if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
parallel="${ZELVO_FUZZ_PARALLEL:-1}"
if [[ ! "$parallel" =~ ^[12]$ ]]; then
  echo "ZELVO_FUZZ_PARALLEL must be 1 or 2" >&2
  exit 2
fi
work="${ZELVO_FUZZ_WORK:-${TMPDIR:-/tmp}/zelvo-fuzz}"

names=()
if [[ $# -gt 0 ]]; then
  for t in "$@"; do
    name="${t#fuzz_}"
    if [[ ! -f "fuzz/${name}_fuzz.cpp" ]]; then
      echo "unknown fuzz target: $t" >&2
      exit 2
    fi
    names+=("$name")
  done
else
  for src in fuzz/*_fuzz.cpp; do
    base="$(basename "$src")"
    names+=("${base%_fuzz.cpp}")
  done
fi

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${ZELVO_JOBS:-$(bash scripts/jobs.sh)}" --target "${names[@]/#/fuzz_}"

# Runs one target; its figures are read back from run.log afterwards.
run_one() {
  local name="$1"
  local dir="$work/$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  # Findings of an earlier run are kept aside, so the count below is this run's.
  if compgen -G "$dir/artifacts/*" >/dev/null; then
    mkdir -p "$dir/previous"
    mv "$dir/artifacts"/* "$dir/previous/"
  fi
  if [[ -d "fuzz/corpus/$name" ]]; then
    cp -n "fuzz/corpus/$name"/* "$dir/corpus/" 2>/dev/null || true
  fi
  local args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=30
              -artifact_prefix="$dir/artifacts/")
  if [[ -f "fuzz/$name.dict" ]]; then
    args+=(-dict="$root/fuzz/$name.dict")
  fi
  local start end
  start=$(date +%s)
  # The fuzzer's own status is in the log; a finding ends the run and is counted below.
  (cd "$dir" && nice -n 19 "$root/build-fuzz/fuzz/fuzz_$name" "${args[@]}" "$dir/corpus" \
    >"$dir/run.log" 2>&1) || true
  end=$(date +%s)
  echo $((end - start)) >"$dir/seconds"
}

running=0
for name in "${names[@]}"; do
  echo "fuzz_$name: ${seconds} s ..."
  run_one "$name" &
  running=$((running + 1))
  if [[ $running -ge $parallel ]]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
echo
printf '%-24s %14s %9s %9s\n' target executions seconds findings
for name in "${names[@]}"; do
  dir="$work/$name"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/run.log" | tail -1)
  findings=$(find "$dir/artifacts" -maxdepth 1 -type f \
               \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) |
               wc -l)
  printf '%-24s %14s %9s %9s\n' "fuzz_$name" "${execs:-?}" "$(cat "$dir/seconds")" "$findings"
  if [[ "$findings" -gt 0 ]]; then
    status=1
    find "$dir/artifacts" -maxdepth 1 -type f | sed 's/^/    /'
  fi
done
exit $status
