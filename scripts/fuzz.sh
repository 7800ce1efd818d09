#!/usr/bin/env bash
# Runs every built fuzzer for the given number of seconds, each with its own corpus folder.
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
for fuzzer in "$build"/fuzz/*_fuzz; do
    [ -x "$fuzzer" ] || continue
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
    esac
    seeds=()
    [ -d "$root/fuzz/seeds/$seeddir" ] && seeds=("$root/fuzz/seeds/$seeddir")
    dict=()
    [ -f "$root/fuzz/$family.dict" ] && dict=("-dict=$root/fuzz/$family.dict")
    echo "fuzz: $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="$root/fuzz/corpus/$name-" "$corpus" "${seeds[@]}"
done
