#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite on the optimised build, then once more
# under AddressSanitizer (with leak detection) and UndefinedBehaviorSanitizer, where the
# programs the process-level and browser tests start are the sanitized builds too.
# ZELVO_SKIP_SANITIZE=1 leaves the second pass out (for quick local runs).
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache keys on paths relative to the checkout, so clones in other folders share the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Builds and tests use every core, as far as the memory holds (ZELVO_JOBS sets the number).
jobs="${ZELVO_JOBS:-$(bash scripts/jobs.sh)}"
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"

bash scripts/setup.sh
# The sources keep the repository's .clang-format layout.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
bash scripts/build.sh
# The shipped programs link no TLS library and hold no emulator code (the demo holds both).
bash scripts/check-product-links.sh
# Below the programs' entry points the code reads no environment variable and changes none.
bash scripts/check-environment-reads.sh
# The Windows-only sources compile with MinGW-w64 (the whole cross-build and its comparison
# under Wine is `bash scripts/windows-build.sh --check`, see the README).
bash scripts/windows-build.sh --sources
ctest --preset default -j"$jobs" --timeout 600

if [[ "${ZELVO_SKIP_SANITIZE:-0}" != "1" ]]; then
  echo
  echo "== Every test under AddressSanitizer + UndefinedBehaviorSanitizer =="
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset sanitize -j"$jobs" --timeout 900
fi
