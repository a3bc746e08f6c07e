#!/usr/bin/env bash
# Installs what is missing, builds the optimised game in build-release/ and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/env.sh
# The package check and the configure step run again only when the package list, the
# install script or a CMake file changed since the last start that ran them.
stamp=build-release/.play-stamp
state="$( { sha256sum scripts/packages.txt scripts/install-deps.sh
            find . -type d \( -name '.git' -o -name 'build*' \) -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) \
              -printf '%p %T@\n' | sort; } | sha256sum)"
if [[ ! -f build-release/build.ninja || "$(cat "$stamp" 2>/dev/null)" != "$state" ]]; then
  scripts/install-deps.sh
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF >/dev/null
  echo "$state" >"$stamp"
fi
cmake --build build-release -j"$jobs"
if [[ -x build-release/game/app/orbalune ]]; then
  exec build-release/game/app/orbalune "$@"
fi
echo "The game's window is not in this build yet. What the build can do so far:"
echo "  build-release/tools/vesk-dev help        engine foundation and command tools"
[[ -x build-release/tools/qz-headless ]] && echo "  build-release/tools/qz-headless help     play levels headless"
[[ -x build-release/tools/gpu-probe ]] && echo "  build-release/tools/gpu-probe --info     graphics device probe"
exit 0
