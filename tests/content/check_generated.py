#!/usr/bin/env python3
"""Checks that the sample data set is what its generator writes.

Runs content/tools/make_content.py into a temporary folder and compares every file it writes with the
committed file of the same path, byte for byte. A difference means a file was edited by hand (move the
change into the generator) or the generator changed without the set being rewritten.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
content = os.path.join(root, "content")
with tempfile.TemporaryDirectory() as out:
    subprocess.run([sys.executable, "-B", os.path.join(content, "tools", "make_content.py"), out],
                   check=True, stdout=subprocess.DEVNULL, timeout=120)
    written, differing = 0, []
    for folder, _, files in os.walk(out):
        for name in files:
            made = os.path.join(folder, name)
            rel = os.path.relpath(made, out)
            written += 1
            committed = os.path.join(content, rel)
            if not os.path.exists(committed) or not filecmp.cmp(made, committed, shallow=False):
                differing.append(rel)
    if written < 70:
        sys.exit(f"the generator wrote only {written} files")
    if differing:
        sys.exit("generated files differ from content/: " + ", ".join(sorted(differing)))
    print(f"{written} generated files match content/")
