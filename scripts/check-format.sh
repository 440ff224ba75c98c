#!/usr/bin/env bash
# Checks every tracked C and C++ file against .clang-format (updater/ has its own); with --fix
# it rewrites them instead. The pinyin index stays as its generator writes it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp' | grep -v -x 'src/imcode/PinyinIndex.cpp')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
fi
