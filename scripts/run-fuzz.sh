#!/usr/bin/env bash
# Runs every libFuzzer target built in build-fuzz/fuzz/ for a while and prints a table of
# what each did. test.sh --fuzz builds the targets and calls this.
#
#   scripts/run-fuzz.sh [BUILD_DIR]
#
#   FUZZ_SECONDS   how long each target fuzzes (30)
#   FUZZ_TIMEOUT   the most seconds one input may take before it counts as a finding (20)
#   FUZZ_SEEDS     the most seeds a target starts from (256); the script limits target,
#                  which runs some thirty inputs a second, starts from at most 96, of them at
#                  most 64 from the parser's corpus
#   FUZZ_TARGETS   a pattern (bash regular expression) choosing the targets by name; all by default
#
# Each target starts from a bounded set of seeds, its committed corpus first and then the
# smallest of what its last run found, so that a slow target spends its time mutating and
# not reading a corpus that grew over many runs. A target fails the run when it stops
# before its time, crashes, leaks, overstays the time an input may take, runs out of
# memory, reports undefined behaviour (which is fatal here) or never gets past its seeds.
# Findings are kept as build-fuzz/findings/<target>-*, logs as build-fuzz/fuzz_<target>.log.
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
timeout="${FUZZ_TIMEOUT:-20}"
cap="${FUZZ_SEEDS:-256}"
parserCap=64
slowCap=$((cap < 96 ? cap : 96))
only="${FUZZ_TARGETS:-}"

# The project's leak suppressions, as the tests have them: without them a target whose
# library keeps a known block dies on its first seed and never fuzzes.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Undefined behaviour stops the target (the build makes every check fatal too), so the
# input that caused it is kept and the run fails.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The files of the folders, smallest first.
by_size() {
  local source
  for source in "$@"; do
    [[ -d "$source" ]] && find "$source" -maxdepth 1 -type f -printf '%s\t%p\n'
  done | sort -n | cut -f2-
}

# Copies at most LIMIT distinct files into OUT: every file of the first source, then the
# smallest of the others. Usage: take_seeds OUT LIMIT SOURCE...
take_seeds() {
  local out="$1" limit="$2" count=0 file sum
  shift 2
  mkdir -p "$out"
  declare -A seen=()
  while IFS= read -r file; do
    ((count < limit)) || break
    sum="$(md5sum <"$file")"
    [[ -z "${seen[$sum]:-}" ]] || continue
    seen[$sum]=1
    cp "$file" "$out/seed-$count"
    count=$((count + 1))
  done < <(by_size "$1"; by_size "${@:2}")
}

# The parser's seeds reduced to the ones that reach new code in the parser, by the parser
# target itself (fast), into a folder.
parser_sample() {
  local out="$1" parser="$build/fuzz/fuzz_luau_parser"
  rm -rf "$out" && mkdir -p "$out"
  [[ -x "$parser" ]] || return 0
  "$parser" -merge=1 -timeout="$timeout" "$out" fuzz/corpus/luau_parser "$build/corpus/fuzz_luau_parser" \
    >"$build/fuzz_luau_parser.merge.log" 2>&1 || true
}

# What the log says: runs, edges, seeds read and the finding, as "runs edges seeds finding".
read_log() {
  local log="$1" status="$2" runs edges seeds finding="" ran
  runs="$(grep -oE '^Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' | tail -n1)"
  [[ -n "$runs" ]] || runs="$(grep -oE '^#[0-9]+' "$log" | tail -n1 | tr -d '#')"
  edges="$(grep -oE 'cov: [0-9]+' "$log" | tail -n1 | grep -oE '[0-9]+')"
  seeds="$(grep -oE '^#[0-9]+[[:space:]]+INITED' "$log" | grep -oE '[0-9]+' | head -n1)"
  ran="$(grep -oE '^Done [0-9]+ runs in [0-9]+ second' "$log" | grep -oE '[0-9]+ second' | grep -oE '[0-9]+')"
  if grep -q 'runtime error:' "$log"; then finding="undefined behaviour"
  elif grep -q 'ERROR: LeakSanitizer' "$log"; then finding="leak"
  elif grep -q 'ALARM: libFuzzer: timeout' "$log"; then finding="timeout"
  elif grep -qE 'out-of-memory|ERROR: libFuzzer: malloc' "$log"; then finding="out of memory"
  elif grep -qE 'ERROR: (AddressSanitizer|libFuzzer)' "$log"; then finding="crash"
  elif ((status != 0)); then finding="stopped (exit $status)"
  elif [[ -z "$seeds" || -z "$runs" ]] || ((runs <= seeds)); then finding="no mutation"
  elif [[ -z "$ran" ]] || ((ran + 2 < seconds)); then finding="stopped early"
  fi
  echo "${runs:-0} ${edges:-0} ${seeds:-0} ${finding:-none}"
}

mkdir -p "$build/findings" "$build/corpus"
rows=()
failed=()
for f in "$build"/fuzz/fuzz_*; do
  [[ -x "$f" && -f "$f" ]] || continue
  name="$(basename "$f")"
  name="${name#fuzz_}"
  [[ -z "$only" || "$name" =~ $only ]] || continue
  echo "== $name for ${seconds}s"
  corpus="$build/corpus/fuzz_$name"
  fresh="$corpus.run"
  rm -rf "$fresh"
  committed="fuzz/corpus/$name"
  if [[ "$name" == script_limits ]]; then
    # Its own hand-written seeds, what its last run found and a sample of the parser's corpus.
    parser_sample "$build/corpus/parser_sample"
    take_seeds "$fresh.sample" "$parserCap" "$build/corpus/parser_sample"
    take_seeds "$fresh" "$slowCap" fuzz/script_limits_seeds "$corpus" "$fresh.sample"
    rm -rf "$fresh.sample"
  else
    take_seeds "$fresh" "$cap" "$committed" "$corpus"
  fi
  log="$build/fuzz_$name.log"
  "$f" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/$name-" "$fresh" >"$log" 2>&1
  status=$?
  # What this run found is the next run's starting point (within the cap).
  rm -rf "$corpus" && mv "$fresh" "$corpus"
  read -r runs edges seeds finding < <(read_log "$log" "$status")
  tail -n 2 "$log"
  rows+=("$(printf '%-20s %10s %8s %8s  %s' "$name" "$runs" "$edges" "$seeds" "$finding")")
  [[ "$finding" == none ]] || failed+=("$name")
done

echo
printf '%-20s %10s %8s %8s  %s\n' target runs edges seeds finding
printf '%s\n' "${rows[@]}"
if ((${#failed[@]})); then
  echo "fuzz targets that failed: ${failed[*]} (logs: $build/fuzz_<name>.log, inputs: $build/findings/)" >&2
  exit 1
fi
if ((${#rows[@]} == 0)); then
  echo "no fuzz target ran" >&2
  exit 1
fi
exit 0
