#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# A photo given to the game, as "Open with" or a drop on its icon gives it, with standard error
# not a terminal, on a virtual X display: a message box with the lines about the file comes
# first; after it and the title, the picture menu is open with the new picture highlighted, and
# one ENTER shows that picture. Each screen is told by what the window shows: scaled to the
# game's 640 x 350 it must be nearer mirako-script's snap of that state than of its neighbour
# (the first item highlighted, the first picture shown).
#   tests/hosts/check-given-photo.sh NATIVE_BUILD            the Linux game
#   tests/hosts/check-given-photo.sh NATIVE_BUILD WINDOWS_BUILD   mirako.exe under wine
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
windows=${2:+$(cd "$2" && pwd)}
# A build machine may lack the display and the tools that read it: skipped (77), saying which.
for tool in xvfb-run xdotool xwininfo import convert compare; do
  command -v "$tool" >/dev/null || { echo "check-given-photo: skipped, $tool is not installed"; exit 77; }
done
if [ -z "${MIRAKO_IN_XVFB:-}" ]; then
  MIRAKO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
side=${windows:+wine}
side=${side:-linux}
fail() { echo "check-given-photo ($side): $*" >&2; exit 1; }

mkdir "$work/play" "$work/snaps"
cp "$top"/pictures/*.PCX "$top"/pictures/*.SCR "$work/play/"
convert -size 400x300 -seed 7 plasma:green-yellow "$work/garden.jpg"
cd "$work/play"
if [ -n "$windows" ]; then
  cp "$windows/mirako.exe" "$windows/SDL2.dll" .
  wine ./mirako.exe "$(winepath -w "$work/garden.jpg" 2>/dev/null)" >../out.txt 2>../err.txt &
else
  SDL_AUDIODRIVER=dummy "$native/mirako" "$work/garden.jpg" >../out.txt 2>../err.txt &
fi
pid=$!

window() {  # the id of the window named exactly $1, waited for (the message box's own window
  local id=  # has a name but none of the properties xdotool searches)
  for _ in $(seq 1 300); do
    id=$(xwininfo -root -tree 2>/dev/null | awk -v n="\"$1\":" '$2 == n || index($0, " " n " ") { print $1; exit }')
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "$id"
}
press() {  # a key to the window $1, through the server as a keyboard gives it
  xdotool windowfocus --sync "$1" >/dev/null 2>&1 || true
  xdotool key "$2" 2>/dev/null || true
}
# The game's screen as the window shows it, brought to the game's own 640 x 350.
shot() {
  sleep 1.5
  import -window "$1" "$work/$2-window.png"
  convert "$work/$2-window.png" -resize '640x350!' -depth 8 "$work/$2.png"
}
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/ .*//' || true; }

# The message box, with the lines, before the game's window.
box=$(window 'MIRAKO: files')
[ -n "$box" ] || { cat "$work/err.txt" >&2; fail "no message box with the lines about the given file"; }
sleep 1
import -window "$box" "$work/box.png"
read -r bw bh colours < <(convert "$work/box.png" -format '%w %h %k\n' info:)
[ "$bw" -ge 150 ] && [ "$bh" -ge 40 ] && [ "$colours" -ge 2 ] || fail "the message box shows nothing ($bw x $bh, $colours colours)"
grep -q 'garden.jpg: put into the picture folder as GARDEN.PCX' "$work/out.txt" ||
  fail "no line for the file: $(cat "$work/out.txt" "$work/err.txt")"
press "$box" Return

game=$(window 'MIRAKO')
[ -n "$game" ] || fail "no game window after the message box"
sleep 1
press "$game" Return  # the title
shot "$game" menu
press "$game" Return  # the highlighted picture
shot "$game" picture
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

# The same states as mirako-script snaps them, in a copy of the folder as the game left it.
cp "$work"/play/*.PCX "$work"/play/*.SCR "$work/snaps/"
item=$(cd "$work/snaps" && ls *.PCX *.SCR | LC_ALL=C sort | grep -n '^GARDEN\.PCX$' | cut -d: -f1)
[ -n "$item" ] || fail "GARDEN.PCX is not in the folder"
cd "$work/snaps"
printf 'key ENTER\nkey F2\nkey DOWN %d\nsnap want-menu.png\nkey ENTER\nsnap want-picture.png\n' $((item - 1)) >want.txt
printf 'key ENTER\nkey F2\nsnap other-menu.png\nkey ENTER\nsnap other-picture.png\n' >other.txt
"$native/mirako-script" want.txt >/dev/null 2>&1 || true
"$native/mirako-script" other.txt >/dev/null 2>&1 || true
# The menu by its panel (the rest is the same screen), the picture whole.
convert "$work/menu.png" -crop 130x330+116+12 +repage "$work/menu.png"
for f in want-menu.png other-menu.png; do convert "$f" -crop 130x330+116+12 +repage "$f"; done
for s in menu picture; do
  near=$(rmse "$work/$s.png" "want-$s.png")
  far=$(rmse "$work/$s.png" "other-$s.png")
  awk -v n="$near" -v f="$far" 'BEGIN { exit !(n < f * 0.6) }' ||
    fail "the $s on the screen is not the given picture's (off by $near from it, $far from the first picture's)"
done
echo "check-given-photo ($side): the message box, then the picture menu on GARDEN.PCX (item $item) and one ENTER to its picture"
