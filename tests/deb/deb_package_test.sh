#!/usr/bin/env bash
# The Debian package as a user meets it:
#
#   tests/deb/deb_package_test.sh BUILD_DIR
#
# builds u830logo_<version>_<arch>.deb from BUILD_DIR's program (scripts/build-deb.sh), checks
# it with lintian (no error), desktop-file-validate and appstreamcli validate --no-net, then
# installs it with apt-get into a fresh Debian 12 root (debootstrap's minbase, made once and
# kept in BUILD_DIR/deb-root/base; every run works in an overlay over it, and apt's downloads
# are kept in BUILD_DIR/deb-root/archives). There the desktop entry and the icons must be in
# place; the program, started by a normal user on an Xvfb display of the host, must show its
# window with Qt's dialogs in Chinese and make MENGHU_128K.supk from the sample picture in
# ~/.local/share/u830logo/ through a whole run clicked with xdotool; and apt-get remove must
# take the program and leave the user's packages.
#
# Exits 77 (skipped) without root, debootstrap, lintian, desktop-file-validate, appstreamcli,
# Xvfb, xdotool, xclip, xprop, unzip, or without overlay mounts. U830_REAL_WINDOW_TIMEOUT
# (seconds, default 120) bounds each wait of the window's part.
set -euo pipefail
case "$(locale charmap 2>/dev/null)" in UTF-8) ;; *) export LC_ALL=C.UTF-8 ;; esac
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
limit=${U830_REAL_WINDOW_TIMEOUT:-120}
[[ $limit =~ ^[1-9][0-9]*$ ]] || { echo "U830_REAL_WINDOW_TIMEOUT must be a number of seconds, not '$limit'"; exit 2; }

skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing into a fresh root needs root"
for tool in debootstrap lintian desktop-file-validate appstreamcli Xvfb xdotool xclip xprop unzip python3 fakeroot; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (bash scripts/install-deps.sh)"
done

state=$build/deb-root
base=$state/base
archives=$state/archives
run=$(mktemp -d "$state.run.XXXXXX")
merged=$run/root
out=$run/out.log
overall_end=$((SECONDS + 6 * limit + 600))
started=$SECONDS

say() { echo "deb package: $*"; }
fail() {
  say "FAILED: $*"
  take_screenshot "${TMPDIR:-/tmp}/u830-deb-failure"
  show_output
  exit 1
}
# shellcheck source=../app/real_window_lib.sh
. "$repo/tests/app/real_window_lib.sh"

