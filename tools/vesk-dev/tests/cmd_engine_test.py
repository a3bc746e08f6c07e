#!/usr/bin/env python3
"""Checks the engine's commands in `vesk-dev cmd` end to end, in a private home folder:
settings.set changes the real settings file, triggers fire through demo.event, macros play.

Usage: cmd_engine_test.py PATH_TO_VESK_DEV
"""
import glob
import os
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
failures = []


def expect(name, actual, expected):
    if actual != expected:
        failures.append(f"{name}: expected {expected!r}, got {actual!r}")


def main():
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_STATE_HOME=os.path.join(home, "state"))

        def cmd(*lines):
            done = subprocess.run([TOOL, "cmd", *lines], capture_output=True, timeout=60, env=env)
            return done.returncode, done.stdout.decode()

        def settings_file():
            found = glob.glob(os.path.join(home, "data", "*", "settings.ini"))
            if len(found) != 1:
                return ""
            with open(found[0], encoding="utf-8") as f:
                return f.read()

        expect("first set", cmd("settings.set key=uiScale value=1.5"), (0, "uiScale is 1.5 now (it was 1).\n"))
        expect("the file holds it", "\nuiScale=1.5\n" in settings_file(), True)
        expect("second set", cmd("settings.set key=uiScale value=1.5"), (0, "uiScale was 1.5 already.\n"))
        code, out = cmd("settings.get key=uiScale")
        expect("get", (code, out.splitlines()[0]), (0, "uiScale is 1.5."))
        code, out = cmd("settings.list")
        expect("list", (code, out.splitlines()[0]), (0, "27 settings."))
        before = settings_file()
        expect("an access setting is out of reach", cmd("settings.set key=aiAccess value=4"),
               (1, "Can't change it: there's no setting \"aiAccess\" that can be changed from outside "
                   "(settings.list says which can).\n"))
        expect("a refusal leaves the file", settings_file(), before)

        code, out = cmd('when event=result match=won run="demo.say text=once"',
                        'when event=result run="demo.say text=every" repeat=true',
                        "demo.event name=result values=won",
                        "demo.event name=result values=won")
        expect("triggers fire once or every time, in order", (code, [l for l in out.splitlines() if l.startswith("trigger")]),
               (0, ["trigger 1: once", "trigger 2: every", "trigger 2: every"]))

        scripts = glob.glob(os.path.join(home, "data", "*"))[0] + "/Scripts"
        os.makedirs(scripts, exist_ok=True)
        with open(os.path.join(scripts, "two.macro"), "w", encoding="utf-8") as f:
            f.write("demo.say text=one\r\n# a note\ndemo.say text=two\n")
        expect("macro.run", cmd("macro.run path=two"), (0, "Ran 2 commands. Last: two\n"))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
