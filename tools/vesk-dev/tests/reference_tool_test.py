#!/usr/bin/env python3
"""Checks `vesk-dev reference DIR` end to end: the four files of this game's scripting
reference, each read back the way an outside program reads it (a JSON reader, an HTML
parser, the line shapes of a Luau definition file), and the message for a folder that
can't be made.

Usage: reference_tool_test.py PATH_TO_VESK_DEV
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from html.parser import HTMLParser

TOOL = sys.argv[1]
failures = []


def expect(name, condition, detail=""):
    if not condition:
        failures.append(f"{name} {detail}".strip())


class Balance(HTMLParser):
    """Follows the open elements; any end tag that doesn't close the innermost is a fault."""

    def __init__(self):
        super().__init__()
        self.open, self.faults, self.ids, self.links = [], [], set(), []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "a" and attrs.get("href", "").startswith("#"):
            self.links.append(attrs["href"][1:])
        if tag != "meta":
            self.open.append(tag)

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.faults.append((tag, self.getpos()))
        else:
            self.open.pop()


DEFINITION_LINE = re.compile(
    r"(-- .*|"
    r"|type [A-Za-z_]\w* = .+"
    r"|declare qz: \{"
    r"| {4}[A-Za-z_]\w*: \{"
    r"| {4}( {4})?--- .*"
    r"| {8}[A-Za-z_]\w*: \(settings: \{.*\}\??\) -> .+,"
    r"| {4}[A-Za-z_]\w*: \(.*\) -> .+,"
    r"| {4}\},|\})")


def main():
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_STATE_HOME=os.path.join(home, "state"))
        out = os.path.join(home, "ref", "deeper")
        done = subprocess.run([TOOL, "reference", out], capture_output=True, timeout=60, env=env)
        page = os.path.join(out, "scripting-reference.html")
        expect("exit code", done.returncode == 0, done.stderr.decode())
        expect("notice", done.stdout.decode() == f"Wrote {page}\n", repr(done.stdout))
        names = sorted(os.listdir(out)) if os.path.isdir(out) else []
        expect("files", names == ["commands.json", "qz.d.luau", "scripting-reference.html",
                                  "scripting-reference.md"], repr(names))
        if failures:
            return

        with open(os.path.join(out, "scripting-reference.md"), encoding="utf-8") as f:
            markdown = f.read()
        expect("title", markdown.startswith("# Orbalune scripting reference\n\n"))
        expect("game commands", "## Orbalune commands\n\nOnly Orbalune has these.\n" in markdown)
        expect("no engine default global", re.search(r"(^|[^A-Za-z0-9_.])vx([^A-Za-z0-9_]|$)", markdown) is None)
        expect("libraries of the machine", "- **math:** `abs`" in markdown and "- **globals:** " in markdown)
        expect("script.run with the machine", "#### `script.run` " in markdown)

        with open(page, encoding="utf-8") as f:
            html = Balance()
            html.feed(f.read())
        expect("balanced page", not html.faults and not html.open, repr(html.faults[:3]))
        missing = [link for link in html.links if link not in html.ids]
        expect("links reach headings", html.links and not missing, repr(missing))

        with open(os.path.join(out, "commands.json"), encoding="utf-8") as f:
            text = f.read()
        listing = json.loads(text)
        expect("schema", listing.get("schema") == "vesk-commands-1.0")
        expect("ends with one line break", text.endswith("}\n") and not text.endswith("\n\n"))
        tools = listing.get("tools", [])
        by_command = {tool["command"]: tool for tool in tools}
        expect("game.line listed", by_command.get("game.line", {}).get("api") == "rudarera")
        expect("settings.list is the engine's", by_command.get("settings.list", {}).get("api") == "engine")
        for tool in tools:
            expect("tool members", list(tool) == ["name", "title", "description", "inputSchema", "annotations",
                                                  "command", "access", "api"], tool.get("command", "?"))
            expect("tool name", tool["name"] == tool["command"].replace(".", "_"), tool["command"])
            expect("access", tool["access"] in ("watch", "play", "edit", "full"), tool["command"])

        with open(os.path.join(out, "qz.d.luau"), encoding="utf-8") as f:
            lines = f.read().split("\n")
        expect("definition ends with a line break", lines[-1] == "")
        for line in lines[:-1]:
            expect("definition line shape", DEFINITION_LINE.fullmatch(line) is not None, repr(line))

        blocked = os.path.join(home, "blocked")
        with open(blocked, "w") as f:
            f.write("a file where a folder should be")
        done = subprocess.run([TOOL, "reference", os.path.join(blocked, "ref")], capture_output=True, timeout=60,
                              env=env)
        expect("refused exit code", done.returncode == 1)
        expect("message", done.stdout.decode() ==
               f"Couldn't write the scripting reference to {os.path.join(blocked, 'ref')}\n", repr(done.stdout))


main()
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
