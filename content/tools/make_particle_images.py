#!/usr/bin/env python3
"""Writes the particle images of content/textures/particles/ (the effect library's image names).

- smoke.png: 32 x 32 RGBA, a pale grey puff of three overlapping soft discs (straight alpha; the loader
  premultiplies it), brighter towards the top.
All drawn here; nothing is taken from elsewhere.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "textures", "particles")


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def smoke():
    side = 32
    lobes = ((12.0, 18.0, 9.0), (20.0, 17.0, 9.0), (16.0, 11.0, 8.0))  # centre x, centre y, radius
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            a = 0.0
            for cx, cy, r in lobes:
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
                a = max(a, 1.0 - d)
            a = min(1.0, a * 1.6)
            shade = int(round(150 + 80 * (1.0 - y / (side - 1))))
            row += [shade, shade, min(255, shade + 15), int(round(a * 255))]
        rows.append(row)
    return png(side, side, rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "smoke.png"), "wb") as f:
        f.write(smoke())


if __name__ == "__main__":
    main()
