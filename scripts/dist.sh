#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Release packages into dist/: the source tarball, the Debian package (built the Debian way, from
# a copy of the tarball with packaging/debian put in place), the Windows zip and installer, the
# web zip, and SHA256SUMS of them all; then scripts/check-dist.sh tries each.
# The version is the one in the top CMakeLists.txt's project() line.
#   MIRAKO_MAINTAINER="Name <address>"  the package's maintainer (default: the last commit's author)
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
