#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# mirako.exe under wine on a virtual X display: the title must show; then a short game by keys
# (picture 1, level 1, one swap, saved with F3 6) and the level menu's quit item (F3, 7) must
# end it with status 0, the closing line and a MIRAKO.SAV. Prints the time from the start to
# the first frame on the screen.
#   scripts/windows-window-check.sh path/to/mirako.exe   (WINEPREFIX as the caller set it)
# A portable copy is put beside the bundled pictures and plays there. With MIRAKO_PLAY_FOLDER
# (a path on this side) the program is an installed one: it is started where it is, from another
# folder, and must play in that folder. MIRAKO_ARGS (one a line) go to the program (its message
# box with the lines about them is answered with ENTER), MIRAKO_KEYS replace the game's keys, and
# with MIRAKO_LOG its output is kept in that file.
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${MIRAKO_IN_XVFB:-}" ]; then
  MIRAKO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -z "${MIRAKO_LOG:-}" ] || cat "$work"/out.txt "$work"/err.txt >"$MIRAKO_LOG" 2>/dev/null; rm -rf "$work"' EXIT
if [ -n "${MIRAKO_PLAY_FOLDER:-}" ]; then
  cd "$work"
  play=$MIRAKO_PLAY_FOLDER
else
  # A portable copy plays in its own folder: the program goes in beside the pictures.
  cp "$top"/pictures/*.PCX "$top"/pictures/*.SCR "$exe" "$(dirname "$exe")/SDL2.dll" "$work/"
  cd "$work"
  exe=$work/$(basename "$exe")
  play=$work
fi

# The first frame: some pixel of the screen is no longer black.
lit() { [ "$(import -window root -colorspace gray -format '%[max]' info: 2>/dev/null)" != 0 ]; }

start=$(date +%s%N)
args=()
[ -z "${MIRAKO_ARGS:-}" ] || mapfile -t args <<<"$MIRAKO_ARGS"
wine "$exe" "${args[@]}" >out.txt 2>err.txt &
pid=$!
if [ -n "${MIRAKO_ARGS:-}" ]; then
  # Standard error is a file here, not a terminal: the lines come in a message box first.
  box=
  for _ in $(seq 1 300); do
    box=$(xwininfo -root -tree 2>/dev/null | awk '/ "MIRAKO: files": / { print $1; exit }')
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$box" ] || { echo "mirako.exe showed no message box for the files given" >&2; cat err.txt >&2; exit 1; }
  sleep 0.5
  xdotool windowfocus --sync "$box" >/dev/null 2>&1 || true
  xdotool key Return
fi
shown=
for _ in $(seq 1 300); do
  if xdotool search --name '^MIRAKO$' >/dev/null 2>&1 && lit; then
    shown=$(( ($(date +%s%N) - start) / 1000000 ))
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$shown" ] || { echo "mirako.exe showed no window" >&2; cat err.txt >&2; exit 1; }
echo "first frame after ${shown} ms"
import -window root title.png
colours=$(convert title.png -format '%k' info:)
[ "$colours" -ge 4 ] || { echo "the title shows only $colours colours" >&2; exit 1; }

win=$(xdotool search --name '^MIRAKO$' | head -1)
keys() {
  for k in "$@"; do
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    xdotool key --window "$win" "$k" 2>/dev/null
    sleep 0.4
  done
}
# shellcheck disable=SC2086  # the keys, one a word
keys ${MIRAKO_KEYS:-Return F2 Return F3 1 Return Return Right Return Escape F3 6 Return F3 7 Return}
status=
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    set +e
    wait "$pid"
    status=$?
    set -e
    pid=
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || { echo "mirako.exe did not end through the quit item" >&2; exit 1; }
[ "$status" -eq 0 ] || { echo "mirako.exe ended with status $status" >&2; cat err.txt >&2; exit 1; }
grep -q 'Tack f' out.txt || { echo "no closing line: $(cat out.txt)" >&2; exit 1; }
[ -s "$play/MIRAKO.SAV" ] || { echo "the game saved no MIRAKO.SAV in $play" >&2; exit 1; }
echo "title shown ($colours colours), played, saved ($(wc -l <"$play/MIRAKO.SAV") lines) in $play, quit through F3 7: status 0"
