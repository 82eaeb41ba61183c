#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Every DLL that each program (and each DLL shipped beside it) in a Windows release folder
# imports must either be shipped in that folder or be part of every Windows: lists them and
# fails on any other. Then proves that it fails, on a planted program that imports a DLL
# nobody ships (unless --no-plant).
#   scripts/check-dlls.sh FOLDER [--no-plant]
set -euo pipefail
dir=$1
objdump=x86_64-w64-mingw32-objdump
# What Windows itself has, from Windows 7 on (lower case). Nothing else may be imported
# without being shipped.
system="advapi32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll
comctl32.dll oleaut32.dll setupapi.dll shell32.dll shlwapi.dll user32.dll version.dll winmm.dll
ws2_32.dll dwmapi.dll uxtheme.dll"

check() {  # folder: 0 when every import is met
  local d=$1 bad=0 f dll
  for f in "$d"/*.exe "$d"/*.dll; do
    [ -f "$f" ] || continue
    local imports
    imports=$("$objdump" -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
    echo "$(basename "$f"): $(tr '\n' ' ' <<<"$imports")"
    while read -r dll; do
      [ -n "$dll" ] || continue
      local lower=${dll,,}
      if grep -qw -- "$lower" <<<"$system"; then continue; fi
      if [ -n "$(find "$d" -maxdepth 1 -iname "$dll" -print -quit)" ]; then continue; fi
      echo "check-dlls: $(basename "$f") imports $dll, which is neither shipped beside it nor part of Windows" >&2
      bad=1
    done <<<"$imports"
  done
  return $bad
}

[ -n "$(find "$dir" -maxdepth 1 -iname '*.exe' -print -quit)" ] || { echo "check-dlls: no .exe in $dir" >&2; exit 1; }
check "$dir"
echo "check-dlls: every import of $(basename "$dir") is shipped or part of Windows"
[ "${2:-}" = --no-plant ] && exit 0

# The check must catch what it is for: a copy of the folder with a program that imports a DLL
# which is not there.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$dir" "$work/folder"
printf 'int planted(void) { return 7; }\n' >"$work/planted.c"
printf 'int planted(void);\nint main(void) { return planted(); }\n' >"$work/main.c"
x86_64-w64-mingw32-gcc -shared -o "$work/mirako-planted.dll" "$work/planted.c"
x86_64-w64-mingw32-gcc -o "$work/folder/planted.exe" "$work/main.c" "$work/mirako-planted.dll"
if check "$work/folder" >/dev/null 2>"$work/err"; then
  echo "check-dlls: a planted .exe importing mirako-planted.dll passed the check" >&2
  exit 1
fi
grep -q 'planted.exe imports mirako-planted.dll' "$work/err" ||
  { cat "$work/err" >&2; echo "check-dlls: the planted .exe failed for another reason" >&2; exit 1; }
echo "check-dlls: a planted .exe importing a DLL nobody ships is refused: $(cat "$work/err")"
