#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus into fuzz/corpus/<target>/.

Each target gets a few small valid inputs, taken from the game's own data or made by the
game's own tools, and a few damaged ones (cut short, a byte changed, nested too deep), so a
fuzzer starts from inputs that reach deep into the readers. Usage:

    tools/fuzzcorpus/make_corpus.py BUILD_DIR [TARGET...]

BUILD_DIR holds the built tools (qz-headless, vesk-dev). Naming targets writes only their
seeds. Seeds kept by hand (inputs that once crashed a reader, named in KEPT) stay. The output is committed; rerun this
when a format changes. Rerunning it on the same sources gives the same bytes: the dates in the
zips and the update signing key are fixed. Zips are made both with Python's zipfile and with Info-ZIP's zip.
"""
import io
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "fuzz", "corpus")
# Every file's date in the zips, so the corpus doesn't change with the clock.
ZIP_DATE = (2026, 1, 1, 12, 0, 0)
ZIP_TIME = 1767268800  # the same moment in seconds, for the files Info-ZIP reads
# The update information is signed with the key the update fuzz target checks against
# (seed 7, 0, 0, ...), so its seeds pass the signature and reach the fields behind it.
UPDATE_SEED = "07" + "00" * 31
# The targets whose seeds this writes; the script limits target keeps hand-written seeds.
TARGETS = ("json", "command_line", "game_commands", "luau_parser", "markdown_html", "mcp_http", "mcp_jsonrpc",
           "pack_archive", "pack", "replay", "world", "session", "update_info", "wav_reader", "friends_replies",
           "settings_ini", "music_list", "sound_bank", "triggers", "picture_pack", "image",
           "model_replies", "bridge_lines", "desktop_config", "saved_game", "plugin_json", "ogg_stream",
           "document_message", "content_font", "ui_art", "pack_check", "mcp_pump", "all_commands")

# The targets whose seeds this run writes (all of TARGETS unless some are named).
CHOSEN = set()
# Seeds that no step here makes, kept in the targets' folders when the rest is written anew.
KEPT = {"ogg_stream": "old-decoder-crash-"}


def put(target, name, data):
    if target not in CHOSEN:
        return
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def damaged(target, name, data):
    """The whole input, then cut in half and with one byte in the middle changed."""
    if isinstance(data, str):
        data = data.encode("utf-8")
    put(target, name, data)
    base, dot, ext = name.rpartition(".")
    stem = base if dot else name
    ext = "." + ext if dot else ""
    put(target, stem + "-cut" + ext, data[: len(data) // 2])
    if data:
        flipped = bytearray(data)
        flipped[len(flipped) // 2] ^= 0x5A
        put(target, stem + "-flipped" + ext, bytes(flipped))


def small_pack(levels):
    """The level pack's first levels with only the styles they use, as the writer spaces it."""
    with open(os.path.join(ROOT, "data", "levels", "original.json"), encoding="utf-8") as f:
        pack = json.load(f)
    chosen = [level for level in pack["levels"] if level["number"] in levels]
    used = {level.get("style") for level in chosen}
    styles = [style for style in pack["styles"] if style.get("id") in used]
    return json.dumps({"styles": styles, "levels": chosen}, indent=2, ensure_ascii=False)


def run(args, **kwargs):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def json_corpus(pack_text):
    with open(os.path.join(ROOT, "data", "game.json"), encoding="utf-8") as f:
        put("json", "game.json", f.read())
    damaged("json", "pack.json", pack_text)
    put("json", "escapes.json", '["\\u00e9\\ud83d\\ude00", "\\ud800", "tab\\there", -0.0, 1e300, 12345678901234567890]')
    put("json", "nested.json", "[" * 300 + "]" * 300)
    put("json", "trailing-comma.json", '{"a": [1, 2,], }')
    put("json", "bare.json", "nul")


def command_corpus():
    lines = {
        "start.txt": "game.start level=3",
        "line.txt": 'game.line cells="0,8 1,8 2,8"',
        "settings.txt": "settings.set key=uiScale value=1.5",
        "quoted.txt": 'when event=result match=won run="game.speed speed=2" # a comment',
        "escaped.txt": 'demo.say text="two\\\nlines \\"quoted\\""',
        "typo.txt": "game.strat levle=3",
        "empty-value.txt": 'settings.set key= value=""',
    }
    for name, line in lines.items():
        put("command_line", name, line)
    game = {
        "play.txt": 'game.start level=1\ngame.line cells="0,8 1,8 2,8"\ninfo.game',
        "speed.txt": "game.start level=5\ngame.speed speed=4\ngame.rewind seconds=3",
        "touch.txt": "game.start level=23\ngame.touch x=3 y=4\ngame.release",
        "bad-cells.txt": 'game.line cells="9,9 99999999999999999999,1"',
        "view.txt": "view.picture width=84\ncamera.look x=1 y=2 zoom=3",
    }
    for name, text in game.items():
        put("game_commands", name, text)


