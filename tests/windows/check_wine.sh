#!/usr/bin/env bash
# Proves that Wine runs 32-bit Windows programs and passes their exit code on, before any
# test relies on it, and that it uses code page 936 under a Chinese locale. Usage: tests/windows/check_wine.sh [BUILD_FOLDER]
set -euo pipefail
[ $# -gt 0 ] && WINE_BUILD=$1
source "$(dirname "$0")/wine_env.sh"
wine_start
trap wine_stop EXIT
wine_check_exit_code
echo "Wine passes a 32-bit program's exit code on (3)."
wine_check_code_page
