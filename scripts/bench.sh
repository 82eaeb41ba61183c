#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Every benchmark side by side, as figures worth comparing: a Release build of its own
# (build-bench), one CPU (taskset, when the machine lets us pin), each benchmark repeated and
# reported as mean, median and spread. It runs in a scratch folder, so nothing lands in the
# checkout. Extra arguments go to the benchmark program (e.g. --benchmark_filter=Pcx).
#   BENCH_REPETITIONS  repetitions per benchmark (default 9)
#   BENCH_CPU          the CPU to pin to (default: the last one this process may use)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRAKO_TESTS=OFF >/dev/null
# Everything: some benchmarks run the programs as whole processes.
cmake --build "$build" -j "$(nproc)"

pin=()
if command -v taskset >/dev/null 2>&1; then
  cpu=${BENCH_CPU:-$(taskset -cp $$ | sed 's/.*: *//' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')}
  if taskset -c "$cpu" true 2>/dev/null; then
    pin=(taskset -c "$cpu")
    echo "pinned to CPU $cpu"
  fi
fi
[ ${#pin[@]} -gt 0 ] || echo "not pinned: taskset is missing or may not be used here"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"${pin[@]}" "$build/bench/mirako-bench" \
  --benchmark_repetitions="${BENCH_REPETITIONS:-9}" --benchmark_report_aggregates_only=true "$@"
