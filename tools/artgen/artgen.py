#!/usr/bin/env python3
"""Renders the game's pictures from their SVG sources in data-src/art into data/.

    artgen.py [--out DATA]       writes every picture and layout file (default: data/)
    artgen.py --check DATA       renders into a scratch folder and compares byte for byte

The sources are plain SVG files drawn for this game. Most become one PNG each at the size
art.json gives. Four outputs are put together here: the interface icon atlas (every icon
of data-src/art/icons on one page, each as a plain and a tinted sprite, with its manifest),
the medal badge sheet (every medal symbol of data-src/art/medals.svg on a badge of its tier,
earned and unearned, with badges.json), the level map, whose path is drawn through the
level spots of the level pack, and the board's glorbits, one picture per colour and pose.
Sets of pictures (the bomb's frames, the explosion's frames, the rocks, the callout words)
come from one source each, drawn once per picture with its placeholders filled in, and every icon is also written
as a loose picture of its own for the icon folder. rsvg-convert (Debian's librsvg2-bin) does
the drawing; every picture is then stored with its rows unfiltered (unfiltered_png.py)."""
import argparse
import filecmp
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from unfiltered_png import unfiltered

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SOURCES = os.path.join(ROOT, "data-src", "art")


def render(svg_text, out_path, width, height):
    """Draws SVG text into a PNG of exactly width by height pixels, its rows stored unfiltered
    (unfiltered_png.py: the game decodes such pictures about three times as fast)."""
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    done = subprocess.run(["rsvg-convert", "--format=png", f"--width={width}", f"--height={height}",
                           "--keep-aspect-ratio"], input=svg_text.encode(), capture_output=True)
    if done.returncode != 0:
        sys.exit(f"artgen: rsvg-convert failed on {out_path}: {done.stderr.decode(errors='replace')}")
    try:
        picture = unfiltered(done.stdout)
    except (OSError, ValueError) as error:
        sys.exit(f"artgen: {out_path} can't be stored unfiltered: {error}")
    with open(out_path, "wb") as f:
        f.write(picture)


def read(name):
    """A source's text with every <!--include NAME--> replaced by the drawing inside that
    source's <svg> element, so that pictures share their parts."""
    with open(os.path.join(SOURCES, name), encoding="utf-8") as f:
        text = f.read()
    return re.sub(r"<!--include ([^ ]+)-->", lambda m: inner(read(m.group(1)))[1], text)


def write_json(out_path, value):
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(value, indent=2) + "\n")


def inner(svg_text):
    """The drawing inside a source's outer <svg> element and its view box."""
    box = re.search(r'viewBox="([^"]+)"', svg_text).group(1)
    body = svg_text[svg_text.index(">", svg_text.index("<svg")) + 1:svg_text.rindex("</svg>")]
    return box, body


