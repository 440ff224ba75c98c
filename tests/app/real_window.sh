#!/usr/bin/env bash
# The real window under Xvfb: start the built program in a fresh folder, click
# "选择图片开始生成 1", type the sample picture's path into the dialog, accept, wait for the
# completion box "完成了!", dismiss it, close the window and check the package
# MENGHU_128K.supk. Exits 77 (skipped) where Xvfb, xdotool, xclip, xprop, unzip or python3 is
# missing.
#
# U830_REAL_WINDOW_TIMEOUT (seconds, default 120) bounds each wait; the whole test is bounded
# by five times that. A cold start of the sanitizer build on a loaded two-core machine takes
# tens of seconds. SCREENSHOT=file.png keeps a picture of the screen with the completion box.
# Every failure prints its reason, the program's output and the path of a screenshot.
set -euo pipefail
# In the "C" locale Qt gives the X window its Chinese title in a form xdotool cannot match.
case "$(locale charmap 2>/dev/null)" in UTF-8) ;; *) export LC_ALL=C.UTF-8 ;; esac
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
limit=${U830_REAL_WINDOW_TIMEOUT:-120}
[[ $limit =~ ^[1-9][0-9]*$ ]] || { echo "U830_REAL_WINDOW_TIMEOUT must be a number of seconds, not '$limit'"; exit 2; }
for tool in Xvfb xdotool xclip xprop unzip python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/u830-window.XXXXXX)
out=$work/out.log
clip_pid=""
overall_end=$((SECONDS + 5 * limit))

say() { echo "real window: $*"; }

fail() {
  say "FAILED: $*"
  take_screenshot "${TMPDIR:-/tmp}/u830-real-window-failure"
  echo "the program's folder: $(cd "$work" && find . ! -name . ! -name u830logo ! -name out.log | sort | tr '\n' ' ')"
  show_output
  exit 1
}

# shellcheck source=real_window_lib.sh
. "$here/real_window_lib.sh"

cleanup() {
  local rc=$?
  close_program 10 || true
  if [ -n "$clip_pid" ]; then kill "$clip_pid" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT

start_xvfb "$work" wait_until fail

cp "$program" "$work/u830logo"

find_main() {
  main=$(xdotool search --onlyvisible --name "生成u830第一屏" 2>/dev/null | tail -1 || true)
  [ -n "$main" ]
}

launch_program() { cd "$work" && exec env QT_QPA_PLATFORM=xcb ./u830logo; }
display_refused() { grep -q "could not connect to display" "$out"; }
start_program launch_program display_refused "window named 生成u830第一屏"
[ -f "$work/猛虎.jpg" ] || fail "the sample picture was not written"

# The dialogs and boxes are the program's windows of class u830logo. Popups do not count as
# dialogs: the dialog's completion list, titled u830logo like the error boxes, can still be
# mapped a moment after the dialog has gone.
program_windows() { xdotool search --onlyvisible --class "u830logo" 2>/dev/null || true; }

# btnBlank lies at (0, 352) in the client area, 145 × 25.
click_button() { xdotool mousemove --window "$main" 72 364 click 1; }
retry_step "open dialog" 15 click_button find_other_window
dialog=$other_window

enter_path() {
  sleep 1
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+a
  # The ASCII part is typed; the name's Chinese characters are pasted, since for a character
  # that is not on the keyboard xdotool remaps a key while typing, and a program on a loaded
  # machine can read that key with the old map.
  xdotool type --delay 30 "$work/"
  if [ -n "$clip_pid" ]; then kill "$clip_pid" 2>/dev/null || true; fi
  printf '%s' "猛虎.jpg" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
  clip_pid=$!
  sleep 0.2
  xdotool key --clearmodifiers ctrl+v
  xdotool key Return
}
dialog_gone() { window_gone "$dialog"; }
retry_step "closing of the open dialog" 20 enter_path dialog_gone

# The completion box comes last in a run, after the working files are deleted; any other box
# is a message about a problem.
wait_until "box after the run" find_other_window
box=$other_window
[ "$other_title" = "完成了!" ] || fail "a box titled '$other_title' appeared instead of the completion box 完成了!"
if [ -n "${SCREENSHOT:-}" ] && command -v import >/dev/null; then sleep 1; import -window root "$SCREENSHOT"; fi

# The run's lock file stays: deleting it on release could let two runs in at once.
only_programs_in_temp() { [ "$(ls -A "$work/temp" | LC_ALL=C sort | tr '\n' ' ')" = "gzip.exe run.lock zip.exe " ]; }
wait_until "working folder temp/ emptied of all but gzip.exe, zip.exe and run.lock" only_programs_in_temp
leftovers=$(cd "$work" && ls -A | grep -vx -e u830logo -e temp -e 猛虎.jpg -e MENGHU_128K.supk -e out.log \
  -e display -e xvfb.log || true)
[ -z "$leftovers" ] || fail "files left beside the program: $leftovers"

dismiss_box() {
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key --clearmodifiers Return
}
box_gone() { window_gone "$box"; }
retry_step "closing of the completion box" 10 dismiss_box box_gone

package=$work/MENGHU_128K.supk
[ -f "$package" ] || fail "no package MENGHU_128K.supk was made"
unzip -tqq "$package" || fail "MENGHU_128K.supk does not pass unzip -t"
entries=$(unzip -Z1 "$package" | wc -l)
[ "$entries" -eq 11 ] || fail "MENGHU_128K.supk holds $entries entries, not 11: $(unzip -Z1 "$package" | tr '\n' ' ')"
[ "$(unzip -p "$package" logo_new.img | head -c 4)" = "OGOL" ] || fail "logo_new.img in the package does not start with OGOL"

close_program "$limit" || fail "the program did not end within ${limit} s after its window was closed"
# The run's sanitizer reports count; a leak report at exit is the leak check's business, not
# this test's, so it passes when the package is right.
if grep -q -e "ERROR: AddressSanitizer" -e "runtime error:" "$out"; then
  fail "the sanitizers reported an error (exit status $status)"
fi
if [ "$status" -ne 0 ]; then
  if grep -q "LeakSanitizer" "$out"; then
    say "LeakSanitizer reported at exit (exit status $status); not judged here: $(grep -m1 '^SUMMARY' "$out" || true)"
  else
    fail "the program ended with exit status $status after its window was closed"
  fi
fi
say "MENGHU_128K.supk made, 11 entries, unzip -t passes"
