#!/usr/bin/env bash
# Runs the Windows app tests (the window and whole runs) under Wine on a display and in a Wine
# prefix of their own: PREFIX_FOLDER PROGRAM [ARGUMENTS...]. Exits 77 (skipped) where Wine,
# Xvfb, xdotool or the Song face is missing.
set -euo pipefail
prefix=$1 program=$2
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
wine "$program" "$@" </dev/null || rc=$?
exit "$rc"
