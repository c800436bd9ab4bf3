#!/usr/bin/env bash
# Builds the benchmarks in Release and prints each one's ratio to its bare baseline and its growth.
# Usage: scripts/bench.sh [NAME-REGEX]   (a Google Benchmark filter, passed to every program)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_BENCH_BUILD_DIR:-$root/build/bench}
filter=${1:-.}

bash "$root/scripts/install-deps.sh" bench
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" >/dev/null

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for program in "$build"/bin/bench_*; do
  [ -x "$program" ] || continue
  # A program with nothing matching the filter would write an empty report.
  [ -n "$(QT_QPA_PLATFORM=offscreen "$program" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null)" ] || continue
  QT_QPA_PLATFORM=offscreen "$program" --benchmark_filter="$filter" \
    --benchmark_out="$results/$(basename "$program").json" --benchmark_out_format=json >/dev/null
done
python3 "$root/scripts/bench_report.py" "$results"/*.json
