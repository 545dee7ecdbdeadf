#!/usr/bin/env bash
# Prints how many build or test jobs this machine runs at once: one per core, but no more than
# its free memory holds (the largest compile, the Beast server sources, peaks at about 1.3 GB;
# 1.5 GB a job leaves room for the linker). Use: `jobs=$(bash scripts/jobs.sh)`.
set -euo pipefail
cores=$(nproc 2>/dev/null || echo 2)
avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
by_memory=$((avail_kb / (1536 * 1024)))
jobs=$((cores < by_memory ? cores : by_memory))
echo $((jobs > 0 ? jobs : 1))
