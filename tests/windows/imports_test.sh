#!/usr/bin/env bash
# Checks that a 32-bit Windows program imports only DLLs that every Windows from 7 on has, so
# that the one file runs on a user's machine without any DLL beside it.
# Usage: tests/windows/imports_test.sh EXE [ALLOWED_DLL...]
# ALLOWED_DLL names what this program may import (case does not matter); each must be one of
# the system's DLLs below. Without them, every DLL of that list is allowed.
set -euo pipefail

# DLLs of Windows itself, present in every installation from Windows 7 on (32-bit programs
# find them in SysWOW64 on 64-bit Windows), and none of them a redistributable:
#   kernel32  files, processes, memory, code pages: what every program imports
#   user32    windows, messages, message boxes, TrackMouseEvent
#   gdi32     fonts, bitmaps and painting
#   comdlg32  the open-file dialog
#   comctl32  the common controls (version 6 through the manifest)
#   shell32   ShellExecute, which opens the web links
#   advapi32  registry and security services; mingw's runtime and Info-ZIP's zip use it
#   ole32     COM, which the shell's functions and dialogs may need initialised
#   msimg32   TransparentBlt, a glyph drawn with a transparent colour
#   msvcrt    the C runtime mingw-w64 builds on; a part of Windows since Windows 2000,
#             unlike the versioned runtimes (msvcr100.dll and so on) and ucrtbase.dll
#             (Windows 10's, an update on Windows 7)
system_dlls=(kernel32.dll user32.dll gdi32.dll comdlg32.dll comctl32.dll shell32.dll advapi32.dll ole32.dll
  msimg32.dll msvcrt.dll)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -ge 1 ] || fail "usage: $0 EXE [ALLOWED_DLL...]"
exe=$1
shift
name=$(basename "$exe")
[ -f "$exe" ] || fail "$exe is missing"
command -v i686-w64-mingw32-objdump >/dev/null || fail "i686-w64-mingw32-objdump is missing (run scripts/install-deps.sh)"

lower() { tr 'A-Z' 'a-z'; }
if [ $# -gt 0 ]; then
  allowed=" $(printf '%s ' "$@" | lower)"
  for dll in $allowed; do
    [[ " ${system_dlls[*]} " == *" $dll "* ]] || fail "$dll is not one of the DLLs every Windows has (${system_dlls[*]})"
  done
else
  allowed=" ${system_dlls[*]} "
fi

headers=$(LC_ALL=C i686-w64-mingw32-objdump -p "$exe") || fail "objdump cannot read $exe"
grep -q 'file format pei-i386' <<<"$headers" || fail "$name is not a 32-bit Windows program"
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr -d '\r' | lower)
# Every program imports kernel32 at least; nothing found means objdump's listing changed.
[ -n "$imports" ] || fail "no import table found in $name"

for dll in $imports; do
  case $dll in
    lib*.dll | zlib1.dll | mingwm10.dll)
      fail "$name needs $dll, a DLL of mingw or of a library, which Windows does not have: link it statically" ;;
    ucrtbase.dll | api-ms-win-*.dll | msvcr[0-9]*.dll | msvcp[0-9]*.dll | vcruntime*.dll)
      fail "$name needs $dll, a C runtime that Windows 7 lacks without an update or a redistributable" ;;
  esac
  [[ $allowed == *" $dll "* ]] || fail "$name needs $dll, which is not among the allowed DLLs:$allowed"
done
echo "$name imports $(paste -sd " " <<<"$imports"): Windows' own DLLs only"
