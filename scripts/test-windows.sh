#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The Windows stage: cross-builds the programs and the headless test programs with mingw-w64
# (SDL2 from scripts/windows-sdl2.sh), runs each test program once under wine, plays the
# journeys in tests/windows through mirako-script.exe and the native mirako-script and compares
# every snapshot and MIRAKO.SAV byte for byte, and starts mirako.exe under Xvfb, where it must
# show the title and end through the level menu's quit item with status 0. mirako-convert.exe
# must write the native tool's bytes, and photos given to mirako.exe must go in as the native game
# puts them. Then it makes the zip and the installer (scripts/dist-windows.sh), checks the zip's
# DLL imports (scripts/check-dlls.sh) and tries the installer in a fresh wine prefix, over an
# older release.
#   scripts/test-windows.sh [NATIVE_BUILD_DIR]   (default build/, made by scripts/test.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
native=${1:-build}
out=build-windows

scripts/windows-build.sh "$out" >/dev/null
sdl2=$(scripts/windows-sdl2.sh)

# One wine prefix per machine, beside the SDL2 cache; wine without its own non-system DLLs.
export WINEPREFIX=${MIRAKO_WINEPREFIX:-$(dirname "$sdl2")/wineprefix}
. scripts/wine-env.sh
# A server started here, outside Xvfb, must be gone before the window test starts its own.
[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 || true; wineserver -w; }

echo "== headless test programs under wine (one run each)"
ctest --test-dir "$out" --output-on-failure -j "$jobs"

echo "== mirako-script.exe by names outside the ANSI code page"
tests/windows/check-wide-names.sh "$out/mirako-script.exe"

echo "== mirako-convert.exe against the native tool: the same files and the same lines"
tests/windows/check-convert.sh "$native/tools/convert/mirako-convert" "$out/tools/convert/mirako-convert.exe"

echo "== journeys: Windows and native give the same snapshots and MIRAKO.SAV"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in native windows; do
  mkdir -p "$work/$side"
  cp pictures/*.PCX pictures/*.SCR "$work/$side/"
done
for j in tests/windows/journey-*.txt; do
  name=$(basename "$j" .txt)
  (cd "$work/native" && "$top/$native/mirako-script" --clock 10:00:00 "$top/$j" >"$name.out")
  (cd "$work/windows" && wine "$top/$out/mirako-script.exe" --clock 10:00:00 "$top/$j" >"$name.out")
done
# The closing line goes to a text-mode standard output there, which ends lines with CR LF.
for f in "$work"/windows/*.out; do tr -d '\r' <"$f" >"$f.lf" && mv "$f.lf" "$f"; done
rm -f "$work"/native/*.PCX "$work"/native/*.SCR "$work"/windows/*.PCX "$work"/windows/*.SCR
diff -r "$work/native" "$work/windows"
count=$(find "$work/native" -type f | wc -l)
[ "$count" -ge 8 ] || { echo "journeys left only $count files" >&2; exit 1; }
echo "$count files alike: $(cd "$work/native" && ls | tr '\n' ' ')"

echo "== mirako.exe in a window under Xvfb"
wineserver -w  # the window needs a server started on the virtual display
scripts/windows-window-check.sh "$out/mirako.exe"

echo "== photos given to mirako.exe go into its folder as the native game puts them"
wineserver -w
tests/windows/check-photos.sh "$native" "$out"

echo "== a photo given to mirako.exe: the message box, then the picture menu on it and its picture"
wineserver -w
tests/hosts/check-given-photo.sh "$native" "$out"

echo "== the zip in a folder it may not write to plays in the per-user folder"
wineserver -w
tests/windows/check-readonly-zip.sh "$out"

echo "== the first start on a disk that fills leaves whole pictures only, and a start with room completes them"
wineserver -w
tests/windows/check-full-disk.sh "$out"

wineserver -w
made=$(scripts/dist-windows.sh "$out/dist")
echo "== the zip: every DLL its programs import is shipped beside them or part of Windows"
unzipped=$work/zip
mkdir -p "$unzipped"
(cd "$unzipped" && unzip -q "$(grep -- '-windows-x64\.zip$' <<<"$made")")
scripts/check-dlls.sh "$unzipped"/mirako-*-windows-x64
echo "== the installer in a fresh wine prefix, over an older release: install, play, uninstall"
tests/windows/check-installer.sh "$(grep -- '-setup\.exe$' <<<"$made")"
ls -l "$out"/dist/*
