#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Prints the date every release file carries, in seconds since 1970: SOURCE_DATE_EPOCH when it
# is set, else the last commit's date, from git or, in the source tarball, from
# packaging/commit-date (which git archive fills in). The same commit gives the same files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "$SOURCE_DATE_EPOCH"
elif git -C "$top" rev-parse --show-toplevel 2>/dev/null | grep -qxF "$top"; then
  git -C "$top" log -1 --format=%ct
elif grep -qxE '[0-9]+' "$top/packaging/commit-date" 2>/dev/null; then
  cat "$top/packaging/commit-date"
else
  echo "commit-date: neither a git checkout nor a source tarball: set SOURCE_DATE_EPOCH" >&2
  exit 1
fi
