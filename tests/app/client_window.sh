#!/bin/bash
# The client in a window on a virtual X server (xvfb-run), against a ql-peer scenario as client_home.sh
# runs it, with the client options that follow and --screenshot into a scratch file: prints the client's
# lines, then the PNG's size as "png: WxH". Exit status 77 (skipped) where no X server can start.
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
    # The PNG's width and height: big-endian words at bytes 16 and 20 of its header chunk.
    set -- $(od -An -tu1 -j16 -N8 "$out/shot.png")
    echo "png: $(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))x$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))"
fi
exit $status
