#!/usr/bin/env python3
"""How long the window's GUI thread stops answering while something happens, beside an idle control.

    bench/window_stall.py BUILD_DIR [CASE...]      cases: see --list; default: text binary
    bench/window_stall.py --list

Starts BUILD_DIR/quorterm with a fresh HOME, its one tab running a small shell loop that runs the command
lines the cases hand it. While a case runs, the tool sends the window the window manager's ping
(_NET_WM_PING, a WM_PROTOCOLS client message) every 10 ms; Qt answers it from the GUI thread's event
loop, so a ping's answer waits as long as that thread is busy. Right after the case, the same probe runs
for as long again with the window idle: the control, in the same minutes on the same machine. Per run:

    case       the case's name, or "control" (the idle window after it)
    seconds    how long the case ran
    worst      the longest a ping waited for its answer (ms)
    median     the median wait (ms)
    gaps>100   stalls over 100 ms (consecutive late pings count once)
    s>100      seconds of the run in which some ping waited over 100 ms

Knobs (environment): STALL_MIB=100 (size of each flood), STALL_ROUNDS=1 (case then control, repeated),
STALL_KEEP=1 keeps the work folder. Without $DISPLAY it starts its own Xvfb (and openbox when installed);
under scripts/test-env.sh it uses that display, bus and the pinned fonts. Without a session bus it runs
itself again inside a private one. Uses Xlib through ctypes: nothing to install beyond libx11.

A case is a function of one argument, the run's `Tab`, registered with @case("name", "what it does"). It
prepares what it needs, then does what is measured inside `with tab.measured():`, which returns when that
is over. `tab.run(LINE)` runs a shell command line in the tab and waits for it to end; `tab.window` is the
X window id, `tab.work` a folder for files; `tab.xdotool(...)` types or clicks as a person does
(`xdotool key --window ...` and the like).
"""
import contextlib
import ctypes
import ctypes.util
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE_EVERY = 0.010
STALL_MS = 100.0

# ---------------------------------------------------------------------------------------------- Xlib

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

ClientMessage = 33
StructureNotifyMask = 1 << 17
SubstructureNotifyMask = 1 << 19


class Probe:
    """Pings WINDOW every 10 ms from a thread of its own (its own X connection) until stopped; the
    answers come back to the root window, where any client listening for its changes sees them."""

    def __init__(self, window):
        self.window = window
        self.sent = {}  # sequence -> send time
        self.answered = {}  # sequence -> answer time
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._loop, daemon=True)

    def __enter__(self):
        self.start = time.perf_counter()
        self._thread.start()
        return self

    def __exit__(self, *_):
        self.end = time.perf_counter()
        self._stop.set()
        self._thread.join()

    def _loop(self):
        import select

        display = x11.XOpenDisplay(None)
        if not display:
            raise SystemExit("window_stall: no display")
        root = x11.XDefaultRootWindow(display)
        protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        ping = x11.XInternAtom(display, b"_NET_WM_PING", 0)
        # Qt sends the answer to the root window for clients that listen to its structure (the window
        # manager listens to its children's): either will do.
        x11.XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask)
        fd = x11.XConnectionNumber(display)
        event = XEvent()
        sequence = 0
        due = time.perf_counter()
        while not self._stop.is_set():
            now = time.perf_counter()
            if now >= due:
                sequence += 1
                out = XEvent()
                out.xclient.type = ClientMessage
                out.xclient.window = self.window
                out.xclient.message_type = protocols
                out.xclient.format = 32
                # [1] is the timestamp the protocol asks for (CurrentTime); [3] our own sequence, which
                # the answer carries back untouched.
                out.xclient.l[0], out.xclient.l[1], out.xclient.l[2], out.xclient.l[3] = ping, 0, self.window, sequence
                self.sent[sequence] = time.perf_counter()
                x11.XSendEvent(display, self.window, 0, 0, ctypes.byref(out))
                x11.XFlush(display)
                due += PROBE_EVERY
                if due < now:  # the tool itself was held up: no burst of catch-up pings
                    due = now + PROBE_EVERY
            select.select([fd], [], [], max(0.0, due - time.perf_counter()))
            while x11.XPending(display):
                x11.XNextEvent(display, ctypes.byref(event))
                got = event.xclient
                if (event.type == ClientMessage and got.message_type == protocols and got.l[0] == ping
                        and got.window == root and got.l[2] == self.window):
                    self.answered.setdefault(got.l[3], time.perf_counter())
        x11.XCloseDisplay(display)

    def figures(self):
        """Waits in ms, in sending order; a ping never answered waits until the probe stopped."""
        waits = []
        for sequence, sent in sorted(self.sent.items()):
            waits.append(((self.answered.get(sequence, self.end) - sent) * 1000, sent - self.start))
        late = [w for w, _ in waits if w > STALL_MS]
        gaps, inside = 0, False
        for w, _ in waits:
            if w > STALL_MS and not inside:
                gaps += 1
            inside = w > STALL_MS
        return {
            "seconds": self.end - self.start,
            "worst": max((w for w, _ in waits), default=0.0),
            "median": statistics.median([w for w, _ in waits]) if waits else 0.0,
            "gaps": gaps,
            "late_seconds": len({int(at) for w, at in waits if w > STALL_MS}),
            "pings": len(waits),
            "unanswered": len(self.sent) - len(self.answered),
            "late": len(late),
        }


