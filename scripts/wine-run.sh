#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest (the Windows build's crosscompiling emulator).
# Wine's output goes to a file first: a Wine process that outlives the program keeps the
# pipes it inherited open, and CTest would wait for them. Standard input is /dev/null, and
# the script ends with the program's exit code. scripts/run-tests.sh makes the prefix.
export WINEDEBUG="${WINEDEBUG:--all}"
# A crash must end the program with its fault code, not wait on the debugger's dialog.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winedbg.exe=d}"
# The wineserver kills a program's Unix process outright when it is still there half a
# second after the program's last thread ended; on a busy machine a program that unloads a
# graphics driver can take longer than that, and Wine would then report the kill instead of
# the program's own exit code. Wine's start.exe (/exec: the same handles and console, no new
# window) waits for the program through the wineserver, which keeps the code the program
# ended with, and ends with that code itself. A Unix path is given as the Z: drive's.
program="$1"; shift
[[ "$program" == /* ]] && program="Z:${program//\//\\}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
wine start /exec "$program" "$@" >"$out" 2>&1 </dev/null
code=$?
tr -d '\r' <"$out"
exit "$code"
