#!/usr/bin/env bash
# Checks that the program's code reads its surroundings only through the settings record: of the
# compiled libraries (the product's below build/src, and the emulator's below build/tools, which
# the demo program links), only common's settings_posix.cpp may call getenv, and nothing may
# change the environment (setenv, unsetenv, putenv, clearenv). The programs' main.cpp objects
# (their entry points, the emulator's too) are in no library and not checked here.
# The child launcher passes `environ` on to the programs it starts unchanged (zenity and the
# browser need the desktop's variables), and that is the only other object naming it.
# The tests do set variables (for the C library and their child programs), so their objects are
# checked as well and must be found: a check that finds nothing anywhere is no check.
#
#   scripts/check-environment-reads.sh [BUILD_DIR]    default: build
# Exits 1 on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

SYMBOLS='getenv|secure_getenv|setenv|unsetenv|putenv|clearenv|environ|__environ'
ALLOWED=('settings_posix.cpp.o U getenv' 'child_process_posix.cpp.o U environ')

# "<object> U <symbol>" for every object of the archives or objects given that names one.
references() {
  nm -A --undefined-only "$@" 2>/dev/null |
    sed -nE "s/^([^:]*:)?([^:]+\.o):[[:space:]]+U ($SYMBOLS)\$/\2 U \3/p" | sort -u
}

# The emulator is left out of builds without OpenSSL, and its folder with it.
folders=("$build/src")
[[ -d $build/tools ]] && folders+=("$build/tools")
mapfile -t libraries < <(find "${folders[@]}" -name '*.a' | sort)
if ((${#libraries[@]} == 0)); then
  echo "check-environment-reads: keine Bibliotheken unter ${folders[*]}" >&2
  exit 1
fi
status=0
while IFS= read -r line; do
  [[ -z $line ]] && continue
  allowed=0
  for a in "${ALLOWED[@]}"; do [[ $line == "$a" ]] && allowed=1; done
  if ((!allowed)); then
    echo "check-environment-reads: $line" >&2
    status=1
  fi
done < <(references "${libraries[@]}")

mapfile -t test_objects < <(find "$build/src" -path '*_tests.dir/*' -name '*_test.cpp.o')
if ! references "${test_objects[@]}" | grep -q ' U setenv$'; then
  echo "check-environment-reads: Gegenprobe fehlgeschlagen (kein setenv in den Tests gefunden)" >&2
  status=1
fi
((status == 0)) &&
  echo "check-environment-reads: ${#libraries[@]} Bibliotheken (${folders[*]}) lesen die Umgebung nur über die Einstellungen (Gegenprobe erkannt)"
exit $status
