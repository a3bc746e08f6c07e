#!/usr/bin/env bash
# Prints the instructions the game takes from its start until its title is shown, a number a
# busy machine cannot move, and then those of the bare one-frame Vulkan program (gpu-probe
# --frames 1) to set it against. Each runs under callgrind (every thread counted, the software
# Vulkan driver's included); the game ends itself once the title has shown (QZ_EXIT_AT_TITLE),
# in the setting bench/game_start.sh makes. The game is started `starts` times (default 3) and
# the fewest instructions are printed: a loading frame that comes while the render worker still
# draws the one before is left out, so that one start may draw a frame more than another.
# Its row in bench/instructions.sh is "startup".
#   bench/startup_count.sh [build-dir] [starts]
# The build directory (default build-release) must hold orbalune and gpu-probe, built. Needs a
# display: without DISPLAY a private Xvfb is started.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
starts=${2:-3}
source bench/game_start.sh
game_start_on_display "$PWD/bench/startup_count.sh" "$build" "$starts"
trap 'rm -rf "$work"' EXIT
export QZ_EXIT_AT_TITLE=1

# Prints the count of the program's own process: the file named by its process id (a process
# it forks writes one too).
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.%p" "$@" >/dev/null 2>"$work/run.log" &
  local pid=$!
  wait "$pid" || true
  local total
  total=$(sed -n 's/^totals: \([0-9]*\)/\1/p' "$work/callgrind.$pid" 2>/dev/null)
  [[ -n "$total" ]] || { echo "startup_count.sh: callgrind gave no count for $1" >&2; cat "$work/run.log" >&2; exit 1; }
  echo "$total"
}

game=
for _ in $(seq "$starts"); do
  total=$(count "$build/game/app/orbalune")
  grep -q "^startup: title shown" "$work/run.log" ||
    { echo "startup_count.sh: the game showed no title" >&2; cat "$work/run.log" >&2; exit 1; }
  [[ -n "$game" && "$game" -le "$total" ]] || game=$total
done
bare=$(count "$build/tools/gpu-probe" --frames 1)
echo "$game $bare"
