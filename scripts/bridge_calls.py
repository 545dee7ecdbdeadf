#!/usr/bin/env python3
"""Plays the page against a running valorant_zelvo_app: waits until the program's output (a file
it writes its standard output to) names the page address, fetches the start page, then opens
the bridge (a WebSocket on /bridge with the page's own origin and the address's secret), makes
the given calls one after the other and writes {"page": {...}, "calls": [[op, args, result],
...]} as JSON to standard output. Closing the bridge at the end ends the program, as closing the
page does.

    bridge_calls.py OUTPUT_FILE OP ARGS_JSON [OP ARGS_JSON]...

    bridge_calls.py --compare LINUX.json WINDOWS.json

Standard library only (used by scripts/windows-check.sh against the Linux and the Windows build).
"""
import json
import sys
import time
import urllib.request

from bridge_socket import bridge_socket, page_address


def fetch_page(port):
    with urllib.request.urlopen(f"http://localhost:{port}/app_ui.html", timeout=30) as r:
        body = r.read()
        # The policy names the program's own port; the two runs compared use different ones.
        csp = r.headers.get("Content-Security-Policy", "").replace(f":{port}", ":{port}")
        return {"status": r.status, "bytes": len(body), "csp": csp}


def call(bridge, call_id, op, args):
    """Sends one call and waits for its answer, skipping progress lines; (result, progress lines)."""
    bridge.send(json.dumps({"id": call_id, "op": op, "args": args}))
    progress = 0
    while True:
        answer = json.loads(bridge.receive())
        if answer.get("id") != call_id:
            continue
        if "progress" in answer:
            progress += 1
            continue
        return answer.get("result"), progress


def compare(linux_file, windows_file):
    """Compares two runs' answers; the snapshot's exported_at is left out. 0 when equal."""
    def load(path):
        try:
            with open(path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError) as e:
            print(f"FEHLER: keine Antworten in {path} ({e})")
            return None
    lin, win = load(linux_file), load(windows_file)
    if lin is None or win is None:
        return 1
    ok = True
    if win["page"]["status"] != 200 or win["page"] != lin["page"]:
        print(f"FEHLER: Startseite verschieden: {lin['page']} / {win['page']}")
        ok = False
    if len(lin["calls"]) != len(win["calls"]):
        print("FEHLER: verschieden viele Antworten")
        return 1
    for (op, args, a, pa), (_, _, b, pb) in zip(lin["calls"], win["calls"]):
        if op == "export_inventory_data":
            for r in (a, b):
                _blank_exported_at(r)
        sa, sb = json.dumps(a, ensure_ascii=False), json.dumps(b, ensure_ascii=False)
        same = sa == sb and pa == pb
        print(f"windows-check: {op}{json.dumps(args)}: {'gleich' if same else 'VERSCHIEDEN'}"
              f" ({len(sb)} Zeichen{', mit Fortschrittszeilen' if pb else ''})")
        if not same:
            ok = False
            i = next((k for k in range(min(len(sa), len(sb))) if sa[k] != sb[k]),
                     min(len(sa), len(sb)))
            print(f"  Linux:   …{sa[max(0, i - 100):i + 100]}\n  Windows: …{sb[max(0, i - 100):i + 100]}")
    return 0 if ok else 1


def _blank_exported_at(value):
    """Replaces every exported_at member (wherever the answer nests the snapshot) by "-"."""
    if isinstance(value, dict):
        for k in value:
            if k == "exported_at":
                value[k] = "-"
            else:
                _blank_exported_at(value[k])
    elif isinstance(value, list):
        for v in value:
            _blank_exported_at(v)


def main():
    if sys.argv[1] == "--compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    output_file = sys.argv[1]
    pairs = sys.argv[2:]
    # The program under Wine takes a while to start.
    deadline = time.time() + 120
    address = None
    while address is None:
        try:
            with open(output_file, encoding="utf-8", errors="replace") as f:
                address = page_address(f.read())
        except OSError:
            pass
        if address is None:
            if time.time() > deadline:
                raise RuntimeError(f"keine Seitenadresse in {output_file}")
            time.sleep(0.3)
    _, port, token = address
    deadline = time.time() + 60
    while True:
        try:
            page = fetch_page(port)
            break
        except OSError:
            if time.time() > deadline:
                raise
            time.sleep(0.3)
    # An export under Wine takes minutes; the socket waits that long for an answer.
    b = bridge_socket(port, token, timeout=300)
    calls = []
    for i in range(0, len(pairs), 2):
        op, args = pairs[i], json.loads(pairs[i + 1])
        result, progress = call(b, i // 2 + 1, op, args)
        calls.append([op, args, result, progress > 0])
    b.close()
    json.dump({"page": page, "calls": calls}, sys.stdout, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
