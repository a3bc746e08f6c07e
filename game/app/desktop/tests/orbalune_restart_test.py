#!/usr/bin/env python3
"""A full restart carries the game on: the program is started, a level is played until it
scores, the program is quit, started again in the same user folders, and the level, the
score, the tick and the player's records are all found as they were. The moves are made as
an AI makes them (over MCP), which is how a test can play the real program. Skipped (77)
without a display."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_mcp  # noqa: E402

game = os.path.abspath(sys.argv[1])
TOKEN = "0123456789abcdef" * 3
failures = []

if not os.environ.get("DISPLAY"):
    print("no display: the window is not tried")
    sys.exit(77)


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def call(port, tool, arguments):
    return game_mcp.call(port, TOKEN, tool, arguments)


def wait_for(what, test, seconds=300):
    return game_mcp.wait_for(failures, what, test, seconds)


def game_info(port):
    return call(port, "info_game", {})["structuredContent"]


def settled(info):
    """No glorbit is still moving (they show in lower case while they do)."""
    return not any(ch.islower() for row in info.get("board", []) for ch in row)


def swaps(board):
    """Every pair of neighbours across or down holding two different colours."""
    for y, row in enumerate(board):
        for x, ch in enumerate(row):
            for dx, dy in ((1, 0), (0, 1)):
                nx, ny = x + dx, y + dy
                if ny < len(board) and nx < len(board[ny]):
                    other = board[ny][nx]
                    if ch in "123456" and other in "123456" and ch != other:
                        yield f"{x},{y} {nx},{ny}"


with tempfile.TemporaryDirectory() as home:
    user = os.path.join(home, "data", "Rudarera")
    os.makedirs(user)
    port = game_mcp.free_port()
    with open(os.path.join(user, "settings.ini"), "w") as f:
        f.write(f"aiAccess=2\naiPort={port}\naiToken={TOKEN}\n")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_STATE_HOME=os.path.join(home, "state"), SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
    env.pop("VESK_RENDERER", None)
    log = os.path.join(user, "startup.log")

    def run_once(play):
        if os.path.exists(log):
            os.remove(log)
        stderr = open(os.path.join(home, "stderr.txt"), "w")
        process = subprocess.Popen([game], env=env, cwd=os.path.dirname(os.path.abspath(__file__)), stderr=stderr)
        try:
            found = None
            if wait_for("loading finished", lambda: os.path.exists(log) and "in all" in open(log).read()):
                found = play()
            process.send_signal(signal.SIGTERM)
            code = process.wait(timeout=120)
            check("exit code", code, 0)
            if code != 0:
                print(open(os.path.join(home, "stderr.txt")).read()[-3000:])
            return found
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def first_run():
        check("game_start", call(port, "game_start", {"level": 1})["isError"], False)
        check("speed", call(port, "game_speed", {"speed": "1"})["isError"], False)
        info = game_info(port)
        for _ in range(60):
            if info.get("score", 0) > 0:
                break
            wait_for("the board settles", lambda: settled(game_info(port)), 60)
            board = game_info(port)["board"]
            for line in swaps(board):
                if not call(port, "game_line", {"cells": line})["isError"]:
                    break
            time.sleep(0.5)
            info = game_info(port)
        check("the level scored", info.get("score", 0) > 0, True)
        call(port, "game_speed", {"speed": "pause"})
        return game_info(port)

    def second_run():
        return game_info(port)

    def records():
        """The player's record rows of the settings file: levels played and won, stars, medals, stats."""
        keys = ("won=", "played=", "stars=", "hinted=", "medals=", "ach=", "stat=", "score=")
        return [line for line in open(os.path.join(user, "settings.ini")).read().splitlines() if line.startswith(keys)]

    before = run_once(first_run)
    records_before = records()
    after = run_once(second_run)
    records_after = records()
    if before and after:
        for key in ("level", "score", "moves_left", "board"):
            check(f"{key} after a restart", after.get(key), before.get(key))
        check("the tick after a restart", after.get("tick", 0) >= before.get("tick", 1), True)
    check("the records are kept", records_after, records_before)
    check("level 1 is recorded as played", any(line.startswith("played=") for line in records_before), True)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
