#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Rebuilds the bundled photo pictures in pictures/ from freely licensed photos shipped in Debian
# packages: fetched with apt-get download, unpacked with dpkg -x (nothing is installed), then
# converted with mirako-convert. The same packages and options give the same files.
#
#   scripts/make-photos.sh [BUILD_DIR]        rebuild the pictures (BUILD_DIR defaults to build)
#   scripts/make-photos.sh --fetch-only DIR   only unpack the sources into DIR (for comparisons)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(python3-skimage palapeli-data)
skimage=usr/lib/python3/dist-packages/skimage/data
palapeli=usr/share/palapeli/collection

# source (inside the unpacked packages)   output name   format
photos=(
  "$skimage/chelsea.png                   CHELSEA.SCR   scr"
  "$skimage/coffee.png                    COFFEE.SCR    scr"
  "$skimage/astronaut.png                 ASTRONAU.PCX  pcx"
  "$skimage/rocket.jpg                    ROCKET.PCX    pcx"
  "$palapeli/citrus-fruits.jpg            CITRUS.SCR    scr"
  "$palapeli/european-honey-bee.jpg       HONEYBEE.SCR  scr"
  "$palapeli/cincinnati-bridge.jpg        BRIDGE.PCX    pcx"
)

fetch() {  # DIR: downloads the packages into DIR/debs and unpacks them into DIR
  local dir=$1
  mkdir -p "$dir/debs"
  (cd "$dir/debs" && apt-get download "${packages[@]}" >/dev/null)
  for deb in "$dir"/debs/*.deb; do dpkg -x "$deb" "$dir"; done
}

if [ "${1:-}" = "--fetch-only" ]; then
  [ -n "${2:-}" ] || { echo "usage: $0 --fetch-only DIR" >&2; exit 2; }
  fetch "$2"
  for entry in "${photos[@]}"; do
    read -r src _ _ <<<"$entry"
    echo "$2/$src"
  done
  exit 0
fi

build=$(cd "${1:-$top/build}" && pwd)
tool=$build/tools/convert/mirako-convert
[ -x "$tool" ] || { echo "$0: $tool not built (cmake --build $build --target mirako-convert)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fetch "$work"
for entry in "${photos[@]}"; do
  read -r src name format <<<"$entry"
  "$tool" "$work/$src" -o "$top/pictures/$name" --format "$format" --force >/dev/null
  echo "pictures/$name  <-  $(basename "$src")"
done
