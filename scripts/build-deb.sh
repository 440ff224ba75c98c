#!/usr/bin/env bash
# Makes the Debian package u830logo_<version>_amd64.deb from the program of a build folder:
#
#   bash scripts/build-deb.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR (default build/default) is configured and its program built when needed; the
# version is the CMake project's (its CMakeCache.txt). OUT_DIR (default BUILD_DIR/deb) gets
# the package. The package holds /usr/bin/u830logo (stripped), its desktop entry, the icon in
# the icon theme's sizes (drawn by resources/tools/make_icon.py), the AppStream metainfo, a
# man page and the copyright notices; Depends is computed by dpkg-shlibdeps from the program
# and from the gzip and zip it carries inside it, plus what it runs at start (Qt's xcb
# platform, Qt's Chinese translations, a font with Chinese characters). Needs dpkg-dev and
# fakeroot (scripts/install-deps.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
out=${2:-$build/deb}
linux=$here/resources/linux
app_id=org.example.u830logo

for tool in dpkg-deb dpkg-shlibdeps fakeroot objcopy python3 gzip; do
  command -v "$tool" >/dev/null || { echo "build-deb.sh: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  [ "$build" = "$here/build/default" ] || { echo "build-deb.sh: $build is not a configured build folder" >&2; exit 1; }
  (cd "$here" && cmake --preset default)
fi
cmake --build "$build" --target u830logo
program=$build/bin/u830logo
# The one place the version is stated: project(... VERSION ...) in CMakeLists.txt.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "build-deb.sh: no project version in $build/CMakeCache.txt" >&2; exit 1; }
homepage=$(sed -n 's/^README_LIST_URL=//p' "$here/resources/weblinks.txt")
arch=$(dpkg --print-architecture)
# The release date: the last commit's, so that the same commit gives the same package.
date=$(git -C "$here" log -1 --format=%cs 2>/dev/null || date -u +%F)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}

stage=$(mktemp -d "${TMPDIR:-/tmp}/u830-deb.XXXXXX")
trap 'rm -rf "$stage"' EXIT
root=$stage/root
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/applications" "$root/usr/share/metainfo" \
  "$root/usr/share/man/man1" "$root/usr/share/doc/u830logo" "$root/usr/share/icons"

objcopy --strip-all --remove-section=.comment --remove-section=.note "$program" "$root/usr/bin/u830logo"
# The command-line program u830pack, where the build makes one, goes beside it with its page.
if [ -x "$build/bin/u830pack" ]; then
  objcopy --strip-all --remove-section=.comment --remove-section=.note "$build/bin/u830pack" "$root/usr/bin/u830pack"
  [ -f "$linux/u830pack.1" ] || { echo "build-deb.sh: u830pack has no man page ($linux/u830pack.1)" >&2; exit 1; }
fi
chmod 0755 "$root"/usr/bin/*

install -m 0644 "$linux/$app_id.desktop" "$root/usr/share/applications/"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" -e "s|@HOMEPAGE@|$homepage|" \
  "$linux/$app_id.metainfo.xml.in" >"$root/usr/share/metainfo/$app_id.metainfo.xml"
python3 "$here/resources/tools/make_icon.py" --theme "$root/usr/share/icons/hicolor"
for page in "$linux"/*.1; do
  name=$(basename "$page")
  [ "$name" = u830pack.1 ] && [ ! -e "$root/usr/bin/u830pack" ] && continue
  sed "s/@VERSION@/$version/" "$page" | gzip -9n >"$root/usr/share/man/man1/$name.gz"
done

doc=$root/usr/share/doc/u830logo
{
  cat "$linux/copyright.head"
  for p in gzip zip; do
    printf '\n\n%s\n%s\n\n' "Debian's copyright file of $p" "=============================="
    cat "/usr/share/doc/$p/copyright"
  done
  printf '\n\n'
  cat "$here/src/imcode/THIRD-PARTY-NOTICES.txt"
} >"$doc/copyright"
{
  echo "u830logo ($version) stable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- The u830logo developers <u830logo@example.org>  $(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$doc/changelog.gz"

# The libraries of the program and of the gzip and zip it writes out and runs (Debian's own
# executables, not PATH's links); dpkg-shlibdeps wants a debian/control to read.
gzip_real=$(readlink -f "$(command -v gzip)")
zip_real=$(readlink -f "$(command -v zip)")
mkdir -p "$stage/shlibs/debian"
printf 'Source: u830logo\n\nPackage: u830logo\nArchitecture: any\n' >"$stage/shlibs/debian/control"
executables=()
for f in "$root"/usr/bin/* "$gzip_real" "$zip_real"; do executables+=("-e$f"); done
shlibs=$(cd "$stage/shlibs" && dpkg-shlibdeps -O "${executables[@]}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "build-deb.sh: dpkg-shlibdeps found no libraries" >&2; exit 1; }
# What the program needs besides its libraries: Qt's X11 platform plugin, Qt's own Chinese
# words for its dialogs, and a font with the window's Chinese characters.
depends="$shlibs, qt6-qpa-plugins, qt6-translations-l10n, fonts-arphic-uming | fonts-noto-cjk | fonts-wqy-zenhei"

size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: u830logo
Version: $version
Architecture: $arch
Maintainer: The u830logo developers <u830logo@example.org>
Installed-Size: $size
Depends: $depends
Recommends: xdg-utils
Section: utils
Priority: optional
Homepage: $homepage
Description: boot-screen update packages for the ZTE U830 phone
 u830logo turns a picture (BMP or JPEG, 320 x 480) into a recovery update
 package that puts the picture on the ZTE U830 phone's first screen, the
 image shown at power-on. The picture is compressed for one of the phone's
 three logo capacities (128K, 160K, 256K), and the package is named after
 the picture in pinyin. The window is in Chinese.
 .
 Packages are written to ~/.local/share/u830logo/.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +
find "$root/usr/share" -type f -exec chmod 0644 {} +
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$out"
deb=$out/u830logo_${version}_${arch}.deb
fakeroot dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
