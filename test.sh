#!/usr/bin/env bash
# Installs what is missing, builds the tests and tools with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/, and runs every test with CTest.
#   ./test.sh           build and run all tests
#   ./test.sh --bench   build the optimised benchmarks in build-release/ and run them
#   ./test.sh --fuzz    build the libFuzzer targets with clang in build-fuzz/ and run each for a while
#                       (scripts/run-fuzz.sh); FUZZ_SECONDS=30 FUZZ_TARGETS=json ./test.sh --fuzz
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
source scripts/env.sh

case "${1:-}" in
  --bench)
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON >/dev/null
    cmake --build build-release -j"$jobs"
    for b in build-release/bench/bench_*; do
      [[ -x "$b" ]] && "$b"
    done
    exit 0
    ;;
  --fuzz)
    scripts/install-deps.sh scripts/packages-fuzz.txt
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVESK_TESTS=OFF -DVESK_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j"$jobs"
    # Each target fuzzes for FUZZ_SECONDS (30) and the run ends with a table of what each did;
    # the script's header lists its other settings.
    exec scripts/run-fuzz.sh build-fuzz
    ;;
  "") ;;
  *) echo "usage: ./test.sh [--bench|--fuzz]" >&2; exit 2 ;;
esac

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DVESK_SANITIZE=ON >/dev/null
cmake --build build -j"$jobs"
# The AI tests drive real MCP clients from the npm registry wherever Node is (CI always has it).
if command -v node >/dev/null; then
  command -v npm >/dev/null || scripts/install-deps.sh scripts/packages-node.txt
  scripts/install-ai-clients.sh build/ai-clients
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
scripts/run-tests.sh build -j"$jobs"
# The Direct3D back ends: cross-built for Windows and tested under Wine.
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-win -j"$jobs"
scripts/run-tests.sh build-win -j"$jobs"
