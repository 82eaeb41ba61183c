#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# SDL2 for Windows, cross-built from Debian's own libsdl2 source package with the tree's
# mingw-w64 toolchain. Built once per machine and cached outside the work tree, keyed by the
# source version and this script; prints the install prefix (give it to CMAKE_PREFIX_PATH).
# Only what the game and its tests use is built: video, render, events, audio (with the dummy
# and disk drivers the tests take), timers, threads.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$top/cmake/mingw-w64.cmake

version=$(dpkg-query -W -f='${source:Version}' libsdl2-dev 2>/dev/null || true)
[ -n "$version" ] || version=$(apt-cache showsrc libsdl2 | sed -n 's/^Version: //p' | head -1)
[ -n "$version" ] || { echo "windows-sdl2: no libsdl2 source version found" >&2; exit 1; }
key=$(cat "$0" "$toolchain" | sha256sum | cut -c1-10)
if [ -n "${MIRAKO_CACHE:-}" ]; then
  cache=$MIRAKO_CACHE  # another cache, for a cold timing that leaves the machine's own alone
elif [ -w /var/cache ] || [ -w /var/cache/mirako ]; then
  cache=/var/cache/mirako
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/mirako
fi
prefix=$cache/sdl2-${version//[:~]/_}-mingw-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build at a time per machine: a second caller waits and then finds it done.
exec 9>"$cache/.sdl2.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
work=$(mktemp -d "$cache/sdl2-build.XXXXXX")
log=$work/build.log
trap 'rm -rf "$work"' EXIT
trap 'echo "windows-sdl2: failed; the end of its log:" >&2; tail -n 40 "$log" >&2' ERR
echo "windows-sdl2: building SDL2 $version for Windows into $prefix" >&2
# apt-get source needs a deb-src entry: scripts/deps.sh adds one.
(cd "$work" && apt-get source -q "libsdl2=$version") >"$log" 2>&1
src=$(find "$work" -maxdepth 1 -type d -name 'libsdl2-*' | head -1)
[ -n "$src" ] || { echo "windows-sdl2: unpacked source not found" >&2; exit 1; }

off=(SDL_JOYSTICK SDL_HAPTIC SDL_HIDAPI SDL_SENSOR SDL_POWER SDL_LOCALE SDL_MISC SDL_FILESYSTEM
  SDL_TEST SDL_STATIC SDL_OPENGLES SDL_VULKAN)
flags=()
for o in "${off[@]}"; do flags+=("-D$o=OFF"); done
cmake -S "$src" -B "$work/build" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$work/prefix" -DSDL_SHARED=ON -DSDL2_DISABLE_SDL2MAIN=OFF \
  "${flags[@]}" >>"$log" 2>&1
cmake --build "$work/build" -j "$(nproc)" >>"$log" 2>&1
cmake --install "$work/build" >>"$log" 2>&1
x86_64-w64-mingw32-strip --strip-unneeded "$work/prefix/bin/SDL2.dll"
cp "$src/LICENSE.txt" "$work/prefix/LICENSE-SDL2.txt"
rm -rf "$prefix"
mv "$work/prefix" "$prefix"
touch "$prefix/.complete"
echo "$prefix"
