#!/usr/bin/env bash
# Runs the benchmarks that were built, each on its own: one that fails is reported and the others still
# run. The whole run fails only when one of QuorTerm's own measures does; a peer terminal that is missing
# or does not start is reported and skipped inside bench/e2e.sh.   Usage: scripts/bench.sh BUILD_DIR
set -uo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
failed=()

stage() { # name, command...
    local name=$1 rc=0
    shift
    echo
    echo "== $name"
    "$@" || rc=$?
    if [ "$rc" != 0 ]; then
        echo "bench: $name failed (exit status $rc)" >&2
        failed+=("$name")
    fi
}

# The engine beside libvterm: the benchmark's own report, then one table of the two side by side.
engine() {
    local json
    json=$(mktemp /tmp/quorterm-vt-throughput.XXXXXX.json)
    "$build/bench/vt_throughput" --benchmark_counters_tabular=true --benchmark_out="$json" \
        --benchmark_out_format=json || { rm -f "$json"; return 1; }
    echo
    python3 "$root/bench/engine_table.py" "$json"
    local rc=$?
    rm -f "$json"
    return $rc
}

if [ -x "$build/bench/vt_throughput" ]; then
    stage "engine throughput (vt_throughput)" engine
else
    echo "bench: $build/bench/vt_throughput is not built (it needs libbenchmark-dev: make deps)" >&2
    failed+=("vt_throughput not built")
fi
for exe in redactor_bench band_analyzer_bench; do
    [ -x "$build/bench/$exe" ] && stage "$exe" "$build/bench/$exe"
done
if [ -x "$build/bench/term_view_bench" ]; then
    stage "end to end (bench/e2e.sh)" "$root/bench/e2e.sh" "$build"
fi
# The window's thread under floods of odd bytes, beside the idle window in the same minutes.
if [ -x "$build/quorterm" ]; then
    stage "window stalls (bench/window_stall.py)" python3 "$root/bench/window_stall.py" "$build" \
        text binary wide combining controls
fi

echo
if [ ${#failed[@]} -gt 0 ]; then
    echo "bench: failed: ${failed[*]}" >&2
    exit 1
fi
echo "bench: all done"
