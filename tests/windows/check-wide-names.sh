#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# mirako-script.exe given names outside the ANSI code page (Cyrillic, Greek, Japanese): the
# script is read, and the tones file and the snap it names are written under those names.
#   tests/windows/check-wide-names.sh path/to/mirako-script.exe   (WINEPREFIX as the caller set it)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=${WINEDEBUG:--all}
folder="$work/игра-παιχνίδι-遊び"
mkdir -p "$folder"
cp "$top"/pictures/*.PCX "$folder/"
script="сценарий-σενάριο-台本.txt"
printf 'key ENTER\nsnap снимок-στιγμιότυπο-写真.png\nkey F3\nkey 7\nkey ENTER\n' >"$folder/$script"
set +e
(cd "$folder" && wine "$exe" --tones "тоны-τόνοι-音.txt" "$script" >"$work/out" 2>&1)
status=$?
set -e
[ $status -eq 0 ] || { cat "$work/out" >&2; echo "check-wide-names: status $status" >&2; exit 1; }
for f in "снимок-στιγμιότυπο-写真.png" "тоны-τόνοι-音.txt"; do
  [ -e "$folder/$f" ] || { ls "$folder" >&2; echo "check-wide-names: $f not written" >&2; exit 1; }
done
echo "check-wide-names: mirako-script.exe read its script and wrote its snap and tones by names outside the ANSI code page"
