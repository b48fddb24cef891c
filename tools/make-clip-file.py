#!/usr/bin/env python3
"""Writes a clip file (.qc) from a small JSON description, without the client.

The file has the layout that the client's clip-file reader takes (src/ui/ClipFile.h): version 2, no content
hash, textures, shapes (with filled rectangles, textured polygons or none), timelines whose children are other
definitions of the file (with an optional scale grid), text fields with a default text, and the export table. The
same bytes as ClipFileWriter (src/ui/ClipFileWriter.cpp).

Description:
    {
      "textures": [{"tag": 1, "width": 16, "height": 16, "checker": ["#e0b040ff", "#1a2238ff"], "cell": 4},
                   {"tag": 34, "format": 10, "width": 2, "height": 1, "pixels": "00ff"}],
      "shapes": [3, {"id": 5, "rects": [[0, 0, 16, 8, "#ff0000ff"]]},
                 {"id": 6, "polygons": [{"texture": 0, "record": 22,
                                          "points": [[0, 0, 0, 0], [16, 0, 65535, 0],
                                                     [16, 16, 65535, 65535], [0, 16, 0, 65535]]}]}],
      "textFields": [{"id": 4, "text": "Hello"}],
      "timelines": [{"id": 1, "frames": 1, "frameRate": 24,
                     "children": [{"id": 3}, {"id": 4, "name": "label"}],
                     "grid": [4, 4, 12, 12]},
                    {"id": 2, "frames": 2, "labels": ["on", "off"], "children": [{"id": 3}]}],
      "markers": [{"id": 9, "code": 38}],
      "exports": [{"name": "button", "id": 1}],
      "halvingAllowed": false,
      "texturesInTextureFile": false
    }

"halvingAllowed" writes tag 23 (the textures may be halved); "texturesInTextureFile" writes tag 26 and texture tags
without pixels (the texture file is then written with --texture-file). A child with "x" and / or "y" is
placed there (a translation matrix); without them it sits at its parent's origin.

Usage: make-clip-file.py [--texture-file] DESCRIPTION.json OUTPUT
"""
import json
import os
import struct
import sys
import tempfile


def text(value):
    data = value.encode("utf-8")[:254]
    return struct.pack("<B", len(data)) + data


def tag(tag_id, body):
    return struct.pack("<Bi", tag_id, len(body)) + body


def pixel_bytes(fmt):
    return {2: 2, 9: 2, 3: 2, 4: 2, 6: 2, 10: 1}.get(fmt, 4)


