#!/usr/bin/env bash
# The real Windows window under Wine: u830logo.exe on a display and in a Wine prefix of its own
# (zh_CN.UTF-8, code page 936), started from a fresh folder whose path holds a space and a
# Chinese character. Checks temp\gzip.exe, temp\zip.exe and 猛虎.jpg, finds the window by its
# exact caption, clicks "选择图片开始生成 1", enters the sample picture's path in the open
# dialog (pasted: xdotool drops Chinese characters typed quickly), accepts, dismisses
# "完成了!" and checks MENGHU_128K.supk: eleven entries, unzip -t, and its logo image's frame
# equal to the frame of the picture as libjpeg decodes it (djpeg, the decode the Linux program
# makes). Then the same with "选择图片开始生成 2". Before the runs the pointer passes over the
# link label Label2, which turns red and then blue. Exits 77 (skipped) where a tool is missing.
#
#   real_window_wine.sh U830LOGO_EXE PREFIX_FOLDER
#
# U830_REAL_WINDOW_TIMEOUT (seconds, default 120) bounds each wait; the whole test is bounded
# by eight times that. SCREENSHOT=stem keeps pictures of the screen (stem-window.png with the
# window after the first run, stem-done.png with the completion box). Every failure prints its
# reason, the program's output and the path of a screenshot.
set -euo pipefail
program=$(realpath "$1")
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
limit=${U830_REAL_WINDOW_TIMEOUT:-120}
[[ $limit =~ ^[1-9][0-9]*$ ]] || { echo "U830_REAL_WINDOW_TIMEOUT must be a number of seconds, not '$limit'"; exit 2; }
for tool in xclip xprop unzip python3 djpeg import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d /tmp/u830-wine-window.XXXXXX)
work="$scratch/程序 folder"
mkdir -p "$work"
out=$scratch/out.log
clip_pid=""
overall_end=$((SECONDS + 8 * limit))
caption="生成u830第一屏ver3.2  vemol制作"

say() { echo "real window (Wine): $*"; }

fail() {
  say "FAILED: $*"
  take_screenshot "${TMPDIR:-/tmp}/u830-real-window-wine-failure"
  echo "the program's folder: $(cd "$work" && find . ! -name . ! -name u830logo.exe | sort | tr '\n' ' ')"
  show_output
  exit 1
}
wine_window_fail() { fail "$@"; }
WINE_WINDOW_LIMIT=$limit
# shellcheck source=wine_window.sh
. "$here/wine_window.sh"  # and real_window_lib.sh with it

cleanup() {
  local rc=$?
  close_program 10 || true
  if [ -n "$clip_pid" ]; then kill "$clip_pid" 2>/dev/null || true; fi
  wine_window_stop
  rm -rf "$scratch"
  exit "$rc"
}
trap cleanup EXIT

wine_window_start "$prefix" "$scratch"
cp "$program" "$work/u830logo.exe"

find_main() {
  main=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | tail -1 || true)
  [ -n "$main" ] && [ "$(xdotool getwindowname "$main" 2>/dev/null)" = "$caption" ]
}

launch_program() { cd "$work" && exec wine ./u830logo.exe; }
display_refused() { grep -qi -e "can't open display" -e "cannot open display" -e "no driver could be loaded" "$out"; }
start_program launch_program display_refused "window captioned $caption"
for file in temp/gzip.exe temp/zip.exe 猛虎.jpg; do
  [ -s "$work/$file" ] || fail "$file was not written at the start"
done

# Every named window on the display is the program's: Wine marks the open dialog and the boxes
# as dialogs of the main window.
program_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null || true; }

