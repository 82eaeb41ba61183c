#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# A file name with an escape sequence, a newline and a byte that is not UTF-8, given to mirako,
# mirako-script and mirako-convert: each line about it stays one line, with those shown escaped,
# never sent raw.
#   tests/programs/check-names.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
name=$'in/a\e[31m\nb\xe5.pcx'
shown='in/a\x1B[31m\x0Ab\xE5.pcx'
mkdir "$work/in"
programs=("$build/mirako" "$build/mirako-script")
[ -x "$build/tools/convert/mirako-convert" ] && programs+=("$build/tools/convert/mirako-convert")
for p in "${programs[@]}"; do
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$p" "$name" >"$work/out" 2>&1)
  line=$(grep -aF "$shown" "$work/out")
  if LC_ALL=C grep -q $'\e' "$work/out" || [ "$(grep -acF "$shown" "$work/out")" != 1 ] ||
    LC_ALL=C grep -q $'\xe5' "$work/out"; then
    echo "FAIL: $(basename "$p"): the name was not shown escaped on one line: $(cat -v "$work/out")" >&2
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] || exit 1
echo "names in the programs' lines: escaped"
