#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Installs a build into a scratch prefix and starts the game the way the desktop menu does, from
# its launcher, in a fresh home folder: the launcher must create the picture folder, seed it
# with the bundled pictures and run the game there.
#
#   scripts/check-install.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
# The game and its launcher go where the build says (games/ in the Debian package's build).
games=$(sed -n 's/^MIRAKO_GAME_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
games=${games:-bin}
for f in "$games/mirako" bin/mirako-script bin/mirako-convert "$games/mirako-launch" \
         share/man/man6/mirako.6 share/man/man6/mirako-launch.6 share/man/man1/mirako-convert.1 share/man/man1/mirako-script.1 \
         share/applications/mirako.desktop share/icons/hicolor/scalable/apps/mirako.svg \
         share/icons/hicolor/48x48/apps/mirako.png share/icons/hicolor/128x128/apps/mirako.png \
         share/icons/hicolor/256x256/apps/mirako.png; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done
bundled=$(ls "$prefix/share/mirako/pictures" | grep -cE '\.(PCX|SCR)$' || true)
[ "$bundled" -gt 0 ] || fail "no bundled pictures installed"
for page in mirako.6 mirako-launch.6 mirako-convert.1 mirako-script.1; do
  sec=${page##*.}
  if command -v man >/dev/null && ! man -l "$prefix/share/man/man$sec/$page" >/dev/null 2>&1; then
    fail "$page does not format"
  fi
done

home=$work/home
mkdir -p "$home"
folder=$home/.local/share/mirako
env -u XDG_DATA_HOME HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$prefix/$games/mirako-launch" </dev/null >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 50); do
  [ "$(readlink "/proc/$pid/cwd" 2>/dev/null || true)" = "$folder" ] && break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || { cat "$work/out" >&2; fail "the game did not keep running"; }
[ "$(readlink "/proc/$pid/cwd")" = "$folder" ] || fail "the game does not run in $folder"
[ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$prefix/$games/mirako")" ] || fail "the launcher did not start mirako"
seeded=$(ls "$folder" | grep -cE '\.(PCX|SCR)$' || true)
[ "$seeded" -eq "$bundled" ] || fail "$seeded of $bundled pictures in $folder"
echo "check-install: mirako-launch started mirako in $folder with its $bundled pictures"

# Files given to the launcher, from another folder: converted or copied into the picture folder
# under free names, one line each, nothing of the player's replaced, and the game started there.
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
if command -v convert >/dev/null; then
  given=$work/given
  mkdir -p "$given"
  convert -size 320x240 gradient:red-blue "$given/holiday.jpg"
  convert -size 200x100 plasma:fractal -seed 3 "$given/beach.png"
  first=$(ls "$folder" | grep -E '\.PCX$' | head -1)
  cp "$folder/$first" "$given/$first"
  printf 'x%.0s' $(seq 300) >>"$given/$first"  # the same name, other bytes
  before=$(sha256sum "$folder/$first")
  printf '\377\330\377\340 not a JPEG' >"$given/broken.jpg"
  # exec: the process waited on and ended is the game itself.
  (cd "$given" && exec env -u XDG_DATA_HOME HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$prefix/$games/mirako-launch" holiday.jpg beach.png "$first" broken.jpg </dev/null >"$work/out" 2>&1) &
  pid=$!
  # The lines come once the game runs in the folder, before its window opens.
  for _ in $(seq 100); do
    [ "$(grep -c "^mirako: $given/" "$work/out" 2>/dev/null)" -ge 4 ] && break
    sleep 0.1
  done
  sleep 0.3
  kill -0 "$pid" 2>/dev/null || { cat "$work/out" >&2; fail "the game did not start after the files"; }
  [ "$(readlink "/proc/$pid/cwd")" = "$folder" ] || fail "after the files the game does not run in $folder"
  for want in "holiday.jpg: put into the picture folder as HOLIDAY.PCX" \
    "beach.png: put into the picture folder as BEACH.PCX" "broken.jpg: "; do
    grep -qF "$given/$want" "$work/out" || { cat "$work/out" >&2; fail "no line \"$want\""; }
  done
  stem=${first%.PCX}
  grep -qF "$given/$first: put into the picture folder as ${stem:0:7}2.PCX" "$work/out" ||
    { cat "$work/out" >&2; fail "the taken name $first got no free one"; }
  [ "$before" = "$(sha256sum "$folder/$first")" ] || fail "the player's $first was replaced"
  for f in HOLIDAY.PCX BEACH.PCX "${stem:0:7}2.PCX"; do [ -s "$folder/$f" ] || fail "$f not in $folder"; done
  [ ! -e "$folder/BROKEN.PCX" ] || fail "the broken photo left a picture"
  echo "check-install: mirako-launch put a JPEG, a PNG and a PCX under a free name in, refused a broken file, and started the game"
fi
