#!/usr/bin/env bash
# u830pack through the real program: its commands, exit statuses, messages and packages.
# Usage: cli_test.sh PROGRAM SAMPLE_JPEG [wine]
# With "wine" the program is the Windows build, run under Wine (WINEPREFIX from the caller).
set -uo pipefail
program=$(realpath "$1") sample=$(realpath "$2") mode=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d /tmp/u830pack-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
export XDG_CACHE_HOME=$scratch/cache
failures=0
# Under Wine the cache folder lies in the test prefix, which outlives the run: what a run that
# was killed left there is no fault of this one.
if [ "$mode" = wine ]; then
  find "${WINEPREFIX:-$HOME/.wine}/drive_c/users" -maxdepth 5 -type d -path '*/AppData/Local/u830logo' \
    -exec rm -rf {} + 2>/dev/null
fi

fail() {
  echo "FAIL: $*"
  echo "  exit status: $rc"
  echo "  stdout: $(cat out)"
  echo "  stderr: $(cat err)"
  failures=$((failures + 1))
}

# Runs the program; its exit status in rc, its streams in the files out and err.
run() {
  if [ "$mode" = wine ]; then
    WINEDEBUG=-all wine "$program" "$@" </dev/null >out 2>err
  else
    "$program" "$@" </dev/null >out 2>err
  fi
  rc=$?
  # Wine's console may end lines with CR LF; the program itself writes LF.
  sed -i 's/\r$//' out err
}

expect_rc() { [ "$rc" -eq "$1" ] || fail "$2: exit status $rc, expected $1"; }
expect_out() { grep -qF -- "$1" out || fail "$2: stdout lacks '$1'"; }
expect_err() { grep -qF -- "$1" err || fail "$2: stderr lacks '$1'"; }
# An entry's bytes as a digest; the logo image's gzip header time (its bytes 12 to 15, gzip's
# MTIME of the raw frame) is a time stamp like the zip's own, so it is left out.
entry_digest() {
  unzip -p "$1" "$2" 2>/dev/null | python3 -c '
import hashlib, sys
b = bytearray(sys.stdin.buffer.read())
if sys.argv[1] == "logo_new.img": b[12:16] = bytes(4)
print(hashlib.md5(b).hexdigest())' "$2"
}
package_ok() { unzip -tqq "$1" >/dev/null 2>&1 && [ "$(unzip -Z1 "$1" | wc -l)" -eq 11 ]; }

