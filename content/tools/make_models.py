#!/usr/bin/env python3
"""Writes the sample models' glTF sources into content/models/ (or into OUTDIR):

    python3 content/tools/make_models.py [OUTDIR]

character.gltf: a skinned, animated column of two segments ("body", skin joints "root" and "upper"), an
orthographic overview camera node that importers skip, and a 30 frames-per-second swing of "upper".
prop.gltf: a crate ("portrait_crate") with 1-byte indices, a perspective camera and a textured material
without engine description.
satchel.gltf: the crate, small, as the part "upper": a character's second model whose part follows the
character's own "upper" node.
controls.gltf: the battle's on-screen controls as four boxes: the movement stick ("stick"), the attack and
super buttons ("attack_button", "super_button") and the result lamp ("result").

The binary model files beside them are made by the content tool (built with the client):

    build/release/src/models/ql-model-convert content/models/character.gltf content/models/character.qlm
    build/release/src/models/ql-model-convert content/models/prop.gltf content/models/prop.qlm
    build/release/src/models/ql-model-convert content/models/controls.gltf content/models/controls.qlm
    build/release/src/models/ql-model-convert content/models/satchel.gltf content/models/satchel.qlm
"""
import base64
import json
import math
import os
import struct
import sys

FLOAT, UBYTE, USHORT = 5126, 5121, 5123


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, values, component, kind, count, minmax=False, target=None):
        while len(self.data) % 4:
            self.data.append(0)
        start = len(self.data)
        self.data += struct.pack("<" + fmt * len(values), *values)
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.data) - start}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": kind}
        if minmax:
            width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[kind]
            columns = [values[i::width] for i in range(width)]
            accessor["min"] = [min(c) for c in columns]
            accessor["max"] = [max(c) for c in columns]
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def document(self):
        uri = "data:application/octet-stream;base64," + base64.b64encode(bytes(self.data)).decode("ascii")
        return [{"byteLength": len(self.data), "uri": uri}], self.views, self.accessors


def column():
    """Three rings of four corners at heights 0, 1 and 2; the lower two rings follow joint 0, the top one joint 1."""
    positions, normals, uvs, joints, weights = [], [], [], [], []
    corners = [(-0.25, -0.25), (0.25, -0.25), (0.25, 0.25), (-0.25, 0.25)]
    for ring in range(3):
        for i, (x, z) in enumerate(corners):
            positions += [x, float(ring), z]
            length = math.hypot(x, z)
            normals += [x / length, 0.0, z / length]
            uvs += [i / 4.0, ring / 2.0]
            joint = 0 if ring == 0 else 1
            mix = 0.5 if ring == 1 else 1.0
            joints += [joint, 0 if joint == 1 else 1, 0, 0]
            weights += [mix, 1.0 - mix, 0.0, 0.0]
    indices = []
    for ring in range(2):
        for i in range(4):
            a, b = ring * 4 + i, ring * 4 + (i + 1) % 4
            c, d = a + 4, b + 4
            indices += [a, b, d, a, d, c]
    indices += [0, 2, 1, 0, 3, 2, 8, 9, 10, 8, 10, 11]
    return positions, normals, uvs, joints, weights, indices


