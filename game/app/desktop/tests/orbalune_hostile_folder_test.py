#!/usr/bin/env python3
"""The real game started on player folders with something hostile where one of its files
belongs: a named pipe, a link to /dev/zero, a 100 MB file or a folder in place of
settings.ini, game.json or layout.ini. Each start must finish loading (the time-out is
generous: this is no timing test), say what it found in a sentence naming the file, quit on
SIGTERM, and keep the player's other files and the hostile entry itself.

Then the names the game writes (its logs, every temporary file, layout.ini and the folder's
lock) as a named pipe, a link to another of the player's files and a folder: each start
loads, plays a level over MCP, saves it at the quit and quits on SIGTERM, and the link's
target keeps what it held. A lock file the player can't open makes the copy save nothing and
say so; a settings.ini of garbage is set aside and named; the game's own pictures that are
there and refused are named once each. Skipped (77) without a display."""
import concurrent.futures
import ctypes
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
if not os.environ.get("DISPLAY"):
    print("no display: the window is not tried")
    sys.exit(77)

PLAIN = "it isn't a plain file"
BIG = "it's bigger than"
SETTINGS = "# Orbalune settings\nlayoutVersion=1\nuiScale=1.25\n"
LAYOUT = "[Window][Kept by the player]\nPos=123,45\nSize=300,200\nCollapsed=0\n\n"


def put_fifo(path):
    os.mkfifo(path)


def put_zero_link(path):
    os.symlink("/dev/zero", path)


def put_big(path):
    # Sparse: 100 MB that take next to no room on the disk.
    with open(path, "wb") as f:
        f.truncate(100 * 1024 * 1024)


def put_folder(path):
    os.mkdir(path)
    with open(os.path.join(path, "inside.txt"), "w") as f:
        f.write("the player's own\n")


# (what, how to put it, the words after "<file> can't be read: ", what the entry must still be)
PUTS = [
    ("a named pipe", put_fifo, PLAIN, stat.S_ISFIFO),
    ("a link to /dev/zero", put_zero_link, PLAIN, stat.S_ISLNK),
    ("a 100 MB file", put_big, BIG, stat.S_ISREG),
    ("a folder", put_folder, PLAIN, stat.S_ISDIR),
]
FILES = ["settings.ini", "game.json", "layout.ini"]


