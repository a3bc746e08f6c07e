#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest (the Windows build's crosscompiling emulator).
# Wine's output goes to a file first: a Wine process that outlives the program keeps the
# pipes it inherited open, and CTest would wait for them. Standard input is /dev/null, and
# the script ends with the program's exit code. scripts/run-tests.sh makes the prefix.
export WINEDEBUG="${WINEDEBUG:--all}"
# A crash must end the program with its fault code, not wait on the debugger's dialog.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winedbg.exe=d}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
wine "$@" >"$out" 2>&1 </dev/null
code=$?
tr -d '\r' <"$out"
exit "$code"
