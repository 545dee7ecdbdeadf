#!/usr/bin/env python3
"""Measures the system end to end and prints one table (called by bench/run.sh).

    python3 bench/bench_table.py --bin build-release/bin [--repeat N] [--build-seconds S]

Everything is measured in this one run, on one machine state: figures that are compared are
taken in interleaved repetitions (warm export, its floor, the Python floor, again and again), and
each figure is the median of its repetitions. Processes are timed from outside (wall time, CPU
time of user + system, peak resident memory from wait4). See bench/README.md for reading the
table.
"""
import argparse
import base64
import hashlib
import json
import os
import re
import shutil
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
from bridge_socket import bridge_socket, page_address  # noqa: E402  (the page's side of the bridge)

WORLD_SEED = 20240917


def median(values):
    return statistics.median(values) if values else float("nan")


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    k = max(0, min(len(ordered) - 1, int(round(p / 100.0 * len(ordered) + 0.5)) - 1))
    return ordered[k]


class timed:
    """One child process: wall seconds, CPU seconds (user + system), peak RSS in bytes."""

    def __init__(self, args, cwd=None, env=None, stdin_text=None, stdout_path=None):
        self.args = args
        stdin = subprocess.PIPE if stdin_text is not None else subprocess.DEVNULL
        out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
        start = time.perf_counter()
        proc = subprocess.Popen(args, cwd=cwd, env=env, stdin=stdin, stdout=out,
                                stderr=subprocess.PIPE)
        if stdin_text is not None:
            proc.stdin.write(stdin_text.encode())
            proc.stdin.close()
        err = proc.stderr.read()
        _, status, usage = os.wait4(proc.pid, 0)
        self.wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        if stdout_path:
            out.close()
        self.cpu = usage.ru_utime + usage.ru_stime
        self.peak = usage.ru_maxrss * 1024
        self.status = proc.returncode
        if self.status != 0:
            raise RuntimeError(f"{args[0]} ended with {self.status}: {err.decode(errors='replace')}")


class emulator:
    """zelvo-emulator serving `world`, with its settings for a client."""

    def __init__(self, binary, world, localappdata, log, faults=()):
        args = [binary, "--world", world, "--request-log", log]
        for f in faults:
            args += ["--fault", f]
        env = dict(os.environ, LOCALAPPDATA=localappdata)
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.settings = {}
        for line in self.proc.stdout:
            line = line.strip()
            if line == "ready":
                break
            m = re.match(r"export (\w+)=(.*)", line)
            if m:
                self.settings[m.group(1)] = m.group(2)
        else:
            raise RuntimeError("the emulator did not start")
        self.log = log

    def log_lines(self):
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def new_home(root, name):
    home = os.path.join(root, name)
    os.makedirs(home, exist_ok=True)
    return home


def client_env(emu, home, localappdata):
    env = dict(os.environ, HOME=home, LOCALAPPDATA=localappdata, TZ="UTC",
               ZELVO_RETRY_BACKOFF="0")
    env.update(emu.settings)
    return env


def run_export(binary, cwd, env):
    os.makedirs(cwd, exist_ok=True)
    out = os.path.join(cwd, "stdout.txt")
    return timed([binary], cwd=cwd, env=env, stdin_text="eu\n", stdout_path=out)


# --- the floor's manifest: every JSON text of the warm export and every image it embeds -------


