#!/usr/bin/env bash
# The whole program as a user starts it (`quorterm -e COMMAND`), on an X display: time to first output,
# idle CPU of a focused window, key-to-screen latency, memory idle / per extra tab / after a flood, and throughput by the slope
# measure (the child times `cat F` x16 and x4; the difference is what 12 copies cost, start-up cancelled).
# Peers (xterm, alacritty, kitty) get the slope, idle and latency runs too when they are installed.
#
#   bench/app_e2e.sh BUILD_DIR
#
# Knobs (environment):
#   APP_MODES="classic gpu"  classic: the default on a machine whose OpenGL is software (Mesa llvmpipe);
#                            gpu: QUORTERM_ALLOW_SOFTWARE_GL=1, the GPU renderer with the glow; empty: no row
#   APP_IDLE_SECONDS=30      idle CPU window
#   APP_KEYS=30              keys for the latency
#   APP_TABS=4               extra tabs (Ctrl+Shift+T) for the per-tab memory; 50 for the many-tabs figure
#   APP_STARTS=5             starts for the time to first output (bench/first_output.py; median)
#   APP_KEEP=1               keep the work folder (logs) after the run
#   APP_FLOOD_MIB=512        output before the "after flood" memory
#   APP_SLOPE_MIB=4          size of F
#   APP_PEERS="xterm alacritty kitty"   (empty: none)
#   APP_DRAWER=open          closed: QuorTerm's widget drawer is closed (Ctrl+Shift+D) before the idle
#                            measure, so only the terminal and the chrome count, not the animated panels
# Uses $DISPLAY when set, else starts an Xvfb of its own for every row, so that no row sees what the last
# one left on screen. Every figure is printed with the load average. A peer that is missing or fails is
# reported in its row; the run fails only when a QuorTerm row does, and says which.
set -euo pipefail
# A step that fails unexpectedly says which, rather than ending the run in silence.
trap 'echo "app_e2e: line $LINENO failed (exit status $?): $BASH_COMMAND" >&2' ERR

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
. "$(dirname "$0")/display.sh"
bench_own_bus "$@"
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
exe=$build/quorterm
gen=$build/bench/gen_loads
modes=${APP_MODES-classic gpu} # set and empty: no QuorTerm row
idleSeconds=${APP_IDLE_SECONDS:-30}
keys=${APP_KEYS:-30}
tabs=${APP_TABS:-4}
starts=${APP_STARTS:-5}
floodMiB=${APP_FLOOD_MIB:-512}
slopeMiB=${APP_SLOPE_MIB:-4}
peers=${APP_PEERS-xterm alacritty kitty} # set and empty: no peer
drawer=${APP_DRAWER:-open}
for tool in "$exe" "$gen"; do [ -x "$tool" ] || { echo "app_e2e: $tool is not built" >&2; exit 1; }; done
command -v xdotool >/dev/null || { echo "app_e2e: needs xdotool" >&2; exit 1; }

work=$(mktemp -d /tmp/quorterm-app-e2e.XXXXXX)
pids=()
stop_all() { # [first index]: what was started from there on (the display stays for the next row)
    for p in "${pids[@]:${1:-0}}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]:${1:-0}}"; do wait "$p" 2>/dev/null || true; done
}
cleanup() {
    stop_all
    [ -n "${APP_KEEP:-}" ] || remove_tree "$work" app_e2e # a peer's teardown never fails the run
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ownDisplay=
[ -n "${DISPLAY:-}" ] || ownDisplay=1
bench_own_display "$work" app_e2e
rowDisplay= # the X server of the row being measured
rows=0
# A new X server for the next row when the run has its own: the last row's windows (a terminal slow to
# go, a child that keeps its window) cannot be on the screen the next row's first output is looked for on.
fresh_display() {
    [ -n "$ownDisplay" ] || return 0
    if [ -n "$rowDisplay" ]; then
        kill "$rowDisplay" 2>/dev/null || true
        wait "$rowDisplay" 2>/dev/null || true
    fi
    rows=$((rows + 1))
    mkdir -p "$work/display.$rows"
    local before=${#pids[@]}
    unset DISPLAY
    bench_own_display "$work/display.$rows" app_e2e
    rowDisplay=${pids[$before]}
}

rss_mib() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
wait_file() { # file, seconds
    for _ in $(seq $(($2 * 20))); do [ -e "$1" ] && return 0; sleep 0.05; done
    return 1
}

"$gen" "$work" ascii="$slopeMiB" >/dev/null
mv "$work/ascii.txt" "$work/slope.txt"
awk -v n="$floodMiB" 'BEGIN { line = "flood 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 abcdefghijklmnop"
    for (i = 0; i < n * 1048576 / 101; ++i) print line }' >"$work/flood.txt"

# A fresh home for each program (and each QuorTerm mode): its own settings, its own single-instance channel.
fresh_home() {
    local home=$work/home.$1
    rm -rf "$home"
    mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/run"
    chmod 700 "$home/run"
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
    export XDG_RUNTIME_DIR=$home/run
}

# A steady cursor, so that only typed letters change the screen, then a quiet interactive shell.
shellCommand="printf '\\033[2 q'; exec zsh -f -i"
command -v zsh >/dev/null || shellCommand="printf '\\033[2 q'; exec sh -i"

start_terminal() { # name, command for sh -c; prints the pid
    case $1 in
    quorterm) "$exe" -e sh -c "$2" >>"$work/quorterm.log" 2>&1 & ;;
    xterm) xterm -fa "DejaVu Sans Mono" -fs 12 -geometry 120x40 -e sh -c "$2" >>"$work/xterm.log" 2>&1 & ;;
    alacritty) alacritty -o window.dimensions.columns=120 -o window.dimensions.lines=40 -e sh -c "$2" \
        >>"$work/alacritty.log" 2>&1 & ;;
    kitty) kitty -o initial_window_width=120c -o initial_window_height=40c sh -c "$2" >>"$work/kitty.log" 2>&1 & ;;
    esac
    echo $!
}

