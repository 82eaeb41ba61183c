#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The web page in real browsers: builds it, then drives it in headless Chromium and Firefox
# through the journeys web-journeys writes, comparing the canvas with mirako-script's snaps.
#   scripts/test-web.sh [NATIVE_BUILD]     the native build with mirako-script (default build)
#   scripts/test-web.sh --figures [NATIVE_BUILD]   start time and conversion speed, measured
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mode=tests
if [ "${1:-}" = --figures ]; then
  mode=figures
  shift
fi
native=$(cd "${1:-build}" && pwd)
scripts/build-web.sh "$top/build-web" >/dev/null
awk '{printf "web page, what every visit needs: %.1f KiB gzip-compressed (.js %d + .wasm %d + index.html %d + page.js %d + page.css %d + manifest %d + sw.js %d bytes)\n", $8 / 1024, $1, $2, $3, $4, $5, $6, $7}' build-web/web/size.txt

# puppeteer-core, once per machine (tests/web/modules.sh).
modules=$(tests/web/modules.sh)

work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT
"$native/tests/web/web-journeys" "$work/journeys" pictures
mkdir "$work/files"
(
  cd "$work/files"
  convert -size 1800x1300 -seed 3 plasma:tomato-navy -quality 90 "holiday photo.jpg"
  convert -size 500x800 -seed 4 plasma:green-yellow Garden.png
  { printf '\377\330\377\340'; head -c 3000 /dev/zero | tr '\0' x; } >broken.jpg
  # Wider than any side the converter takes (and than ImageMagick's policy allows to make).
  python3 -c 'import struct, sys, zlib
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
w, h = 30000, 2
raw = b"".join(b"\0" + b"\xff\0\0" * w for _ in range(h))
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))' >wide.png
  # Progressive JPEGs of 32 and 33 scans: the first scan repeated (each a pass over the photo).
  convert -size 300x200 -seed 6 plasma:orange-teal -interlace JPEG scans-base.jpg
  python3 -c 'import sys
p = open("scans-base.jpg", "rb").read()
first = p.find(b"\xff\xda"); second = p.find(b"\xff\xda", first + 2)
n = p.count(b"\xff\xda")
for total in (32, 33):
    open("scans-%d.jpg" % total, "wb").write(p[:second] + p[first:second] * (total - n) + p[second:])'
  if [ "$mode" = figures ]; then
    convert -size 4000x3000 -seed 5 plasma:sienna-skyblue -quality 90 big.jpg
  fi
)
export WEB_DIR=$top/build-web/web JOURNEYS=$work/journeys PICTURES=$top/pictures WORK=$work
export MIRAKO_SCRIPT=$native/mirako-script MIRAKO_CONVERT=$native/tools/convert/mirako-convert
export NODE_PATH=$modules/node_modules
if [ "$mode" = figures ]; then
  node tests/web/run.js figures
  # A long replayed journey (a 280-piece puzzle solved by keys): mirako-script natively and
  # compiled to wasm under node, side by side on one core of those this process may use.
  command -v hyperfine >/dev/null || { echo "hyperfine is missing: run scripts/deps.sh as root" >&2; exit 127; }
  cpu=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')
  play=$work/long
  mkdir "$play"
  cp pictures/*.PCX pictures/*.SCR "$play/"
  (cd "$play" && hyperfine -N -w 2 -r 10 --prepare 'rm -f MIRAKO.SAV' \
    -n native "taskset -c $cpu $native/mirako-script $work/journeys/long.txt" \
    -n wasm "taskset -c $cpu node --no-experimental-fetch $top/build-web/src/hosts/web/mirako-script-node.js $work/journeys/long.txt")
  exit 0
fi
# The runner under node reads a script no further than the native one: an endless file is refused.
status=0
err=$(timeout 60 node --no-experimental-fetch build-web/src/hosts/web/mirako-script-node.js \
  /dev/zero 2>&1 >/dev/null) || status=$?
if [ "$status" != 2 ] || [[ "$err" != *"longer than"* ]]; then
  echo "mirako-script-node /dev/zero: status $status, not refused: ${err:0:200}" >&2
  exit 1
fi
node tests/web/run.js chromium
node tests/web/run.js firefox
