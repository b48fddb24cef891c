#!/usr/bin/env python3
"""Writes the particle images of content/textures/particles/ (the effect library's image names).

- smoke.png: 32 x 32 RGBA, a pale grey puff of three overlapping soft discs (straight alpha; the loader
  premultiplies it), brighter towards the top.
- sparkle.png: 32 x 32 RGBA, a white four-pointed star with a soft core.
Each image has a meta file that makes it a texture asset of a fixed id: the effect library lists its
textures by these ids. All drawn here; nothing is taken from elsewhere.
"""
import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "textures", "particles")

# The texture ids of the images (content/effects/library.json names its textures by them).
IDS = {
    "smoke.png": "5d3c0b7e-1f2a-4c8e-9b6d-3a7f1e2c4d51",
    "sparkle.png": "8a4e2f1c-6b3d-4e7a-a5c9-2d1f0e8b7c63",
}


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


def sparkle():
    side = 32
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            dx = abs(x + 0.5 - side / 2) / (side / 2)
            dy = abs(y + 0.5 - side / 2) / (side / 2)
            # Two thin rays that taper to their tips, and a soft core.
            ray = max(1.0 - dx - 6.0 * dy, 1.0 - dy - 6.0 * dx, 0.0)
            core = max(0.0, 1.0 - math.hypot(dx, dy) * 3.0)
            a = min(1.0, ray * 1.5 + core)
            row += [255, 255, 255, int(round(a * 255))]
        rows.append(row)
    return png(side, side, rows)


def main(out=OUT):
    os.makedirs(out, exist_ok=True)
    for name, draw in (("smoke.png", smoke), ("sparkle.png", sparkle)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw())
        with open(os.path.join(out, name + ".meta"), "w", encoding="utf-8", newline="") as f:
            f.write(json.dumps({"id": IDS[name], "type": "TextureAsset"}, indent=2) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else OUT)
