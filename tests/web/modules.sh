#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# puppeteer-core for the browser tests, installed once per machine for each lockfile, outside the
# tree; it drives the system's browsers and downloads none. Prints the folder to give NODE_PATH
# (its node_modules).
set -euo pipefail
cd "$(dirname "$0")/../.."
cache=${XDG_CACHE_HOME:-$HOME/.cache}/mirako
key=$(cat tests/web/package.json tests/web/package-lock.json | sha256sum | cut -c1-16)
modules=$cache/npm-$key
if [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  rm -rf "$modules.tmp"
  mkdir -p "$modules.tmp"
  cp tests/web/package.json tests/web/package-lock.json "$modules.tmp/"
  (cd "$modules.tmp" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) >&2
  rm -rf "$modules"
  mv "$modules.tmp" "$modules"
fi
echo "$modules"
