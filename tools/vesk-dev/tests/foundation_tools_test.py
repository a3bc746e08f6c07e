#!/usr/bin/env python3
"""Checks `vesk-dev sha256` against sha256sum and `vesk-dev json check|fmt` on small documents.

Usage: foundation_tools_test.py PATH_TO_VESK_DEV
"""
import os
import random
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
failures = []


def run(*args, stdin=b""):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True, timeout=60)


def expect(name, actual, expected):
    if actual != expected:
        failures.append(f"{name}: expected {expected!r}, got {actual!r}")


def check_sha256(folder):
    rng = random.Random(1)
    for size in [0, 1, 3, 55, 56, 63, 64, 65, 119, 120, 1000, 3 * 1024 * 1024 + 5]:
        path = os.path.join(folder, f"data_{size}.bin")
        data = bytes(rng.getrandbits(8) for _ in range(size)) if size < 5000 else os.urandom(size)
        with open(path, "wb") as f:
            f.write(data)
        wanted = subprocess.run(["sha256sum", path], capture_output=True, check=True).stdout.split()[0]
        got = run("sha256", path)
        expect(f"sha256 of {size} bytes", (got.returncode, got.stdout), (0, wanted + b"\n"))
        if size <= 1000:
            piped = run("sha256", "-", stdin=data)
            expect(f"sha256 of {size} bytes from stdin", piped.stdout, wanted + b"\n")
    missing = run("sha256", os.path.join(folder, "missing.bin"))
    expect("sha256 of a missing file exits 1", missing.returncode, 1)


def check_json(folder):
    document = b'{"a": 1, "b": [true, null], "s": "\\u00e9\\ud83d\\ude00\\t", "n": [0.1, -0, 1e15, 007]}'
    path = os.path.join(folder, "doc.json")
    with open(path, "wb") as f:
        f.write(document)
    checked = run("json", "check", path)
    expect("json check of a good file", (checked.returncode, checked.stdout, checked.stderr), (0, b"", b""))
    compact = b'{"a":1,"b":[true,null],"s":"\xc3\xa9\xf0\x9f\x98\x80\\t","n":[0.1,-0,1e+15,7]}'
    expect("json fmt", run("json", "fmt", path).stdout, compact)
    indented = run("json", "fmt", "--indent", path).stdout
    expect("json fmt --indent", indented,
           b'{\n  "a": 1,\n  "b": [true, null],\n  "s": "\xc3\xa9\xf0\x9f\x98\x80\\t",\n'
           b'  "n": [0.1, -0, 1e+15, 7]\n}\n')
    expect("json fmt of indented text read back", run("json", "fmt", "-", stdin=indented).stdout, compact)
    for text, error in [(b"nulls", b"1:5: unexpected text after the value\n"),
                        (b"", b"1:1: unexpected end of input\n"),
                        (b'{\n  "a": [1,\n\t2,]\n}', b"3:4: unexpected character\n")]:
        bad = run("json", "check", "-", stdin=text)
        expect(f"json check of {text!r}", (bad.returncode, bad.stderr), (1, error))
        expect(f"json fmt of {text!r}", run("json", "fmt", "-", stdin=text).returncode, 1)
    expect("json with no arguments", run("json").returncode, 2)


with tempfile.TemporaryDirectory() as folder:
    check_sha256(folder)
    check_json(folder)
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
