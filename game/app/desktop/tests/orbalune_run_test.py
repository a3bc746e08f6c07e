#!/usr/bin/env python3
"""The game itself in a window: it starts, loads its data, answers an AI over MCP while it
runs its frames, and quits cleanly on SIGTERM, leaving its settings and the game in play
(sealed) behind. Skipped (77) without a display."""
import concurrent.futures
import hashlib
import json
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
SEAL_PREFIX = b"orbalune-seal-v1:"
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


# The switches run without a window: the updater's with nothing to install ends with 2 and
# touches nothing, the bridge ends when its input does, --version and --help print and end.
with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_STATE_HOME=os.path.join(home, "state"), DISPLAY="")
    done = subprocess.run([game, "--install-update"], env=env, capture_output=True, timeout=60)
    check("--install-update alone", done.returncode, 2)
    check("--install-update alone leaves no file", [f for _, _, fs in os.walk(home) for f in fs], [])
    done = subprocess.run([game, "--mcp", "ignored"], env=env, input=b"", capture_output=True, timeout=60)
    check("--mcp with no input", (done.returncode, done.stdout), (0, b""))
    # A settings file that can't be read (a named pipe) is named, not taken for access turned off.
    os.makedirs(os.path.join(home, "data", "Rudarera"))
    os.mkfifo(os.path.join(home, "data", "Rudarera", "settings.ini"))
    done = subprocess.run([game, "--mcp"], env=env, input=b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n',
                          capture_output=True, timeout=60)
    check("--mcp with a named pipe for settings", json.loads(done.stdout)["error"]["message"].split(":")[0],
          "settings.ini can't be read")
    os.remove(os.path.join(home, "data", "Rudarera", "settings.ini"))
    done = subprocess.run([game, "--version"], env=env, capture_output=True, timeout=60)
    check("--version", (done.returncode, done.stdout.decode().startswith("Orbalune ")), (0, True))
    done = subprocess.run([game, "--help"], env=env, capture_output=True, timeout=60)
    check("--help", (done.returncode, b"--install-update" in done.stdout), (0, True))

if not os.environ.get("DISPLAY"):
    for failure in failures:
        print("FAIL:", failure)
    print("no display: the window is not tried")
    sys.exit(1 if failures else 77)


def call(port, tool, arguments):
    return game_mcp.call(port, TOKEN, tool, arguments)


def wait_for(what, test, seconds=60):
    return game_mcp.wait_for(failures, what, test, seconds)


with tempfile.TemporaryDirectory() as home:
    user = os.path.join(home, "data", "Rudarera")
    autosave = os.path.join(home, "state", "Rudarera", "Autosave")
    os.makedirs(user)
    port = game_mcp.free_port()
    with open(os.path.join(user, "settings.ini"), "w") as f:
        # Full access: game_advance is offered at that level alone.
        f.write(f"aiAccess=4\naiPort={port}\naiToken={TOKEN}\n")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_STATE_HOME=os.path.join(home, "state"), SDL_AUDIODRIVER="dummy",
               # The graphics and desktop-bus libraries keep a few blocks to the end.
               ASAN_OPTIONS="detect_leaks=0")
    env.pop("VESK_RENDERER", None)
    process = subprocess.Popen([game], env=env, cwd=os.path.dirname(os.path.abspath(__file__)),
                               stderr=open(os.path.join(home, "stderr.txt"), "w"))
    try:
        log = os.path.join(user, "startup.log")
        loaded = wait_for("loading finished", lambda: os.path.exists(log) and "in all" in open(log).read(), 300)
        if loaded:
            lines = open(log).read().splitlines()
            check("startup.log header", lines[0], "Orbalune 0.5.0")
            check("startup.log lines", [line.split(":")[0] for line in lines[1:]],
                  ["the game's data read", "the rest (art, scripting, the game)", "in all, from the start of loading"])
            started = call(port, "game_start", {"level": 1})
            check("game_start by an AI", started["isError"], False)
            check("speed 1", call(port, "game_speed", {"speed": "1"})["isError"], False)
            info = call(port, "info_game", {})
            check("info_game level", info["structuredContent"]["level"], 1)
            time.sleep(1)  # frames run and the world ticks
            check("still running", process.poll(), None)
            # Twenty minutes of play run over frames; the call is answered after the last tick
            # (or at the level's end), and the world has run at least that far since.
            before = call(port, "info_game", {})["structuredContent"]["tick"]
            ran = call(port, "game_advance", {"ticks": 36000})["content"][0]["text"]
            after = call(port, "info_game", {})["structuredContent"]["tick"]
            words = ran.split()
            check("game_advance's answer", (words[0], words[-1]), ("Ran", "ticks."))
            if len(words) == 3 and words[1].isdigit():
                check("game_advance answered after its ticks", after - before >= int(words[1]), True)
            check("still running after game_advance", process.poll(), None)

            # A call with a 100,000-character argument changes the game: its notice is cut to
            # what the interface draws, and the game answers the next call.
            call(port, "game_start", {"level": 1, "x": "a" * 100000})
            check("ping after a call with a long argument", game_mcp.post(port, TOKEN, {"jsonrpc": "2.0", "id": 2, "method": "ping"}),
                  {"jsonrpc": "2.0", "id": 2, "result": {}})
            check("still running after a long argument", process.poll(), None)

            # The longest batch of game_advance calls starts one of them; the rest are refused at
            # once, and another client's ping is answered while the one runs.
            batch = [{"jsonrpc": "2.0", "id": i, "method": "tools/call",
                      "params": {"name": "game_advance", "arguments": {"ticks": 36000}}} for i in range(256)]
            with concurrent.futures.ThreadPoolExecutor(max_workers=1) as pool:
                replies = pool.submit(game_mcp.post, port, TOKEN, batch)
                time.sleep(0.2)
                check("ping beside a batch of advances",
                      game_mcp.post(port, TOKEN, {"jsonrpc": "2.0", "id": 3, "method": "ping"}, timeout=10),
                      {"jsonrpc": "2.0", "id": 3, "result": {}})
                replies = replies.result()
            check("the batch's first advance ran", replies[0]["result"]["content"][0]["text"].startswith("Ran "), True)
            check("the batch's other advances refused",
                  {r["result"]["content"][0]["text"] for r in replies[1:]},
                  {"It can't: a batch may start only one command that answers later; send the next in a request of "
                   "its own."})
        process.send_signal(signal.SIGTERM)
        code = process.wait(timeout=120)
        check("exit code", code, 0)
        if code != 0:
            print(open(os.path.join(home, "stderr.txt")).read()[-3000:])
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()

    settings = open(os.path.join(user, "settings.ini")).read()
    check("settings saved at quit", settings.startswith("# Orbalune settings"), True)
    saved_path = os.path.join(autosave, "game.json")
    check("game.json written at shutdown", os.path.exists(saved_path), True)
    if os.path.exists(saved_path):
        text = open(saved_path).read()
        saved = json.loads(text)
        check("saved game's schema", saved.get("schema"), "game-session-1")
        check("an AI played a part", saved.get("scoreBlock"), "an AI played a part")
        seal = saved["seal"]
        unsealed = text.replace(f'"seal":"{seal}"', '"seal":""')
        check("seal", hashlib.sha256(SEAL_PREFIX + unsealed.encode()).hexdigest(), seal)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