cleanup() {
  local rc=$?
  close_program 10 >/dev/null 2>&1 || true
  if [ -n "${clip_pid:-}" ]; then kill "$clip_pid" 2>/dev/null || true; fi
  stop_xvfb
  # Whatever still runs inside the root would keep its mounts busy.
  for p in /proc/[0-9]*; do
    case $(readlink "$p/root" 2>/dev/null) in "$merged" | "$merged"/*) kill -9 "${p#/proc/}" 2>/dev/null || true ;; esac
  done
  awk -v r="$merged" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r |
    while read -r m; do umount "$m" 2>/dev/null || umount -l "$m" || true; done
  rm -rf "$run"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the package and its static checks
step=$SECONDS
deb=$(bash "$repo/scripts/build-deb.sh" "$build" "$run/deb" | tail -1)
[ -f "$deb" ] || fail "build-deb.sh made no package"
say "built $(basename "$deb") ($(stat -c %s "$deb") bytes) in $((SECONDS - step)) s"
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v -e 'running with root privileges' || true)
if grep -q '^E:' <<<"$lintian_out"; then fail "lintian reports errors:
$lintian_out"; fi
say "lintian: no error${lintian_out:+ (its other remarks follow)}"
[ -z "$lintian_out" ] || sed 's/^/    /' <<<"$lintian_out"
mkdir -p "$run/contents"
dpkg-deb -x "$deb" "$run/contents"
desktop=$(find "$run/contents/usr/share/applications" -name '*.desktop')
[ -n "$desktop" ] || fail "the package has no desktop entry"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $(basename "$desktop")"
for key in 'Name=' 'Name\[zh_CN\]=' 'Categories=' 'Icon=u830logo'; do
  grep -q "^$key" "$desktop" || fail "the desktop entry has no $key"
done
appstreamcli validate --no-net "$run/contents"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli refuses the metainfo"
for size in 16 32 48 64 128 256; do
  icon=$run/contents/usr/share/icons/hicolor/${size}x${size}/apps/u830logo.png
  [ "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$icon")" = "$size $size" ] ||
    fail "the icon of ${size}x${size} is missing or not that size"
done
say "desktop entry, metainfo and icons pass their validators"

# --- a fresh Debian 12, made once per build folder
mkdir -p "$state" "$archives"
if [ ! -e "$base/.u830-deb-root" ]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '$1 == "deb" && $3 ~ /^bookworm$/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' || true)
  if [ -z "$mirror" ]; then
    mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
      awk '/^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ { print uri; exit }' || true)
  fi
  mirror=${mirror:-http://deb.debian.org/debian}
  security=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null | grep -v '^[[:space:]]*#' |
    grep -o 'https\?://[^ ]*debian-security' | head -1 || true)
  rm -rf "$base"
  step=$SECONDS
  say "making a fresh Debian 12 root with debootstrap (once per build folder)"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$state/debootstrap.log" 2>&1 ||
    { tail -20 "$state/debootstrap.log"; skip "debootstrap failed (no network?); see $state/debootstrap.log"; }
  {
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [ -z "$security" ] || echo "deb $security bookworm-security main"
  } >"$base/etc/apt/sources.list"
  rm -f "$base"/var/cache/apt/archives/*.deb
  touch "$base/.u830-deb-root"
  say "root made in $((SECONDS - step)) s"
fi

mkdir -p "$merged" "$run/upper" "$run/work"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$run/upper,workdir=$run/work" "$merged" ||
  skip "no overlay mount over the fresh root"
mount -t proc proc "$merged/proc"
mount --rbind /dev "$merged/dev"
mount --bind "$archives" "$merged/var/cache/apt/archives"
mkdir -p "$merged/tmp/.X11-unix"
chmod 1777 "$merged/tmp"
cp /etc/resolv.conf "$merged/etc/resolv.conf" 2>/dev/null || true
cp "$deb" "$merged/tmp/"
in_root() { chroot "$merged" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# --- installed by apt-get, which pulls the package's dependencies
step=$SECONDS
install() { in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$run/apt.log" 2>&1; }
if ! install; then
  # Package lists grow stale; fetch them once more (kept in the overlay of this run).
  in_root apt-get update -q >>"$run/apt.log" 2>&1 || true
  install || { tail -30 "$run/apt.log"; fail "apt-get install ./$(basename "$deb") failed"; }
fi
say "installed with apt-get in $((SECONDS - step)) s ($(grep -c '^Setting up' "$run/apt.log") packages set up)"
[ -x "$merged/usr/bin/u830logo" ] || fail "/usr/bin/u830logo is not installed"
[ -f "$merged/usr/share/applications/$(basename "$desktop")" ] || fail "the desktop entry is not in place"
[ -f "$merged/usr/share/icons/hicolor/48x48/apps/u830logo.png" ] || fail "the icon is not in place"
in_root dpkg -s qt6-translations-l10n >/dev/null 2>&1 || fail "Qt's translations came not along"
in_root useradd -m -s /bin/bash tester
user_home=$merged/home/tester
packages=$user_home/.local/share/u830logo

# --- a whole run, as a normal user, on a display of the host (its socket reaches the root)
start_xvfb "$run" wait_until fail
mount --bind /tmp/.X11-unix "$merged/tmp/.X11-unix"
find_main() {
  main=$(xdotool search --onlyvisible --name "生成u830第一屏" 2>/dev/null | tail -1 || true)
  [ -n "$main" ]
}
launch_program() {
  exec chroot --userspec=tester:tester "$merged" /usr/bin/env -i HOME=/home/tester LANG=C.UTF-8 \
    PATH=/usr/bin:/bin DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb u830logo
}
display_refused() { grep -q "could not connect to display" "$out"; }
start_program launch_program display_refused "window named 生成u830第一屏"
[ -f "$packages/猛虎.jpg" ] || fail "the sample picture was not written to ~/.local/share/u830logo/"
[ -f "$user_home/.cache/u830logo/temp/gzip.exe" ] || fail "gzip was not written to ~/.cache/u830logo/temp/"
program_windows() { xdotool search --onlyvisible --class "u830logo" 2>/dev/null || true; }

click_button() { xdotool mousemove --window "$main" 72 364 click 1; }
retry_step "open dialog" 15 click_button find_other_window
dialog=$other_window
[ "$other_title" = "打开" ] || fail "the open dialog is titled '$other_title', not Qt's Chinese 打开"
clip_pid=""
enter_path() {
  sleep 1
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 30 "/home/tester/.local/share/u830logo/"
  if [ -n "$clip_pid" ]; then kill "$clip_pid" 2>/dev/null || true; fi
  printf '%s' "猛虎.jpg" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
  clip_pid=$!
  sleep 0.2
  xdotool key --clearmodifiers ctrl+v
  xdotool key Return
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
close_program "$limit" || fail "the program did not end within ${limit} s after its window was closed"
[ "$status" -eq 0 ] || fail "the program ended with exit status $status"

package=$packages/MENGHU_128K.supk
[ -f "$package" ] || fail "no MENGHU_128K.supk in ~/.local/share/u830logo/"
unzip -tqq "$package" || fail "MENGHU_128K.supk does not pass unzip -t"
[ "$(unzip -Z1 "$package" | wc -l)" -eq 11 ] || fail "MENGHU_128K.supk does not hold 11 entries"
[ "$(unzip -p "$package" logo_new.img | head -c 4)" = "OGOL" ] || fail "logo_new.img does not start with OGOL"
[ "$(stat -c %u "$package")" = "$(in_root id -u tester)" ] || fail "the package does not belong to the user"
say "the installed program made MENGHU_128K.supk in ~/.local/share/u830logo/ as a normal user"

# --- removed, the user's packages stay
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q u830logo >"$run/remove.log" 2>&1 ||
  { tail -20 "$run/remove.log"; fail "apt-get remove u830logo failed"; }
[ ! -e "$merged/usr/bin/u830logo" ] || fail "/usr/bin/u830logo is still there after apt-get remove"
[ ! -e "$merged/usr/share/applications/$(basename "$desktop")" ] || fail "the desktop entry stayed after apt-get remove"
[ -f "$package" ] || fail "apt-get remove took the user's package"
say "apt-get remove took the program and left the user's package; $((SECONDS - started)) s in all"
