#!/bin/bash
# ctest's emulator for the Windows test programs: runs one under Wine with the prefix in
# WINEPREFIX and its server kept running. The first program of a Wine session starts Wine's
# own services, which live on with the program's standard streams: given ctest's pipes, they
# would keep ctest waiting, so the program writes into a file that is shown once it ends.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
# Persistent between the programs of a ctest run, yet never longer than a minute after the
# last one, should the run end without its fixture stopping the server (ctest -R).
wineserver -p60 </dev/null >/dev/null 2>&1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
wine "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
exit $rc
