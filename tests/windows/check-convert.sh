#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# mirako-convert.exe under wine against the native mirako-convert on a table of photos made by
# ImageMagick: the same PCX and SCR bytes for each, and for each bad file the same exit status
# and the same line.
#   tests/windows/check-convert.sh NATIVE_TOOL WINDOWS_TOOL   (WINEPREFIX as the caller set it)
set -euo pipefail
native=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
windows=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=${WINEDEBUG:--all}
cd "$work"
mkdir in native windows

# A photo-like scene: smooth gradients, sharp edges and noise, so every stage has work to do.
scene=(-size 800x600 gradient:'#204080'-'#f0d090' -fill '#c02020' -draw 'circle 400,300 400,120'
  -fill '#20a040' -draw 'rectangle 60,400 300,560' -attenuate 0.3 +noise Gaussian)
magick() { convert "${scene[@]}" "$@"; }
magick -quality 90 -sampling-factor 4:2:0 in/baseline420.jpg
magick -quality 90 -sampling-factor 4:4:4 in/baseline444.jpg
magick -quality 85 -interlace Plane in/progressive.jpg
magick -colorspace Gray -quality 90 in/grey.jpg
magick -depth 8 in/rgb8.png
magick -depth 16 in/rgb16.png
magick -colors 200 PNG8:in/palette.png
magick -interlace PNG in/interlaced.png
magick -alpha set -channel A -evaluate set 60% +channel in/alpha.png
magick in/photo.bmp
magick -colors 128 in/photo.gif
magick -compress lzw in/lzw.tif
magick -compress zip in/deflate.tif
magick -compress jpeg in/jpeg.tif
magick -quality 80 in/lossy.webp
magick -define webp:lossless=true in/lossless.webp
convert -size 3000x100 gradient:black-white -rotate 90 in/tall.png
# A name outside the ANSI code page: read and written through the wide calls on Windows.
magick -quality 90 "in/sommar-Åland-日本.jpg"
mapfile -t photos < <(cd in && ls)

# The bad ones: cut short, not a picture, empty, missing, a folder.
head -c 20000 in/baseline420.jpg >in/cut.jpg
head -c 3000 in/rgb8.png >in/cut.png
head -c 200 in/lzw.tif >in/cut.tif
echo "not a picture at all" >in/text.png
: >in/empty.gif
mkdir in/folder.jpg
bad=(cut.jpg cut.png cut.tif text.png empty.gif missing.webp folder.jpg)

failures=0
for p in "${photos[@]}"; do
  for format in pcx scr; do
    out=${format}_${p//./_}.$format
    (cd native && "$native" "../in/$p" -o "$out") >/dev/null 2>&1 || { echo "native failed on $p" >&2; failures=$((failures + 1)); }
    (cd windows && wine "$windows" "../in/$p" -o "$out") >/dev/null 2>&1 || { echo "windows failed on $p" >&2; failures=$((failures + 1)); }
    if ! cmp -s "native/$out" "windows/$out"; then
      echo "$p as $format: the files differ" >&2
      failures=$((failures + 1))
    fi
  done
done
for p in "${bad[@]}"; do
  set +e
  n_line=$(cd native && "$native" "../in/$p" -o bad.pcx 2>&1)
  n_status=$?
  w_line=$(cd windows && wine "$windows" "../in/$p" -o bad.pcx 2>&1 | tr -d '\r')
  w_status=${PIPESTATUS[0]}
  set -e
  w_status=$(cd windows && { wine "$windows" "../in/$p" -o bad.pcx >/dev/null 2>&1; echo $?; })
  if [ "$n_status" != "$w_status" ] || [ "$n_line" != "$w_line" ] || [ "$n_status" = 0 ]; then
    printf '%s: native %s "%s", windows %s "%s"\n' "$p" "$n_status" "$n_line" "$w_status" "$w_line" >&2
    failures=$((failures + 1))
  fi
  [ ! -e native/bad.pcx ] && [ ! -e windows/bad.pcx ] || { echo "$p left a picture" >&2; failures=$((failures + 1)); }
done
[ $failures -eq 0 ] || { echo "check-convert: $failures differences" >&2; exit 1; }
echo "check-convert: ${#photos[@]} photos alike as PCX and SCR; ${#bad[@]} bad files give the same status and line"
