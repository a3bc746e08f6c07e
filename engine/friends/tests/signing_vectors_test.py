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
    print("ok")


main()
