#!/bin/bash
# The client in a window on a virtual X server (xvfb-run), against a ql-peer scenario as client_home.sh
# runs it, with the client options that follow and --screenshot into a scratch file: prints the client's
# lines, then what the PNG shows as "png: WxH, N of M pixels lit, most lit #rrggbb" (lit: not black; most
# lit: the commonest colour of those). Exit status 77 (skipped) where no X server can start.
set -u
peer=$1 client=$2 content=$3
shift 3
here=$(dirname "$0")
command -v xvfb-run >/dev/null 2>&1 || { echo "skip: no X server (xvfb-run is not installed)"; exit 77; }
timeout 20 xvfb-run -a true >/dev/null 2>&1 || { echo "skip: no X server could start"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
timeout 60 xvfb-run -a "$here/client_home.sh" "$peer" "$client" "$content" --window --screenshot "$out/shot.png" "$@"
status=$?
if [ -s "$out/shot.png" ]; then
    python3 - "$out/shot.png" <<'PY'
import collections, struct, sys, zlib
data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    print("png: not a PNG file"); sys.exit(0)
at, idat, width, height, kind = 8, b"", 0, 0, 0
while at + 8 <= len(data):
    size, name = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + size]
    if name == b"IHDR":
        width, height, depth, kind = struct.unpack(">IIBB", body[:10])
    elif name == b"IDAT":
        idat += body
    at += 12 + size
channels = {2: 3, 6: 4}.get(kind)
if channels is None or width == 0:
    print("png: %dx%d, colour type %d not read" % (width, height, kind)); sys.exit(0)
raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
for y in range(height):
    kind_of_filter, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b, c = previous[i], previous[i - channels] if i >= channels else 0
        if kind_of_filter == 1: line[i] = (line[i] + a) & 255
        elif kind_of_filter == 2: line[i] = (line[i] + b) & 255
        elif kind_of_filter == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind_of_filter == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    previous = line
lit = collections.Counter()
for line in rows:
    for x in range(0, stride, channels):
        rgb = line[x:x + 3]
        if rgb != b"\0\0\0":
            lit[rgb] += 1
most = "#%02x%02x%02x" % tuple(lit.most_common(1)[0][0]) if lit else "none"
print("png: %dx%d, %d of %d pixels lit, most lit %s" % (width, height, sum(lit.values()), width * height, most))
PY
fi
exit $status
