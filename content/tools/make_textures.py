#!/usr/bin/env python3
"""Writes the sample textures of content/textures/.

- checker.png: 32 x 32 RGBA, red and blue squares of 8 pixels with a half-transparent green border row;
- solid.ktx: a KTX 1 file of one 8 x 8 ETC1 level (four solid blocks of one colour);
- levels.pvr: a PVR (version 3) file of 16 x 16 PVRTC 4 bpp with its five levels, each level one opaque
  colour (red, green, blue, white, grey from the full size down);
- hero.png and hero-mask.png: a 16 x 16 RGB picture and its grey mask, the parts of the recoloured image
  resource "textures/hero.png|textures/hero-mask.png:hue:120.recolor";
- hero.texpair: the texture pair of the picture and its mask, one texture name a line.
All drawn here; nothing is taken from elsewhere.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "textures")


def png(width, height, channels, rows):
    colour_type = {1: 0, 3: 2, 4: 6}[channels]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def checker():
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            if y == 0:
                row += [0, 255, 0, 128]
            elif ((x // 8) + (y // 8)) % 2 == 0:
                row += [255, 0, 0, 255]
            else:
                row += [0, 0, 255, 255]
        rows.append(row)
    return png(32, 32, 4, rows)


def etc1_solid_block(r5, g5, b5):
    # Differential mode, zero deltas, table 0 for both halves, every pixel index 0 (base + 2).
    word = (r5 << 27) | (g5 << 19) | (b5 << 11) | 0x2
    return struct.pack(">I", word) + b"\x00\x00\x00\x00"


def solid_ktx():
    width = height = 8
    data = etc1_solid_block(20, 10, 5) * 4
    header = bytes([0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])
    header += struct.pack("<13I", 0x04030201, 0, 1, 0, 0x8D64, 0x1907, width, height, 0, 0, 1, 1, 0)
    return header + struct.pack("<I", len(data)) + data


def pvrtc_opaque_word(r5, g5, b5):
    # Modulation 0 everywhere (colour A only); colours A and B opaque, A's blue in four bits.
    colour_a = 0x8000 | (r5 << 10) | (g5 << 5) | ((b5 >> 1) << 1)
    colour_b = 0x8000 | (r5 << 10) | (g5 << 5) | b5
    return struct.pack("<II", 0, colour_a | (colour_b << 16))


def levels_pvr():
    side = 16
    # version, flags, pixel format 3 (PVRTC 4 bpp RGBA) as 64 bits, colour space 0, channel type,
    # height, width, depth, surfaces, faces, mipMapCount, metaDataSize
    header = struct.pack("<IIQIIIIIIIII", 0x03525650, 0, 3, 0, 0, side, side, 1, 1, 1, 5, 0)
    colours = [(31, 0, 0), (0, 31, 0), (0, 0, 31), (31, 31, 31), (16, 16, 16)]
    data = b""
    for level, colour in enumerate(colours):
        s = max(1, side >> level)
        words = max(2, s // 4) * max(2, s // 4)
        data += pvrtc_opaque_word(*colour) * words
    return header + data


def hero():
    rows = [[(200 if x < 8 else 40), 60, (40 if x < 8 else 200)] for x in range(16)]
    return png(16, 16, 3, [sum(rows, [])] * 16)


def hero_mask():
    return png(16, 16, 1, [[255 if y < 8 else 0 for _ in range(16)] for y in range(16)])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in (("checker.png", checker()), ("solid.ktx", solid_ktx()), ("levels.pvr", levels_pvr()),
                       ("hero.png", hero()),
                       ("hero-mask.png", hero_mask()),
                       ("hero.texpair", b"textures/hero.png\ntextures/hero-mask.png\n")):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
