#!/usr/bin/env bash
# The Windows installer under Wine, on a display and in a Wine prefix of their own (zh_CN,
# code page 936):
#
#   tests/windows/installer_test.sh SETUP_EXE PREFIX_FOLDER VERSION
#
# a silent install for all users (/S /AllUsers) puts u830logo.exe and uninstall.exe into
# Program Files, the Start-menu entry and the uninstall key (DisplayName, DisplayVersion,
# DisplayIcon, Publisher, UninstallString; DisplayVersion the project's VERSION). Wine lets root write everywhere, so the installed
# folder is then made read-only (a read-only bind mount), as Program Files is for a user; the
# installed program, started from there, must write nothing into it, put the sample picture
# into Documents\u830logo\ and make MENGHU_128K.supk there through a whole run clicked with
# xdotool. A silent uninstall must then take the program, its folder, the entry and the key,
# and leave the package. Exits 77 (skipped) where a tool is missing or no bind mount can be
# made (not root).
set -euo pipefail
setup=$(realpath "$1")
prefix=$(realpath -m "$2")
version=$3
here=$(cd "$(dirname "$0")" && pwd)
limit=${U830_REAL_WINDOW_TIMEOUT:-120}
[[ $limit =~ ^[1-9][0-9]*$ ]] || { echo "U830_REAL_WINDOW_TIMEOUT must be a number of seconds, not '$limit'"; exit 2; }
for tool in xclip xprop unzip python3 mount; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "skipped: the read-only bind mount needs root"; exit 77; }

scratch=$(mktemp -d /tmp/u830-installer.XXXXXX)
out=$scratch/out.log
clip_pid="" mounted=""
overall_end=$((SECONDS + 8 * limit))
caption="生成u830第一屏ver3.2  vemol制作"

say() { echo "installer (Wine): $*"; }
fail() {
  say "FAILED: $*"
  take_screenshot "${TMPDIR:-/tmp}/u830-installer-failure"
  show_output
  exit 1
}
wine_window_fail() { fail "$@"; }
WINE_WINDOW_LIMIT=$limit
# shellcheck source=../app/wine_window.sh
. "$here/../app/wine_window.sh"

cleanup() {
  local rc=$?
  close_program 10 >/dev/null 2>&1 || true
  if [ -n "$clip_pid" ]; then kill "$clip_pid" 2>/dev/null || true; fi
  if [ -n "$mounted" ]; then umount "$mounted" 2>/dev/null || umount -l "$mounted" || true; fi
  wine_window_stop
  rm -rf "$scratch"
  exit "$rc"
}
trap cleanup EXIT

# A fresh prefix each time: an install of an earlier run must not stand in for this one's.
rm -rf "$prefix"
# Wine links the user's Documents to the home folder's; keep those in the scratch folder.
export HOME=$scratch/home
mkdir -p "$HOME"
wine_window_start "$prefix" "$scratch"
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
reg_value() {  # key, value name: the data of a REG_SZ value
  # reg prints in the console's code page, 936 here.
  wine reg query "$1" /v "$2" 2>/dev/null | iconv -c -f GBK -t UTF-8 | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
}

# --- the silent install
wine "$setup" /S /AllUsers </dev/null >"$scratch/setup.log" 2>&1 || fail "the installer failed (exit $?)"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\u830logo'
location=$(reg_value "$key" InstallLocation)
[ -n "$location" ] || fail "no uninstall key $key with InstallLocation"
installed=$(unix_path "$location")
[ -f "$installed/u830logo.exe" ] || fail "u830logo.exe is not in $location"
[ -f "$installed/uninstall.exe" ] || fail "uninstall.exe is not in $location"
case $location in *"Program Files"*) ;; *) fail "installed into $location, not Program Files" ;; esac
for name in DisplayName DisplayVersion DisplayIcon Publisher UninstallString; do
  [ -n "$(reg_value "$key" "$name")" ] || fail "the uninstall key has no $name"
