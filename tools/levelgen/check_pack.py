#!/usr/bin/env python3
"""Runs the generator into a temporary file and compares it byte for byte with the
committed level pack; exits 1 and says where they part when they differ.

    check_pack.py [PACK]      (default: data/levels/original.json)
"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no caches in the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import levelgen  # noqa: E402


def main(argv):
    pack = argv[1] if len(argv) > 1 else os.path.join(HERE, "..", "..", "data", "levels", "original.json")
    with tempfile.TemporaryDirectory() as folder:
        fresh = os.path.join(folder, "original.json")
        levelgen.main(["levelgen.py", fresh])
        with open(fresh, "rb") as f:
            made = f.read()
    with open(pack, "rb") as f:
        committed = f.read()
    if made == committed:
        print("%s is the generator's output (%d bytes)" % (pack, len(made)))
        return 0
    at = next((i for i, (a, b) in enumerate(zip(made, committed)) if a != b), min(len(made), len(committed)))
    line = made[:at].count(b"\n") + 1
    print("%s differs from the generator's output from line %d: run tools/levelgen/levelgen.py" % (pack, line))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
