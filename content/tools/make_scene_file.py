#!/usr/bin/env python3
"""Writes the sample scene file (the older chunked model file) into content/models/ (or into OUTDIR):

    python3 content/tools/make_scene_file.py [OUTDIR]

crate.ql3d: version 2, 30 frames per second, frames 0 to 30; one material "crate" (colours, no textures),
one mesh "crate" (a quantised triangle with 16-bit indices), the camera "view", the parts "root" (the
mesh, two keyframes whose second moves only in x) and "lid" (a child of "root" carrying the camera), a
chunk of an unknown kind that readers skip, and the end chunk. All numbers are big-endian.

stage_scene_file() is the reward views' stage scene, which make_content.py writes into content/scenes/.
"""
import os
import struct
import sys


def u8(v): return struct.pack(">B", v)
def u16(v): return struct.pack(">H", v)
def s16(v): return struct.pack(">h", v)
def u32(v): return struct.pack(">I", v)
def f32(v): return struct.pack(">f", v)
def text(s):
    data = s.encode("utf-8")
    return u16(len(data)) + data


def chunk(tag, payload):
    return u32(len(payload)) + tag.encode("ascii") + payload + u32(0)


def scene_file():
    head = u16(2) + u16(30) + u16(0) + u16(30) + text("") + u8(1)
    material = (text("crate") + text("") + u8(4) + u8(0) + u32(0xFFFFFFFF)
                + u8(0) + u32(0xFF806040) + u8(0) + u32(0) + text("") + text("")
                + u8(0) + u32(0) + u8(0) + u32(0) + text("") + f32(1.0) + f32(1.0)
                + text("") + text("") + text("") + u32(0))
    positions = [0, 0, 0, 32512, 0, 0, 0, 32512, 0]
    mesh = (text("crate") + text("crate_lod") + u8(1)
            + text("POSITION") + u8(0) + u8(0) + u8(3) + f32(2.0) + u32(3) + b"".join(s16(v) for v in positions)
            + u8(0) + u8(0) + u32(0)
            + u8(1) + text("crate") + u32(1) + u8(1) + u8(2) + u16(0) + u16(1) + u16(2))
    camera = text("view") + f32(0.0) + f32(50.0) + f32(1.5) + f32(1.0) + f32(100.0)

    def rest(t, x):
        return u16(t) + s16(0) + s16(0) + s16(0) + s16(32512) + f32(x) + f32(0) + f32(0) + f32(1) + f32(1) + f32(1)

    root = (text("root") + text("") + u16(1) + b"GEOM" + text("crate") + u16(0)
            + u16(2) + u8(0b10) + rest(0, 0.0) + u16(30) + f32(3.0))
    lid = text("lid") + text("root") + u16(1) + b"CAME" + text("view") + text("main") + u16(0)
    nodes = u16(2) + root + lid
    return (b"QL3D" + chunk("HEAD", head) + chunk("MATE", material) + chunk("GEOM", mesh)
            + chunk("CAME", camera) + chunk("NODE", nodes) + chunk("XTRA", b"\x00" * 6) + chunk("WEND", b""))


def stage_scene_file():
    """The stage behind the reward views' models (content/scenes/stage.ql3d): the items "stage_a" (a floor with
    the rim "stage_a_rim" below it) and "stage_b" (a second floor), each a triangle of the one mesh."""
    head = u16(2) + u16(30) + u16(0) + u16(0) + text("") + u8(1)
    material = (text("stage") + text("") + u8(4) + u8(0) + u32(0xFFFFFFFF)
                + u8(0) + u32(0xFF405070) + u8(0) + u32(0) + text("") + text("")
                + u8(0) + u32(0) + u8(0) + u32(0) + text("") + f32(1.0) + f32(1.0)
                + text("") + text("") + text("") + u32(0))
    positions = [-32512, 0, -32512, 32512, 0, -32512, 0, 0, 32512]
    mesh = (text("floor") + text("floor_lod") + u8(1)
            + text("POSITION") + u8(0) + u8(0) + u8(3) + f32(2.0) + u32(3) + b"".join(s16(v) for v in positions)
            + u8(0) + u8(0) + u32(0)
            + u8(1) + text("stage") + u32(1) + u8(1) + u8(2) + u16(0) + u16(1) + u16(2))

    def placed(name, parent, x):
        rest = u16(0) + s16(0) + s16(0) + s16(0) + s16(32512) + f32(x) + f32(0) + f32(0) + f32(1) + f32(1) + f32(1)
        return text(name) + text(parent) + u16(1) + b"GEOM" + text("floor") + u16(0) + u16(1) + u8(0) + rest

    nodes = u16(3) + placed("stage_a", "", 0.0) + placed("stage_a_rim", "stage_a", 0.5) + placed("stage_b", "", 4.0)
    return (b"QL3D" + chunk("HEAD", head) + chunk("MATE", material) + chunk("GEOM", mesh)
            + chunk("NODE", nodes) + chunk("WEND", b""))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "models")
    with open(os.path.join(out_dir, "crate.ql3d"), "wb") as f:
        f.write(scene_file())


if __name__ == "__main__":
    main()
