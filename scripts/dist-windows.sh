#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The Windows release files: the portable zip and the per-user installer (NSIS), into DIST.
# Both hold the programs, SDL2.dll, the bundled pictures, the README and the licence texts of
# the project and of every library linked in. Prints the two files it made.
#   scripts/dist-windows.sh [DIST]   (default dist/)
# For the upgrade test, an older release: MIRAKO_WINDOWS_VERSION names another version and
# MIRAKO_WINDOWS_EXTRA a file that it holds and this release does not.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dist=$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)
version=${MIRAKO_WINDOWS_VERSION:-$(scripts/version.sh)}
stamp=$(scripts/commit-date.sh)
# strip writes a link time into each program it rewrites: this one.
export SOURCE_DATE_EPOCH=$stamp
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

build=build-windows
scripts/windows-build.sh "$build" mirako mirako-script >/dev/null
sdl2=$(scripts/windows-sdl2.sh)
codecs=$(scripts/windows-codecs.sh)
# The converter where this tree's photos subsystem builds for Windows.
exes=(mirako mirako-script)
if cmake --build "$build" --target help | grep -q '^mirako-convert:'; then
  cmake --build "$build" -j "$(nproc)" --target mirako-convert >/dev/null
  exes+=(mirako-convert)
fi

# What both files hold, in one folder; the pictures beside the programs.
files=$stage/files
mkdir -p "$files"
for exe in "${exes[@]}"; do
  x86_64-w64-mingw32-strip --strip-unneeded -o "$files/$exe.exe" "$(find "$build" -name "$exe.exe" | head -1)"
done
crlf() { sed 's/\r$//; s/$/\r/'; }
cp "$sdl2/bin/SDL2.dll" pictures/*.PCX pictures/*.SCR "$files/"
crlf <pictures/SOURCES.md >"$files/SOURCES.md"
crlf <LICENSE >"$files/LICENSE.txt"
crlf <"$sdl2/LICENSE-SDL2.txt" >"$files/LICENSE-SDL2.txt"
crlf <packaging/LICENSE-Hershey.txt >"$files/LICENSE-Hershey.txt"
# The codecs are linked into the programs that read photos (every .exe but mirako-script's).
if x86_64-w64-mingw32-objdump -x "$files/mirako.exe" | grep -q jpeg_ ||
  [ -f "$files/mirako-convert.exe" ]; then
  for l in "$codecs"/licences/*.txt; do crlf <"$l" >"$files/$(basename "$l")"; done
fi
sed "s/@MIRAKO_VERSION@/$version/g" packaging/README-windows.txt | crlf >"$files/README.txt"
for page in mirako-script mirako-convert; do
  [ -f "man/$page.1" ] || continue
  { man -l -Tutf8 "man/$page.1" 2>/dev/null | col -bx || cat "man/$page.1"; } | crlf >"$files/$page.txt"
done
[ -z "${MIRAKO_WINDOWS_EXTRA:-}" ] || cp "$MIRAKO_WINDOWS_EXTRA" "$files/"
pictures=$(cd "$files" && ls *.PCX *.SCR)

echo "== Windows zip" >&2
zipname=mirako-$version-windows-x64
mkdir -p "$stage/zip"
cp -r "$files" "$stage/zip/$zipname"
zip=$dist/$zipname.zip
rm -f "$zip"
# The same bytes from the same commit: the commit's date on every file, and the names in order.
(cd "$stage/zip" && find "$zipname" -exec touch -h -d @"$stamp" {} + &&
  find "$zipname" -print | LC_ALL=C sort | TZ=UTC zip -qX9 "$zip" -@)

echo "== Windows installer" >&2
inst=$stage/setup
mkdir -p "$inst/pictures"
cp -r "$files/." "$inst/"
(cd "$inst" && mv $pictures pictures/)
convert -background none desktop/mirako.svg -define icon:auto-resize=256,48,32,16 \
  -define png:exclude-chunks=date,time "$inst/mirako.ico"
# The same list makes the installer's File lines and the uninstaller's Delete lines.
{
  echo '!macro InstallFiles'
  echo '  SetOutPath "$INSTDIR"'
  (cd "$inst" && find . -maxdepth 1 -type f ! -name mirako.ico ! -name files.nsh -printf '%f\n' | sort) |
    while read -r f; do echo "  File \"\${STAGE}\\$f\""; done
  echo '  SetOutPath "$INSTDIR\pictures"'
  (cd "$inst/pictures" && ls | sort) | while read -r f; do echo "  File \"\${STAGE}\\pictures\\$f\""; done
  echo '  SetOutPath "$INSTDIR"'
  echo '!macroend'
  echo '!macro UninstallFiles'
  (cd "$inst" && find . -maxdepth 1 -type f ! -name mirako.ico ! -name files.nsh -printf '%f\n' | sort) |
    while read -r f; do echo "  Delete \"\$INSTDIR\\$f\""; done
  (cd "$inst/pictures" && ls | sort) | while read -r f; do echo "  Delete \"\$INSTDIR\\pictures\\$f\""; done
  echo '!macroend'
} >"$inst/files.nsh"
setup=$dist/mirako-$version-setup.exe
size_kb=$(du -sk --exclude=mirako.ico --exclude=files.nsh "$inst" | cut -f1)
# The installer keeps each file's date: the commit's, so that a rebuild gives the same bytes.
find "$inst" -exec touch -h -d @"$stamp" {} +
makensis -V2 -INPUTCHARSET UTF8 -NOCD -DVERSION="$version" -DSTAGE="$inst" -DOUTFILE="$setup" -DSIZE_KB="$size_kb" \
  packaging/windows/mirako.nsi >&2
touch -d @"$stamp" "$zip" "$setup"
echo "$zip"
echo "$setup"
