#!/usr/bin/env python3
"""The player's files against the real program: a damaged saved game is kept aside as
game.json.bad and the title says so; a user folder that can't take files (read-only, or none
because HOME is relative) is reported at start and the game still plays and quits cleanly;
a save that fails says so on screen; and a second copy started on the same user folder hands
its document to the first or plays on without saving, never writing over the first's saved
game. What the game puts on screen is read from standard error (QZ_NOTICES). Skipped (77)
without a display."""
import ctypes
import hashlib
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_mcp  # noqa: E402

game = os.path.abspath(sys.argv[1])
TOKEN = "0123456789abcdef" * 3
SEAL_PREFIX = b"orbalune-seal-v1:"
CARRIED = "The game last played couldn't be carried on: "
NO_SAVE = "Your progress can't be saved: "
failures = []

if not os.environ.get("DISPLAY"):
    print("no display: the window is not tried")
    sys.exit(77)


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def folders(home):
    return os.path.join(home, "data", "Rudarera"), os.path.join(home, "state", "Rudarera", "Autosave")


def game_env(home, **changes):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_STATE_HOME=os.path.join(home, "state"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"), SDL_AUDIODRIVER="dummy", QZ_NOTICES="1",
               # The graphics and desktop-bus libraries keep a few blocks to the end.
               ASAN_OPTIONS="detect_leaks=0")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    env.pop("VESK_RENDERER", None)
    for key, value in changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def without_owner_override():
    """As root the folder's modes are no bar: the copy started here loses the powers to pass
    over them, so that a read-only folder is read-only to it as to a player."""
    if os.geteuid() != 0:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    for capability in (1, 2, 3):  # dac_override, dac_read_search, fowner
        libc.prctl(24, capability, 0, 0, 0)  # PR_CAPBSET_DROP


