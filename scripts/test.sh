#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Windows build's libraries and
# tools under Wine, then the normal build, then the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer), then the Windows build, whose test programs run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# The program and the tests handle Chinese file names and window titles; a bare system sets
# no locale at all, and in "C" Qt gives the X window its title in a form the X tools cannot
# read. C.UTF-8 is always there on Debian.
case "$(locale charmap 2>/dev/null)" in UTF-8) ;; *) export LC_ALL=C.UTF-8 ;; esac
bash scripts/install-deps.sh
# Cross-built from Debian's sources once per build folder, then checked under Wine: Wine must
# pass a 32-bit program's exit code on before any Windows test can mean anything.
bash scripts/build-windows-deps.sh
for check in check_wine tools_test toolchain_check; do
  bash "tests/windows/$check.sh"
done
for preset in default asan windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
