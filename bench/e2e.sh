#!/usr/bin/env bash
# End to end: how long each terminal takes to show the benchmark loads, a window of 120x40 cells
# running `sh -c 'cat FILE'`, then QuorTerm's idle CPU and memory (bench/idle_memory.sh).
#
#   bench/e2e.sh BUILD_DIR
#
# The first column, "pty", is the limit: the same child on a pty whose reader (the terminal's own) throws
# the output away (build/bench/pty_sink); every terminal's figure is then given as a share of it.
# Speeds are slopes: each load runs whole and as its first quarter, and the MiB/s is the difference of
# the bytes over the difference of the times, so a terminal's start-up and exit (seconds for kitty under
# load) cancel out instead of being guessed from a run on an empty file. A speed above the limit is
# flagged: it is the runs' noise, not a real figure.
# Peers: Debian's xterm, alacritty and kitty when installed; one that is missing, fails or is slow is
# reported in its cell, never a failure of the run. Knobs (environment):
#   E2E_RUNS=3          runs per cell; the best one counts
#   E2E_TIMEOUT=60      seconds before a run is given up (reported as "> N s")
#   E2E_REPEAT_LIMIT=15 a run slower than this is not repeated (the time is then a single run)
#   E2E_TERMINALS="pty quorterm xterm alacritty kitty"
#   E2E_LOADS="ascii=32 sgr=16 unicode=16 scroll_region=8 cursor_motion=8"   (name=MiB)
#   E2E_SETTLE=1       seconds the child waits before its output, so that every terminal is done
#                       starting (kitty and QuorTerm start the child before their window is up)
#   E2E_IDLE_MEMORY=1   0 skips the idle CPU and memory measurements
#   E2E_APP=1           0 skips the whole program's run (bench/app_e2e.sh: `quorterm -e`, see its knobs)
# Uses $DISPLAY when set, else starts its own Xvfb. Runs under its own D-Bus session when there is
# none, so that no program of the run autolaunches a bus that outlives it.
set -euo pipefail
# A step that fails unexpectedly says which, rather than ending the run in silence.
trap 'echo "e2e: line $LINENO failed (exit status $?): $BASH_COMMAND" >&2' ERR

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
. "$(dirname "$0")/display.sh"
bench_own_bus "$@"

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${E2E_RUNS:-3}
limit=${E2E_TIMEOUT:-60}
repeatLimit=${E2E_REPEAT_LIMIT:-15}
settle=${E2E_SETTLE:-1}
terminals=${E2E_TERMINALS:-pty quorterm xterm alacritty kitty}
loads=${E2E_LOADS:-ascii=32 sgr=16 unicode=16 scroll_region=8 cursor_motion=8}
bench=$build/bench/term_view_bench
sink=$build/bench/pty_sink
gen=$build/bench/gen_loads
for exe in "$bench" "$gen" "$sink"; do
    [ -x "$exe" ] || { echo "e2e: $exe is not built" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quorterm-e2e.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    remove_tree "$work" e2e # a peer's teardown never fails the run
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ownDisplay=
[ -n "${DISPLAY:-}" ] || ownDisplay=1
bench_own_display "$work" e2e

# A clean home for every program of the run: no user configuration skews a peer.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

mkdir "$work/loads" "$work/parts"
names=()
parts=()
for spec in $loads; do
    names+=("${spec%%=*}")
    parts+=("${spec%%=*}=$(awk -v m="${spec#*=}" 'BEGIN { print m / 4 }')")
done
# The quarters are prefixes of the whole loads (the generators' seeds are fixed).
# shellcheck disable=SC2086 # one argument per load
"$gen" "$work/loads" $loads
"$gen" "$work/parts" "${parts[@]}"
: >"$work/loads/empty.txt"

# The same font (DejaVu Sans Mono 12 pt, QuorTerm's default) and 10,000 lines of scrollback in every
# terminal; each exits when its child does.
font="DejaVu Sans Mono"

# One timed run. The child waits $settle s, then notes the time and writes its load: a terminal's
# own start-up (window, GL context, fonts; seconds for kitty, and noisy on a busy machine) stays out
# of the measure, which runs from that note to the terminal's exit. Prints "WALL CHILD" in seconds
# (WALL less the wait), or timeout / fail.
run_once() { # terminal, file
    local began=$work/began.$$ marker=$work/done.$$ start end rc=0
    rm -f "$began" "$marker"
    local cmd="sleep $settle && date +%s%N >'$began' && cat '$2' && : >'$marker'"
    local -a argv
    case $1 in
    pty) argv=("$sink" -- sh -c "$cmd") ;;
    quorterm) argv=("$bench" -- sh -c "$cmd") ;;
    xterm) argv=(xterm -fa "$font" -fs 12 -sl 10000 -geometry 120x40 -e sh -c "$cmd") ;;
    alacritty)
        argv=(alacritty -o window.dimensions.columns=120 -o window.dimensions.lines=40
            -o "font.normal.family=$font" -o font.size=12 -o scrolling.history=10000 -e sh -c "$cmd")
        ;;
    kitty)
        argv=(kitty -o initial_window_width=120c -o initial_window_height=40c -o remember_window_size=no
            -o "font_family=$font" -o font_size=12 -o scrollback_lines=10000 sh -c "$cmd")
        ;;
    esac
    start=$(date +%s%N)
    # `times` in the subshell gives the CPU of everything it reaped: the terminal and its child.
    # timeout leads a process group of its own; what the terminal left running in it goes too.
    (
        code=0
        timeout -k 5 "$limit" "${argv[@]}" >>"$work/$1.log" 2>&1 &
        group=$!
        wait "$group" || code=$?
        kill -KILL -- "-$group" 2>/dev/null || true
        times >"$work/cpu.$$" # not in a pipe: a forked `times` has reaped nothing
        exit $code
    ) || rc=$?
    end=$(date +%s%N)
    if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
        echo timeout
    elif [ "$rc" != 0 ] || [ ! -e "$marker" ] || [ ! -s "$began" ]; then
        echo fail
    else
        awk -v s="$start" -v b="$(cat "$began")" -v e="$end" -v w="$settle" -v cpu="$(sed -n 2p "$work/cpu.$$")" '
            function seconds(t) { split(t, p, "m"); return p[1] * 60 + p[2] }
            BEGIN { split(cpu, c, " "); printf "%.3f %.3f %.3f\n", (e - s) / 1e9 - w, (e - b) / 1e9, seconds(c[1]) + seconds(c[2]) }'
    fi
}

