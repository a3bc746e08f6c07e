#!/usr/bin/env python3
"""Checks `vesk-dev paths` and `vesk-dev settings` in a fresh home and in portable mode.

Usage: user_storage_test.py PATH_TO_VESK_DEV FOLDER_OF_GOLDEN_FILES
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
GOLDEN = os.path.abspath(sys.argv[2])
failures = []


def expect(name, actual, expected):
    if actual != expected:
        failures.append(f"{name}: expected {expected!r}, got {actual!r}")


def environment(home):
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_FRIENDS_DIR")}
    env["HOME"] = home
    return env


def run(tool, home, *args, cwd=None):
    return subprocess.run([tool, *args], env=environment(home), capture_output=True, timeout=60, cwd=cwd)


def paths(tool, home, cwd):
    done = run(tool, home, "paths", cwd=cwd)
    expect("paths exits 0", done.returncode, 0)
    shown = {}
    for line in done.stdout.decode().splitlines():
        name, _, value = line.partition("  ")
        shown[name.strip()] = value.strip()
    return shown


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_fresh_home(folder):
    home = os.path.join(folder, "home")
    os.makedirs(home)
    share = os.path.join(home, ".local", "share")
    state = os.path.join(home, ".local", "state")
    shown = paths(TOOL, home, folder)
    wanted = {
        "portable": "no",
        "user": f"{share}/Rudarera",
        "autosave": f"{state}/Rudarera/Autosave",
        "layouts": f"{share}/Rudarera/Layouts",
        "shared": f"{share}/Rudarera",
        "shared scripts": f"{share}/Rudarera/Scripts",
        "data": f"{state}/Rudarera/Data",
        "game data": f"{state}/Rudarera/Data/rudarera",
        "friends": f"{state}/Vesk Games/Friends",
        # The build folder's "assets" points at the game's data, which names this game.
        "content root": os.path.join(os.path.dirname(os.path.dirname(TOOL)), "assets"),
    }
    for name, path in wanted.items():
        expect(f"fresh home: {name}", shown.get(name), path)
    for made in ("user", "autosave", "game data", "friends"):
        expect(f"fresh home: {made} is private", mode(shown[made]), 0o700)

    saved = run(TOOL, home, "settings", "save")
    settings = os.path.join(share, "Rudarera", "settings.ini")
    expect("settings save", (saved.returncode, saved.stdout), (0, settings.encode() + b"\n"))
    expect("settings save writes the golden file", read(settings), read(os.path.join(GOLDEN, "settings.ini")))
    expect("settings.ini is private", mode(settings), 0o600)
    expect("no temporary file is left", os.path.exists(settings + ".tmp"), False)


def check_portable(folder):
    game = os.path.join(folder, "game")
    os.makedirs(game)
    tool = os.path.join(game, "vesk-dev")
    shutil.copy(TOOL, tool)
    open(os.path.join(game, "Rudarera.portable"), "w").close()
    home = os.path.join(folder, "portable-home")
    os.makedirs(home)
    shown = paths(tool, home, folder)
    user = os.path.join(game, "UserData")
    expect("portable", shown.get("portable"), "yes")
    for name, path in {"user": user, "autosave": f"{user}/Autosave", "shared": f"{user}/Shared",
                       "data": f"{user}/Shared/Data", "game data": f"{user}/Shared/Data/rudarera",
                       # Away from any assets folder the game's data folder is the content root.
                       "content root": f"{user}/Shared/Data/rudarera"}.items():
        expect(f"portable: {name}", shown.get(name), path)
    run(tool, home, "settings", "save")
    expect("portable settings.ini", os.path.exists(os.path.join(user, "settings.ini")), True)
    expect("nothing under the home's share folder", os.path.exists(os.path.join(home, ".local", "share")), False)


def check_roundtrip(folder):
    home = os.path.join(folder, "roundtrip-home")
    os.makedirs(home)
    out = os.path.join(folder, "out.ini")
    done = run(TOOL, home, "settings", "roundtrip", os.path.join(GOLDEN, "messy_settings.ini"), out)
    expect("roundtrip exits 0", done.returncode, 0)
    canonical = read(os.path.join(GOLDEN, "messy_settings.canonical.ini"))
    expect("a messy file's canonical form", read(out), canonical)
    again = run(TOOL, home, "settings", "roundtrip", out, "-")
    expect("a canonical file round-trips byte for byte", again.stdout, canonical)
    missing = run(TOOL, home, "settings", "roundtrip", os.path.join(folder, "missing.ini"), out)
    expect("a missing input exits 1", missing.returncode, 1)
    expect("bad usage exits 2", run(TOOL, home, "settings", "load").returncode, 2)


def main():
    with tempfile.TemporaryDirectory() as folder:
        check_fresh_home(folder)
        check_portable(folder)
        check_roundtrip(folder)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