cp "$sample" "猛虎.jpg"
python3 "$here/make_pictures.py" small.bmp 320 480 20
python3 "$here/make_pictures.py" medium.bmp 320 480 230
python3 "$here/make_pictures.py" noise.bmp 320 480 480
python3 "$here/make_pictures.py" wide.bmp 480 320 10
python3 "$here/make_pictures.py" busy.bmp 320 480 480 830 4
# 480 x 320, red rising from left to right, the same on every row.
python3 - <<'PY'
import struct
row = bytes(v for x in range(480) for v in (0, 0, x * 255 // 479))
pixels = row * 320
open("gradient.bmp", "wb").write(struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54) +
                                 struct.pack("<IiiHHIIiiII", 40, 480, 320, 1, 24, 0, len(pixels), 0, 0, 0, 0) + pixels)
PY
head -c 4000 "$sample" >cut.jpg
printf 'not a picture' >a.png

# --- usage ---------------------------------------------------------------------------------
run
expect_rc 1 "no command"
expect_err "make PICTURE..." "no command"
for args in "--version" "make --version" "pinyin --version" "info --version" "extract --version" "restore --version"; do
  # shellcheck disable=SC2086
  run $args
  expect_rc 0 "$args"
  expect_out "u830pack 3.2" "$args"
done
for args in "--help" "make --help" "pinyin --help" "info --help" "extract --help" "restore --help"; do
  # shellcheck disable=SC2086
  run $args
  expect_rc 0 "$args"
  expect_out "Usage:" "$args"
done
run make --help
expect_out "--capacity" "make --help"
expect_out "--out" "make --help"
for args in "make 猛虎.jpg --bogus" "make 猛虎.jpg --capacity" "make 猛虎.jpg --capacity 512K" "make" \
  "frob" "make 猛虎.jpg -j 0" "make 猛虎.jpg --out" "pinyin" "make 猛虎.jpg --lang fr" "info" "info a.png --bogus" \
  "extract" "extract a.png b.png" "extract a.png --out" "restore" "restore a.png b.png" "restore a.png --out" \
  "make wide.bmp --fit fill" "make wide.bmp --fit" "make wide.bmp --crop middle" "make wide.bmp --rotate 45" \
  "make wide.bmp --rotate 1" "make wide.bmp --background #12345" "make wide.bmp --background red" \
  "make wide.bmp --background" "make wide.bmp --dither fs" "make wide.bmp --make-it-fit=2"; do
  # shellcheck disable=SC2086
  run $args
  expect_rc 1 "$args"
  expect_err "--help" "$args: the hint"
  [ ! -s out ] || fail "$args: a usage error prints nothing on stdout"
done
[ -z "$(ls ./*.supk 2>/dev/null)" ] || fail "a usage error made a package"

# --- pinyin --------------------------------------------------------------------------------
while IFS='|' read -r name stem; do
  run pinyin "$name"
  expect_rc 0 "pinyin $name"
  [ "$(cat out)" = "$stem" ] || fail "pinyin $name: '$(cat out)', expected '$stem'"
done <<'CASES'
猛虎.jpg|MENGHU
张三.jpg|ZHANGSAN
zhang san.jpg|ZHANGSAN
猛 虎 图.bmp|MENGHUTU
a.b.c|A.B
noext|NOEXT
CASES

# --- make: one picture -----------------------------------------------------------------------
run make 猛虎.jpg
expect_rc 0 "make 猛虎.jpg"
[ "$(cat out)" = "./MENGHU_128K.supk" ] || fail "make 猛虎.jpg: stdout '$(cat out)'"
[ ! -s err ] || fail "make 猛虎.jpg: stderr not empty"
package_ok MENGHU_128K.supk || fail "MENGHU_128K.supk is no whole package"
# The working folders lie in the user's cache folder and go when the run is done.
cache=cache/u830logo
if [ "$mode" = wine ]; then
  cache=$(find "${WINEPREFIX:-$HOME/.wine}/drive_c/users" -maxdepth 5 -type d -path '*/AppData/Local/u830logo' | head -1)
fi
[ -n "$cache" ] && [ -d "$cache" ] || fail "the working folder was not in the user's cache folder"
[ -z "$(ls -A "$cache" 2>/dev/null)" ] || fail "working folders left in the cache: $(ls -A "$cache")"
[ -z "$(ls -d temp 2>/dev/null)" ] || fail "a working folder in the output folder"

# The capacities, as the window's buttons.
while IFS='|' read -r picture capacity package; do
  run make "$picture" --capacity "$capacity" --out caps
  expect_rc 0 "make $picture --capacity $capacity"
  [ "$(cat out)" = "caps/$package" ] || fail "make $picture --capacity $capacity: stdout '$(cat out)'"
  package_ok "caps/$package" || fail "caps/$package is no whole package"
done <<'CASES'
small.bmp|auto|SMALL_128K.supk
small.bmp|256K|SMALL_128K.supk
medium.bmp|auto|MEDIUM_160K.supk
medium.bmp|160k|MEDIUM_160K.supk
CASES

# Refusals: exit 2, one line each, prefixed by the picture; nothing made.
run make medium.bmp --capacity 128K --out refused
expect_rc 2 "too large for 128K"
[ "$(cat err)" = "medium.bmp: 文件太大了，压缩后需要小于131064 现尺寸为$(sed -n 's/.*现尺寸为//p' err)" ] ||
  fail "too large: message '$(cat err)'"
[ "$(wc -l <err)" -eq 1 ] || fail "too large: not one line"
[ -z "$(ls refused 2>/dev/null)" ] || fail "too large: something made"
run make noise.bmp --lang en
expect_rc 2 "noise"
expect_err "noise.bmp: File too large: compressed it must be smaller than 262136 its size is " "noise, English"
run make a.png
expect_rc 2 "a.png"
[ "$(cat err)" = "a.png: 文件格式不对！" ] || fail "a.png: '$(cat err)'"
run make a.png --lang en
expect_err "a.png: Wrong file format!" "a.png, English"
run make wide.bmp --out wide
expect_rc 0 "wide.bmp: the size warning lets the run go on"
[ "$(cat err)" = "wide.bmp: 文件尺寸不对(要求480*320)，但程序继续运行，具体后果自己把握" ] || fail "wide.bmp: '$(cat err)'"
[ -f wide/WIDE_128K.supk ] || fail "wide.bmp: no package"
run make gone.jpg
expect_rc 2 "gone.jpg"
expect_err "gone.jpg: Cannot open file" "gone.jpg"

# --- a batch ---------------------------------------------------------------------------------
for j in 1 3; do
  run make 猛虎.jpg cut.jpg small.bmp a.png medium.bmp --out "batch$j" -j "$j"
  expect_rc 2 "batch -j $j"
  printf 'batch%s/MENGHU_128K.supk\nbatch%s/SMALL_128K.supk\nbatch%s/MEDIUM_160K.supk\n' "$j" "$j" "$j" >expected
  cmp -s out expected || fail "batch -j $j: stdout '$(cat out)'"
  [ "$(cut -d: -f1 err | tr '\n' ' ')" = "cut.jpg a.png " ] || fail "batch -j $j: stderr '$(cat err)'"
  cp out "out$j"
  grep -q 'u830pack: [0-9]' err && fail "batch -j $j: a progress line on a file"
  grep -q $'\e' out err && fail "batch -j $j: colour on a file"
done
for p in MENGHU_128K SMALL_128K MEDIUM_160K; do
  for e in logo_new.img version.xml YuanTu.jpg YuanTu.bmp; do
    a=$(entry_digest "batch1/$p.supk" "$e")
    b=$(entry_digest "batch3/$p.supk" "$e")
    [ "$a" = "$b" ] || fail "$p.supk: $e differs between -j 1 and -j 3"
  done
done

# Two pictures of one name: the first on the command line is made, whatever finishes first.
mkdir -p names
cp "$sample" names/张三.jpg
cp "$sample" "names/zhang san.jpg"
python3 "$here/make_pictures.py" names/ZhangSan.bmp 320 480 5
for order in "names/张三.jpg|names/zhang san.jpg" "names/zhang san.jpg|names/张三.jpg"; do
  first=${order%|*} later=${order#*|}
  for j in 1 3; do
    rm -rf named
    run make names/ZhangSan.bmp "$first" "$later" --out named -j "$j"
    expect_rc 2 "same name ($first first, -j $j)"
    [ "$(cat out)" = "named/ZHANGSAN_128K.supk" ] || fail "same name: stdout '$(cat out)'"
    [ "$(wc -l <err)" -eq 2 ] || fail "same name: two refusals expected"
    grep -qF "$first: 升级包名 ZHANGSAN_128K.supk 与同一批中前面的图片 \"names/ZhangSan.bmp\" 的相同" err ||
      fail "same name: $first not refused for the bmp"
    grep -qF "$later: 升级包名 ZHANGSAN_128K.supk 与同一批中前面的图片 \"names/ZhangSan.bmp\" 的相同" err ||
      fail "same name: $later not refused"
    [ "$(unzip -p named/ZHANGSAN_128K.supk YuanTu.bmp | md5sum)" = "$(md5sum <names/ZhangSan.bmp)" ] ||
      fail "same name: the package is not the first picture's"
  done
  rm -rf named
  run make "$first" "$later" --out named -j 2
  expect_rc 2 "same name, two jpegs"
  [ "$(cat err)" = "$later: 升级包名 ZHANGSAN_128K.supk 与同一批中前面的图片 \"$first\" 的相同，本图片不生成。" ] ||
    fail "same name: '$(cat err)'"
done

# The later picture finishes first (the earlier is a large picture, slow to read and compress,
# with the same package name): still the earlier one is made.
python3 "$here/make_pictures.py" names/张三.bmp 3000 3000 0
for j in 1 2; do
  rm -rf named
  run make names/张三.bmp "names/zhang san.jpg" --out named -j "$j"
  expect_rc 2 "same name, the later finishing first (-j $j)"
  [ "$(cat out)" = "named/ZHANGSAN_128K.supk" ] || fail "same name, later first: stdout '$(cat out)'"
  grep -qF 'names/zhang san.jpg: 升级包名 ZHANGSAN_128K.supk 与同一批中前面的图片 "names/张三.bmp" 的相同' err ||
    fail "same name, later first: the later picture not refused"
  [ "$(unzip -p named/ZHANGSAN_128K.supk YuanTu.bmp | md5sum)" = "$(md5sum <names/张三.bmp)" ] ||
    fail "same name, later first: the package is not the earlier picture's"
done

# Chinese names and spaces in every folder.
mkdir -p "图 片"
cp "$sample" "图 片/猛 虎 图.jpg"
run make "图 片/猛 虎 图.jpg" --out "输 出 包"
expect_rc 0 "Chinese and spaces"
[ "$(cat out)" = "输 出 包/MENGHUTU_128K.supk" ] || fail "Chinese and spaces: '$(cat out)'"
package_ok "输 出 包/MENGHUTU_128K.supk" || fail "Chinese and spaces: no whole package"

# A path from the root ("/..." is no option on Windows either).
run make "$scratch/猛虎.jpg" --out "$scratch/abs"
expect_rc 0 "a path from the root"
[ -f abs/MENGHU_128K.supk ] || fail "a path from the root: no package"

# --- make's picture options ------------------------------------------------------------------
# Every option at its default is the design's package, byte for byte.
run make 猛虎.jpg --fit as-is --crop centre --rotate exif --background black --dither none --out defaults
expect_rc 0 "the picture options at their defaults"
for e in logo_new.img version.xml YuanTu.jpg; do
  [ "$(entry_digest defaults/MENGHU_128K.supk "$e")" = "$(entry_digest MENGHU_128K.supk "$e")" ] ||
    fail "the picture options at their defaults: $e differs"
done
# A frame's red channel, row by row, from the first slot of a package.
frame_red() {
  unzip -p "$1" logo_new.img | python3 -c '
import gzip, struct, sys
image = sys.stdin.buffer.read()
(size,) = struct.unpack_from("<I", image, 4)
words = struct.unpack("<153600H", gzip.decompress(image[8:8 + size]))
for y in range(480):
    print(" ".join(str(w >> 11) for w in words[320 * y:320 * y + 320]))'
}
run make gradient.bmp --fit cover --out cover
expect_rc 0 "--fit cover"
[ ! -s err ] || fail "--fit cover: the size warning or another message: '$(cat err)'"
frame_red cover/GRADIENT_128K.supk | python3 -c '
import sys
rows = [list(map(int, line.split())) for line in sys.stdin]
assert len(rows) == 480 and all(len(r) == 320 for r in rows)
assert all(r == rows[0] for r in rows), "the rows differ: not the picture covering the screen"
assert rows[0] == sorted(rows[0]) and 6 <= rows[0][0] <= 14 and 17 <= rows[0][-1] <= 25, rows[0]
' || fail "--fit cover: the frame is not the middle of the picture on the whole screen"
run make gradient.bmp --fit stretch --rotate 90 --out turned
expect_rc 0 "--fit stretch --rotate 90"
frame_red turned/GRADIENT_128K.supk | python3 -c '
import sys
rows = [list(map(int, line.split())) for line in sys.stdin]
assert all(len(set(r)) == 1 for r in rows), "a row is not one colour"
column = [r[0] for r in rows]
assert column == sorted(column) and column[0] == 0 and column[-1] == 31, column
' || fail "--rotate 90: the picture is not turned clockwise (its left edge on top)"
run make gradient.bmp --fit contain --background "#FF0000" --crop top --out contain
expect_rc 0 "--fit contain --background"
frame_red contain/GRADIENT_128K.supk | python3 -c '
import sys
rows = [list(map(int, line.split())) for line in sys.stdin]
assert rows[0] == [31] * 320 and rows[-1] == [31] * 320, "the bands are not red"
assert rows[240][0] == 0, "the picture is not in the middle"
' || fail "--fit contain: the bands"
run make wide.bmp --fit contain --background white
expect_rc 0 "--background white"
run make busy.bmp --capacity 128K --out busy
expect_rc 2 "the busy picture is too large for 128K as it is"
run make busy.bmp --capacity 128K --make-it-fit --out busy
expect_rc 0 "--make-it-fit"
[ "$(cat out)" = "busy/BUSY_128K.supk" ] || fail "--make-it-fit: stdout '$(cat out)'"
package_ok busy/BUSY_128K.supk || fail "--make-it-fit: no whole package"
expect_err "busy.bmp: 为了放进 128K，图片减少了细节（强度 " "--make-it-fit: what it took"
run make busy.bmp --make-it-fit --out busy-auto
expect_rc 0 "--make-it-fit where it already fits"
[ "$(cat out)" = "busy-auto/BUSY_256K.supk" ] || fail "--make-it-fit, auto: '$(cat out)'"
[ ! -s err ] || fail "--make-it-fit, auto: nothing taken away, nothing to say"
for d in ordered diffusion; do
  run make busy.bmp --dither "$d" --out "dither-$d"
  expect_rc 0 "--dither $d"
  package_ok "dither-$d/BUSY_256K.supk" || fail "--dither $d: no whole package"
done
[ "$(entry_digest dither-ordered/BUSY_256K.supk logo_new.img)" != "$(entry_digest busy-auto/BUSY_256K.supk logo_new.img)" ] ||
  fail "--dither ordered: the same frame as without"
# Outside as-is a PNG is a picture too.
python3 - <<'PY'
import struct, zlib
raw = b"".join(b"\0" + bytes(v for x in range(320) for v in (x % 256, 80, 160)) for y in range(480))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
open("real.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 320, 480, 8, 2, 0, 0, 0)) +
                             chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY
run make real.png --fit stretch --out png
expect_rc 0 "a PNG with --fit stretch"
[ "$(cat out)" = "png/REAL_128K.supk" ] || fail "a PNG with --fit stretch: '$(cat out)'"
run make real.png --out png-as-is
expect_rc 2 "a PNG as is"

# --- info, extract, restore: a package, its logo image, a backup of the partition ------------
unzip -p MENGHU_128K.supk logo_new.img >logo.img
# A backup is the whole partition: the logo image and what follows it.
python3 -c 'import sys; open("backup.bin", "wb").write(open("logo.img", "rb").read() + b"\xff" * 262144)'
printf 'neither a package nor an image' >bad.supk
# A package whose logo image has its first slot damaged: still a package, but not one to install.
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("MENGHU_128K.supk") as src, zipfile.ZipFile("damaged.supk", "w", zipfile.ZIP_DEFLATED) as out:
    for entry in src.infolist():
        data = bytearray(src.read(entry))
        if entry.filename == "logo_new.img":
            data[2000:2100] = bytes(100)
        out.writestr(entry, bytes(data))
PY

run info MENGHU_128K.supk
expect_rc 0 "info on a package"
for line in "MENGHU_128K.supk: 升级包，" "  第一屏镜像：262144 字节" "  容量：128K" "  图片：YuanTu.jpg" \
  "  槽 0：偏移 0x00000，数据 " "  可以安装：是"; do
  expect_out "$line" "info on a package"
done
[ ! -s err ] || fail "info on a package: stderr not empty"
run info logo.img bad.supk backup.bin --lang en
expect_rc 2 "info on an unknown file among others"
expect_out "logo.img: logo image, 262144 bytes" "info on a logo image"
expect_out "backup.bin: backup, 524288 bytes" "info on a backup"
expect_out "  can be restored: yes" "info on a backup"
[ "$(cat err)" = "bad.supk: 无法识别的文件：既不是升级包，也不是第一屏镜像或备份" ] || fail "info bad.supk: '$(cat err)'"
run info damaged.supk
expect_rc 2 "info on a damaged package"
expect_out "  可以安装：否" "info on a damaged package"
expect_out "未解码：" "info on a damaged package"
expect_err "damaged.supk: " "info on a damaged package"
run info --json MENGHU_128K.supk bad.supk logo.img backup.bin damaged.supk
expect_rc 2 "info --json"
python3 - out <<'PY' || fail "info --json: the document"
import json, sys
files = json.load(open(sys.argv[1], encoding="utf-8"))
assert [f["file"] for f in files] == ["MENGHU_128K.supk", "logo.img", "backup.bin", "damaged.supk"], files
package, image, backup, damaged = files
assert package["kind"] == "package" and package["capacity_label"] == "128K", package
assert package["picture_entry"] == "YuanTu.jpg" and package["would_install"] and package["problems"] == [], package
assert package["image_size"] == 262144 and len(package["slots"]) >= 1, package
slot = package["slots"][0]
assert slot["offset"] == 0 and slot["decoded"] and slot["fits"] == "128K" and slot["member_size"] > 0, slot
assert image["kind"] == "logo-image" and image["would_install"] and image["slots"] == package["slots"], image
assert backup["kind"] == "backup" and backup["file_size"] == 524288 and backup["would_install"], backup
assert not damaged["would_install"] and damaged["problems"] and not damaged["slots"][0]["decoded"], damaged
assert damaged["slots"][0]["problem"], damaged
PY
cp out info.json
if [ "$mode" != wine ]; then
  # A Linux name may hold any bytes: quotes, backslashes and control characters are escaped,
  # a byte that is no UTF-8 becomes U+FFFD, and the document stays valid UTF-8.
  odd=$'odd "name" \\ \t\x01\xff.img'
  cp logo.img "$odd"
  run info --json "$odd"
  expect_rc 0 "info --json on an odd name"
  python3 - out <<'PY' || fail "info --json on an odd name: '$(cat out)'"
import json, sys
files = json.loads(open(sys.argv[1], "rb").read().decode("utf-8", "strict"))
assert files[0]["file"] == 'odd "name" \\ \t\x01\ufffd.img', files[0]["file"]
PY
fi

run extract MENGHU_128K.supk --out "导 出"
expect_rc 0 "extract"
[ "$(head -2 out)" = "$(printf '导 出/MENGHU_128K-slot0-0x00000.bmp\n导 出/MENGHU_128K-slot0-0x00000.png')" ] ||
  fail "extract: stdout '$(cat out)'"
slots=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))[0]["slots"]))' info.json)
[ "$(wc -l <out)" -eq $((2 * slots)) ] || fail "extract: not a BMP and a PNG for each of the $slots slots"
while read -r picture; do
  offset=${picture##*-}
  offset=${offset%.*}
  python3 "$here/slot_picture.py" logo.img "$offset" "$picture" || fail "extract: $picture is not its slot's picture"
done <out
run extract damaged.supk --out damaged
expect_rc 2 "extract from a damaged package"
expect_err "damaged.supk: 槽 0（偏移 0x00000）没有图片：" "extract from a damaged package"
[ ! -e damaged/damaged-slot0-0x00000.bmp ] || fail "extract: a picture for a damaged slot"
run extract bad.supk
expect_rc 2 "extract from an unknown file"

run restore backup.bin --out "恢 复"
expect_rc 0 "restore"
[ "$(cat out)" = "恢 复/RESTORE_backup.supk" ] || fail "restore: stdout '$(cat out)'"
unzip -tqq "恢 复/RESTORE_backup.supk" >/dev/null 2>&1 || fail "restore: no whole package"
unzip -p "恢 复/RESTORE_backup.supk" logo_new.img | cmp -s - backup.bin || fail "restore: logo_new.img is not the backup"
[ -z "$(ls -A "$cache" 2>/dev/null)" ] || fail "restore: working folders left in the cache: $(ls -A "$cache")"
run restore logo.img
expect_rc 0 "restore into the current folder"
[ "$(cat out)" = "./RESTORE_logo.supk" ] || fail "restore logo.img: stdout '$(cat out)'"
for refused in MENGHU_128K.supk bad.supk gone.img; do
  run restore "$refused" --out refused-restore
  expect_rc 2 "restore $refused"
  expect_err "$refused: " "restore $refused"
  [ -z "$(ls refused-restore 2>/dev/null)" ] || fail "restore $refused: something made"
done

# --- environment failures: exit 3, which wins over 2 -----------------------------------------
printf 'x' >afile
run make 猛虎.jpg --out afile
expect_rc 3 "--out names a file"
if [ "$mode" != wine ]; then
  run make 猛虎.jpg a.png --out cachefail
  [ "$rc" -eq 2 ] || fail "before the cache test"
  XDG_CACHE_HOME=$scratch/afile run make 猛虎.jpg a.png --out cachefail
  expect_rc 3 "a cache folder that cannot be made, and a refused picture"
  [ -z "$(ls cachefail/*.supk 2>/dev/null | grep -v MENGHU)" ] || fail "cache failure: a package made"
fi

# --- wildcards, which the Windows program expands itself --------------------------------------
if [ "$mode" = wine ]; then
  mkdir -p wild
  cp "$sample" wild/猛虎.jpg
  cp small.bmp wild/small.bmp
  cp "$sample" "wild/b c.jpg"
  run make 'wild\*.jpg' --out wildout
  expect_rc 0 "wildcards"
  [ "$(cat out)" = "$(printf 'wildout/BC_128K.supk\nwildout/MENGHU_128K.supk')" ] || fail "wildcards: '$(cat out)'"
  run make 'wild/*.png'
  expect_rc 2 "a pattern that matches nothing"
  expect_err "wild/*.png: " "a pattern that matches nothing"
  cp MENGHU_128K.supk wild/
  run extract 'wild\MENGHU_128K.supk' --out 'wild\pics'
  expect_rc 0 "extract with a Windows path"
  [ "$(head -1 out)" = 'wild\pics/MENGHU_128K-slot0-0x00000.bmp' ] || fail "extract with a Windows path: '$(cat out)'"
  run restore 'wild\*.*'
  expect_rc 1 "restore: a pattern that names several files"
  expect_err "files match; name one." "restore: a pattern that names several files"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all passed"
