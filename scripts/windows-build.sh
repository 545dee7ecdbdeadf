#!/usr/bin/env bash
# The Windows build from Linux: builds the Windows libraries from Debian's sources (cached, see
# scripts/windows-deps.sh), cross-compiles valorant_zelvo_app.exe, export_inventory.exe and
# zelvo_analytics.exe with MinGW-w64 into build-windows/, and packs the release zip
# (the programs, web/ and bundled_images/) as build-windows/valorant-zelvo-<version>-windows-x64.zip.
# The programs carry no OpenSSL (HTTPS through Schannel, SHA-1 and random numbers from CNG), and
# the emulator and the demo, which need a TLS server, are not built for Windows at all.
#
#   scripts/windows-build.sh            build and pack
#   scripts/windows-build.sh --check    then also run the Windows programs under Wine and compare
#                                       them with the Linux build (scripts/windows-check.sh)
#   scripts/windows-build.sh --sources  only compile the platform's *_win32.cpp sources with the
#                                       real build's flags (a quick check: no libraries are built)
#
# Needs (Debian): g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev tcl cmake zip, and for
# --check wine wine64.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build-windows
mode=${1:-build}

if [ "$mode" = --sources ]; then
  # Each Windows-only source compiled on its own, with the flags of the real build. Boost's
  # headers come through a folder holding only boost/ (all of /usr/include would shadow MinGW's).
  mkdir -p "$BUILD/boost-include"
  ln -sfn /usr/include/boost "$BUILD/boost-include/boost"
  flags=(-std=c++20 -Wall -Wextra -Werror -ffp-contract=off -fsyntax-only -I"$ROOT/src"
    -I"$ROOT/tools" -isystem "$BUILD/boost-include"
    -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE -DNOMINMAX -DWIN32_LEAN_AND_MEAN)
  status=0
  while IFS= read -r f; do
    echo "== $f"
    nice -n 10 x86_64-w64-mingw32-g++-posix "${flags[@]}" "$f" || status=1
  done < <(git ls-files '*_win32.cpp')
  exit $status
fi

PREFIX=$(bash scripts/windows-deps.sh | tail -1)

export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

start=$(date +%s)
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZELVO_WERROR=ON -DZELVO_BUILD_TESTS=OFF -DZELVO_BUILD_BENCH=OFF \
  -DZELVO_BOOST_JSON_FROM_SOURCE=ON -DZELVO_BOOST_INCLUDE_DIR="$PREFIX/boost-include" \
  -DZELVO_DEPS_PREFIX="$PREFIX" >/dev/null
targets=(export_inventory_cli zelvo_analytics_cli valorant_zelvo_app_exe zelvo_resources)
nice -n 10 cmake --build "$BUILD" -j"${ZELVO_WINDOWS_JOBS:-$(bash "$ROOT/scripts/jobs.sh")}" --target "${targets[@]}"
echo "windows-build: ${targets[*]} gebaut in $(($(date +%s) - start)) s"
# No OpenSSL DLL among their imports and no emulator code in them.
bash scripts/check-product-links.sh "$BUILD/bin"

# The release: the three programs with the pages and the shipped images beside them (the
# program's resource folder is its own folder). No demo: the players have the Riot Client, and
# the demo's emulator would bring OpenSSL back for its TLS listener.
version=$(sed -n 's/^project(valorant_zelvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=valorant-zelvo-$version-windows-x64
stage=$BUILD/release/$name
rm -rf "$BUILD/release" && mkdir -p "$stage"
cp "$BUILD"/bin/valorant_zelvo_app.exe "$BUILD"/bin/export_inventory.exe \
  "$BUILD"/bin/zelvo_analytics.exe "$stage/"
cp -r "$BUILD/bin/web" "$BUILD/bin/bundled_images" "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
rm -f "$BUILD/$name.zip"
(cd "$BUILD/release" && zip -qr -X "$BUILD/$name.zip" "$name")
echo "windows-build: $BUILD/$name.zip ($(du -h "$BUILD/$name.zip" | cut -f1))"

if [ "$mode" = --check ]; then
  bash scripts/windows-check.sh
fi
