#!/usr/bin/env bash
# Builds the compiled libraries the Windows cross-build needs, from Debian's own source packages,
# with Debian's MinGW-w64 toolchain, into a cache outside the checkout:
#   SQLite (the amalgamation, built from the sqlite3 source package),
#   curl with Schannel, the Windows TLS backend (the programs carry no OpenSSL: HTTPS goes
#   through Schannel, SHA-1 and random numbers come from the system's CNG),
#   Boost's headers from Debian's /usr/include/boost (Boost.JSON is compiled into the build
#   itself from <boost/json/src.hpp>), zlib from Debian's libz-mingw-w64-dev.
# Nothing is downloaded from anywhere but the Debian mirror the system already uses; the source
# packages are fetched with a private apt configuration, so the system's apt setup is untouched.
#
# Usage: scripts/windows-deps.sh            prints the prefix (the cache folder) on its last line
# Environment: ZELVO_WINDOWS_DEPS_CACHE     cache root (default /var/cache/zelvo-windows-deps)
# The cache is keyed by the Debian versions of the source packages and the toolchain, so a
# second run only checks the versions and returns.
set -euo pipefail

CACHE_ROOT=${ZELVO_WINDOWS_DEPS_CACHE:-/var/cache/zelvo-windows-deps}
HOST=x86_64-w64-mingw32
JOBS=${ZELVO_WINDOWS_JOBS:-$(bash "$(dirname "$0")/jobs.sh")}
NICE="nice -n 10"

need() {
  command -v "$1" >/dev/null 2>&1 || {
    echo "windows-deps: $1 fehlt (apt-get install $2)" >&2
    exit 1
  }
}
need $HOST-g++-posix g++-mingw-w64-x86-64-posix
need $HOST-gcc-posix gcc-mingw-w64-x86-64-posix
need dpkg-source dpkg-dev
need cmake cmake
need tclsh tcl
need curl curl
[ -f /usr/$HOST/include/zlib.h ] || {
  echo "windows-deps: zlib für MinGW fehlt (apt-get install libz-mingw-w64-dev)" >&2
  exit 1
}
[ -f /usr/include/boost/version.hpp ] || {
  echo "windows-deps: Boost-Header fehlen (apt-get install libboost-dev)" >&2
  exit 1
}