# --------------------------------------------------------------------------------------------- cases

CASES = {}


def case(name, about, slots=()):
    """SLOTS: the drawer's slot kinds the case needs shown (the default drawer otherwise)."""
    def add(fn):
        CASES[name] = (fn, about)
        fn.slots = tuple(slots)
        return fn

    return add


def flood_bytes():
    return int(float(os.environ.get("STALL_MIB", "100")) * 1048576)


def write_flood(path, block):
    """PATH filled to the flood's size with BLOCK over and over."""
    size = flood_bytes()
    with open(path, "wb") as f:
        while size > 0:
            f.write(block[:size])
            size -= len(block)


@case("text", "cat of plain text lines (the flood the terminal is made for)")
def text_flood(tab):
    line = b"flood 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 abcdefghijklmnop\n"
    path = os.path.join(tab.work, "text.flood")
    write_flood(path, line * 10000)
    with tab.measured():
        tab.run("cat %s" % path)


@case("binary", "cat of random bytes, as of /dev/urandom or a binary file")
def binary_flood(tab):
    path = os.path.join(tab.work, "binary.flood")
    with open(path, "wb") as f:
        left = flood_bytes()
        while left > 0:
            f.write(os.urandom(min(left, 1 << 20)))
            left -= 1 << 20
    with tab.measured():
        tab.run("cat %s" % path)


def unicode_block(pick, count=400000, seed=7):
    rng = random.Random(seed)
    out, column = [], 0
    for _ in range(count):
        out.append(pick(rng))
        column += 1
        if column == 100:
            out.append("\n")
            column = 0
    return "".join(out).encode("utf-8", "surrogatepass")


@case("wide", "cat of wide CJK ideographs and Hangul, every one of them in turn")
def wide_flood(tab):
    def pick(rng):
        return chr(rng.choice((rng.randint(0x4E00, 0x9FFF), rng.randint(0xAC00, 0xD7A3), rng.randint(0x3400, 0x4DBF))))

    path = os.path.join(tab.work, "wide.flood")
    write_flood(path, unicode_block(pick))
    with tab.measured():
        tab.run("cat %s" % path)


@case("combining", "cat of letters under runs of combining marks")
def combining_flood(tab):
    marks = list(range(0x300, 0x370)) + list(range(0x1AB0, 0x1AC0)) + list(range(0x1DC0, 0x1E00)) + \
        list(range(0x20D0, 0x20F1)) + list(range(0xFE20, 0xFE30))

    def pick(rng):
        return chr(rng.randint(0x41, 0x7A)) + "".join(chr(rng.choice(marks)) for _ in range(rng.randint(0, 8)))

    path = os.path.join(tab.work, "combining.flood")
    write_flood(path, unicode_block(pick, 150000))
    with tab.measured():
        tab.run("cat %s" % path)


@case("controls", "cat of control characters (C0, DEL, C1) among letters")
def control_flood(tab):
    rng = random.Random(11)
    controls = [bytes([c]) for c in list(range(0, 0x1B)) + list(range(0x1C, 0x20)) + [0x7F]] + \
        [chr(c).encode() for c in range(0x80, 0xA0)]
    block = b"".join(rng.choice(controls) if rng.random() < 0.7 else bytes([rng.randint(0x21, 0x7E)])
                     for _ in range(1 << 20))
    path = os.path.join(tab.work, "controls.flood")
    write_flood(path, block)
    with tab.measured():
        tab.run("cat %s" % path)


# ------------------------------------------------------------------------------- copies and pastes

OWNER = os.path.join(HERE, "..", "tests", "fixtures", "term", "clipboard-owner.py")


