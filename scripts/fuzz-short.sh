#!/usr/bin/env bash
# Runs every fuzz target briefly on its seed corpus; any finding fails the run.
set -euo pipefail
dir=${1:-build-fuzz}
secs=${FUZZ_SECONDS:-20}
shopt -s nullglob
ran=0
for f in "$dir"/fuzz/fuzz-*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  seeds="$dir/fuzz/$name.seeds"
  work=$(mktemp -d)
  echo "fuzzing $name for ${secs}s"
  "$f" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work" ${seeds:+$( [ -d "$seeds" ] && echo "$seeds")} 2>&1 | tail -n 12
  rm -rf "$work"
  ran=$((ran + 1))
done
echo "fuzz targets run: $ran"
