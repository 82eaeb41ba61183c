#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Release packages into dist/: the Windows zip, the Debian package and the source tarball.
# The version is the one in the top CMakeLists.txt's project() line.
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
mkdir -p "$dist"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The maintainer is who made the last commit (a tarball build names the project's address).
maintainer=$(git log -1 --format='%an <%ae>' 2>/dev/null || true)
[ -n "$maintainer" ] || maintainer="MIRAKO developers <maintainers@mirako.invalid>"
subst() { sed "s/@MIRAKO_VERSION@/$version/g" "$1"; }

echo "== source tarball"
src=mirako-$version
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git archive --format=tar --prefix="$src/" HEAD | gzip -9n >"$dist/$src.tar.gz"
else
  tar --exclude='./build*' --exclude=./dist --exclude=./play --transform "s,^\.,$src," \
    -cf - . | gzip -9n >"$dist/$src.tar.gz"
fi

echo "== Debian package"
deb_build=build-dist-deb
cmake -S . -B "$deb_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DMIRAKO_TESTS=OFF -DMIRAKO_BENCH=OFF -DMIRAKO_GAME_BINDIR=games >/dev/null
cmake --build "$deb_build" -j "$jobs"
root=$stage/deb
DESTDIR=$root cmake --install "$deb_build" >/dev/null
doc=$root/usr/share/doc/mirako
mkdir -p "$doc" "$root/usr/share/metainfo" "$root/DEBIAN"
subst packaging/mirako.metainfo.xml >"$root/usr/share/metainfo/org.mirako.Mirako.metainfo.xml"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.mirako.Mirako.metainfo.xml"
cp packaging/copyright "$doc/copyright"
printf 'mirako (%s) unstable; urgency=low\n\n  * Release %s.\n\n -- %s  %s\n' \
  "$version" "$version" "$maintainer" "$(date -R -d @"$(git log -1 --format=%ct 2>/dev/null || date +%s)")" |
  gzip -9n >"$doc/changelog.gz"
find "$root/usr/share/man" -type f ! -name '*.gz' -exec gzip -9n {} +
# The games live in /usr/games, as policy has it; links in /usr/bin keep them on every PATH
# (root's and a desktop session's too).
for g in mirako mirako-launch; do ln -s "../games/$g" "$root/usr/bin/$g"; done
for f in "$root"/usr/games/* "$root"/usr/bin/*; do
  if [ ! -L "$f" ] && file -b "$f" | grep -q ELF; then
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f"
  fi
done
# Dependencies from the libraries the programs link, as dpkg-shlibdeps finds them.
mkdir -p "$stage/shlibs/debian"
printf 'Source: mirako\n\nPackage: mirako\nArchitecture: any\n' >"$stage/shlibs/debian/control"
elves=()
for f in "$root"/usr/games/* "$root"/usr/bin/*; do
  if [ ! -L "$f" ] && file -b "$f" | grep -q ELF; then elves+=("$f"); fi
done
depends=$(cd "$stage/shlibs" && dpkg-shlibdeps -O "${elves[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dist: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<EOF
Package: mirako
Version: $version
Architecture: $(dpkg --print-architecture)
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Section: games
Priority: optional
Homepage: https://mirako.invalid/
Description: picture puzzle of swapped pieces, with Swedish text
 Choose a 640 x 350, 16-colour EGA picture (PCX or SCR) and a level: the
 picture is cut into 40, 70, 280 or 800 pieces and shuffled, and two pieces
 at a time swap places until every piece is home.
 .
 The game (in /usr/games) plays in a picture folder of the player's own,
 seeded with the bundled pictures; mirako-script runs it without a window
 from a script, and mirako-convert makes game pictures from photos.
EOF
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k2) >"$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +
deb=$dist/mirako_${version}_$(dpkg --print-architecture).deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "lintian:"
lintian --fail-on error "$deb" || { echo "dist: lintian reports errors" >&2; exit 1; }

echo "== Windows zip"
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
subst packaging/README-windows.txt | sed 's/$/\r/' >"$zipdir/README.txt"
man -l -Tutf8 man/mirako-script.1 2>/dev/null | col -bx | sed 's/$/\r/' >"$zipdir/mirako-script.txt" ||
  cp man/mirako-script.1 "$zipdir/mirako-script.txt"
zip="$dist/mirako-$version-windows-x64.zip"
rm -f "$zip"
(cd "$stage" && TZ=UTC find "mirako-$version-windows-x64" -exec touch -d @"$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)" {} + &&
  zip -qrX9 "$zip" "mirako-$version-windows-x64")

echo "== web zip"
scripts/dist-web.sh "$dist"

echo "== dist/"
ls -l "$dist"

echo "== trying the packages"
scripts/check-dist.sh