def luau_corpus():
    scripts = {
        "hello.luau": 'local g = qz.info.game()\nprint(`level {g.level}, score {g.score}`)\n',
        "features.luau": (
            "local total: number = 0\n"
            "for i, v in {1, 2, 3} do\n  if v == 2 then continue end\n  total += v\nend\n"
            "local kind = if total > 3 then \"big\" else \"small\"\n"
            "type Point = { x: number, y: number }\n"
            "local function add(a: Point, b: Point): Point return { x = a.x + b.x, y = a.y + b.y } end\n"
            "print(kind, add({x = 1, y = 2}, {x = 3, y = 4}).x)\n"
        ),
        "handlers.luau": (
            "qz.on(\"line\", function(length, colour, points)\n  if length >= 7 then qz.game.speed{speed = 1} end\nend)\n"
            "qz.spawn(function() qz.wait(1) print(\"later\") end)\n"
        ),
        "broken.luau": "local x = \nif then end end\nfunction (",
        "strings.luau": "local s = [[long\nstring]] .. 'a' .. \"\\u{48}\" print(#s, s:upper(), ('x'):rep(3))\n",
    }
    for name, text in scripts.items():
        put("luau_parser", name, text)


def markdown_corpus():
    for name in ("tools/levelgen/README.md", "tools/audiogen/README.md"):
        with open(os.path.join(ROOT, name), encoding="utf-8") as f:
            put("markdown_html", os.path.basename(os.path.dirname(name)) + ".md", f.read())
    put("markdown_html", "mixed.md",
        "# Title <b>\n\n| a | b |\n|---|---|\n| `x` | *y* |\n\n```luau\nprint(\"<hi>\")\n```\n\n- one\n  - two\n\n[link](javascript:alert(1))\n")


def mcp_corpus():
    body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/list"})
    request = (
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:8661\r\nAuthorization: Bearer abc\r\n"
        "Content-Type: application/json\r\nAccept: application/json, text/event-stream\r\n"
        "MCP-Protocol-Version: 2025-11-25\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body)
    )
    put("mcp_http", "post.bin", b"\x03" + request.encode())
    put("mcp_http", "two.bin", b"\x00" + (request + request).encode())
    put("mcp_http", "chunked.bin", b"\x05POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
    put("mcp_http", "get.bin", b"\x01GET /mcp HTTP/1.1\r\nHost: x\r\n\r\n")
    put("mcp_http", "huge-length.bin", b"\x02POST /mcp HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n")
    messages = {
        "initialize.bin": (1, {"jsonrpc": "2.0", "id": 1, "method": "initialize",
                               "params": {"protocolVersion": "2025-11-25", "capabilities": {},
                                          "clientInfo": {"name": "fuzz", "version": "1"}}}),
        "list.bin": (1, {"jsonrpc": "2.0", "id": "a", "method": "tools/list"}),
        "call.bin": (2, {"jsonrpc": "2.0", "id": 2, "method": "tools/call",
                         "params": {"name": "game_start", "arguments": {"level": 3}}}),
        "batch.bin": (3, [{"jsonrpc": "2.0", "id": 1, "method": "ping"},
                          {"jsonrpc": "2.0", "method": "notifications/initialized"},
                          {"jsonrpc": "2.0", "id": 3, "method": "tools/call",
                           "params": {"name": "game.start", "arguments": {"level": "x"}}}]),
        "not-rpc.bin": (0, {"id": 1}),
    }
    for name, (level, message) in messages.items():
        put("mcp_jsonrpc", name, bytes([level]) + json.dumps(message).encode())


def zip_corpus(work):
    files = {"levels/original.json": small_pack([1]), "packs/extra.json": '{"version": 3}', "empty.txt": ""}
    for mode, name in ((zipfile.ZIP_STORED, "stored.dat"), (zipfile.ZIP_DEFLATED, "deflated.dat")):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", compression=mode) as archive:
            archive.writestr(zipfile.ZipInfo("levels/", ZIP_DATE), "")
            for path, text in files.items():
                info = zipfile.ZipInfo(path, ZIP_DATE)
                info.compress_type = mode
                archive.writestr(info, text)
        damaged("pack_archive", name, buffer.getvalue())
    # Info-ZIP writes its own extra fields and data descriptors.
    source = os.path.join(work, "zipsource")
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(source, path)) or source, exist_ok=True)
        with open(os.path.join(source, path), "w", encoding="utf-8") as f:
            f.write(text)
    # Info-ZIP stores each entry's date and takes them in the order it is given, so both
    # are fixed: the folders before the files in them, every one dated like the other zips.
    names = sorted({os.path.dirname(path) + "/" for path in files if os.path.dirname(path)} | set(files))
    for name in names:
        os.utime(os.path.join(source, name), (ZIP_TIME, ZIP_TIME))
    for level in ("0", "9"):
        out = os.path.join(work, "info-zip-%s.dat" % level)
        run(["zip", "-q", "-X", "-" + level, out] + names, cwd=source, env=dict(os.environ, TZ="UTC"))
        with open(out, "rb") as f:
            put("pack_archive", "info-zip-%s.dat" % level, f.read())


