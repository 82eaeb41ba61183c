#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Runs every fuzz target briefly on its seed corpus (<build>/fuzz/fuzz-<name>.seeds); any
# finding fails the run, after every target has had its turn.
set -uo pipefail
dir=${1:-build-fuzz}
secs=${FUZZ_SECONDS:-20}
shopt -s nullglob
ran=0
failed=()
for f in "$dir"/fuzz/fuzz-*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  seeds="$dir/fuzz/$name.seeds"
  args=()
  # Further flags of the target (one or more words), e.g. -max_len for inputs past a size limit.
  if [ -f "$dir/fuzz/$name.options" ]; then
    read -r -a flags <"$dir/fuzz/$name.options"
    args+=("${flags[@]}")
  fi
  if [ -d "$seeds" ]; then
    args+=("$seeds")
    echo "fuzzing $name for ${secs}s on $(ls "$seeds" | wc -l) seeds"
  else
    echo "fuzzing $name for ${secs}s (no seeds)"
  fi
  work=$(mktemp -d)
  log=$(mktemp)
  # The first folder takes the new inputs; the seeds are only read.
  if "$f" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/" "$work" "${args[@]}" >"$log" 2>&1; then
    tail -n 8 "$log"
  else
    tail -n 60 "$log"
    for a in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
      mkdir -p "$dir/fuzz/findings"
      cp "$a" "$dir/fuzz/findings/$name-$(basename "$a")"
      echo "finding kept: $dir/fuzz/findings/$name-$(basename "$a")"
    done
    failed+=("$name")
  fi
  rm -rf "$work" "$log"
  ran=$((ran + 1))
done
echo "fuzz targets run: $ran"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "findings in: ${failed[*]}"
  exit 1
fi
