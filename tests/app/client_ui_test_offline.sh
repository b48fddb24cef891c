#!/bin/bash
# A UI test of the client run without a server (client --offline --ui-test NAME), its log written into a
# fresh --ui-test-out folder; prints the client's lines, the log file, then the exit status as
# "--- exit status N". Further arguments go to the client.
set -u
client=$1 test=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out="$scratch/ui tests"
"$client" --offline --ui-test "$test" --ui-test-out "$out" "$@" 2>&1
status=$?
echo "--- ui test log"
[ -f "$out/$test.log" ] && cat "$out/$test.log" || echo "no log file at $out/$test.log"
echo "--- exit status $status"
exit $status