# Best of $runs (fewer when a run is slow): prints "WALL CHILD CPU" (each the least seen), or timeout / fail.
best_of() { # terminal, file
    local wall="" child="" cpu="" w c u i
    for ((i = 0; i < runs; ++i)); do
        read -r w c u < <(run_once "$1" "$2") || w=fail
        case $w in timeout | fail)
            [ -z "$child" ] && echo "$w" && return
            break
            ;;
        esac
        wall=$(awk -v a="$w" -v b="${wall:-1e9}" 'BEGIN { print (a < b ? a : b) }')
        child=$(awk -v a="$c" -v b="${child:-1e9}" 'BEGIN { print (a < b ? a : b) }')
        cpu=$(awk -v a="$u" -v b="${cpu:-1e9}" 'BEGIN { print (a < b ? a : b) }')
        if awk -v a="$c" -v b="$repeatLimit" 'BEGIN { exit !(a > b) }'; then
            child="$child*"
            break
        fi
    done
    echo "$wall $child $cpu"
}

loadStart=$(cut -d' ' -f1-3 /proc/loadavg)
available=()
declare -A startup teardown cell cpuOf
for term in $terminals; do
    if [ "$term" != quorterm ] && [ "$term" != pty ] && ! command -v "$term" >/dev/null; then
        startup[$term]="not installed"
        continue
    fi
    read -r w c u < <(best_of "$term" "$work/loads/empty.txt") || w=fail
    case $w in
    timeout | fail)
        startup[$term]="cannot start under Xvfb"
        echo "e2e: $term did not run; its last words:" >&2
        tail -n 5 "$work/$term.log" >&2 || true
        continue
        ;;
    esac
    startup[$term]=$w
    teardown[$term]=$c
    available+=("$term")
    for name in "${names[@]}"; do
        # The whole load first: one that times out or fails is reported as such, its quarter not run.
        read -r w c u < <(best_of "$term" "$work/loads/$name.txt") || { w=fail c='' u=''; }
        if [ -z "$c" ]; then
            cell[$term,$name]=$w
            continue
        fi
        read -r pw pc pu < <(best_of "$term" "$work/parts/$name.txt") || { pw=fail pc='' pu=''; }
        if [ -z "$pc" ]; then
            cell[$term,$name]=$pw
            continue
        fi
        cell[$term,$name]="$c $pc"
        cpuOf[$term,$name]="$u $pu"
    done
