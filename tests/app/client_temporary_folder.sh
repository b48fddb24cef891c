#!/bin/bash
# The client's temporary folder starts empty: a file an earlier run left there is gone after a run to the
# home against the test peer (client_home.sh), while a full sub-folder and a file beside the folder (not
# ours) stay. Usage: client_temporary_folder.sh PEER CLIENT CONTENT
set -u
peer=$1 client=$2 content=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
ours="$base/ql-client-$(id -u)"
mkdir -m 700 "$ours"
echo left > "$ours/left-by-an-earlier-run.jpg"
mkdir "$ours/kept-folder" && echo x > "$ours/kept-folder/inside"
echo theirs > "$base/someone-else.txt"
TMPDIR="$base" "$(dirname "$0")/client_home.sh" "$peer" "$client" "$content" >"$base/out" 2>&1
status=$?
grep -q "home mode entered" "$base/out" || { echo "client exited with $status before the home"; cat "$base/out"; exit 1; }
[ -e "$ours/left-by-an-earlier-run.jpg" ] && echo "temporary folder: earlier file kept" || echo "temporary folder: earlier file removed"
[ -e "$ours/kept-folder/inside" ] && echo "temporary folder: full sub-folder kept" || echo "temporary folder: full sub-folder lost"
[ -e "$base/someone-else.txt" ] && echo "beside the folder: file kept" || echo "beside the folder: file lost"