def numbered_lines(path, size, one_line=False):
    """PATH holding SIZE bytes: numbered lines, or one line of letters."""
    with open(path, "wb") as f:
        if one_line:
            block = b"abcdefghijklmnopqrstuvwxyz0123456789" * 29127
            while size > 0:
                f.write(block[:size])
                size -= len(block)
            return
        line, written = 0, 0
        while written < size:
            block = b"".join(b"line %d of a large copy, for the window's stall\n" % (line + i) for i in range(1000))
            block = block[:size - written]
            f.write(block)
            written += len(block)
            line += 1000


def clipboard_owner():
    """The window that owns the clipboard now (0: none)."""
    display = x11.XOpenDisplay(None)
    try:
        return x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"CLIPBOARD", 0))
    finally:
        x11.XCloseDisplay(display)


class Owners:
    """Programs that own the clipboard for a case, ended with it."""

    def __init__(self):
        self.started = []

    def xclip(self, path):
        """xclip holds PATH's bytes on the clipboard (it serves them in increments, as large copies go)."""
        before = clipboard_owner()
        p = subprocess.Popen(["xclip", "-i", "-selection", "clipboard", "-quiet", path],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.started.append(p)
        # It owns the clipboard once it has read its input; on a loaded machine that takes a while.
        deadline = time.time() + 60
        while clipboard_owner() in (0, before) and time.time() < deadline and p.poll() is None:
            time.sleep(0.05)
        if clipboard_owner() in (0, before):
            raise SystemExit("window_stall: xclip did not take the clipboard")
        time.sleep(0.2)  # the program hears of the new owner
        return p

    def script(self, *args):
        """tests/fixtures/term/clipboard-owner.py ARGS: an owner as hostile as the case needs."""
        p = subprocess.Popen([OWNER] + [str(a) for a in args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        p.stdout.readline()  # "owning"
        self.started.append(p)
        return p

    def close(self):
        for p in self.started:
            p.kill()
            p.wait()


@contextlib.contextmanager
def owners():
    o = Owners()
    try:
        yield o
    finally:
        o.close()


def paste(tab):
    tab.xdotool("key", "--window", tab.window, "ctrl+shift+v")


def idle(seconds):
    time.sleep(seconds)


def swallow(tab, size):
    """Runs a reader of SIZE bytes of the tab's input in the background: a paste goes somewhere quietly.
    Returns a thread that ends with it."""
    line = "stty raw -echo; head -c %d >/dev/null; stty sane" % size
    t = threading.Thread(target=tab.run, args=(line, 120), daemon=True)
    t.start()
    time.sleep(0.5)
    return t


@case("copy-history", "a 12 MB history row clicked, then read by xclip once a second", slots=("clipboard",))
def copy_history(tab):
    path = os.path.join(tab.work, "history.copy")
    numbered_lines(path, 12 * 1000 * 1000)
    with owners() as o:
        o.xclip(path)
        time.sleep(4)  # the history reads it
    tab.run("printf 'small copy' | xclip -i -selection clipboard")  # the row clicked is not the newest
    time.sleep(2)
    width = int(subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(tab.window)], capture_output=True,
                               text=True).stdout.split("WIDTH=")[1].split()[0])
    with tab.measured():
        # The clipboard slot is the drawer's only one; its second row is the large copy.
        tab.xdotool("mousemove", "--window", tab.window, width - 285, 196, "mousedown", "1", "sleep", "0.1",
                    "mouseup", "1")
        for _ in range(5):
            time.sleep(1)
            subprocess.run("xclip -o -selection clipboard | wc -c >/dev/null", shell=True)
        idle(1)


@case("copy-oneline", "a 20 MB one-line copy by xclip, the clipboard slot shown", slots=("clipboard",))
def copy_oneline(tab):
    path = os.path.join(tab.work, "oneline.copy")
    numbered_lines(path, 20 * 1000 * 1000, one_line=True)
    with owners() as o, tab.measured():
        o.xclip(path)
        idle(5)


def status_lines(tab, since):
    """What the status line said of pastes since the log's offset SINCE (the program logs each)."""
    with open(tab.log.name, "rb") as f:
        f.seek(since)
        return [line.split(b"QuorTerm status: ", 1)[1].decode("utf-8", "replace").strip()
                for line in f.read().splitlines() if b"QuorTerm status: " in line]


@case("copy-paste", "a 9.9 MB paste of a copy xclip holds; fails at once when the paste makes nothing")
def copy_paste(tab):
    path = os.path.join(tab.work, "paste.copy")
    count = os.path.join(tab.work, "paste.count")
    size = 9900000
    numbered_lines(path, size)
    if os.path.exists(count):
        os.remove(count)
    with owners() as o:
        o.xclip(path)
        line = "stty raw -echo; head -c %d | wc -c >'%s.part'; mv '%s.part' '%s'; stty sane" % (size, count, count,
                                                                                                 count)
        reader = threading.Thread(target=tab.run, args=(line, 120), daemon=True)
        reader.start()
        time.sleep(0.5)
        tab.log.flush()
        since = os.path.getsize(tab.log.name)
        said = []
        with tab.measured():
            paste(tab)
            deadline = time.time() + 60
            while not os.path.exists(count) and time.time() < deadline:
                said = status_lines(tab, since)
                if said:
                    break
                time.sleep(0.1)
            got = int(open(count).read().strip() or 0) if os.path.exists(count) else 0
            said = status_lines(tab, since)
            print("copy-paste: %d of %d bytes pasted; status line: %s" % (got, size, " / ".join(said) or "(nothing)"),
                  file=sys.stderr)
            if got != size:
                raise SystemExit("window_stall: copy-paste delivered %d of %d bytes; status line: %s" %
                                 (got, size, " / ".join(said) or "(nothing said)"))
            reader.join(60)
            idle(1)


@case("copy-refused", "a paste of a 17 MiB copy, refused as too large")
def copy_refused(tab):
    path = os.path.join(tab.work, "refused.copy")
    numbered_lines(path, 17 * 1024 * 1024)
    with owners() as o:
        o.xclip(path)
        with tab.measured():
            paste(tab)
            idle(4)


@case("incr-liar", "a paste from an owner that announces 1 KB and sends 30 MB", slots=("clipboard",))
def incr_liar(tab):
    path = os.path.join(tab.work, "liar.copy")
    numbered_lines(path, 30 * 1000 * 1000)
    with owners() as o:
        with tab.measured():
            o.script("text", path, "CLIPBOARD", 262144, 1024)
            paste(tab)
            idle(5)


@case("incr-endless", "a paste from an owner whose increments never end", slots=("clipboard",))
def incr_endless(tab):
    with owners() as o:
        with tab.measured():
            o.script("endless", "CLIPBOARD", 262144)
            paste(tab)
            idle(12)


@case("incr-ten", "ten owners in one second, each sending 30 MB in increments, each pasted",
      slots=("clipboard",))
def incr_ten(tab):
    path = os.path.join(tab.work, "ten.copy")
    numbered_lines(path, 30 * 1000 * 1000)
    with owners() as o:
        with tab.measured():
            for i in range(10):
                if i % 2:
                    o.script("endless", "CLIPBOARD", 262144)
                else:
                    o.script("text", path, "CLIPBOARD", 262144)
                paste(tab)
                time.sleep(0.1)
            idle(8)


# ------------------------------------------------------------------------------------------- the tab


class Tab:
    """The program, its window and the shell loop in its tab. Command lines reach the loop through a
    fifo; each line's end is written to a second one."""

    def __init__(self, build, work, slots=()):
        self.work = work
        self.log = open(os.path.join(work, "quorterm.log"), "ab")
        self.commands = os.path.join(work, "commands")
        self.ends = os.path.join(work, "ends")
        os.mkfifo(self.commands)
        os.mkfifo(self.ends)
        home = os.path.join(work, "home")
        env = dict(os.environ)
        for key, sub in (("HOME", ""), ("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
                         ("XDG_DATA_HOME", ".local/share"), ("XDG_STATE_HOME", ".local/state"),
                         ("XDG_RUNTIME_DIR", "run")):
            env[key] = os.path.join(home, sub)
            os.makedirs(env[key], mode=0o700, exist_ok=True)
        if slots:
            # The drawer's slot list as the program keeps it: JSON text under "slots".
            import json
            listed = json.dumps([{"kind": k, "pinned": False, "config": {}} for k in slots], separators=(",", ":"))
            os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "QuorTerm"), exist_ok=True)
            with open(os.path.join(env["XDG_CONFIG_HOME"], "QuorTerm", "QuorTerm.json"), "w") as f:
                json.dump({"slots": listed}, f)
        loop = ("exec 3<>'%s'; while IFS= read -r line <&3; do eval \"$line\"; echo $? >'%s'; done"
                % (self.commands, self.ends))
        self.process = subprocess.Popen([os.path.join(build, "quorterm"), "-e", "sh", "-c", loop], env=env,
                                        stdout=self.log, stderr=self.log)
        self.window = self._find_window()
        self.busy = None
        time.sleep(3)  # the first frames, the drawer's start-up
        self._commands = open(self.commands, "w")

    def _find_window(self):
        for _ in range(300):
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                                 capture_output=True, text=True).stdout.split()
            if out:
                return int(out[0])
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        raise SystemExit("window_stall: the program showed no window (log: %s)" % self.log.name)

    def run(self, line, timeout=600):
        """Runs LINE in the tab and waits until it has ended; its output goes to the tab."""
        self._commands.write(line + "\n")
        self._commands.flush()
        result = {}

        def wait_end():
            with open(self.ends) as f:
                result["rc"] = f.read().strip()

        waiter = threading.Thread(target=wait_end, daemon=True)
        waiter.start()
        waiter.join(timeout)
        if waiter.is_alive():
            raise SystemExit("window_stall: %r did not end within %d s" % (line, timeout))
        return result["rc"]

    @contextlib.contextmanager
    def measured(self):
        """Pings the window while the block runs; the case's figures."""
        with Probe(self.window) as self.busy:
            yield

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=False)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


