#!/usr/bin/env bash
# The whole-run benchmark of the Windows program under Wine: run_bench.exe on a display and in a
# Wine prefix of their own, whose server stays up for the whole measurement, so that the runs
# and the floor's gzip.exe and zip.exe meet the same server. Usage:
#   bench/run_bench_wine.sh build/windows/bin/run_bench.exe [RUNS] [--trace]
set -euo pipefail
program=$(realpath "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(dirname "$program")/../wineprefix-bench
WINE_WINDOW_LIMIT=120
scratch=$(mktemp -d /tmp/u830-run-bench-wine.XXXXXX)
wine_window_fail() {
  echo "run bench (Wine): FAILED: $*"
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
wine "$program" --target 1.10 "$@" </dev/null
