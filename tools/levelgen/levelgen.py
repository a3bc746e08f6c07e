#!/usr/bin/env python3
"""Writes the level pack from the shapes (styles.py) and the level table (table.py).

    levelgen.py [OUTPUT]      (default: data/levels/original.json beside this tool)

The output depends on nothing but these files: the same sources always give the same
bytes, so the committed pack can be checked by running this again and comparing.
"""
import argparse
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


# Targets ------------------------------------------------------------------------------

# What a level asks is measured against the bot's play (qz-headless check-levels on packs
# of test levels with targets out of reach): the points a move earns on each shape with
# five and with six colours refilling it (the worse of three games; four colours give
# about two and a half times the five-colour points), and the ticks a move takes at the
# bot's unhurried pace (thinking, drawing, settling).
SCORE_RATE = {
    "open": (775, 234), "narrow": (326, 200), "pillars": (267, 138), "arch": (375, 181),
    "cup": (1000, 387), "octagon": (790, 252), "bridge": (1000, 373), "dots": (710, 210),
    "hourglass": (350, 215), "tee": (218, 127), "split": (134, 95), "keyhole": (440, 212),
    "first_swap": (700, 250), "first_line": (700, 250), "first_blast": (700, 250),
    "first_triple": (700, 250),
}
TICKS_PER_MOVE = {4: 180, 5: 140, 6: 110}
# Long cascades earn their points slowly: against the clock no shape counts for more
# than these points a move.
TIMED_RATE_CAP = {4: 1100, 5: 450, 6: 250}


def score_rate(style, colours):
    five, six = SCORE_RATE.get(style, (400, 200))
    return {4: 2.5 * five, 5: five, 6: six}[colours]


def collect_rate(style, colours):
    """Glorbits of one wanted colour a move collects: only the wanted colours score in
    a collecting level, so this follows the shape's points spread over its colours."""
    return score_rate(style, colours) / (35.0 * colours)


# The moves the bot typically needs with five colours to break every rock of a shape, or
# to bring every bomb of a shape down; twice as many with six colours, fewer with four.
EFFORT = {
    "first_rocks": 3, "rock_floor": 3, "rock_bed": 5, "rock_cross": 2, "rock_corners": 6,
    "rock_scatter": 6, "rock_pillars": 6, "rock_crown": 3, "rock_cup": 3,
    "first_bomb": 3, "bomb_middle": 4, "bomb_pair": 5, "bomb_three": 8, "bomb_high": 3,
    "bomb_steps": 6, "bomb_tee": 10, "bomb_rocks": 7,
}
EFFORT_BY_COLOURS = {4: 0.7, 5: 1.0, 6: 2.0}


def difficulty(number):
    """0 for the first level to 1 for the last, rising inside each chapter too."""
    overall = (number - 1) / (LEVELS - 1)
    within = ((number - 1) % table.CHAPTER) / (table.CHAPTER - 1)
    return 0.75 * overall + 0.25 * within


def colours_for(number, kind):
    """Four colours while the player learns, then five, then six for the kinds whose
    targets follow the colours (score, time, collecting); rocks and bombs keep to five."""
    if number <= 12:
        return 4
    if kind in ("rocks", "rocks_score", "bombs", "bombs_collect"):
        return 5 if number > 40 or number % 3 else 4
    if number <= 60:
        return 5 if number % 3 else 4
    if number <= 150:
        return 6 if number % 3 == 0 else 5
    return 5 if number % 4 == 0 else 6


def moves_for(e):
    return 20 - int(round(6 * e))


def seconds_for(e):
    return 70 - 5 * int(round(4 * e))


def share(e):
    """The part of the bot's typical play a level asks for: a quarter at first, up to
    two thirds at the end (the bot looks ahead into the refill; players don't)."""
    return 0.25 + 0.4 * e


def slack(e):
    """Moves given over the bot's typical need: two and a half times at first, down to 1.2."""
    return 2.5 - 1.3 * e


# How far the bot's winning move carries its score past a score target, in moves' worth of
# points (the level's rate), measured over the pack with qz-headless check-levels: a little
# under its median and its best tenth, so that after rounding to 50 about half of its wins
# earn the second star and one in twenty to one in ten the third. Swaps levels go by the
# score levels' numbers.
OVERSHOOT = {"score": (0.08, 0.3), "timed": (0.12, 0.26), "rocks_score": (1.0, 3.0)}


def score_stars(target, rate, kind):
    """A score level is won the moment its target falls, so its stars reward the move
    that passes it: the second a finish bigger than the bot's usual one, the third a finish
    (a long line, a blast or a cascade) as big as its best tenth."""
    two, three = OVERSHOOT.get(kind, OVERSHOOT["score"])
    second = target + round_to(two * rate, 50)
    third = max(target + round_to(three * rate, 50), second + 50)
    return [target, second, third]