done
[ "$(reg_value "$key" DisplayName)" = "生成u830第一屏 (u830logo)" ] || fail "DisplayName is '$(reg_value "$key" DisplayName)'"
[ "$(reg_value "$key" DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(reg_value "$key" DisplayVersion)', not $version"
say "installed into $location: $(reg_value "$key" DisplayName) $(reg_value "$key" DisplayVersion)"
start_menu=$(unix_path 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')
[ -f "$start_menu/生成u830第一屏.lnk" ] || fail "no Start-menu entry in $start_menu"

# --- the installed program in a folder the user cannot write
mount --bind "$installed" "$installed" && mounted=$installed && mount -o remount,bind,ro "$installed" ||
  { echo "skipped: no read-only bind mount over the installed folder"; exit 77; }
touch "$installed/probe" 2>/dev/null && fail "the read-only folder still takes files"
documents_windows="$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')\\Documents"
documents=$(unix_path "$documents_windows")
packages=$documents/u830logo

find_main() {
  main=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | tail -1 || true)
  [ -n "$main" ] && [ "$(xdotool getwindowname "$main" 2>/dev/null)" = "$caption" ]
}
launch_program() { cd "$installed" && exec wine ./u830logo.exe; }
display_refused() { grep -qi -e "can't open display" -e "cannot open display" -e "no driver could be loaded" "$out"; }
start_program launch_program display_refused "window captioned $caption"
sample_written() { [ -s "$packages/猛虎.jpg" ]; }
wait_until "sample picture in Documents\\u830logo" sample_written
program_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null || true; }

click_button() { xdotool mousemove --window "$main" 72 364 click 1; }
retry_step "open dialog" 15 click_button find_other_window
dialog=$other_window
path="$documents_windows\\u830logo\\猛虎.jpg"
enter_path() {
  sleep 1
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  if [ -n "$clip_pid" ]; then kill "$clip_pid" 2>/dev/null || true; fi
  printf '%s' "$path" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
  clip_pid=$!
  sleep 0.3
  xdotool key --clearmodifiers ctrl+a
  xdotool key --clearmodifiers ctrl+v
  sleep 0.3
  xdotool key --clearmodifiers Return
}
dialog_gone() { window_gone "$dialog"; }
retry_step "closing of the open dialog" 20 enter_path dialog_gone
wait_until "box after the run" find_other_window
box=$other_window
[ "$other_title" = "完成了!" ] || fail "a box titled '$other_title' appeared instead of the completion box 完成了!"
dismiss_box() {
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key --clearmodifiers Return
}
box_gone() { window_gone "$box"; }
retry_step "closing of the completion box" 10 dismiss_box box_gone
close_program "$limit" || fail "the program did not end after its window was closed"
package=$packages/MENGHU_128K.supk
[ -f "$package" ] || fail "no MENGHU_128K.supk in Documents\\u830logo"
unzip -tqq "$package" || fail "MENGHU_128K.supk does not pass unzip -t"
[ "$(unzip -Z1 "$package" | wc -l)" -eq 11 ] || fail "MENGHU_128K.supk does not hold 11 entries"
[ "$(ls -A "$installed" | LC_ALL=C sort | tr '\n' ' ')" = "u830logo.exe uninstall.exe " ] ||
  fail "the installed folder changed: $(ls -A "$installed" | tr '\n' ' ')"
say "the installed program made MENGHU_128K.supk in Documents\\u830logo and left its folder alone"
umount "$installed"
mounted=""

# --- the silent uninstall (the uninstaller runs a copy of itself and returns at once)
wine "$installed/uninstall.exe" /S /AllUsers </dev/null >"$scratch/uninstall.log" 2>&1 || fail "the uninstaller failed"
uninstalled() {
  [ ! -e "$installed" ] && [ ! -e "$start_menu/生成u830第一屏.lnk" ] && [ -z "$(reg_value "$key" DisplayName)" ]
}
wait_until "removal of $location, the Start-menu entry and the uninstall key" uninstalled
[ -f "$package" ] || fail "the uninstaller took the user's package"
say "uninstalled: the program, its folder, the entry and the key are gone; the package stays"
