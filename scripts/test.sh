#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The whole test suite: a normal build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and short fuzz runs of the file readers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Windows: cross build, tests under wine, the window under Xvfb"
scripts/test-windows.sh build

echo "== build and test under ASan + UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRAKO_SANITIZE=ON -DMIRAKO_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== short fuzz runs"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRAKO_FUZZ=ON -DMIRAKO_BENCH=OFF -DMIRAKO_TESTS=OFF -DMIRAKO_SDL=OFF
cmake --build build-fuzz -j "$jobs"
scripts/fuzz-short.sh build-fuzz

echo "== the web page in headless Chromium and Firefox"
scripts/test-web.sh build
