#!/usr/bin/env python3
"""Key-to-screen latency of an X11 window: a key pressed through XTest, then the window's pixels read
back until the typed letter shows. Prints one latency in milliseconds per key, then the median.

    bench/key_latency.py WINDOW_ID [KEYS]

The window must hold a shell that echoes what is typed (the cursor steady, so that only the letter
changes there). The rest of the window may animate (clocks, widgets): before the first key the tool
watches the idle window for a while and leaves every pixel that changes on its own out, then finds the
letter's cell (what typing a letter changes and rubbing it out restores, twice), and the keys read
only the letter's row, from that cell rightwards up to the first animated pixel. The area read is printed on stderr.
Uses Xlib and XTest through ctypes: nothing to install beyond libx11 and libxtst.
"""
import ctypes
import ctypes.util
import statistics
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("rest", ctypes.c_char * 256)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage = None  # a macro; XFree of data and struct instead
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

ZPixmap = 2
AllPlanes = 0xFFFFFFFF


def grab(display, window, x, y, w, h):
    img = x11.XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap)
    if not img:
        return None
    data = ctypes.string_at(img.contents.data, img.contents.bytes_per_line * img.contents.height)
    stride = img.contents.bytes_per_line
    x11.XFree(img.contents.data)
    x11.XFree(img)
    return data, stride


TILE = 8  # pixels compared as one unit when looking for what changed


def changed_tiles(a, b, stride, height, bpp=4):
    """(row, tile) pairs whose pixels differ between two grabs of the same area."""
    out = set()
    tile = TILE * bpp
    for r in range(height):
        ra, rb = a[r * stride:(r + 1) * stride], b[r * stride:(r + 1) * stride]
        if ra == rb:
            continue
        for x in range(0, stride, tile):
            if ra[x:x + tile] != rb[x:x + tile]:
                out.add((r, x // tile))
    return out


def press(display, keycode):
    xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
    xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
    x11.XFlush(display)


def animated_tiles(display, window, width, height, seconds):
    """Tiles that change with no input at all: clocks, animations, a blinking cursor."""
    first, stride = grab(display, window, 0, 0, width, height)
    noisy = set()
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        time.sleep(0.03)
        now, _ = grab(display, window, 0, 0, width, height)
        noisy |= changed_tiles(first, now, stride, height)
    return noisy


def find_letter(display, window, width, height, keycode, noisy):
    """The bounding box (x0, y0, x1, y1) of the letter's cell: pixels that change when the letter is typed
    and come back when it is rubbed out, twice over (an animation that happens to tick does not)."""
    back = x11.XKeysymToKeycode(display, 0xFF08)
    letter = None
    for _ in range(2):
        before, stride = grab(display, window, 0, 0, width, height)
        press(display, keycode)
        time.sleep(0.3)
        typed, _ = grab(display, window, 0, 0, width, height)
        press(display, back)
        time.sleep(0.3)
        rubbed, _ = grab(display, window, 0, 0, width, height)
        tiles = changed_tiles(before, typed, stride, height) - changed_tiles(before, rubbed, stride, height)
        letter = tiles if letter is None else letter & tiles
    letter -= noisy
    if not letter:
        return None
    # The largest touching group: a lone glyph of an animation that flipped back is not the letter.
    groups, left = [], set(letter)
    while left:
        todo, group = [left.pop()], set()
        while todo:
            r, c = todo.pop()
            group.add((r, c))
            for n in ((r + dr, c + dc) for dr in (-1, 0, 1) for dc in (-1, 0, 1)):
                if n in left:
                    left.remove(n)
                    todo.append(n)
        groups.append(group)
    letter = max(groups, key=len)
    rows = [r for r, _ in letter]
    cols = [c for _, c in letter]
    return min(cols) * TILE, min(rows), min(width, (max(cols) + 1) * TILE), max(rows) + 1


def main():
    window = int(sys.argv[1], 0)
    keys = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("key_latency: no display")
    attrs = XWindowAttributes()
    x11.XGetWindowAttributes(display, window, ctypes.byref(attrs))
    width, height = attrs.width, attrs.height
    letters = [0x61 + i % 26 for i in range(keys)]  # XK_a...
    codes = [x11.XKeysymToKeycode(display, k) for k in letters]
    noisy = animated_tiles(display, window, width, height, 2.0)
    box = find_letter(display, window, width, height, codes[0], noisy)
    if box is None:
        sys.exit("key_latency: the first key changed nothing that stayed on screen")
    # The letter's row with a margin, from the letter rightwards (later letters follow it) up to the
    # first animated tile on those rows.
    top, bottom = max(0, box[1] - 4), min(height, box[3] + 4)
    left = max(0, box[0] - TILE)
    right = width
    for r, c in noisy:
        if top <= r < bottom and c * TILE >= box[2] and c * TILE < right:
            right = c * TILE
    print("key_latency: reading x %d-%d, y %d-%d of %dx%d (%d animated tiles left out)" %
          (left, right, top, bottom, width, height, len(noisy)), file=sys.stderr)
    out = []
    for code in codes:
        time.sleep(0.15)  # the previous letter is drawn and the terminal is idle again
        before, _ = grab(display, window, left, top, right - left, bottom - top)
        start = time.perf_counter()
        press(display, code)
        seen = None
        while time.perf_counter() - start < 2.0:
            now, _ = grab(display, window, left, top, right - left, bottom - top)
            if now != before:
                seen = time.perf_counter()
                break
        if seen is None:
            print("key_latency: nothing changed within 2 s", file=sys.stderr)
            continue
        out.append((seen - start) * 1000)
        print("%.2f" % out[-1])
    # Rub the letters out again.
    back = x11.XKeysymToKeycode(display, 0xFF08)
    for _ in letters:
        press(display, back)
    if out:
        print("median %.2f ms over %d keys (min %.2f, max %.2f)" % (statistics.median(out), len(out), min(out),
                                                                    max(out)))


if __name__ == "__main__":
    main()
