#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The photo decoders for Windows (libjpeg-turbo, libpng, giflib, libtiff, libwebp), cross-built
# from Debian's own source packages with the tree's mingw-w64 toolchain; zlib is Debian's
# libz-mingw-w64-dev. Static libraries only, without their programs, tests or documents. Built
# once per machine and cached outside the work tree, keyed by the source versions, this script
# and the toolchain; prints the install prefix (give it to CMAKE_PREFIX_PATH and, for
# pkg-config, PKG_CONFIG_LIBDIR=PREFIX/lib/pkgconfig). Each library's licence text lands in
# PREFIX/licences.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$top/cmake/mingw-w64.cmake
triple=x86_64-w64-mingw32

# The same release the native tool links, so both decode a photo to the same pixels; the newest
# in the archive when the installed one has been superseded there.
srcver() {  # source package, binary package
  local installed listed
  installed=$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)
  listed=$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p')
  if [ -n "$installed" ] && grep -qxF "$installed" <<<"$listed"; then
    echo "$installed"
  else
    head -1 <<<"$listed"
  fi
}
declare -A bin=([libjpeg-turbo]=libjpeg62-turbo-dev [libpng1.6]=libpng-dev [giflib]=libgif-dev
  [tiff]=libtiff-dev [libwebp]=libwebp-dev)
declare -A ver
ids=""
for s in libjpeg-turbo libpng1.6 giflib tiff libwebp; do
  ver[$s]=$(srcver "$s" "${bin[$s]}")
  [ -n "${ver[$s]}" ] || { echo "windows-codecs: no source version of $s found" >&2; exit 1; }
  ids+="$s=${ver[$s]} "
done
zlib=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null || true)
[ -n "$zlib" ] || { echo "windows-codecs: libz-mingw-w64-dev is not installed" >&2; exit 1; }
key=$( (cat "$0" "$toolchain"; echo "$ids zlib=$zlib") | sha256sum | cut -c1-10)
if [ -n "${MIRAKO_CACHE:-}" ]; then
  cache=$MIRAKO_CACHE
elif [ -w /var/cache ] || [ -w /var/cache/mirako ]; then
  cache=/var/cache/mirako
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/mirako
fi
prefix=$cache/codecs-mingw-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build at a time per machine: a second caller waits and then finds it done.
exec 9>"$cache/.codecs.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
work=$(mktemp -d "$cache/codecs-build.XXXXXX")
log=$work/build.log
trap 'rm -rf "$work"' EXIT
trap 'echo "windows-codecs: failed; the end of its log:" >&2; tail -n 40 "$work"/*.log >&2' ERR
echo "windows-codecs: building $ids for Windows into $prefix" >&2
jobs=$(nproc)
# Installed with the final prefix in their files, under a staging root until complete.
dest=$work/dest$prefix
mkdir -p "$dest"/{include,lib/pkgconfig,licences}
# apt-get source needs a deb-src entry: scripts/deps.sh adds one.
pkgs=()
for s in libjpeg-turbo libpng1.6 giflib tiff libwebp; do pkgs+=("$s=${ver[$s]}"); done
(cd "$work" && apt-get source -q "${pkgs[@]}") >"$log" 2>&1
srcdir() { find "$work" -maxdepth 1 -type d -name "$1-*" | head -1; }
cc=$triple-gcc-posix
cflags="-O2 -DNDEBUG"
cmake_common=(-G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=$cflags" -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$dest" -DCMAKE_FIND_ROOT_PATH="$dest;/usr/$triple")
# Everything is static here, so what a library needs beneath it is part of its plain link line.
pcfile() {  # name, description, version, libs, requires
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: %s\nDescription: %s\nVersion: %s\nRequires: %s\nLibs: -L${libdir} %s\nCflags: -I${includedir}\n' \
    "$prefix" "$1" "$2" "$3" "${5:-}" "$4" >"$dest/lib/pkgconfig/$1.pc"
}