def collect_stars(total):
    """Collected glorbits score 20 in a line and 10 in a run: the stars ask for lines."""
    return [12 * total, 16 * total, 20 * total]


def extra_stars(base, rate):
    """Rocks pay 100 each whatever happens; the stars ask for points on top, worth one
    typical move for the second star and three for the third."""
    return [base, base + round_to(rate, 50), base + round_to(3 * rate, 50)]


MAX_COLLECT = 60


def collect_targets(number, total, colours, wanted):
    """total glorbits to collect, spread over wanted colours taken in turn from the level's."""
    rudarera = [0] * colours + [None] * (COLOURS - colours)
    first = number % colours
    each = max(3, int(math.ceil(total / wanted)))
    if each > 20:
        # Round numbers, and no more than a player can keep count of.
        each = min(MAX_COLLECT, round_to(each, 5))
    for k in range(wanted):
        rudarera[(first + k) % colours] = each
    return rudarera


def targets(number, kind, style, cells):
    """(score, seconds, moves, rudarera, stars) for a level of this kind."""
    e = difficulty(number)
    colours = colours_for(number, kind)
    rate = score_rate(style, colours)
    rudarera = [0] * colours + [None] * (COLOURS - colours)
    rocks = count(cells, lambda c: c["rock"])
    score = seconds = moves = 0
    if kind == "swaps":
        moves = 15
        score = 3000
        stars = score_stars(score, rate, kind)
    elif kind == "score":
        moves = moves_for(e)
        score = round_to(moves * rate * share(e), 50)
        stars = score_stars(score, rate, kind)
    elif kind == "timed":
        seconds = seconds_for(e)
        rate = min(rate, TIMED_RATE_CAP[colours])
        # The clock tightens faster than the moves do: late levels ask for a quicker hand.
        score = round_to(seconds * 30 / TICKS_PER_MOVE[colours] * rate * share(e) * (1 + 0.5 * e), 50)
        stars = score_stars(score, rate, kind)
    elif kind in ("collect", "collect_timed"):
        wanted = 1 if e < 0.3 else 2 if e < 0.65 else 3
        if kind == "collect":
            moves = moves_for(e)
            budget = moves
        else:
            seconds = seconds_for(e)
            budget = seconds * 30 / TICKS_PER_MOVE[colours]
        total = budget * collect_rate(style, colours) * wanted * (share(e) + 0.2)
        rudarera = collect_targets(number, total, colours, wanted)
        stars = collect_stars(sum(t for t in rudarera if t))
    else:
        effort = EFFORT[style] * EFFORT_BY_COLOURS[colours]
        moves = int(math.ceil(effort * slack(e))) + 2
        stars = extra_stars(100 * rocks, rate)
        if kind == "rocks_score":
            score = round_to(100 * rocks + moves * rate * share(e) * 0.5, 50)
            stars = score_stars(score, rate, kind)
        elif kind == "bombs_collect":
            # The bombs come first: the glorbits to collect fit in the moves they need.
            total = effort * collect_rate("open", colours) * (0.3 + share(e))
            rudarera = collect_targets(number, total, colours, 1)
            stars = collect_stars(sum(t for t in rudarera if t))
        elif kind not in ("rocks", "bombs"):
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
        seconds = 8 + 4 * len(taps)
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
            score, seconds, moves, rudarera, stars = targets(number, kind, style, cells)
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
            "map": map_spot(chapter, step),
            "style": style_id,
        })
    assert len(levels) == LEVELS, len(levels)
    return {"styles": style_list, "levels": levels}


# The level map is a picture 2000 units wide and 4080 tall, y growing downward. The path
# starts at the bottom and winds upward: each chapter is one row, walked left to right and
# then right to left, with a gentle wave so that neighbouring badges don't line up.
MAP_WIDTH, MAP_HEIGHT = 2000, 4080
MAP_MARGIN_X, MAP_BOTTOM = 150, 160
WAVE = [0, 30, 50, 30, 0, -30, -50, -30]


def map_spot(chapter, step):
    """Where a level's badge stands on the map, in map units."""
    rows = (LEVELS + table.CHAPTER - 1) // table.CHAPTER
    row_height = (MAP_HEIGHT - 2 * MAP_BOTTOM) // rows
    column = step if chapter % 2 == 0 else table.CHAPTER - 1 - step
    gap = (MAP_WIDTH - 2 * MAP_MARGIN_X) // (table.CHAPTER - 1)
    x = MAP_MARGIN_X + column * gap
    y = MAP_HEIGHT - MAP_BOTTOM - chapter * row_height + WAVE[column % len(WAVE)]
    return [x, y]


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "data", "levels", "original.json")
    parser = argparse.ArgumentParser(prog="levelgen.py", description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default=default,
                        help="where the pack is written (default: data/levels/original.json)")
    path = parser.parse_args(argv[1:]).output
    text = jsonout.to_text(build())
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