def game_corpus(build, work, pack_text):
    damaged("pack", "pack.json", pack_text)
    put("pack", "wrong-types.json", '{"styles": [{"id": "x", "shape": 5}], "levels": [{"number": "one"}]}')
    headless = os.path.join(build, "tools", "qz-headless")
    pack = os.path.join(ROOT, "data", "levels", "original.json")
    for level in ("001", "023"):
        with open(os.path.join(ROOT, "game", "core", "tests", "data", "level_replays", "level-%s.json" % level)) as f:
            damaged("replay", "level-%s.json" % level, f.read())
    script = os.path.join(work, "moves.txt")
    with open(script, "w") as f:
        f.write("@tick 40\ntouch 0 8\ntouch 1 8\ntouch 2 8\nrelease\n@tick 120\ntouch 3 8\ntouch 4 7\nrelease\n")
    for level in ("3", "19", "23"):
        world = os.path.join(work, "world.json")
        session = os.path.join(work, "session.json")
        run([headless, "play", "--pack", pack, "--level", level, "--script", script, "--ticks", "200",
             "--save-world", world, "--at-tick", "150", "--save-session", session])
        with open(world) as f:
            damaged("world", "level-%s.json" % level, f.read())
        with open(session) as f:
            damaged("session", "level-%s.json" % level, f.read())


def empty_board_corpus():
    """A session whose board holds no glorbits and no cells to refill, from the level 3
    session: the settle once stepped before the first glorbit of such a board."""
    with open(os.path.join(OUT, "session", "level-3.json"), encoding="utf-8") as f:
        session = json.load(f)
    world = session["world"]
    world["pieces"] = []
    world["line"] = []
    world["cells"] = [[-1, 0, 0] for _ in world["cells"]]
    put("session", "empty-board.json", json.dumps(session, indent=2))


def update_corpus(build, work):
    devtool = os.path.join(build, "tools", "vesk-dev")
    with open(os.path.join(work, "seed.bin"), "w") as f:
        f.write(UPDATE_SEED + "\n")
    for name in ("orbalune-1.2.0.exe", "original.dat"):
        with open(os.path.join(work, name), "wb") as f:
            f.write(name.encode() * 10)
    signed = run([devtool, "update", "sign", "seed.bin", "1.2.0", "orbalune-1.2.0.exe", "Faster levels.",
                  "original:3:original.dat"], cwd=work).stdout
    damaged("update_info", "release.txt", signed)
    put("update_info", "lines-only.txt", "VERSION 1.0.0\nFILE orbalune.exe\nSIZE 10\nSHA512 00\nNOTES hi\nPACK a 1 b 2 c\n")


def wav_corpus():
    for channels, rate, name in ((1, 22050, "mono.wav"), (2, 48000, "stereo.wav")):
        buffer = io.BytesIO()
        with wave.open(buffer, "wb") as out:
            out.setnchannels(channels)
            out.setsampwidth(2)
            out.setframerate(rate)
            out.writeframes(b"".join(struct.pack("<h", (i * 977) % 30000 - 15000) for i in range(64 * channels)))
        damaged("wav_reader", name, buffer.getvalue())
    put("wav_reader", "eight-bit.wav", b"RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
        b"\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00data\x08\x00\x00\x00\x80\x81\x82\x83\x84\x85\x86\x87")


