#!/usr/bin/env python3
"""Writes DENSE.QRX: the densest song the editor plays.

32 patterns of 32 rows, each in the 64-entry order list twice; every voice of
the 18 has a note on every row, and an instrument and a volume on row 0 of
each pattern. Tempo 3. Run from this folder: python3 make_dense.py
"""
import struct

INSTRUMENTS = [  # C0, modulator 20 40 60 80 E0, carrier 20 40 60 80 E0
    (b"ORGAN   ", [0x00, 0x21, 0x10, 0xF0, 0x77, 0x00, 0x21, 0x00, 0xF0, 0x77, 0x00]),
    (b"ADDFB   ", [0x0F, 0x22, 0x08, 0xE4, 0x45, 0x02, 0x21, 0x04, 0xF2, 0x56, 0x00]),
    (b"PLUCK   ", [0x06, 0x01, 0x1A, 0xF3, 0x35, 0x01, 0x01, 0x00, 0xF4, 0x26, 0x00]),
    (b"PLUCK2  ", [0x0A, 0x11, 0x12, 0xD5, 0x16, 0x00, 0x02, 0x02, 0xC6, 0x17, 0x03]),
    (b"VIBRATO ", [0x0A, 0xE1, 0x1A, 0xF3, 0x45, 0x00, 0xC1, 0x00, 0xF2, 0x35, 0x00]),
    (b"BELL    ", [0x04, 0x07, 0x15, 0xF5, 0x24, 0x00, 0x01, 0x00, 0xF3, 0x25, 0x00]),
]
PATTERNS = 32


def pattern(p):
    s = bytearray()
    for r in range(32):
        if r:
            s += bytes([0xFF, 1])
        for v in range(18):
            if r == 0:
                s += bytes([0xFE, v, (v + p) % len(INSTRUMENTS), 0xFD, v, (v * 3 + p) % 16])
            octave = 2 + (v + r // 4 + p) % 5
            s += bytes([v, octave << 4 | (v * 5 + r * 7 + p) % 12])
    return bytes(s + bytes([0xFF, 1, 0xFB]))


def main():
    pats = [pattern(p) for p in range(PATTERNS)] + [bytes([0xFF, 0x20, 0xFB])] * (128 - PATTERNS)
    order = list(range(PATTERNS)) * 2
    names = bytearray(b" " * 512)
    ins = bytearray(704)
    for i, (name, rec) in enumerate(INSTRUMENTS):
        names[8 * i:8 * i + 8] = name
        ins[11 * i:11 * i + 11] = bytes(rec)
    offsets, off = [], 0
    for s in pats:
        offsets.append(off)
        off += len(s)
    assert off <= 62464
    out = bytearray(b"QR") + names + bytes([3, len(order)])
    out += struct.pack("<128H", *offsets) + bytes(order) + ins + b"".join(pats)
    with open("DENSE.QRX", "wb") as f:
        f.write(out)


main()


def with_effects():
    """DENSEFX.QRX: DENSE.QRX with an effect on every voice of every fourth
    row (as many as its play image holds), arpeggio, slides, vibrato and
    volume slides in turn: none changes the order or the tempo, so both
    songs play the same rows."""
    kinds = [(0x0, 0x37), (0x1, 0x08), (0x2, 0x08), (0x4, 0x48), (0xA, 0x01), (0x3, 0x20)]
    fx = bytearray()
    for p in range(PATTERNS):
        for v in range(18):
            for r in range(0, 32, 4):
                c, x = kinds[(v + r + p) % len(kinds)]
                fx += bytes([p, v, r, c, x])
    with open("DENSE.QRX", "rb") as f:
        song = f.read()
    trailer = b"VDX1" + b"EFCT" + struct.pack("<I", len(fx)) + fx
    with open("DENSEFX.QRX", "wb") as f:
        f.write(song + trailer)


if __name__ == "__main__":
    main()
    with_effects()