def icon_atlas(out, plan):
    """Every icon on one page of square cells, in name order: a plain sprite in the icon ink
    and a white sprite that the interface tints, "_tinted" after its id."""
    cell, columns, pad = plan["cell"], plan["columns"], plan["padding"]
    names = sorted(f[:-4] for f in os.listdir(os.path.join(SOURCES, "icons")) if f.endswith(".svg"))
    count = 2 * len(names)
    rows = (count + columns - 1) // columns
    width, height = columns * cell, rows * cell
    parts, sprites = [], []
    for i, (name, tinted) in enumerate((n, t) for n in names for t in (False, True)):
        box, body = inner(read(os.path.join("icons", name + ".svg")))
        x, y = (i % columns) * cell, (i // columns) * cell
        ink = "#ffffff" if tinted else plan["ink"]
        parts.append(f'<svg x="{x + pad}" y="{y + pad}" width="{cell - 2 * pad}" height="{cell - 2 * pad}" '
                     f'viewBox="{box}" color="{ink}">{body}</svg>')
        sprites.append({
            "page": 0,
            "id": "ui/icons/menu/" + name + ("_tinted" if tinted else ""),
            "uvRect": [x / width, y / height, (x + cell) / width, (y + cell) / height],
            "rectPixels": [x, y, cell, cell],
            "scale": 2,
        })
    page = f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" ' \
           f'viewBox="0 0 {width} {height}">{"".join(parts)}</svg>'
    render(page, os.path.join(out, plan["page"]), width, height)
    write_json(os.path.join(out, plan["manifest"]), {
        "pages": [{"file": plan["page"], "width": width, "height": height}],
        "sprites": sprites,
    })


def badge_sheet(out, plan):
    """The medals' badges: the earned looks in the top half of the sheet, row by row, and
    the same cells' unearned looks in the bottom half."""
    medals = plan["medals"]
    cell, columns = plan["cell"], plan["columns"]
    rows = (len(medals) + columns - 1) // columns
    frame = read(plan["frame"])
    _, symbols = inner(read(plan["symbols"]))
    parts = []
    for n, (medal, tier) in enumerate(medals):
        for earned in (True, False):
            x = (n % columns) * cell
            y = (n // columns + (0 if earned else rows)) * cell
            look = f"tier{tier}" if earned else "unearned"
            ink = plan["ink"] if earned else plan["unearnedInk"]
            parts.append(f'<g transform="translate({x} {y}) scale({cell / 128})">'
                         f'<use href="#frame-{look}"/><use href="#{medal}" color="{ink}"/></g>')
    width, height = columns * cell, 2 * rows * cell
    _, frames = inner(frame)
    sheet = f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" ' \
            f'viewBox="0 0 {width} {height}"><defs>{frames}{symbols}</defs>{"".join(parts)}</svg>'
    render(sheet, os.path.join(out, plan["sheet"]), width, height)
    write_json(os.path.join(out, plan["json"]), {"columns": columns, "rows": rows, "ids": [m for m, _ in medals]})


def smooth_path(points):
    """A path through the points with rounded turns (a Catmull-Rom spline as cubic curves)."""
    if not points:
        return ""
    d = [f"M{points[0][0]:.0f} {points[0][1]:.0f}"]
    for i in range(len(points) - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, len(points) - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{c1[0]:.0f} {c1[1]:.0f} {c2[0]:.0f} {c2[1]:.0f} {p2[0]:.0f} {p2[1]:.0f}")
    return " ".join(d)


def level_map(out, plan):
    """The map with its path drawn through every level's spot, in level order."""
    with open(os.path.join(ROOT, plan["levels"]), encoding="utf-8") as f:
        levels = json.load(f)["levels"]
    spots = [tuple(level["map"]) for level in levels if isinstance(level.get("map"), list)]
    svg = read(plan["source"]).replace("PATH_THROUGH_THE_LEVELS", smooth_path(spots))
    render(svg, os.path.join(out, plan["out"]), plan["width"], plan["height"])


def glorbit_sprites(out, plan):
    """The board's glorbits: one picture per colour (in the board's colour order) and pose,
    named as the game loads them ("m1_stand.png")."""
    source = read(plan["source"])
    for number, colour in enumerate(plan["colours"], start=1):
        for pose in plan["poses"]:
            svg = source.replace("GLORBIT_COLOUR", colour).replace("GLORBIT_POSE", pose)
            render(svg, os.path.join(out, plan["folder"], f"m{number}_{pose}.png"), plan["size"], plan["size"])


def set_value(values, i, count):
    """The value of a set's placeholder for picture i of count: one listed per picture, or
    two numbers that the pictures step between evenly, first to last."""
    if len(values) == count:
        return str(values[i])
    first, last = values
    t = i / max(count - 1, 1)
    return f"{first + (last - first) * t:.3f}".rstrip("0").rstrip(".")


def numbered_sets(out, plans):
    """Each set's pictures: its source with every placeholder replaced by that picture's
    value. A set's pictures are named by its "names", else "stem1.png" to "stemN.png", and are
    "size" pixels square unless the set gives "widths" and a "height". Longer placeholders
    go first, so that no placeholder is mistaken for the start of another."""
    for plan in plans:
        source = read(plan["source"])
        names = plan.get("names") or [f"{plan['stem']}{i + 1}" for i in range(plan["count"])]
        for i, name in enumerate(names):
            svg = source
            for key in sorted(plan["values"], key=len, reverse=True):
                svg = svg.replace(key, set_value(plan["values"][key], i, len(names)))
            width = plan["widths"][i] if "widths" in plan else plan["size"]
            render(svg, os.path.join(out, plan["folder"], name + ".png"), width, plan.get("height", width))


def icon_folder(out, plan):
    """Every icon as a picture of its own, named as its source, in one ink."""
    for name in sorted(f[:-4] for f in os.listdir(os.path.join(SOURCES, "icons")) if f.endswith(".svg")):
        box, body = inner(read(os.path.join("icons", name + ".svg")))
        size = plan["size"]
        svg = f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="{box}" ' \
              f'color="{plan["ink"]}">{body}</svg>'
        render(svg, os.path.join(out, plan["folder"], name + ".png"), size, size)


def generate(out):
    with open(os.path.join(SOURCES, "art.json"), encoding="utf-8") as f:
        plan = json.load(f)
    for picture in plan["pictures"]:
        render(read(picture["source"]), os.path.join(out, picture["out"]), picture["width"], picture["height"])
    for layout in plan["layouts"]:
        write_json(os.path.join(out, layout["out"]), layout["value"])
    icon_atlas(out, plan["atlas"])
    badge_sheet(out, plan["badges"])
    level_map(out, plan["map"])
    glorbit_sprites(out, plan["glorbits"])
    numbered_sets(out, plan["sets"])
    icon_folder(out, plan["iconFolder"])


def written_files(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "data"))
    parser.add_argument("--check", metavar="DATA")
    args = parser.parse_args()
    if shutil.which("rsvg-convert") is None:
        sys.exit("artgen: rsvg-convert is missing (Debian package librsvg2-bin)")
    if not args.check:
        generate(args.out)
        return 0
    with tempfile.TemporaryDirectory() as scratch:
        generate(scratch)
        differ = []
        for name in written_files(scratch):
            committed = os.path.join(args.check, name)
            if not os.path.exists(committed):
                differ.append(f"{name}: not in {args.check}")
            elif not filecmp.cmp(os.path.join(scratch, name), committed, shallow=False):
                differ.append(f"{name}: differs from what artgen writes")
        for line in differ:
            print(line)
        print(f"{len(written_files(scratch))} files compared, {len(differ)} differ")
        return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
