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
    # Seeds and a token dictionary per family: theme_* fuzzers read theme files, irc_* server lines and
    # typed text, the rest escape sequences.
    family=vt
    seeddir=parser
    case "$name" in
        theme_*) family=theme; seeddir=theme ;;
        irc_*) family=irc; seeddir=irc ;;
    esac
    seeds=()
    [ -d "$root/fuzz/seeds/$seeddir" ] && seeds=("$root/fuzz/seeds/$seeddir")
    dict=()
    [ -f "$root/fuzz/$family.dict" ] && dict=("-dict=$root/fuzz/$family.dict")
    echo "fuzz: $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "${dict[@]}" -artifact_prefix="$root/fuzz/corpus/$name-" \
        "$corpus" "${seeds[@]}"
done
