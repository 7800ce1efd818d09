#!/usr/bin/env python3
"""Time to first output: seconds from starting a terminal until its child's first output is on screen.

    bench/first_output.py RUNS -- TERMINAL-COMMAND...

In the terminal command, the argument {child} stands for a shell command line: the child prints a
row of cells with a magenta background, 24-bit (255, 0, 255), and waits. Each run starts the command,
reads the top-left 1000x600 pixels of the root window back (XGetImage) until 400 or more of them are
exactly that magenta, then ends the terminal and the processes it started. Prints each run's seconds and the
median. On an X display of its own (no window manager places the window elsewhere than the corner).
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
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    runs = int(sys.argv[1])
    command = sys.argv[3:]
    display = x11.XOpenDisplay(None)
    if not display:
        print("first_output: cannot open the display", file=sys.stderr)
        return 1
    root = x11.XDefaultRootWindow(display)
    if magenta_pixels(display, root) >= NEEDED:
        print("first_output: the screen shows magenta already", file=sys.stderr)
        return 1
    times = []
    for _ in range(runs):
        t = one_run(command, display, root, float(os.environ.get("FIRST_OUTPUT_TIMEOUT", "30")))
        print("run " + ("timeout" if t is None else "%.3f s" % t), file=sys.stderr)
        if t is not None:
            times.append(t)
    if not times:
        print("median timeout")
        return 1
    print("median %.3f s (best %.3f s, %d of %d runs)" % (statistics.median(times), min(times), len(times), runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
