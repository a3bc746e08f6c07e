#!/usr/bin/env bash
# Prints the instructions one frame of the title's demo takes, every thread's (the software
# Vulkan driver's included), a number a busy machine cannot move: bench_frame_pacing's
# DemoFrame case under callgrind, which counts only the frames it draws of the demo held at
# one tick (instrumentation starts with them, so the start-up costs little time).
#   bench/demo_frame_count.sh [build-dir]
# The build directory (default build-release) must be configured with VESK_BENCH=ON; the
# script builds bench_frame_pacing in it. Needs a display: without DISPLAY a private Xvfb is
# started.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
source bench/game_start.sh
game_start_on_display "$PWD/bench/demo_frame_count.sh" "$build"
trap 'rm -rf "$work"' EXIT
command -v valgrind >/dev/null || { echo "demo_frame_count.sh: valgrind is not installed" >&2; exit 1; }
(source scripts/env.sh && cmake --build "$build" -j"$jobs" --target bench_frame_pacing >/dev/null)

valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/callgrind.%p" \
  "$build/bench/bench_frame_pacing" --benchmark_filter=DemoFrame >"$work/out" 2>"$work/log" || true
dump=$(grep -l "^desc: Trigger: Client Request" "$work"/callgrind.* 2>/dev/null | head -1)
total=$(sed -n 's/^summary: \([0-9]*\)/\1/p' "${dump:-/dev/null}")
frames=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' "$work/out")
tick=$(sed -n 's/.* tick=\([0-9]*\).*/\1/p' "$work/out")
[[ -n "$total" && -n "$frames" ]] || { echo "demo_frame_count.sh: no count" >&2; cat "$work/out" "$work/log" >&2; exit 1; }
awk -v t="$total" -v f="$frames" -v k="$tick" \
  'BEGIN { printf "demo-frame %12.1f million instructions per frame of the title demo (tick %s, %d frames)\n", t / f / 1e6, k, f }'
