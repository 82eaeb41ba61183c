#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The window program's end, a hundred times on an X server: each start is ended as soon as its
# first frame is shown (SIGTERM, the program's own exit as closing the window gives it), and each must
# end with status 0 and its closing line. Skipped without Xvfb and ImageMagick.
#   tests/programs/check-quits.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
command -v Xvfb >/dev/null && command -v import >/dev/null ||
  { echo "check-quits: skipped, needs Xvfb and ImageMagick"; exit 77; }
work=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
cp "$top/pictures/HAVET.SCR" "$work/"
failures=0
for round in $(seq 100); do
  (cd "$work" && exec "$build/mirako" >"$work/out" 2>"$work/err") &
  game=$!
  # Its first frame: some pixel of the screen is no longer black.
  for _ in $(seq 200); do
    [ "$(import -window root -colorspace gray -format '%[max]' info: 2>/dev/null)" != 0 ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.05
  done
  kill -TERM "$game" 2>/dev/null
  wait "$game"
  status=$?
  if [ $status -ne 0 ] || ! grep -q "Tack för att du har spelat MIRAKO" "$work/out"; then
    echo "FAIL: quit $round: status $status, out \"$(cat "$work/out")\", err \"$(cat "$work/err")\"" >&2
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] || exit 1
echo "check-quits: 100 quits, each with status 0 and its closing line"
