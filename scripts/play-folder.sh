#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Seeds a folder with the bundled pictures, keeping any MIRAKO.SAV already there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-play}
mkdir -p "$dir"
for f in "$top"/pictures/*.PCX "$top"/pictures/*.SCR; do
  [ -e "$f" ] || continue
  [ -e "$dir/$(basename "$f")" ] || cp "$f" "$dir/"
done
