#!/usr/bin/env python3
"""AI access from outside the process: "qz-headless serve" answers MCP over loopback HTTP,
and "qz-headless bridge" (the game's --mcp mode) carries one message a line to it with the
token from the player's settings file."""
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

qz, pack = sys.argv[1], sys.argv[2]
TOKEN = "0123456789abcdef" * 3
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def post(port, message, token=TOKEN, headers=None):
    request = urllib.request.Request(f"http://127.0.0.1:{port}/mcp", data=json.dumps(message).encode(), method="POST")
    request.add_header("Content-Type", "application/json")
    if token is not None:
        request.add_header("Authorization", "Bearer " + token)
    for name, value in (headers or {}).items():
        request.add_header(name, value)
    try:
        with urllib.request.urlopen(request, timeout=30) as reply:
            body = reply.read()
            return reply.status, json.loads(body) if body else None
    except urllib.error.HTTPError as error:
        return error.code, None


# The server outlives any run of the test (which ends it); a busy machine may take minutes.
server = subprocess.Popen([qz, "serve", "--pack", pack, "--token", TOKEN, "--port", "0", "--access", "1", "--seconds", "600"],
                          stdout=subprocess.PIPE, text=True)
try:
    first = server.stdout.readline()
    check("serve's first line", first.startswith("listening on http://127.0.0.1:"), True)
    port = int(first.split(":")[2].split("/")[0])

    status, reply = post(port, {"jsonrpc": "2.0", "id": 1, "method": "initialize",
                                "params": {"protocolVersion": "2025-06-18", "clientInfo": {"name": "urllib"}}})
    check("initialize", (status, reply["result"]["protocolVersion"], reply["result"]["serverInfo"]["name"]),
          (200, "2025-06-18", "rudarera"))
    check("notification", post(port, {"jsonrpc": "2.0", "method": "notifications/initialized"}), (202, None))
    status, reply = post(port, {"jsonrpc": "2.0", "id": 2, "method": "tools/list"})
    names = [tool["name"] for tool in reply["result"]["tools"]]
    check("game_start listed at play", "game_start" in names, True)
    check("view commands listed", "camera_follow" in names and "view_picture" in names, True)
    status, reply = post(port, {"jsonrpc": "2.0", "id": 3, "method": "tools/call",
                                "params": {"name": "game_start", "arguments": {"level": 2}}})
    check("game_start", reply["result"]["isError"], False)
    status, reply = post(port, {"jsonrpc": "2.0", "id": 4, "method": "tools/call", "params": {"name": "info_game"}})
    check("info_game level", reply["result"]["structuredContent"]["level"], 2)
    check("no token", post(port, {"id": 5, "method": "ping"}, token=None)[0], 401)
    check("wrong token", post(port, {"id": 5, "method": "ping"}, token=TOKEN[:-1] + "0")[0], 401)
    status, reply = post(port, {"jsonrpc": "2.0", "id": 6, "method": "tools/call",
                                "params": {"name": "when", "arguments": {"event": "no_such_event_xyz", "run": "info.game"}}})
    check("when with an unknown event", (reply["result"]["isError"],
          reply["result"]["content"][0]["text"].startswith("event: the game has no event no_such_event_xyz")), (True, True))
    status, reply = post(port, {"jsonrpc": "2.0", "id": 7, "method": "tools/call",
                                "params": {"name": "game_start", "arguments": {"level": 2, "x": "a" * 100000}}})
    check("a tool with a 100,000-character argument", (status, "result" in reply), (200, True))
    check("ping after it", post(port, {"jsonrpc": "2.0", "id": 8, "method": "ping"}), (200, {"jsonrpc": "2.0", "id": 8, "result": {}}))
    check("a page elsewhere", post(port, {"id": 5, "method": "ping"}, headers={"Origin": "https://example.com"})[0], 403)

    # A burst of 200 clients with the token at once: each hears the answer or a 503 with a
    # Retry-After, never a connection closed without a status line.
    def burst_one(_):
        request = urllib.request.Request(f"http://127.0.0.1:{port}/mcp", data=b'{"jsonrpc":"2.0","id":1,"method":"ping"}',
                                         method="POST", headers={"Authorization": "Bearer " + TOKEN})
        try:
            with urllib.request.urlopen(request, timeout=60) as reply:
                return str(reply.status)
        except urllib.error.HTTPError as error:
            return f"{error.code} retry-after {error.headers.get('Retry-After')}"
        except OSError as error:
            return f"no status line ({error})"

    with concurrent.futures.ThreadPoolExecutor(max_workers=200) as pool:
        outcomes = list(pool.map(burst_one, range(200)))
    check("a burst of 200 answered", [o for o in outcomes if o not in ("200", "503 retry-after 1")], [])

    # The bridge, against the same game, reads the player's settings.
    with tempfile.TemporaryDirectory() as home:
        folder = os.path.join(home, "Rudarera")
        os.makedirs(folder)
        settings = os.path.join(folder, "settings.ini")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home, XDG_STATE_HOME=os.path.join(home, "state"))

        def bridge(lines):
            done = subprocess.run([qz, "bridge"], input="".join(lines), capture_output=True, text=True, env=env, timeout=60)
            check("bridge exit", done.returncode, 0)
            return [json.loads(line) for line in done.stdout.splitlines()]

        with open(settings, "w") as f:
            f.write(f"aiAccess=2\naiPort={port}\naiToken={TOKEN}\n")
        out = bridge(['{"jsonrpc":"2.0","id":1,"method":"ping"}\r\n', "\n",
                      '{"jsonrpc":"2.0","method":"notifications/initialized"}\n',
                      '{"jsonrpc":"2.0","id":"t","method":"tools/call","params":{"name":"info_game"}}\n',
                      "not json\n", '{"id":9,"method":"ping"}'])
        check("bridge replies", [m.get("id") for m in out], [1, "t", None, 9])
        check("bridge tool", out[1]["result"]["structuredContent"]["level"], 2)
        check("bridge parse error", out[2]["error"]["code"], -32700)

        # A line over the listener's body cap is refused as the game refuses such a body, and the
        # next line is answered.
        out = bridge(["x" * (16 * 1024 * 1024 + 1) + "\n", '{"jsonrpc":"2.0","id":2,"method":"ping"}\n'])
        check("bridge over-long line", out, [{"jsonrpc": "2.0", "id": None, "error": {"code": -32000, "message":
              "The message is too large for Orbalune."}}, {"jsonrpc": "2.0", "id": 2, "result": {}}])

        with open(settings, "w") as f:
            f.write(f"aiAccess=2\naiPort={port}\naiToken={'f' * 48}\n")
        out = bridge(['{"jsonrpc":"2.0","id":1,"method":"ping"}\n'])
        check("bridge refused token", out[0]["error"],
              {"code": -32000, "message": "The game refused the token. If the player made a new one, try again."})

        with open(settings, "w") as f:
            f.write(f"aiAccess=0\naiPort={port}\naiToken={TOKEN}\n")
        out = bridge(['{"jsonrpc":"2.0","method":"x"}\n', '{"jsonrpc":"2.0","id":2,"method":"ping"}\n'])
        check("bridge access off", out, [{"jsonrpc": "2.0", "id": 2, "error": {"code": -32000, "message":
              "Orbalune's AI access is off. The player can turn it on in Game > AI access."}}])
finally:
    server.terminate()
    rest = server.communicate(timeout=30)[0]

check("tool calls printed", "urllib: game.start level=2 -> Level 2." in rest, True)
check("never the token", TOKEN in first + rest, False)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
