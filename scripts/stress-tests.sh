#!/usr/bin/env bash
# Runs the tests the way a busy machine does: beside N busy loops, either the whole suite (ctest -j N,
# inside scripts/test-env.sh) or N copies of one test executable at once, each in a test environment of
# its own. Every round must pass; a test that fails here waits on time where it should wait on a condition.
#
#   scripts/stress-tests.sh N                          the suite, ctest -j N
#   scripts/stress-tests.sh N EXECUTABLE [ARGS...]     N copies of e.g. build/tests/core_network_tests
#
# Knobs (environment): STRESS_ROUNDS=3 rounds in a row; BUILD=build the build folder for the suite;
# STRESS_LOGS=folder to keep the logs in (default: a temp folder, kept when something fails).
set -uo pipefail

if [ $# -lt 1 ] || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 N [EXECUTABLE [ARGS...]]" >&2
    exit 2
fi
n=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${STRESS_ROUNDS:-3}
build=${BUILD:-$root/build}
logs=${STRESS_LOGS:-$(mktemp -d /tmp/quorterm-stress.XXXXXX)}
mkdir -p "$logs"

busy=()
stop_busy() {
    for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${busy[@]}"; do wait "$p" 2>/dev/null || true; done
    busy=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$n"); do
    bash -c 'while :; do :; done' &
    busy+=($!)
done

echo "stress: $n busy loops; $( [ $# -gt 0 ] && echo "$n copies of $*" || echo "the suite at ctest -j $n"); $rounds round(s); logs in $logs"
failures=0
for round in $(seq "$rounds"); do
    began=$(date +%s)
    if [ $# -eq 0 ]; then
        log=$logs/round$round.log
        "$root/scripts/test-env.sh" ctest --test-dir "$build" --output-on-failure -j "$n" >"$log" 2>&1
        rc=$?
        summary=$(grep -E '[0-9]+% tests passed' "$log" | tail -n1)
        echo "round $round: exit status $rc, $((($(date +%s) - began))) s, load $(cut -d' ' -f1-3 /proc/loadavg): ${summary:-no summary}"
        if [ "$rc" != 0 ]; then
            failures=$((failures + 1))
            sed -n '/tests failed out of/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed 's/^/    /'
            grep -h '^\[  FAILED  \]' "$log" | sort -u | sed 's/^/    /'
        fi
    else
        copies=()
        for copy in $(seq "$n"); do
            timeout -k 10 1800 "$root/scripts/test-env.sh" "$@" >"$logs/round$round.copy$copy.log" 2>&1 &
            copies+=($!)
        done
        bad=0
        for copy in $(seq "$n"); do
            wait "${copies[$((copy - 1))]}" || bad=$((bad + 1))
        done
        echo "round $round: $bad of $n copies failed, $((($(date +%s) - began))) s, load $(cut -d' ' -f1-3 /proc/loadavg)"
        if [ "$bad" != 0 ]; then
            failures=$((failures + 1))
            grep -h '^\[  FAILED  \]' "$logs"/round$round.copy*.log | grep -v 'listed below' | sort | uniq -c |
                sed 's/^/    /'
        fi
    fi
done

if [ "$failures" != 0 ]; then
    echo "stress: $failures of $rounds round(s) failed; logs in $logs"
    exit 1
fi
[ -z "${STRESS_LOGS:-}" ] && rm -rf "$logs"
echo "stress: every round passed"
