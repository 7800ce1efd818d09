#!/usr/bin/env bash
# CI's fuzz check: builds every fuzz target with clang (the configuration of `make fuzz`) and runs each
# for a short time, as many at once as there are jobs, so the targets keep building and nothing easy to
# find is left open.
# Usage: scripts/fuzz-smoke.sh [seconds per target, default 30] [jobs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
jobs=${2:-$(nproc)}
cd "$root"
make --no-print-directory fuzz FUZZ_SECONDS="$seconds" JOBS="$jobs"