def ogg_corpus(work):
    """Tones encoded by the reference encoder with a fixed stream number, so reruns match."""
    for channels, rate, name in ((1, 22050, "mono.ogg"), (2, 44100, "stereo.ogg"), (3, 8000, "three.ogg")):
        source = os.path.join(work, "tone.wav")
        with wave.open(source, "wb") as out:
            out.setnchannels(channels)
            out.setsampwidth(2)
            out.setframerate(rate)
            out.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.07 * (1 + i % channels))))
                                     for i in range(2048 * channels)))
        encoded = os.path.join(work, name)
        run(["oggenc", "-Q", "-q", "0", "--serial", "1", "-o", encoded, source])
        with open(encoded, "rb") as f:
            damaged("ogg_stream", name, f.read())
    chained_ogg_corpus(work, source)
    put("ogg_stream", "capture-only.ogg", b"OggS\0\2" + b"\0" * 20)
    put("ogg_stream", "wav.ogg", b"RIFF\x24\0\0\0WAVEfmt ")


def ogg_crc(data):
    """The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected, from 0."""
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def ogg_pages(data):
    """The pages of an Ogg file, each as its bytes."""
    pages = []
    at = 0
    while at + 27 <= len(data) and data[at:at + 4] == b"OggS":
        segments = data[at + 26]
        length = 27 + segments + sum(data[at + 27:at + 27 + segments])
        pages.append(data[at:at + length])
        at += length
    return pages


def with_serial(page, serial):
    """The page moved to another stream: its serial number changed, its checksum made anew."""
    page = bytearray(page)
    page[14:18] = struct.pack("<I", serial)
    page[22:26] = b"\0\0\0\0"
    page[22:26] = struct.pack("<I", ogg_crc(bytes(page)))
    return bytes(page)


