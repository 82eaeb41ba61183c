#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The Windows cross build: SDL2 and the photo decoders from their caches (built on first use),
# then the tree with the mingw-w64 toolchain. Prints the build folder.
#   scripts/windows-build.sh [BUILD_DIR] [TARGET...]   (default build-windows, every target)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
out=${1:-build-windows}
shift || true
sdl2=$(scripts/windows-sdl2.sh)
codecs=$(scripts/windows-codecs.sh)
# Only the cross-built libraries' pkg-config files, never the build machine's.
export PKG_CONFIG_LIBDIR=$codecs/lib/pkgconfig PKG_CONFIG_PATH=
# A cache built anew has a new folder: what the last configure found in the old one is forgotten.
if [ -f "$out/CMakeCache.txt" ] && [ "$(cat "$out/.prefixes" 2>/dev/null)" != "$sdl2;$codecs" ]; then
  rm -f "$out/CMakeCache.txt"
fi
cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DMIRAKO_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$sdl2;$codecs" -DSDL2_DIR="$sdl2/lib/cmake/SDL2" >/dev/null
echo "$sdl2;$codecs" >"$out/.prefixes"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$out" -j "$(nproc)" "${targets[@]}" >&2
echo "$out"
