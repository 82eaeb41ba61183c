#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Release packages into dist/: the source tarball, the Debian package (built the Debian way, from
# a copy of the tarball with packaging/debian put in place), the Windows and web zips where
# their scripts exist, and SHA256SUMS of them all; then scripts/check-dist.sh tries each.
# The version is the one in the top CMakeLists.txt's project() line.
#   MIRAKO_MAINTAINER="Name <address>"  the package's maintainer (default: the last commit's author)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
version=$(sed -n 's/^project(mirako VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "dist: no version in CMakeLists.txt" >&2; exit 1; }
# The game shows its version on the title and in the closing line; the packages must agree.
grep -q "\"$version\"" src/frame/frame.cpp ||
  { echo "dist: the game does not show version $version (src/frame/frame.cpp)" >&2; exit 1; }
dist=$top/dist
rm -rf "$dist"
mkdir -p "$dist"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
maintainer=${MIRAKO_MAINTAINER:-$(git log -1 --format='%an <%ae>' 2>/dev/null || true)}
[ -n "$maintainer" ] || { echo "dist: no maintainer: set MIRAKO_MAINTAINER=\"Name <address>\"" >&2; exit 1; }
when=$(git log -1 --format=%ct 2>/dev/null || date +%s)
arch=$(dpkg --print-architecture)

echo "== source tarball"
src=mirako-$version
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  [ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "dist: the tarball is the last commit; the changes not committed are not in it" >&2
  git archive --format=tar --prefix="$src/" HEAD | gzip -9n >"$dist/$src.tar.gz"
else
  tar --exclude='./build*' --exclude=./dist --exclude=./play --transform "s,^\.,$src," \
    -cf - . | gzip -9n >"$dist/$src.tar.gz"
fi

echo "== Debian package"
tar -xzf "$dist/$src.tar.gz" -C "$stage"
debian=$stage/$src/debian
cp -r packaging/debian "$debian"
cp packaging/copyright "$debian/copyright"
sed "s|@MAINTAINER@|$maintainer|" packaging/debian/control >"$debian/control"
sed -e "s|@VERSION@|$version|g" -e "s|@MAINTAINER@|$maintainer|" \
  -e "s|@DATE@|$(LC_ALL=C date -R -u -d @"$when")|" packaging/debian/changelog.in >"$debian/changelog"
rm "$debian/changelog.in"
(cd "$stage/$src" && DEB_BUILD_OPTIONS="parallel=$jobs" SOURCE_DATE_EPOCH=$when \
  dpkg-buildpackage -b -us -uc)
deb=mirako_${version}_$arch.deb
mv "$stage/$deb" "$dist/"
echo "== lintian --pedantic"
lintian --pedantic --info --display-experimental --fail-on error,warning "$dist/$deb" ||
  { echo "dist: lintian reports errors or warnings" >&2; exit 1; }
# What the package's overrides silence, each with its reason (shown, never counted).
lintian --pedantic --show-overrides --tags-from-file <(sed -n 's/^mirako: \([a-z0-9-]*\).*/\1/p' \
  packaging/debian/mirako.lintian-overrides) "$dist/$deb" | grep '^O:' || true

echo "== Windows"
if [ -x scripts/dist-windows.sh ]; then
  scripts/dist-windows.sh "$dist"
else
  # The zip alone, until the Windows release has a script of its own.
  win_build=build-windows
  sdl2=$(scripts/windows-sdl2.sh)
  cmake -S . -B "$win_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DMIRAKO_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$sdl2" -DSDL2_DIR="$sdl2/lib/cmake/SDL2" >/dev/null
  cmake --build "$win_build" -j "$jobs" --target mirako mirako-script
  zipdir=$stage/mirako-$version-windows-x64
  mkdir -p "$zipdir"
  for exe in mirako mirako-script; do
    x86_64-w64-mingw32-strip --strip-unneeded -o "$zipdir/$exe.exe" "$win_build/$exe.exe"
  done
  cp "$sdl2/bin/SDL2.dll" "$sdl2/LICENSE-SDL2.txt" pictures/*.PCX pictures/*.SCR \
    pictures/SOURCES.md "$zipdir/"
  sed "s/@MIRAKO_VERSION@/$version/g" packaging/README-windows.txt | sed 's/$/\r/' >"$zipdir/README.txt"
  man -l -Tutf8 man/mirako-script.1 2>/dev/null | col -bx | sed 's/$/\r/' >"$zipdir/mirako-script.txt" ||
    cp man/mirako-script.1 "$zipdir/mirako-script.txt"
  zip="$dist/mirako-$version-windows-x64.zip"
  (cd "$stage" && TZ=UTC find "mirako-$version-windows-x64" -exec touch -d @"$when" {} + &&
    zip -qrX9 "$zip" "mirako-$version-windows-x64")
fi
if [ -x scripts/dist-web.sh ]; then
  echo "== the web page"
  scripts/dist-web.sh "$dist"
fi

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
  xargs sha256sum >SHA256SUMS)
echo "== dist/"
ls -l "$dist"

echo "== trying the packages"
scripts/check-dist.sh
