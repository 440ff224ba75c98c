#!/usr/bin/env bash
# u830logo.exe started where Wine has no display, so that its window cannot be created:
# PROGRAM PREFIX_FOLDER. The program must end with status 1 after telling the reason (a box
# that Wine without a display cannot show), never with an uncaught exception ("terminate
# called…", status 3), and write nothing. Exits 77 (skipped) where Wine is missing.
set -euo pipefail
program=$1 prefix=$2
command -v wine >/dev/null && command -v wineserver >/dev/null || {
  echo "skipped: wine is not installed"
  exit 77
}
scratch=$(mktemp -d /tmp/u830-no-display.XXXXXX)
cleanup() {
  local rc=$?
  WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$scratch"
  exit "$rc"
}
trap cleanup EXIT
mkdir "$scratch/program"
cp "$program" "$scratch/program/"
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
rc=0
(cd "$scratch/program" && timeout 300 wine "./$(basename "$program")" </dev/null >"$scratch/out" 2>"$scratch/err") || rc=$?
fail() {
  echo "no display: FAILED: $*"
  echo "--- the program's output:"
  cat "$scratch/out" "$scratch/err"
  exit 1
}
grep -q "terminate called" "$scratch/err" && fail "the failure escaped as an uncaught exception"
[ "$rc" -eq 1 ] || fail "exit status $rc, not 1"
left=$(cd "$scratch/program" && ls -A | grep -v -x "$(basename "$program")" || true)
[ -z "$left" ] || fail "the program wrote: $left"
echo "no display: the start failed with status 1, nothing written"
