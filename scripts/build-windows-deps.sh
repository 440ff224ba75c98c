#!/usr/bin/env bash
# Cross-builds, for 32-bit Windows with mingw-w64, what the Windows build needs and Debian
# does not ship for mingw: libjpeg-turbo, libdeflate, libpng and libzip (both over Debian's
# libz-mingw-w64-dev) and GoogleTest as static libraries, and the console programs gzip.exe and zip.exe that the
# program embeds. Everything comes from Debian's own source packages at pinned versions
# (GoogleTest from Debian's /usr/src/googletest).
#
# Usage: scripts/build-windows-deps.sh [CACHE_FOLDER]   (default: build/windows-deps)
# Results: CACHE/prefix (include, lib, lib/cmake) and CACHE/bin/gzip.exe, CACHE/bin/zip.exe.
# A part that is built already is skipped (CACHE/stamps); it is rebuilt when this script, the
# toolchain file or the compiler changes, or when its stamp is deleted.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$root/build/windows-deps}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
downloads=$cache/downloads
prefix=$cache/prefix
stamps=$cache/stamps
mkdir -p "$downloads" "$prefix" "$stamps" "$cache/bin" "$cache/src" "$cache/work"

triple=i686-w64-mingw32
cc=$triple-gcc-posix
toolchain=$root/cmake/toolchain-mingw-i686.cmake
jobs=${JOBS:-2}
winver="-D_WIN32_WINNT=0x0601 -DWINVER=0x0601"

# Pinned source versions: Debian 12's. Some later revisions are not on the mirror (zlib's and
# zip's security updates answer 404, and so does zip_3.0-13.debian.tar.xz), hence zip below.
gzip_version=1.12-1
jpeg_version=1:2.1.5-2
# libpng: 1.6.39-2+deb12u6, what Debian 12 installs, is not on the mirror; u5 is the latest there.
png_version=1.6.39-2+deb12u5
libzip_version=1.7.3-1
deflate_version=1.14-1
# zip: the upstream tarball of 3.0-13 with the patch series of 3.0-13+deb12u1 (its .dsc is
# missing from the mirror; its debian tarball is there).
zip_orig_version=3.0-13
zip_patches_version=3.0-13+deb12u1

command -v "$cc" >/dev/null || { echo "$cc is missing: run scripts/install-deps.sh" >&2; exit 1; }
command -v dpkg-source >/dev/null || { echo "dpkg-source is missing: run scripts/install-deps.sh" >&2; exit 1; }
[ -f /usr/$triple/lib/libz.a ] || { echo "libz-mingw-w64-dev is missing: run scripts/install-deps.sh" >&2; exit 1; }

log() { printf '== %s\n' "$*"; }

# The SHA-256 of FILE in the source record PKG=VERSION of apt's (signed) Sources index.
index_sha256() {
  apt-cache showsrc --only-source "$1" | awk -v v="$2" -v f="$3" '
    /^Package:/ { inrec = 0 }
    /^Version:/ { inrec = ($2 == v) }
    /^[^ \t][^:]*:/ { insum = inrec && ($1 == "Checksums-Sha256:") ; next }
    insum && $3 == f && !found { print $1; found = 1 }'
}

# Downloads FILES of the source package PKG=VERSION into the downloads folder, each checked
# against the SHA-256 in apt's Sources index, whose Release file is signed. apt-get source
# checks them too, and the .dsc's checksums besides, but it stops at the first file the mirror
# lacks; so its status is not trusted, each file's checksum is.
fetch() {
  local pkg=$1 version=$2
  shift 2
  local f missing=0
  for f in "$@"; do [ -f "$downloads/$f" ] || missing=1; done
  if [ "$missing" = 1 ]; then
    if ! apt-cache showsrc --only-source "$pkg" 2>/dev/null | grep -x "Version: $version" >/dev/null; then
      echo "apt knows no source package $pkg=$version: run scripts/install-deps.sh (it adds deb-src)" >&2
      exit 1
    fi
    (cd "$downloads" && apt-get source -q -q --download-only "$pkg=$version" >/dev/null 2>&1) || true
  fi
  for f in "$@"; do
    [ -f "$downloads/$f" ] || { echo "cannot download $f of $pkg=$version" >&2; exit 1; }
    local want have
    want=$(index_sha256 "$pkg" "$version" "$f")
    have=$(sha256sum "$downloads/$f" | cut -d' ' -f1)
    if [ -z "$want" ] || [ "$want" != "$have" ]; then
      echo "checksum of $f does not match apt's Sources index ($pkg=$version)" >&2
      rm -f "$downloads/$f"
      exit 1
    fi
  done
}

