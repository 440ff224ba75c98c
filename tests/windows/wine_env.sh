# Sourced by the Windows tests: a Wine prefix of their own under the build folder, quiet Wine,
# and one wineserver kept alive for the whole script (a fresh one per program costs seconds).
# Sets WINE_BUILD (the build folder) unless the caller did; call wine_stop at the end.
: "${WINE_BUILD:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/windows-deps}"
export WINEPREFIX="${WINEPREFIX:-$WINE_BUILD/wineprefix}"
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs when the prefix is made; console programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
MINGW_CC=i686-w64-mingw32-gcc-posix

wine_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wine_start() {
  command -v wine >/dev/null || wine_fail "wine is not installed (run scripts/install-deps.sh)"
  command -v wineserver >/dev/null || wine_fail "wineserver is not installed (run scripts/install-deps.sh)"
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  # Creating the prefix takes a while once; later starts find it made.
  [ -f "$WINEPREFIX/system.reg" ] || wine wineboot -i </dev/null >/dev/null 2>&1 || true
}

wine_stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
}

# Without wine32 Wine prints "wine32 is missing", runs nothing and still exits 0, so every
# check of a 32-bit program would pass unseen; a program whose exit code is 3 must give 3.
wine_check_exit_code() {
  local dir
  dir=$(mktemp -d)
  printf 'int main(void) { return 3; }\n' >"$dir/three.c"
  "$MINGW_CC" -static -O2 -o "$dir/three.exe" "$dir/three.c" || {
    rm -rf "$dir"
    wine_fail "cannot build a 32-bit Windows program with $MINGW_CC (run scripts/install-deps.sh)"
  }
  local rc=0
  wine "$dir/three.exe" </dev/null >"$dir/out" 2>&1 || rc=$?
  if [ "$rc" -ne 3 ]; then
    cat "$dir/out" >&2
    rm -rf "$dir"
    wine_fail "a 32-bit Windows program that returns 3 gave $rc under Wine; is wine32:i386 installed?"
  fi
  rm -rf "$dir"
}

# The program's texts are GBK; under a Chinese locale Wine must use code page 936 for the
# ANSI calls and the console. Prints what chcp says. chcp asks the console, and a program
# whose output is a pipe has none (chcp says 0), so it runs on a pseudo-terminal here.
wine_check_code_page() {
  local dir cps chcp
  dir=$(mktemp -d)
  printf '#include <windows.h>\n#include <stdio.h>\nint main(void) { printf("%%u %%u\\n", GetACP(), GetOEMCP()); return 0; }\n' >"$dir/cp.c"
  "$MINGW_CC" -static -O2 -o "$dir/cp.exe" "$dir/cp.c" || { rm -rf "$dir"; wine_fail "cannot build $dir/cp.exe"; }
  cps=$(LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 wine "$dir/cp.exe" </dev/null | tr -d '\r')
  rm -rf "$dir"
  chcp=$(LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 script -qc "wine cmd /c chcp" /dev/null </dev/null |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r' | grep -v '^$' || true)
  echo "under LANG=zh_CN.UTF-8, wine cmd /c chcp says: $chcp"
  echo "under LANG=zh_CN.UTF-8, GetACP and GetOEMCP give: $cps"
  [ "$cps" = "936 936" ] || wine_fail "Wine's code page under LANG=zh_CN.UTF-8 is not 936 (is the locale generated? run scripts/install-deps.sh)"
  case $chcp in *936) ;; *) wine_fail "chcp under LANG=zh_CN.UTF-8 does not say 936" ;; esac
}
