#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The page as a release: builds it and writes dist/mirako-VERSION-web.zip, the static folder for
# any static web host, with the licence and a note on where the source is.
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
  "$web"/manifest.webmanifest "$web"/icon-192.png "$web"/icon-512.png "$stage/$name/"
cp -r "$web/pictures" "$stage/$name/"
cp LICENSE "$stage/$name/LICENSE"
cp pictures/SOURCES.md "$stage/$name/pictures/SOURCES.md"
cat >"$stage/$name/README.txt" <<TEXT
MIRAKO $version, the web page

A picture puzzle that runs in the browser: copy this folder's files to any static web host (a
sub-path works too, e.g. https://example.org/games/mirako/). No code runs on the server.

The host must serve mirako.wasm as application/wasm (browsers refuse to compile it otherwise)
and manifest.webmanifest as application/manifest+json; gzip or Brotli compression, where the
host offers it, shrinks the download to about a third. Browsers run the page only over https
or from localhost, not from file://.

The page has no inline script or style; it plays under this Content-Security-Policy header,
which the host may send with every file:
  default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self';
  img-src 'self' blob: data:; connect-src 'self'; worker-src 'self'; manifest-src 'self'

MIRAKO is free software under the GNU General Public License, version 3 or later (LICENSE).
The bundled pictures keep their own licences (pictures/SOURCES.md). The source code, with the
build of this page (scripts/build-web.sh), is in the MIRAKO source tarball of the same version,
mirako-$version.tar.gz, released beside this zip.
TEXT
# The same bytes for the same build: fixed times and order.
find "$stage/$name" -exec touch -h -d '2026-01-01 00:00:00 UTC' {} +
rm -f "$dist/$name.zip"
(cd "$stage" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$dist/$name.zip" -@)
# What a host needs, and the licence, must be in it.
listed=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$dist/$name.zip")
for f in index.html page.js page.css mirako.js mirako.wasm sw.js manifest.webmanifest icon-192.png \
    icon-512.png pictures/list.txt LICENSE README.txt; do
  grep -qx "$name/$f" <<<"$listed" || { echo "dist-web: $f is missing from $name.zip" >&2; exit 1; }
done
echo "$dist/$name.zip"
