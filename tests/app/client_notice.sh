#!/bin/bash
# The notice screen against the ql-peer home scenario, with a keychain of its own: the first run with
# terms version 1 starts at the notice screen, the second starts straight at loading (version 1 is
# accepted on this device), a third with version 2 shows the notice again.
set -u
peer=$1 client=$2 content=$3
here=$(dirname "$0")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data"
# The notice screen comes after the loading screen's first second and the home after the log-in: on a
# loaded machine three seconds of frames ended before the home was reached.
export QL_CLIENT_SECONDS=6
for version in 1 1 2; do
    echo "=== run with terms version $version"
    "$here/client_home.sh" "$peer" "$client" "$content" --notice-version "$version" || exit $?
done
