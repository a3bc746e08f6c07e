#!/usr/bin/env python3
"""The player service's stand-in checks the signature of a played level's report as the
game's client makes it (`vesk-dev friends sign`): an unsigned or wrongly signed report is
refused, a time five minutes off gets {"error": "time"}, and a nonce is taken once."""
import hashlib
import json
import pathlib
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "common"))
import loopback  # noqa: E402

vesk_dev, seed_file = sys.argv[1], pathlib.Path(sys.argv[2])
tool = pathlib.Path(__file__).resolve().parent.parent / "player_service.py"
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def call(address, path, body, headers):
    request = urllib.request.Request(address + path, data=body.encode(), method="POST", headers=headers)
    try:
        with urllib.request.urlopen(request, timeout=60) as reply:
            return reply.status, json.loads(reply.read() or b"null")
    except urllib.error.HTTPError as refused:
        return refused.code, json.loads(refused.read() or b"null")


seed = seed_file.read_text().strip()[1:-1].encode()
key = hashlib.sha256(b"Orbalune friends signing key\n" + seed).hexdigest()
with tempfile.TemporaryDirectory() as scratch:
    service, address = loopback.start([sys.executable, str(tool), "--key-file", str(seed_file)],
                                      pathlib.Path(scratch) / "address")
    try:
        status, joined = call(address, "/v1/players", json.dumps(
            {"game": "rudarera", "agree": True, "over13": True, "name": "Ann", "initial": "B", "avatar": 1}),
            {"Content-Type": "application/json"})
        check("join", status, 200)
        bearer = {"Authorization": "Bearer " + joined["token"], "Content-Type": "application/json"}
        body = '{"score":10,"level":1,"game":"rudarera"}'

        def signed(stamp, nonce, signing_key=key):
            signature = subprocess.run([vesk_dev, "friends", "sign", signing_key, "POST", "/v1/me/played", str(stamp),
                                        nonce, body], capture_output=True, text=True, check=True).stdout.strip()
            return dict(bearer, **{"X-Vesk-Time": str(stamp), "X-Vesk-Nonce": nonce, "X-Vesk-Signature": signature})

        now = int(time.time())
        cases = [
            ("unsigned", bearer, 403, "signature"),
            ("another key", signed(now, "A" * 32, "00" * 32), 403, "signature"),
            ("signed", signed(now, "B" * 32), 200, None),
            ("the same nonce again", signed(now, "B" * 32), 403, "replay"),
            ("a clock ten minutes off", signed(now - 600, "C" * 32), 403, "time"),
        ]
        for what, headers, expected, error in cases:
            status, reply = call(address, "/v1/me/played", body, headers)
            check(what, status, expected)
            if error:
                check(what + " says why", reply.get("error"), error)
    finally:
        service.terminate()
        service.wait(timeout=30)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
