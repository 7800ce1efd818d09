#!/usr/bin/env python3
"""Key-to-screen latency of an X11 window: a key pressed through XTest, then the window's pixels read
back until the typed letter shows. Prints one latency in milliseconds per key, then the median.

    bench/key_latency.py WINDOW_ID [KEYS]

The window must hold a shell that echoes what is typed (the cursor steady, so that only the letter
changes what is read). The first key finds the row that changes; later keys read only that band.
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


def changed_rows(a, b, stride, height):
    return [r for r in range(height) if a[r * stride:(r + 1) * stride] != b[r * stride:(r + 1) * stride]]


def press(display, keycode):
    xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
    xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
    x11.XFlush(display)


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
    band = (0, height)
    out = []
    for i, keysym in enumerate(letters):
        time.sleep(0.15)  # the previous letter is drawn and the terminal is idle again
        before, stride = grab(display, window, 0, band[0], width, band[1] - band[0])
        code = x11.XKeysymToKeycode(display, keysym)
        start = time.perf_counter()
        press(display, code)
        seen = None
        while time.perf_counter() - start < 2.0:
            now, _ = grab(display, window, 0, band[0], width, band[1] - band[0])
            if now != before:
                seen = time.perf_counter()
                rows = changed_rows(before, now, stride, band[1] - band[0])
                break
        if seen is None:
            print("key %d: nothing changed within 2 s" % i, file=sys.stderr)
            continue
        if i == 0:
            # The letter's row, with a margin: later keys read only that band.
            top = band[0] + rows[0]
            bottom = band[0] + rows[-1] + 1
            band = (max(0, top - 4), min(height, bottom + 4))
            continue  # the first key also paid for finding the row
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
