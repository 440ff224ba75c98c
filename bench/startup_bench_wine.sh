#!/usr/bin/env bash
# The start-up benchmark of the Windows program under Wine, on a display and in a Wine prefix
# of their own whose server stays up for the whole measurement. Usage:
#   bench/startup_bench_wine.sh build/windows/bin/u830logo.exe build/windows/bin/bare_window.exe [RUNS]
set -euo pipefail
program=$(realpath "$1") bare=$(realpath "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(dirname "$program")/../wineprefix-bench
WINE_WINDOW_LIMIT=120
scratch=$(mktemp -d /tmp/u830-startup-bench-wine.XXXXXX)
wine_window_fail() {
  echo "start-up bench (Wine): FAILED: $*"
  exit 1
}
# shellcheck source=../tests/app/wine_window.sh
. "$here/../tests/app/wine_window.sh"
cleanup() {
  local rc=$?
  wine_window_stop
  rm -rf "$scratch"
  exit "$rc"
}
trap cleanup EXIT
wine_window_start "$prefix" "$scratch"
python3 "$here/startup_bench.py" "$program" "$bare" "${1:-15}" --wine
