#!/usr/bin/env bash
# Runs the benchmarks that were built.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -x "$build/bench/vt_throughput" ]; then
    "$build/bench/vt_throughput" --benchmark_counters_tabular=true
fi
if [ -x "$build/bench/redactor_bench" ]; then
    "$build/bench/redactor_bench"
fi
if [ -x "$build/bench/band_analyzer_bench" ]; then
    "$build/bench/band_analyzer_bench"
fi
if [ -x "$root/bench/e2e.sh" ] && [ -x "$build/bench/term_view_bench" ]; then
    "$root/bench/e2e.sh" "$build"
fi
