#!/usr/bin/env bash
# Checks what the shipped programs (valorant_zelvo_app, export_inventory, zelvo_analytics) carry:
#   - no TLS library: libssl is not among their libraries (readelf -d on Linux; objdump -p on the
#     Windows .exe files, where libcrypto is refused as well, since the Windows build has no
#     OpenSSL at all) and no TLS server code (the symbol SSL_CTX_new, say from a static libssl);
#   - no emulator code: no symbol of namespace emulator (nm -C).
# The demo (valorant_zelvo_demo) and zelvo-emulator are the executables that do carry both, so
# wherever they are built the same checks are run on them too and must fail there: a check that
# cannot find what it looks for is no check.
#
#   scripts/check-product-links.sh [DIR...]   folders relative to the checkout; default:
#                                             build/bin and, when it exists, build-windows/bin
# Exits 1 on any finding (or when a folder holds none of the programs).
set -euo pipefail
cd "$(dirname "$0")/.."

PRODUCTS=(valorant_zelvo_app export_inventory zelvo_analytics)
CARRIERS=(valorant_zelvo_demo zelvo-emulator)

# The findings for one executable, one per line; nothing when it is clean.
findings() {
  local file=$1 libs nm_tool=nm
  if [[ $file == *.exe ]]; then
    libs=$(objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: *//p')
    if grep -Eiq '^(libssl|libcrypto|ssleay|libeay)' <<<"$libs"; then
      echo "$file: OpenSSL-Bibliothek: $(grep -Ei '^(libssl|libcrypto|ssleay|libeay)' <<<"$libs" | tr '\n' ' ')"
    fi
    command -v x86_64-w64-mingw32-nm >/dev/null && nm_tool=x86_64-w64-mingw32-nm
  else
    libs=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    if grep -q '^libssl' <<<"$libs"; then
      echo "$file: verlinkt $(grep '^libssl' <<<"$libs" | tr '\n' ' ')"
    fi
  fi
  # Dynamic symbols too: a stripped executable keeps only those.
  local symbols
  symbols=$({ "$nm_tool" -C "$file" 2>/dev/null || true; "$nm_tool" -C -D "$file" 2>/dev/null || true; })
  local n
  n=$(grep -c ' emulator::' <<<"$symbols" || true)
  [ "$n" -eq 0 ] || echo "$file: $n Symbole aus emulator::, etwa $(grep -o 'emulator::[^( ]*' <<<"$symbols" | head -1)"
  if grep -Eq ' (SSL_CTX_new|OPENSSL_init_ssl)$' <<<"$symbols"; then
    echo "$file: enthält TLS-Servercode (SSL_CTX_new)"
  fi
}

dirs=("$@")
if [ ${#dirs[@]} -eq 0 ]; then
  dirs=(build/bin)
  [ -d build-windows/bin ] && dirs+=(build-windows/bin)
fi

status=0
for dir in "${dirs[@]}"; do
  checked=0 dirty=0
  for name in "${PRODUCTS[@]}"; do
    for file in "$dir/$name" "$dir/$name.exe"; do
      [ -f "$file" ] || continue
      checked=$((checked + 1))
      found=$(findings "$file")
      if [ -n "$found" ]; then
        echo "$found"
        dirty=1
      fi
    done
  done
  if [ "$checked" -eq 0 ]; then
    echo "check-product-links: keines der Programme in $dir" >&2
    status=1
    continue
  fi
  carriers=0
  for name in "${CARRIERS[@]}"; do
    for file in "$dir/$name" "$dir/$name.exe"; do
      [ -f "$file" ] || continue
      carriers=$((carriers + 1))
      if [ -z "$(findings "$file")" ]; then
        echo "check-product-links: $file gilt als sauber, obwohl es den Emulator enthält – die Prüfung greift nicht" >&2
        dirty=1
      fi
    done
  done
  if [ "$dirty" -ne 0 ]; then
    status=1
    continue
  fi
  echo "check-product-links: $dir: $checked Programme ohne libssl und ohne emulator::" \
    "($carriers Gegenproben erkannt)"
done
exit $status
