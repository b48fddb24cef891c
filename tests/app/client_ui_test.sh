#!/bin/bash
# A built-in UI test of the headless client against a ql-peer scenario (client_home.sh), with the data folder
# in a fresh scratch folder; prints the client's and the peer's lines, the test's log file, then the client's
# exit status as "--- exit status N".
set -u
peer=$1 client=$2 content=$3 test=$4
shift 4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$XDG_DATA_HOME"
"$(dirname "$0")/client_home.sh" "$peer" "$client" "$content" --ui-test "$test" "$@"
status=$?
log="$XDG_DATA_HOME/ql-client/documents/ui-tests/$test.log"
echo "--- ui test log"
[ -f "$log" ] && cat "$log" || echo "no log file at $log"
echo "--- exit status $status"
exit $status