def chained_ogg_corpus(work, source):
    """Streams put end to end, which the reader refuses: three short tones, and a chain of
    seventy-one streams (each after the first only its opening page, so the seed stays
    small), as a file of many tiny chained streams starts."""
    with wave.open(source, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(8000)
        out.writeframes(b"".join(struct.pack("<h", int(6000 * math.sin(i * 0.2))) for i in range(256)))
    encoded = os.path.join(work, "tiny.ogg")
    run(["oggenc", "-Q", "-q", "0", "--serial", "1", "-o", encoded, source])
    with open(encoded, "rb") as f:
        tiny = f.read()
    pages = ogg_pages(tiny)
    put("ogg_stream", "chained.ogg", b"".join(with_serial(page, serial) for serial in (1, 2, 3) for page in pages))
    put("ogg_stream", "many-streams.ogg", tiny + b"".join(with_serial(pages[0], serial) for serial in range(2, 72)))


def tiny_font(glyph_x_max=550, glyph_of_a=1, range_shift=2):
    """A TrueType font of three glyphs (an empty one, "A" as a triangle and the space) with
    the tables the interface's reader and FreeType look up, made table by table."""
    def u16(*values):
        return b"".join(struct.pack(">H", v & 0xFFFF) for v in values)

    letter = (u16(1, 50, 0, glyph_x_max, 700, 2, 0) + bytes((1, 1, 1)) + u16(50, 250, 250) + u16(0, 700, -700))
    letter += b"\0" * (len(letter) % 2)
    tables = {
        "head": struct.pack(">IIIIHH", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000) + b"\0" * 16 +
                u16(50, 0, glyph_x_max, 700, 0, 8, 2, 0, 0),
        "hhea": struct.pack(">I", 0x00010000) + u16(800, -200, 0, 600, 0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0, 3),
        "maxp": struct.pack(">I", 0x00010000) + u16(3, 3, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        "hmtx": u16(600, 0, 600, 50, 300, 0),
        # One Unicode map of format 4: the space to glyph 2, "A" to glyph 1, and the end segment.
        "cmap": u16(0, 1, 3, 1) + struct.pack(">I", 12) +
                u16(4, 40, 0, 6, 4, 1, range_shift, 0x20, 0x41, 0xFFFF, 0, 0x20, 0x41, 0xFFFF, 2 - 0x20, glyph_of_a - 0x41, 1, 0, 0, 0),
        "loca": u16(0, 0, len(letter) // 2, len(letter) // 2),
        "glyf": letter,
        "name": u16(0, 0, 6),
        "post": struct.pack(">II", 0x00030000, 0) + u16(-100, 50) + b"\0" * 20,
    }
    count = len(tables)
    head = struct.pack(">IHHHH", 0x00010000, count, 128, 3, count * 16 - 128)
    offset = 12 + 16 * count
    directory, body = b"", b""
    for tag in sorted(tables):
        data = tables[tag]
        padded = data + b"\0" * (-len(data) % 4)
        checksum = sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF
        directory += tag.encode() + struct.pack(">III", checksum, offset + len(body), len(data))
        body += padded
    return head + directory + body


def content_font_corpus():
    damaged("content_font", "tiny.ttf", tiny_font())
    put("content_font", "wide-letter.ttf", tiny_font(glyph_x_max=32000))
    # "A" mapped to a glyph the font doesn't have: FreeType leaves it out, the interface's
    # reader once read the glyph's width from past the end of the font.
    put("content_font", "letter-past-glyphs.ttf", tiny_font(glyph_of_a=0x7041))
    # A character map whose search fields send the reader's binary search past the font.
    put("content_font", "search-past-end.ttf", tiny_font(range_shift=0xFFFE))
    put("content_font", "collection.ttf", b"ttcf" + tiny_font()[4:])


def ui_art_corpus():
    for name in ("sprites/front/front.json", "ui/achievements/badges.json"):
        with open(os.path.join(ROOT, "data", name), encoding="utf-8") as f:
            damaged("ui_art", os.path.basename(name), f.read())
    put("ui_art", "huge-rows.json", '{"columns": 12, "rows": 2e9, "ids": ["a", "b"]}')
    put("ui_art", "odd.json", '{"title": {"logo": [1e300, -1e300, "x", null]}, "columns": -5, "rows": -1e300}')


def pack_check_corpus():
    """The picture pack's details and its zip; the first byte asks the target to make the
    details name the zip's true size and digest, so the unpacking is reached."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for path, text in (("manifest.json", json.dumps({"id": 8, "avatars": [{"id": 1, "name": "Sun", "file": "sun.png"}]})),
                           ("sun.png", "not really a picture"), ("../escape.txt", "no")):
            info = zipfile.ZipInfo(path, ZIP_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, text)
    pack = buffer.getvalue()
    details = json.dumps({"id": 8, "url": "https://cdn.test/pack8.zip", "sha256": "0" * 64, "size": len(pack)})
    for name, flags, status, headers in (("new.bin", 2, 0, "ETag: \"p8\""), ("in-place.bin", 3, 0, ""),
                                         ("not-modified.bin", 1, 1, ""), ("forced-404.bin", 6 | 8, 0, ""),
                                         ("wrong-digest.bin", 0, 0, "")):
        put("pack_check", name, bytes((flags, status)) + headers.encode() + b"\0" + details.encode() + b"\0" + pack)
    put("pack_check", "not-zip.bin", bytes((2, 0)) + b"\0" + details.encode() + b"\0" + b"PK not a zip")


def pump_corpus():
    """Request bodies a line each, after a byte setting the budget (bits 2 up) and the level."""
    lines = [{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"protocolVersion": "2025-11-25"}},
             {"jsonrpc": "2.0", "id": 2, "method": "tools/call", "params": {"name": "game_wait", "arguments": {"frames": 3}}},
             [{"jsonrpc": "2.0", "id": 3, "method": "ping"},
              {"jsonrpc": "2.0", "id": 4, "method": "tools/call", "params": {"name": "game_wait", "arguments": {"frames": 2}}},
              {"jsonrpc": "2.0", "method": "notifications/initialized"},
              {"jsonrpc": "2.0", "id": 5, "method": "tools/call", "params": {"name": "info_look", "arguments": {}}}],
             {"jsonrpc": "2.0", "id": 6, "method": "tools/call", "params": {"name": "game_move", "arguments": {"steps": 4}}}]
    text = "\n".join(json.dumps(line) for line in lines)
    put("mcp_pump", "frames.bin", bytes((1 << 2 | 3,)) + text.encode())
    put("mcp_pump", "one-a-frame.bin", bytes((0 << 2 | 1,)) + text.encode())
    put("mcp_pump", "odd.bin", bytes((5 << 2 | 2,)) + b"[]\nnot json\n[" + b"{}," * 300 + b"{}]\n\n{\"id\": 1}")


def all_commands_corpus():
    lines = {
        "console.txt": "game.start level=1\ngame.line cells=\"0,8 1,8 2,8\"\nsettings.set key=muted value=true\n"
                       "settings.list\ninfo.game",
        "scripts.txt": "script.run path=hello\nmacro.run path=fast\nlua qz.game.speed{speed = 3}\n"
                       "lua qz.spawn(function() qz.wait(0.1) print(qz.info.game().score) end)",
        "ai.txt": "ai " + json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                                      "params": {"name": "settings_set", "arguments": {"key": "uiScale", "value": "1.5"}}}) +
                  "\nai " + json.dumps({"jsonrpc": "2.0", "id": 2, "method": "tools/call",
                                        "params": {"name": "script_run", "arguments": {"path": "/etc/passwd"}}}) +
                  "\nai " + json.dumps({"jsonrpc": "2.0", "id": 3, "method": "tools/list"}),
        "triggers.txt": "when event=result match=won run=\"game.speed speed=2\"\ntriggers.list\n"
                        "game.advance seconds=2\nview.picture width=64",
    }
    for name, text in lines.items():
        put("all_commands", name, text)


def document_message_corpus():
    """Messages a second copy of the game sends: tag 0xCC9E, the path's length, the path."""
    def message(path, tag=0xCC9E, length=None):
        path = path.encode("utf-8") if isinstance(path, str) else path
        return struct.pack("<II", tag, len(path) if length is None else length) + path

    damaged("document_message", "open.bin", message("/home/player/levels/mine.json"))
    put("document_message", "unicode.bin", message("/tmp/ünïcode path.json"))
    put("document_message", "trailing.bin", message("/tmp/a.json") + b"more bytes")
    put("document_message", "other-tag.bin", message("/tmp/a.json", tag=0x1234))
    put("document_message", "empty-path.bin", message(""))
    put("document_message", "too-long.bin", message("/tmp/a.json", length=65536))
    put("document_message", "short.bin", message("/tmp/a.json", length=400))
    put("document_message", "zero-inside.bin", message(b"/tmp/a\0.json"))
    put("document_message", "header-only.bin", struct.pack("<I", 0xCC9E))


def friends_corpus():
    replies = {
        "player.bin": (100, "Content-Type: application/json\r\nETag: \"abc\"",
                       {"player": {"id": "p1", "name": "Ann", "code": "ABCD-EFGH"}, "token": "t"}),
        "friends.bin": (100, "Content-Type: application/json",
                        {"friends": [{"id": "p2", "name": "Bo", "best": {"level001": 3200}}], "requests": []}),
        "busy.bin": (151, "Retry-After: 99999999999999999999\r\nX-Vesk-Time: 1767268800", {"error": "busy"}),
        "error.bin": (100, "", {"error": {"code": "bad_signature", "message": "no"}}),
    }
    for name, (status, headers, body) in replies.items():
        put("friends_replies", name, bytes([status]) + headers.encode() + b"\0" + json.dumps(body).encode())


def settings_corpus():
    damaged("settings_ini", "records.ini",
            "# Orbalune settings\nmsaa=4\nshadows=false\nrenderer=vulkan\n\n[records]\nwon=level001\n"
            "played=level001\nhinted=level019\nstars=level001=3\nmedals=level019=7\nscore=level001=3200\n"
            "friends_score=level023=-5\n")
    put("settings_ini", "odd.ini", "[\n]\n=1\nmsaa\nmsaa=99999999999999999999\nstars=level001\nstars==3\n"
        "score=level001=abc\nwon=\nrevealed=a\rb\n; comment\r\narrivalHour=nan\n")
    with open(os.path.join(ROOT, "game", "app", "tests", "data", "messy_settings.ini"), "rb") as f:
        put("settings_ini", "messy.ini", f.read())


def audio_corpus():
    for name, target in (("manifest.json", "sound_bank"), ("music.json", "music_list")):
        with open(os.path.join(ROOT, "data", "audio", name), encoding="utf-8") as f:
            damaged(target, name, f.read())
    put("sound_bank", "spatial.json", '{"assets": [{"id": "a", "file": "x.wav", "spatial": true, "minDistance": -1, '
        '"maxDistance": 0, "frames": 1, "channels": 9, "sampleRate": 0}, {"id": "a", "file": "../y.wav"}]}')
    put("sound_bank", "empty.json", '{"assets": []}')
    put("music_list", "odd.json", '{"theme": {"loop": 5}, "radio": {"tracks": [{}]}, "scenes": {"menu": "x"}, '
        '"links": [{"from": "a"}], "linkChance": 7, "gainDb": "loud"}')


def trigger_corpus():
    triggers = [{"event": "result", "match": "won", "run": "game.speed speed=2", "repeat": False, "by": "ai"},
                {"event": "line", "ask": "A long line?", "access": 2, "repeat": True},
                {"event": "", "run": "x"}, {"event": "tick"}, 5]
    damaged("triggers", "triggers.json", json.dumps(triggers))
    put("triggers", "object.json", '{"event": "result"}')


def picture_pack_corpus():
    manifest = json.dumps({"id": 7, "avatars": [{"id": 2, "name": "Moon", "file": "moon.png"},
                                                {"id": 1, "name": "Sun", "file": "faces/sun.png"},
                                                {"id": 0, "name": "Zero", "file": "zero.png"},
                                                {"id": 3, "name": "Up", "file": "../up.png"}]})
    entries = {"manifest.json": manifest, "moon.png": "not really", "faces/sun.png": "x", "../escape.txt": "no",
               "/absolute.txt": "no", "faces/../../up.txt": "no"}
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo("faces/", ZIP_DATE), "")
        for path, text in entries.items():
            info = zipfile.ZipInfo(path, ZIP_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, text)
    damaged("picture_pack", "pack.zip", buffer.getvalue())
    put("picture_pack", "not-zip.bin", "manifest.json")


def image_corpus():
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    pixels = b"".join(b"\0" + b"".join(bytes((x * 60, y * 60, 90, 255)) for x in range(4)) for y in range(3))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(pixels)) + chunk(b"IEND", b""))
    damaged("image", "rgba.png", png)
    huge = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1 << 30, 1 << 30, 8, 6, 0, 0, 0))
    put("image", "huge.png", huge)
    bmp_pixels = bytes((0, 0, 255, 0, 255, 0)) + b"\0\0"
    bmp = (b"BM" + struct.pack("<IHHI", 54 + len(bmp_pixels), 0, 0, 54) +
           struct.pack("<IiiHHIIiiII", 40, 2, 1, 1, 24, 0, len(bmp_pixels), 2835, 2835, 0, 0) + bmp_pixels)
    damaged("image", "tiny.bmp", bmp)


