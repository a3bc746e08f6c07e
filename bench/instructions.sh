#!/usr/bin/env bash
# Counts the instructions the game's hot paths take, a number a busy machine cannot move:
# per tick of the 3-minute level (played, and left still) and of the busiest board, per command line (RunLine), per
# byte of each JSON document read, per tick of a verified replay and per tick game.advance runs,
# and the game's start-up until the title is shown (the fewest of three starts,
# bench/startup_count.sh, which needs a display or xvfb-run). Each other workload runs under callgrind twice, with N runs and with
# none, and the difference is divided by the units of work the N runs did.
#   bench/instructions.sh [build-dir] [workload...]
# The build directory (default build-release) must be configured with VESK_BENCH=ON; the
# script builds instructions_probe in it (and orbalune and gpu-probe for startup). Workloads: tick busy still
# line json-game json-mixed replay advance startup, rapidjson-game and rapidjson-mixed (RapidJSON reading
# the JSON documents, the mark the engine's reader is held to), and yardstick, a fixed sort of 256 numbers
# that the others can be compared with.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
shift || true
workloads=("$@")
[ ${#workloads[@]} -gt 0 ] || workloads=(tick busy still line json-game json-mixed rapidjson-game rapidjson-mixed replay advance startup yardstick)

if ! command -v valgrind >/dev/null; then
    echo "instructions.sh: valgrind is not installed" >&2
    exit 1
fi
targets=(instructions_probe)
[[ " ${workloads[*]} " != *" startup "* ]] || targets+=(orbalune gpu-probe)
(source scripts/env.sh && cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null)
probe="$build/bench/instructions_probe"

# How many runs each workload makes: enough that start-up noise is far below one unit.
declare -A runs=([tick]=3 [busy]=3 [still]=3 [line]=20000 [json-game]=3 [json-mixed]=3 [rapidjson-game]=3 [rapidjson-mixed]=3 [replay]=3 [advance]=2 [yardstick]=20000)
declare -A unit=([tick]="tick" [busy]="tick (busiest board)" [still]="tick (still board)" [line]="command line" [json-game]="byte (game JSON)"
                 [json-mixed]="byte (mixed JSON)" [rapidjson-game]="byte (game JSON, RapidJSON)"
                 [rapidjson-mixed]="byte (mixed JSON, RapidJSON)" [replay]="verified replay tick" [advance]="game.advance tick"
                 [yardstick]="sort of 256 numbers")

# Prints "<instructions> <units>" for one run of the probe.
count() {
    local log out
    log=$(mktemp)
    out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$probe" "$1" "$2" 2>"$log")
    local collected
    collected=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log")
    rm -f "$log"
    [ -n "$collected" ] || { echo "instructions.sh: callgrind gave no count for $1" >&2; exit 1; }
    echo "$collected $out"
}

for w in "${workloads[@]}"; do
    if [ "$w" = startup ]; then
        read -r game bare < <(bench/startup_count.sh "$build") || true
        [ -n "${bare:-}" ] || exit 1
        awk -v g="$game" -v b="$bare" 'BEGIN { printf "%-11s %12.1f million instructions to the title shown (%.2fx the bare one-frame program'"'"'s %.1f million; fewest of 3 starts)\n", "startup", g / 1e6, g / b, b / 1e6 }'
        continue
    fi
    [ -n "${runs[$w]:-}" ] || { echo "instructions.sh: unknown workload $w" >&2; exit 2; }
    read -r base _ < <(count "$w" 0)
    read -r total units < <(count "$w" "${runs[$w]}")
    awk -v d="$((total - base))" -v u="$units" -v name="${unit[$w]}" -v w="$w" \
        'BEGIN { printf "%-15s %12.1f instructions per %s (%d units)\n", w, d / u, name, u }'
done
