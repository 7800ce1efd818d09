#!/usr/bin/env bash
# Records the byte streams that the replay tests feed to the engine: real programs on a real pty at
# 80x24 with TERM=xterm-256color, typed to with fixed pauses. Re-run it only on purpose: the streams
# and their reviewed dumps change together (`make bless`, then review every changed dump).
#
#   scripts/capture-replay.sh [name...]     names: zsh ls vim htop less (default: all)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/tests/fixtures/replay
WORK=$(mktemp -d /tmp/quorterm-capture.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

for tool in script zsh ls vim htop less; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (see scripts/install-deps.sh)" >&2; exit 1; }
done

# A small fixed folder so every run lists and shows the same names.
DEMO=$WORK/demo
mkdir -p "$DEMO/src" "$DEMO/docs"
printf 'hello\n' >"$DEMO/notes.txt"
printf '#!/bin/sh\necho run\n' >"$DEMO/run.sh" && chmod +x "$DEMO/run.sh"
ln -s notes.txt "$DEMO/latest"
: >"$DEMO/archive.tar"
printf 'int main() { return 0; }\n' >"$DEMO/src/main.c"
for i in $(seq 1 60); do printf 'line %02d of the paged file\n' "$i"; done >"$DEMO/paged.txt"
printf 'first line\nsecond line\n\tindented third\n' >"$DEMO/small.txt"

# script(1) without a terminal on stdin: the size is set inside the pty before the program starts.
# Keys come from a pipe, each after a pause long enough for the program to be waiting for it.
run() { # name command feeder
    local name=$1 cmd=$2 feeder=$3 raw=$WORK/$1.raw
    echo "capturing $name" >&2
    (cd "$DEMO" && $feeder | env -i HOME="$WORK/home" TERM=xterm-256color LANG=C.UTF-8 \
        PATH=/usr/local/bin:/usr/bin:/bin LESSHISTFILE=- \
        PS1='%F{green}quor%f %F{blue}%1~%f %# ' \
        script -q -c "stty cols 80 rows 24; exec $cmd" "$raw" >/dev/null)
    # Keep only what the program wrote: drop script's first line and its closing line (with the
    # newline script puts before it).
    python3 - "$raw" "$OUT/$name.bin" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
data = data[data.index(b'\n') + 1:]
end = data.rfind(b'\nScript done on ')
if end >= 0:
    data = data[:end]
open(sys.argv[2], 'wb').write(data)
PY
    echo "  $(stat -c %s "$OUT/$name.bin") bytes -> $OUT/$name.bin" >&2
}

mkdir -p "$WORK/home"
feed_zsh()  { sleep 1; printf 'echo hi\r'; sleep 1; printf 'exit\r'; sleep 1; }
feed_none() { sleep 1; }
feed_vim()  { sleep 1.5; printf ':q\r'; sleep 1; }
feed_htop() { sleep 2.5; printf 'q'; sleep 1; }
feed_less() { sleep 1; printf ' '; sleep 1; printf 'q'; sleep 1; }

want() { [ $# -eq 0 ] || [[ " $* " == *" $NAME "* ]]; }
for NAME in zsh ls vim htop less; do
    want "$@" || continue
    case $NAME in
        zsh)  run zsh  'zsh -f -i' feed_zsh ;;
        ls)   run ls   'env -u LS_COLORS ls --color=always' feed_none ;;
        vim)  run vim  'vim -u NONE -N -i NONE small.txt' feed_vim ;;
        htop) run htop 'htop' feed_htop ;;
        less) run less 'less paged.txt' feed_less ;;
    esac
done