# The picture's frame as the phone reads it: libjpeg's default decode (djpeg), RGB565 words.
reference=$scratch/reference.raw
djpeg -ppm "$work/猛虎.jpg" >"$scratch/menghu.ppm" || fail "djpeg cannot decode 猛虎.jpg"
python3 - "$scratch/menghu.ppm" "$reference" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    if data[at:at + 1] == b"#":
        at = data.index(b"\n", at)
        continue
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end]); at = end
at += 1
width, height = int(fields[1]), int(fields[2])
rgb = data[at:at + width * height * 3]
words = bytearray()
for i in range(0, len(rgb), 3):
    r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
    words += struct.pack("<H", ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
open(sys.argv[2], "wb").write(words)
PY

check_package() {  # button caption, for the messages
  local package=$work/MENGHU_128K.supk
  [ -f "$package" ] || fail "$1: no package MENGHU_128K.supk was made"
  unzip -tqq "$package" || fail "$1: MENGHU_128K.supk does not pass unzip -t"
  local entries
  entries=$(unzip -Z1 "$package" | wc -l)
  [ "$entries" -eq 11 ] || fail "$1: MENGHU_128K.supk holds $entries entries, not 11: $(unzip -Z1 "$package" | tr '\n' ' ')"
  unzip -p "$package" logo_new.img >"$scratch/logo.img"
  [ "$(head -c 4 "$scratch/logo.img")" = "OGOL" ] || fail "$1: logo_new.img in the package does not start with OGOL"
  python3 - "$scratch/logo.img" "$scratch/frame.gz" <<'PY'
import struct, sys
logo = open(sys.argv[1], "rb").read()
length = struct.unpack("<I", logo[4:8])[0]
open(sys.argv[2], "wb").write(logo[8:8 + length])
PY
  gzip -t "$scratch/frame.gz" || fail "$1: the logo image's frame is not one whole gzip member"
  gzip -dc "$scratch/frame.gz" >"$scratch/frame.raw"
  cmp -s "$scratch/frame.raw" "$reference" ||
    fail "$1: the frame in the package is not the picture's as libjpeg decodes it ($(stat -c %s "$scratch/frame.raw") bytes)"
}

# One run: click the button at its client point, paste the picture's Windows path into the
# dialog, accept, wait for "完成了!", check the working folder, dismiss the box, check the
# package.
run_with() {  # caption, x, y
  local what=$1 x=$2 y=$3
  rm -f "$work/MENGHU_128K.supk"
  dialog=""
  click_button() { xdotool mousemove --window "$main" "$x" "$y" click 1; }
  retry_step "open dialog after clicking $what" 15 click_button find_other_window
  dialog=$other_window
  [ "$other_title" = "打开" ] || fail "$what: a window titled '$other_title' appeared instead of the open dialog 打开"
  local path
  path="Z:$(printf '%s' "$work/猛虎.jpg" | tr '/' '\\')"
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
  retry_step "closing of the open dialog ($what)" 20 enter_path dialog_gone

  wait_until "box after the run ($what)" find_other_window
  local box=$other_window
  [ "$other_title" = "完成了!" ] || fail "$what: a box titled '$other_title' appeared instead of the completion box 完成了!"
  if [ -n "${SCREENSHOT:-}" ] && [ "$what" = "选择图片开始生成 1" ]; then
    sleep 1
    import -window root "$SCREENSHOT-done.png" 2>/dev/null || true
  fi
  only_programs_in_temp() { [ "$(ls -A "$work/temp" | LC_ALL=C sort | tr '\n' ' ')" = "gzip.exe run.lock zip.exe " ]; }
  wait_until "working folder temp\\ emptied of all but gzip.exe, zip.exe and run.lock ($what)" only_programs_in_temp
  local leftovers
  leftovers=$(cd "$work" && ls -A | grep -vx -e u830logo.exe -e temp -e 猛虎.jpg -e MENGHU_128K.supk || true)
  [ -z "$leftovers" ] || fail "$what: files left beside the program: $leftovers"
  dismiss_box() {
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --clearmodifiers Return
  }
  box_gone() { window_gone "$box"; }
  retry_step "closing of the completion box ($what)" 10 dismiss_box box_gone
  check_package "$what"
  say "$what: MENGHU_128K.supk made, 11 entries, unzip -t passes, the frame is the picture's"
}

# The link labels under the real pointer (TrackMouseEvent): Label2 turns red while the pointer
# is on it and blue once it has left, and never back to its first colour.
count_colour() {  # x y width height red|blue: pixels of the window's part that are clearly of it
  import -window "$main" -crop "${3}x${4}+${1}+${2}" +repage -depth 8 txt:- 2>/dev/null | python3 -c '
import re, sys
near = 0
for m in re.finditer(r"#([0-9A-Fa-f]{6})\b", sys.stdin.read()):
    r, g, b = (int(m.group(1)[i:i + 2], 16) for i in (0, 2, 4))
    # The text is drawn smoothed over the grey face: its pixels lean to the colour, few are pure.
    near += (r - max(g, b) if sys.argv[1] == "red" else b - max(r, g)) > 60
print(near)' "$5"
}
# Label2 lies at (96, 48) in the client area, 308 × 13; its address starts at its left edge.
label2_red() { [ "$(count_colour 96 48 200 13 red)" -ge 10 ]; }
label2_blue() { [ "$(count_colour 96 48 200 13 blue)" -ge 10 ] && [ "$(count_colour 96 48 200 13 red)" -eq 0 ]; }
[ "$(count_colour 96 48 200 13 red)" -eq 0 ] && [ "$(count_colour 96 48 200 13 blue)" -eq 0 ] ||
  fail "Label2 is red or blue before the pointer came near it"
enter_label2() { xdotool mousemove --window "$main" 120 54; }
retry_step "red Label2 under the pointer" 5 enter_label2 label2_red
leave_label2() { xdotool mousemove --window "$main" 300 120; }
retry_step "blue Label2 after the pointer left it" 5 leave_label2 label2_blue
say "Label2 turned red under the pointer and blue after it"

# btnBlank lies at (0, 352) in the client area, 145 × 25; btnNoBlank at (8, 456), 137 × 25.
# Without a window manager the X window of a top-level window is its client area.
run_with "选择图片开始生成 1" 72 364
if [ -n "${SCREENSHOT:-}" ]; then import -window root "$SCREENSHOT-window.png" 2>/dev/null || true; fi
run_with "选择图片开始生成 2" 76 468

close_program "$limit" || fail "the program did not end within ${limit} s after its window was closed"
[ "$status" -eq 0 ] || fail "the program ended with exit status $status after its window was closed"
say "both buttons made MENGHU_128K.supk; the program ended with exit status 0"
