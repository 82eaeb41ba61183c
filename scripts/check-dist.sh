#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Tries what scripts/dist.sh wrote into dist/, the way a player, a packager and a distribution
# meet it: the checksums; the Debian package's layout, man pages, copyright file and hardening;
# the Windows zip in a fresh wine prefix, with every DLL its programs import shipped or part of
# Windows, and the installer's folder the same; the Windows release made again from the source
# tarball in another folder, byte for byte the same; the web zip's release-over-release update
# (tests/web/check-update.sh); the package's launcher in a fresh home
# folder; and, in a fresh chroot of this Debian release, the source package unpacked with
# dpkg-source -x and built with only its Build-Depends (its tests run), twice, in two folders,
# into the same bytes (and dist/'s where this machine has the chroot's package versions), the
# package installed with apt-get, its autopkgtest run against it, its converter run
# on a BMP, a GIF, a TIFF and a WebP, then removed and purged without a trace. Needs root for
# the chroot.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
version=$(scripts/version.sh)
arch=$(dpkg --print-architecture)
jobs=$(nproc)
debversion=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
deb=$top/dist/mirako_${debversion}_$arch.deb
dsc=$top/dist/mirako_$debversion.dsc
work=$(mktemp -d)
chroot_dir=$work/chroot
cleanup() {
  if mountpoint -q "$chroot_dir/proc" 2>/dev/null; then umount "$chroot_dir/proc"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-dist: $*" >&2; exit 1; }

echo "== checksums"
(cd dist && sha256sum -c SHA256SUMS)

echo "== the Debian package: layout, man pages, fields, copyright"
root=$work/root
dpkg-deb -x "$deb" "$root"
for g in mirako mirako-launch; do
  [ -x "$root/usr/games/$g" ] || fail "/usr/games/$g missing"
  [ ! -e "$root/usr/bin/$g" ] && [ ! -L "$root/usr/bin/$g" ] || fail "/usr/bin/$g: a game outside /usr/games"
done
programs=()
for f in "$root"/usr/games/* "$root"/usr/bin/*; do
  programs+=("$f")
  name=$(basename "$f")
  ls "$root"/usr/share/man/man[16]/"$name".[16].gz >/dev/null 2>&1 || fail "no man page for $name"
done
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a Homepage field"
/usr/bin/python3 - "$root/usr/share/doc/mirako/copyright" <<'PY'
import sys
from debian import copyright
with open(sys.argv[1], encoding="utf-8") as f:
    c = copyright.Copyright(f, strict=True)
print("copyright: DEP-5,", len(list(c.all_files_paragraphs())), "file sets:",
      ", ".join(sorted({p.license.synopsis for p in c.all_files_paragraphs()})))
PY

echo "== hardening-check"
# Without --nocfprotection every program of this release fails, /usr/bin/ls as well: its C
# runtime start files carry no IBT/SHSTK property, so no program linked with them can.
for f in "${programs[@]}"; do
  if file -b "$f" | grep -q ELF; then hardening-check --nocfprotection "$f"; fi
done

zip=dist/mirako-$version-windows-x64.zip
setup=dist/mirako-$version-setup.exe
if [ -f "$zip" ]; then
  echo "== the Windows zip in a fresh wine prefix: every DLL imported is shipped or Windows'"
  (cd "$work" && unzip -q "$top/$zip")
  scripts/check-dlls.sh "$work/mirako-$version-windows-x64"
  (
    export WINEPREFIX=$work/prefix
    . scripts/wine-env.sh
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    scripts/windows-window-check.sh "$work/mirako-$version-windows-x64/mirako.exe"
    wineserver -w
    echo "== the installer in the same prefix: the installed folder's DLLs"
    wine "$top/$setup" /S
    wineserver -w
    installed=$(winepath -u "$(wine cmd /c echo "%LOCALAPPDATA%" 2>/dev/null | tr -d '\r')\\Programs\\MIRAKO" 2>/dev/null)
    scripts/check-dlls.sh "$installed" --no-plant
    wineserver -k || true
  )

  echo "== the Windows release again, from the source tarball in another folder: the same bytes"
  again=$work/again
  mkdir -p "$again"
  tar -xzf "dist/mirako-$version.tar.gz" -C "$again"
  "$again/mirako-$version/scripts/dist-windows.sh" "$again/dist" >"$again/log" 2>&1 ||
    { tail -30 "$again/log"; fail "the Windows release does not build from the tarball"; }
  for f in "$zip" "$setup"; do
    cmp "$f" "$again/dist/$(basename "$f")" || fail "$(basename "$f") differs when made again"
    echo "$(basename "$f"): the same $(stat -c %s "$f") bytes, sha256 $(sha256sum "$f" | cut -c1-16)"
  done
  (cd "$work" && mkdir -p zip2 && cd zip2 && unzip -q "$again/dist/$(basename "$zip")")
  for exe in "$work/mirako-$version-windows-x64"/*.exe; do
    cmp "$exe" "$work/zip2/mirako-$version-windows-x64/$(basename "$exe")" ||
      fail "$(basename "$exe") differs when built again"
  done
  echo "every .exe the same when built again in $again"
  rm -rf "$again" "$work/zip2"
fi

webzip=dist/mirako-$version-web.zip
if [ -f "$webzip" ]; then
  echo "== the web zip: a release unpacked over the one before, on a static server"
  tests/web/check-update.sh "$webzip"
fi

echo "== the Debian package's launcher"
home=$work/home
mkdir -p "$home"
cat >"$work/launch.sh" <<'EOF2'
"$1" >"$2/out.txt" 2>&1 &
pid=$!
for _ in $(seq 1 100); do xdotool search --name '^MIRAKO$' >/dev/null 2>&1 && break; sleep 0.1; done
w=$(xdotool search --name '^MIRAKO$' | head -1)
[ -n "$w" ] || { kill "$pid"; exit 1; }
sleep 0.5
for k in Return F3 7 Return; do xdotool key --window "$w" "$k" 2>/dev/null; sleep 0.3; done
wait "$pid"
EOF2
HOME=$home XDG_DATA_HOME= SDL_AUDIODRIVER=dummy \
  xvfb-run -a bash "$work/launch.sh" "$root/usr/games/mirako-launch" "$work" ||
  fail "mirako-launch did not start and end the game"
grep -q 'Tack f' "$work/out.txt" || fail "no closing line"
ls "$home/.local/share/mirako" | grep -q '\.PCX$' || fail "no seeded pictures"
echo "mirako-launch: pictures seeded, game started and ended with status 0"

echo "== a fresh $(. /etc/os-release && echo "$VERSION_CODENAME") chroot: apt-get install, convert, remove, purge"
[ "$(id -u)" -eq 0 ] || fail "the chroot check needs root"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
# The machine's own entries for this release, its mirror or proxy included.
lines=$(scripts/deps.sh entries deb lines)
stanzas=$(scripts/deps.sh entries deb stanzas)
mirror=$( {
  awk -v c="$codename" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
    if ($(i + 1) == c) { print $i; exit } }' <<<"$lines"
  awk -v c="$codename" 'BEGIN { RS = ""; FS = "\n" } {
    uri = ""; ok = 0
    for (k = 1; k <= NF; k++) {
      if ($k ~ /^URIs:/) { split(substr($k, 6), u, " "); uri = u[1] }
      if ($k ~ /^Suites:/) { n = split(substr($k, 8), s, " "); for (j = 1; j <= n; j++) if (s[j] == c) ok = 1 }
    }
    if (ok && uri != "") { print uri; exit } }' <<<"$stanzas"
} | head -1)
[ -n "$mirror" ] || fail "no deb entry for $codename on this machine to take the chroot from"
proxy=$(apt-config dump Acquire::http::Proxy 2>/dev/null | sed -n 's/^Acquire::http::Proxy "\(.*\)";$/\1/p')
[ -z "$proxy" ] || export http_proxy=$proxy
cache=/var/cache/mirako/debootstrap
mkdir -p "$cache"
echo "debootstrap $codename from $mirror"
debootstrap --variant=minbase --cache-dir="$cache" "$codename" "$chroot_dir" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; fail "debootstrap failed"; }
printf '%s\n' "$lines" >"$chroot_dir/etc/apt/sources.list"
[ -z "$stanzas" ] || printf '%s\n' "$stanzas" >"$chroot_dir/etc/apt/sources.list.d/machine.sources"
for key in $(grep -hoiE 'signed-by[=:] *[^] ]+' <<<"$lines$stanzas" | sed 's/^[^=:]*[=:] *//'); do
  if [ -f "$key" ] && [ ! -e "$chroot_dir$key" ]; then install -D -m 0644 "$key" "$chroot_dir$key"; fi
done
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
mount -t proc proc "$chroot_dir/proc"
in_chroot() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
  DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 HOME=/root "$@"; }
