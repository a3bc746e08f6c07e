"""The level table: which shape and which targets each of the 234 levels gets.

The first two chapters are listed level by level: they teach one thing at a time
(swaps, lines, blasts, rocks, bombs, collecting, glass, the first logic boards). The
eleven chapters after them follow one plan of 18 levels whose shapes rotate, so each
chapter mixes every kind of level, and the numbers tighten with the level's difficulty.

Difficulty runs from 0 (level 1) to 1 (level 234), with a rise inside each chapter so
that a chapter starts gently and ends with its hardest levels.
"""

CHAPTER = 18
BACKGROUNDS = ("meadow", "orchard", "riverbank", "canyon", "glacier", "volcano", "reef",
               "nebula", "moonbase", "crystal", "storm", "aurora", "summit")

# kind/style, with "/glass" for a shield level.
FIRST_CHAPTERS = [
    # Chapter 1: swaps, lines, blasts, rocks, bombs, the clock and collecting.
    "swaps/first_swap", "score/first_line", "score/open", "score/open", "score/first_blast",
    "score/narrow", "timed/open", "score/pillars", "rocks/first_rocks", "rocks/rock_floor",
    "score/first_triple", "collect/open", "bombs/first_bomb", "timed/arch", "collect/cup",
    "rocks/rock_corners", "bombs/bomb_middle", "score/octagon",
    # Chapter 2: glass, the first logic boards, and everything a little tighter.
    "score/open/glass", "collect/narrow", "rocks/rock_bed", "timed/bridge/glass",
    "logic/logic_square", "bombs/bomb_pair", "score/dots", "collect/pillars/glass",
    "logic/logic_square", "rocks/rock_cross", "timed/split", "bombs/bomb_middle",
    "collect/octagon", "logic/logic_window", "score/hourglass/glass", "rocks/rock_scatter",
    "collect_timed/open", "bombs/bomb_three",
]

# The plan of every later chapter; the shapes of each kind rotate from chapter to chapter.
CHAPTER_PLAN = [
    "score", "collect", "rocks", "logic", "timed", "bombs", "score/glass", "collect_timed",
    "logic4", "rocks_score", "collect/glass", "bombs", "logic", "timed/glass", "rocks",
    "logic4", "bombs_collect", "score",
]

ROTATIONS = {
    "score": ["open", "dots", "keyhole", "narrow", "hourglass", "tee", "arch", "bridge",
              "split", "cup", "octagon", "pillars"],
    "timed": ["bridge", "octagon", "open", "split", "pillars", "keyhole", "dots", "cup",
              "arch", "tee", "narrow"],
    "collect": ["pillars", "cup", "open", "arch", "keyhole", "octagon", "dots", "narrow",
                "hourglass", "bridge", "split"],
    "collect_timed": ["open", "dots", "octagon", "bridge", "keyhole", "pillars", "arch"],
    "rocks": ["rock_cross", "rock_scatter", "rock_corners", "rock_pillars", "rock_crown",
              "rock_cup", "rock_bed", "rock_floor"],
    "rocks_score": ["rock_floor", "rock_cup", "rock_cross", "rock_bed", "rock_scatter",
                    "rock_pillars", "rock_corners", "rock_crown"],
    "bombs": ["bomb_pair", "bomb_steps", "bomb_three", "bomb_high", "bomb_tee",
              "bomb_middle", "bomb_rocks"],
    "bombs_collect": ["bomb_middle", "bomb_pair", "bomb_tee", "bomb_steps", "bomb_three",
                      "bomb_high"],
    "logic": ["logic_window", "logic_plus", "logic_diamond", "logic_gaps", "logic_frame",
              "logic_mines", "logic_full"],
    "logic4": ["logic_square", "logic_window", "logic_plus", "logic_diamond", "logic_gaps",
               "logic_frame", "logic_mines", "logic_full"],
}


def plan():
    """The 234 entries (kind, style, glass), in level order."""
    entries = []
    for spec in FIRST_CHAPTERS:
        entries.append(_entry(spec, None))
    used = {}
    for chapter in range(2, len(BACKGROUNDS)):
        for slot in CHAPTER_PLAN:
            kind = slot.split("/")[0]
            turn = used.get(kind, 0)
            used[kind] = turn + 1
            rotation = ROTATIONS[kind]
            entries.append(_entry(slot, rotation[turn % len(rotation)]))
    return entries


def _entry(spec, style):
    parts = spec.split("/")
    kind = parts[0]
    glass = parts[-1] == "glass"
    if style is None:
        style = parts[1]
    return kind, style, glass
