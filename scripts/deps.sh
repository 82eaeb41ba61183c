#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the bundled-picture tools need.
# As root it runs apt-get; otherwise it prints the one line to run.
set -euo pipefail
pkgs=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libjpeg62-turbo-dev libpng-dev
  console-setup-linux hershey-fonts-data
  clang libclang-rt-14-dev
  netpbm imagemagick ghostscript
  xvfb xauth
  xdotool x11-utils
  emscripten nodejs npm chromium firefox-esr python3
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
