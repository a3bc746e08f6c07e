#!/usr/bin/env python3
"""Writes the level pack from the shapes (styles.py) and the level table (table.py).

    levelgen.py [OUTPUT]      (default: data/levels/original.json beside this tool)

The output depends on nothing but these files: the same sources always give the same
bytes, so the committed pack can be checked by running this again and comparing.
"""
import math
import os
import sys
import zlib

sys.dont_write_bytecode = True  # leave no caches in the source tree

import jsonout  # noqa: E402
import logic  # noqa: E402
import styles  # noqa: E402
import table  # noqa: E402

LEVELS = 234
COLOURS = 6


class Random:
    """A 64-bit linear congruential generator: the pack's only source of chance."""

    def __init__(self, seed):
        self.state = (seed * 6364136223846793005 + 1442695040888963407) % (1 << 64)

    def below(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.state >> 33) % n


def round_to(value, step):
    return int(step * max(1, round(value / step)))


# Shapes -------------------------------------------------------------------------------

def fill_stars(cells, seed):
    """Colours the "*" glorbits of a normal shape with colours 1 to 4, bottom row first,
    so that no three of them stand in a row or a column of one colour."""
    rng = Random(seed)
    colour = {}
    for y in range(styles.ROWS - 1, -1, -1):
        for x in range(styles.COLUMNS):
            cell = cells[y][x]
            if cell is None or not cell["star"]:
                continue
            while True:
                c = 1 + rng.below(4)
                left = [colour.get((x - 1, y)), colour.get((x - 2, y))]
                below = [colour.get((x, y + 1)), colour.get((x, y + 2))]
                if left != [c, c] and below != [c, c]:
                    break
            colour[(x, y)] = c
            cell["piece"] = c


def shape_json(cells):
    rows = []
    for row in cells:
        out = []
        for cell in row:
            if cell is None:
                out.append(None)
                continue
            obj = {}
            if cell["piece"] == 7:
                obj["piece"] = "bomb"
            elif cell["piece"]:
                obj["piece"] = cell["piece"]
            if cell["rock"]:
                obj["rock"] = True
            if cell["hint"]:
                obj["hint"] = True
            if cell["locked"]:
                obj["locked"] = True
            out.append(obj)
        rows.append(out)
    return rows


def count(cells, test):
    return sum(1 for row in cells for cell in row if cell is not None and test(cell))


def pieces_under_bombs(cells):
    return count(cells, lambda c: c["star"])


# Targets ------------------------------------------------------------------------------

# Points a move earns on average with this many colours refilling, from the bot's play.
RATE = {4: 120, 5: 85, 6: 65}
# Ticks a move takes at an unhurried pace (the bot's pace): thinking, drawing, settling.
TICKS_PER_MOVE = 75


def difficulty(number):
    """0 for the first level to 1 for the last, rising inside each chapter too."""
    overall = (number - 1) / (LEVELS - 1)
    within = ((number - 1) % table.CHAPTER) / (table.CHAPTER - 1)
    return 0.75 * overall + 0.25 * within


def colours_for(number, kind):
    if number <= 12:
        return 4
    if number <= 60:
        return 5 if number % 3 else 4
    if number <= 150:
        return 6 if number % 3 == 0 else 5
    return 5 if number % 4 == 0 else 6


def moves_for(e):
    return 20 - int(round(6 * e))


def seconds_for(e):
    return 70 - 5 * int(round(4 * e))


def squeeze(e):
    """How much of the average play a level asks for."""
    return 0.45 + 0.4 * e


def score_stars(target):
    return [target, target + 100, target + 250]


def estimate_stars(estimate):
    return [round_to(estimate * 0.6, 50), round_to(estimate, 50), round_to(estimate * 1.4, 50)]


def collect_targets(number, total, colours, wanted):
    """total glorbits to collect, spread over wanted colours taken in turn from the level's."""
    rudarera = [0] * colours + [None] * (COLOURS - colours)
    first = number % colours
    share = max(3, int(math.ceil(total / wanted)))
    for k in range(wanted):
        rudarera[(first + k) % colours] = share
    return rudarera