def replay_answers(emu, world, requests, localappdata, folder):
    """Fetches each logged answer once more (same method, path and query) into `folder`."""
    os.makedirs(folder, exist_ok=True)
    w = json.load(open(os.path.join(world, "world.json"), encoding="utf-8"))
    base = re.match(r"(http://[^/]+)", emu.settings["ZELVO_CATALOGUE_URL"]).group(1)
    platform = base64.b64encode(json.dumps({"platformType": "PC"}).encode()).decode()
    version = json.load(open(os.path.join(world, "catalogue", "v1", "version.json"),
                             encoding="utf-8"))["data"]["riotClientVersion"]
    lock = open(os.path.join(localappdata, "Riot Games", "Riot Client", "Config", "lockfile"),
                encoding="utf-8").read().split(":")
    local_port, password = lock[2], lock[3]
    unverified = ssl._create_unverified_context()
    files = []
    for i, r in enumerate(requests):
        if r["local_api"]:
            url = f"https://127.0.0.1:{local_port}{r['path']}"
            auth = base64.b64encode(f"riot:{password}".encode()).decode()
            req = urllib.request.Request(url, headers={"Authorization": "Basic " + auth})
            ctx = unverified
        else:
            url = base + r["path"]
            data = b"{}" if r["method"] == "POST" else None
            req = urllib.request.Request(url, data=data, method=r["method"], headers={
                "Authorization": "Bearer " + w["access_token"],
                "X-Riot-Entitlements-JWT": w["entitlement_token"],
                "X-Riot-ClientPlatform": platform, "X-Riot-ClientVersion": version,
                "Content-Type": "application/json"})
            ctx = None
        with urllib.request.urlopen(req, context=ctx, timeout=30) as answer:
            body = answer.read()
        path = os.path.join(folder, f"answer-{i:04d}.json")
        with open(path, "wb") as f:
            f.write(body)
        files.append(path)
    return files


DATA_URI = re.compile(rb'"data:image/[a-z+]+;base64,([A-Za-z0-9+/=]*)"')


