#!/usr/bin/env python3
"""Writes a clip file (.qc) from a small JSON description, without the client.

The file has the layout that the client's clip-file reader takes (src/ui/ClipFile.h): version 2, no content
hash, shapes (with filled rectangles or none), timelines whose children are other definitions of the file, text fields with
a default text, and the export table. The same bytes as ClipFileWriter (src/ui/ClipFileWriter.cpp).

Description:
    {
      "shapes": [3, {"id": 5, "rects": [[0, 0, 16, 8, "#ff0000ff"]]}],
      "textFields": [{"id": 4, "text": "Hello"}],
      "timelines": [{"id": 1, "frames": 1, "frameRate": 24,
                     "children": [{"id": 3}, {"id": 4, "name": "label"}]}],
      "markers": [{"id": 9, "code": 38}],
      "exports": [{"name": "button", "id": 1}]
    }

Usage: make-clip-file.py DESCRIPTION.json OUTPUT.qc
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


def build(desc):
    shapes = desc.get("shapes", [])
    fields = desc.get("textFields", [])
    timelines = desc.get("timelines", [])
    markers = desc.get("markers", [])
    exports = desc.get("exports", [])

    out = bytearray(b"QL")
    out += struct.pack(">II", 2, 0)
    out += struct.pack("<6H", len(shapes), len(timelines), 0, len(fields), 0, 0)
    out += bytes(5)
    out += struct.pack("<H", len(exports))
    for e in exports:
        out += struct.pack("<H", e["id"])
    for e in exports:
        out += text(e["name"])

    for shape in shapes:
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
        body += struct.pack("<4H", 0, 0, 100, 20) + b"\x00" + text(f.get("text", ""))
        out += tag(7, body)
    for t in timelines:
        frames = t.get("frames", 1) or 1
        children = t.get("children", [])
        body = struct.pack("<HBH", t["id"], t.get("frameRate", 24), frames)
        body += struct.pack("<i", len(children) * frames)
        for _ in range(frames):
            for c in range(len(children)):
                body += struct.pack("<3H", c, 0xFFFF, 0xFFFF)
        body += struct.pack("<H", len(children))
        for c in children:
            body += struct.pack("<H", c["id"])
        for c in children:
            name = c.get("name", "")
            body += text(name) if name else b"\xff"
        for _ in range(frames):
            body += tag(11, struct.pack("<H", len(children)) + b"\xff")
        body += struct.pack("<Bi", 0, 0)
        out += tag(10, body)
    if markers:
        out += tag(37, struct.pack("<H", len(markers)))
        for m in markers:
            code = m.get("code", 38)
            out += tag(code if 38 <= code <= 40 else 38, struct.pack("<H", m["id"]))
    out += struct.pack("<Bi", 0, 0)
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        data = build(json.load(f))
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
