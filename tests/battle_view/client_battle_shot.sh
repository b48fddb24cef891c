#!/bin/bash
# The client's battle scenario with the options that follow and --screenshot into a scratch file: prints the
# client's lines (its warnings among them), then the PNG's size as "png: WxH" when one was written.
set -u
client=$1
shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$client" --scenario battle "$@" --screenshot "$out/shot.png" 2>&1
status=$?
if [ -s "$out/shot.png" ]; then
    # The PNG's width and height: big-endian words at bytes 16 and 20 of its header chunk.
    set -- $(od -An -tu1 -j16 -N8 "$out/shot.png")
    echo "png: $(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))x$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))"
fi
exit $status
