#!/usr/bin/env bash
# Installs the real MCP clients the AI tests drive (engine/ai/tests/clients: the SDK, the
# inspector's command-line mode, the conformance suite and the Node 22 it needs) from the npm
# registry into a folder of the build, exactly as the lockfile pins them. Does nothing when
# that lockfile is installed there already.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
into="${1:?usage: install-ai-clients.sh FOLDER}"
from="$here/engine/ai/tests/clients"
mkdir -p "$into"
if [[ -d "$into/node_modules" ]] && cmp -s "$from/package-lock.json" "$into/.installed-lock.json"; then
  exit 0
fi
cp "$from/package.json" "$from/package-lock.json" "$into/"
(cd "$into" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
cp "$from/package-lock.json" "$into/.installed-lock.json"
