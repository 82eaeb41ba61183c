#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The page as a release: builds it and writes dist/mirako-VERSION-web.zip, the static folder for
# any static web host, with the licence, the Hershey fonts' acknowledgement and the source
# tarball the page links. Every file carries the commit's date: a rebuild gives the same bytes,
# and a host's validators (Last-Modified, and ETags made of date and size) change with each
# release.
#   scripts/dist-web.sh [DIST_DIR]      (default dist/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dist=$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)
version=$(scripts/version.sh)
build=$top/build-dist-web
scripts/build-web.sh "$build" >/dev/null

name=mirako-$version-web
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
web=$build/web
cp "$web"/index.html "$web"/page.js "$web"/page.css "$web"/mirako.js "$web"/mirako.wasm "$web"/sw.js \
  "$web"/manifest.webmanifest "$web"/icon-192.png "$web"/icon-512.png "$web"/icon-maskable-512.png \
  "$stage/$name/"
cp -r "$web/pictures" "$stage/$name/"
cp LICENSE "$stage/$name/LICENSE"
cp packaging/LICENSE-Hershey.txt "$stage/$name/LICENSE-Hershey.txt"
# The source the page links: the release's tarball where dist/ has it, else the same from git.
if [ -f "$dist/mirako-$version.tar.gz" ]; then
  cp "$dist/mirako-$version.tar.gz" "$stage/$name/source.tar.gz"
else
  git archive --format=tar --prefix="mirako-$version/" HEAD | gzip -9n >"$stage/$name/source.tar.gz"
fi
cp pictures/SOURCES.md "$stage/$name/pictures/SOURCES.md"
cat >"$stage/$name/README.txt" <<TEXT
MIRAKO $version, the web page

A picture puzzle that runs in the browser: copy this folder's files to any static web host (a
sub-path works too, e.g. https://example.org/games/mirako/). No code runs on the server.

The host must serve mirako.wasm as application/wasm (browsers refuse to compile it otherwise)
and manifest.webmanifest as application/manifest+json; gzip or Brotli compression, where the
host offers it, shrinks the download to about a third. The page plays over plain http as well;
only over https (or from localhost) does it install and play offline, as browsers allow service
workers nowhere else. It does not run from file://.

Caching: send index.html, sw.js and manifest.webmanifest with "Cache-Control: no-cache", so
that each visit asks whether they changed (a new release is then found at the next visit).
page.js, page.css, mirako.js and mirako.wasm are asked for with the build in their address
(?v=...) and may be cached for long ("Cache-Control: max-age=31536000, immutable"); the icons,
LICENSE and the pictures change rarely and may be cached for a day or so. Every file in this zip carries the
release's date: unpack it with the dates kept (unzip does), so that the host's Last-Modified
and ETag change with the release.

The page has no inline script or style; it plays under this Content-Security-Policy header,
which the host may send with every file:
  default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self';
  img-src 'self' blob: data:; connect-src 'self'; worker-src 'self'; manifest-src 'self'

MIRAKO is free software under the GNU General Public License, version 3 or later (LICENSE).
The bundled pictures keep their own licences (pictures/SOURCES.md). The Hershey fonts'
acknowledgement, for the font data in mirako.wasm, is in LICENSE-Hershey.txt. The source code,
with the build of this page (scripts/build-web.sh), is source.tar.gz, the MIRAKO source tarball
mirako-$version.tar.gz, which the page links.
TEXT
# The same bytes for the same commit: the commit's date, and the names in order.
find "$stage/$name" -exec touch -h -d @"$(scripts/commit-date.sh)" {} +
rm -f "$dist/$name.zip"
(cd "$stage" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$dist/$name.zip" -@)
# What a host needs, and the licence, must be in it.
listed=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$dist/$name.zip")
for f in index.html page.js page.css mirako.js mirako.wasm sw.js manifest.webmanifest icon-192.png \
    icon-512.png icon-maskable-512.png pictures/list.txt LICENSE LICENSE-Hershey.txt source.tar.gz \
    README.txt; do
  grep -qx "$name/$f" <<<"$listed" || { echo "dist-web: $f is missing from $name.zip" >&2; exit 1; }
done
echo "$dist/$name.zip"
