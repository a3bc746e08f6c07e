#!/usr/bin/env python3
"""vesk-dev update as whoever publishes a release and whoever installs it uses it: a key,
signed update information, checks over a folder and a local site, downloads, the swap."""
import functools
import hashlib
import http.server
import os
import ssl
import subprocess
import sys
import tempfile
import threading

TOOL = sys.argv[1]
failures = []


def run(*args, ok=True):
    done = subprocess.run([TOOL, "update", *args], capture_output=True, text=True, timeout=60)
    if (done.returncode == 0) != ok:
        failures.append(f"{args}: exit {done.returncode}\n{done.stdout}{done.stderr}")
    return done


def expect(condition, what):
    if not condition:
        failures.append(what)


with tempfile.TemporaryDirectory() as root:
    os.chdir(root)
    key = run("keygen", "seed.key").stdout.strip()
    expect(len(key) == 64, f"public key {key!r}")
    expect(os.stat("seed.key").st_mode & 0o077 == 0, "the seed is private")
    run("keygen", "seed.key", ok=False)  # never overwrites a key

    program = os.urandom(150000)
    core = b"PK" + os.urandom(5000)
    os.mkdir("site")
    with open("site/Orbalune-0.6.0.exe", "wb") as f:
        f.write(program)
    with open("site/rudarera_core-2.dat", "wb") as f:
        f.write(core)
    signed = run("sign", "seed.key", "0.6.0", "site/Orbalune-0.6.0.exe", "Faster boards.",
                 "rudarera_core:2:site/rudarera_core-2.dat").stdout
    lines = signed.splitlines()
    expect(lines[0] == "UPDATE 2" and lines[5] == "NOTES Faster boards.", signed)
    expect(lines[6].startswith("PACK rudarera_core 2 %d " % len(core)), signed)
    with open("site/rudarera_latest.txt", "w") as f:
        f.write(signed)

    # A program larger than any file the game reads whole (a build with the sanitizers is
    # some 200 MB) is measured in pieces; a sparse file costs no disk.
    with open("big.exe", "wb") as f:
        f.truncate(48 << 20)
    big = run("sign", "seed.key", "0.6.0", "big.exe", "Larger.").stdout
    expect("SIZE %d" % (48 << 20) in big.splitlines(), big)
    os.remove("big.exe")

    shown = run("check", "site", "--key", key).stdout
    expect("version  0.6.0" in shown and "signed   yes" in shown, shown)
    expect(hashlib.sha512(program).hexdigest() in shown, shown)
    refused = run("check", "site", ok=False)  # the game's own key didn't sign this
    expect("the update is not signed by Vesk Games" in refused.stderr, refused.stderr)
    with open("site/rudarera_latest.txt", "w") as f:
        f.write(signed.replace("Faster", "Slower"))
    refused = run("check", "site", "--key", key, ok=False)
    expect("the update is not signed by Vesk Games" in refused.stderr, refused.stderr)
    with open("site/rudarera_latest.txt", "w") as f:
        f.write(signed)

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory="site")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    site = "http://127.0.0.1:%d/" % server.server_address[1]
    try:
        shown = run("check", site, "--key", key).stdout
        expect("pack     rudarera_core 2" in shown, shown)
        fetched = run("fetch", site, "out", "--key", key).stdout
        expect("program.new" in fetched and "rudarera_core.dat.new" in fetched, fetched)
        with open("out/program.new", "rb") as f:
            expect(f.read() == program, "the program arrived whole")
        with open("out/rudarera_core.dat.new", "rb") as f:
            expect(f.read() == core, "the pack arrived whole")
        expect(not [n for n in os.listdir("out") if n.endswith(".part")], "no .part files stay")
        missing = run("check", site + "nowhere/", "--key", key, ok=False)
        expect("said 404" in missing.stderr, missing.stderr)
    finally:
        server.shutdown()

    # A damaged program on the site never reaches its final name.
    with open("site/Orbalune-0.6.0.exe", "r+b") as f:
        f.write(b"X")
    damaged = run("fetch", "site", "out2", "--key", key, ok=False)
    expect("doesn't match the signed release" in damaged.stderr, damaged.stderr)
    expect(not os.path.exists("out2/program.new") and not os.path.exists("out2/program.new.part"),
           str(os.listdir("out2")))

    run("verify", "out/program.new", hashlib.sha512(program).hexdigest())
    run("verify", "out/program.new", hashlib.sha512(b"other").hexdigest(), ok=False)

    with open("game", "wb") as f:
        f.write(b"old")
    os.chmod("game", 0o755)
    installed = run("install", "game", "out/program.new").stdout
    expect(installed.strip() == "installed", installed)
    with open("game", "rb") as f:
        expect(f.read() == program, "the new program is in place")
    expect(os.access("game", os.X_OK), "the new program can be run")
    removed = run("remove-old", "game").stdout
    expect(removed.startswith("deleted ") and not os.path.exists("game.old"), removed)

    # A certificate nobody vouches for is refused, even on this computer.
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", "tls.key",
                    "-out", "tls.crt"], capture_output=True, check=True, timeout=60)
    tls = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain("tls.crt", "tls.key")
    tls.socket = context.wrap_socket(tls.socket, server_side=True)
    threading.Thread(target=tls.serve_forever, daemon=True).start()
    try:
        got = run("get", "https://127.0.0.1:%d/rudarera_latest.txt" % tls.server_address[1], ok=False).stdout
        expect("kind 5" in got and "couldn't reach 127.0.0.1 (error 60)" in got, got)
    finally:
        tls.shutdown()

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