cp "$deb" "$chroot_dir/tmp/"
in_chroot apt-get update -q >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get update in the chroot"; }

# Without the recommended packages: what the package depends on must be enough.
in_chroot apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log"; fail "apt-get install in the chroot"; }
grep -c '^Setting up ' "$work/apt.log" | xargs echo "packages set up:"
in_chroot dpkg-query -L mirako >"$work/files"
# The game starts with what was installed: without a display it refuses, as without an adapter.
in_chroot sh -c 'cd /tmp && SDL_AUDIODRIVER=dummy mirako' >"$work/game.txt" 2>&1 ||
  { cat "$work/game.txt"; fail "mirako did not start in the chroot"; }
grep -q grafikkort "$work/game.txt" || { cat "$work/game.txt"; fail "mirako in the chroot did not refuse"; }
echo "mirako without a display: $(head -1 "$work/game.txt")"
for p in mirako mirako-launch mirako-script mirako-convert; do
  v=$(in_chroot "$p" --version 2>&1) || fail "$p --version: $v"
  [ "$v" = "$p $version" ] || fail "$p --version says \"$v\", not $version"
done
echo "--version of every program: $version"
echo "== the autopkgtest against the installed package"
mkdir -p "$chroot_dir/tmp/src"
tar -xzf "dist/mirako-$version.tar.gz" -C "$chroot_dir/tmp/src"
cp -r packaging/debian "$chroot_dir/tmp/src/mirako-$version/debian"
in_chroot apt-get install -y -q --no-install-recommends autopkgtest >"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log"; fail "apt-get install autopkgtest in the chroot"; }
in_chroot autopkgtest --no-built-binaries "/tmp/src/mirako-$version" -- null >"$work/autopkgtest.log" 2>&1 ||
  { tail -40 "$work/autopkgtest.log"; fail "the autopkgtest fails"; }
