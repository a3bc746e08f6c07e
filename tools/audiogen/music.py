"""The game's music: short pieces in a few keys and tempos, each made of a pad, a bass
and an arpeggio over a chord progression. Pieces that loop wrap their tails to the start,
so the loop has no seam."""
from synth import RATE, envelope, gain, mix, normalise, note, tone

# Chord qualities as intervals above the root.
MAJOR = (0, 4, 7)
MINOR = (0, 3, 7)
SUS = (0, 5, 7)


def piece(bpm, chords, beats_per_chord=4, arp_pattern=(0, 1, 2, 1), lead=None, loop=True, bass_octave=36,
          pad_octave=60):
    beat = 60.0 / bpm
    bar = beat * beats_per_chord
    length = int(round(bar * len(chords) * RATE))
    out = [0.0] * length
    tail = int(2 * RATE)
    buffer = [0.0] * (length + tail)

    def add(samples, start):
        offset = int(start * RATE)
        for i, value in enumerate(samples):
            buffer[offset + i] += value

    for index, (root, quality) in enumerate(chords):
        start = index * bar
        for interval in quality:
            add(gain(envelope(tone(note(pad_octave + root + interval), bar, "triangle", vibrato=0.002), bar * 0.3,
                              bar * 0.3), 0.12), start)
        add(gain(envelope(tone(note(bass_octave + root), bar * 0.9), 0.01, 0.2, decay=1.2), 0.35), start)
        steps = beats_per_chord * 2
        for step in range(steps):
            interval = quality[arp_pattern[step % len(arp_pattern)]]
            add(gain(envelope(tone(note(pad_octave + 12 + root + interval), beat * 0.6, "saw"), 0.003, beat * 0.4,
                              decay=5), 0.1), start + step * beat / 2)
    if lead:
        for start_beat, midi, beats in lead:
            add(gain(envelope(tone(note(midi), beats * beat, "sine", vibrato=0.004), 0.02, beats * beat * 0.5), 0.25),
                start_beat * beat)
    for i in range(length):
        out[i] = buffer[i]
    for i in range(length, length + tail):
        if loop:
            out[i - length] += buffer[i]
    if not loop:
        out.extend(envelope(buffer[length:length + int(RATE)], 0.001, 0.9))
    return normalise(out, 0.6)


PIECES = {
    "theme_intro": lambda: piece(96, [(0, MAJOR), (7, SUS)], lead=[(0, 76, 2), (2, 79, 2), (4, 83, 4)], loop=False),
    "theme_loop": lambda: piece(96, [(0, MAJOR), (9, MINOR), (5, MAJOR), (7, MAJOR)],
                                lead=[(0, 76, 2), (2, 79, 2), (4, 81, 4), (8, 79, 4), (12, 77, 2), (14, 76, 2)]),
    "menu": lambda: piece(84, [(2, MINOR), (10, MAJOR), (5, MAJOR), (0, MAJOR)], arp_pattern=(0, 2, 1, 2)),
    "game1": lambda: piece(112, [(7, MAJOR), (4, MINOR), (0, MAJOR), (2, SUS), (7, MAJOR), (11, MINOR), (0, MAJOR),
                                 (2, MAJOR)], arp_pattern=(0, 1, 2, 0, 2, 1)),
    "game2": lambda: piece(104, [(9, MINOR), (5, MAJOR), (0, MAJOR), (7, MAJOR), (9, MINOR), (2, MINOR), (4, MAJOR),
                                 (4, SUS)], arp_pattern=(0, 2, 1, 2, 0, 1, 2, 1)),
    "gameover": lambda: piece(72, [(5, MAJOR), (0, MAJOR)], lead=[(0, 72, 4), (4, 67, 4)]),
    "friends": lambda: piece(100, [(5, MAJOR), (7, MAJOR), (4, MINOR), (9, MINOR)], arp_pattern=(2, 1, 0, 1)),
}

# The music list: the theme on the title screen, a piece for each of the game's scenes,
# and the game pieces as the radio's tracks.
TITLES = {
    "theme_intro": "Orbalune (opening)",
    "theme_loop": "Orbalune",
    "menu": "Map of the Moons",
    "game1": "Glorbit Lines",
    "game2": "Rocks and Glass",
    "gameover": "One More Go",
    "friends": "Friends Far Away",
}
