"""Small synthesiser for the game's sounds: oscillators, envelopes and noise over lists
of floats, standard library only. Every random draw comes from a generator seeded by the
caller, so the output is the same on every run."""
import math
import random
import struct
import wave

RATE = 22050


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*parts, at=None):
    """Adds the parts together; `at` gives each part's start in seconds."""
    starts = at or [0.0] * len(parts)
    length = max(int(s * RATE) + len(p) for p, s in zip(parts, starts))
    out = [0.0] * length
    for part, start in zip(parts, starts):
        offset = int(start * RATE)
        for i, value in enumerate(part):
            out[offset + i] += value
    return out


def gain(samples, amount):
    return [s * amount for s in samples]


def envelope(samples, attack=0.005, release=0.05, decay=0.0):
    """A linear attack and release, with an exponential decay (per second) in between."""
    n = len(samples)
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = []
    for i, s in enumerate(samples):
        level = min(1.0, i / a, (n - i) / r)
        if decay:
            level *= math.exp(-decay * i / RATE)
        out.append(s * level)
    return out


def tone(freq, seconds, shape="sine", bend=0.0, vibrato=0.0):
    """An oscillator whose frequency moves by `bend` octaves over its length."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * 2 ** (bend * i / max(n, 1)) * (1 + vibrato * math.sin(2 * math.pi * 5.5 * t))
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        elif shape == "square":
            v = 0.6 if p < 0.5 else -0.6
        else:  # a soft saw: the first four harmonics
            v = sum(math.sin(2 * math.pi * p * k) / k for k in range(1, 5)) * 0.6
        out.append(v)
    return out


def noise(seconds, rng, low_pass=0.3):
    out = []
    y = 0.0
    for _ in range(int(seconds * RATE)):
        y += (rng.uniform(-1, 1) - y) * low_pass
        out.append(y)
    return out


def note(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def normalise(samples, peak=0.8):
    most = max((abs(s) for s in samples), default=0)
    return samples if most == 0 else [s * peak / most for s in samples]


def to_pcm16(samples):
    return b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)


def write_wav(path, samples, rate=RATE):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(to_pcm16(samples))


def seeded(name):
    """A generator seeded by a sound's name."""
    return random.Random(sum((i + 1) * ord(c) for i, c in enumerate(name)))
