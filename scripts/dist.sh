#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Release packages into dist/: the source tarball; the Debian source package (the tarball as its
# .orig, packaging/debian as its debian/, 3.0 (quilt)) with its source .changes, and the binary
# package built from it the Debian way; the Windows zip and installer; the web zip; and
# SHA256SUMS of them all; then scripts/check-dist.sh tries each.
# The version is the one in the top CMakeLists.txt's project() line; the Debian revision is the
# one in packaging/debian/changelog.
#   DEBFULLNAME="Name" DEBEMAIL="address"   the package's maintainer, as dch takes it; without
#       them the maintainer is the last commit's author, and the package is not for upload.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
version=$(scripts/version.sh)
# The game shows its version on the title and in the closing line; the packages must agree.
grep -q "\"$version\"" src/frame/frame.cpp ||
  { echo "dist: the game does not show version $version (src/frame/frame.cpp)" >&2; exit 1; }
dist=$top/dist
rm -rf "$dist"
mkdir -p "$dist"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
if [ -n "${DEBEMAIL:-}" ]; then
  case $DEBEMAIL in
    *\<*\>) maintainer=$DEBEMAIL ;;
    *) maintainer="${DEBFULLNAME:-${NAME:-}} <$DEBEMAIL>" ;;
  esac
  case $maintainer in " <"*) echo "dist: DEBEMAIL without DEBFULLNAME: set both" >&2; exit 1 ;; esac
  upload=yes
else
  maintainer=$(git log -1 --format='%an <%ae>' 2>/dev/null || true)
  [ -n "$maintainer" ] || { echo "dist: no maintainer: set DEBFULLNAME and DEBEMAIL" >&2; exit 1; }
  upload=no
fi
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

echo "== Debian source package and binary package"
debversion=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
[ "${debversion%-*}" = "$version" ] ||
  { echo "dist: packaging/debian/changelog is at $debversion, not $version-N" >&2; exit 1; }
cp "$dist/$src.tar.gz" "$stage/mirako_$version.orig.tar.gz"
tar -xzf "$dist/$src.tar.gz" -C "$stage"
debian=$stage/$src/debian
cp -r packaging/debian "$debian"
# The maintainer in both places that name one, so the upload is no NMU.
sed -i "s|^Maintainer: .*|Maintainer: $maintainer|" "$debian/control"
sed -i "0,/^ -- .*  /s|^ -- .*  | -- $maintainer  |" "$debian/changelog"
(cd "$stage/$src" && dpkg-buildpackage -S -us -uc -d >"$stage/source.log" 2>&1) ||
  { tail -30 "$stage/source.log"; echo "dist: the source package could not be built" >&2; exit 1; }
(cd "$stage/$src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -b -us -uc)
deb=mirako_${debversion}_$arch.deb
for f in "mirako_$version.orig.tar.gz" "mirako_$debversion.dsc" "mirako_$debversion.debian.tar.xz" \
  "mirako_${debversion}_source.buildinfo" "mirako_${debversion}_source.changes" "$deb"; do
  mv "$stage/$f" "$dist/"
done
echo "== lintian --pedantic, the source and the binary package"
lintian --pedantic --info --display-experimental --fail-on error,warning \
  "$dist/mirako_${debversion}_source.changes" "$dist/$deb" ||
  { echo "dist: lintian reports errors or warnings" >&2; exit 1; }
# What the package's overrides silence, each with its reason (shown, never counted).
lintian --pedantic --show-overrides "$dist/mirako_${debversion}_source.changes" "$dist/$deb" | grep '^O:' || true

echo "== Windows: the zip and the installer"
scripts/dist-windows.sh "$dist"

echo "== the web zip"
scripts/dist-web.sh "$dist"

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
  xargs sha256sum >SHA256SUMS)
echo "== dist/"
ls -l "$dist"

echo "== trying the packages"
scripts/check-dist.sh
if [ "$upload" = no ]; then
  echo "dist: the Debian packages are not for upload: their maintainer is the last commit's author" \
    "($maintainer); set DEBFULLNAME and DEBEMAIL for packages to upload" >&2
fi
