#!/usr/bin/env python3
"""What the X server shows, for the window tests (Xlib through ctypes).

  xpage.py page        where the editor's page is on the screen, as it is
                       seen (not as the program thinks it drew it):
                       "X Y W H SW SH": the page's place and size, the
                       screen's size, found by the red status row (row 49,
                       the lowest red on the screen); "none" when unseen
  xpage.py cell R C    the colours (RRGGBB) of the pixels of that cell
  xpage.py differ WINDOW PPM
                       how many pixels of the window, as the X server
                       shows it, differ from the picture PPM (the editor's
                       own, from VORDANE_SDL_SHOT): what it drew but did not
                       send; "size" when the two differ in size
  xpage.py panel SIZE  a dock at the bottom of the screen that keeps SIZE
                       pixels from other windows (as a desktop's panel),
                       until killed
"""
import ctypes
import ctypes.util
import signal
import sys
import time

x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSetWMNormalHints.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class XSizeHints(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_long)] + [(n, ctypes.c_int) for n in (
        "x", "y", "width", "height", "min_width", "min_height", "max_width", "max_height", "width_inc",
        "height_inc", "min_aspect_x", "min_aspect_y", "max_aspect_x", "max_aspect_y", "base_width",
        "base_height", "win_gravity")]


ZPIXMAP = 2
US_POSITION, US_SIZE = 1, 2
ALL_PLANES = 0xFFFFFFFF
BLUE = b"\xaa\x00\x00"  # 0000AA as B, G, R
RED = b"\x00\x00\xaa"   # AA0000


def display():
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("no display")
    return d


def pixel_at(line, colour, start=0, last=False):
    """The first (or last) pixel of a 32-bit line in that colour, or -1."""
    i = line.rfind(colour) if last else line.find(colour, start * 4)
    while i >= 0 and i % 4 != 0:
        i = line.rfind(colour, 0, i) if last else line.find(colour, i + 1)
    return i // 4 if i >= 0 else -1


def screen():
    """The screen's pixels: width, height, lines of 32-bit pixels."""
    d = display()
    sw, sh = x.XDisplayWidth(d, 0), x.XDisplayHeight(d, 0)
    p = x.XGetImage(d, x.XDefaultRootWindow(d), 0, 0, sw, sh, ALL_PLANES, ZPIXMAP)
    if not p:
        sys.exit("no image of the screen")
    img = XImage.from_address(p)
    if img.bits_per_pixel != 32:
        sys.exit("a 32-bit screen is needed")
    data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
    return sw, sh, [data[y * img.bytes_per_line:y * img.bytes_per_line + sw * 4] for y in range(sh)]


def find_page(sw, sh, lines):
    """(x, y, w, h) of the page, found by its red status row, the lowest red
    on the screen; None when it is not seen whole."""
    bottom = next((y for y in range(sh - 1, -1, -1) if pixel_at(lines[y], RED) >= 0), -1)
    if bottom < 0:
        return None
    left, right = pixel_at(lines[bottom], RED), pixel_at(lines[bottom], RED, last=True)
    w = right - left + 1
    h = w * 400 // 640
    top = bottom + 1 - h
    if top < 0:
        return None
    return left, top, w, h


def differ(window, ppm):
    data = open(ppm, "rb").read()
    magic, size, depth, pixels = data.split(b"\n", 3)
    w, h = map(int, size.split())
    d = display()
    p = x.XGetImage(d, window, 0, 0, w, h, ALL_PLANES, ZPIXMAP)
    if not p:
        return "size"
    img = XImage.from_address(p)
    if img.bits_per_pixel != 32 or img.width != w or img.height != h:
        return "size"
    seen = ctypes.string_at(img.data, img.bytes_per_line * h)
    count = 0
    for y in range(h):
        line = seen[y * img.bytes_per_line:y * img.bytes_per_line + w * 4]
        rgb = bytearray(w * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        want = pixels[y * w * 3:(y + 1) * w * 3]
        if rgb != want:
            count += sum(rgb[i:i + 3] != want[i:i + 3] for i in range(0, w * 3, 3))
    return str(count)


def page():
    sw, sh, lines = screen()
    p = find_page(sw, sh, lines)
    return "none" if p is None else "%d %d %d %d %d %d" % (p + (sw, sh))


def cell(row, col):
    """The colours (RRGGBB) of the pixels of one cell of the page."""
    sw, sh, lines = screen()
    p = find_page(sw, sh, lines)
    if p is None:
        return "none"
    left, top, w, h = p
    x0, x1 = left + col * w // 80, left + (col + 1) * w // 80
    y0, y1 = top + row * h // 50, top + (row + 1) * h // 50
    seen = set()
    for y in range(y0, y1):
        for i in range(x0, x1):
            b, g, r = lines[y][i * 4:i * 4 + 3]
            seen.add("%02x%02x%02x" % (r, g, b))
    return " ".join(sorted(seen))


def panel(size):
    d = display()
    sw, sh = x.XDisplayWidth(d, 0), x.XDisplayHeight(d, 0)
    root = x.XDefaultRootWindow(d)
    w = x.XCreateSimpleWindow(d, root, 0, sh - size, sw, size, 0, 0, 0x444444)
    atom = lambda name: x.XInternAtom(d, name, 0)
    dock = (ctypes.c_long * 1)(atom(b"_NET_WM_WINDOW_TYPE_DOCK"))
    x.XChangeProperty(d, w, atom(b"_NET_WM_WINDOW_TYPE"), 4, 32, 0, dock, 1)  # 4: XA_ATOM
    strut = (ctypes.c_long * 12)(0, 0, 0, size, 0, 0, 0, 0, 0, 0, 0, sw - 1)
    x.XChangeProperty(d, w, atom(b"_NET_WM_STRUT_PARTIAL"), 6, 32, 0, strut, 12)  # 6: XA_CARDINAL
    x.XChangeProperty(d, w, atom(b"_NET_WM_STRUT"), 6, 32, 0, strut, 4)
    hints = XSizeHints(flags=US_POSITION | US_SIZE, x=0, y=sh - size, width=sw, height=size)
    x.XSetWMNormalHints(d, w, ctypes.byref(hints))
    x.XMapWindow(d, w)
    x.XFlush(d)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        time.sleep(60)


if __name__ == "__main__":
    if sys.argv[1:2] == ["page"]:
        print(page())
    elif sys.argv[1:2] == ["cell"] and len(sys.argv) == 4:
        print(cell(int(sys.argv[2]), int(sys.argv[3])))
    elif sys.argv[1:2] == ["differ"] and len(sys.argv) == 4:
        print(differ(int(sys.argv[2], 0), sys.argv[3]))
    elif sys.argv[1:2] == ["panel"] and len(sys.argv) == 3:
        panel(int(sys.argv[2]))
    else:
        sys.exit(__doc__)
