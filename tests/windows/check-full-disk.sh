#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The installed mirako.exe's first start on a disk that fills: its per-user folder is a small
# tmpfs that holds only some of the bundled pictures. What is left must be whole pictures only,
# with no mark that the folder was filled; a later start with room completes it and marks it.
# Skipped where this machine allows no tmpfs mount.
#   tests/windows/check-full-disk.sh WINDOWS_BUILD   (WINEPREFIX as the caller set it)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
export WINEDEBUG=${WINEDEBUG:--all}
play=$(winepath -u "$(wine cmd /c echo "%LOCALAPPDATA%" 2>/dev/null | tr -d '\r')")/MIRAKO
mounted=
cleanup() {
  [ -z "$mounted" ] || umount "$play" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/game/pictures"
cp "$build/mirako.exe" "$build/SDL2.dll" "$work/game/"
: >"$work/game/installed.txt"
cp "$top"/pictures/*.PCX "$top"/pictures/*.SCR "$work/game/pictures/"
wineserver -w
rm -rf "$play"
mkdir -p "$play"
if ! mount -t tmpfs -o size=320k tmpfs "$play" 2>/dev/null; then
  echo "check-full-disk: skipped, no tmpfs mount here"
  exit 0
fi
mounted=1
failures=0
fail() { echo "check-full-disk: $*" >&2; failures=$((failures + 1)); }
# Without a display the game seeds its folder, refuses the missing adapter and ends.
start() { (cd "$work" && env -u DISPLAY wine "$work/game/mirako.exe" >"$work/out" 2>&1) || true; }
# Every picture in the folder byte for byte the bundled one; the names of those there.
whole() {
  local f
  for f in "$play"/*.PCX "$play"/*.SCR; do
    [ -e "$f" ] || continue
    cmp -s "$f" "$work/game/pictures/${f##*/}" || fail "$1: ${f##*/} is cut short ($(stat -c %s "$f") bytes)"
  done
}
start
whole "a full disk"
there=$(cd "$play" && ls *.PCX *.SCR 2>/dev/null | wc -l)
[ "$there" -gt 0 ] && [ "$there" -lt "$(ls "$work/game/pictures" | wc -l)" ] ||
  fail "a full disk: $there pictures went in; the disk was meant to take some and not all"
[ ! -e "$play/.mirako-seeded" ] || fail "a full disk: the folder was marked as filled"
grep -q "could not copy" "$work/out" || fail "a full disk: nothing said: $(tr -d '\r' <"$work/out")"
[ -z "$(ls -A "$play" | grep '\.part$')" ] || fail "a full disk: a temporary file was left"

mount -o remount,size=4m "$play"
start
whole "with room"
[ "$(cd "$play" && ls *.PCX *.SCR | sort)" = "$(ls "$work/game/pictures" | sort)" ] ||
  fail "with room: the set was not completed: $(ls "$play")"
[ -e "$play/.mirako-seeded" ] || fail "with room: the folder was not marked as filled"
wineserver -w
[ $failures -eq 0 ] || exit 1
echo "check-full-disk: a full disk left only whole pictures and no mark; a start with room completed the set"
