#!/usr/bin/env bash
# Installs what is missing and cross-builds the Windows program: build/windows/bin/u830logo.exe,
# one 32-bit executable that carries everything it needs, its console companion u830pack.exe,
# both files in a zip to hand out, build/windows/u830logo-VERSION-windows-x86.zip, and the
# installer (NSIS), build/windows/u830logo-VERSION-setup.exe (VERSION from CMakeLists.txt's project()).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "build-windows.sh: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(u830logo VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project(u830logo VERSION ...)"
exe=build/windows/bin/u830logo.exe
cli_exe=build/windows/bin/u830pack.exe
zip_file=build/windows/u830logo-$version-windows-x86.zip
setup_file=build/windows/u830logo-$version-setup.exe
# A zip or installer from an earlier build must not pass for this one's if this build fails.
rm -f "$zip_file" "$setup_file"

bash scripts/install-deps.sh
bash scripts/build-windows-deps.sh
cmake --preset windows >/dev/null
if ! cmake --build --preset windows --target u830logo; then
  # U830_PLATFORM_BACKEND is "system;toolkit"; without the toolkit's folder there is no program.
  backend=$(sed -n 's/^U830_PLATFORM_BACKEND:[A-Z]*=[^;]*;//p' build/windows/CMakeCache.txt 2>/dev/null || true)
  if [ -n "$backend" ] && [ ! -f "src/platform/$backend/CMakeLists.txt" ]; then
    fail "u830logo.exe cannot be built yet: the window toolkit's Windows backend (src/platform/$backend/) is missing"
  fi
  fail "building u830logo.exe failed (see the compiler's messages above)"
fi
[ -f "$exe" ] || fail "the build ended without $exe"
cmake --build --preset windows --target u830pack || fail "building u830pack.exe failed (see the compiler's messages above)"
# Everything must be inside: a DLL of mingw or of a library would be missing on the user's machine.
for program in "$exe" "$cli_exe"; do
  bash tests/windows/imports_test.sh "$program" || fail "$program needs a DLL that Windows does not have"
done

# Written beside its place and renamed, so a broken zip never carries the release's name.
rm -f "$zip_file.part"
zip -q -X -j -9 "$zip_file.part" "$exe" "$cli_exe"
unzip -tq "$zip_file.part" >/dev/null || fail "unzip -t rejects $zip_file.part"
unzip -p "$zip_file.part" u830logo.exe | cmp -s - "$exe" || fail "$zip_file.part does not hold $exe"
unzip -p "$zip_file.part" u830pack.exe | cmp -s - "$cli_exe" || fail "$zip_file.part does not hold $cli_exe"
mv -f "$zip_file.part" "$zip_file"

# The installer (resources/windows/installer.nsi), made by the build with makensis.
command -v makensis >/dev/null || fail "makensis is missing (package nsis; bash scripts/install-deps.sh)"
cmake --preset windows >/dev/null
cmake --build --preset windows --target installer || fail "making the installer failed"
[ -f "$setup_file" ] || fail "the build ended without $setup_file"
echo "$exe ($(stat -c %s "$exe") bytes)"
echo "$cli_exe ($(stat -c %s "$cli_exe") bytes)"
echo "$zip_file ($(stat -c %s "$zip_file") bytes)"
echo "$setup_file ($(stat -c %s "$setup_file") bytes)"
