#!/usr/bin/env python3
"""bench/app_e2e.sh runs the rows it is asked for, each on a display of its own, also under bench/e2e.sh.

Hermetic: the build folder, Xvfb, xdotool, the peers and the two X tools (first_output.py and
key_latency.py, through a python3 that hands every other script to this Python) are stand-ins that
record their display and arguments, so no X server, window or peer is started.
"""
import os
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP_E2E = os.path.join(ROOT, "bench", "app_e2e.sh")
E2E = os.path.join(ROOT, "bench", "e2e.sh")
TIMEOUT = 300  # generous: only a hung script reaches it
PEERS = ("xterm", "alacritty", "kitty")


def write(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def setup(tmp):
    bin_dir, build, calls = (os.path.join(tmp, d) for d in ("bin", "build", "calls"))
    for d in (bin_dir, os.path.join(build, "bench"), calls):
        os.makedirs(d)
    # Each Xvfb answers with a display number of its own.
    write(os.path.join(bin_dir, "Xvfb"), f"""#!/bin/sh
n=$(( $(cat "{tmp}/displays" 2>/dev/null || echo 80) + 1 ))
echo $n >"{tmp}/displays"
echo $n >&3
exec sleep 600 >/dev/null 2>&1 3>&-
""")
    write(os.path.join(bin_dir, "xdotool"), "#!/bin/sh\ncase $1 in search | getactivewindow) echo 4242 ;; esac\n")
    write(os.path.join(bin_dir, "python3"), f"""#!/bin/sh
case $1 in
*/first_output.py) echo "$DISPLAY $*" >>"{calls}/first_output"; echo "median 0.100 s" ;;
*/key_latency.py) echo "median 1.0 ms" ;;
*) exec "{sys.executable}" "$@" ;;
esac
""")
    # A terminal: notes where it started, runs its child (a QuorTerm already running in this home takes
    # it as a new window and the call returns, as the real one's single instance does).
    terminal = f"""#!/bin/sh
name=$(basename "$0")
echo "$DISPLAY $*" >>"{calls}/$name"
while [ $# -gt 0 ] && [ "$1" != sh ]; do shift; done
lock=$XDG_RUNTIME_DIR/$name.pid
if [ "$name" = quorterm ] && [ -s "$lock" ] && kill -0 "$(cat "$lock")" 2>/dev/null; then
    "$@" </dev/null >/dev/null 2>&1 &
    exit 0
fi
echo $$ >"$lock"
"$@" </dev/null >/dev/null 2>&1 &
exec sleep 600 >/dev/null 2>&1
"""
    for name in PEERS:
        write(os.path.join(bin_dir, name), terminal)
    write(os.path.join(build, "quorterm"), terminal)
    write(os.path.join(build, "bench", "bare_window"), "#!/bin/sh\nexit 0\n")
    # The loads: each NAME=MIB argument gives a small NAME.txt in the folder.
    write(os.path.join(build, "bench", "gen_loads"), """#!/bin/sh
dir=$1; shift
for spec; do printf 'line %s\\n' 1 2 3 4 >"$dir/${spec%%=*}.txt"; done
""")
    # The pty whose reader throws the output away, and the view bench: both run their child.
    runner = "#!/bin/sh\nshift\nexec \"$@\" >/dev/null\n"
    write(os.path.join(build, "bench", "pty_sink"), runner)
    write(os.path.join(build, "bench", "term_view_bench"), runner)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    env.update(PATH=bin_dir + ":" + env.get("PATH", "/usr/bin:/bin"), E2E_IN_DBUS="1",
               APP_IDLE_SECONDS="0", APP_KEYS="1", APP_TABS="0", APP_STARTS="1", APP_FLOOD_MIB="0",
               APP_SLOPE_MIB="1", E2E_RUNS="1", E2E_SETTLE="0", E2E_IDLE_MEMORY="0")
    return env, build, calls


def run(script, env, build, tmp):
    """Runs the bench and then ends all it left running; its output."""
    out_path = os.path.join(tmp, "out")
    with open(out_path, "w") as out:
        proc = subprocess.Popen([script, build], env=env, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            proc.wait(TIMEOUT)
        finally:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    with open(out_path) as f:
        text = f.read()
    check(proc.returncode == 0, "exit status %s: %s" % (proc.returncode, text))
    return text


def calls_of(calls, name):
    path = os.path.join(calls, name)
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [line.split(" ", 1) for line in f.read().splitlines()]


def check(ok, what):
    if not ok:
        print("FAILED: " + what)
        sys.exit(1)


def the_quorterm_row_times_the_bare_window_and_no_peer():
    """Under bench/e2e.sh on its own display, APP_PEERS set empty: one QuorTerm row, its first output
    timed beside the bare window, on a display that is not the loads' one, and no peer started."""
    with tempfile.TemporaryDirectory() as tmp:
        env, build, calls = setup(tmp)
        env.update(APP_MODES="classic", APP_PEERS="", E2E_TERMINALS="pty", E2E_LOADS="ascii=1")
        out = run(E2E, env, build, tmp)
        first = calls_of(calls, "first_output")
        check(len(first) == 1, "first output runs: %r\n%s" % (first, out))
        display, args = first[0]
        check("--bare %s/bench/bare_window" % build in args, "no bare window beside QuorTerm: %r" % args)
        check(display != ":81", "the QuorTerm row on the display of the loads' run (%s)" % display)
        started = calls_of(calls, "quorterm")
        check(started and all(d == display for d, _ in started),
              "QuorTerm not on its row's display %s: %r" % (display, started))
        for peer in PEERS:
            check(calls_of(calls, peer) == [], "%s ran with APP_PEERS empty: %r" % (peer, calls_of(calls, peer)))
        check("| xterm |" not in out, "a peer's row with APP_PEERS empty:\n" + out)


def each_peer_asked_for_runs_on_a_display_of_its_own():
    with tempfile.TemporaryDirectory() as tmp:
        env, build, calls = setup(tmp)
        env.update(APP_MODES="", APP_PEERS="xterm kitty")
        out = run(APP_E2E, env, build, tmp)
        check(calls_of(calls, "quorterm") == [], "QuorTerm ran with APP_MODES empty:\n" + out)
        check(calls_of(calls, "alacritty") == [], "alacritty ran, not asked for:\n" + out)
        displays = []
        for peer in ("xterm", "kitty"):
            seen = {d for d, _ in calls_of(calls, peer)}
            check(len(seen) == 1, "%s on displays %r" % (peer, seen))
            displays += seen
            first = [args for _, args in calls_of(calls, "first_output") if (" %s " % peer) in args]
            check(len(first) == 1 and "--bare" not in first[0], "%s's first output runs: %r" % (peer, first))
        check(displays[0] != displays[1], "xterm and kitty share display %s" % displays[0])


if __name__ == "__main__":
    the_quorterm_row_times_the_bare_window_and_no_peer()
    each_peer_asked_for_runs_on_a_display_of_its_own()
    print("ok")
