"""What the window tests of the game share: a free loopback port, a tool call to the game's
MCP server as an AI client makes it, and waiting for something to come true."""
import json
import random
import socket
import time
import urllib.request


def free_port():
    """A loopback port nobody uses now. The game listens on it only once it has loaded, seconds
    later, so it comes from below the range the system hands out for outgoing connections and
    listeners on port 0: no other test's socket takes it in the meantime."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            lowest = int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        lowest = 0
    if lowest > 20000:
        chooser = random.Random()
        for _ in range(100):
            port = chooser.randrange(20000, lowest)
            with socket.socket() as s:
                try:
                    s.bind(("127.0.0.1", port))
                except OSError:
                    continue
                return port
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def post(port, token, message, timeout=30):
    """The game's MCP server's reply to one message (or batch)."""
    request = urllib.request.Request(f"http://127.0.0.1:{port}/mcp", data=json.dumps(message).encode(), method="POST")
    request.add_header("Content-Type", "application/json")
    request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=timeout) as reply:
        return json.loads(reply.read())


def call(port, token, tool, arguments):
    """The result of one tools/call on the game's MCP server."""
    message = {"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {"name": tool, "arguments": arguments}}
    return post(port, token, message)["result"]


def wait_for(failures, what, test, seconds=60):
    """True once the test holds; after `seconds` without it, a failure is noted and False."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.2)
    failures.append(f"{what}: not within {seconds} s")
    return False
