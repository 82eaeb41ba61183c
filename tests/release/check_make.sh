#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Plain `make` installs nothing: run in a copy of the Makefile with apt-get, sudo and dpkg-query
# replaced by stand-ins that note every call, it must end well, call none of them and list the
# targets; and its dry run must not reach the set-up script.
#   check_make.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
for tool in apt-get apt sudo dpkg-query; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
cp "$src/Makefile" "$work/"
cp -r "$src/scripts" "$work/"
out=$(cd "$work" && PATH="$work/bin:$PATH" make 2>&1) || { echo "make failed:"; echo "$out"; exit 1; }
[ ! -e "$work/calls" ] || { echo "make called:"; cat "$work/calls"; exit 1; }
grep -q 'make run' <<<"$out" || { echo "make printed no targets:"; echo "$out"; exit 1; }
dry=$(cd "$work" && make -n 2>&1)
if grep -q 'deps\.sh' <<<"$dry"; then echo "make would run:"; echo "$dry"; exit 1; fi
echo "make: lists the targets, installs nothing"
