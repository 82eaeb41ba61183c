#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The installer in a fresh wine prefix, as a player's machine meets it: a silent install puts the
# game, its Start menu entry and its uninstall entry in place; the entry's program, started under
# Xvfb, shows the title and plays in the per-user folder, seeded with the bundled pictures, and a
# save lands there; a second install into another folder is refused; an uninstall while the game
# runs fails and leaves everything; a silent uninstall leaves nothing of the installer's and keeps
# that folder. It is installed over an older release made for the test (scripts/dist-windows.sh
# with another version and a file of its own), whose files it must remove first; each speaks the
# language of the system it runs on, Swedish or English.
#   tests/windows/check-installer.sh path/to/mirako-VERSION-setup.exe
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
. "$top/scripts/wine-env.sh"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "check-installer: $*" >&2; exit 1; }

wineboot -i >/dev/null 2>&1 || true
wineserver -w
winvar() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null; }
local_app=$(unix "$(winvar LOCALAPPDATA)")
start_menu=$(unix "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\MIRAKO'
inst=$local_app/Programs/MIRAKO
play=$local_app/MIRAKO

# The older release, installed first.
echo "only in the older release" >"$work/OLDER.TXT"
older=$(MIRAKO_WINDOWS_VERSION=0.99 MIRAKO_WINDOWS_EXTRA=$work/OLDER.TXT \
  "$top/scripts/dist-windows.sh" "$work/older" | grep -- '-setup\.exe$')
# On a Swedish system the installer speaks Swedish (its note in installed.txt shows which).
LC_ALL=sv_SE.UTF-8 wine "$older" /S
wineserver -w
[ -f "$inst/OLDER.TXT" ] && [ -f "$inst/uninstall.exe" ] || fail "the older release was not installed"
grep -q '^Installerat av ' "$inst/installed.txt" || fail "the installer spoke no Swedish on a Swedish system"
wine reg query "$key" /v DisplayVersion 2>/dev/null | grep -q '0\.99' || fail "no uninstall entry of the older release"
echo "check-installer: the older release 0.99 installed in Swedish, with OLDER.TXT"

LC_ALL=C.UTF-8 wine "$setup" /S
wineserver -w
grep -q '^Installed by ' "$inst/installed.txt" || fail "the installer spoke no English on an English system"
[ ! -e "$inst/OLDER.TXT" ] || fail "the older release's OLDER.TXT was left beside the new one"
wine reg query "$key" /v DisplayVersion 2>/dev/null | grep -q '0\.99' && fail "the uninstall entry still names 0.99"
echo "check-installer: installed over it in English, the older release's own file removed"
bundled=$(cd "$top/pictures" && ls *.PCX *.SCR | sort)
for f in mirako.exe mirako-script.exe SDL2.dll uninstall.exe installed.txt README.txt LICENSE.txt LICENSE-Hershey.txt \
  LICENSE-SDL2.txt; do
  [ -f "$inst/$f" ] || fail "$f not installed in $inst"
done
[ "$(cd "$inst/pictures" && ls | sort)" = "$bundled" ] || fail "the bundled pictures are not all installed"
[ -f "$start_menu/MIRAKO.lnk" ] || fail "no Start menu entry in $start_menu"
# The entry names the installed program and its icon.
strings -el "$start_menu/MIRAKO.lnk" | grep -qi 'Programs\\MIRAKO\\mirako.exe' ||
  strings "$start_menu/MIRAKO.lnk" | grep -qi 'Programs\\MIRAKO\\mirako.exe' ||
  fail "the Start menu entry does not start the installed mirako.exe"
wine reg query "$key" /v UninstallString 2>/dev/null | grep -qi 'uninstall.exe' ||
  fail "no uninstall entry under $key"
[ ! -e "$play" ] || fail "the installer made the player's folder itself"
echo "check-installer: installed into $inst, with the Start menu entry and the uninstall entry"

# The player's folder is made and seeded at the first start, and the save lands there. The
# window needs a server started on the virtual display: the one of the queries above must end.
wineserver -w
MIRAKO_PLAY_FOLDER=$play "$top/scripts/windows-window-check.sh" "$inst/mirako.exe"
wineserver -w
[ "$(cd "$play" && ls *.PCX *.SCR | sort)" = "$bundled" ] || fail "the per-user folder was not seeded"
[ ! -e "$inst/MIRAKO.SAV" ] || fail "the installed game saved beside itself"
echo mine >"$play/OWN.PCX"

# One installed copy and one entry: an install into another folder is refused, and the entry
# still names the first.
wininst=$(winvar LOCALAPPDATA)\\Programs\\MIRAKO
status=0
wine "$setup" /S '/D=C:\Other\MIRAKO' || status=$?
wineserver -w
[ "$status" -ne 0 ] || fail "a second install into another folder was not refused"
[ ! -e "$(unix 'C:\Other\MIRAKO')/mirako.exe" ] || fail "a second copy was installed"
wine reg query "$key" /v InstallLocation 2>/dev/null | grep -qiF "$wininst" ||
  fail "the uninstall entry no longer names $wininst"
echo "check-installer: a second install into another folder was refused (status $status)"

# Uninstalling while the game runs fails and leaves everything, its entry too. Run where it is
# (_?=), as the copy of itself it otherwise starts would be, to see its status. The window needs
# a server started on the virtual display.
wineserver -w
MIRAKO_GAME_LOG=$work/game.out xvfb-run -a -s "-screen 0 1024x768x24" \
  sh -c 'exec wine "$1" >"$MIRAKO_GAME_LOG" 2>&1' sh "$inst/mirako.exe" &
runner=$!
game=
for _ in $(seq 100); do
  game=$(ps -eo pid=,args= | awk -v p="$inst/mirako.exe" '$2 == p {print $1; exit}')
  [ -n "$game" ] && break
  sleep 0.1
done
[ -n "$game" ] || fail "the game did not start: $(cat "$work/game.out")"
sleep 2
kill -0 "$game" 2>/dev/null || fail "the game ended at once: $(cat "$work/game.out")"
status=0
wine "$inst/uninstall.exe" /S "_?=$wininst" || status=$?
[ "$status" -ne 0 ] || fail "uninstalling while the game ran ended with status 0"
for f in mirako.exe SDL2.dll uninstall.exe installed.txt; do
  [ -f "$inst/$f" ] || fail "uninstalling while the game ran removed $f"
done
[ -f "$start_menu/MIRAKO.lnk" ] || fail "uninstalling while the game ran removed the Start menu entry"
wine reg query "$key" >/dev/null 2>&1 || fail "uninstalling while the game ran removed the uninstall entry"
kill "$game" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
echo "check-installer: uninstalling while the game ran failed (status $status) and left everything"

wine "$inst/uninstall.exe" /S
wineserver -w
# The uninstaller runs from a copy of itself: wait until the folder is gone.
for _ in $(seq 50); do [ -e "$inst" ] || break; sleep 0.2; done
[ ! -e "$inst" ] || fail "left in $inst: $(cd "$inst" && find . | tr '\n' ' ')"
[ ! -e "$start_menu/MIRAKO.lnk" ] || fail "the Start menu entry was left"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry was left"
[ -s "$play/MIRAKO.SAV" ] && [ -f "$play/OWN.PCX" ] || fail "the player's folder lost files"
[ "$(cd "$play" && ls *.PCX *.SCR | grep -vx OWN.PCX | sort)" = "$bundled" ] ||
  fail "the player's folder lost pictures"
echo "check-installer: silent uninstall left nothing of the installer's and kept $play"
