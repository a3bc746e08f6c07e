#!/usr/bin/env python3
"""The download site's stand-in end to end, with the game's own program: a key from
`vesk-dev update keygen`, a release laid out and signed by update_site.py, the site serving
it on 127.0.0.1, the release fetched and checked, and the game's install step swapping it
into a copy of the build, after which the copy runs the new version. A file changed after
the download, or information signed with another key, is refused and nothing is swapped."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "common"))
import loopback  # noqa: E402

vesk_dev, game = sys.argv[1], sys.argv[2]
site_tool = pathlib.Path(__file__).resolve().parent.parent / "update_site.py"
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def run(*args, **kw):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, timeout=120, **kw)


with tempfile.TemporaryDirectory() as scratch:
    scratch = pathlib.Path(scratch)
    env = dict(os.environ, HOME=str(scratch / "home"), XDG_DATA_HOME=str(scratch / "home" / "data"), DISPLAY="")
    key = run(vesk_dev, "update", "keygen", scratch / "seed").stdout.split()[-1]
    check("a public key in hex", len(key), 64)

    # The new version: a program that says which it is.
    release = scratch / "release"
    release.mkdir()
    program = release / "Orbalune-0.6.0.exe"
    program.write_text("#!/bin/sh\necho Orbalune 0.6.0\n")
    pack = scratch / "rudarera_art.dat"
    pack.write_bytes(b"pack bytes " * 100)
    made = run(sys.executable, site_tool, "make", scratch / "site", "--vesk-dev", vesk_dev, "--seed", scratch / "seed",
               "--version", "0.6.0", "--program", program, "--notes", "Faster boards.",
               "--pack", f"rudarera_art:3:{pack}")
    check("make", (made.returncode, made.stderr), (0, ""))
    check("the site's files", sorted(p.name for p in (scratch / "site").iterdir()),
          ["Orbalune-0.6.0.exe", "rudarera_art-3.dat", "rudarera_latest.txt"])

    site, address = loopback.start([sys.executable, str(site_tool), "serve", str(scratch / "site")],
                                   scratch / "address")
    try:
        checked = run(vesk_dev, "update", "check", address, "--key", key, env=env)
        check("check", checked.returncode, 0)
        check("the release's version", "version  0.6.0" in checked.stdout, True)
        other = run(vesk_dev, "update", "check", address, "--key", "11" * 32, env=env)
        check("another key refuses it", "not signed by Vesk Games" in other.stderr, True)
        check("no listing of the site's folder", run(vesk_dev, "update", "get", address).stdout.split("\n")[1],
              "status 404")

        # A copy of the build, with the release fetched beside its program.
        build = scratch / "build"
        build.mkdir()
        shutil.copy2(game, build / "orbalune")
        fetched = run(vesk_dev, "update", "fetch", address, build, "--key", key, env=env)
        check("fetch", (fetched.returncode, fetched.stderr), (0, ""))
        check("the pack arrived checked", (build / "rudarera_art.dat.new").read_bytes(), pack.read_bytes())
        (build / "program.new").rename(build / "orbalune.new")
        (build / "program.new.info").rename(build / "orbalune.new.info")

        # Changed after the download: refused, nothing swapped.
        genuine = (build / "orbalune.new").read_text()
        (build / "orbalune.new").write_text(genuine.replace("0.6.0", "6.6.6"))
        refused = run(build / "orbalune", "--install-update", build / "orbalune.new", env=dict(env, VESK_UPDATE_KEY=key))
        check("a changed file is refused", refused.returncode, 2)
        check("the game stays", (build / "orbalune").read_bytes()[:4], b"\x7fELF")
        (build / "orbalune.new").write_text(genuine)
        untrusted = run(build / "orbalune", "--install-update", build / "orbalune.new", env=env)
        check("information signed with a key the game doesn't trust is refused", untrusted.returncode, 2)

        os.chmod(build / "orbalune.new", 0o755)
        trusting = dict(env, VESK_UPDATE_KEY=key)  # a build with tests trusts the test key it is given
        installed = run(build / "orbalune", "--install-update", build / "orbalune.new", env=trusting)
        check("the swap", installed.returncode, 0)
        check("the next start runs the new version", run(build / "orbalune", env=env).stdout.strip(), "Orbalune 0.6.0")
        check("the signed information is gone", (build / "orbalune.new.info").exists(), False)
    finally:
        site.terminate()
        site.wait(timeout=30)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