# ------------------------------------------------------------------------------------- display, bus


def own_bus():
    """Runs this tool again inside a private session bus when there is none."""
    if os.environ.get("DBUS_SESSION_BUS_ADDRESS") or os.environ.get("E2E_IN_DBUS") or not shutil.which(
            "dbus-run-session"):
        return
    folder = tempfile.mkdtemp(prefix="quorterm-bench-bus.")
    config = subprocess.run([os.path.join(HERE, "..", "scripts", "bus-config.sh"), folder], capture_output=True,
                            text=True, check=True).stdout.strip()
    env = dict(os.environ, E2E_IN_DBUS="1")
    rc = subprocess.call(["dbus-run-session", "--config-file=" + config, "--", sys.executable] + sys.argv, env=env)
    shutil.rmtree(folder, ignore_errors=True)
    sys.exit(rc)


def own_display(work, started):
    if os.environ.get("DISPLAY"):
        return
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=open(os.path.join(work, "xvfb.log"), "wb"))
    os.close(write)
    started.append(xvfb)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        raise SystemExit("window_stall: Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number
    if shutil.which("openbox"):
        started.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def row(name, figures, average):
    return "| %s | %.1f | %.0f | %.1f | %d | %d of %d | %d | %s |" % (
        name, figures["seconds"], figures["worst"], figures["median"], figures["gaps"], figures["late_seconds"],
        max(1, math.ceil(figures["seconds"])), figures["pings"], average)


def main():
    args = sys.argv[1:]
    if not args or args[0] in ("-h", "--help"):
        print(__doc__)
        sys.exit(0 if args else 2)
    if args[0] == "--list":
        for name, (_, about) in CASES.items():
            print("%-10s %s" % (name, about))
        return
    build, names = os.path.abspath(args[0]), args[1:] or ["text", "binary"]
    unknown = [n for n in names if n not in CASES]
    if unknown:
        sys.exit("window_stall: no case %s (--list)" % ", ".join(unknown))
    if not os.access(os.path.join(build, "quorterm"), os.X_OK):
        sys.exit("window_stall: %s/quorterm is not built" % build)
    if not shutil.which("xdotool"):
        sys.exit("window_stall: needs xdotool")
    own_bus()
    rounds = int(os.environ.get("STALL_ROUNDS", "1"))
    work = tempfile.mkdtemp(prefix="quorterm-window-stall.")
    started = []
    tab = None
    try:
        own_display(work, started)
        slots = []
        for name in names:
            slots += [k for k in CASES[name][0].slots if k not in slots]
        tab = Tab(build, work, slots)
        print("Window stalls: pings every %d ms, %s MiB floods, display %s" % (
            PROBE_EVERY * 1000, os.environ.get("STALL_MIB", "100"), os.environ["DISPLAY"]))
        print()
        print("| run | seconds | worst (ms) | median (ms) | gaps > 100 ms | seconds with one | pings | load average |")
        print("|---|---:|---:|---:|---:|---:|---:|---|")
        for _ in range(rounds):
            for name in names:
                tab.busy = None
                CASES[name][0](tab)
                busy = tab.busy
                if busy is None:
                    sys.exit("window_stall: case %s measured nothing (tab.measured())" % name)
                with Probe(tab.window) as idle:
                    time.sleep(max(1.0, busy.end - busy.start))
                print(row(name, busy.figures(), load()))
                print(row("control", idle.figures(), load()))
                sys.stdout.flush()
    finally:
        if tab:
            tab.close()
        for p in reversed(started):
            p.terminate()
            p.wait()
        if not os.environ.get("STALL_KEEP"):
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("window_stall: kept %s" % work, file=sys.stderr)


if __name__ == "__main__":
    main()
