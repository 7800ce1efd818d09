#!/usr/bin/env bash
# Records the byte streams that the replay tests feed to the engine: real programs on a real pty at
# 80x24 with TERM=xterm-256color, typed to once their output has gone quiet. Writes, per program,
# tests/fixtures/replay/<name>.bin (everything the program wrote) and <name>.keys (the byte offset
# at which each key was typed, so the tests can show the screen the user saw at that moment).
# Re-run it only on purpose: streams and their reviewed dumps change together (`make bless`, then
# review every changed dump).
#
#   scripts/capture-replay.sh [name...]     names: zsh ls vim htop less dialog emoji (default: all)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/tests/fixtures/replay
WORK=$(mktemp -d /tmp/quorterm-capture.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT" "$WORK/home"

want() { [ $# -eq 0 ] || [[ " $* " == *" $NAME "* ]]; }
command -v python3 >/dev/null || { echo "missing: python3 (see scripts/install-deps.sh)" >&2; exit 1; }
for NAME in zsh ls vim htop less dialog; do # each program is needed only when its stream is captured
    want "$@" || continue
    command -v "$NAME" >/dev/null || { echo "missing: $NAME (see scripts/install-deps.sh)" >&2; exit 1; }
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
# Grapheme clusters: flags, skin tones, ZWJ sequences, keycaps, a heart with VS16, marks.
printf 'flags \360\237\207\272\360\237\207\270\360\237\207\253\360\237\207\267|\n' >"$DEMO/emoji.txt"
printf 'tones \360\237\221\215\360\237\217\275\360\237\221\213\360\237\217\277|\n' >>"$DEMO/emoji.txt"
printf 'family \360\237\221\250\342\200\215\360\237\221\251\342\200\215\360\237\221\247|\n' >>"$DEMO/emoji.txt"
printf 'keycaps 1\357\270\217\342\203\243#\357\270\217\342\203\243|\n' >>"$DEMO/emoji.txt"
printf 'heart \342\235\244\357\270\217 cafe\314\201|\n' >>"$DEMO/emoji.txt"

# The recorder: a forkpty child with a fixed environment; each key is typed after a minimum pause
# and once the output has been quiet for a while, and the offset at that moment is written down.
cat >"$WORK/record.py" <<'PY'
import fcntl, os, pty, select, struct, sys, termios, time
out_bin, out_keys, cwd, home, command = sys.argv[1:6]
keys = [k.encode().decode('unicode_escape') for k in sys.argv[6:]]
env = {'HOME': home, 'TERM': 'xterm-256color', 'LANG': 'C.UTF-8', 'PATH': '/usr/local/bin:/usr/bin:/bin',
       'LESSHISTFILE': '-', 'PS1': '%F{green}quor%f %F{blue}%1~%f %# '}
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', 24, 80, 0, 0))
    os.chdir(cwd)
    os.execve('/bin/sh', ['sh', '-c', 'exec ' + command], env)
data = bytearray()
def pump(min_wait, quiet, limit):
    start = last = time.monotonic()
    while True:
        now = time.monotonic()
        if now - start >= min_wait and now - last >= quiet:
            return True
        if now - start >= limit:
            return True
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return False  # the child has gone
            if not chunk:
                return False
            data.extend(chunk)
            last = time.monotonic()
offsets = []
pump(1.0, 0.6, 15)
for key in keys:
    min_wait = 2.0 if key == 'q' else 0.3
    pump(min_wait, 0.6, 15)
    offsets.append((len(data), key))
    os.write(fd, key.encode())
pump(30, 30, 10)
try:
    os.kill(pid, 9)
except ProcessLookupError:
    pass
os.waitpid(pid, 0)
open(out_bin, 'wb').write(bytes(data))
if os.path.exists(out_keys):
    os.remove(out_keys)
if offsets:
    with open(out_keys, 'w') as f:
        for off, key in offsets:
            f.write('%d "%s"\n' % (off, key.encode('unicode_escape').decode()))
PY

run() { # name command keys...
    local name=$1 cmd=$2
    shift 2
    echo "capturing $name" >&2
    python3 "$WORK/record.py" "$OUT/$name.bin" "$OUT/$name.keys" "$DEMO" "$WORK/home" "$cmd" "$@"
    echo "  $(stat -c %s "$OUT/$name.bin") bytes, $# keys" >&2
}

for NAME in zsh ls vim htop less dialog emoji; do
    want "$@" || continue
    case $NAME in
        zsh)  run zsh  'zsh -f -i' 'echo hi\r' 'exit\r' ;;
        ls)   run ls   'ls --color=always' ;;
        vim)  run vim  "vim -u NONE -N -i NONE -c 'set laststatus=2 ruler' small.txt" 'jj' ':q\r' ;;
        htop) run htop 'htop --filter=htop --delay=50' 'q' ;;
        less) run less 'less paged.txt' ' ' 'q' ;;
        # dialog leaves the alternate screen twice; the shell's line must come back under the cursor
        dialog) run dialog "sh -c 'printf \"before dialog\\n\"; dialog --msgbox hello 6 30; printf after'" '\r' ;;
        emoji) run emoji 'cat emoji.txt' ;;
    esac
done
