#!/usr/bin/env bash
# Configures tests/windows/toolchain_check with the mingw toolchain file against the
# libraries of scripts/build-windows-deps.sh, builds it, checks that the program imports only
# Windows' own DLLs, and runs it under Wine through ctest (CMAKE_CROSSCOMPILING_EMULATOR).
# Usage: tests/windows/toolchain_check.sh [BUILD_FOLDER]   (default: build/windows-deps)
set -euo pipefail
[ $# -gt 0 ] && WINE_BUILD=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"
root=$(cd "$here/../.." && pwd)
out=$WINE_BUILD/toolchain_check
cmake -S "$here/toolchain_check" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
  -DU830_WINDOWS_DEPS="$WINE_BUILD/prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" -j "${JOBS:-2}" >/dev/null
imports=$(i686-w64-mingw32-objdump -p "$out/toolchain_check.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z\n' 'a-z ')
echo "toolchain_check.exe imports: $imports"
for dll in $imports; do
  case $dll in kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll) ;; *) wine_fail "toolchain_check.exe needs $dll" ;; esac
done
wine_start
trap wine_stop EXIT
wine_check_exit_code
(cd "$out" && ctest --output-on-failure)
