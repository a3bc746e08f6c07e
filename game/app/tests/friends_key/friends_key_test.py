#!/usr/bin/env python3
"""The friends signing key of a build given a seed file: the program makes the key the
service expects, and the seed's text stands neither in the program nor in the build's
settings and compile commands (only the file's path does)."""
import hashlib
import pathlib
import subprocess
import sys


def main():
    program, seed_file, build_dir = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    seed = seed_file.read_text().strip()
    assert seed.startswith('"') and seed.endswith('"'), "the seed file holds one quoted text"
    seed = seed[1:-1].encode()
    expected = hashlib.sha256(b"Orbalune friends signing key\n" + seed).hexdigest()
    printed = subprocess.run([program], capture_output=True, text=True, check=True).stdout.strip()
    failures = []
    if printed != expected:
        failures.append(f"the key is {printed}, expected {expected}")
    places = [pathlib.Path(program), build_dir / "CMakeCache.txt", build_dir / "compile_commands.json"]
    for place in places:
        if place.exists() and seed in place.read_bytes():
            failures.append(f"the seed stands in {place}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