# Unpacks a verified .dsc with Debian's patches applied into src/NAME.
unpack_dsc() {
  local name=$1 dsc=$2
  rm -rf "$cache/src/$name"
  dpkg-source -q --no-copy -x "$downloads/$dsc" "$cache/src/$name" >/dev/null 2>"$cache/work/$name-unpack.log" || {
    cat "$cache/work/$name-unpack.log" >&2
    exit 1
  }
}

cmake_build() {
  local name=$1 source=$2
  shift 2
  rm -rf "$cache/work/$name"
  cmake -S "$source" -B "$cache/work/$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DU830_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/work/$name-configure.log" 2>&1 || {
    tail -n 30 "$cache/work/$name-configure.log" >&2
    exit 1
  }
  cmake --build "$cache/work/$name" -j "$jobs" >"$cache/work/$name-build.log" 2>&1 || {
    tail -n 30 "$cache/work/$name-build.log" >&2
    exit 1
  }
  cmake --install "$cache/work/$name" >/dev/null
}

# A stamp holds what its part was built with: this script, the toolchain file and the compiler.
# Changing any of them rebuilds.
build_key=$(cat "$0" "$toolchain" <("$cc" --version) | sha256sum | cut -d' ' -f1)
done_already() { [ "$(cat "$stamps/$1" 2>/dev/null)" = "$build_key" ]; }
mark_done() { echo "$build_key" >"$stamps/$1"; }

start=$(date +%s)

if ! done_already libjpeg-turbo; then
  log "libjpeg-turbo $jpeg_version"
  fetch libjpeg-turbo "$jpeg_version" libjpeg-turbo_2.1.5-2.dsc libjpeg-turbo_2.1.5.orig.tar.gz \
    libjpeg-turbo_2.1.5-2.debian.tar.xz
  unpack_dsc libjpeg-turbo libjpeg-turbo_2.1.5-2.dsc
  # With its SIMD code (nasm), as Debian builds it: the accurate integer decoding it runs gives
  # the same pixels as the plain C code, two to three times faster, which a camera photo feels.
  cmake_build libjpeg-turbo "$cache/src/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
  mark_done libjpeg-turbo
fi

if ! done_already libpng; then
  log "libpng $png_version over zlib $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  fetch libpng1.6 "$png_version" libpng1.6_1.6.39-2+deb12u5.dsc libpng1.6_1.6.39.orig.tar.gz \
    libpng1.6_1.6.39-2+deb12u5.debian.tar.xz
  unpack_dsc libpng libpng1.6_1.6.39-2+deb12u5.dsc
  # The portable C filters: the same pixels as the SSE2 ones, and nothing to detect at run time.
  cmake_build libpng "$cache/src/libpng" -DZLIB_LIBRARY=/usr/$triple/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/$triple/include -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
  mark_done libpng
fi

if ! done_already libzip; then
  log "libzip $libzip_version over zlib $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  fetch libzip "$libzip_version" libzip_1.7.3-1.dsc libzip_1.7.3.orig.tar.xz libzip_1.7.3-1.debian.tar.xz
  unpack_dsc libzip libzip_1.7.3-1.dsc
  # Reading and writing plain archives is all we need: no bzip2, xz or encryption.
  cmake_build libzip "$cache/src/libzip" -DZLIB_LIBRARY=/usr/$triple/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/$triple/include -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  mark_done libzip
fi

if ! done_already libdeflate; then
  log "libdeflate $deflate_version"
  fetch libdeflate "$deflate_version" libdeflate_1.14-1.dsc libdeflate_1.14.orig.tar.gz \
    libdeflate_1.14-1.debian.tar.xz
  unpack_dsc libdeflate libdeflate_1.14-1.dsc
  # Its own Makefile (this version has no CMake files); for mingw it names the static library
  # libdeflatestatic.lib, an ordinary archive, installed under the usual name.
  make -C "$cache/src/libdeflate" -j "$jobs" CC="$cc" AR=$triple-ar CFLAGS="-O2 $winver" \
    libdeflatestatic.lib >"$cache/work/libdeflate-build.log" 2>&1 || {
    tail -n 30 "$cache/work/libdeflate-build.log" >&2
    exit 1
  }
  install -m 0644 "$cache/src/libdeflate/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
  install -m 0644 "$cache/src/libdeflate/libdeflate.h" "$prefix/include/libdeflate.h"
  mark_done libdeflate
