"""Colouring the logic boards from an intended solution.

A tap on a glorbit moves it one step along the level's colour cycle, and with it the
nearest glorbit in each of the four directions (left, right, up, down), the walk wrapping
round the board's edges and stepping over holes and bombs. Taps add up modulo the cycle's
length, so a board that the taps t turn into one colour u starts as u - A t, where A
holds what each tap does. The generator picks t and u and writes that start; the level's
move limit then leaves a margin over the taps of t.
"""

COLUMNS = 7
ROWS = 9
DIRECTIONS = ((-1, 0), (1, 0), (0, -1), (0, 1))


def colour_cells(cells):
    """The cells holding a glorbit that taps change (not bombs, not holes), row by row."""
    out = []
    for y in range(ROWS):
        for x in range(COLUMNS):
            cell = cells[y][x]
            if cell is not None and cell["piece"] != 7:
                out.append((x, y))
    return out


def tap_effect(cells, x, y):
    """How many steps a tap at (x, y) moves each cell: {(x, y): steps}."""
    targets = set(colour_cells(cells))
    effect = {(x, y): 1}
    for dx, dy in DIRECTIONS:
        cx, cy = x, y
        for _ in range(64):
            cx, cy = (cx + dx) % COLUMNS, (cy + dy) % ROWS
            if (cx, cy) in targets:
                effect[(cx, cy)] = effect.get((cx, cy), 0) + 1
                break
    return effect


def colour_board(cells, cycle, taps, final, rng):
    """Colours every glorbit of the mask so that the taps (a list of cells, repeats
    allowed) end with every glorbit at the cycle's value final (0 for the lowest colour).
    Returns the start values by cell; None when the start would already be one colour."""
    values = {cell: final for cell in colour_cells(cells)}
    for (x, y) in taps:
        for cell, steps in tap_effect(cells, x, y).items():
            values[cell] = (values[cell] - steps) % cycle
    if len(set(values.values())) < 2:
        return None
    return values


def pick_taps(cells, count, cycle, rng):
    """count taps on distinct glorbits, or twice on one when the cycle allows it, in the
    order the generator's random numbers pick them."""
    choices = colour_cells(cells)
    taps = []
    while len(taps) < count:
        cell = choices[rng.below(len(choices))]
        if taps.count(cell) + 1 < cycle:
            taps.append(cell)
    return taps
