#!/usr/bin/env python3
"""Checks `vesk-dev pack list|cat` on archives written by Python's zipfile.

Usage: pack_tool_test.py PATH_TO_VESK_DEV
"""
import os
import subprocess
import sys
import tempfile
import zipfile

TOOL = sys.argv[1]
failures = []


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, timeout=60)


def expect(name, actual, expected):
    if actual != expected:
        failures.append(f"{name}: expected {expected!r}, got {actual!r}")


def main():
    files = {
        "Levels/Original.json": (b'{"levels": []}\n' * 500, zipfile.ZIP_DEFLATED),
        "art/caf\u00e9 title.png": (os.urandom(3000), zipfile.ZIP_STORED),
        "empty.txt": (b"", zipfile.ZIP_DEFLATED),
    }
    with tempfile.TemporaryDirectory() as folder:
        pack = os.path.join(folder, "core.dat")
        with zipfile.ZipFile(pack, "w") as out:
            out.writestr("art/", b"")
            for name, (data, method) in files.items():
                out.writestr(name, data, compress_type=method)

        listed = run("pack", "list", pack)
        expect("list exits 0", listed.returncode, 0)
        rows = [line.split(None, 2) for line in listed.stdout.decode().splitlines()]
        expect("list rows", rows, [
            ["3000", "stored", "art/caf\u00e9 title.png"],
            ["0", "deflated", "empty.txt"],
            [str(len(files["Levels/Original.json"][0])), "deflated", "levels/original.json"],
        ])
        for name, (data, _) in files.items():
            got = run("pack", "cat", pack, name)
            expect(f"cat {name}", (got.returncode, got.stdout), (0, data))

        missing = run("pack", "cat", pack, "nothing.txt")
        expect("cat of a missing entry exits 1", (missing.returncode, missing.stdout), (1, b""))
        with open(os.path.join(folder, "junk.dat"), "wb") as f:
            f.write(b"x" * 100)
        junk = run("pack", "list", os.path.join(folder, "junk.dat"))
        expect("list of junk", (junk.returncode, junk.stderr.decode().strip().endswith(": not a zip archive")), (1, True))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
