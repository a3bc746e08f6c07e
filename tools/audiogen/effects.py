"""The game's sound effects: one recipe per sound id, and the manifest entry of each."""
from synth import envelope, gain, mix, noise, normalise, note, seeded, silence, tone


def click(rng):
    return envelope(tone(1800, 0.03, "triangle"), 0.001, 0.01, decay=90)


def confirm(rng):
    return mix(envelope(tone(note(84), 0.08), 0.002, 0.03), envelope(tone(note(91), 0.14), 0.002, 0.08, decay=12),
               at=[0, 0.07])


def error(rng):
    return envelope(tone(180, 0.2, "square", bend=-0.4), 0.005, 0.06)


def try_pick(rng):
    return envelope(tone(660, 0.12, bend=0.3), 0.002, 0.06, decay=20)


def glass(index):
    pentatonic = [79, 81, 84, 86, 88]

    def make(rng):
        base = note(pentatonic[index])
        partials = [gain(tone(base * k, 0.35), 1 / k) for k in (1, 2.76, 5.4)]
        return envelope(mix(*partials), 0.001, 0.1, decay=10)

    return make


def beeps(rng):
    beep = envelope(tone(1000, 0.06, "square"), 0.002, 0.01)
    return mix(beep, beep, beep, at=[0, 0.1, 0.2])


def swap(rng):
    return mix(gain(envelope(noise(0.22, rng, 0.15), 0.05, 0.1), 0.6), envelope(tone(300, 0.22, bend=1.2), 0.02, 0.08))


def explode(rng):
    thump = envelope(tone(70, 0.6, bend=-0.8), 0.002, 0.2, decay=6)
    burst = envelope(noise(0.6, rng, 0.5), 0.001, 0.3, decay=7)
    return mix(thump, gain(burst, 0.8))


def fall(freq):
    def make(rng):
        return envelope(tone(freq, 0.2, "triangle", bend=-0.7), 0.005, 0.08, decay=8)

    return make


def clang(rng):
    partials = [gain(tone(f, 0.45), a) for f, a in ((523, 1), (1187, 0.6), (1733, 0.5), (2489, 0.3))]
    return envelope(mix(*partials, gain(noise(0.02, rng, 0.8), 0.5)), 0.001, 0.15, decay=9)


def arpeggio(notes, step, length, shape="triangle", decay=6):
    parts = [envelope(tone(note(n), length, shape), 0.003, length * 0.6, decay=decay) for n in notes]
    return mix(*parts, at=[i * step for i in range(len(notes))])


def powerup(rng):
    return mix(arpeggio([60, 64, 67, 72, 76, 79], 0.05, 0.18), envelope(tone(400, 0.4, "sine", bend=1.5), 0.01, 0.1))


# The six combo cheers grow brighter and longer one after the other.
CHEERS = {
    "m_great": [72, 76, 79],
    "m_wow": [74, 79, 83],
    "m_fab": [76, 79, 84, 88],
    "m_fantastic": [72, 76, 79, 84, 88],
    "m_wonderful": [74, 78, 81, 86, 90],
    "m_amazing": [76, 80, 83, 88, 92, 95],
}


def cheer(notes):
    def make(rng):
        return mix(arpeggio(notes, 0.07, 0.3, "saw", decay=5), gain(arpeggio(notes[-1:], 0, 0.5, "sine", 3), 0.5),
                   at=[0, 0.07 * len(notes)])

    return make


def heart(rng):
    def thump(freq, amp):
        return gain(envelope(tone(freq, 0.25, bend=-0.6), 0.004, 0.12, decay=14), amp)

    return mix(thump(60, 1.0), thump(70, 0.6), at=[0, 0.24])


def fanfare(rng):
    return mix(arpeggio([67, 72, 76], 0.12, 0.3, "saw"), arpeggio([79], 0, 0.9, "saw", 2.5),
               arpeggio([72, 76], 0, 0.9, "triangle", 2.5), at=[0, 0.36, 0.36])


def highscore(rng):
    sparkle = arpeggio([84, 88, 91, 96, 91, 96, 100], 0.06, 0.2, "sine", 8)
    return mix(sparkle, gain(noise(0.6, rng, 0.9), 0.05))


def win(rng):
    return mix(arpeggio([60, 64, 67, 72], 0.1, 0.3, "saw"), arpeggio([76, 79, 84], 0, 0.8, "triangle", 3), at=[0, 0.4])


def fail(rng):
    return arpeggio([67, 63, 60], 0.22, 0.35, "triangle", 4)


# id, recipe, further manifest members
SOUNDS = [
    ("ui_click", click, {"category": "ui", "cooldownSeconds": 0.03, "priority": 80}),
    ("ui_confirm", confirm, {"category": "ui", "priority": 80}),
    ("ui_error", error, {"category": "ui", "priority": 80}),
    ("m_try", try_pick, {"cooldownSeconds": 0.02}),
    *[(f"m_glass{i + 1}", glass(i), {}) for i in range(5)],
    ("m_beeps", beeps, {"maxInstances": 2}),
    ("m_swap", swap, {}),
    ("m_explode", explode, {"maxInstances": 3, "priority": 60}),
    ("m_fall1", fall(520), {"defaultGainDb": -4}),
    ("m_fall2", fall(440), {"defaultGainDb": -4}),
    ("m_clang", clang, {}),
    ("m_powerup", powerup, {"priority": 60}),
    *[(name, cheer(notes), {"category": "voice", "maxInstances": 1, "priority": 70}) for name, notes in CHEERS.items()],
    ("m_heart", heart, {"maxInstances": 2, "defaultGainDb": -2}),
    ("m_rudarera", fanfare, {"category": "voice", "maxInstances": 1, "priority": 90}),
    ("m_highscore", highscore, {"maxInstances": 1, "priority": 90}),
    ("m_win", win, {"maxInstances": 1, "priority": 90}),
    ("m_fail", fail, {"maxInstances": 1, "priority": 90}),
]


def render(name, recipe):
    return normalise(recipe(seeded(name)) + silence(0.01), 0.7)
