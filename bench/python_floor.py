#!/usr/bin/env python3
"""The warm export's floor in Python 3 with the standard library alone.

    python3 python_floor.py MANIFEST

Same manifest and same work as zelvo_export_floor: json.load of every listed JSON file, and
base64.b64encode of every listed image as many times as the snapshot embeds it. Prints
"<json files> <json bytes> <images encoded> <Base64 bytes>".
"""
import base64
import json
import os
import sys


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: python_floor.py MANIFEST", file=sys.stderr)
        return 2
    json_files = json_bytes = images = base64_bytes = 0
    with open(sys.argv[1], encoding="utf-8") as manifest:
        for line in manifest:
            kind, _, rest = line.rstrip("\n").partition(" ")
            if kind == "json":
                with open(rest, encoding="utf-8") as f:
                    json.load(f)
                json_files += 1
                json_bytes += os.path.getsize(rest)
            elif kind == "image":
                count, _, path = rest.partition(" ")
                with open(path, "rb") as f:
                    data = f.read()
                for _ in range(int(count)):
                    base64_bytes += len(base64.b64encode(data))
                    images += 1
    print(json_files, json_bytes, images, base64_bytes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