sed -n '/^journey: \|^convert: \|^\(journey\|convert\) *\(PASS\|FAIL\|SKIP\)/p' "$work/autopkgtest.log"
rm -rf "$chroot_dir/tmp/src"
mkdir -p "$chroot_dir/tmp/photos"
for ext in bmp gif tiff webp; do
  convert -size 800x600 gradient:navy-orange -fill yellow -draw 'circle 400,300 400,150' \
    -fill green -draw 'rectangle 50,400 300,550' "$chroot_dir/tmp/photos/photo.$ext"
  out=$(tr a-z A-Z <<<"$ext").PCX
  in_chroot sh -c "cd /tmp/photos && mirako-convert photo.$ext -o $out" ||
    fail "mirako-convert could not convert a $ext"
  header=$(od -An -tu1 -N12 "$chroot_dir/tmp/photos/$out" | tr -s ' ')
  # A PCX of 640 x 350: manufacturer 10, and the window 0,0 to 639,349.
  [ "$header" = " 10 5 1 1 0 0 0 0 127 2 93 1" ] || fail "$out is no 640 x 350 PCX:$header"
  echo "mirako-convert photo.$ext: $out, $(stat -c %s "$chroot_dir/tmp/photos/$out") bytes"
done
in_chroot apt-get remove -y -q mirako >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get remove"; }
while read -r f; do
  if [ -f "$chroot_dir$f" ] || [ -L "$chroot_dir$f" ]; then fail "$f is left after remove"; fi