class Copy:
    """One running copy of the game, its standard error kept in a file."""

    def __init__(self, name, env, arguments=(), cwd=None, confined=False):
        self.log = os.path.join(env["XDG_RUNTIME_DIR"], name + ".stderr")
        self.process = subprocess.Popen([game, *arguments], env=env, cwd=cwd or os.path.dirname(game),
                                        stderr=open(self.log, "w"),
                                        preexec_fn=without_owner_override if confined else None)

    def shown(self):
        """The notices and messages the game has put on screen so far."""
        with open(self.log, errors="replace") as f:
            return [line.rstrip("\n") for line in f if line.startswith(("notice: ", "message: "))]

    def wait_shown(self, what, text, seconds=300):
        return game_mcp.wait_for(failures, f"{what}: on screen {text!r}",
                                 lambda: any(text in line for line in self.shown()) or self.process.poll() is not None,
                                 seconds) and any(text in line for line in self.shown())

    def quit(self, what):
        """SIGTERM, as a desktop closes a program; it must end cleanly."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        check(f"{what}: exit code", code, 0)
        if code != 0:
            with open(self.log, errors="replace") as f:
                print(f.read()[-3000:])

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def tree(path):
    """A file's bytes, or a folder's files and their bytes: what a player would want back."""
    if os.path.isdir(path) and not os.path.islink(path):
        return {name: tree(os.path.join(path, name)) for name in sorted(os.listdir(path))}
    with open(path, "rb") as f:
        return f.read()


def put(path, content):
    if isinstance(content, dict):
        os.makedirs(path)
        for name, inner in content.items():
            put(os.path.join(path, name), inner)
    else:
        with open(path, "wb") as f:
            f.write(content)


# A damaged game.json (with, in some rows, an older damaged copy already kept beside it) survives
# a start and a quit as game.json.bad, the older copy as game.json.bad.1, and the title names both.
DAMAGED = [
    ("truncated", b'{"schema":"game-session-1","seed":"12","world":{"running":tr', b"older damaged copy"),
    ("random bytes", bytes((i * 97 + 13) % 256 for i in range(4096)), None),
    ("two million nested arrays", b"[" * 2_000_000, None),
    ("a folder in its place", {"inside.txt": b"the player's own note"}, b"older damaged copy"),
    ("not a saved game", b'{"schema":"game-replay-1","seed":"1"}', {"old": b"an older folder"}),
]
for name, content, older in DAMAGED:
    with tempfile.TemporaryDirectory() as home:
        user, autosave = folders(home)
        os.makedirs(autosave)
        saved = os.path.join(autosave, "game.json")
        put(saved, content)
        if older is not None:
            put(saved + ".bad", older)
        copy = Copy("game", game_env(home))
        try:
            if copy.wait_shown(name, CARRIED):
                said = [line for line in copy.shown() if CARRIED in line]
                check(f"{name}: the title names the kept file", saved + ".bad" in said[0], True)
                if older is not None:
                    check(f"{name}: the title names the older copy", saved + ".bad.1" in said[0], True)
                check(f"{name}: said once", len(said), 1)
            copy.quit(name)
        finally:
            copy.kill()
        check(f"{name}: nothing left as game.json", os.path.lexists(saved), False)
        check(f"{name}: kept as game.json.bad", os.path.lexists(saved + ".bad") and tree(saved + ".bad"), content)
        if older is not None:
            check(f"{name}: the older copy kept as game.json.bad.1",
                  os.path.lexists(saved + ".bad.1") and tree(saved + ".bad.1"), older)

# A user folder that can't take files is reported at start; the game plays and quits cleanly
# and puts nothing where it shouldn't.
with tempfile.TemporaryDirectory() as home:
    user, autosave = folders(home)
    os.makedirs(user)
    os.makedirs(autosave)
    put(os.path.join(user, "settings.ini"), b"# Orbalune settings\nmuted=1\n")
    for folder in (user, autosave):
        os.chmod(folder, 0o500)
    copy = Copy("game", game_env(home), confined=True)
    try:
        copy.wait_shown("read-only user folder", NO_SAVE + user + " can't be written: permission denied")
        copy.quit("read-only user folder")
    finally:
        copy.kill()
        for folder in (user, autosave):
            os.chmod(folder, 0o700)
    check("read-only user folder: settings kept", tree(os.path.join(user, "settings.ini")),
          b"# Orbalune settings\nmuted=1\n")
    check("read-only user folder: nothing else written", sorted(os.listdir(user)), ["settings.ini"])

with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as working:
    env = game_env(home, HOME="relative-home", XDG_DATA_HOME=None, XDG_STATE_HOME=None)
    copy = Copy("game", env, cwd=working)
    try:
        copy.wait_shown("relative HOME", NO_SAVE + 'HOME is a relative path ("relative-home")')
        copy.quit("relative HOME")
    finally:
        copy.kill()
    check("relative HOME: nothing lands in the working folder", sorted(os.listdir(working)), [])

# A folder where settings.ini belongs is set aside at start as settings.ini.bad, the player's
# files inside it, the start says so, and the settings are saved afresh at quit. (A save that
# fails and its message are the app tests' to show.)
with tempfile.TemporaryDirectory() as home:
    user, autosave = folders(home)
    put(os.path.join(user, "settings.ini"), {"inside.txt": b"the player's own note"})
    copy = Copy("game", game_env(home))
    try:
        copy.wait_shown("settings.ini a folder",
                        "settings.ini can't be read: it isn't a plain file (it is kept as settings.ini.bad)")
        copy.quit("settings.ini a folder")
    finally:
        copy.kill()
    check("settings.ini a folder: kept aside", tree(os.path.join(user, "settings.ini.bad")),
          {"inside.txt": b"the player's own note"})
    check("settings.ini a folder: saved afresh", os.path.isfile(os.path.join(user, "settings.ini")), True)
    check("settings.ini a folder: no temporary file", os.path.exists(os.path.join(user, "settings.ini.tmp")), False)


def identity(path):
    """What changes when anything writes the file over (atomic saves replace it)."""
    info = os.stat(path)
    return info.st_ino, info.st_mtime_ns, tree(path)


# Two copies on one user folder: the second plays on without saving and says so, or hands its
# document to the first and ends; the first's saved game and settings stay as the first leaves them.
with tempfile.TemporaryDirectory() as home:
    user, autosave = folders(home)
    os.makedirs(user)
    port = game_mcp.free_port()
    put(os.path.join(user, "settings.ini"), f"aiAccess=2\naiPort={port}\naiToken={TOKEN}\n".encode())
    env = game_env(home)
    saved = os.path.join(autosave, "game.json")
    log = os.path.join(user, "startup.log")

    first = Copy("first", env)
    try:
        if game_mcp.wait_for(failures, "first run loaded",
                             lambda: os.path.exists(log) and "in all" in open(log).read(), 300):
            check("game_start", game_mcp.call(port, TOKEN, "game_start", {"level": 1})["isError"], False)
            check("game_speed", game_mcp.call(port, TOKEN, "game_speed", {"speed": "1"})["isError"], False)
            time.sleep(1)
        first.quit("first run")
    finally:
        first.kill()
    check("the first run saved its game", os.path.exists(saved), True)

    os.remove(log)
    first = Copy("first-again", env)
    try:
        game_mcp.wait_for(failures, "first copy loaded again",
                          lambda: os.path.exists(log) and "in all" in open(log).read(), 300)
        # The first copy is stopped while the second runs, so that its own autosave can't
        # change the files: whatever changes then was written by the second.
        first.process.send_signal(signal.SIGSTOP)
        before = identity(saved) if os.path.exists(saved) else None
        settings_before = identity(os.path.join(user, "settings.ini"))
        second = Copy("second", env)
        try:
            second.wait_shown("second copy", "This copy of the game saves nothing: another copy of the game is "
                                             "running with this user folder.")
            second.quit("second copy")
        finally:
            second.kill()
            # Looked at before the first copy goes on, since from then on it may save again.
            check("the second copy left the first's saved game",
                  identity(saved) if os.path.exists(saved) else None, before)
            check("the second copy left the settings", identity(os.path.join(user, "settings.ini")),
                  settings_before)
            first.process.send_signal(signal.SIGCONT)

        document = os.path.join(home, "handed.json")
        put(document, b"{}")
        handing = Copy("handing", env, [document])
        try:
            handing.process.wait(timeout=120)
            check("the copy with a document hands it over and ends", handing.process.returncode, 0)
        except subprocess.TimeoutExpired:
            failures.append("the copy with a document didn't end")
        finally:
            handing.kill()
        first.wait_shown("the first copy took the document", "That isn't a file this game opens: handed.json")
        first.quit("first copy")
    finally:
        first.kill()
    if os.path.exists(saved):
        text = open(saved).read()
        check("the first copy saved at its quit", identity(saved) != before, True)
        seal = text[text.rfind('"seal":"') + 8:-2]
        unsealed = text.replace(f'"seal":"{seal}"', '"seal":""')
        check("its seal", hashlib.sha256(SEAL_PREFIX + unsealed.encode()).hexdigest(), seal)
    else:
        failures.append("the first copy's saved game is gone")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
