"""The hand-drawn shapes of the level pack.

Each shape is 9 rows of 7 cells, top row first. A cell is one token:
  #   no cell (outside the board)
  .   an empty cell
and otherwise a combination of
  1-6 a starting glorbit of that colour
  *   a starting glorbit whose colour the generator picks (see fill_stars)
  b   a bomb
  r   a rock under the cell
  h   a hint (tutorial levels)
  l   locked until the first move (tutorial levels)
so "r" is an empty cell on a rock, "2h" a hinted glorbit of colour 2 and "r*" a
starting glorbit on a rock.

Shapes for the normal and shield levels are named here; the logic levels take one of
the LOGIC_MASKS below, and the generator colours every "*" of the mask from the level's
intended solution.
"""

ROWS = 9
COLUMNS = 7


def _rows(text):
    rows = [line.split() for line in text.strip().splitlines()]
    assert len(rows) == ROWS, text
    for row in rows:
        assert len(row) == COLUMNS, row
    return rows


STYLES = {
    # Teaching shapes. The hinted glorbits show the move; the others are locked until it is made.
    "first_swap": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        3l 4l 1l 2l 1l 3l 2l
        1l 1l 2h 1h 4l 2l 3l
    """),
    "first_line": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        4l 2h 3l 4l 1l 3l 4l
        2h 3l 2h 1l 3l 4l 1l
    """),
    "first_blast": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        3l 1h 4l 1h 2l 1h 3l
        1h 2l 1h 3l 1h 4l 1h
    """),
    "first_triple": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        3l 2h 4l 2h 1l 2h 2h
        2h 1l 2h 3l 2h 4l 2h
    """),
    "first_rocks": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        r r r r r r r
    """),
    "first_bomb": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . b . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
    """),

    # Open boards and boards with holes.
    "open": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
    """),
    "narrow": _rows("""
        # . . . . . #
        # . . . . . #
        # . . . . . #
        # . . . . . #
        # . . . . . #
        # . . . . . #
        # . . . . . #
        # . . . . . #
        # . . . . . #
    """),
    "pillars": _rows("""
        . . . . . . .
        . . . . . . .
        . # . . . # .
        . # . . . # .
        . # . . . # .
        . # . . . # .
        . # . . . # .
        . . . . . . .
        . . . . . . .
    """),
    "arch": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . # # # . .
        . . # # # . .
        . . # # # . .
    """),
    "cup": _rows("""
        # # . . . # #
        # # . . . # #
        # . . . . . #
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
    """),
    "octagon": _rows("""
        # . . . . . #
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        # . . . . . #
    """),
    "bridge": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        # # . . . # #
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
    """),
    "dots": _rows("""
        . . . . . . .
        . . . . . . .
        . # . . . # .
        . . . . . . .
        . . . # . . .
        . . . . . . .
        . # . . . # .
        . . . . . . .
        . . . . . . .
    """),
    "hourglass": _rows("""
        . . . . . . .
        . . . . . . .
        # . . . . . #
        # # . . . # #
        # # # . # # #
        # # . . . # #
        # . . . . . #
        . . . . . . .
        . . . . . . .
    """),
    "tee": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        # # . . . # #
        # # . . . # #
        # # . . . # #
        # # . . . # #
        # # . . . # #
        # # . . . # #
    """),
    "split": _rows("""
        . . . # . . .
        . . . # . . .
        . . . # . . .
        . . . # . . .
        . . . # . . .
        . . . # . . .
        . . . # . . .
        . . . # . . .
        . . . # . . .
    """),
    "keyhole": _rows("""
        . . . . . . .
        . . . . . . .
        . . # . # . .
        . . # . # . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
    """),

    # Rocks to break.
    "rock_floor": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . r . . .
        r r r r r r r
    """),
    "rock_bed": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        r r r r r r r
        r r r r r r r
    """),
    "rock_cross": _rows("""
        . . . . . . .
        . . . . . . .
        . . . r . . .
        . . . r . . .
        . r r r r r .
        . . . r . . .
        . . . r . . .
        . . . . . . .
        . . . . . . .
    """),
    "rock_corners": _rows("""
        r r . . . r r
        r . . . . . r
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        r . . . . . r
        r r . . . r r
    """),
    "rock_scatter": _rows("""
        . . . . . . .
        . r . . . r .
        . . . r . . .
        r . . . . . r
        . . r . r . .
        r . . . . . r
        . . . r . . .
        . r . . . r .
        . . . . . . .
    """),
    "rock_pillars": _rows("""
        . . . . . . .
        . . . . . . .
        . # . . . # .
        . # . . . # .
        . # . . . # .
        . # . . . # .
        . # . . . # .
        r r r . r r r
        r r r . r r r
    """),
    "rock_crown": _rows("""
        r . r . r . r
        . r . r . r .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
    """),
    "rock_cup": _rows("""
        # # . . . # #
        # # . . . # #
        # . . . . . #
        . . . . . . .
        . . . . . . .
        . . . . . . .
        r . . . . . r
        r r . . . r r
        r r r r r r r
    """),

    # Bombs to bring down, each standing on starting glorbits all the way to the bottom.
    "bomb_middle": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . b . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
    """),
    "bomb_pair": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . b . . . b .
        . * . . . * .
        . * . . . * .
        . * . . . * .
        . * . . . * .
    """),
    "bomb_three": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        b . . b . . b
        * . . * . . *
        * . . * . . *
        * . . * . . *
        * . . * . . *
        * . . * . . *
    """),
    "bomb_high": _rows("""
        . . . b . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
        . . . * . . .
    """),
    "bomb_steps": _rows("""
        . . . . . . .
        . . . . . b .
        . . . . . * .
        . . . b . * .
        . . . * . * .
        . b . * . * .
        . * . * . * .
        . * . * . * .
        . * . * . * .
    """),
    "bomb_tee": _rows("""
        . . . . . . .
        . . . . . . .
        . . b . b . .
        # . * . * . #
        # . * . * . #
        # . * . * . #
        # . * . * . #
        # . * . * . #
        # . * . * . #
    """),
    "bomb_rocks": _rows("""
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . b . . . b .
        . * . . . * .
        . * . r . * .
        . * r r r * .
        . * . r . * .
        r * r r r * r
    """),
}

# Masks of the logic boards: every "*" is a glorbit that the generator colours, "b" a
# bomb the taps step over, "#" a hole the taps' walks pass over (wrapping round the edges).
LOGIC_MASKS = {
    "logic_square": _rows("""
        # # # # # # #
        # # # # # # #
        # # # # # # #
        # # r* * r* # #
        # # * r* * # #
        # # r* * r* # #
        # # # # # # #
        # # # # # # #
        # # # # # # #
    """),
    "logic_window": _rows("""
        # # # # # # #
        # # # # # # #
        # r* * * * r* #
        # * * * * * #
        # * * # * * #
        # * * * * * #
        # r* * * * r* #
        # # # # # # #
        # # # # # # #
    """),
    "logic_plus": _rows("""
        # # # r* # # #
        # # # * # # #
        # # * * * # #
        * * * * * * *
        r* * * r* * * r*
        * * * * * * *
        # # * * * # #
        # # # * # # #
        # # # r* # # #
    """),
    "logic_diamond": _rows("""
        # # # r* # # #
        # # * * * # #
        # * * * * * #
        * * * * * * *
        r* * * b * * r*
        * * * * * * *
        # * * * * * #
        # # * * * # #
        # # # * # # #
    """),
    "logic_frame": _rows("""
        r* * * * * * r*
        * * * * * * *
        * * # # # * *
        * * # # # * *
        * * # b # * *
        * * # # # * *
        * * # # # * *
        * * * * * * *
        r* * * * * * r*
    """),
    "logic_full": _rows("""
        * * * * * * *
        * * * * * * *
        * * * * * * *
        * * * * * * *
        * * * r* * * *
        * * * * * * *
        * * * * * * *
        * * * * * * *
        * * * * * * *
    """),
    "logic_mines": _rows("""
        r* * * * * * r*
        * b * * * b *
        * * * * * * *
        * * * b * * *
        * * * * * * *
        * * * b * * *
        * * * * * * *
        * b * * * b *
        r* * * * * * r*
    """),
    "logic_gaps": _rows("""
        * * * # * * *
        * * * # * * *
        * * * * * * *
        # * * * * * #
        # * * r* * * #
        # * * * * * #
        * * * * * * *
        * * * # * * *
        * * * # * * *
    """),
}


def parse_token(token):
    """A token as a cell dict, or None for no cell."""
    if token == "#":
        return None
    cell = {"piece": 0, "star": False, "rock": False, "hint": False, "locked": False}
    if token == ".":
        return cell
    for ch in token:
        if ch in "123456":
            cell["piece"] = int(ch)
        elif ch == "*":
            cell["star"] = True
        elif ch == "b":
            cell["piece"] = 7
        elif ch == "r":
            cell["rock"] = True
        elif ch == "h":
            cell["hint"] = True
        elif ch == "l":
            cell["locked"] = True
        else:
            raise ValueError("unknown shape token %r" % token)
    return cell


def parse(rows):
    """A drawn shape as 9 rows of 7 cells (dicts, or None for no cell)."""
    return [[parse_token(t) for t in row] for row in rows]
