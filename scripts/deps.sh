#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Installs the Debian packages the build, the tests and the bundled-picture tools need.
# As root it runs apt-get; otherwise it prints the one line to run.
#   scripts/deps.sh        everything (make test)
#   scripts/deps.sh play   only what building and playing the game needs (make run)
set -euo pipefail
# Playing: the compiler, SDL2 and the font sources the build turns into the game's fonts.
play_pkgs=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev
  console-setup-linux hershey-fonts-data
)
# Everything else: tests, benchmarks, tools, the web and Windows builds, packaging.
pkgs=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev libwebp-dev
  console-setup-linux hershey-fonts-data
  clang libclang-rt-14-dev
  netpbm imagemagick ghostscript
  xvfb xauth
  xdotool x11-utils
  emscripten nodejs chromium firefox-esr python3
  g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev
  lintian appstream zip
  librsvg2-bin hyperfine
)
# npm comes with some builds of nodejs; Debian's own is a package of its own.
command -v npm >/dev/null || pkgs+=(npm)
play=0
if [ "${1:-}" = play ]; then
  play=1
  pkgs=()
fi
pkgs=("${play_pkgs[@]}" "${pkgs[@]}")
# The Windows build takes SDL2 from Debian's source package: apt-get source needs deb-src.
src_list=/etc/apt/sources.list.d/mirako-deb-src.sources
need_src=0
if [ $play -eq 0 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  need_src=1
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if [ $need_src -eq 1 ]; then
    suites=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$suites" "$suites" >"$src_list"
  fi
  [ ${#missing[@]} -eq 0 ] || echo "== installing ${#missing[@]} Debian packages (a minute or two): ${missing[*]}"
  apt-get update -q
  [ ${#missing[@]} -eq 0 ] || apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  [ ${#missing[@]} -eq 0 ] || { echo "Missing packages. Run:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2; }
  [ $need_src -eq 0 ] || echo "The Windows build needs a deb-src entry for apt-get source (run this as root)." >&2
  exit 1
fi