done

# The peers' renderers, as they report them (a peer that cannot say is no failure of the run).
if [[ " ${available[*]} " == *" alacritty "* ]]; then
    { timeout -k 5 30 alacritty -v -e true 2>&1 || true; } | sed -n 's/.*\(Running on .*\)/alacritty: \1/p' | tail -n1
fi
if [[ " ${available[*]} " == *" kitty "* ]]; then
    { timeout -k 5 30 kitty --debug-rendering true 2>&1 || true; } | sed -n 's/^\(GL version string.*\)/kitty: \1/p' | sed -n 1p
fi

# A table's header and rule: the given first cells, then a column per terminal (without the limit's).
table_head() { # first header cells, first rule cells, [without-pty]
    local header=$1 rule=$2 term
    for term in $terminals; do
        [ "${3:-}" = without-pty ] && [ "$term" = pty ] && continue
        header+=" $term |"
        rule+="---:|"
    done
    echo "$header"
    echo "$rule"
}

# A load's MiB: whole, and what the whole has beyond its quarter.
mib_of() { awk -v b="$(stat -c %s "$work/loads/$1.txt")" 'BEGIN { printf "%.3f", b / 1048576 }'; }
extra_mib_of() {
    awk -v b="$(stat -c %s "$work/loads/$1.txt")" -v p="$(stat -c %s "$work/parts/$1.txt")" \
        'BEGIN { printf "%.3f", (b - p) / 1048576 }'
}
# A terminal's speed on a load from its slope: "SECONDS MIBS", the seconds the whole load took beyond
# its quarter and the MiB/s of those bytes; nothing when the cell holds no times, "0 inf" when the
# whole was not slower than the quarter (noise).
speed_of() { # terminal, load
    local t=${cell[$1,$2]:-} extra
    [[ $t =~ ^[0-9.]+\*?\ [0-9.]+\*?$ ]] || return 0
    extra=$(extra_mib_of "$2")
    # shellcheck disable=SC2086 # the two times
    set -- $t
    awk -v a="${1%\*}" -v b="${2%\*}" -v m="$extra" 'BEGIN {
        d = a - b; if (d <= 0) { print "0 inf"; exit }
        printf "%.3f %.2f\n", d, m / d }'
}
# The limit's MiB/s on a load, or nothing.
limit_of() {
    local s
    s=$(speed_of pty "$1")
    [ -n "$s" ] && [ "${s#* }" != inf ] && echo "${s#* }"
    return 0
}
above=   # a figure above the limit was printed
single=  # a figure rests on single runs

echo
echo "End to end, 120x40 cells, best of $runs: each load whole and as its first quarter, seconds from the"
echo "child's start to the terminal's exit; the whole's extra seconds over the quarter's, and in brackets"
echo "the MiB/s of the extra bytes (the slope: start-up and exit cancel out). The child waits ${settle} s"
echo "first, for the terminal to be up. Start-up: the whole run on an empty file, less that wait."
echo "Display $DISPLAY; load average at the start: $loadStart"
echo
table_head "| load | MiB |" "|---|---:|"
line="| start-up (s) | 0 |"
for term in $terminals; do line+=" ${startup[$term]} |"; done
echo "$line"
for name in "${names[@]}"; do
    mib=$(mib_of "$name")
    line="| $name | $(awk -v m="$mib" 'BEGIN { printf "%.0f", m }') |"
    lim=$(limit_of "$name")
    for term in $terminals; do
        t=${cell[$term,$name]:-}
        if [ -z "$t" ]; then
            line+=" ${startup[$term]} |"
        elif [ "$t" = timeout ]; then
            line+=" > $limit s (< $(awk -v m="$mib" -v l="$limit" 'BEGIN { printf "%.2f", m / l }')) |"
        elif [ "$t" = fail ]; then
            line+=" failed |"
        else
            read -r d r < <(speed_of "$term" "$name")
            mark=
            [[ $t == *\** ]] && mark+="¹" && single=1
            if [ "$r" = inf ]; then
                line+=" ≤ 0‼ |"
                above=1
                continue
            fi
            if [ "$term" != pty ] && [ -n "$lim" ] && awk -v r="$r" -v l="$lim" 'BEGIN { exit !(r > l) }'; then
                mark+="‼"
                above=1
            fi
            line+=" $(printf '%.2f%s (%.1f)' "$d" "$mark" "$r") |"
        fi
    done
    echo "$line"
