#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Builds the web page with Debian's emscripten into build-web/web/ (or the folder given).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build-web}
# Debian's emcc finds its bundled acorn only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S "$top" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMIRAKO_SDL=OFF -DMIRAKO_TESTS=OFF -DMIRAKO_BENCH=OFF >/dev/null
cmake --build "$out" -j "$(nproc)"
