#!/usr/bin/env bash
# Runs the Windows builds of gzip and zip that the program embeds under Wine the way the
# program starts them, and checks their output with Linux's gzip and unzip. Also checks that
# both are 32-bit console programs that import nothing but Windows' own DLLs.
# Usage: tests/windows/tools_test.sh [BUILD_FOLDER]   (default: build/windows-deps, which
# scripts/build-windows-deps.sh fills; gzip.exe and zip.exe are taken from its bin/)
set -euo pipefail
[ $# -gt 0 ] && WINE_BUILD=$(cd "$1" && pwd)
source "$(dirname "$0")/wine_env.sh"
gzip_exe=$WINE_BUILD/bin/gzip.exe
zip_exe=$WINE_BUILD/bin/zip.exe
for exe in "$gzip_exe" "$zip_exe"; do
  [ -f "$exe" ] || wine_fail "$exe is missing (run scripts/build-windows-deps.sh)"
done
for tool in gzip unzip zip python3 i686-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null || wine_fail "$tool is missing (run scripts/install-deps.sh)"
done

for exe in "$gzip_exe" "$zip_exe"; do
  headers=$(i686-w64-mingw32-objdump -p "$exe")
  grep -q 'file format pei-i386' <<<"$headers" || wine_fail "$exe is not a 32-bit Windows program"
  grep -q 'Subsystem.*(Windows CUI)' <<<"$headers" || wine_fail "$exe is not a console program"
done
# Only what a stock Windows 7 has: a mingw runtime DLL would be missing on the user's machine.
# gzip needs the base services and the C runtime; Info-ZIP's zip also asks user32 for the OEM
# code page's conversions and advapi32 for file security.
bash "$(dirname "$0")/imports_test.sh" "$gzip_exe" KERNEL32.dll msvcrt.dll ||
  wine_fail "gzip.exe imports more than Windows' own DLLs"
bash "$(dirname "$0")/imports_test.sh" "$zip_exe" KERNEL32.dll msvcrt.dll USER32.dll ADVAPI32.dll ||
  wine_fail "zip.exe imports more than Windows' own DLLs"

wine_start
work=$(mktemp -d)
trap 'wine_stop; rm -rf "$work"' EXIT
wine_check_exit_code

# The program may lie in a folder with spaces in its path.
dir="$work/program folder/temp"
mkdir -p "$dir"
cp "$gzip_exe" "$zip_exe" "$dir/"
cd "$dir"

# --- gzip: " -fkq9 " and one path; the program then opens that path + ".gz".
# A raw RGB565 frame of 320 x 480 with gradients and noise, so that compression does work.
python3 - <<'PY'
import random
random.seed(830)
out = bytearray()
for y in range(480):
    for x in range(320):
        v = ((x * 31 // 320) << 11) | ((y * 63 // 480) << 5) | (random.randrange(4) if (x ^ y) & 16 else 0)
        out += v.to_bytes(2, "little")
open("frame", "wb").write(out)
PY
cp frame frame.orig

check_gzip_member() {
  local what=$1
  [ -f frame ] && cmp -s frame frame.orig || wine_fail "gzip ($what) did not keep the frame as it was (-k)"
  [ -f frame.gz ] || wine_fail "gzip ($what) wrote no frame.gz"
  gzip -t frame.gz || wine_fail "gzip -t rejects the member that gzip.exe ($what) wrote"
  zcat frame.gz | cmp -s - frame || wine_fail "the member that gzip.exe ($what) wrote does not inflate to the frame"
  # One member (the logo image holds exactly one), with the name stored and level 9's flag.
  python3 - frame.gz "$what" <<'PY' || exit 1
import sys, zlib
data = open(sys.argv[1], "rb").read()
what = sys.argv[2]
def fail(msg):
    print("FAIL: gzip.exe (%s): %s" % (what, msg), file=sys.stderr)
    sys.exit(1)
if data[:3] != b"\x1f\x8b\x08":
    fail("no gzip header")
if not data[3] & 0x08:
    fail("no file name stored")
name = data[10:data.index(b"\0", 10)]
if name != b"frame":
    fail("stored name is %r, not 'frame'" % name)
if data[8] != 2:
    fail("XFL is %d, not 2 (maximum compression, -9)" % data[8])
d = zlib.decompressobj(31)
d.decompress(data)
if not d.eof or d.unused_data:
    fail("not exactly one member (%d bytes after the first)" % len(d.unused_data))
PY
}

# An earlier frame.gz is replaced without a question (-f); nothing is printed (-q).
printf 'stale' >frame.gz
out=$(wine gzip.exe -fkq9 frame </dev/null 2>&1) || wine_fail "gzip.exe -fkq9 frame failed: $out"
[ -z "$(tr -d '\r' <<<"$out")" ] || wine_fail "gzip.exe -q printed: $out"
check_gzip_member "relative path"
# The program passes a full Windows path, here with spaces in it.
rm -f frame.gz
winframe=$(winepath -w "$dir/frame" 2>/dev/null)
out=$(wine gzip.exe -fkq9 "$winframe" </dev/null 2>&1) || wine_fail "gzip.exe -fkq9 \"$winframe\" failed: $out"
check_gzip_member "full path"
echo "gzip.exe: one member that inflates to the frame, name stored, input kept"

# --- zip: " -j  ", the working package and four files; two replace entries, two are new.
mkdir -p tpl/META-INF/com/google/android tpl/META-INF/com/android
head -c 40000 /dev/urandom >tpl/META-INF/com/google/android/update-binary
printf 'ui_print("test");\n' >tpl/META-INF/com/google/android/updater-script
printf '<version>old</version>\n' >tpl/version.xml
head -c 262144 /dev/zero | tr '\0' '\377' >tpl/logo_new.img
(cd tpl && zip -q -X ../tempSupk.zip META-INF/ META-INF/com/ META-INF/com/android/ META-INF/com/google/ \
  META-INF/com/google/android/ META-INF/com/google/android/update-binary \
  META-INF/com/google/android/updater-script version.xml logo_new.img)
mkdir -p run
cp frame.gz run/logo_new.img
printf '<version>new</version>\n' >run/version.xml
head -c 16506 /dev/urandom >run/MENGHU.jpg
printf 'readme\r\nline two' >run/128K.txt
expected="META-INF/
META-INF/com/
META-INF/com/android/
META-INF/com/google/
META-INF/com/google/android/
META-INF/com/google/android/update-binary
META-INF/com/google/android/updater-script
version.xml
logo_new.img
MENGHU.jpg
128K.txt"

check_package() {
  local what=$1
  unzip -tq tempSupk.zip >/dev/null || wine_fail "unzip -t rejects the package that zip.exe ($what) updated"
  [ "$(unzip -Z1 tempSupk.zip)" = "$expected" ] ||
    wine_fail "zip.exe ($what) left the entries: $(unzip -Z1 tempSupk.zip | tr '\n' ' ')"
  local f
  for f in logo_new.img version.xml MENGHU.jpg 128K.txt; do
    unzip -p tempSupk.zip "$f" | cmp -s - "run/$f" || wine_fail "entry $f (zip.exe, $what) differs from its file"
  done
  for f in META-INF/com/google/android/update-binary META-INF/com/google/android/updater-script; do
    unzip -p tempSupk.zip "$f" | cmp -s - "tpl/$f" || wine_fail "kept entry $f (zip.exe, $what) changed"
  done
}

# Arguments as separate words.
cp tempSupk.zip template.zip
out=$(wine zip.exe -j tempSupk.zip run/logo_new.img run/MENGHU.jpg run/version.xml run/128K.txt </dev/null 2>&1) ||
  wine_fail "zip.exe -j failed: $out"
check_package "separate arguments"
# One command line, as the program hands it to Windows: full paths with spaces, two spaces
# after -j, split by the C runtime of zip.exe itself. A batch file carries the line verbatim
# (wine would quote a single argument of its own).
cp template.zip tempSupk.zip
w() { winepath -w "$dir/$1" 2>/dev/null; }
line="zip.exe -j  \"$(w tempSupk.zip)\" \"$(w run/logo_new.img)\" \"$(w run/MENGHU.jpg)\" \"$(w run/version.xml)\" \"$(w run/128K.txt)\""
printf '@echo off\r\n%s\r\nexit /b %%errorlevel%%\r\n' "$line" >zipline.bat
out=$(wine cmd /c zipline.bat </dev/null 2>&1) || wine_fail "zip.exe failed on the command line $line: $out"
check_package "one command line"
echo "zip.exe: two entries replaced, two added, the others kept; unzip -t passes"
echo "PASS"
