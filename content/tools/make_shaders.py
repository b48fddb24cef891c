#!/usr/bin/env python3
"""Compiles the GLSL sources of content/shaders/src to SPIR-V (glslangValidator), checks every module
(spirv-val) and packs each stage's variants into one variant-library file content/shaders/<name>.qlsl.

Library layout (little-endian): u32 kind 4, 4 unused bytes, u16 define-name count, u32 variant count,
u32 define-block size, 2 unused bytes, the NUL-terminated names, 3 unused bytes, then 20-byte entries
{u64 define mask, u32 module offset, u32 module size, 4 unused bytes}, then the modules. Bit i of a mask
is the i-th define name in ascending byte order.
"""
import itertools
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHADERS = os.path.join(HERE, '..', 'shaders')

# source file -> the defines its variants combine
STAGES = {
    'sprite.vert': [],
    'sprite.frag': ['ALPHA_TEST'],
    'color.vert': [],
    'color.frag': [],
}


def compile_module(source, defines, work):
    out = os.path.join(work, 'module.spv')
    subprocess.run(['glslangValidator', '-V', '-o', out] + ['-D' + d for d in defines] + [source],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['spirv-val', out], check=True)
    with open(out, 'rb') as f:
        return f.read()


def pack(names, variants):
    block = b''.join(n.encode() + b'\0' for n in names)
    table_start = 20 + len(block) + 3
    out = bytearray(struct.pack('<IIHII2x', 4, 0, len(names), len(variants), len(block)) + block + b'\0\0\0')
    out += b'\0' * (20 * len(variants))
    while len(out) % 4:
        out += b'\0'
    for i, (mask, module) in enumerate(variants):
        struct.pack_into('<QII4x', out, table_start + 20 * i, mask, len(out), len(module))
        out += module
    return bytes(out)


def main():
    with tempfile.TemporaryDirectory() as work:
        for source, defines in STAGES.items():
            ordered = sorted(defines)
            variants = []
            for count in range(len(ordered) + 1):
                for chosen in itertools.combinations(ordered, count):
                    mask = sum(1 << ordered.index(d) for d in chosen)
                    variants.append((mask, compile_module(os.path.join(SHADERS, 'src', source), chosen, work)))
            target = os.path.join(SHADERS, source + '.qlsl')
            with open(target, 'wb') as f:
                f.write(pack(defines, variants))
            print('wrote', os.path.relpath(target))
    return 0


if __name__ == '__main__':
    sys.exit(main())
