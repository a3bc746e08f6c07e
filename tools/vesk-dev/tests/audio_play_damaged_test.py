#!/usr/bin/env python3
"""vesk-dev audio play on damaged Ogg Vorbis files (inputs that crashed the game's old
decoder, and a chain of more streams than music may have): each ends by itself with a
message naming the file and exit code 1, never a signal."""
import glob
import os
import subprocess
import sys


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    files = sorted(glob.glob(os.path.join(corpus, "old-decoder-crash-*.ogg"))) + [os.path.join(corpus, "many-streams.ogg")]
    if not files:
        print("no damaged files in " + corpus)
        return 1
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    failures = 0
    for path in files:
        name = os.path.basename(path)
        run = subprocess.run([tool, "audio", "play", path], env=env, capture_output=True, text=True, timeout=120)
        said = run.stderr.strip()
        if run.returncode != 1 or not said.startswith("vesk-dev: " + name + ": "):
            print(f"{name}: exit {run.returncode}, said {said!r}")
            failures += 1
        else:
            print(f"{name}: {said}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
