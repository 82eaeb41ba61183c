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
for f in bin/mirako bin/mirako-script bin/mirako-convert bin/mirako-launch \
         share/man/man6/mirako.6 share/man/man6/mirako-launch.6 share/man/man1/mirako-convert.1 share/man/man1/mirako-script.1 \
         share/applications/mirako.desktop share/icons/hicolor/scalable/apps/mirako.svg; do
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
  "$prefix/bin/mirako-launch" </dev/null >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 50); do
  [ "$(readlink "/proc/$pid/cwd" 2>/dev/null || true)" = "$folder" ] && break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || { cat "$work/out" >&2; fail "the game did not keep running"; }
[ "$(readlink "/proc/$pid/cwd")" = "$folder" ] || fail "the game does not run in $folder"
[ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$prefix/bin/mirako")" ] || fail "the launcher did not start mirako"
seeded=$(ls "$folder" | grep -cE '\.(PCX|SCR)$' || true)
[ "$seeded" -eq "$bundled" ] || fail "$seeded of $bundled pictures in $folder"
echo "check-install: mirako-launch started mirako in $folder with its $bundled pictures"