fi

if ! done_already googletest; then
  gtest_version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || true)
  [ -f /usr/src/googletest/CMakeLists.txt ] || { echo "googletest is missing: run scripts/install-deps.sh" >&2; exit 1; }
  log "googletest $gtest_version from /usr/src/googletest"
  cmake_build googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
  mark_done googletest
fi

if ! done_already gzip; then
  log "gzip $gzip_version"
  fetch gzip "$gzip_version" gzip_1.12-1.dsc gzip_1.12.orig.tar.xz gzip_1.12-1.debian.tar.xz
  unpack_dsc gzip gzip_1.12-1.dsc
  # Debian's patches touch configure.ac (-Werror, used only with --enable-gcc-warnings) and the
  # manual; the shipped configure and gzip.info serve, so nothing needs autotools or makeinfo.
  (cd "$cache/src/gzip" && now=$(date +%Y%m%d%H%M.%S) &&
    find . \( -name aclocal.m4 -o -name configure -o -name Makefile.in -o -name config.hin \
      -o -name '*.info' -o -name stamp-vti -o -name version.texi \) -exec touch -t "$now" {} +)
  # Both programs are embedded in ours; without the link time stamp every build of them gives
  # the same bytes, whatever the folder.
  # gnulib's config.h turns _FORTIFY_SOURCE on when optimising; with mingw that wants libssp.
  (cd "$cache/src/gzip" &&
    ./configure -q --host=$triple CC="$cc" CPPFLAGS="$winver -D_FORTIFY_SOURCE=0" CFLAGS="-O2" \
      LDFLAGS="-static -s -Wl,--no-insert-timestamp" >"$cache/work/gzip-configure.log" 2>&1 &&
    make -j "$jobs" >"$cache/work/gzip-build.log" 2>&1) || {
    tail -n 30 "$cache/work/gzip-configure.log" "$cache/work/gzip-build.log" >&2 || true
    exit 1
  }
  cp "$cache/src/gzip/gzip.exe" "$cache/bin/gzip.exe"
  mark_done gzip
fi

if ! done_already zip; then
  log "zip 3.0 (upstream of $zip_orig_version, patches of $zip_patches_version)"
  fetch zip "$zip_orig_version" zip_3.0-13.dsc zip_3.0.orig.tar.gz
  fetch zip "$zip_patches_version" zip_3.0-13+deb12u1.debian.tar.xz
  rm -rf "$cache/src/zip"
  mkdir -p "$cache/src/zip"
  tar -xzf "$downloads/zip_3.0.orig.tar.gz" -C "$cache/src/zip" --strip-components=1
  tar -xJf "$downloads/zip_3.0-13+deb12u1.debian.tar.xz" -C "$cache/src/zip"
  (cd "$cache/src/zip" && while read -r p; do
    # 06 marks the assembler files' stack non-executable with an ELF section, unknown to PE.
    case $p in ''|'#'*|06-stack-markings-to-avoid-executable-stack.patch) continue ;; esac
    patch -s -p1 <"debian/patches/$p" || { echo "patch $p does not apply" >&2; exit 1; }
  done <debian/patches/series)
  # zip.h's CR macro collides with winnt.h's unless windows.h comes first (only for C: the
  # makefile hands LOCAL_ZIP to the assembler too).
  make -C "$cache/src/zip" -f win32/makefile.gcc -j "$jobs" CC="$cc" RC=$triple-windres \
    CFLAGS="-O2 -Wall -DWIN32 -DFORCE_WIN32_OVER_UNIX $winver -include windows.h" LDFLAGS="-o\$@ -s -static -Wl,--no-insert-timestamp" zip.exe \
    >"$cache/work/zip-build.log" 2>&1 || { tail -n 30 "$cache/work/zip-build.log" >&2; exit 1; }
  cp "$cache/src/zip/zip.exe" "$cache/bin/zip.exe"
  mark_done zip
fi

for exe in gzip zip; do
  printf '%s.exe imports:' "$exe"
  $triple-objdump -p "$cache/bin/$exe.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' '
  echo
done
echo "windows deps ready in $cache ($(($(date +%s) - start)) s)"
