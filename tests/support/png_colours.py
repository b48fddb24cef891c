#!/usr/bin/env python3
"""What the PNG pictures the client writes show, for the tests that run it.

    png_colours.py lit FILE
        "png: WxH, N of M pixels lit, most lit #rrggbb" (lit: not black; most lit: the commonest colour of those)
    png_colours.py compare REFERENCE FILE
        for each picture "png: WxH, commonest #rrggbb in P% of the pixels", then "colours: the WxH picture's
        colour shares differ from the RxS picture's by D%": half the sum, over every colour either shows, of
        the difference of the shares of the pixels it takes in the two (0% for pictures of one content at two
        sizes, 100% for pictures without a colour in common).

Reads 8-bit RGB and RGBA pictures, not interlaced, with any of the row filters; anything else is told in
one line ("png: not a PNG file", "png: WxH, colour type T not read").
"""
import collections
import struct
import sys
import zlib


def read(path):
    """(width, height, rows of RGB byte triples) or a line telling why the picture is not read."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return "png: not a PNG file"
    at, idat, width, height, depth, kind, interlace = 8, b"", 0, 0, 0, 0, 0
    while at + 8 <= len(data):
        size, name = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if name == b"IHDR" and len(body) >= 13:
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body[:13])
        elif name == b"IDAT":
            idat += body
        at += 12 + size
    channels = {2: 3, 6: 4}.get(kind)
    if channels is None or depth != 8 or interlace != 0 or width == 0 or height == 0:
        return "png: %dx%d, colour type %d not read" % (width, height, kind)
    try:
        raw = zlib.decompress(idat)
    except zlib.error:
        return "png: %dx%d, its pixels not read" % (width, height)
    stride = width * channels
    if len(raw) < height * (stride + 1):
        return "png: %dx%d, its pixels cut short" % (width, height)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind_of_filter = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = previous[i], previous[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                line[i] = (line[i] + a) & 255
            elif kind_of_filter == 2:
                line[i] = (line[i] + b) & 255
            elif kind_of_filter == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([bytes(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def colour(rgb):
    return "#%02x%02x%02x" % tuple(rgb)


def lit(path):
    picture = read(path)
    if isinstance(picture, str):
        return picture
    width, height, rows = picture
    counts = collections.Counter(rgb for row in rows for rgb in row if rgb != b"\0\0\0")
    most = colour(counts.most_common(1)[0][0]) if counts else "none"
    return "png: %dx%d, %d of %d pixels lit, most lit %s" % (width, height, sum(counts.values()), width * height, most)


def compare(reference_path, path):
    pictures = [read(reference_path), read(path)]
    lines, shares = [], []
    for picture in pictures:
        if isinstance(picture, str):
            lines.append(picture)
            continue
        width, height, rows = picture
        counts = collections.Counter(rgb for row in rows for rgb in row)
        share = {rgb: n / (width * height) for rgb, n in counts.items()}
        top = counts.most_common(1)[0][0]
        lines.append("png: %dx%d, commonest %s in %.1f%% of the pixels" % (width, height, colour(top), 100 * share[top]))
        shares.append((width, height, share))
    if len(shares) == 2:
        (rw, rh, a), (w, h, b) = shares
        apart = sum(abs(a.get(rgb, 0.0) - b.get(rgb, 0.0)) for rgb in set(a) | set(b)) / 2
        lines.append("colours: the %dx%d picture's colour shares differ from the %dx%d picture's by %.1f%%" %
                     (w, h, rw, rh, 100 * apart))
    return "\n".join(lines)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "lit":
        print(lit(sys.argv[2]))
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        print(compare(sys.argv[2], sys.argv[3]))
    else:
        sys.exit("usage: png_colours.py lit FILE | compare REFERENCE FILE")