def assistant_corpus():
    replies = {
        "text.bin": (0, {"id": "m1", "type": "message", "role": "assistant", "stop_reason": "end_turn",
                         "content": [{"type": "text", "text": "Swap two glorbits."}],
                         "usage": {"input_tokens": 12, "output_tokens": 5, "cache_read_input_tokens": 3}}),
        "tool.bin": (1, {"role": "assistant", "stop_reason": "tool_use",
                         "content": [{"type": "text", "text": "Starting."},
                                     {"type": "tool_use", "id": "t1", "name": "game_start", "input": {"level": 3}},
                                     {"type": "tool_use", "id": "t2", "name": "info_game", "input": "odd"}],
                         "usage": {"input_tokens": -4, "output_tokens": 99999999999}}),
        "error.bin": (3, {"type": "error", "error": {"type": "invalid_request_error", "message": "bad"}}),
        "overloaded.bin": (7, {"type": "error", "error": {"type": "overloaded_error", "message": "busy"}}),
        "empty.bin": (2, {"content": []}),
    }
    for name, (status, body) in replies.items():
        damaged("model_replies", name, bytes([status]) + json.dumps(body).encode())
    put("model_replies", "not-json.bin", b"\x00<html>502</html>")


def bridge_corpus():
    lines = [{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}},
             {"jsonrpc": "2.0", "method": "notifications/initialized"},
             {"jsonrpc": "2.0", "id": "x", "method": "tools/list"},
             [{"jsonrpc": "2.0", "id": 2, "method": "ping"}, {"jsonrpc": "2.0", "method": "n"}]]
    damaged("bridge_lines", "session.txt", "\n".join(json.dumps(line) for line in lines) + "\n")
    put("bridge_lines", "odd.txt", "\n\r\nnot json\n[]\n{\"id\": null}\n" + "[" * 200 + "\n")


