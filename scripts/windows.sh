#!/usr/bin/env bash
# Cross-builds the Windows program, 32- and 64-bit, with mingw-w64; installs the compilers
# first when they are missing. The programs land in build/windows/<arch>/pulsegrid.exe, stripped,
# with their symbols in pulsegrid.debug beside them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh cmake make g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 \
  binutils-mingw-w64-x86-64

jobs=$(nproc)
for arch in i686 x86_64; do
  case $arch in
    i686) dir=build-win32 ;;
    x86_64) dir=build-win64 ;;
  esac
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DPULSEGRID_X11=OFF -DPULSEGRID_TESTS=OFF --no-warn-unused-cli >/dev/null
  cmake --build "$dir" -j "$jobs"
  # The program ships without symbols; they stay beside it, in pulsegrid.debug, for reading
  # the addresses of a crash report.
  out=build/windows/$arch
  mkdir -p "$out"
  "$arch-w64-mingw32-objcopy" --only-keep-debug "$dir/platform/win32/pulsegrid.exe" "$out/pulsegrid.debug"
  "$arch-w64-mingw32-strip" --strip-all -o "$out/pulsegrid.exe" "$dir/platform/win32/pulsegrid.exe"
  (cd "$out" && "$arch-w64-mingw32-objcopy" --add-gnu-debuglink=pulsegrid.debug pulsegrid.exe)
  echo "$out/pulsegrid.exe"
done
