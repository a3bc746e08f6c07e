#!/usr/bin/env bash
# Measures the game's start-up side by side with a bare one-frame Vulkan program (gpu-probe
# --frames 1), taking turns so that both see the same machine: the processor seconds every
# thread of the game used until the title was shown (a figure a busy machine moves far less
# than the wall clock), the seconds until its first picture and until the title, and the
# bare program's processor seconds and seconds to its one frame. Prints each run and the
# medians, and the game's figures as multiples of the bare program's.
#   bench/startup.sh [build-dir] [runs]
# The build directory (default build-release) holds orbalune and gpu-probe (built here with
# the job count scripts/env.sh chooses). Needs a display: without DISPLAY a private Xvfb is
# started; Mesa's software Vulkan driver is used unless drivers are named (bench/game_start.sh).
# The instruction count to the title, which load cannot move, is bench/instructions.sh startup.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
build=${1:-build-release}
runs=${2:-5}
cmake --build "$build" -j"$jobs" --target orbalune gpu-probe >/dev/null
game="$build/game/app/orbalune"
probe="$build/tools/gpu-probe"

source bench/game_start.sh
game_start_on_display "$PWD/bench/startup.sh" "$build" "$runs"
trap 'rm -rf "$work"' EXIT
# The game ends itself once the title has shown.
export QZ_EXIT_AT_TITLE=1

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf "%-4s %10s %10s %10s %10s %10s\n" run game-cpu first-pic title bare-cpu bare-frame
for run in $(seq "$runs"); do
  # The game reports its moments on standard error and ends once the title has shown.
  timeout -s TERM 8 "$game" 2>"$work/game.log" >/dev/null || true
  cpu=$(sed -n 's/^startup: title shown .* s (cpu \(.*\) s)$/\1/p' "$work/game.log")
  first=$(sed -n 's/^startup: first frame shown \([0-9.]*\) s.*/\1/p' "$work/game.log")
  title=$(sed -n 's/^startup: title shown \([0-9.]*\) s.*/\1/p' "$work/game.log")
  [[ -n "$cpu" && -n "$first" ]] || { echo "startup.sh: the game showed no title" >&2; cat "$work/game.log" >&2; exit 1; }
  start=$(date +%s.%N)
  /usr/bin/time -o "$work/bare" -f "%U %S" "$probe" --frames 1 >/dev/null 2>&1
  bare=$(tail -n 1 "$work/bare")
  bareWall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  bareCpu=$(echo "$bare" | awk '{ print $1 + $2 }')
  printf "%-4s %10s %10s %10s %10.2f %10.2f\n" "$run" "$cpu" "$first" "$title" "$bareCpu" "$bareWall"
  echo "$cpu $first $title $bareCpu $bareWall" >>"$work/runs"
done
cpu=$(cut -d' ' -f1 "$work/runs" | median)
first=$(cut -d' ' -f2 "$work/runs" | median)
title=$(cut -d' ' -f3 "$work/runs" | median)
bareCpu=$(cut -d' ' -f4 "$work/runs" | median)
bareWall=$(cut -d' ' -f5 "$work/runs" | median)
printf "%-4s %10s %10s %10s %10.2f %10.2f\n" median "$cpu" "$first" "$title" "$bareCpu" "$bareWall"
awk -v c="$cpu" -v f="$first" -v bc="$bareCpu" -v bw="$bareWall" 'BEGIN {
  printf "startup    %.2f CPU seconds to the title (%.1fx the bare program), first picture at %.2f s (%.2fx)\n",
         c, c / bc, f, f / bw }'
