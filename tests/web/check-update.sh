#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# A release unpacked over the one before, as a web host meets it: release A (the web zip) is
# served by Python's http.server, which answers conditional requests, with the Cache-Control
# lines the zip's README gives hosts; a browser visits it; release B (the same page as another
# build, zipped a day later the way scripts/dist-web.sh zips) is unpacked over it with unzip,
# which keeps the zip's dates. Offline the page must keep running A; online, B after at most one
# reload. In headless Chromium and Firefox.
#   tests/web/check-update.sh path/to/mirako-VERSION-web.zip
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$zip" .zip)

# Release B: another build id in the page, its script and its service worker (what a new build
# changes), and every file dated a day after A's.
mkdir "$work/b"
(cd "$work/b" && unzip -q "$zip")
a=$(sed -n "s/.*mirako\.js?v=\([0-9a-f]*\).*/\1/p" "$work/b/$name/index.html" | head -1)
[ -n "$a" ] || { echo "check-update: no build id in $name/index.html" >&2; exit 1; }
b=$(printf '%s' "$a-next" | sha256sum | cut -c1-${#a})
sed -i "s/$a/$b/g" "$work/b/$name/index.html" "$work/b/$name/page.js" "$work/b/$name/sw.js"
# The worker keeps only bytes that match the hashes it lists: B's own, as B's build writes them.
python3 - "$work/b/$name" <<'PY'
import hashlib, pathlib, re, sys
top = pathlib.Path(sys.argv[1])
worker = top / 'sw.js'
rehash = lambda m: "['%s%s', '%s']" % (m[1], m[2], hashlib.sha256((top / m[1]).read_bytes()).hexdigest()[:32])
worker.write_text(re.sub(r"\['([^'?]+)((?:\?v=\w+)?)', '[0-9a-f]{32}'\]", rehash, worker.read_text()))
PY
when=$(python3 -c 'import calendar, sys, zipfile
print(calendar.timegm(zipfile.ZipFile(sys.argv[1]).getinfo(sys.argv[2]).date_time + (0, 0, 0)) + 86400)' \
  "$zip" "$name/index.html")
find "$work/b/$name" -exec touch -h -d @"$when" {} +
(cd "$work/b" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$work/b.zip" -@)

export NODE_PATH
NODE_PATH=$("$top/tests/web/modules.sh")/node_modules
for browser in chromium firefox; do
  rm -rf "$work/site"
  mkdir "$work/site"
  node "$top/tests/web/update.js" "$browser" "$zip" "$work/b.zip" "$work/site/$name" "$a" "$b"
done
