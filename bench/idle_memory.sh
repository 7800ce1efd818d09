#!/usr/bin/env bash
# QuorTerm's idle CPU and memory, read from /proc while term_view_bench runs.
#
#   bench/idle_memory.sh BUILD_DIR
#
# Idle: one view (120x40) running an interactive quiet shell; after start-up settles, utime+stime
# over IDLE_SECONDS (default 10), without and with keyboard focus (a focused view blinks its
# cursor). Voluntary context switches per second show what still wakes the process up.
# Memory: VmRSS (and Pss) of one view whose 10,000 lines of scrollback are full, minus that of a bare
# QApplication process of the same binary (--empty).
# Uses $DISPLAY when set, else starts its own Xvfb.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
. "$(dirname "$0")/display.sh"
bench_own_bus "$@"
build=$(cd "$1" && pwd)
bench=$build/bench/term_view_bench
idleSeconds=${IDLE_SECONDS:-10}
settleSeconds=2
[ -x "$bench" ] || { echo "idle_memory: $bench is not built" >&2; exit 1; }

work=$(mktemp -d /tmp/quorterm-idle.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bench_own_display "$work" idle_memory
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Waits until the program's output has a line matching $2, up to 120 s (a loaded machine starts slowly).
wait_for() { # file, pattern
    for _ in $(seq 2400); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "idle_memory: no \"$2\" from term_view_bench:" >&2
    cat "$1" >&2
    return 1
}

ticks() { # pid: utime + stime, in clock ticks (fields 14 and 15; the name in field 2 may hold spaces)
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
wakeups() { # pid: voluntary context switches of all its threads
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}
thread_wakeups() { # pid: "name switches" per thread
    for t in /proc/"$1"/task/*; do
        printf '%s %s\n' "$(cat "$t/comm")" "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")"
    done
}

hz=$(getconf CLK_TCK)
shell="sh"
command -v zsh >/dev/null && shell="zsh -f"

idle() { # label, extra options
    local out=$work/idle.$1 pid t0 t1 n0 n1 w0 w1
    # shellcheck disable=SC2086 # $2 and $shell are word lists
    "$bench" --quit-after $((settleSeconds + idleSeconds + 130)) $2 -- $shell -i >"$out" 2>&1 &
    pid=$!
    pids+=("$pid")
    wait_for "$out" "first frame"
    if [ -n "$2" ]; then wait_for "$out" "focus in"; fi
    sleep "$settleSeconds"
    thread_wakeups "$pid" >"$out.threads0"
    t0=$(ticks "$pid") n0=$(runtime_ns "$pid") w0=$(wakeups "$pid")
    sleep "$idleSeconds"
    t1=$(ticks "$pid") n1=$(runtime_ns "$pid") w1=$(wakeups "$pid")
    thread_wakeups "$pid" >"$out.threads1"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v t="$((t1 - t0))" -v hz="$hz" -v n="$((n1 - n0))" -v w="$((w1 - w0))" -v s="$idleSeconds" \
        -v label="$1" 'BEGIN {
        printf "| %s | %.2f %% | %.3f %% | %.1f |\n", label, 100 * t / hz / s,
            100 * n / 1e9 / s, w / s }'
    paste -d' ' "$out.threads0" "$out.threads1" | awk -v s="$idleSeconds" -v label="$1" \
        '$4 - $2 > 0 { printf "- %s, thread `%s`: %.1f wake-ups/s\n", label, $1, ($4 - $2) / s }' >>"$work/wakers"
}

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
pss_kib() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup"; }

memory() { # label, command...
    local out=$work/mem.$1 pid
    shift
    "$bench" --quit-after 180 "$@" >"$out" 2>&1 &
    pid=$!
    pids+=("$pid")
    if [ "$1" = --empty ]; then wait_for "$out" "ready"; else wait_for "$out" "settled"; fi
    sleep 1
    echo "$(rss_kib "$pid") $(pss_kib "$pid") $(sed -n 's/.*settled, \([0-9]*\) scrollback.*/\1/p' "$out")"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$out"
}

echo "Idle CPU: term_view_bench running \`$shell -i\`, ${idleSeconds} s after ${settleSeconds} s of settling"
echo
echo "| state | CPU (utime+stime) | CPU (schedstat) | wake-ups/s |"
echo "|---|---:|---:|---:|"
idle unfocused ""
idle focused "--focus"
if [ -s "$work/wakers" ]; then
    echo
    echo "Threads that woke up while idle:"
    cat "$work/wakers"
fi

lines=$work/lines100.txt
awk 'BEGIN { for (i = 1; i <= 20000; ++i) printf "%06d %s\n", i, substr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 93) }' >"$lines"
read -r baseRss basePss _ < <(memory empty --empty)
echo
echo "Memory: one view with full scrollback minus a bare QApplication (--empty: VmRSS $((baseRss / 1024)) MiB)"
echo
echo "| content | scrollback lines | VmRSS − empty (MiB) | Pss − empty (MiB) |"
echo "|---|---:|---:|---:|"
for load in "seq 1 20000" "20,000 lines of 100 characters"; do
    if [ "$load" = "seq 1 20000" ]; then
        read -r rss pss sb < <(memory seq -- seq 1 20000)
    else
        read -r rss pss sb < <(memory lines -- cat "$lines")
    fi
    awk -v l="$load" -v sb="$sb" -v r="$((rss - baseRss))" -v p="$((pss - basePss))" \
        'BEGIN { printf "| %s | %s | %.1f | %.1f |\n", l, sb, r / 1024, p / 1024 }'
done