def targets(number, kind, cells):
    """(score, seconds, moves, rudarera, stars) for a level of this kind."""
    e = difficulty(number)
    colours = colours_for(number, kind)
    rate = RATE[colours]
    rudarera = [0] * colours + [None] * (COLOURS - colours)
    rocks = count(cells, lambda c: c["rock"])
    score = seconds = moves = 0
    if kind == "swaps":
        moves = 15
        score = 150
        stars = score_stars(score)
    elif kind == "score":
        moves = moves_for(e)
        score = round_to(moves * rate * squeeze(e), 50)
        stars = score_stars(score)
    elif kind == "timed":
        seconds = seconds_for(e)
        score = round_to(seconds * 30 / TICKS_PER_MOVE * rate * squeeze(e), 50)
        stars = score_stars(score)
    elif kind in ("collect", "collect_timed"):
        wanted = 1 if e < 0.3 else 2 if e < 0.65 else 3
        if kind == "collect":
            moves = moves_for(e)
            budget = moves
        else:
            seconds = seconds_for(e)
            budget = seconds * 30 / TICKS_PER_MOVE
        total = budget * 3.0 * squeeze(e)
        rudarera = collect_targets(number, total, colours, wanted)
        stars = estimate_stars(20 * sum(t for t in rudarera if t))
    elif kind in ("rocks", "rocks_score"):
        moves = int(math.ceil(rocks * (1.0 - 0.35 * e))) + 8 - int(round(3 * e))
        estimate = 100 * rocks + moves * rate * 0.5
        if kind == "rocks_score":
            score = round_to(100 * rocks + moves * rate * 0.3 * squeeze(e), 50)
            stars = score_stars(score)
        else:
            stars = estimate_stars(estimate)
    elif kind in ("bombs", "bombs_collect"):
        under = pieces_under_bombs(cells)
        moves = int(math.ceil(under * (1.2 - 0.4 * e))) + 6
        estimate = 100 * rocks + under * 30 + moves * rate * 0.3
        if kind == "bombs_collect":
            rudarera = collect_targets(number, moves * 1.2 * squeeze(e), colours, 1)
            estimate = 20 * sum(t for t in rudarera if t) + 100 * rocks
        stars = estimate_stars(estimate)
    else:
        raise ValueError("no targets for %s" % kind)
    return score, seconds, moves, rudarera, stars


def logic_level(number, kind, cells):
    """Colours a logic board and returns (moves, seconds, stars)."""
    e = difficulty(number)
    cycle = 3 if kind == "logic4" else 2
    rng = Random(number)
    glorbits = len(logic.colour_cells(cells))
    taps_wanted = min(glorbits - 1, 2 + int(round(6 * e)))
    while True:
        taps = logic.pick_taps(cells, taps_wanted, cycle, rng)
        final = rng.below(cycle)
        values = logic.colour_board(cells, cycle, taps, final, rng)
        if values is not None:
            break
    for (x, y), value in values.items():
        cells[y][x]["piece"] = 2 + value
    moves = len(taps) + max(1, int(round(5 - 4 * e)))
    seconds = 0
    if e > 0.55:
        seconds = 10 + 6 * len(taps)
    rocks = count(cells, lambda c: c["rock"])
    return moves, seconds, [100 * rocks] * 3


# The pack -----------------------------------------------------------------------------

def build():
    style_ids = {}
    style_list = []

    def add_style(name, cells):
        style_ids[name] = len(style_list) + 1
        style_list.append({"id": len(style_list) + 1, "rows": shape_json(cells)})

    shapes = {}
    for name, rows in styles.STYLES.items():
        cells = styles.parse(rows)
        fill_stars(cells, zlib.crc32(name.encode()))
        shapes[name] = cells
        add_style(name, cells)

    levels = []
    for index, (kind, style, glass) in enumerate(table.plan()):
        number = index + 1
        chapter = index // table.CHAPTER
        step = index % table.CHAPTER
        if kind in ("logic", "logic4"):
            cells = styles.parse(styles.LOGIC_MASKS[style])
            moves, seconds, stars = logic_level(number, kind, cells)
            add_style("%s for level %d" % (style, number), cells)
            style_id = len(style_list)
            level_type = kind
            score, rudarera = 0, [None] * COLOURS
        else:
            cells = shapes[style]
            score, seconds, moves, rudarera, stars = targets(number, kind, cells)
            style_id = style_ids[style]
            level_type = "shield" if glass else "normal"
        levels.append({
            "number": number,
            "id": "level%03d" % number,
            "type": level_type,
            "score": score,
            "seconds": seconds if seconds > 0 else None,
            "moves": moves if moves > 0 else None,
            "rudarera": rudarera,
            "stars": stars,
            "background": table.BACKGROUNDS[chapter],
            "map": [step if chapter % 2 == 0 else table.CHAPTER - 1 - step, chapter],
            "style": style_id,
        })
    assert len(levels) == LEVELS, len(levels)
    return {"styles": style_list, "levels": levels}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "data", "levels", "original.json")
    path = argv[1] if len(argv) > 1 else default
    text = jsonout.to_text(build())
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
