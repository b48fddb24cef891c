#!/bin/bash
# The client twice in a data folder of its own, against an address where no server listens: each run
# writes its run state file as it goes, and the second start reports how the first one ended.
set -u
client=$1 content=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export XDG_DATA_HOME="$out/data"
mkdir -p "$XDG_DATA_HOME"
for run in 1 2; do
    echo "--- run $run"
    "$client" --server 127.0.0.1:1 --content "$content" --seconds 1 2>&1
    echo "--- status $?"
done
echo "--- state file"
cat "$XDG_DATA_HOME"/*/run-state/run-state.json
