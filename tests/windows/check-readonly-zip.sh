#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The portable mirako.exe in a folder it may not write to (a read-only bind mount) plays in the
# per-user folder, seeded from the pictures beside it, and saves there. Skipped where this
# machine allows no bind mount.
#   tests/windows/check-readonly-zip.sh WINDOWS_BUILD   (WINEPREFIX as the caller set it)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
export WINEDEBUG=${WINEDEBUG:--all}
mounted=
play=
cleanup() {
  [ -z "$mounted" ] || umount "$work/ro" 2>/dev/null || true
  [ -z "$play" ] || rm -rf "$play"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/zip" "$work/ro"
cp "$build/mirako.exe" "$build/SDL2.dll" "$top"/pictures/*.PCX "$top"/pictures/*.SCR "$work/zip/"
if ! mount --bind "$work/zip" "$work/ro" 2>/dev/null; then
  echo "check-readonly-zip: skipped, no bind mount here"
  exit 0
fi
mounted=1
if ! mount -o remount,bind,ro "$work/ro" 2>/dev/null || touch "$work/ro/probe" 2>/dev/null; then
  echo "check-readonly-zip: skipped, no read-only mount here"
  exit 0
fi
play=$(winepath -u "$(wine cmd /c echo "%LOCALAPPDATA%" 2>/dev/null | tr -d '\r')")/MIRAKO
wineserver -w
rm -rf "$play"
MIRAKO_PLAY_FOLDER=$play "$top/scripts/windows-window-check.sh" "$work/ro/mirako.exe"
want=$(cd "$top/pictures" && ls *.PCX *.SCR | sort)
[ "$(cd "$play" && ls *.PCX *.SCR | sort)" = "$want" ] ||
  { echo "check-readonly-zip: $play was not seeded from beside the program" >&2; exit 1; }
echo "check-readonly-zip: mirako.exe in a read-only folder played and saved in $play"
