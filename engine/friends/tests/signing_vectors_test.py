#!/usr/bin/env python3
"""vesk-dev friends canonical and sign, against Python's own hashlib and hmac."""
import hashlib
import hmac
import subprocess
import sys

TOOL = sys.argv[1]


def run(*args, stdin=None):
    out = subprocess.run([TOOL, "friends", *args], input=stdin, capture_output=True, check=True)
    return out.stdout


def fake_tool():
    """vesk-dev friends fake: a join and the friends list from canned replies; the token stays hidden."""
    import json
    import os
    import stat
    import tempfile
    with tempfile.TemporaryDirectory() as scratch:
        replies = os.path.join(scratch, "replies.json")
        folder = os.path.join(scratch, "Friends")
        with open(replies, "w") as f:
            json.dump({"POST /v1/players": {"token": "secret-xyz", "pid": "p1", "name": "Kim", "initial": "L"},
                       "GET /v1/friends": {"friends": [{"pid": "f1", "name": "Bo"}]}, "*": {}}, f)
        out = run("fake", replies, folder, "join", "Kim", "L").decode()
        assert "status 200, ok" in out and "secret-xyz" not in out and "(hidden)" in out, out
        player = os.path.join(folder, "player.json")
        assert stat.S_IMODE(os.stat(player).st_mode) == 0o600
        assert stat.S_IMODE(os.stat(folder).st_mode) == 0o700
        assert json.load(open(player))["token"] == "secret-xyz"
        shown = json.loads(run("fake", replies, folder, "identity"))
        assert shown["joined"] is True and shown["display"] == "Kim L" and "token" not in shown, shown
        out = run("fake", replies, folder, "friends").decode()
        assert '"name":"Bo"' in out, out


def main():
    cases = [
        ("00" * 32, "POST", "/v1/me/played", "1700000000", "A" * 32, '{"score":5,"game":"rudarera"}'),
        ("ff" * 32, "POST", "/v1/players", "-12", "abcDEF0123456789abcDEF0123456789", ""),
        (bytes(range(32)).hex(), "POST", "/v1/me/played", "0", "z" * 32, "caf\u00e9 \u2603 line\nbreak"),
    ]
    for key_hex, method, path, time, nonce, body in cases:
        text = run("canonical", method, path, time, nonce, "-", stdin=body.encode())
        lines = text.split(b"\n")
        tag = lines[0]
        assert len(tag) == 3 and tag[:2].isupper() and tag[2:].isdigit(), tag
        expected = b"\n".join([tag, method.encode(), path.encode(), time.encode(), nonce.encode(),
                               hashlib.sha256(body.encode()).hexdigest().encode()])
        assert text == expected, (text, expected)
        signature = run("sign", key_hex, method, path, time, nonce, "-", stdin=body.encode()).strip()
        want = hmac.new(bytes.fromhex(key_hex), expected, hashlib.sha256).hexdigest().encode()
        assert signature == want, (signature, want)
    bad = subprocess.run([TOOL, "friends", "sign", "abc", "POST", "/v1/x", "1", "n", "b"], capture_output=True)
    assert bad.returncode == 2, bad
    fake_tool()
    print("ok")


main()
