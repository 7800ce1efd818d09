#!/usr/bin/env bash
# What the widget drawer costs at idle: the whole program (`quorterm -e` a quiet shell), its window
# focused and the drawer open, once per widget kind with five slots of that kind, plus the default
# drawer and the drawer closed. Per row: CPU of the program (% of one core, all its threads), CPU of the
# children it started and reaped meanwhile (`ss`, `ps`, ...), and wake-ups per second (voluntary and
# involuntary context switches of all its threads).
#
#   bench/drawer_cost.sh BUILD_DIR
#
# Knobs (environment):
#   KINDS="stats clocks ..."  the kinds to measure (default: all 33); "default" and "closed" are the
#                             default drawer open and closed rows, measured unless left out of ROWS
#   ROWS="default floor closed kinds"  which groups of rows to run; "floor" adds bench/bare_frames (a bare Qt
#                             window whose one slot-sized panel only fills itself FLOOR_FPS (20) times a
#                             second): what any Qt program pays for the frames of one animated slot
#   SECONDS=10                the measured window, after WARMUP seconds
#   WARMUP=5                  after the window is up and focused
#   SLOTS=5                   slots of the kind per row
#   SHOTS=FOLDER              keeps a screenshot of each row there (ROW.png), to see what was measured
# Uses $DISPLAY when set, else starts its own Xvfb; run it under scripts/test-env.sh to give it the test
# PulseAudio (a microphone for the audio kinds) and the pinned fonts. Kinds that need a peer (docker,
# ssh, irc, a weather host) run as they do without one. Every row is printed with the load average.
# bash counts SECONDS up from the value it finds in the environment (0 when none): read it first thing.
givenSeconds=$SECONDS
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
. "$(dirname "$0")/display.sh"
bench_own_bus "$@"
build=$(cd "$1" && pwd)
exe=$build/quorterm
allKinds="stats clocks nowplaying weather ping pulse ports git procs docker clipboard cert netmap sshstats
logtail thermal ledger grok irc matrix hex radar globe audio busy glitch glitchpet cipherdrop beatgrid
choombas call wire cam"
kinds=${KINDS:-$allKinds}
rows=${ROWS:-default floor closed kinds}
measureSeconds=10
[ "$givenSeconds" -gt 0 ] && measureSeconds=$givenSeconds
warmup=${WARMUP:-5}
slotCount=${SLOTS:-5}
shots=${SHOTS:-}
[ -x "$exe" ] || { echo "drawer_cost: $exe is not built" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "drawer_cost: needs xdotool" >&2; exit 1; }

