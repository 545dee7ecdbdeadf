#!/usr/bin/env bash
# Proves the README's commands on a clean Debian 12: makes a minimal Debian 12 with debootstrap
# (base system and git, nothing else), clones the current commit into it, runs the README's test
# command there, then starts the README's run command with ZELVO_NO_BROWSER=1, fetches the start
# page and the bridge's first answer, and ends the program by closing the bridge as a page does.
#
#   sudo bash scripts/fresh-check.sh [--skip-sanitize] [--keep] [--new-base]
#
#   --skip-sanitize  runs the test command with ZELVO_SKIP_SANITIZE=1 (quicker; not the README's
#                    command as it is, so a real check leaves it out)
#   --keep           keeps the clean system (under the cache folder) after a successful run
#   --new-base       makes the base system anew instead of using the cached one
#
# Needs root, network access to a Debian mirror and the npm registry, and some 10 GB of disk.
# The base system is cached as a tarball in /var/cache/zelvo-fresh-check (ZELVO_FRESH_CACHE) and
# made anew after 30 days; logs of every run stay in its logs/ folder. Only the committed HEAD
# is checked: uncommitted changes are not part of it. Carried into the clean system: the host's
# extra certificate authorities (/usr/local/share/ca-certificates, read-only), its npm settings
# (global and root's npmrc, read-only), its DNS settings and proxy variables. It shares the
# host's network, so the tests' ports must be free there as on any machine.
set -euo pipefail

SUITE=bookworm
MIRROR=${ZELVO_FRESH_MIRROR:-http://deb.debian.org/debian}
SECURITY_MIRROR=${ZELVO_FRESH_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
CACHE=${ZELVO_FRESH_CACHE:-/var/cache/zelvo-fresh-check}
BASE_MAX_AGE_DAYS=30
CHECKOUT=/root/valorant-zelvo
PATH_IN_CHROOT=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

skip_sanitize=0
keep=0
new_base=0
for arg in "$@"; do
  case "$arg" in
    --skip-sanitize) skip_sanitize=1 ;;
    --keep) keep=1 ;;
    --new-base) new_base=1 ;;
    *)
      echo "usage: bash scripts/fresh-check.sh [--skip-sanitize] [--keep] [--new-base]" >&2
      exit 2
      ;;
  esac
done

if [[ $(id -u) -ne 0 ]]; then
  echo "fresh-check needs root (debootstrap, chroot and mounts): run it with sudo." >&2
  exit 2
fi

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
arch=$(dpkg --print-architecture)
base_tar="$CACHE/$SUITE-$arch-minbase-git.tar.gz"
root="$CACHE/root"
stamp=$(date -u +%Y%m%dT%H%M%SZ)
logs="$CACHE/logs/$stamp"
mkdir -p "$logs"

exec 9>"$CACHE/lock"
if ! flock -n 9; then
  echo "Another fresh-check runs already (lock $CACHE/lock)." >&2
  exit 1
fi

started=$(date +%s)
phase_started=$started
timings=()
phase() { # phase NAME: closes the running phase's timing and announces the next one
  local now
  now=$(date +%s)
  if [[ -n "${current_phase:-}" ]]; then
    timings+=("$(printf '%-28s %5ds' "$current_phase" $((now - phase_started)))")
  fi
  current_phase="$1"
  phase_started=$now
  [[ -n "$1" ]] && echo "== $(date -u +%H:%M:%S) $1"
  return 0
}
summary() {
  echo
  echo "== Timings (logs in $logs)"
  printf '  %s\n' "${timings[@]}"
  echo "  total                        $(($(date +%s) - started))s"
}

