# Sourced by the Windows window tests: a display of their own (Xvfb) and a Wine prefix of their
# own whose server runs with that display. A Wine server that was started without a display
# (the unit tests' one) keeps every later window of its prefix off screen, and Wine without a
# display creates no window at all. The window's Song face "宋体" (SimSun on Windows) is mapped
# to an installed Song face. Call wine_window_stop at the end. Brings real_window_lib.sh along.
#
# Needs: WINE_WINDOW_LIMIT (seconds per wait) and wine_window_fail (prints and exits), both set
# by the caller.

# shellcheck source=real_window_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/real_window_lib.sh"

export WINEDEBUG=-all
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Code page 936 for the program's ANSI calls, and the dialogs in Chinese.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
unset WAYLAND_DISPLAY
# The installed Song (Ming) face that stands in for SimSun: fonts-arphic-uming.
WINE_WINDOW_SONG_FACE="AR PL UMing CN"

wine_window_wait() {  # what, command...
  local what=$1 end=$((SECONDS + WINE_WINDOW_LIMIT))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || wine_window_fail "no $what within ${WINE_WINDOW_LIMIT} s"
    sleep 0.2
  done
}

wine_window_start() {  # prefix folder, scratch folder
  local prefix=$1 scratch=$2
  for tool in wine wineserver Xvfb xdotool fc-list; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
  fc-list | grep -q "$WINE_WINDOW_SONG_FACE" || { echo "skipped: the font $WINE_WINDOW_SONG_FACE is not installed"; exit 77; }
  start_xvfb "$scratch" wine_window_wait wine_window_fail

  export WINEPREFIX=$prefix
  mkdir -p "$WINEPREFIX"
  # A server of this prefix that another display started would put the windows there.
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1
  [ -f "$WINEPREFIX/system.reg" ] || wine wineboot -i </dev/null >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/u830-song-face" ]; then
    local face
    for face in 宋体 SimSun NSimSun 新宋体; do
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "$WINE_WINDOW_SONG_FACE" /f \
        </dev/null >/dev/null 2>&1 || wine_window_fail "cannot map the font $face in $WINEPREFIX"
    done
    touch "$WINEPREFIX/u830-song-face"
  fi
}

wine_window_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  stop_xvfb
}