def desktop_config_corpus():
    config = {"mcpServers": {"other": {"command": "/usr/bin/other", "args": []},
                             "orbalune": {"command": "/old/orbalune", "args": ["--mcp"]}},
              "theme": "dark"}
    damaged("desktop_config", "config.json", json.dumps(config, indent=2))
    put("desktop_config", "empty.json", "")
    put("desktop_config", "array.json", "[1, 2]")
    put("desktop_config", "servers-array.json", '{"mcpServers": []}')


def saved_game_corpus():
    """Saved games made from the session seeds, sealed as the game seals them, then damaged."""
    import hashlib
    triggers = [{"event": "result", "match": "won", "run": "game.speed speed=2"},
                {"event": "line", "ask": "A long line?", "repeat": True}]
    for level in ("3", "19"):
        with open(os.path.join(OUT, "session", "level-%s.json" % level), encoding="utf-8") as f:
            document = json.load(f)
        document["triggers"] = triggers
        document["scoreBlock"] = "" if level == "3" else "the game was rewound"
        document["seal"] = ""
        compact = json.dumps(document, separators=(",", ":"), ensure_ascii=False)
        document["seal"] = hashlib.sha256(("orbalune-seal-v1:" + compact).encode("utf-8")).hexdigest()
        damaged("saved_game", "level-%s.json" % level, json.dumps(document, indent=2, ensure_ascii=False))
    put("saved_game", "not-saved.json", '{"seal": 5, "triggers": {}}')


