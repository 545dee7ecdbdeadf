#!/usr/bin/env bash
# Configures and builds the optimised tree in build/ (executables in build/bin/).
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache keys on paths relative to the checkout, so clones in other folders share the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Every core, as far as the memory holds (ZELVO_JOBS sets the number), unless the caller has
# already chosen (scripts/test.sh exports its count).
: "${CMAKE_BUILD_PARALLEL_LEVEL:=${ZELVO_JOBS:-$(bash scripts/jobs.sh)}}"
export CMAKE_BUILD_PARALLEL_LEVEL
cmake --preset default >/dev/null
cmake --build --preset default "$@"