done
echo
if [[ " ${available[*]} " == *" pty "* ]]; then
    echo "Share of the limit (the pty whose reader throws the output away: its MiB/s, then each terminal's"
    echo "MiB/s as a share of it):"
    echo
    table_head "| load | limit MiB/s |" "|---|---:|" without-pty
    for name in "${names[@]}"; do
        lim=$(limit_of "$name")
        line="| $name | ${lim:-—} |"
        for term in $terminals; do
            [ "$term" = pty ] && continue
            s=$(speed_of "$term" "$name")
            if [ -n "$lim" ] && [ -n "$s" ]; then
                share=$(awk -v r="${s#* }" -v l="$lim" 'BEGIN { if (r == "inf") print "inf"; else printf "%.0f", 100 * r / l }')
                if [ "$share" = inf ] || [ "$share" -gt 100 ]; then
                    line+=" ${share/inf/∞} %‼ |"
                    above=1
                else
                    line+=" $share % |"
                fi
            else
                line+=" — |"
            fi
        done
        echo "$line"
    done
    echo
fi
# CPU per MiB from the same slope: what the terminal and its child spent (user and system) on the whole
# load beyond its quarter, per extra MiB, and beside the limit what the terminal spends beyond the child
# and a reader that discards.
cpu_slope() { # terminal, load: ms per MiB, or nothing
    local u=${cpuOf[$1,$2]:-} extra
    [ -n "$u" ] || return 0
    extra=$(extra_mib_of "$2")
    # shellcheck disable=SC2086 # the two CPU times
    set -- $u
    awk -v a="$1" -v b="$2" -v m="$extra" 'BEGIN { printf "%.1f", 1000 * (a - b) / m }'
}
echo "CPU per MiB, ms (the terminal and its child, the whole load's beyond its quarter's; in brackets,"
echo "beyond the pty's: what the terminal's own work costs):"
echo
table_head "| load |" "|---|"
for name in "${names[@]}"; do
    line="| $name |"
    limitCpu=$(cpu_slope pty "$name")
    for term in $terminals; do
        own=$(cpu_slope "$term" "$name")
        if [ -z "$own" ]; then
            line+=" — |"
        elif awk -v o="$own" 'BEGIN { exit !(o <= 0) }'; then
            line+=" $own‼ |"
            above=1
        elif [ "$term" != pty ] && [ -n "$limitCpu" ]; then
            line+=" $own ($(awk -v o="$own" -v l="$limitCpu" 'BEGIN { printf "%.1f", o - l }')) |"
        else
            line+=" $own |"
        fi
    done
    echo "$line"
done
echo
[ -n "$single" ] && echo "¹ one run only: it took longer than ${repeatLimit} s"
[ -n "$above" ] && echo "‼ above the pty's limit, or the whole load not slower (or costlier) than its quarter: the runs' noise, not a figure"
echo "the empty file's child-to-exit time (not in the speeds):$(for t in "${available[@]}"; do printf ' %s %s s;' "$t" "${teardown[$t]}"; done)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# QuorTerm's own measures: one that fails is reported, the other still runs, and the run fails at the end.
failed=()
[[ " ${available[*]} " == *" quorterm "* ]] || [[ " $terminals " != *" quorterm "* ]] || failed+=(term_view_bench)
if [ "${E2E_IDLE_MEMORY:-1}" != 0 ] && [ -x "$here/idle_memory.sh" ]; then
    echo
    "$here/idle_memory.sh" "$build" || failed+=(idle_memory.sh)
fi

if [ "${E2E_APP:-1}" != 0 ] && [ -x "$here/app_e2e.sh" ]; then
    echo
    # On a display of the run's own, the whole program's rows get theirs, one each, as when run alone:
    # none starts on a screen that the loads' terminals still leave windows on.
    if [ -n "$ownDisplay" ]; then
        env -u DISPLAY "$here/app_e2e.sh" "$build" || failed+=(app_e2e.sh)
    else
        "$here/app_e2e.sh" "$build" || failed+=(app_e2e.sh)
    fi
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "e2e: failed: ${failed[*]}" >&2
    exit 1
fi
