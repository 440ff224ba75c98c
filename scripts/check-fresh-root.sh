#!/usr/bin/env bash
# Checks the README's two commands the way a newcomer meets them: in a fresh, minimal
# Debian 12 root (debootstrap's minbase variant), as root, with nothing of the project
# installed. Needs root and debootstrap on the host; takes a long while (two full builds).
#
#   bash scripts/check-fresh-root.sh [--commit REV] [--only run|test] [--mirror URL] ROOTDIR
#
# ROOTDIR must lie outside the repository; it is made with debootstrap when it is empty or
# missing, and reused as it is when an earlier check made it (to rerun one failing command
# after a fix, with --only). /proc, /sys and /dev are mounted into it only while the check
# runs; delete it only when none of them is mounted there. The repository is cloned at REV (default HEAD) into ROOTDIR/root/.
# The run command passes when the program, started on Qt's offscreen platform, writes
# temp/gzip.exe and 猛虎.jpg beside itself and is still running some seconds later.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
commit=HEAD
only=""
mirror=""
while [ $# -gt 1 ]; do
  case $1 in
    --commit) commit=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --mirror) mirror=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -eq 1 ] || { echo "usage: $0 [--commit REV] [--only run|test] [--mirror URL] ROOTDIR" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (debootstrap, chroot, mounts)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "needs debootstrap (apt-get install debootstrap)" >&2; exit 2; }
case $only in ""|run|test) ;; *) echo "--only takes run or test" >&2; exit 2 ;; esac

mkdir -p "$1"
root=$(cd "$1" && pwd)
case $root/ in "$here"/*) echo "ROOTDIR must lie outside the repository" >&2; exit 2 ;; esac
[ "$root" != / ] || exit 2
marker=$root/.u830-fresh-root
log_dir=$root.logs
mkdir -p "$log_dir"

# The Debian mirror this machine uses (one-line or deb822 sources), else Debian's own.
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '$1 == "deb" && $3 ~ /^bookworm$/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' || true)
fi
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ { print uri; exit }' || true)
fi
mirror=${mirror:-http://deb.debian.org/debian}
# Comments are skipped: a deb822 file may name an archive it does not use (a snapshot).
security=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null | grep -v '^[[:space:]]*#' |
  grep -o 'https\?://[^ ]*debian-security' | head -1 || true)

cleanup() {
  # Whatever still runs inside the root (the program, a test's Xvfb) would keep it busy.
  for p in /proc/[0-9]*; do
    case $(readlink "$p/root" 2>/dev/null) in "$root" | "$root"/*) kill -9 "${p#/proc/}" 2>/dev/null || true ;; esac
  done
  sleep 1
  # Deepest first, including what a test mounted below the root.
  awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r |
    while read -r m; do umount "$m" 2>/dev/null || umount -l "$m" || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ ! -e "$marker" ]; then
  [ -z "$(ls -A "$root")" ] || { echo "$root is neither empty nor an earlier check's root" >&2; exit 2; }
  echo "== debootstrap --variant=minbase bookworm $root $mirror"
  start=$SECONDS
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log_dir/debootstrap.log" 2>&1 ||
    { tail -20 "$log_dir/debootstrap.log"; exit 1; }
  {
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [ -z "$security" ] || echo "deb $security bookworm-security main"
  } >"$root/etc/apt/sources.list"
  touch "$marker"
  echo "   $((SECONDS - start)) s"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

bind() {  # host path, mount options
  mkdir -p "$root$1"
  mount "${@:2}" "$root$1"
}
bind /proc -t proc proc
bind /sys --rbind /sys
bind /dev --rbind /dev  # with /dev/pts and /dev/shm
chmod 1777 "$root/tmp"

src=/root/u830logo
rev=$(git -C "$here" rev-parse "$commit")
if [ ! -d "$root$src/.git" ]; then
  git clone -q --no-local --no-checkout "$here" "$root$src"
else  # a rerun after a fix: the build folders stay, the sources move to REV
  git -C "$root$src" fetch -q "$here" "$rev"
fi
git -C "$root$src" checkout -q --detach "$rev"
echo "== $src at $rev"

in_root() {  # a login-like, almost empty environment, as on a fresh machine
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

result=0
if [ "$only" != test ]; then
  echo "== bash scripts/run.sh (log $log_dir/run.log)"
  bin=$root$src/build/default/bin
  rm -rf "$bin/temp" "$bin/猛虎.jpg"
  start=$SECONDS
  in_root QT_QPA_PLATFORM=offscreen setsid bash -c "cd $src && exec bash scripts/run.sh" >"$log_dir/run.log" 2>&1 &
  pid=$!
  outcome="failed: the command ended before the window"
  while kill -0 "$pid" 2>/dev/null; do
    if [ -f "$bin/temp/gzip.exe" ] && [ -f "$bin/猛虎.jpg" ]; then
      reached=$((SECONDS - start))
      sleep 10
      if kill -0 "$pid" 2>/dev/null; then
        outcome="passed: the window was reached after ${reached} s (temp/gzip.exe and 猛虎.jpg written) and the program still ran 10 s later"
        kill -- "-$pid" 2>/dev/null || kill "$pid"
      else
        outcome="failed: the program ended within 10 s of starting"
      fi
      break
    fi
    sleep 2
  done
  wait "$pid" 2>/dev/null || true
  case $outcome in passed*) ;; *) result=1; tail -30 "$log_dir/run.log" ;; esac
  echo "   run.sh $outcome; $((SECONDS - start)) s in all"
fi

if [ "$only" != run ]; then
  echo "== bash scripts/test.sh (log $log_dir/test.log)"
  start=$SECONDS
  if in_root bash -c "cd $src && bash scripts/test.sh" >"$log_dir/test.log" 2>&1; then
    outcome=passed
  else
    outcome="failed (exit $?)"
    result=1
  fi
  grep -E 'tests passed|tests failed|Not Run|\*\*\*Skipped|\*\*\*Failed' "$log_dir/test.log" | tail -40 || true
  echo "   test.sh $outcome in $((SECONDS - start)) s"
fi
exit $result
