#!/usr/bin/env python3
"""Runs "vesk-dev cmd" as a player would and checks what it prints and its exit codes:
the did-you-mean refusal, a throwing handler, macros, the recorder and the tool list."""
import json
import os
import subprocess
import sys
import tempfile

failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}:\n  got  {got!r}\n  want {want!r}")


def run(tool, env, *args, stdin=None):
    done = subprocess.run([tool, "cmd", *args], input=stdin, capture_output=True, text=True, env=env, timeout=60)
    return done.returncode, done.stdout


def check_schema(tool_entry):
    name = tool_entry["name"]
    check(f"{name} keys", list(tool_entry), ["name", "title", "description", "inputSchema", "annotations"])
    schema = tool_entry["inputSchema"]
    check(f"{name} schema type", schema.get("type"), "object")
    check(f"{name} additionalProperties", schema.get("additionalProperties"), False)
    for key, prop in schema["properties"].items():
        if prop.get("type") not in ("integer", "number", "boolean", "string"):
            failures.append(f"{name}.{key}: type {prop.get('type')!r}")
        if "minimum" in prop and "maximum" in prop and prop["minimum"] > prop["maximum"]:
            failures.append(f"{name}.{key}: minimum above maximum")
    for key in schema.get("required", []):
        if key not in schema["properties"]:
            failures.append(f"{name}: required {key!r} is not a property")
    if "required" in schema and not schema["required"]:
        failures.append(f"{name}: an empty required list should be left out")
    try:  # a full check against the JSON Schema meta-schema where the library is installed
        import jsonschema
        jsonschema.Draft202012Validator.check_schema(schema)
    except ImportError:
        pass
    except Exception as error:  # noqa: BLE001 - report whatever the validator says
        failures.append(f"{name}: not a valid JSON Schema: {error}")


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_STATE_HOME=os.path.join(home, "state"), XDG_CONFIG_HOME=os.path.join(home, "config"))

        check("misspelt setting", run(tool, env, "demo.start levle=3"),
              (1, "demo.start has no setting `levle`; did you mean `level`? "
                  "Its settings are: level, seed, pace, hints, speed, tint, title or from\n"))
        check("misspelt command", run(tool, env, "demo.strat"),
              (1, "There's no command `demo.strat`; did you mean `demo.start`?\n"))
        check("throwing handler", run(tool, env, "demo.boom"),
              (1, "demo.boom went wrong: the demonstration blew up on purpose\n"))
        check("can't run now", run(tool, env, "demo.locked"),
              (1, "Open the locked door can't run now: the door is locked\n"))
        code, out = run(tool, env, "demo.start level=3 speed=PAUSE hints=yes tint=00ff00")
        check("normalised run", (code, out.splitlines()[0]), (0, "Started level 3 at speed pause, tint #00FF00."))

        macro = os.path.join(home, "two.macro")
        with open(macro, "w", newline="") as f:
            f.write("demo.start level=2\r\n\r\n# a comment\r\ndemo.say text=\"hello there\"\r\n")
        check("macro", run(tool, env, "--macro", macro), (0, "Ran 2 commands. Last: hello there\n"))
        check("macro from standard input", run(tool, env, "--macro", "-", stdin="demo.say text=x\n\ndemo.say\n"),
              (1, "Line 3: demo.say needs `text`: What to say\n"))

        check("recorder", run(tool, env, "--record", "demo.start level=3 speed=2 hints=on", "demo.look",
                              "DEMO.SAY TEXT=\"a b\"", "demo.start level=99"),
              (1, "demo.start level=3 hints=true speed=2\ndemo.say text=\"a b\"\n"))

        code, out = run(tool, env, "--tools")
        check("tools exit code", code, 0)
        tools = {entry["name"]: entry for entry in json.loads(out)["tools"]}
        for entry in tools.values():
            check_schema(entry)
        start = tools["demo_start"]["inputSchema"]["properties"]
        check("integer bounds", (start["level"]["minimum"], start["level"]["maximum"]), (1, 20))
        check("unbounded integer", "minimum" in start["seed"] or "maximum" in start["seed"], False)
        check("colour pattern", start["tint"]["pattern"], "^#[0-9A-Fa-f]{6}$")
        check("choices", start["speed"]["enum"], ["pause", "1", "2", "4"])
        check("required", tools["demo_say"]["inputSchema"]["required"], ["text"])
        check("read-only hint", tools["demo_look"]["annotations"].get("readOnlyHint"), True)
        check("destructive hint", tools["demo_remove"]["annotations"].get("destructiveHint"), True)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