def character():
    b = Buffer()
    positions, normals, uvs, joints, weights, indices = column()
    vertex_count = len(positions) // 3
    pos = b.add("f", positions, FLOAT, "VEC3", vertex_count, minmax=True, target=34962)
    nor = b.add("f", normals, FLOAT, "VEC3", vertex_count, target=34962)
    uv = b.add("f", uvs, FLOAT, "VEC2", vertex_count, target=34962)
    jnt = b.add("B", joints, UBYTE, "VEC4", vertex_count, target=34962)
    wgt = b.add("f", weights, FLOAT, "VEC4", vertex_count, target=34962)
    idx = b.add("H", indices, USHORT, "SCALAR", len(indices), target=34963)
    inverse = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1] + [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1]
    ibm = b.add("f", [float(v) for v in inverse], FLOAT, "MAT4", 2)
    times = b.add("f", [0.0, 0.5, 1.0], FLOAT, "SCALAR", 3, minmax=True)
    half = math.radians(30.0) / 2.0
    rotations = [0.0, 0.0, 0.0, 1.0, 0.0, 0.0, math.sin(half), math.cos(half), 0.0, 0.0, 0.0, 1.0]
    rot = b.add("f", rotations, FLOAT, "VEC4", 3)
    buffers, views, accessors = b.document()
    description = {"QL_engine_material": {
        "shader": "standard", "blendMode": "opaque", "name": "body_skin", "features": ["skinned", "culling"],
        "parameters": {"diffuse": [0.8, 0.6, 0.4, 1.0], "colorTexture": {"index": 0}}}}
    return {
        "asset": {"version": "2.0", "generator": "make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1, 2]}],
        "nodes": [
            {"name": "overview", "camera": 0, "translation": [0.0, 1.0, 5.0]},
            {"name": "body", "mesh": 0, "skin": 0},
            {"name": "root", "children": [3]},
            {"name": "upper", "translation": [0.0, 1.0, 0.0]},
        ],
        "cameras": [{"type": "orthographic", "orthographic": {"xmag": 2.0, "ymag": 2.0, "znear": 0.1, "zfar": 20.0}}],
        "meshes": [{"name": "body", "primitives": [{"attributes": {"POSITION": pos, "NORMAL": nor, "TEXCOORD_0": uv,
                                                                  "JOINTS_0": jnt, "WEIGHTS_0": wgt},
                                                   "indices": idx, "material": 0}]}],
        "skins": [{"joints": [2, 3], "inverseBindMatrices": ibm}],
        "materials": [{"name": "body_skin", "extensions": description}],
        "textures": [{"source": 0}],
        "images": [{"uri": "textures/hero.png"}],
        "animations": [{"name": "swing", "channels": [{"sampler": 0, "target": {"node": 3, "path": "rotation"}}],
                        "samplers": [{"input": times, "output": rot}]}],
        "buffers": buffers, "bufferViews": views, "accessors": accessors,
    }


def prop():
    b = Buffer()
    positions, uvs = [], []
    for corner in range(8):
        x, y, z = (corner & 1) * 0.6 - 0.3, (corner >> 1 & 1) * 0.6, (corner >> 2 & 1) * 0.6 - 0.3
        positions += [x, y, z]
        uvs += [float(corner & 1), float(corner >> 1 & 1)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    indices = []
    for a, b2, c, d in faces:
        indices += [a, b2, c, a, c, d]
    pos = b.add("f", positions, FLOAT, "VEC3", 8, minmax=True, target=34962)
    uv = b.add("f", uvs, FLOAT, "VEC2", 8, target=34962)
    idx = b.add("B", indices, UBYTE, "SCALAR", len(indices), target=34963)
    buffers, views, accessors = b.document()
    return {
        "asset": {"version": "2.0", "generator": "make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1]}],
        "nodes": [
            {"name": "portrait_crate", "mesh": 0, "rotation": [0.0, math.sin(math.pi / 8), 0.0, math.cos(math.pi / 8)]},
            {"name": "portrait_view", "camera": 0, "translation": [0.0, 0.5, 2.0]},
        ],
        "cameras": [{"type": "perspective", "perspective": {"aspectRatio": 1.0, "yfov": 0.8, "znear": 0.1, "zfar": 50.0}}],
        "meshes": [{"name": "crate", "primitives": [{"attributes": {"POSITION": pos, "TEXCOORD_0": uv}, "indices": idx,
                                                    "material": 0}]}],
        "materials": [{"name": "crate_wood", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
        "textures": [{"source": 0}],
        "images": [{"uri": "textures/checker.png"}],
        "buffers": buffers, "bufferViews": views, "accessors": accessors,
    }


def controls():
    document = prop()
    document["scenes"] = [{"nodes": [0, 1, 2, 3]}]
    document["nodes"] = [
        {"name": "stick", "mesh": 0, "translation": [-2.0, 0.0, 0.0]},
        {"name": "attack_button", "mesh": 0, "translation": [1.5, 0.0, 0.0]},
        {"name": "super_button", "mesh": 0, "translation": [2.5, 0.0, 0.5]},
        {"name": "result", "mesh": 0, "translation": [0.0, 1.5, 0.0]},
    ]
    del document["cameras"]
    document["materials"] = [{"name": "controls_plastic", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}]
    return document


def satchel():
    document = prop()
    document["scenes"] = [{"nodes": [0]}]
    document["nodes"] = [{"name": "upper", "mesh": 0, "translation": [0.0, 0.2, 0.35], "scale": [0.5, 0.5, 0.5]}]
    del document["cameras"]
    return document


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "models")
    os.makedirs(out, exist_ok=True)
    for name, document in (("character", character()), ("prop", prop()), ("controls", controls()),
                           ("satchel", satchel())):
        with open(os.path.join(out, name + ".gltf"), "w", encoding="utf-8", newline="\n") as f:
            json.dump(document, f, indent=1, sort_keys=True)
            f.write("\n")


if __name__ == "__main__":
    main()