# Seconds the child took for `cat F` x$2 in a new window of the terminal (a new tab for a running QuorTerm).
cat_seconds() { # name, copies
    local out=$work/cat.$1.$2 pid
    rm -f "$out"
    pid=$(start_terminal "$1" "sleep 1; s=\$(date +%s%N); for i in \$(seq $2); do cat '$work/slope.txt'; done; e=\$(date +%s%N); echo \$((e - s)) >'$out.tmp'; mv '$out.tmp' '$out'; exec sleep 600")
    pids+=("$pid")
    if wait_file "$out" 120; then awk '{ printf "%.3f", $1 / 1e9 }' "$out"; else echo "timeout"; fi
}

report=$work/report.md
{
    echo "Whole program under Xvfb (display $DISPLAY), \`uptime\` load average with each figure."
    echo
    echo "| terminal | first output, median of ${starts} | idle CPU, focused, ${idleSeconds} s | key-to-screen median | RSS idle (MiB) | + per tab (MiB) | RSS with ${tabs} tabs (MiB) | RSS after ${floodMiB} MiB (MiB) | cat ${slopeMiB} MiB x16 − x4 (MiB/s) |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
} >"$report"

# Seconds from starting the terminal until its child's first output is on screen (median of $starts).
first_output() { # terminal
    local term=$1 child="{child}"
    case $term in
    quorterm) set -- "$exe" -e sh -c "$child" ;;
    xterm) set -- xterm -fa "DejaVu Sans Mono" -fs 12 -geometry 120x40 -e sh -c "$child" ;;
    alacritty) set -- alacritty -o window.dimensions.columns=120 -o window.dimensions.lines=40 -e sh -c "$child" ;;
    kitty) set -- kitty -o initial_window_width=120c -o initial_window_height=40c sh -c "$child" ;;
    esac
    local -a bare=()
    # QuorTerm's runs alternate with the bare Qt window's, the floor of the same run (in the log).
    [ "$term" = quorterm ] && [ -x "$build/bench/bare_window" ] && bare=(--bare "$build/bench/bare_window")
    python3 "$here/first_output.py" "$starts" "${bare[@]}" -- "$@" 2>>"$work/first_output.log" |
        tee -a "$work/first_output.log" | sed -n 's/^median \([0-9.]*\) s.*/\1 s/p'
}

