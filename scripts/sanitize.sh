#!/usr/bin/env bash
# Builds tests with AddressSanitizer and UndefinedBehaviorSanitizer (Debug, in build-asan/) and runs them
# inside scripts/test-env.sh; with SANITIZE=thread, with ThreadSanitizer instead (Debug, in build-tsan/).
#
#   scripts/sanitize.sh                        every test executable (`make sanitize`)
#   scripts/sanitize.sh vt_tests core_chat_tests ...
#                                              only these executables, and only what they link is built
#   SANITIZE=thread TESTS='^vt_tests.PtyChild' scripts/sanitize.sh vt_tests
#                                              ThreadSanitizer, only the test groups whose names match
#                                              (`make sanitize-threads`: the pty, its replies, the pump
#                                              and the clipboard reader and owner)
#
# Knobs (environment): JOBS (default: the number of cores), SANITIZE (address,undefined or thread),
# BUILD_ASAN (default: build-asan, or build-tsan for thread), TESTS (a regular expression for ctest -R).
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=${SANITIZE:-address,undefined}
if [ "$sanitize" = thread ]; then
    build=${BUILD_ASAN:-build-tsan}
else
    build=${BUILD_ASAN:-build-asan}
fi
jobs=${JOBS:-$(nproc)}
tests=()
if [ -n "${TESTS:-}" ]; then
    tests=(-R "$TESTS")
fi
# As the Makefile does: a fresh clone in another folder reuses the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORTERM_BUILD_BENCH=OFF \
    -DQUORTERM_SANITIZE="$sanitize" >/dev/null
# Leaks are not checked: Qt's and the libraries' own process-lifetime allocations would drown ours.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
# Qt is not built with ThreadSanitizer, so its own locks are invisible to it: what it reports inside Qt
# alone is left out (scripts/tsan.supp, and the libraries' own calls into the sanitizer's interceptors);
# a race in our code fails the run. A test's helper programs (xclip) start from a fork of the threaded
# test, before their exec.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 die_after_fork=0 suppressions=$PWD/scripts/tsan.supp"
if [ $# -eq 0 ]; then
    cmake --build "$build" -j "$jobs"
    exec scripts/test-env.sh ctest --test-dir "$build" --output-on-failure -j "$jobs" "${tests[@]}"
fi
cmake --build "$build" -j "$jobs" --target "$@"
# CTest labels every group with its executable's name.
labels="^($(IFS='|'; echo "$*"))\$"
exec scripts/test-env.sh ctest --test-dir "$build" --label-regex "$labels" --output-on-failure -j "$jobs" \
    "${tests[@]}"
