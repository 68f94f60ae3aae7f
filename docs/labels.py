#!/usr/bin/env python3
"""The window's picture (a binary PPM of the 640 x 400 page, from the
window's screenshot hook) twice its size, with the parts of the screen
named around it in the console font, as a PNG.
Usage: labels.py IN.ppm FONT.psf.gz OUT.png"""
import gzip
import struct
import sys
import zlib

SCALE = 2          # the page's pixels
CELL = 8 * SCALE   # a character cell of the page, and of a label
LEFT, RIGHT, TOP, BOTTOM = 26 * CELL, 24 * CELL, 8 * CELL, 7 * CELL
BACK, TEXT, MARK = (0x20, 0x20, 0x28), (0xE8, 0xE8, 0xE8), (0xFF, 0x99, 0x33)


def font(path):
    """A PSF1 font with its Unicode table: code point -> 8 rows of bits."""
    data = gzip.open(path).read()
    assert data[:2] == b"\x36\x04", "not a PSF1 font"
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    table, at, glyph = {}, 4 + count * height, 0
    while mode & 2 and at + 1 < len(data) and glyph < count:
        (u,) = struct.unpack_from("<H", data, at)
        at += 2
        if u == 0xFFFF:
            glyph += 1
        elif u != 0xFFFE:
            table.setdefault(u, glyphs[glyph])
    return table


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(bytes(BACK) * (w * h))

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[(y * self.w + x) * 3:(y * self.w + x) * 3 + 3] = bytes(c)

    def box(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.dot(xx, yy, c)

    def frame(self, x, y, w, h, c, t=2):
        self.box(x, y, w, t, c)
        self.box(x, y + h - t, w, t, c)
        self.box(x, y, t, h, c)
        self.box(x + w - t, y, t, h, c)

    def text(self, glyphs, x, y, s, c=TEXT):
        for i, ch in enumerate(s):
            rows = glyphs.get(ord(ch), glyphs[ord("?")])
            for r, bits in enumerate(rows):
                for b in range(8):
                    if bits & (0x80 >> b):
                        self.box(x + (i * 8 + b) * SCALE, y + r * SCALE, SCALE, SCALE, c)

    def png(self, path):
        rows = b"".join(b"\0" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)) +
                      chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    data = open(sys.argv[1], "rb").read()
    magic, size, depth, pixels = data.split(b"\n", 3)
    w, h = map(int, size.split())
    assert (w, h) == (640, 400), "the window at scale 1, without the scope panel"
    glyphs = font(sys.argv[2])
    pic = Picture(LEFT + w * SCALE + RIGHT, TOP + h * SCALE + BOTTOM)
    for y in range(h):
        row = pixels[y * w * 3:(y + 1) * w * 3]
        wide = b"".join(row[x * 3:x * 3 + 3] * SCALE for x in range(w))
        for k in range(SCALE):
            at = ((TOP + y * SCALE + k) * pic.w + LEFT) * 3
            pic.px[at:at + len(wide)] = wide

    def cell(row, col):  # the top left corner of a page cell in the picture
        return LEFT + col * CELL, TOP + row * CELL

    def part(row, col, rows, cols):  # a part of the page framed
        x, y = cell(row, col)
        pic.frame(x - 2, y - 2, cols * CELL + 4, rows * CELL + 4, MARK)

    def label(lines, x, y, to=None):
        """Lines of text at (x, y), a leader from their first line's end (or
        start, on the right) to the point `to`."""
        for i, s in enumerate(lines):
            pic.text(glyphs, x, y + i * CELL, s)
        if to and x < to[0] < x + max(len(s) for s in lines) * CELL and to[1] > y:
            # Below the text: straight down from it.
            top = y + len(lines) * CELL + 2
            pic.box(to[0] - 1, top, 2, to[1] - top, MARK)
        elif to:
            tx, ty = to
            ly = y + CELL // 2
            if tx > x:
                sx = x + max(len(s) for s in lines) * CELL + CELL // 2
            else:
                sx = x - CELL // 2
            midx = tx
            pic.box(min(sx, midx), ly - 1, abs(midx - sx) + 1, 2, MARK)
            pic.box(midx - 1, min(ly, ty), 2, abs(ty - ly) + 1, MARK)

    # The instrument list: field names above, the instruments below them.
    part(2, 13, 1, 66)
    label(["Field names, the modulator's and then the carrier's: AR attack, DR decay,",
           "SL sustain level, RR release, ML frequency multiplier, KS key scale level,",
           "TL total level (0 loudest), WS wave select; A V E K tremolo, vibrato,",
           "sustaining, key scale rate. FB feedback, C connection (1: both sound)."],
          LEFT + 2 * CELL, 1 * CELL, (LEFT + 46 * CELL, TOP + 2 * CELL - 2))
    part(3, 1, 12, 11)
    label(["Instruments: number,", "name; F2 edits them,", "Backspace: the bank"], CELL, TOP + 6 * CELL,
          (LEFT + 1 * CELL - 2, TOP + 6 * CELL + CELL // 2))
    part(0, 0, 1, 80)
    label(["Title line: card,", "song file, * while", "changes are unsaved"], LEFT + w * SCALE + 2 * CELL,
          TOP - CELL // 2, (LEFT + 80 * CELL + 2, TOP))
    # The pattern view.
    part(16, 1, 32, 3)
    label(["Marker strip: the", "block's rows striped", "(Alt-B, Alt-E); -B-",
           "on the pattern's", "last row, or Jnn:", "it jumps to order", "entry nn"], CELL, TOP + 17 * CELL,
          (LEFT + 1 * CELL - 2, TOP + 18 * CELL + CELL // 2))
    part(16, 5, 32, 7)
    label(["Detail column: the", "instrument, volume", "and note of the", "current voice, every", "row"],
          CELL, TOP + 30 * CELL, (LEFT + 5 * CELL - 2, TOP + 30 * CELL + CELL // 2))
    part(16, 13, 32, 54)
    label(["Voice columns: the", "note of each of the", "18 voices (the", "cursor is blue)"],
          LEFT + w * SCALE + 2 * CELL, TOP + 36 * CELL, (LEFT + 66 * CELL, TOP + 36 * CELL + CELL // 2))
    part(16, 68, 32, 11)
    label(["Order list: four", "columns of 32", "entries, the song's", "patterns in play", "order; \u00b7\u00b7 an end"],
          LEFT + w * SCALE + 2 * CELL, TOP + 18 * CELL, (LEFT + 79 * CELL + 2, TOP + 18 * CELL + CELL // 2))
    # The status line, field by field.
    fields = [(2, 8, ["ticks a row"]), (14, 9, ["note keys'", "octave"]), (27, 9, ["current", "voice"]),
              (40, 11, ["this", "pattern"]), (55, 9, ["order", "cursor"]), (68, 10, ["song's size", "(hex bytes)"])]
    for col, cols, text in fields:
        part(49, col, 1, cols)
        x, y = cell(49, col)
        pic.box(x + CELL, y + CELL + 2, 2, CELL, MARK)
        for i, s in enumerate(text):
            pic.text(glyphs, x, y + 2 * CELL + 4 + i * CELL, s)
    pic.text(glyphs, LEFT - 22 * CELL, TOP + 49 * CELL, "Status line:")
    pic.png(sys.argv[3])


main()
