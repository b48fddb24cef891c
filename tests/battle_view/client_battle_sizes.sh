#!/bin/bash
# The client's battle scenario with the options that follow, drawn twice with --screenshot: at the view's
# default size and at the size given first (WxH). Prints the client's lines of the second run, then what
# the two pictures show and how far apart their colour shares are (see tests/support/png_colours.py).
set -u
client=$1 size=$2
shift 2
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$client" --scenario battle "$@" --screenshot "$out/default.png" >/dev/null 2>&1 || { echo "the run at the default size failed"; exit 1; }
"$client" --scenario battle "$@" --size "$size" --screenshot "$out/sized.png" 2>&1
status=$?
if [ -s "$out/default.png" ] && [ -s "$out/sized.png" ]; then
    python3 "$here/../support/png_colours.py" compare "$out/default.png" "$out/sized.png"
fi
exit $status
