#!/usr/bin/env bash
# Installs what building, running and testing u830logo needs on Debian 12.
# Quick when everything is already there: apt is only called for missing packages.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev libjpeg-dev zlib1g-dev libzip-dev
  gzip zip unzip util-linux
  googletest libgtest-dev libbenchmark-dev
  fonts-arphic-uming fontconfig
  xvfb xdotool xclip x11-utils imagemagick
  python3
  gcc-arm-linux-gnueabi binutils-arm-linux-gnueabi
  qemu-user-static qemu-system-arm
  golang-github-mozillazg-go-pinyin-dev
  musl-dev:armel
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps.sh: run it as root, or install sudo" >&2; exit 1; }
  sudo="sudo"
fi

# The phone-side updater links against musl for armel; the updater's test on emulated
# NAND boots Debian's armhf kernel (downloaded by that test with apt-get download).
for arch in armel armhf; do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    $sudo dpkg --add-architecture "$arch"
    need_update=1
  fi
done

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