jpeg() {
  local s b
  s=$(srcdir libjpeg-turbo) b=$work/jpeg-build
  # The SIMD paths give the same pixels as the C ones for the integer IDCT the tool uses.
  cmake -S "$s" -B "$b" "${cmake_common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
  cmake --build "$b" -j "$jobs" --target jpeg-static
  cp "$b/libjpeg.a" "$dest/lib/"
  cp "$s"/{jpeglib.h,jmorecfg.h,jerror.h} "$b/jconfig.h" "$dest/include/"
  local v=${ver[libjpeg-turbo]#*:}
  pcfile libjpeg "JPEG image codec" "${v%%-*}" -ljpeg
  cp "$s/LICENSE.md" "$dest/licences/LICENSE-libjpeg-turbo.txt"
  # libjpeg-turbo's terms include the IJG's and zlib's notices, which its LICENSE.md points to.
  sed -n '/^LEGAL ISSUES$/,/^REFERENCES$/p' "$s/README.ijg" | sed '$d' >"$dest/licences/LICENSE-libjpeg-turbo-IJG.txt"
}
png() {
  local s b
  s=$(srcdir libpng1.6) b=$work/png-build
  mkdir -p "$b"
  cp "$s/scripts/pnglibconf.h.prebuilt" "$b/pnglibconf.h"
  local o=()
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset \
    pngtrans pngwio pngwrite pngwtran pngwutil; do
    "$cc" $cflags -I"$b" -I"$s" -c "$s/$f.c" -o "$b/$f.o" &
    o+=("$b/$f.o")
  done
  wait
  "$triple-ar" rcs "$dest/lib/libpng16.a" "${o[@]}"
  cp "$s"/{png.h,pngconf.h} "$b/pnglibconf.h" "$dest/include/"
  pcfile libpng16 "PNG image codec" "${ver[libpng1.6]%%-*}" "-lpng16 -lz"
  cp "$dest/lib/pkgconfig/libpng16.pc" "$dest/lib/pkgconfig/libpng.pc"
  cp "$s/LICENSE" "$dest/licences/LICENSE-libpng.txt"
}
gif() {
  local s b
  s=$(srcdir giflib) b=$work/gif-build
  mkdir -p "$b"
  local o=()
  for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    "$cc" $cflags -I"$s" -c "$s/$f.c" -o "$b/$f.o" &
    o+=("$b/$f.o")
  done
  wait
  "$triple-ar" rcs "$dest/lib/libgif.a" "${o[@]}"
  cp "$s/gif_lib.h" "$dest/include/"
  pcfile giflib "GIF image codec" "${ver[giflib]%%-*}" -lgif
  cp "$s/COPYING" "$dest/licences/LICENSE-giflib.txt"
}
webp() {
  local s b o=()
  s=$(srcdir libwebp) b=$work/webp-build
  for t in ANIM_UTILS CWEBP DWEBP GIF2WEBP IMG2WEBP VWEBP WEBPINFO WEBPMUX EXTRAS; do
    o+=("-DWEBP_BUILD_$t=OFF")
  done
  cmake -S "$s" -B "$b" "${cmake_common[@]}" "${o[@]}" -DWEBP_BUILD_LIBWEBPMUX=OFF
  cmake --build "$b" -j "$jobs" --target webpdecoder webpdemux webp
  cp "$b"/libwebp.a "$b"/libwebpdemux.a "$b"/libwebpdecoder.a "$dest/lib/"
  mkdir -p "$dest/include/webp"
  cp "$s"/src/webp/{decode.h,demux.h,mux_types.h,types.h,encode.h} "$dest/include/webp/"
  pcfile libwebp "WebP image codec" "${ver[libwebp]%%-*}" -lwebp
  pcfile libwebpdemux "WebP demuxer" "${ver[libwebp]%%-*}" "-lwebpdemux -lwebp"
  cp "$s/COPYING" "$dest/licences/LICENSE-libwebp.txt"
  cat "$s/PATENTS" >>"$dest/licences/LICENSE-libwebp.txt"
}
tiff() {
  local s b o=()
  s=$(srcdir tiff) b=$work/tiff-build
  # The codecs Debian's own libtiff has that photos use: deflate (zlib), JPEG, LZW, PackBits.
  for t in tools tests contrib docs cxx jbig lzma zstd webp lerc libdeflate pixarlog; do
    o+=("-D$t=OFF" "-Dtiff-$t=OFF")
  done
  cmake -S "$s" -B "$b" "${cmake_common[@]}" "${o[@]}" -Djpeg=ON -Dzlib=ON \
    -DJPEG_INCLUDE_DIR="$dest/include" -DJPEG_LIBRARY="$dest/lib/libjpeg.a"
  cmake --build "$b" -j "$jobs" --target tiff
  cp "$b/libtiff/libtiff.a" "$dest/lib/"
  cp "$s"/libtiff/{tiff.h,tiffio.h} "$b/libtiff/tiffconf.h" "$dest/include/"
  cp "$(find "$s/libtiff" "$b/libtiff" -name tiffvers.h | tail -1)" "$dest/include/"
  pcfile libtiff-4 "TIFF image codec" "${ver[tiff]%%-*}" "-ltiff -ljpeg -lz"
  cp "$s/LICENSE.md" "$dest/licences/LICENSE-libtiff.txt"
}
run() { "$1" >"$work/$1.log" 2>&1; }

# JPEG first (TIFF's JPEG codec links it); the others beside it.
(run jpeg; run tiff) &
j1=$!
run png &
j2=$!
run gif &
j3=$!
run webp &
j4=$!
for j in $j1 $j2 $j3 $j4; do wait "$j"; done
# zlib's notice, from the package it comes from: the copyright of its files and the licence text.
{
  sed -n '/^Files: \*$/,/^License:/{s/^Copyright: /Copyright (C) /p}' /usr/share/doc/libz-mingw-w64-dev/copyright
  echo
  awk '/^License: Zlib$/ { getline nx; if (nx ~ /^ /) { on = 1; print nx; next } } on && /^ / { print; next } on { exit }' \
    /usr/share/doc/libz-mingw-w64-dev/copyright | sed 's/^ \.$//; s/^ //'
} >"$dest/licences/LICENSE-zlib.txt"
for l in jpeg png16 gif tiff webp; do [ -f "$dest/lib/lib$l.a" ] || { echo "windows-codecs: lib$l.a missing" >&2; exit 1; }; done
rm -rf "$prefix"
mv "$dest" "$prefix"
touch "$prefix/.complete"
echo "$prefix"