# --- a private apt configuration with deb-src entries for the mirror the system uses ---------
APT_DIR=$CACHE_ROOT/apt
mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/archives/partial" "$APT_DIR/sources.list.d"
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
security=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | sed -n 2p)
mirror=${mirror:-http://deb.debian.org/debian}
security=${security:-http://deb.debian.org/debian-security}
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
cat >"$APT_DIR/sources.list.d/zelvo-src.list" <<EOF
deb-src $mirror $codename main
deb-src $mirror $codename-updates main
deb-src $security $codename-security main
EOF
APT_OPTS=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
  -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache"
  -o "Dir::Cache::Archives=$APT_DIR/archives" -o "APT::Sandbox::User=root" -q)
mkdir -p "$APT_DIR/cache"
# Refresh the index at most once a day.
if [ -z "$(find "$APT_DIR/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
  apt-get "${APT_OPTS[@]}" update >&2
fi

# The newest version of a source package that the mirror really serves: a suite's index can
# name a version whose files the mirror does not have (yet), so each candidate's .dsc is asked for.
src_version() {
  local v uri
  for v in $(apt-cache "${APT_OPTS[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' |
    sort -u -V -r); do
    uri=$(apt-get "${APT_OPTS[@]}" source --print-uris "$1=$v" 2>/dev/null |
      awk '$2 ~ /\.dsc$/ { gsub("\047", "", $1); print $1; exit }')
    if [ -n "$uri" ] && curl -sfI --max-time 20 "$uri" >/dev/null; then
      echo "$v"
      return 0
    fi
  done
}
v_sqlite=$(src_version sqlite3)
v_curl=$(src_version curl)
[ -n "$v_sqlite" ] && [ -n "$v_curl" ] || {
  echo "windows-deps: Quellpakete nicht gefunden (sqlite3='$v_sqlite' curl='$v_curl')" >&2
  exit 1
}
v_gcc=$($HOST-g++-posix -dumpversion)
v_zlib=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
v_boost=$(sed -n 's/^#define BOOST_LIB_VERSION "\(.*\)"/\1/p' /usr/include/boost/version.hpp)

KEY="gcc$v_gcc-sqlite3_$v_sqlite-curl_$v_curl-zlib_$v_zlib-boost_$v_boost"
PREFIX=$CACHE_ROOT/$(echo "$KEY" | tr ':~+' '___')
SRC=$CACHE_ROOT/src
mkdir -p "$PREFIX" "$SRC"
echo "windows-deps: $KEY (Cache $PREFIX)" >&2

# Fetches and unpacks one source package (Debian's patches applied) into $SRC; prints its folder.
fetch() {
  local pkg=$1 ver=$2 upstream dir
  upstream=${ver#*:}
  upstream=${upstream%-*}
  dir=$SRC/$pkg-$upstream-${ver##*-}
  if [ ! -d "$dir" ]; then
    (cd "$SRC" && apt-get "${APT_OPTS[@]}" source --download-only "$pkg=$ver" >&2 &&
      dpkg-source --no-check -x "${pkg}_${ver#*:}.dsc" "$dir" >/dev/null) || {
      echo "windows-deps: $pkg $ver konnte nicht geholt werden" >&2
      rm -rf "$dir"
      return 1
    }
  fi
  echo "$dir"
}

# --- Boost: headers only; a folder holding just boost/, so /usr/include itself never reaches the
# MinGW compiler's include path (its glibc headers would shadow the Windows ones) -------------
if [ ! -e "$PREFIX/boost-include/boost" ]; then
  mkdir -p "$PREFIX/boost-include"
  ln -s /usr/include/boost "$PREFIX/boost-include/boost"
fi

# --- SQLite: the amalgamation, generated from the source tree with its own tclsh scripts -------
if [ ! -f "$PREFIX/lib/libsqlite3.a" ]; then
  dir=$(fetch sqlite3 "$v_sqlite") || exit 1
  bdir=$SRC/build-sqlite3-$v_sqlite
  rm -rf "$bdir" && mkdir -p "$bdir"
  # The amalgamation is generated on the build machine (native tools), then cross-compiled.
  (cd "$bdir" && $NICE "$dir/configure" --disable-tcl --disable-readline >/dev/null &&
    $NICE make -j"$JOBS" sqlite3.c >/dev/null)
  mkdir -p "$PREFIX/include" "$PREFIX/lib"
  $NICE $HOST-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c "$bdir/sqlite3.c" -o "$bdir/sqlite3.o"
  $HOST-ar rcs "$PREFIX/lib/libsqlite3.a" "$bdir/sqlite3.o"
  cp "$bdir/sqlite3.h" "$bdir/sqlite3ext.h" "$PREFIX/include/"
  rm -rf "$bdir"
fi

TOOLCHAIN=$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-w64-x86_64.cmake

# --- curl with Schannel (static), through its own CMake build --------------------------------
if [ ! -f "$PREFIX/lib/libcurl.a" ]; then
  dir=$(fetch curl "$v_curl") || exit 1
  bdir=$SRC/build-curl-$v_curl
  rm -rf "$bdir"
  $NICE cmake -S "$dir" -B "$bdir" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF \
    -DCURL_USE_LIBPSL=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
    -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DENABLE_MANUAL=OFF -DCURL_ZLIB=ON \
    -DZELVO_DEPS_PREFIX="$PREFIX" >/dev/null
  $NICE cmake --build "$bdir" -j"$JOBS" >/dev/null
  cmake --install "$bdir" >/dev/null
  rm -rf "$bdir"
fi

cat >"$PREFIX/versions.txt" <<EOF
$KEY
EOF
echo "$PREFIX"
