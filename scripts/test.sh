#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The whole test suite: a normal build, the Windows build under wine, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, short fuzz runs of the file readers, and the
# web page in headless browsers. Every stage runs even when one before it failed; the end is one
# summary of each stage's result and time, and the exit status is 1 if any stage failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

names=()
results=()
times=()
failed=0
start_all=$SECONDS
stage() {
  local name=$1 start=$SECONDS result=passed rc
  shift
  echo "== $name"
  # Not in a condition: there errexit would be off inside the subshell too.
  (set -e; "$@")
  rc=$?
  if [ $rc -ne 0 ]; then
    result="FAILED($rc)"
    failed=1
  fi
  names+=("$name")
  results+=("$result")
  times+=($((SECONDS - start)))
}
duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

native() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j "$jobs"
  ctest --test-dir build --output-on-failure -j "$jobs"
}
sanitized() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRAKO_SANITIZE=ON -DMIRAKO_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
}
fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIRAKO_FUZZ=ON -DMIRAKO_BENCH=OFF -DMIRAKO_TESTS=OFF -DMIRAKO_SDL=OFF
  cmake --build build-fuzz -j "$jobs"
  scripts/fuzz-short.sh build-fuzz
}

stage "build and test" native
stage "Windows: cross build, tests under wine, the window under Xvfb" scripts/test-windows.sh build
stage "build and test under ASan + UBSan" sanitized
stage "short fuzz runs" fuzz
stage "the web page in headless Chromium and Firefox" scripts/test-web.sh build

echo
echo "== summary"
for i in "${!names[@]}"; do
  printf '%-11s %8s  %s\n' "${results[$i]}" "$(duration "${times[$i]}")" "${names[$i]}"
done
printf '%-11s %8s  %s\n' "$([ $failed -eq 0 ] && echo passed || echo FAILED)" \
  "$(duration $((SECONDS - start_all)))" "total"
exit $failed
