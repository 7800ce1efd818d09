#!/usr/bin/env python3
"""Time to first output: seconds from starting a terminal until its child's first output is on screen.

    bench/first_output.py RUNS [--bare BARE_WINDOW] -- TERMINAL-COMMAND...

In the terminal command, the argument {child} stands for a shell command line: the child prints a
row of cells with a magenta background, 24-bit (255, 0, 255), and waits. Each run starts the command,
reads the top-left 1000x600 pixels of the root window back (XGetImage) until 400 or more of them are
exactly that magenta, then ends the terminal and the processes it started. Prints each run's seconds and the
median. With --bare (build/bench/bare_window: a bare Qt window that starts the child on a pty and shows
its colour, the floor the toolkit and the display set), every run of the terminal follows one of the
bare window, and both medians are printed with their difference. On an X display of its own (no window manager places the window elsewhere than the corner).
Uses Xlib through ctypes (bench/key_latency.py's bindings).
"""
import ctypes
import os
import signal
import statistics
import subprocess
import sys
import time

# The Xlib bindings of the key latency tool (it runs nothing when imported).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from key_latency import grab, x11  # noqa: E402

x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]

AREA = (1000, 600)
NEEDED = 400
CHILD = "printf '\\033[48;2;255;0;255m%60s\\033[0m\\n' ''; exec sleep 600"


def magenta_pixels(display, root):
    got = grab(display, root, 0, 0, AREA[0], AREA[1])
    if not got:
        return 0
    # 32-bit BGRX; scan lines may dim some rows, but the others keep the colour exactly.
    return got[0].count(b"\xff\x00\xff")


def one_run(command, display, root, timeout):
    command = [CHILD if arg == "{child}" else arg for arg in command]
    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    seconds = None
    while time.monotonic() - start < timeout:
        if magenta_pixels(display, root) >= NEEDED:
            seconds = time.monotonic() - start
            break
        time.sleep(0.002)
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    # The next run must not see this one's pixels.
    deadline = time.monotonic() + 10
    while magenta_pixels(display, root) >= NEEDED and time.monotonic() < deadline:
        time.sleep(0.05)
    return seconds


def main():
    args = sys.argv[1:]
    bare = None
    if len(args) >= 3 and args[1] == "--bare":
        bare = [args[2], "--", "sh", "-c", "{child}"]
        args = args[:1] + args[3:]
    if len(args) < 3 or args[1] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    runs = int(args[0])
    command = args[2:]
    display = x11.XOpenDisplay(None)
    if not display:
        print("first_output: cannot open the display", file=sys.stderr)
        return 1
    root = x11.XDefaultRootWindow(display)
    if magenta_pixels(display, root) >= NEEDED:
        print("first_output: the screen shows magenta already", file=sys.stderr)
        return 1
    timeout = float(os.environ.get("FIRST_OUTPUT_TIMEOUT", "30"))
    times = []
    bareTimes = []
    for _ in range(runs):
        if bare:
            t = one_run(bare, display, root, timeout)
            print("bare run " + ("timeout" if t is None else "%.3f s" % t), file=sys.stderr)
            if t is not None:
                bareTimes.append(t)
        t = one_run(command, display, root, timeout)
        print("run " + ("timeout" if t is None else "%.3f s" % t), file=sys.stderr)
        if t is not None:
            times.append(t)
    if bare:
        if bareTimes:
            print("bare median %.3f s (best %.3f s, %d of %d runs)" %
                  (statistics.median(bareTimes), min(bareTimes), len(bareTimes), runs))
        else:
            print("bare median timeout")
    if not times:
        print("median timeout")
        return 1
    print("median %.3f s (best %.3f s, %d of %d runs)" % (statistics.median(times), min(times), len(times), runs))
    if bare and bareTimes:
        print("over the bare window %+.3f s (medians)" % (statistics.median(times) - statistics.median(bareTimes)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
