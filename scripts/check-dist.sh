#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Tries the packages in dist/ the way a player meets them: the Windows zip unpacked into a fresh
# wine prefix must start, play and save; the Debian package's launcher, from the unpacked
# package in a fresh home folder, must seed the picture folder and start the game under Xvfb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(mirako VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== the Windows zip in a fresh wine prefix"
(cd "$work" && unzip -q "$top/dist/mirako-$version-windows-x64.zip")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || true
wineserver -w
"$top/scripts/windows-window-check.sh" "$work/mirako-$version-windows-x64/mirako.exe"
wineserver -w

echo "== the Debian package's launcher"
dpkg-deb -x "$top/dist/mirako_${version}_$(dpkg --print-architecture).deb" "$work/root"
home=$work/home
mkdir -p "$home"
cat >"$work/launch.sh" <<'EOF'
"$1" >"$2/out.txt" 2>&1 &
pid=$!
for _ in $(seq 1 100); do xdotool search --name '^MIRAKO$' >/dev/null 2>&1 && break; sleep 0.1; done
w=$(xdotool search --name '^MIRAKO$' | head -1)
[ -n "$w" ] || { kill "$pid"; exit 1; }
sleep 0.5
for k in Return F3 7 Return; do xdotool key --window "$w" "$k" 2>/dev/null; sleep 0.3; done
wait "$pid"
EOF
HOME=$home XDG_DATA_HOME= SDL_AUDIODRIVER=dummy \
  xvfb-run -a bash "$work/launch.sh" "$work/root/usr/games/mirako-launch" "$work" ||
  { echo "check-dist: mirako-launch did not start and end the game" >&2; exit 1; }
grep -q 'Tack f' "$work/out.txt" || { echo "check-dist: no closing line" >&2; exit 1; }
ls "$home/.local/share/mirako" | grep -q '\.PCX$' || { echo "check-dist: no seeded pictures" >&2; exit 1; }
echo "mirako-launch: pictures seeded, game started and ended with status 0"
