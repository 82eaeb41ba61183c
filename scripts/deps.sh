#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Installs the Debian packages the build, the tests and the bundled-picture tools need.
# As root it runs apt-get; otherwise it prints the one line to run.
#   scripts/deps.sh          everything (make test, make dist)
#   scripts/deps.sh play     only what building and playing the game and its converter need (make run)
#   scripts/deps.sh deb-src  print the deb-src entries it would add, and add nothing
#   scripts/deps.sh entries TYPE lines|stanzas
#                            this release's entries of the machine as TYPE (deb, deb-src), the
#                            one-line ones or the deb822 ones (the package check's chroot takes
#                            them)
set -euo pipefail
# Playing: the compiler, SDL2, the font sources the build turns into the game's fonts, and the
# image libraries mirako-convert links.
play_pkgs=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev
  console-setup-linux hershey-fonts-data
  libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev libwebp-dev
  librsvg2-bin  # the icons, drawn from the SVG
)
# Everything else: tests, benchmarks, tools, the web and Windows builds, packaging.
pkgs=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-image-dev  # the picture benchmarks' comparison
  clang libclang-rt-14-dev
  netpbm imagemagick ghostscript
  xvfb xauth
  xdotool x11-utils
  emscripten nodejs chromium firefox-esr python3
  g++-mingw-w64-x86-64-posix wine wine64 nasm nsis libz-mingw-w64-dev
  dpkg-dev debhelper devscripts lintian appstream python3-debian debootstrap zip unzip
  librsvg2-bin hyperfine
)
# npm comes with some builds of nodejs; Debian's own is a package of its own.
command -v npm >/dev/null || pkgs+=(npm)

# The Windows build takes SDL2 from Debian's source package: apt-get source needs deb-src. The
# entries are the machine's own deb entries for this release (its mirror or proxy included),
# each copied with the type deb-src: one-line entries into a .list file, deb822 stanzas into a
# .sources file. Entries of other suites (third-party repositories) are left out.
apt_dir=${MIRAKO_APT_DIR:-/etc/apt}
codename=${MIRAKO_CODENAME:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
src_name=mirako-deb-src
one_line_files() {
  [ -f "$apt_dir/sources.list" ] && echo "$apt_dir/sources.list"
  for f in "$apt_dir"/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$(basename "$f")" != "$src_name.list" ] && echo "$f"
  done
  return 0
}
deb822_files() {
  for f in "$apt_dir"/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$(basename "$f")" != "$src_name.sources" ] && echo "$f"
  done
  return 0
}
# deb [options] URI SUITE COMPONENT... -> the same line as TYPE, for this release's suites.
release_lines() {
  local f type=$1
  one_line_files | while read -r f; do
    awk -v codename="$codename" -v type="$type" '
      { sub(/#.*/, "") }
      $1 == "deb" {
        i = 2
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        suite = $(i + 1)
        if (suite == codename || index(suite, codename "-") == 1) { $1 = type; print }
      }' "$f"
  done
}
# Stanzas whose Types include deb, with their suites cut to this release's, as TYPE.
release_stanzas() {
  local f type=$1
  deb822_files | while read -r f; do
    awk -v codename="$codename" -v type="$type" '
      function flush(   n, k, s, out) {
        if (has_deb && enabled && suites != "") {
          n = split(suites, s, /[ \t\n]+/)
          out = ""
          for (k = 1; k <= n; k++)
            if (s[k] == codename || index(s[k], codename "-") == 1) out = out " " s[k]
          if (out != "") {
            printf "%sTypes: %s\n", sep, type
            printf "Suites:%s\n", out
            printf "%s", rest
            sep = "\n"
          }
        }
        has_deb = 0; enabled = 1; suites = ""; rest = ""; field = ""
      }
      BEGIN { enabled = 1; sep = "" }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ {
        if (field == "suites") suites = suites " " $0
        else if (field != "types") rest = rest $0 "\n"
        next
      }
      {
        name = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
        field = name
        if (name == "types") { if (value ~ /(^|[ \t])deb([ \t]|$)/) has_deb = 1 }
        else if (name == "suites") { suites = value; sub(/^[ \t]+/, "", suites); sub(/[ \t]+$/, "", suites) }
        else if (name == "enabled") { if (value ~ /no/) enabled = 0 }
        else rest = rest $0 "\n"
      }
      END { flush() }' "$f"
  done
}
if [ "${1:-}" = deb-src ]; then
  echo "# $apt_dir/sources.list.d/$src_name.list"
  release_lines deb-src
  echo "# $apt_dir/sources.list.d/$src_name.sources"
  release_stanzas deb-src
  exit 0
fi
if [ "${1:-}" = entries ]; then
  case "${3:-}" in
    lines) release_lines "$2" ;;
    stanzas) release_stanzas "$2" ;;
    *) echo "usage: $0 entries TYPE lines|stanzas" >&2; exit 2 ;;
  esac
  exit 0
fi

play=0
if [ "${1:-}" = play ]; then
  play=1
  pkgs=()
fi
pkgs=("${play_pkgs[@]}" "${pkgs[@]}")
need_src=0
if [ $play -eq 0 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' "$apt_dir/sources.list" "$apt_dir/sources.list.d/"; then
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
    lines=$(release_lines deb-src)
    stanzas=$(release_stanzas deb-src)
    [ -n "$lines$stanzas" ] || { echo "deps: no deb entry for $codename to copy as deb-src" >&2; exit 1; }
    [ -z "$lines" ] || printf '%s\n' "$lines" >"$apt_dir/sources.list.d/$src_name.list"
    [ -z "$stanzas" ] || printf '%s\n' "$stanzas" >"$apt_dir/sources.list.d/$src_name.sources"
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
