#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# mirako-convert against ImageMagick on the bundled photo sources, side by side in one run.
#
# Each source is first cut to 4:3 (what the 640 x 350 screen shows), so both tools see the same
# picture. The reference is ImageMagick's own resize to 640 x 350. Each result is scored by PSNR
# against the reference after the same Gaussian blur of both (sigma 1.5 pixels, a model of
# viewing distance), blurred two ways: in linear light (as light mixes on the way to the eye)
# and on the sRGB values. Higher is better.
#
#   scripts/compare-quality.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
tool=$build/tools/convert/mirako-convert
render=$build/tools/convert/mirako-render
for t in "$tool" "$render"; do
  [ -x "$t" ] || { echo "$0: $t not built" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t sources < <("$top/scripts/make-photos.sh" --fetch-only "$work/src")

# The standard EGA palette as a 16-pixel image for -remap.
convert xc:'#000000' xc:'#0000AA' xc:'#00AA00' xc:'#00AAAA' xc:'#AA0000' xc:'#AA00AA' \
  xc:'#AA5500' xc:'#AAAAAA' xc:'#555555' xc:'#5555FF' xc:'#55FF55' xc:'#55FFFF' \
  xc:'#FF5555' xc:'#FF55FF' xc:'#FFFF55' xc:'#FFFFFF' +append "$work/ega16.png"

psnr() {  # A B MODE: PSNR of A against B after the blur
  local a=$1 b=$2 mode=$3 blur=(-gaussian-blur 0x1.5)
  if [ "$mode" = linear ]; then
    convert "$a" -colorspace RGB "${blur[@]}" -colorspace sRGB -depth 16 "$work/a.png"
    convert "$b" -colorspace RGB "${blur[@]}" -colorspace sRGB -depth 16 "$work/b.png"
  else
    convert "$a" "${blur[@]}" -depth 16 "$work/a.png"
    convert "$b" "${blur[@]}" -depth 16 "$work/b.png"
  fi
  { compare -metric PSNR "$work/a.png" "$work/b.png" null: 2>&1 || true; } | awk '{printf "%.2f", $1}'
}

printf '%-24s | %-27s | %-27s\n' "" "PSNR dB, linear-light blur" "PSNR dB, sRGB-value blur"
printf '%-24s | %8s %8s %8s | %8s %8s %8s\n' photo ImageMag "pcx" "scr" ImageMag "pcx" "scr"
worse=0
for src in "${sources[@]}"; do
  name=$(basename "$src")
  read -r w h < <(identify -format '%w %h\n' "$src[0]")
  k=$(( w / 4 < h / 3 ? w / 4 : h / 3 ))
  cw=$((4 * k)) ch=$((3 * k))
  convert "$src[0]" -crop "${cw}x${ch}+$(( (w - cw) / 2 ))+$(( (h - ch) / 2 ))" +repage "$work/in.png" 2>/dev/null
  convert "$work/in.png" -resize '640x350!' "$work/ref.png"
  convert "$work/in.png" -resize '640x350!' -dither FloydSteinberg -remap "$work/ega16.png" "$work/im.png"
  "$tool" "$work/in.png" -o "$work/M.PCX" --format pcx --force >/dev/null
  "$tool" "$work/in.png" -o "$work/M.SCR" --format scr --force >/dev/null
  "$render" "$work/M.PCX" "$work/pcx.ppm"
  "$render" "$work/M.SCR" "$work/scr.ppm"
  row=()
  for mode in linear srgb; do
    i=$(psnr "$work/im.png" "$work/ref.png" $mode)
    p=$(psnr "$work/pcx.ppm" "$work/ref.png" $mode)
    s=$(psnr "$work/scr.ppm" "$work/ref.png" $mode)
    row+=("$i" "$p" "$s")
    if [ "$mode" = linear ]; then
      awk -v i="$i" -v p="$p" -v s="$s" 'BEGIN { exit !(p < i || s < p) }' && worse=1
    fi
  done
  printf '%-24s | %8s %8s %8s | %8s %8s %8s\n' "$name" "${row[@]}"
done
[ $worse -eq 0 ] && echo "mirako-convert pcx >= ImageMagick and scr >= pcx on every photo (linear-light blur)" \
  || echo "mirako-convert fell short on at least one photo (linear-light blur)"
exit $worse
