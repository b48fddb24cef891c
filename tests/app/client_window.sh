#!/bin/bash
# The client in a window on a virtual X server (xvfb-run), against a ql-peer scenario as client_home.sh
# runs it, with the client options that follow and --screenshot into a scratch file: prints the client's
# lines, then what the PNG shows as "png: WxH, N of M pixels lit, most lit #rrggbb" (lit: not black; most
# lit: the commonest colour of those; see tests/support/png_colours.py). Exit status 77 (skipped) where no
# X server can start.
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
    python3 "$here/../support/png_colours.py" lit "$out/shot.png"
fi
exit $status
