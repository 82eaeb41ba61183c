#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# --help and --version of every program: the usage or the version on standard output, status 0,
# nothing else done (no window: no display is given, so one tried would print the refusal).
#   tests/programs/check-help.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(mirako VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
failures=0
programs=("$build/mirako" "$build/mirako-script")
[ -x "$build/tools/convert/mirako-convert" ] && programs+=("$build/tools/convert/mirako-convert")
for p in "${programs[@]}"; do
  name=$(basename "$p")
  for opt in --help --version; do
    out=$(cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY "$p" "$opt" 2>"$work/err")
    status=$?
    case $opt in
    --help) want="usage: $name" ;;
    --version) want="$name $version" ;;
    esac
    if [ $status -ne 0 ] || [ "${out:0:${#want}}" != "$want" ] || [ -s "$work/err" ] ||
      [ -n "$(ls -A "$work/run")" ]; then
      echo "FAIL: $name $opt: status $status, out \"${out%%$'\n'*}\", err \"$(cat "$work/err")\"" >&2
      failures=$((failures + 1))
    fi
    rm -f "$work/err"
  done
done
[ $failures -eq 0 ] || exit 1
echo "check-help: --help and --version of ${#programs[@]} programs"