# Mount points inside the clean system, deepest first.
mounts_under() {
  awk -v r="$1" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

unmount_all() {
  local target
  for target in $(mounts_under "$root"); do
    umount "$target" 2>/dev/null || umount -l "$target"
  done
  if [[ -n "$(mounts_under "$root")" ]]; then
    echo "Still mounted below $root:" >&2
    mounts_under "$root" >&2
    return 1
  fi
}

# Removes the clean system, but never while anything of the host is still mounted in it.
remove_root() {
  [[ -e "$root" ]] || return 0
  unmount_all || { echo "Not removing $root while host folders are mounted in it." >&2; return 1; }
  rm -rf --one-file-system "$root"
}

app_pid=""
finish() {
  local status=$?
  set +e
  if [[ -n "$app_pid" ]] && alive "$app_pid"; then
    kill "$app_pid"
    sleep 2
    alive "$app_pid" && kill -9 "$app_pid"
  fi
  phase ""
  summary
  if ((status == 0 && keep == 0)); then
    remove_root
  else
    unmount_all
    echo "The clean system stays in $root for a look (bash scripts/fresh-check.sh removes it)."
  fi
  if ((status == 0)); then echo "fresh-check: PASSED ($commit)"; else echo "fresh-check: FAILED"; fi
  exit $status
}
trap finish EXIT
trap 'exit 130' INT TERM

# The environment of root's login in the clean system (nothing of the host's but its proxies).
chroot_env=(HOME=/root PATH="$PATH_IN_CHROOT" LANG=C.UTF-8 TERM="${TERM:-dumb}" USER=root
            LOGNAME=root SHELL=/bin/bash)
for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
  if [[ -n "${!name:-}" ]]; then chroot_env+=("$name=${!name}"); fi
done
in_chroot() { # in_chroot [NAME=VALUE...] COMMAND...: runs in the clean system as root
  chroot "$root" /usr/bin/env -i "${chroot_env[@]}" "$@"
}
# A process that has ended (even one not yet waited for) is not alive.
alive() {
  [[ -r "/proc/$1/stat" ]] && ! grep -q '^[^)]*) Z' "/proc/$1/stat" 2>/dev/null
}

echo "fresh-check of $commit ($(git -C "$repo" log -1 --format=%s "$commit" | cut -c1-72))"
if [[ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]]; then
  echo "Note: the working tree has uncommitted changes; they are not part of this check."
fi

# A left-over clean system of an earlier, failed or kept run goes first.
remove_root

# --- The base system: debootstrap minbase plus git, cached as a tarball ------------------------
if [[ -f "$base_tar" ]] && ((new_base == 0)) &&
  [[ -n "$(find "$base_tar" -mtime -"$BASE_MAX_AGE_DAYS")" ]]; then
  phase "base system from the cache ($base_tar)"
else
  phase "base system: debootstrap $SUITE"
  if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
  fi
  building="$CACHE/base-build"
  root_saved=$root
  root=$building
  remove_root
  debootstrap --variant=minbase "$SUITE" "$building" "$MIRROR" >"$logs/debootstrap.log" 2>&1 || {
    tail -20 "$logs/debootstrap.log" >&2
    exit 1
  }
  # The package sources of an installed Debian 12: the release, its updates and security.
  cat >"$building/etc/apt/sources.list" <<EOF
deb $MIRROR $SUITE main
deb $MIRROR $SUITE-updates main
deb $SECURITY_MIRROR $SUITE-security main
EOF
  cp /etc/resolv.conf "$building/etc/resolv.conf"
  mount -t proc proc "$building/proc"
  in_chroot sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get upgrade -y -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git &&
    apt-get clean && rm -rf /var/lib/apt/lists/*' >>"$logs/debootstrap.log" 2>&1 || {
    tail -20 "$logs/debootstrap.log" >&2
    exit 1
  }
  umount "$building/proc"
  rm -f "$building/etc/resolv.conf"
  tar -C "$building" --numeric-owner -czf "$base_tar.tmp" .
  mv "$base_tar.tmp" "$base_tar"
  remove_root
  root=$root_saved
fi
mkdir -p "$root"
tar -C "$root" --numeric-owner -xzf "$base_tar"

# --- What every installed Debian has, and what this network needs ------------------------------
phase "clean system: hosts, mounts, certificates, npm settings"
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
echo zelvo-fresh >"$root/etc/hostname"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
bind_ro() { # bind_ro HOST_PATH PATH_IN_CHROOT: a read-only view of one host file or folder
  if [[ -d "$1" ]]; then mkdir -p "$root$2"; else mkdir -p "$(dirname "$root$2")" && touch "$root$2"; fi
  mount --bind "$1" "$root$2"
  mount -o remount,bind,ro "$root$2"
}
if [[ -d /usr/local/share/ca-certificates ]] &&
  [[ -n "$(ls -A /usr/local/share/ca-certificates)" ]]; then
  bind_ro /usr/local/share/ca-certificates /usr/local/share/ca-certificates
fi
# npm's settings: the global npmrc (Debian's npm reads /etc/npmrc) and root's own.
global_npmrc=""
if command -v npm >/dev/null; then global_npmrc=$(npm config get globalconfig 2>/dev/null || true); fi
[[ -f "$global_npmrc" ]] || global_npmrc=/etc/npmrc
[[ -f "$global_npmrc" ]] && bind_ro "$global_npmrc" /etc/npmrc
[[ -f "$HOME/.npmrc" ]] && bind_ro "$HOME/.npmrc" /root/.npmrc

# --- The current commit, cloned with the clean system's git ------------------------------------
phase "clone $commit"
git -C "$repo" bundle create "$root/tmp/zelvo.bundle" HEAD 2>"$logs/bundle.log"
in_chroot git -c advice.detachedHead=false clone -q /tmp/zelvo.bundle "$CHECKOUT"
in_chroot git -C "$CHECKOUT" -c advice.detachedHead=false checkout -q --detach "$commit"
rm -f "$root/tmp/zelvo.bundle"

# --- The README's test command ------------------------------------------------------------------
test_env=()
if ((skip_sanitize)); then
  phase "ZELVO_SKIP_SANITIZE=1 bash scripts/test.sh"
  test_env=(ZELVO_SKIP_SANITIZE=1)
else
  phase "bash scripts/test.sh"
fi
if ! in_chroot "${test_env[@]}" bash -c "cd $CHECKOUT && bash scripts/test.sh" 2>&1 |
  tee "$logs/test.log"; then
  echo "The README's test command failed in the clean system (log: $logs/test.log)." >&2
  exit 1
fi
# A browser test that was skipped (no chromium, no playwright-core) proves nothing here.
if ! grep -Eq 'e2e_bridge \.+ +Passed' "$logs/test.log"; then
  echo "The browser test did not run and pass in the clean system (log: $logs/test.log)." >&2
  exit 1
fi
node_version=$(in_chroot node --version)
chromium_version=$(in_chroot chromium --version 2>/dev/null | head -1)
playwright_version=$(in_chroot node -p "require('$CHECKOUT/node_modules/playwright-core/package.json').version")

# --- The README's run command, with the browser left closed -------------------------------------
phase "ZELVO_NO_BROWSER=1 bash scripts/run.sh"
# Started directly (not through a function) so that $! is the program itself once run.sh has
# exec'd it: chroot, env, bash and run.sh each exec the next.
chroot "$root" /usr/bin/env -i "${chroot_env[@]}" ZELVO_NO_BROWSER=1 \
  bash -c "cd $CHECKOUT && exec bash scripts/run.sh" </dev/null >"$logs/run.log" 2>&1 &
app_pid=$!
address=""
for _ in $(seq 600); do
  address=$(grep -o 'http://localhost:[0-9]*/app_ui\.html?token=[0-9a-f]*' "$logs/run.log" | head -1 || true)
  [[ -n "$address" ]] && break
  alive "$app_pid" || break
  sleep 0.5
done
if [[ -z "$address" ]]; then
  echo "The program printed no start page address:" >&2
  cat "$logs/run.log" >&2
  exit 1
fi
# A clean system has no Riot Client: run.sh must have started the demo program.
if ! grep -q '^Demo-Modus: Dienste laufen unter ' "$logs/run.log"; then
  echo "run.sh did not start the demo (valorant_zelvo_demo):" >&2
  cat "$logs/run.log" >&2
  exit 1
fi
port=${address#http://localhost:}
port=${port%%/*}
# The secret of this start, which the bridge upgrade must carry (printed only in the address).
token=${address#*\?token=}
echo "start page: http://localhost:$port/app_ui.html (with the start's secret)"

# The probe runs inside the clean system with its own Node.js (no npm package): the start page
# over HTTP, then one bridge call over a hand-made WebSocket, then the socket closes as a page's
# does when it is closed.
cat >"$root/tmp/zelvo-probe.js" <<'PROBE'
const http = require("http");
const crypto = require("crypto");
const port = Number(process.argv[2]);
const token = process.argv[3];
const origin = `http://localhost:${port}`;
// The program listens on 127.0.0.1; Debian's /etc/hosts names ::1 localhost too, and Node.js 18
// tries only the first address where a browser tries both: the probe asks for IPv4 alone.
const FAMILY = 4;
const fail = (message) => { console.error("probe: " + message); process.exit(1); };
setTimeout(() => fail("no answer within 60 s"), 60000);

function frame(opcode, payload) { // a masked, unfragmented client frame
  const mask = crypto.randomBytes(4);
  const head = payload.length < 126 ? Buffer.from([0x80 | opcode, 0x80 | payload.length])
                                    : Buffer.from([0x80 | opcode, 0x80 | 126, payload.length >> 8,
                                                   payload.length & 0xff]);
  const body = Buffer.alloc(payload.length);
  for (let i = 0; i < payload.length; i++) body[i] = payload[i] ^ mask[i % 4];
  return Buffer.concat([head, mask, body]);
}

function bridge() {
  const key = crypto.randomBytes(16).toString("base64");
  const request = http.request({ host: "localhost", port, family: FAMILY, path: `/bridge?token=${token}`, headers: {
    Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Version": "13",
    "Sec-WebSocket-Key": key, Origin: origin } });
  request.on("error", (e) => fail("bridge: " + e.message));
  request.on("response", (r) => fail(`bridge refused the connection: HTTP ${r.statusCode}`));
  request.on("upgrade", (response, socket, head) => {
    const accept = crypto.createHash("sha1").update(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11")
      .digest("base64");
    if (response.headers["sec-websocket-accept"] !== accept) fail("wrong Sec-WebSocket-Accept");
    let buffer = head;
    let answered = false;
    socket.on("data", (chunk) => {
      if (answered) return; // the program's closing frame after our close
      buffer = Buffer.concat([buffer, chunk]);
      for (;;) {
        if (buffer.length < 2) return;
        const opcode = buffer[0] & 0x0f;
        let length = buffer[1] & 0x7f, offset = 2;
        if (length === 126) { if (buffer.length < 4) return; length = buffer.readUInt16BE(2); offset = 4; }
        if (length === 127) { if (buffer.length < 10) return; length = Number(buffer.readBigUInt64BE(2)); offset = 10; }
        if (buffer.length < offset + length) return;
        const payload = buffer.subarray(offset, offset + length);
        buffer = buffer.subarray(offset + length);
        if (opcode === 0x8) fail("the bridge closed before answering");
        if (opcode !== 0x1) continue;
        const message = JSON.parse(payload.toString("utf8"));
        if (message.id !== 1 || "progress" in message) continue;
        if (!message.result || typeof message.result.update_available !== "boolean") {
          fail("unexpected answer: " + JSON.stringify(message));
        }
        console.log("bridge answer: " + JSON.stringify(message));
        answered = true;
        socket.end(frame(0x8, Buffer.from([0x03, 0xe8]))); // close, 1000: normal
        socket.on("close", () => process.exit(0));
        return;
      }
    });
    socket.write(frame(0x1, Buffer.from(JSON.stringify({ id: 1, op: "check_for_update", args: [] }))));
  });
  request.end();
}

http.get({ host: "localhost", port, family: FAMILY, path: "/app_ui.html" }, (response) => {
  let body = "";
  response.setEncoding("utf8");
  response.on("data", (chunk) => { body += chunk; });
  response.on("end", () => {
    if (response.statusCode !== 200 || !body.includes("js/main.js")) {
      fail(`start page: HTTP ${response.statusCode}, ${body.slice(0, 200)}`);
    }
    console.log(`start page: HTTP ${response.statusCode}, ${Buffer.byteLength(body)} bytes`);
    bridge();
  });
}).on("error", (e) => fail("start page: " + e.message));
PROBE
in_chroot node /tmp/zelvo-probe.js "$port" "$token" 2>&1 | tee "$logs/probe.log"
[[ ${PIPESTATUS[0]} -eq 0 ]] || { echo "The probe failed (log: $logs/run.log)." >&2; exit 1; }

# Closing the bridge ends the program, as closing the page does.
for _ in $(seq 60); do
  alive "$app_pid" || break
  sleep 0.5
done
if alive "$app_pid"; then
  echo "The program did not end after its bridge closed:" >&2
  tail -20 "$logs/run.log" >&2
  exit 1
fi
app_status=0
wait "$app_pid" || app_status=$?
app_pid=""
if ((app_status != 0)); then
  echo "The program ended with status $app_status:" >&2
  tail -20 "$logs/run.log" >&2
  exit 1
fi
echo "program ended: $(tail -1 "$logs/run.log")"

echo
echo "== The clean system saw: Node.js $node_version, $chromium_version, playwright-core $playwright_version"