def write_manifest(home, answers, snapshot_file, folder, manifest):
    """JSON: the cache files (not the image cache) and the replayed answers. Images: every data
    URI of the written snapshot, decoded into a file per distinct image, with its count."""
    lines = []
    cache = os.path.join(home, ".valorant-zelvo", "cache")
    for dirpath, dirnames, filenames in os.walk(cache):
        dirnames[:] = [d for d in dirnames if d != "images"]
        for name in sorted(filenames):
            if name.endswith(".json"):
                lines.append("json " + os.path.join(dirpath, name))
    lines += ["json " + a for a in answers]
    counts = {}
    snapshot = open(snapshot_file, "rb").read()
    os.makedirs(folder, exist_ok=True)
    for m in DATA_URI.finditer(snapshot):
        raw = base64.b64decode(m.group(1))
        key = hashlib.sha1(raw).hexdigest()
        if key not in counts:
            with open(os.path.join(folder, key), "wb") as f:
                f.write(raw)
            counts[key] = 0
        counts[key] += 1
    lines += [f"image {n} {os.path.join(folder, k)}" for k, n in counts.items()]
    with open(manifest, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    json_files = sum(1 for line in lines if line.startswith("json "))
    return json_files, len(counts), sum(counts.values())


# An operation name the program does not know: answered at once with an error message, so its
# round trip is the bridge's own cost (WebSocket, parse, dispatch) without any operation's work.
NO_SUCH_OPERATION = "bench_no_such_operation"


def bridge_round_trips(demo_binary, root, first_port, op, rounds_single, rounds_burst, burst):
    tmp = new_home(root, "bridge-tmp")
    env = dict(os.environ, ZELVO_NO_BROWSER="1", ZELVO_FIRST_PORT=str(first_port), TMPDIR=tmp,
               HOME=new_home(root, "bridge-home"), TZ="UTC")
    proc = subprocess.Popen([demo_binary], cwd=tmp, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = None
    for line in proc.stdout:
        address = page_address(line)
        if address:
            break
    if address is None:
        proc.kill()
        raise RuntimeError("the program did not start its server")
    threading.Thread(target=lambda: [None for _ in proc.stdout], daemon=True).start()
    _, port, token = address
    ws = bridge_socket(port, token)
    next_id = [0]

    def call_all(n):
        sent = {}
        for _ in range(n):
            next_id[0] += 1
            sent[next_id[0]] = time.perf_counter()
            ws.send(json.dumps({"id": next_id[0], "op": op, "args": []}))
        times = []
        while sent:
            message = json.loads(ws.receive())
            if "progress" in message:
                continue
            if "result" not in message and not (op == NO_SUCH_OPERATION and "error" in message):
                raise RuntimeError("bridge answered " + json.dumps(message)[:200])
            times.append(time.perf_counter() - sent.pop(message["id"]))
        return times

    call_all(5)  # the first calls start the program's pools and the emulator's caches
    single = [t for _ in range(rounds_single) for t in call_all(1)]
    bursts = [t for _ in range(rounds_burst) for t in call_all(burst)]
    ws.close()  # the page's connection closing ends the program
    try:
        proc.wait(20)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise RuntimeError("the program did not end when its page's bridge closed")
    return single, bursts


# --- Google Benchmark runs -----------------------------------------------------------------


def google_benchmark(binary, pattern, repetitions, extra=()):
    out = subprocess.run([binary, "--benchmark_filter=" + pattern,
                          f"--benchmark_repetitions={repetitions}",
                          "--benchmark_report_aggregates_only=false", "--benchmark_format=json",
                          *extra], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    runs = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            runs.setdefault(b["run_name"], []).append(b)
    return runs


# --- the services' real latency: answers delayed per service, and the chain limit --------------

# Added to every answer (seconds) by the emulator's delay switches: player data and shared content
# as the real services answer, the catalogue and the image host faster.
SERVICE_DELAYS = [("/pd/", 0.120), ("/shared/", 0.120), ("/catalogue/", 0.060),
                  ("/images/", 0.040)]
LATENCY_FAULTS = [f"* {prefix}* delay={int(d * 1000)}" for prefix, d in SERVICE_DELAYS]


def answer_delay(r):
    if r["local_api"]:
        return 0.0
    return next((d for prefix, d in SERVICE_DELAYS if r["path"].startswith(prefix)), 0.0)


def dependency_level(r):
    """The round trip a request of the export or the coach needs before it can be sent: 0 the
    local client, 1 what needs only the tokens (every player-data, shared-content and catalogue
    read), 2 what needs an answer of level 1 (match details after the history, the loadout's v3
    after v2's 404, the leaderboard's probe after the rank and the act), 3 the leaderboard's pages
    (their start indexes come from the probe); the images come after all of them."""
    p = r["path"]
    if r["local_api"]:
        return 0
    if "/match-details/" in p or "/personalization/v3/" in p:
        return 2
    if "/leaderboards/" in p:
        return 2 if p.endswith("&size=1") else 3
    return 1


def chain_limit(requests):
    """The least wall time the logged requests allow if every request ran as soon as the answers
    it depends on were there: per dependency level the longest delay of its requests, summed
    (images as one last level). Returns (seconds, levels)."""
    longest = {}
    images = 0.0
    for r in requests:
        if r["path"].startswith("/images/"):
            images = max(images, answer_delay(r))
            continue
        level = dependency_level(r)
        longest[level] = max(longest.get(level, 0.0), answer_delay(r))
    levels = sum(1 for d in longest.values() if d > 0) + (1 if images > 0 else 0)
    return sum(longest.values()) + images, levels


def run_coach(binary, what, env):
    return timed([binary, what], env=env)


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--build-seconds", type=float, default=None)
    ap.add_argument("--first-port", type=int, default=47931)
    ap.add_argument("--keep", action="store_true", help="keep the scratch folder")
    a = ap.parse_args()
    bindir = os.path.abspath(a.bin)
    exe = lambda name: os.path.join(bindir, name)
    root = tempfile.mkdtemp(prefix="zelvo_bench_")
    rows = []  # (number, what, figure, target, holds)
    started = time.perf_counter()

    def row(n, what, figure, target="", holds=None):
        mark = "" if holds is None else ("yes" if holds else "NO")
        rows.append((n, what, figure, target, mark))
        print(f"  [{n}] {what}: {figure}" + (f"   ({target}: {mark})" if target else ""),
              file=sys.stderr, flush=True)

    try:
        world = os.path.join(root, "world")
        subprocess.run([exe("zelvo-emulator"), "--generate", world, "--seed", str(WORLD_SEED),
                        "--size", "realistic"], check=True, stdout=subprocess.DEVNULL)
        lad = new_home(root, "localappdata")

        # 1-3: warm export, its floor and the Python floor.
        print("warm export ...", file=sys.stderr, flush=True)
        emu = emulator(exe("zelvo-emulator"), world, lad, os.path.join(root, "warm.log"))
        home = new_home(root, "home-warm")
        env = client_env(emu, home, lad)
        cwd = os.path.join(root, "warm")
        run_export(exe("export_inventory"), cwd, env)  # fills every cache
        run_export(exe("export_inventory"), cwd, env)  # settles the caches' ages
        before = len(emu.log_lines())
        run_export(exe("export_inventory"), cwd, env)
        requests = emu.log_lines()[before:]
        snapshot_file = os.path.join(cwd, "inventory_snapshot.json")
        answers = replay_answers(emu, world, requests, lad, os.path.join(root, "answers"))
        manifest = os.path.join(root, "floor-manifest.txt")
        json_files, distinct, embedded = write_manifest(home, answers, snapshot_file,
                                                        os.path.join(root, "floor-images"),
                                                        manifest)
        warm, floor, pyfloor = [], [], []
        for _ in range(a.repeat):
            warm.append(run_export(exe("export_inventory"), cwd, env))
            floor.append(timed([exe("zelvo_export_floor"), manifest]))
            pyfloor.append(timed([sys.executable, os.path.join(HERE, "python_floor.py"),
                                  manifest]))
        emu.stop()
        snapshot_size = os.path.getsize(snapshot_file)
        w_wall, w_cpu = median([t.wall for t in warm]), median([t.cpu for t in warm])
        f_wall, f_cpu = median([t.wall for t in floor]), median([t.cpu for t in floor])
        p_wall, p_cpu = median([t.wall for t in pyfloor]), median([t.cpu for t in pyfloor])
        peak = median([t.peak for t in warm])
        row(1, "warm export: wall / CPU", f"{ms(w_wall)} / {ms(w_cpu)}")
        row(1, "warm export: peak RSS / snapshot size",
            f"{peak / 1e6:.1f} MB / {snapshot_size / 1e6:.1f} MB = {peak / snapshot_size:.2f}x",
            "<= 3x", peak / snapshot_size <= 3)
        row(2, "floor (C++): wall / CPU / peak RSS",
            f"{ms(f_wall)} / {ms(f_cpu)} / {median([t.peak for t in floor]) / 1e6:.1f} MB "
            f"({json_files} JSON texts, {embedded} images, "
            f"{distinct} distinct)")
        row(2, "warm export / floor (wall, CPU)", f"{w_wall / f_wall:.2f}x, {w_cpu / f_cpu:.2f}x",
            "<= 2.0x (wall)", w_wall / f_wall <= 2.0)
        f_peak = median([t.peak for t in floor])
        row(2, "warm export / floor (CPU; peak RSS)",
            f"{w_cpu / f_cpu:.2f}x; {peak / f_peak:.2f}x", "<= 1.5x both",
            w_cpu / f_cpu <= 1.5 and peak / f_peak <= 1.5)
        row(3, "Python floor: wall / CPU", f"{ms(p_wall)} / {ms(p_cpu)}")
        row(3, "Python floor / warm export (wall, CPU)",
            f"{p_wall / w_wall:.2f}x, {p_cpu / w_cpu:.2f}x", ">= 3x (wall)", p_wall / w_wall >= 3)

        # 4: cold export, 20 ms added to every answer.
        print("cold export ...", file=sys.stderr, flush=True)
        emu = emulator(exe("zelvo-emulator"), world, lad, os.path.join(root, "cold.log"),
                       faults=["* * delay=20"])
        cold, phases, image_counts = [], [], []
        for i in range(max(3, a.repeat // 2 + 1)):
            home = new_home(root, f"home-cold-{i}")
            cwd = os.path.join(root, f"cold-{i}")
            before = len(emu.log_lines())
            os.makedirs(cwd, exist_ok=True)
            stamps = []
            start = time.perf_counter()
            proc = subprocess.Popen([exe("export_inventory")], cwd=cwd,
                                    env=client_env(emu, home, lad), stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            proc.stdin.write(b"eu\n")
            proc.stdin.close()
            for line in proc.stdout:
                stamps.append((time.perf_counter() - start, line.decode(errors="replace")))
            _, status, usage = os.wait4(proc.pid, 0)
            wall = time.perf_counter() - start
            if os.waitstatus_to_exitcode(status) != 0:
                raise RuntimeError("cold export failed")
            begin = next(t for t, l in stamps if "Bereite Bilder vor" in l)
            end = next(t for t, l in stamps if "Gesamtwert" in l)
            cold.append((wall, usage.ru_utime + usage.ru_stime))
            phases.append(end - begin)
            image_counts.append(sum(1 for r in emu.log_lines()[before:]
                                    if r["path"].startswith("/images/")))
        emu.stop()
        images = image_counts[0]
        ideal = -(-images // 24) * 0.020
        phase = median(phases)
        row(4, "cold export (+20 ms per answer): wall / CPU",
            f"{ms(median([c[0] for c in cold]))} / {ms(median([c[1] for c in cold]))}")
        row(4, "image phase / ideal (ceil(images/24) x 20 ms)",
            f"{ms(phase)} / {ms(ideal)} ({images} images) = {phase / ideal:.2f}x", "<= 1.5x",
            phase / ideal <= 1.5)


        # 8-11: at the services' real latency, each beside its chain limit.
        print("at service latency ...", file=sys.stderr, flush=True)
        emu = emulator(exe("zelvo-emulator"), world, lad, os.path.join(root, "latency.log"),
                       faults=LATENCY_FAULTS)
        warm_home = new_home(root, "home-latency-warm")
        warm_cwd = os.path.join(root, "latency-warm")
        warm_env = client_env(emu, warm_home, lad)
        run_export(exe("export_inventory"), warm_cwd, warm_env)  # fills every cache
        sequential = dict(ZELVO_MAX_IN_FLIGHT="1")
        figures = {k: [] for k in ("warm", "warm1", "cold", "cold1", "sync", "sync1",
                                   "overview")}
        limits = {k: [] for k in ("warm", "cold", "sync", "overview")}

        def measured(key, run, limit_key=None):
            before = len(emu.log_lines())
            t = run()
            figures[key].append(t)
            if limit_key:
                limits[limit_key].append(chain_limit(emu.log_lines()[before:]))

        for i in range(max(3, a.repeat // 2 + 1)):
            measured("warm", lambda: run_export(exe("export_inventory"), warm_cwd, warm_env),
                     "warm")
            measured("warm1", lambda: run_export(exe("export_inventory"), warm_cwd,
                                                 dict(warm_env, **sequential)))
            for key, extra in (("cold", {}), ("cold1", sequential)):
                home = new_home(root, f"home-latency-{key}-{i}")
                measured(key, lambda: run_export(exe("export_inventory"),
                                                 os.path.join(root, f"latency-{key}-{i}"),
                                                 dict(client_env(emu, home, lad), **extra)),
                         "cold" if key == "cold" else None)
            for key, extra in (("sync", {}), ("sync1", sequential)):
                home = new_home(root, f"home-latency-{key}-{i}")
                env = dict(client_env(emu, home, lad), **extra)
                measured(key, lambda: run_coach(exe("zelvo_coach_run"), "sync", env),
                         "sync" if key == "sync" else None)
                if key == "sync":
                    run_coach(exe("zelvo_coach_run"), "sync", env)  # the other five listed
                    run_coach(exe("zelvo_coach_run"), "overview", env)  # the lookups cached
                    measured("overview", lambda: run_coach(exe("zelvo_coach_run"), "overview",
                                                           env), "overview")
        emu.stop()

        def latency_row(n, what, key, target=None, target_text=""):
            wall = median([t.wall for t in figures[key]])
            limit = median([l[0] for l in limits[key]])
            levels = limits[key][0][1]
            one = figures.get(key + "1")
            before = f", one request at a time {ms(median([t.wall for t in one]))}" if one else ""
            row(n, what + ": wall / chain limit",
                f"{ms(wall)} / {ms(limit)} ({levels} round trips) = {wall / limit:.2f}x{before}",
                target_text, None if target is None else target(wall, limit))

        latency_row(8, "warm export at service latency", "warm",
                    lambda w, l: w <= 1.0 and w <= 2 * l, "<= 1.0 s and <= 2x chain")
        latency_row(9, "cold export at service latency", "cold", lambda w, l: w <= 1.6,
                    "<= 1.6 s")
        latency_row(10, "coach first sync, 15 new matches", "sync", lambda w, l: w <= 1.0,
                    "<= 1.0 s")
        latency_row(11, "coach overview (nothing new)", "overview")

        # 5: coach overview and its floor.
        print("coach overview ...", file=sys.stderr, flush=True)
        runs = google_benchmark(exe("zelvo_bench_coach"), "BM_(build_overview|overview_floor)",
                                a.repeat, ["--benchmark_min_time=0.2"])
        ov = {n: median([r["real_time"] for r in runs[f"BM_build_overview/{n}/real_time"]])
              for n in (100, 1000, 5000)}
        ov_cpu = {n: median([r["cpu_time"] for r in runs[f"BM_build_overview/{n}/real_time"]])
                  for n in (100, 1000, 5000)}
        fl = {n: median([r["real_time"] for r in runs[f"BM_overview_floor/{n}/real_time"]])
              for n in (100, 1000, 5000)}
        fl_cpu = {n: median([r["cpu_time"] for r in runs[f"BM_overview_floor/{n}/real_time"]])
                  for n in (100, 1000, 5000)}
        # Both run on the calling thread alone: their CPU times are the fair comparison on a
        # shared machine (the wall times are shown beside them).
        for n in (100, 1000, 5000):
            row(5, f"coach overview, {n} matches: wall / CPU; floor wall / CPU",
                f"{ov[n]:.1f} / {ov_cpu[n]:.1f} ms; {fl[n]:.1f} / {fl_cpu[n]:.1f} ms = "
                f"{ov_cpu[n] / fl_cpu[n]:.2f}x floor (CPU)",
                "<= 3x floor (CPU)" if n == 1000 else "",
                (ov_cpu[n] / fl_cpu[n] <= 3) if n == 1000 else None)
        row(5, "coach overview 5000 / 1000 matches (CPU; wall)",
            f"{ov_cpu[5000] / ov_cpu[1000]:.2f}x; {ov[5000] / ov[1000]:.2f}x", "<= 5.5x (CPU)",
            ov_cpu[5000] / ov_cpu[1000] <= 5.5)

        # 6: analysis per MB against Boost.JSON's parse of the same bytes.
        print("analysis ...", file=sys.stderr, flush=True)
        runs = google_benchmark(exe("zelvo_bench_analyze"), "BM_ParseThenAnalyze/0", a.repeat)
        r = runs["BM_ParseThenAnalyze/0"]
        parse_us = median([x["parse_us"] for x in r])
        analyze_us = median([x["analyze_us"] for x in r])
        doc_mb = r[0]["doc_MB"]
        row(6, "analyze_all (10 players) per MB / parse per MB (CPU)",
            f"{analyze_us / 1000 / doc_mb:.2f} ms / {parse_us / 1000 / doc_mb:.2f} ms "
            f"({doc_mb:.2f} MB, parse {doc_mb / (parse_us / 1e6):.0f} MB/s)")
        row(6, "analyze_all / parse", f"{analyze_us / parse_us:.3f}", "<= 0.25",
            analyze_us / parse_us <= 0.25)

        # 7: bridge round trips.
        print("bridge ...", file=sys.stderr, flush=True)
        single, bursts = bridge_round_trips(exe("valorant_zelvo_demo"), root, a.first_port,
                                            "check_for_update", 60 * a.repeat, 4 * a.repeat, 50)
        row(7, "bridge check_for_update, 1 call: median / p99",
            f"{ms(median(single))} / {ms(percentile(single, 99))}")
        row(7, "bridge, 50 concurrent calls: median / p99",
            f"{ms(median(bursts))} / {ms(percentile(bursts, 99))}", "p99 <= 20 ms",
            percentile(bursts, 99) <= 0.020)
        single, bursts = bridge_round_trips(exe("valorant_zelvo_demo"), root, a.first_port,
                                            NO_SUCH_OPERATION, 60 * a.repeat, 4 * a.repeat, 50)
        row(7, "bridge alone (unknown operation), 1 call: median / p99",
            f"{ms(median(single))} / {ms(percentile(single, 99))}")
        row(7, "bridge alone, 50 concurrent calls: median / p99",
            f"{ms(median(bursts))} / {ms(percentile(bursts, 99))}")
    finally:
        if not a.keep:
            shutil.rmtree(root, ignore_errors=True)
        else:
            print("scratch folder kept: " + root, file=sys.stderr)

    measured = time.perf_counter() - started
    header = ("#", "measurement", "median figure", "target", "holds")
    widths = [max(len(str(x[i])) for x in rows + [header]) for i in range(5)]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    print()
    print(f"valorant-zelvo benchmarks, {a.repeat} repetitions, {os.cpu_count()} cores, "
          f"load {os.getloadavg()[0]:.1f}")
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    build = f"release build {a.build_seconds:.0f} s, " if a.build_seconds is not None else ""
    print(f"{build}measurements {measured:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
