#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Makes the README's screenshots with mirako-script: the title, the picture menu, a shuffled
# board and the whole picture, played on the bundled pictures. Each is stretched to 640 x 480,
# the 4:3 shape the game has on a monitor.
#
#   scripts/make-screenshots.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
tool=$build/mirako-script
[ -x "$tool" ] || { echo "$0: $tool not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$top/scripts/play-folder.sh" "$work" >/dev/null
cat >"$work/shots.txt" <<'SCRIPT'
snap title.png
key ENTER
key F2
key DOWN 2
snap menu.png
key ENTER
key F3
type 2
key ENTER
snap board.png
key TAB
snap whole.png
key ENTER
key ESC
key F3
type 7
key ENTER
SCRIPT
(cd "$work" && "$tool" --no-mouse --clock 09:41:00 shots.txt >/dev/null)
for shot in title menu board whole; do
  convert "$work/$shot.png" -scale '640x480!' -strip -define png:exclude-chunks=date,time "$top/docs/$shot.png"
  echo "docs/$shot.png"
done
