#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# A program's --help and --version print and exit 0, starting nothing: SDL's dummy driver is named
# (a game that started would open its window there and wait at the title until the timeout), and
# the home folder is a fresh one (a launcher that went on would make its picture folder there).
#   check_cli.sh PROGRAM VERSION
set -uo pipefail
prog=$1 version=$2
name=$(basename "$prog")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for opt in --help --version; do
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$work/home" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 10 "$prog" "$opt" >"$work/out" 2>"$work/err")
  rc=$?
  out=$(cat "$work/out")
  problem=
  if [ $rc -ne 0 ]; then problem="exit status $rc"
  elif [ -e "$work/home" ]; then problem="it made $work/home"
  elif grep -q 'grafikkort\|Tack f' "$work/out"; then problem="the game started"
  elif [ $opt = --version ] && ! grep -qw -- "$version" <<<"$out"; then problem="no version $version"
  elif [ $opt = --help ] && ! grep -q -- "$name" <<<"$out"; then problem="the usage does not name $name"
  fi
  if [ -n "$problem" ]; then
    echo "$name $opt: $problem; standard output:"; cat "$work/out"; echo "standard error:"; cat "$work/err"
    fail=1
  else
    echo "$name $opt: $(head -1 "$work/out")"
  fi
  rm -rf "$work/home"
done
exit $fail