done <"$work/files"
# apt-get forgets a package from a local file once it is removed and had no configuration
# files; dpkg purges whatever is still known of it.
in_chroot dpkg --purge mirako >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "dpkg --purge"; }
! in_chroot dpkg-query -W -f='${Status}\n' mirako 2>/dev/null | grep -q . ||
  fail "dpkg still knows mirako: $(in_chroot dpkg-query -W -f='${Status}' mirako)"
left=$(cd "$chroot_dir" && find . -path ./proc -prune -o -path ./tmp -prune -o -iname '*mirako*' -print)
[ -z "$left" ] || fail "left after purge: $left"
echo "apt-get remove, dpkg --purge: nothing of mirako is left"
echo "== the source package in the chroot: dpkg-source -x, its Build-Depends, a build with its tests"
mkdir -p "$chroot_dir/build"
cp "$dsc" "$top/dist/mirako_$version.orig.tar.gz" "$top/dist/mirako_$debversion.debian.tar.xz" "$chroot_dir/build/"
in_chroot apt-get install -y -q --no-install-recommends dpkg-dev >"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log"; fail "apt-get install dpkg-dev in the chroot"; }
in_chroot sh -c "cd /build && dpkg-source -x $(basename "$dsc") mirako-$version" >"$work/source.log" 2>&1 ||
  { cat "$work/source.log"; fail "dpkg-source -x"; }
in_chroot apt-get build-dep -y -q --no-install-recommends "/build/mirako-$version" >"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log"; fail "apt-get build-dep in the chroot"; }
grep -c '^Setting up ' "$work/apt.log" | xargs echo "Build-Depends: packages set up:"
in_chroot sh -c "cd /build/mirako-$version && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -b -us -uc" \
  >"$work/chroot-build.log" 2>&1 || { tail -60 "$work/chroot-build.log"; fail "the source package does not build in the chroot"; }
grep -E 'tests passed|tests failed|Total Test time|\*\*\*Skipped' "$work/chroot-build.log" | sed 's/^/chroot build: /' | tail -40
# Again, in another folder and some minutes later: the same bytes.
mkdir -p "$chroot_dir/build2"
cp "$dsc" "$top/dist/mirako_$version.orig.tar.gz" "$top/dist/mirako_$debversion.debian.tar.xz" "$chroot_dir/build2/"
in_chroot sh -c "cd /build2 && dpkg-source -x $(basename "$dsc") again && cd again &&
  DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -b -us -uc" >"$work/chroot-build2.log" 2>&1 ||
  { tail -60 "$work/chroot-build2.log"; fail "the second build in the chroot failed"; }
first=$chroot_dir/build/$(basename "$deb")
cmp "$first" "$chroot_dir/build2/$(basename "$deb")" ||
  fail "two builds of the source package in the chroot, in /build and /build2, differ"
echo "$(basename "$deb"): built twice in the chroot, in two folders at two times: the same $(stat -c %s "$first") bytes"
if cmp -s "$deb" "$first"; then
  echo "$(basename "$deb"): and the same bytes as dist/'s, built on this machine"
else
  # Built with other versions of the build's packages here: which, and what differs.
  mkdir -p "$work/cmp"
  dpkg-deb -R "$deb" "$work/cmp/dist"
  dpkg-deb -R "$first" "$work/cmp/chroot"
  diff -rq "$work/cmp/dist" "$work/cmp/chroot" | sed 's/^/  /' | head -10 || true
  in_chroot dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' | sort >"$work/chroot-pkgs"
  skew=$(dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' | sort | join - "$work/chroot-pkgs" |
    awk '$2 != $3 { print $1 " " $2 " (chroot " $3 ")" }')
  [ -n "$skew" ] || fail "the package built in the chroot differs from dist/'s, with the same packages installed"
  echo "dist/$(basename "$deb") differs from the chroot's: this machine builds with other versions of" \
    "$(wc -l <<<"$skew") packages, among them: $(grep -E '^(libc6-dev|gcc-12|g\+\+-12|binutils|libstdc\+\+-12-dev|libsdl2-dev|cmake|debhelper|dpkg-dev)' <<<"$skew" | tr '\n' ';')"
fi
rm -rf "$chroot_dir/build2"
rm -rf "$chroot_dir/build"
echo "check-dist: every check passed"