measure() { # label, terminal
    local label=$1 term=$2 pid wid n0 n1 cpu latency rss0 rss1 perTab rssFlood t4 t16 slope l0 l1 l2 l3 l4 l5 first k0
    fresh_home "$label"
    first=$(first_output "$term")
    [ -n "$first" ] || first="n/a"
    l0=$(load)
    pid=$(start_terminal "$term" "$shellCommand")
    pids+=("$pid")
    if ! wid=$(window_of "$pid"); then
        echo "| $label | $first (load $l0) | did not start | | | | | | |" >>"$report"
        return
    fi
    sleep 3
    xdotool windowfocus "$wid" 2>/dev/null || true
    sleep 2
    if [ "$term" = quorterm ] && [ "$drawer" = closed ]; then
        xdotool key --window "$wid" ctrl+shift+d
        sleep 2
    fi
    # Idle CPU, focused.
    n0=$(runtime_ns "$pid")
    sleep "$idleSeconds"
    n1=$(runtime_ns "$pid")
    l1=$(load)
    cpu=$(awk -v n="$((n1 - n0))" -v s="$idleSeconds" 'BEGIN { printf "%.2f %%", 100 * n / 1e9 / s }')
    rss0=$(rss_mib "$pid")
    # Latency.
    latency=$(python3 "$here/key_latency.py" "$wid" "$keys" 2>>"$work/latency.log" | tee -a "${APP_LATENCY_LOG:-/dev/null}" | sed -n 's/^median \([0-9.]*\) ms.*/\1 ms/p')
    l2=$(load)
    [ -n "$latency" ] || latency="n/a"
    perTab="—"
    rssFlood="—"
    slope="—"
    if [ "$term" = quorterm ]; then
        # Extra tabs as a user opens them (Ctrl+Shift+T), each over the last; each runs a shell of its own.
        k0=$(pgrep -P "$pid" | wc -l)
        for i in $(seq "$tabs"); do
            xdotool key --window "$(xdotool getactivewindow 2>/dev/null || echo "$wid")" ctrl+shift+t 2>/dev/null || true
            for _ in $(seq 600); do [ "$(pgrep -P "$pid" | wc -l)" -ge $((k0 + i)) ] && break; sleep 0.05; done
            sleep 0.5
        done
        sleep 5
        rss1=$(rss_mib "$pid")
        perTab=$(awk -v a="$rss0" -v b="$rss1" -v n="$tabs" 'BEGIN { printf "%.1f", (b - a) / n }')
        l3=$(load)
        # Flood, in one more tab.
        "$exe" -e sh -c "cat '$work/flood.txt'; : >'$work/flooded'; exec sleep 600" >>"$work/quorterm.log" 2>&1 || true
        if wait_file "$work/flooded" 120; then
            sleep 3
            rssFlood=$(rss_mib "$pid")
        else
            rssFlood="timeout"
        fi
        l4=$(load)
        t4=$(cat_seconds quorterm 4)
        t16=$(cat_seconds quorterm 16)
    else
        t4=$(cat_seconds "$term" 4)
        t16=$(cat_seconds "$term" 16)
    fi
    l5=$(load)
    slope=$(awk -v a="$t4" -v b="$t16" -v m="$slopeMiB" 'BEGIN { if (b - a <= 0) print "n/a"; else printf "%.1f", 12 * m / (b - a) }')
    echo "| $label | $first (load $l0) | $cpu (load $l1) | $latency (load $l2) | $rss0 | $perTab (load ${l3:-$l2}) | ${rss1:-—} | $rssFlood (load ${l4:-$l2}) | $slope (x4 ${t4} s, x16 ${t16} s; load $l5) |" >>"$report"
    kill "$pid" 2>/dev/null || true
}

# One measure in a process of its own: a terminal that dies under it (its /proc gone, no answer to a key)
# breaks off that row only, and what the row started is stopped either way.
measured() { # label, terminal
    local rc=0 started
    fresh_display
    started=${#pids[@]}
    (
        trap "stop_all $started" EXIT
        measure "$1" "$2"
    ) || rc=$?
    if [ "$rc" != 0 ]; then
        echo "| $1 | failed (exit status $rc; its log: $2.log) | | | | | | | |" >>"$report"
        tail -n 5 "$work/$2.log" >&2 2>/dev/null || true
    fi
    return $rc
}

failed=()
for mode in $modes; do
    case $mode in
    classic)
        unset QUORTERM_ALLOW_SOFTWARE_GL
        measured "QuorTerm (default: classic on software GL)" quorterm || failed+=("the classic row")
        ;;
    gpu)
        export QUORTERM_ALLOW_SOFTWARE_GL=1
        measured "QuorTerm GPU+glow (QUORTERM_ALLOW_SOFTWARE_GL=1)" quorterm || failed+=("the GPU row")
        ;;
    esac
    unset QUORTERM_ALLOW_SOFTWARE_GL
done
# A peer that is missing or fails is reported in its row and skipped.
for peer in $peers; do
    if command -v "$peer" >/dev/null; then
        measured "$peer" "$peer" || true
    else
        echo "| $peer | not installed | | | | | | | |" >>"$report"
    fi
done
cat "$report"
if [ ${#failed[@]} -gt 0 ]; then
    echo "app_e2e: failed: ${failed[*]} (its log: $work/quorterm.log with APP_KEEP=1)" >&2
    exit 1
fi