work=$(mktemp -d /tmp/quorterm-drawer-cost.XXXXXX)
pids=() # the display
apps=() # the program of the row being measured
stop_apps() {
    for p in "${apps[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${apps[@]}"; do wait "$p" 2>/dev/null || true; done
    apps=()
}
cleanup() {
    stop_apps
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bench_own_display "$work" drawer_cost

# utime + stime of reaped children, in clock ticks (fields 16 and 17, counted after the command name).
child_ticks() { sed 's/.*) //' /proc/"$1"/stat | awk '{ print $14 + $15 }'; }
ticks=$(getconf CLK_TCK)

# A fresh home per row, with the drawer's slot list stored the way the program keeps it: the "slots" key
# of the settings file holds the list as JSON text.
fresh_home() { # label, kind or empty for the default drawer
    local home=$work/home.$1 list=""
    rm -rf "$home"
    mkdir -p "$home/.config/QuorTerm" "$home/.cache" "$home/.local/share" "$home/run"
    chmod 700 "$home/run"
    if [ -n "$2" ]; then
        for _ in $(seq "$slotCount"); do
            list="$list${list:+,}{\\\"kind\\\":\\\"$2\\\",\\\"pinned\\\":false,\\\"config\\\":{}}"
        done
        printf '{\n    "slots": "[%s]"\n}\n' "$list" >"$home/.config/QuorTerm/QuorTerm.json"
    fi
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
    export XDG_RUNTIME_DIR=$home/run
}

shellCommand="printf '\\033[2 q'; exec zsh -f -i"
command -v zsh >/dev/null || shellCommand="printf '\\033[2 q'; exec sh -i"

# The terminal's renderer changes what a row costs: name the one every row ran with. Without a GPU (a
# render node) the default a user gets is the classic one; scripts/test-env.sh allows software GL.
renderer="classic (no GPU render node, software GL not allowed: the default)"
if compgen -G '/dev/dri/renderD*' >/dev/null; then
    renderer="GPU (a render node: the default)"
elif [ "${QUORTERM_ALLOW_SOFTWARE_GL:-}" = 1 ]; then
    renderer="GPU on software GL (QUORTERM_ALLOW_SOFTWARE_GL=1; a user without a GPU gets the classic one)"
fi
report=$work/report.md
{
    echo "Drawer at idle under Xvfb (display $DISPLAY), focused, ${measureSeconds} s after ${warmup} s; $slotCount slots per kind."
    echo "Terminal renderer: $renderer."
    echo
    echo "| row | CPU % of a core | per slot | children CPU % | wake-ups/s | load average |"
    echo "|---|---:|---:|---:|---:|---|"
} >"$report"

measure() { # label, kind or empty, closed?, [the command when not the program]
    local label=$1 kind=$2 closed=$3 pid wid n sw c0 c1 perSlot
    shift 3
    local command=("$@")
    [ ${#command[@]} -gt 0 ] || command=("$exe" -e sh -c "$shellCommand")
    fresh_home "$label" "$kind"
    "${command[@]}" >>"$work/quorterm.$label.log" 2>&1 &
    pid=$!
    apps+=("$pid")
    if ! wid=$(window_of "$pid"); then
        echo "| $label | did not start | | | | $(load) |" >>"$report"
        stop_apps
        return
    fi
    sleep 2
    xdotool windowfocus "$wid" 2>/dev/null || true
    if [ "$closed" = closed ]; then
        sleep 1
        xdotool key --window "$wid" ctrl+shift+d
    fi
    sleep "$warmup"
    c0=$(child_ticks "$pid")
    read -r n sw < <(thread_totals "$pid" "$measureSeconds")
    c1=$(child_ticks "$pid")
    if [ -n "$shots" ] && command -v import >/dev/null; then
        mkdir -p "$shots"
        import -window root "$shots/$label.png" 2>/dev/null || true
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "| $label | exited | | | | $(load) |" >>"$report"
        stop_apps
        return
    fi
    perSlot="—"
    [ -n "$kind" ] && perSlot=$(awk -v n="$n" -v s="$measureSeconds" -v k="$slotCount" \
        'BEGIN { printf "%.2f", 100 * n / 1e9 / s / k }')
    awk -v label="$label" -v n="$n" -v sw="$sw" -v c="$((c1 - c0))" -v t="$ticks" \
        -v s="$measureSeconds" -v per="$perSlot" -v l="$(load)" \
        'BEGIN { printf "| %s | %.2f | %s | %.2f | %.0f | %s |\n", label, 100 * n / 1e9 / s, per, 100 * c / t / s, sw / s, l }' \
        >>"$report"
    tail -n 1 "$report"
    stop_apps
}

for row in $rows; do
    case $row in
    default) measure default "" open ;;
    closed) measure closed "" closed ;;
    floor)
        [ -x "$build/bench/bare_frames" ] || { echo "drawer_cost: $build/bench/bare_frames is not built" >&2; exit 1; }
        measure floor "" open "$build/bench/bare_frames" --fps "${FLOOR_FPS:-20}"
        ;;
    kinds) for kind in $kinds; do measure "$kind" "$kind" open; done ;;
    *) echo "drawer_cost: unknown row group $row" >&2; exit 2 ;;
    esac
done
echo
cat "$report"
