#!/usr/bin/env python3
"""Checks `vesk-dev plugins` against the game's own commands and events: a plugin made
from the game's template loads (its "combo" handler included), its menu item reaches the
game's command, and a named pipe in a plugin file's place is refused instead of hanging
the scan.

Usage: plugins_tool_test.py PATH_TO_VESK_DEV
"""
import os
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
failures = []


def run(*args, home):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_STATE_HOME=os.path.join(home, "state"), XDG_CONFIG_HOME=os.path.join(home, "config"))
    done = subprocess.run([TOOL, "plugins", *args], capture_output=True, text=True, timeout=60, env=env)
    return done.returncode, done.stdout, done.stderr


def expect(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def main():
    with tempfile.TemporaryDirectory() as home:
        own = os.path.join(home, "own")
        code, out, err = run("new", "Board Watch", own, home=home)
        expect("new", code == 0 and out.strip() == os.path.join(own, "board-watch"), out + err)

        os.makedirs(os.path.join(own, "piped"))
        os.mkfifo(os.path.join(own, "piped", "plugin.json"))
        code, out, err = run("list", own, home=home)
        expected = [
            "board-watch: Board Watch 1.0 loaded",
            "  menu Start again -> plugin.board_watch_start_again",
            "  panel Board Watch",
            "  shareable: no",
            "  uses: game.restart, info.game, event combo",
            "piped: piped ",
            "  error: plugin.json can't be read: it isn't a plain file",
            "  shareable: no",
        ]
        expect("list", code == 0 and out.splitlines() == expected, out + err)

        cases = [
            ("plugin.board_watch_start_again", 1,
             "failed: Start again: line 9: Start the level again can't run now: no level is being played (game.start)"),
            ("game.strat level=1", 1, "failed: There's no command `game.strat`; did you mean `game.start`?"),
        ]
        for line, want_code, want_out in cases:
            code, out, err = run("run", own, line, home=home)
            expect("run " + line, (code, out.strip()) == (want_code, want_out), f"{code} {out} {err}")

    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
