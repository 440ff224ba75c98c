#!/usr/bin/env bash
# Runs the Windows app tests (the window and whole runs) under Wine on a display and in a Wine
# prefix of their own: PREFIX_FOLDER PROGRAM [ARGUMENTS...]. A PROGRAM that is no ".exe" (the
# start-up benchmark's script) is run as it is, in the same display and prefix, and starts the
# Windows programs itself. Exits 77 (skipped) where Wine, Xvfb, xdotool or the Song face is
# missing.
set -euo pipefail
prefix=$(realpath -m "$1") program=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
WINE_WINDOW_LIMIT=${U830_REAL_WINDOW_TIMEOUT:-120}
scratch=$(mktemp -d /tmp/u830-wine-app.XXXXXX)
wine_window_fail() {
  echo "wine app tests: FAILED: $*"
  exit 1
}
# shellcheck source=wine_window.sh
. "$here/wine_window.sh"
cleanup() {
  local rc=$?
  wine_window_stop
  rm -rf "$scratch"
  exit "$rc"
}
trap cleanup EXIT
wine_window_start "$prefix" "$scratch"
rc=0
case $program in
  *.exe) wine "$program" "$@" </dev/null || rc=$? ;;
  *) "$program" "$@" </dev/null || rc=$? ;;
esac
exit "$rc"