def start(home, stderr_path, preexec_fn=None):
    """The game on the user folders under the home, its standard error kept in a file and
    what it puts on screen (QZ_NOTICES) there too."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_STATE_HOME=os.path.join(home, "state"), SDL_AUDIODRIVER="dummy", QZ_NOTICES="1",
               # The graphics and desktop-bus libraries keep a few blocks to the end.
               ASAN_OPTIONS="detect_leaks=0")
    env.pop("VESK_RENDERER", None)
    return subprocess.Popen([game], env=env, cwd=home, stderr=open(stderr_path, "w"), stdout=subprocess.DEVNULL,
                            preexec_fn=preexec_fn)


def quit_on_sigterm(process, row, failures):
    """SIGTERM, as a desktop closes a program: it must end cleanly (it is killed if it doesn't)."""
    try:
        process.send_signal(signal.SIGTERM)
        code = process.wait(timeout=120)
        if code != 0:
            failures.append(f"{row}: exit code {code}")
    except subprocess.TimeoutExpired:
        failures.append(f"{row}: didn't quit on SIGTERM")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def run_row(name, what, put, words, kind):
    failures = []
    with tempfile.TemporaryDirectory() as home:
        user = os.path.join(home, "data", "Rudarera")
        autosave = os.path.join(home, "state", "Rudarera", "Autosave")
        os.makedirs(user)
        os.makedirs(autosave)
        places = {"settings.ini": user, "layout.ini": user, "game.json": autosave}
        # The player's own files, then the hostile entry in place of one of them.
        for file, text in (("settings.ini", SETTINGS), ("layout.ini", LAYOUT)):
            if file != name:
                with open(os.path.join(user, file), "w") as f:
                    f.write(text)
        hostile = os.path.join(places[name], name)
        put(hostile)
        stderr_path = os.path.join(home, "stderr.txt")
        process = start(home, stderr_path)
        row = f"{name} as {what}"
        try:
            log = os.path.join(user, "startup.log")
            deadline = time.monotonic() + 300
            while time.monotonic() < deadline and process.poll() is None:
                if os.path.exists(log) and "in all" in open(log).read():
                    break
                time.sleep(0.2)
            else:
                failures.append(f"{row}: loading never finished (exit code {process.poll()})")
        finally:
            quit_on_sigterm(process, row, failures)
        said = open(stderr_path, errors="replace").read()
        sentence = f"{name} can't be read: {words}"
        if sentence not in said:
            failures.append(f"{row}: no sentence {sentence!r}; standard error ends:\n{said[-1500:]}")
        # The hostile entry is still there (or moved aside beside it), of the same kind.
        kept = [p for p in (hostile, hostile + ".bad") if os.path.lexists(p) and kind(os.lstat(p).st_mode)]
        if not kept:
            failures.append(f"{row}: the entry put there is gone")
        if name == "layout.ini" or not os.path.exists(os.path.join(user, "layout.ini")):
            pass
        elif "[Window][Kept by the player]" not in open(os.path.join(user, "layout.ini")).read():
            failures.append(f"{row}: the player's layout.ini lost its window")
        settings = os.path.join(user, "settings.ini")
        if name != "settings.ini" and "uiScale=1.25" not in open(settings).read():
            failures.append(f"{row}: the player's settings.ini lost its uiScale")
    return failures


TOKEN = "0123456789abcdef" * 3
NOTES = "the player's own notes, beside the user folder\n"
SAVES_NOTHING = "This copy of the game saves nothing: "


def put_notes_link(path):
    """A link to a file of the player's own beside the user folder: it must keep its text."""
    os.symlink(os.path.join(os.path.dirname(os.path.dirname(path)), "notes.txt"), path)


def put_locked(path):
    with open(path, "w") as f:
        f.write("")
    os.chmod(path, 0)


def put_garbage(path):
    with open(path, "wb") as f:
        f.write(bytes((i * 97 + 13) % 256 for i in range(4096)))


def without_owner_override():
    """As root a file's modes are no bar: the copy started here loses the powers to pass over
    them, so that a file it may not open is one to it as to a player."""
    if os.geteuid() != 0:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    for capability in (1, 2, 3):  # dac_override, dac_read_search, fowner
        libc.prctl(24, capability, 0, 0, 0)  # PR_CAPBSET_DROP


# The names the game writes, in the user folder or the autosave folder.
WRITTEN = ["startup.log", "vulkan.log", "settings.ini.tmp", "layout.ini.tmp", "game.json.tmp", "layout.ini",
           "running.lock"]
WRITTEN_PUTS = [("a named pipe", put_fifo), ("a link to the player's notes", put_notes_link),
                ("a folder", put_folder)]
# (name, what, how to put it, a sentence that must be on standard error, whether the copy saves)
def lock_refusal(why):
    return (SAVES_NOTHING + "it can't tell whether another copy is running with this user folder (running.lock "
            f"can't be opened: {why}).")


WRITTEN_ROWS = [(name, what, put, lock_refusal(PLAIN) if name == "running.lock" else None, name != "running.lock")
                for name in WRITTEN for (what, put) in WRITTEN_PUTS]
WRITTEN_ROWS += [
    ("running.lock", "a file the player can't open", put_locked, lock_refusal("permission denied"), False),
    ("settings.ini", "binary garbage", put_garbage,
     "settings.ini can't be read: it holds NUL bytes, which no settings file does (it is kept as settings.ini.bad)",
     True),
]


def run_written_row(name, what, put, sentence, saves):
    """Starts the game with the entry under a name it writes, plays a level over MCP and quits."""
    failures = []
    row = f"{name} as {what}"
    with tempfile.TemporaryDirectory() as home:
        user = os.path.join(home, "data", "Rudarera")
        autosave = os.path.join(home, "state", "Rudarera", "Autosave")
        os.makedirs(user)
        os.makedirs(autosave)
        notes = os.path.join(home, "data", "notes.txt")
        with open(notes, "w") as f:
            f.write(NOTES)
        port = game_mcp.free_port()
        settings = os.path.join(user, "settings.ini")
        if name != "settings.ini":
            with open(settings, "w") as f:
                f.write(SETTINGS + f"aiAccess=2\naiPort={port}\naiToken={TOKEN}\n")
        if name != "layout.ini":
            with open(os.path.join(user, "layout.ini"), "w") as f:
                f.write(LAYOUT)
        hostile = os.path.join(autosave if name.startswith("game.json") else user, name)
        put(hostile)
        stderr_path = os.path.join(home, "stderr.txt")
        process = start(home, stderr_path, without_owner_override if put is put_locked else None)
        saved = os.path.join(autosave, "game.json")
        log = os.path.join(user, "startup.log")

        def started():
            if process.poll() is not None:
                return True
            try:
                return not game_mcp.call(port, TOKEN, "game_start", {"level": 1})["isError"]
            except OSError:
                return False

        try:
            # A settings.ini of garbage holds no port: that row is seen loaded by its log.
            if name == "settings.ini":
                game_mcp.wait_for(failures, f"{row}: loaded",
                                  lambda: os.path.exists(log) and "in all" in open(log).read(), 300)
            elif game_mcp.wait_for(failures, f"{row}: loaded and a level started", started, 300):
                game_mcp.call(port, TOKEN, "game_speed", {"speed": "1"})
                time.sleep(1)
        finally:
            quit_on_sigterm(process, row, failures)
            if os.path.lexists(hostile) and not os.path.islink(hostile):
                os.chmod(hostile, 0o700)
        said = open(stderr_path, errors="replace").read()
        if sentence is not None and sentence not in said:
            failures.append(f"{row}: no sentence {sentence!r}; standard error ends:\n{said[-1500:]}")
        if open(notes).read() != NOTES:
            failures.append(f"{row}: the link's target was written over")
        if name == "settings.ini":
            if not os.path.isfile(settings + ".bad"):
                failures.append(f"{row}: not kept as settings.ini.bad")
            elif open(settings + ".bad", "rb").read() != bytes((i * 97 + 13) % 256 for i in range(4096)):
                failures.append(f"{row}: settings.ini.bad isn't what was there")
            if not os.path.isfile(settings):
                failures.append(f"{row}: settings.ini wasn't saved afresh")
        elif saves and not os.path.isfile(saved):
            failures.append(f"{row}: the level in play wasn't saved at the quit")
        elif not saves and os.path.lexists(saved):
            failures.append(f"{row}: a copy that can't be sure it is alone saved")
        if saves and name != "settings.ini" and "uiScale=1.25" not in open(settings).read():
            failures.append(f"{row}: the player's settings.ini lost its uiScale")
        leftovers = [f for folder in (user, autosave) for f in os.listdir(folder)
                     if f.endswith(".tmp") and not os.path.isdir(os.path.join(folder, f))]
        if leftovers:
            failures.append(f"{row}: temporary files left: {leftovers}")
    return failures


def content_with_refused_pictures(home):
    """The game's content as a folder of links beside the home, but for two pictures of the
    title that are there and can't be used: one no PNG at all, one cut short."""
    source = os.path.join(os.path.dirname(game), "..", "..", "assets")
    assets = os.path.join(home, "assets")
    os.makedirs(os.path.join(assets, "sprites", "front"))
    for folder, skip in (("", "sprites"), ("sprites", "front"), (os.path.join("sprites", "front"), None)):
        for entry in os.listdir(os.path.join(source, folder)):
            if entry != skip:
                os.symlink(os.path.realpath(os.path.join(source, folder, entry)), os.path.join(assets, folder, entry))
    front = os.path.join(assets, "sprites", "front")
    os.remove(os.path.join(front, "title.png"))
    with open(os.path.join(front, "title.png"), "w") as f:
        f.write("not a picture at all")
    with open(os.path.realpath(os.path.join(source, "sprites", "front", "button.png")), "rb") as f:
        cut = f.read()[:100]
    os.remove(os.path.join(front, "button.png"))
    with open(os.path.join(front, "button.png"), "wb") as f:
        f.write(cut)


def run_refused_pictures():
    """The game's own pictures that are refused are each named once on standard error, and
    the title still shows."""
    failures = []
    row = "refused pictures"
    with tempfile.TemporaryDirectory() as home:
        content_with_refused_pictures(home)
        stderr_path = os.path.join(home, "stderr.txt")
        process = start(home, stderr_path)
        try:
            log = os.path.join(home, "data", "Rudarera", "startup.log")
            game_mcp.wait_for(failures, f"{row}: loaded",
                              lambda: os.path.exists(log) and "in all" in open(log).read(), 300)
            game_mcp.wait_for(failures, f"{row}: the title's pictures looked at",
                              lambda: "orbalune: button.png" in open(stderr_path).read(), 60)
        finally:
            quit_on_sigterm(process, row, failures)
        said = open(stderr_path, errors="replace").read().splitlines()
        for picture in ("title.png", "button.png"):
            named = [line for line in said if line.startswith(f"orbalune: {picture}: ")]
            if len(named) != 1:
                failures.append(f"{row}: {picture} named {len(named)} times on standard error")
    return failures


rows = [(name, what, put, words, kind) for name in FILES for (what, put, words, kind) in PUTS]
failures = run_refused_pictures()
# A few starts at once: each is a whole game on the software renderer.
with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
    for result in pool.map(lambda r: run_row(*r), rows):
        failures += result
    for result in pool.map(lambda r: run_written_row(*r), WRITTEN_ROWS):
        failures += result
rows += WRITTEN_ROWS + [("refused pictures",)]

for failure in failures:
    print("FAIL:", failure)
print(f"{len(rows) - len({f.split(':')[0] for f in failures})} passed, "
      f"{len({f.split(':')[0] for f in failures})} failed")
sys.exit(1 if failures else 0)
