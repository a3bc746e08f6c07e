#!/usr/bin/env python3
"""The game program does not load the web client's or the keyring's libraries at start.

They are opened when first used (engine/update/curl_library.cpp, engine/ai/secret_library.cpp);
a program that names them as needed libraries would load them, and the forty libraries they
bring, before its first picture. Reads the program's dynamic section with readelf.
    libraries_at_start_test.py PROGRAM
"""
import subprocess
import sys

# The libraries the program must open itself, by the names the system installs them under.
OPENED_WHEN_USED = ["libcurl.so.4", "libcrypto.so.3", "libssl.so.3", "libsecret-1.so.0", "libglib-2.0.so.0",
                    "libgio-2.0.so.0", "libgobject-2.0.so.0"]


def needed(program):
    out = subprocess.run(["readelf", "-d", program], check=True, capture_output=True, text=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]


def main():
    program = sys.argv[1]
    names = needed(program)
    if "libc.so.6" not in names:
        print(f"{program}: no needed libraries read", file=sys.stderr)
        return 1
    loaded = [name for name in OPENED_WHEN_USED if name in names]
    if loaded:
        print(f"{program} loads at start: {', '.join(loaded)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
