#!/usr/bin/env python3
"""The official MCP TypeScript SDK as a client of "qz-headless serve". Skipped (exit 77)
unless VESK_MCP_SDK names a folder whose node_modules holds @modelcontextprotocol/sdk,
for example after `npm install @modelcontextprotocol/sdk` in that folder."""
import os
import shutil
import subprocess
import sys
import tempfile

qz, pack, script = sys.argv[1], sys.argv[2], sys.argv[3]
sdk = os.environ.get("VESK_MCP_SDK", "")
modules = os.path.join(sdk, "node_modules")
if not sdk or not os.path.isdir(os.path.join(modules, "@modelcontextprotocol", "sdk")) or not shutil.which("node"):
    print("skipped: set VESK_MCP_SDK to a folder with @modelcontextprotocol/sdk installed")
    sys.exit(77)

TOKEN = "5a" * 24
server = subprocess.Popen([qz, "serve", "--pack", pack, "--token", TOKEN, "--port", "0", "--seconds", "60"],
                          stdout=subprocess.PIPE, text=True)
try:
    port = server.stdout.readline().split(":")[2].split("/")[0]
    with tempfile.TemporaryDirectory() as folder:
        # ES modules find packages beside the script, not through NODE_PATH.
        os.symlink(modules, os.path.join(folder, "node_modules"))
        shutil.copy(script, os.path.join(folder, "client.mjs"))
        done = subprocess.run(["node", os.path.join(folder, "client.mjs"), port, TOKEN],
                              capture_output=True, text=True, timeout=60)
finally:
    server.terminate()
    server.communicate(timeout=30)

expected = ['server {"name":"rudarera","title":"Orbalune","version":"0.5.0"}', "info 3", "picture text,image"]
lines = done.stdout.splitlines()
missing = [line for line in expected if line not in lines]
if done.returncode != 0 or missing or not any(l.startswith("tools ") and "game_start" in l for l in lines):
    print(done.stdout, done.stderr, "missing:", missing)
    sys.exit(1)
print("ok")
