# Sourced by the whole-program benchmarks: their own D-Bus session and, without $DISPLAY, their own Xvfb.

# Runs the calling script again inside a D-Bus session of its own when there is none, so that no program
# of the run autolaunches a bus that outlives it. Call as: bench_own_bus "$@"
# The bus starts none of the machine's services (tests/support/private-bus.conf).
bench_own_bus() {
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -z "${E2E_IN_DBUS:-}" ] && command -v dbus-run-session >/dev/null; then
        local bus_dir config rc=0
        bus_dir=$(mktemp -d /tmp/quorterm-bench-bus.XXXXXX)
        config=$("$(dirname "${BASH_SOURCE[0]}")/../scripts/bus-config.sh" "$bus_dir")
        # dbus-daemon's complaint about the fd limit, when not allowed to raise it, is noise here.
        E2E_IN_DBUS=1 dbus-run-session --config-file="$config" -- "$0" "$@" \
            2> >(grep -v 'Failed to set fd limit' >&2) || rc=$?
        rm -rf "$bus_dir"
        exit $rc
    fi
}

# Starts Xvfb in folder $1 unless $DISPLAY is set, adds its pid to the caller's `pids` and exports DISPLAY.
# $2 names the script in the failure message.
bench_own_display() { # work folder, name
    [ -n "${DISPLAY:-}" ] && return 0
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    pids+=($!)
    for _ in $(seq 200); do [ -s "$1/display" ] && break; sleep 0.05; done
    if ! [ -s "$1/display" ]; then
        echo "$2: Xvfb did not start" >&2
        cat "$1/xvfb.log" >&2
        exit 1
    fi
    DISPLAY=:$(head -n1 "$1/display")
    export DISPLAY
}

# Removes a run's temp folder without ever failing the run: what a peer terminal started (a cache
# writer, a helper on the bus) may still be writing there while it goes, so the removal is tried again
# and at worst reported.   remove_tree FOLDER NAME
remove_tree() {
    local _
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        rm -rf "$1" 2>/dev/null && return 0
        sleep 0.5
    done
    echo "$2: could not remove $1 (something a peer started still writes there)" >&2
    return 0
}

# The load average, for the report.
load() { cut -d' ' -f1-3 /proc/loadavg; }

# CPU time of all threads of a process, in ns (finer than the clock ticks of /proc/PID/stat).
runtime_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

# The first visible window of a process, or nothing (and a failure) after 30 s.
window_of() {
    local w
    for _ in $(seq 300); do
        w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1 || true)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

# CPU time (ns) and context switches (voluntary and involuntary) of all threads of a process over the next
# $2 seconds, printed as "NS SWITCHES". Threads are followed one by one, read five times a second, so a
# thread that exits meanwhile keeps what it did until its last reading (a difference of two sums over
# the threads present at each end would lose all it did, and can go below zero), and one that starts
# meanwhile counts from zero.
thread_totals() { # pid, seconds
    python3 - "$1" "$2" <<'PY'
import os, sys, time

pid, seconds = sys.argv[1], float(sys.argv[2])
tasks = f"/proc/{pid}/task"

def read():
    now = {}
    try:
        tids = os.listdir(tasks)
    except OSError:
        return now
    for tid in tids:
        try:
            with open(f"{tasks}/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            switches = 0
            with open(f"{tasks}/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        switches += int(line.split()[1])
            now[tid] = (ns, switches)
        except (OSError, ValueError, IndexError):
            pass  # gone between the listing and the reading
    return now

first = read()
last = dict(first)
end = time.monotonic() + seconds
while True:
    left = end - time.monotonic()
    if left <= 0:
        break
    time.sleep(min(0.2, left))
    last.update(read())
ns = sum(v[0] - first.get(t, (0, 0))[0] for t, v in last.items())
switches = sum(v[1] - first.get(t, (0, 0))[1] for t, v in last.items())
print(ns, switches)
PY
}