def texture_pixels(t):
    """Level 0's bytes, row-major: "pixels" (hex of the format's bytes) or an RGBA "checker" of two colours."""
    if "pixels" in t:
        return bytes.fromhex(t["pixels"])
    first, second = (bytes.fromhex(c.lstrip("#"))[:4] for c in t["checker"])
    cell = t.get("cell", 4)
    out = bytearray()
    for y in range(t["height"]):
        for x in range(t["width"]):
            out += first if (x // cell + y // cell) % 2 == 0 else second
    return bytes(out)


def tiled(pixels, width, height, bpp):
    out = bytearray()
    for band in range(0, height, 32):
        for column in range(0, width, 32):
            for y in range(band, min(height, band + 32)):
                start = (y * width + column) * bpp
                out += pixels[start:start + min(32, width - column) * bpp]
    return bytes(out)


def texture_tag(t, with_pixels=True):
    tag_id, fmt = t.get("tag", 1), t.get("format", 0)
    width, height = t["width"], t["height"]
    pixels = texture_pixels(t)
    bpp = pixel_bytes(fmt)
    body = struct.pack("<BHH", fmt, width, height)
    if not with_pixels:
        return tag(tag_id, body)
    body += tiled(pixels, width, height, bpp) if 27 <= tag_id <= 29 else pixels
    if tag_id == 19:
        level = 1
        while True:
            w, h = max(1, width >> level), max(1, height >> level)
            for y in range(h):
                for x in range(w):
                    start = ((y << level) * width + (x << level)) * bpp
                    body += pixels[start:start + bpp].ljust(bpp, b"\0")
            if w == 1 and h == 1:
                break
            level += 1
    return tag(tag_id, body)


def polygon_shape(shape):
    polygons = shape["polygons"]
    body = struct.pack("<HHH", shape["id"], len(polygons), sum(len(p["points"]) for p in polygons))
    for p in polygons:
        points = p["points"]
        item = struct.pack("<BB", p.get("texture", 0), len(points))
        for x, y, _, _ in points:
            item += struct.pack("<ii", round(x * 20), round(y * 20))
        for _, _, u, v in points:
            item += struct.pack("<HH", u, v)
        body += tag(p.get("record", 22), item)
    return tag(18, body + struct.pack("<Bi", 0, 0))


def build(desc):
    textures = desc.get("textures", [])
    shapes = desc.get("shapes", [])
    fields = desc.get("textFields", [])
    timelines = desc.get("timelines", [])
    markers = desc.get("markers", [])
    exports = desc.get("exports", [])

    # A child placed with "x" / "y" gets a translation matrix (tag 8, indexed in file order).
    matrices = []
    placed = {}
    for t in timelines:
        for i, c in enumerate(t.get("children", [])):
            if "x" in c or "y" in c:
                placed[(t["id"], i)] = len(matrices)
                matrices.append((1.0, 0.0, 0.0, 1.0, float(c.get("x", 0)), float(c.get("y", 0))))

    out = bytearray(b"QL")
    out += struct.pack(">II", 2, 0)
    out += struct.pack("<6H", len(shapes), len(timelines), len(textures), len(fields), len(matrices), 0)
    out += bytes(5)
    out += struct.pack("<H", len(exports))
    for e in exports:
        out += struct.pack("<H", e["id"])
    for e in exports:
        out += text(e["name"])

    # Shapes, text fields and timelines share one id space: a second definition of an id would stand in for
    # the first wherever a timeline places it.
    seen = set()
    for item in list(shapes) + list(desc.get("textFields", [])) + list(desc.get("timelines", [])):
        item_id = item if isinstance(item, int) else item["id"]
        if item_id in seen:
            raise SystemExit(f"make-clip-file: id {item_id} is defined twice")
        seen.add(item_id)
    if desc.get("halvingAllowed"):
        out += tag(23, b"")
    separate = desc.get("texturesInTextureFile", False)
    if separate:
        out += tag(26, b"")
    for t in textures:
        out += texture_tag(t, not separate)
    for shape in shapes:
        if isinstance(shape, dict) and "polygons" in shape:
            out += polygon_shape(shape)
    for shape in shapes:
        if isinstance(shape, dict) and "polygons" in shape:
            continue
        # A shape is its id, or {"id", "rects": [[left, top, right, bottom, "#rrggbbaa"], ...]}.
        shape_id = shape if isinstance(shape, int) else shape["id"]
        rects = [] if isinstance(shape, int) else shape.get("rects", [])
        body = struct.pack("<HH", shape_id, len(rects))
        for left, top, right, bottom, colour in rects:
            rgba = bytes.fromhex(colour.lstrip("#"))
            body += tag(4, struct.pack("<4f", left, top, right, bottom) + rgba[:4].ljust(4, b"\xff"))
        out += tag(2, body + struct.pack("<Bi", 0, 0))
    for f in fields:
        body = struct.pack("<H", f["id"]) + b"\xff" + struct.pack("<i", -1) + bytes(6)
        body += struct.pack("<4h", *f.get("box", (0, 0, 100, 20))) + b"\x00" + text(f.get("text", ""))
        out += tag(7, body)
    for m in matrices:
        out += tag(8, struct.pack("<6f", *m))
    for t in timelines:
        frames = t.get("frames", 1) or 1
        children = t.get("children", [])
        body = struct.pack("<HBH", t["id"], t.get("frameRate", 24), frames)
        body += struct.pack("<i", len(children) * frames)
        for _ in range(frames):
            for c in range(len(children)):
                body += struct.pack("<3H", c, placed.get((t["id"], c), 0xFFFF), 0xFFFF)
        body += struct.pack("<H", len(children))
        for c in children:
            body += struct.pack("<H", c["id"])
        for c in children:
            name = c.get("name", "")
            body += text(name) if name else b"\xff"
        labels = t.get("labels", [])
        for frame in range(frames):
            label = labels[frame] if frame < len(labels) else ""
            body += tag(11, struct.pack("<H", len(children)) + (text(label) if label else b"\xff"))
        body += struct.pack("<Bi", 0, 0)
        out += tag(10, body)
    for t in timelines:
        if "grid" in t:  # the scale grid: [left, top, right, bottom]
            out += tag(48, struct.pack("<H4h", t["id"], *t["grid"]))
    if markers:
        out += tag(37, struct.pack("<H", len(markers)))
        for m in markers:
            code = m.get("code", 38)
            out += tag(code if 38 <= code <= 40 else 38, struct.pack("<H", m["id"]))
    out += struct.pack("<Bi", 0, 0)
    return bytes(out)


def build_texture_file(desc):
    out = bytearray(b"QL") + struct.pack(">II", 2, 0)
    for t in desc.get("textures", []):
        out += texture_tag(t)
    out += struct.pack("<Bi", 0, 0)
    return bytes(out)


def main():
    args = sys.argv[1:]
    texture_file = "--texture-file" in args
    args = [a for a in args if a != "--texture-file"]
    if len(args) != 2:
        sys.exit(__doc__)
    sys.argv[1:] = args
    with open(sys.argv[1], encoding="utf-8") as f:
        desc = json.load(f)
    data = build_texture_file(desc) if texture_file else build(desc)
    folder = os.path.dirname(os.path.abspath(sys.argv[2]))
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".clip-")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.chmod(temp, 0o644)
    os.replace(temp, sys.argv[2])


if __name__ == "__main__":
    main()
