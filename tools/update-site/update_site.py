#!/usr/bin/env python3
"""A stand-in for the maker's download site on this computer only.

  update_site.py make FOLDER --vesk-dev PATH --seed SEEDFILE --version V --program FILE
                 [--notes TEXT] [--pack NAME:VERSION:FILE ...] [--name LATEST]
      Lays out a release in FOLDER as the site holds it: the signed update information
      (signed with the key whose seed SEEDFILE holds, made by `vesk-dev update keygen`),
      the program under its release name and each pack as NAME-VERSION.dat.

  update_site.py serve FOLDER [--port N] [--ready FILE]
      Serves FOLDER over plain http on 127.0.0.1 and prints the site's address (also written
      to FILE when given, once the site answers). Ends on SIGTERM or Ctrl+C.

The game reaches the site when it is built with tests (or VESK_UPDATE_TEST_KEYS) and started
with VESK_UPDATE_SITE set to the address and VESK_UPDATE_KEY to the public key in hex.
"""
import argparse
import functools
import http.server
import os
import pathlib
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "common"))
import loopback  # noqa: E402

MANIFEST = "rudarera_latest.txt"


def make(args):
    folder = pathlib.Path(args.folder)
    folder.mkdir(parents=True, exist_ok=True)
    program = pathlib.Path(args.program)
    if not program.name.lower().endswith(".exe"):
        sys.exit("update_site: the program's release name must end in .exe")
    packs = []
    for spec in args.pack:
        name, version, path = spec.split(":", 2)
        shutil.copyfile(path, folder / f"{name}-{int(version)}.dat")
        packs.append(f"{name}:{int(version)}:{path}")
    signed = subprocess.run([args.vesk_dev, "update", "sign", args.seed, args.version, str(program), args.notes]
                            + packs, capture_output=True, text=True)
    if signed.returncode != 0:
        sys.exit("update_site: signing failed: " + signed.stderr.strip())
    if program.resolve() != (folder / program.name).resolve():
        shutil.copyfile(program, folder / program.name)
    (folder / args.name).write_text(signed.stdout)
    print(folder / args.name)


class Handler(http.server.SimpleHTTPRequestHandler):
    # Plain files only: no folder listings, no guessing of types.
    def list_directory(self, path):
        self.send_error(404)
        return None

    def log_message(self, format, *args):
        pass


def serve(args):
    handler = functools.partial(Handler, directory=str(pathlib.Path(args.folder).resolve()))
    loopback.serve(http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler), args.ready, "/")


def main():
    parser = argparse.ArgumentParser(description="A loopback stand-in for the download site.")
    sub = parser.add_subparsers(dest="command", required=True)
    m = sub.add_parser("make")
    m.add_argument("folder")
    m.add_argument("--vesk-dev", required=True)
    m.add_argument("--seed", required=True)
    m.add_argument("--version", required=True)
    m.add_argument("--program", required=True)
    m.add_argument("--notes", default="")
    m.add_argument("--pack", action="append", default=[])
    m.add_argument("--name", default=MANIFEST)
    s = sub.add_parser("serve")
    s.add_argument("folder")
    s.add_argument("--port", type=int, default=0)
    s.add_argument("--ready")
    args = parser.parse_args()
    make(args) if args.command == "make" else serve(args)


if __name__ == "__main__":
    main()
