#!/usr/bin/env bash
# Installs what is missing, builds the optimised game in build-release/ and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
source scripts/env.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF >/dev/null
cmake --build build-release -j"$jobs"
if [[ -x build-release/game/app/orbalune ]]; then
  exec build-release/game/app/orbalune "$@"
fi
echo "The game's window is not in this build yet. What the build can do so far:"
echo "  build-release/tools/vesk-dev help        engine foundation and command tools"
[[ -x build-release/tools/qz-headless ]] && echo "  build-release/tools/qz-headless help     play levels headless"
[[ -x build-release/tools/gpu-probe ]] && echo "  build-release/tools/gpu-probe --info     graphics device probe"
exit 0
