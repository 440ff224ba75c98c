#!/usr/bin/env bash
# Installs what building, running and testing u830logo needs on Debian 12.
# Quick when everything is already there: apt is only called for missing packages.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format
  qt6-base-dev libjpeg-dev zlib1g-dev libzip-dev
  libpng-dev libstb-dev  # PNG pictures; stb_image_resize fits a picture to the screen
  libdeflate-dev  # one-call inflation for the checks of what gzip and zip wrote
  gzip zip unzip util-linux
  googletest libgtest-dev libbenchmark-dev
  fonts-arphic-uming fontconfig
  xvfb xdotool xclip x11-utils imagemagick
  libcli11-dev  # u830pack's command line (header-only; the Windows build includes it too)
  libjpeg-turbo-progs  # djpeg: the reference decode of the Windows real-window test
  lomiri-wallpapers-16.04  # camera photos for the tests and benchmark of "make it fit"
  python3
  clang-14 libclang-rt-14-dev llvm-14  # the fuzz preset: libFuzzer, and llvm-symbolizer for its reports
  gcc-arm-linux-gnueabi binutils-arm-linux-gnueabi
  qemu-user-static qemu-system-arm
  golang-github-mozillazg-go-pinyin-dev
  musl-dev:armel
  gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev nasm
  wine wine64 wine32:i386
  dpkg-dev xz-utils locales
  qt6-translations-l10n  # Qt's own dialogs and buttons in Chinese
  fakeroot lintian desktop-file-utils appstream debootstrap  # the Debian package and its checks
  nsis  # the Windows installer
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps.sh: run it as root, or install sudo" >&2; exit 1; }
  sudo="sudo"
fi

# The phone-side updater links against musl for armel; the updater's test on emulated
# NAND boots Debian's armhf kernel (downloaded by that test with apt-get download).
# The Windows build is tested under Wine; 32-bit Windows programs need wine32, which is i386.
for arch in armel armhf i386; do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    $sudo dpkg --add-architecture "$arch"
    need_update=1
  fi
done

# The Windows build cross-compiles libraries and gzip and zip from Debian's source packages
# (scripts/build-windows-deps.sh), so apt needs deb-src entries; they mirror the configured
# deb entries, in the format each source list uses.
src_list_dir=/etc/apt/sources.list.d
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
  tmp=$(mktemp)
  {
    for f in /etc/apt/sources.list "$src_list_dir"/*.list; do
      [ -f "$f" ] && [ "$f" != "$src_list_dir/u830logo-deb-src.list" ] || continue
      sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
    done
  } | sort -u >"$tmp"
  [ -s "$tmp" ] && $sudo install -m 644 "$tmp" "$src_list_dir/u830logo-deb-src.list"
  for f in "$src_list_dir"/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list_dir/u830logo-deb-src.sources" ] || continue
    # One paragraph per source; a copy of each enabled deb paragraph, typed deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*[[:space:]]deb([[:space:]]|$)/ && !/(^|\n)Enabled:[[:space:]]*no/ {
        n = split($0, lines, "\n"); out = ""
        for (i = 1; i <= n; i++) {
          if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
          if (lines[i] ~ /^Architectures:/) continue
          out = out lines[i] "\n"
        }
        printf "%s\n", out
      }' "$f"
  done >"$tmp"
  [ -s "$tmp" ] && $sudo install -m 644 "$tmp" "$src_list_dir/u830logo-deb-src.sources"
  rm -f "$tmp"
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ] || [ -n "${need_update:-}" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
fi
if [ "${#missing[@]}" -gt 0 ]; then
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# zlib for the updater's armel build, as a static library and headers. Debian's
# zlib1g-dev:armel cannot always be installed beside the amd64 one (it wants libc6-dev:armel),
# so the package is downloaded and unpacked into a folder of our own.
zlib_armel=/usr/local/lib/u830logo/zlib-armel
if [ ! -f "$zlib_armel/lib/libz.a" ] || [ ! -f "$zlib_armel/include/zlib.h" ]; then
  work=$(mktemp -d)
  chmod 755 "$work"  # apt-get download runs as _apt where it can
  (cd "$work" && apt-get download -q zlib1g-dev:armel >/dev/null)
  dpkg-deb -x "$work"/zlib1g-dev_*_armel.deb "$work/x"
  $sudo mkdir -p "$zlib_armel/lib" "$zlib_armel/include"
  $sudo cp "$work/x/usr/lib/arm-linux-gnueabi/libz.a" "$zlib_armel/lib/"
  $sudo cp "$work/x/usr/include/zlib.h" "$zlib_armel/include/"
  if [ -f "$work/x/usr/include/arm-linux-gnueabi/zconf.h" ]; then
    $sudo cp "$work/x/usr/include/arm-linux-gnueabi/zconf.h" "$zlib_armel/include/"
  else
    $sudo cp "$work/x/usr/include/zconf.h" "$zlib_armel/include/"
  fi
  rm -rf "$work"
fi

# The Windows tests run under a Chinese locale (Wine's code page 936) and, for a Chinese
# program folder on an English Windows, under an English one (code page 1252).
for wine_locale in zh_CN en_US; do
  if ! locale -a 2>/dev/null | grep -qix "$wine_locale\\.utf-\\?8"; then
    $sudo sed -i "s/^# *\\($wine_locale\\.UTF-8 UTF-8\\)/\\1/" /etc/locale.gen
    grep -qx "$wine_locale.UTF-8 UTF-8" /etc/locale.gen || echo "$wine_locale.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen
  fi
done
