#!/usr/bin/env bash
# Builds tests with AddressSanitizer and UndefinedBehaviorSanitizer (Debug, in build-asan/) and runs them
# inside scripts/test-env.sh.
#
#   scripts/sanitize.sh                        every test executable (`make sanitize`)
#   scripts/sanitize.sh vt_tests core_chat_tests ...
#                                              only these executables, and only what they link is built
#
# Knobs (environment): JOBS (default: the number of cores), BUILD_ASAN (default: build-asan).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_ASAN:-build-asan}
jobs=${JOBS:-$(nproc)}
# As the Makefile does: a fresh clone in another folder reuses the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORTERM_BUILD_BENCH=OFF \
    -DQUORTERM_SANITIZE=address,undefined >/dev/null
# Leaks are not checked: Qt's and the libraries' own process-lifetime allocations would drown ours.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
if [ $# -eq 0 ]; then
    cmake --build "$build" -j "$jobs"
    exec scripts/test-env.sh ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
cmake --build "$build" -j "$jobs" --target "$@"
# CTest labels every group with its executable's name.
labels="^($(IFS='|'; echo "$*"))\$"
exec scripts/test-env.sh ctest --test-dir "$build" --label-regex "$labels" --output-on-failure -j "$jobs"
