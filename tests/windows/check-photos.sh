#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Files given to mirako.exe (as dropping them on its icon does) under wine: a JPEG, a PNG, a PCX
# whose name is taken and a broken photo. The game must start and play; the three good ones
# must be in its folder under the names the native game gives them, byte for byte, nothing of the
# player's replaced, the broken one must have its line; and the picture menu of that folder, as
# mirako-script.exe snaps it, must be the native one's.
#   tests/windows/check-photos.sh NATIVE_BUILD WINDOWS_BUILD   (WINEPREFIX as the caller set it)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "check-photos: $*" >&2; exit 1; }
export WINEDEBUG=${WINEDEBUG:--all}

given=$work/given
mkdir -p "$given" "$work/win" "$work/nat"
convert -size 320x240 gradient:red-blue "$given/holiday.jpg"
convert -size 200x100 plasma:fractal -seed 3 "$given/beach.png"
taken=$(cd "$top/pictures" && ls *.PCX | head -1)
cp "$top/pictures/$taken" "$given/$taken"
printf 'x%.0s' $(seq 300) >>"$given/$taken"
printf '\377\330\377\340 not a JPEG' >"$given/broken.jpg"
names=(holiday.jpg beach.png "$taken" broken.jpg)
for side in win nat; do cp "$top"/pictures/*.PCX "$top"/pictures/*.SCR "$work/$side/"; done
cp "$windows/mirako.exe" "$windows/SDL2.dll" "$work/win/"

# The native game, for the names and bytes it gives; it is ended once it has started.
(cd "$work/nat" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  exec "$native/mirako" "${names[@]/#/$given/}" >"$work/nat.log" 2>&1) &
pid=$!
for _ in $(seq 100); do [ "$(grep -c "$given" "$work/nat.log")" -ge 4 ] && break; sleep 0.1; done
sleep 0.5
kill -0 "$pid" 2>/dev/null || { cat "$work/nat.log" >&2; fail "the native game did not start"; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

# The Windows game in a window, given the files by Windows paths; it plays and saves.
args=$(for n in "${names[@]}"; do winepath -w "$given/$n" 2>/dev/null; done)
wineserver -w
# After the message box and the title the picture menu is open on the first new picture.
MIRAKO_PLAY_FOLDER=$work/win MIRAKO_ARGS=$args MIRAKO_LOG=$work/win.log \
  MIRAKO_KEYS="Return Return F3 1 Return Return Right Return Escape F3 6 Return F3 7 Return" \
  "$top/scripts/windows-window-check.sh" "$work/win/mirako.exe" ||
  { cat "$work/win.log" >&2; fail "the game did not start and play after the files"; }
tr -d '\r' <"$work/win.log" >"$work/win.lf"
stem=${taken%.PCX}
for want in "holiday.jpg: put into the picture folder as HOLIDAY.PCX" \
  "beach.png: put into the picture folder as BEACH.PCX" \
  "$taken: put into the picture folder as ${stem:0:7}2.PCX" "broken.jpg: "; do
  grep -qF "\\$want" "$work/win.lf" || { cat "$work/win.lf" >&2; fail "no line \"$want\""; }
  grep -qF "/$want" "$work/nat.log" || { cat "$work/nat.log" >&2; fail "no native line \"$want\""; }
done
cmp -s "$top/pictures/$taken" "$work/win/$taken" || fail "the player's $taken was replaced"
for f in HOLIDAY.PCX BEACH.PCX "${stem:0:7}2.PCX"; do
  cmp -s "$work/win/$f" "$work/nat/$f" || fail "$f differs from the native game's"
done
[ ! -e "$work/win/BROKEN.PCX" ] || fail "the broken photo left a picture"

# The picture menu of both folders, snapped by each side's script runner.
printf 'key ENTER\nkey F2\nsnap menu.png\nkey ESC\n' >"$work/menu.txt"
(cd "$work/nat" && "$native/mirako-script" "$work/menu.txt" >/dev/null 2>&1) || true
(cd "$work/win" && wine "$windows/mirako-script.exe" "$(winepath -w "$work/menu.txt")" >/dev/null 2>&1) || true
[ -s "$work/nat/menu.png" ] || fail "no native snap of the menu"
cmp -s "$work/nat/menu.png" "$work/win/menu.png" || fail "the picture menus differ"
echo "check-photos: mirako.exe put a JPEG, a PNG and a PCX under a free name in as the native game does, refused a broken photo, listed them alike, and played"
