#!/usr/bin/env bash
# Runs clang-tidy's fault-finding checks (.clang-tidy) over every source file of src/, in parallel, with
# the build folder's compile commands; fails on any finding.
#
#   scripts/clang-tidy.sh [BUILD_DIR]        (default: build; it must have been built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "clang-tidy: $build/compile_commands.json is missing; build first (make build)" >&2
    exit 2
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
if [ -z "$tidy" ] || [ -z "$runner" ]; then
    echo "clang-tidy: clang-tidy is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Only our sources; generated moc files and tests are left out.
"$runner" -clang-tidy-binary "$tidy" -p "$build" -quiet -j "${JOBS:-$(nproc)}" "$PWD/src/.*\.cpp\$" 2>&1 |
    sed 's/\x1b\[[0-9;]*m//g' >"$log" || true
if grep -qE '(warning|error): ' "$log"; then
    grep -E '(warning|error): ' "$log" | sort -u
    echo "clang-tidy: $(grep -cE '(warning|error): ' "$log" | tr -d ' ') findings (above)" >&2
    exit 1
fi
echo "clang-tidy: clean"