def plugin_corpus():
    infos = {
        "data.json": {"name": "Extra", "version": "1.0", "main": "main.luau",
                      "data": {"levels": "levels/extra.json", "words": "words.txt"}},
        "outside.json": {"data": {"levels": "../other.json"}},
        "absolute.json": {"data": {"levels": "/etc/passwd"}},
        "unknown.json": {"data": {"sounds": "words.txt"}},
        "missing.json": {"data": {"levels": "nothing.json"}},
        "not-object.json": {"data": ["levels"]},
    }
    for name, info in infos.items():
        put("plugin_json", name, json.dumps(info))
    damaged("plugin_json", "folder.json", json.dumps({"data": {"levels": "levels", "words": "./words.txt"}}))


def main():
    if len(sys.argv) < 2:
        print("usage: make_corpus.py BUILD_DIR [TARGET...]", file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    chosen = sys.argv[2:] or TARGETS
    CHOSEN.update(chosen)
    for target in chosen:
        if target not in TARGETS:
            print("make_corpus.py: no target %s" % target, file=sys.stderr)
            return 2
    for target in chosen:
        folder = os.path.join(OUT, target)
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            if not (target in KEPT and name.startswith(KEPT[target])):
                os.remove(os.path.join(folder, name))
    pack_text = small_pack([1, 19, 23, 45])
    with tempfile.TemporaryDirectory() as work:
        # Each step and the targets it writes seeds for; a step runs when one of them is chosen.
        steps = (
            (("json",), lambda: json_corpus(pack_text)),
            (("command_line", "game_commands"), command_corpus),
            (("luau_parser",), luau_corpus),
            (("markdown_html",), markdown_corpus),
            (("mcp_http", "mcp_jsonrpc"), mcp_corpus),
            (("pack_archive",), lambda: zip_corpus(work)),
            (("pack", "replay", "world", "session"), lambda: game_corpus(build, work, pack_text)),
            (("session",), empty_board_corpus),
            (("update_info",), lambda: update_corpus(build, work)),
            (("wav_reader",), wav_corpus),
            (("ogg_stream",), lambda: ogg_corpus(work)),
            (("document_message",), document_message_corpus),
            (("friends_replies",), friends_corpus),
            (("settings_ini",), settings_corpus),
            (("sound_bank", "music_list"), audio_corpus),
            (("triggers",), trigger_corpus),
            (("picture_pack",), picture_pack_corpus),
            (("image",), image_corpus),
            (("model_replies",), assistant_corpus),
            (("bridge_lines",), bridge_corpus),
            (("desktop_config",), desktop_config_corpus),
            (("saved_game",), saved_game_corpus),
            (("plugin_json",), plugin_corpus),
            (("content_font",), content_font_corpus),
            (("ui_art",), ui_art_corpus),
            (("pack_check",), pack_check_corpus),
            (("mcp_pump",), pump_corpus),
            (("all_commands",), all_commands_corpus),
        )
        for targets, step in steps:
            if any(target in chosen for target in targets):
                step()
    return 0


if __name__ == "__main__":
    sys.exit(main())
