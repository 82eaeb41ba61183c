#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Idle CPU of the window program: runs build/mirako under Xvfb on the bundled pictures and reads
# its CPU time from /proc/PID/stat over 10 s in the title wait, 10 s in the menus, then 10 s in
# play with the left button held and a key waiting.
# Prints the percent of one core for each; the target is under 0.5 %.
# Usage: scripts/idle-cpu.sh [BUILD_DIR]   (SECONDS=n to measure n seconds instead of 10)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
secs=${SECONDS_TO_MEASURE:-10}
prog=$build/mirako
[ -x "$prog" ] || { echo "no $prog: build first (make build)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
disp=99
while [ -e /tmp/.X11-unix/X$disp ] || [ -e /tmp/.X$disp-lock ]; do disp=$((disp + 1)); done
Xvfb :$disp -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:$disp
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$top/scripts/play-folder.sh" "$work/play" >/dev/null
started=$(date +%s%N)
(cd "$work/play" && exec "$prog" >"$work/out.txt" 2>&1) &
game_pid=$!
win=""
for _ in $(seq 500); do
  win=$(xdotool search --onlyvisible --name '^MIRAKO$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.02
done
[ -n "$win" ] || { echo "the window did not appear" >&2; cat "$work/out.txt" >&2; exit 1; }
echo "window up:  $(( ($(date +%s%N) - started) / 1000000 )) ms after start (xdotool's view, polled every 20 ms)"

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
measure() {
  local a b
  sleep 1  # let start-up or the last input settle
  a=$(ticks)
  sleep "$secs"
  b=$(ticks)
  awk -v d=$((b - a)) -v hz="$hz" -v s="$secs" \
    'BEGIN { printf "%.2f %% of a core over %d s (%d clock ticks of 1/%d s)", 100 * d / hz / s, s, d, hz }'
}

title=$(measure)
echo "title wait: $title"

# ENTER ends the title; the pointer moves over the menu bar; then the menus wait.
xdotool key --window "$win" Return
xdotool mousemove --window "$win" 300 300 mousemove --window "$win" 320 310
menus=$(measure)
echo "menus:      $menus"

# A picture and the easiest level; in play the left button goes down on a piece and a key is
# pressed while it is held: the wait for the release must block all the same.
for k in F2 Return F3 1 Return; do
  xdotool key --window "$win" "$k"
  sleep 0.3
done
xdotool mousemove --window "$win" 400 300 mousedown --window "$win" 1
xdotool key --window "$win" 4
held=$(measure)
echo "button held with a key waiting: $held"
xdotool mouseup --window "$win" 1

kill -TERM "$game_pid"  # the window is closed: the program ends through its own exit
wait "$game_pid" 2>/dev/null || true
game_pid=""
ok=$(awk -v a="${title%% *}" -v b="${menus%% *}" -v c="${held%% *}" \
  'BEGIN { print (a < 0.5 && b < 0.5 && c < 0.5) ? 1 : 0 }')
if [ "$ok" = 1 ]; then echo "idle CPU under 0.5 %: ok"; else echo "idle CPU 0.5 % or more: FAIL"; exit 1; fi
