#!/usr/bin/env bash
# Runs every built fuzzer for the given number of seconds, each with its own corpus folder, up to `jobs`
# at once (default 1). Each fuzzer's output goes to fuzz/corpus/<name>.log and is shown when it ends; the
# run fails when any fuzzer does.
# Usage: scripts/fuzz.sh <build folder> <seconds> [jobs]
set -euo pipefail
build=$1
seconds=$2
jobs=${3:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/fuzz/corpus"

run_one() {
    local fuzzer=$1 name corpus family seeddir timeout
    name=$(basename "$fuzzer")
    corpus="$root/fuzz/corpus/$name"
    mkdir -p "$corpus"
    # Seeds, a token dictionary and a time limit per input for each family. The shell reports have a
    # tight limit: one report is handled on the GUI thread, and a slow one freezes the window.
    family=vt
    seeddir=parser
    timeout=20
    case "$name" in
        theme_*) family=theme; seeddir=theme ;;
        irc_*) family=irc; seeddir=irc ;;
        shell_*) family=shell; seeddir=shell; timeout=2 ;;
        ansi_*) seeddir=parser ;;
        settings_*) family=json; seeddir=settings ;;
        update_*|wire_*) family=feed; seeddir=feed ;;
        tool_*) family=tools; seeddir=tools ;;
        panel_*) family=tools; seeddir=panels ;;
        log_*) seeddir=logtail ;;
        clipboard_events_*) family=none; seeddir=clipboard-events ;;
        clipboard_*) family=clipboard; seeddir=clipboard ;;
        http_*) family=http; seeddir=http ;;
        drawer_*) family=json; seeddir=drawer ;;
        net_*) family=tools; seeddir=net ;;
        cert_*) family=none; seeddir=cert ;;
        cover_*) family=none; seeddir=art ;;
    esac
    local seeds=() dict=()
    [ -d "$root/fuzz/seeds/$seeddir" ] && seeds=("$root/fuzz/seeds/$seeddir")
    [ -f "$root/fuzz/$family.dict" ] && dict=("-dict=$root/fuzz/$family.dict")
    # The clipboard reader's events come from a real X server: a display of its own for each run.
    local display=()
    case "$name" in
        clipboard_events_*) display=(xvfb-run -a -s "-nolisten tcp") ;;
    esac
    "${display[@]}" "$fuzzer" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="$root/fuzz/corpus/$name-" "$corpus" "${seeds[@]}" >"$corpus.log" 2>&1
}

declare -A names=()
failed=0
finish() {
    local pid status=0
    wait -n -p pid || status=$?
    local name=${names[$pid]}
    echo "fuzz: $name ended (status $status)"
    # The seeds' load, libFuzzer's final figures and any fault it found.
    grep -E 'INITED|DONE|stat::|ERROR|SUMMARY|Test unit written|deadly signal|==[0-9]+==' \
        "$root/fuzz/corpus/$name.log" | tail -n 40 || true
    [ "$status" -eq 0 ] || failed=1
}

running=0
for fuzzer in "$build"/fuzz/*_fuzz; do
    [ -x "$fuzzer" ] || continue
    if [ "$running" -ge "$jobs" ]; then
        finish
        running=$((running - 1))
    fi
    echo "fuzz: $(basename "$fuzzer") for ${seconds}s"
    run_one "$fuzzer" &
    names[$!]=$(basename "$fuzzer")
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    finish
    running=$((running - 1))
done
exit "$failed"
