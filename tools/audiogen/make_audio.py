"""Writes the game's sounds and music into data/audio: 16-bit WAV effects, Ogg Vorbis music
(through oggenc with a fixed stream serial number), "audio/manifest.json" and
"audio/music.json". Standard library and vorbis-tools only; the same files on every run.

    python3 tools/audiogen/make_audio.py [DATA_FOLDER]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

from effects import SOUNDS, render
from music import PIECES, TITLES
from synth import RATE, write_wav

HERE = os.path.dirname(os.path.abspath(__file__))


def write_json(path, value):
    with open(path, "w", encoding="utf-8") as out:
        json.dump(value, out, indent=2)
        out.write("\n")


def make_effects(data):
    folder = os.path.join(data, "audio", "sfx")
    os.makedirs(folder, exist_ok=True)
    assets = []
    for name, recipe, extra in SOUNDS:
        samples = render(name, recipe)
        write_wav(os.path.join(folder, name + ".wav"), samples)
        entry = {"id": name, "file": f"audio/sfx/{name}.wav", "spatial": False, "frames": len(samples),
                 "channels": 1, "sampleRate": RATE}
        entry.update(extra)
        assets.append(entry)
    write_json(os.path.join(data, "audio", "manifest.json"), {"assets": assets})


def make_music(data):
    folder = os.path.join(data, "audio", "music")
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, make in PIECES.items():
            wav = os.path.join(scratch, name + ".wav")
            write_wav(wav, make())
            subprocess.run(["oggenc", "--quiet", "--serial", "1", "--quality", "0", "--discard-comments",
                            "--output", os.path.join(folder, name + ".ogg"), wav], check=True)

    def track(name):
        return {"id": name, "file": f"audio/music/{name}.ogg", "title": TITLES[name]}

    write_json(os.path.join(data, "audio", "music.json"), {
        "theme": {"intro": track("theme_intro"), "loop": track("theme_loop")},
        "radio": {"name": "Orbalune Radio", "tracks": [track("game1"), track("game2"), track("menu")]},
        "scenes": {
            "menu": track("menu"),
            "game": [track("game1"), track("game2")],
            "gameover": track("gameover"),
            "friends": track("friends"),
        },
        "gainDb": -6,
        "gapSeconds": 1.2,
    })


def main():
    parser = argparse.ArgumentParser(prog="make_audio.py", description=__doc__.strip().splitlines()[0])
    parser.add_argument("data", nargs="?", default=os.path.join(HERE, "..", "..", "data"),
                        help="the content root the sounds are written into (default: data/)")
    data = parser.parse_args().data
    make_effects(data)
    make_music(data)


if __name__ == "__main__":
    main()
