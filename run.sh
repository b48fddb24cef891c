#!/usr/bin/env bash
# Installs what is missing, builds the release client and the local game server, starts the server on
# 127.0.0.1, runs the client against it for a bounded time and stops the server.
#   ./run.sh [--scenario NAME] [--seconds N] [client options]
# NAME is the local server's scenario (home: a well-behaved server, the default; home-drop: it drops the
# connection after the log-in; maintenance: the first log-in meets a short maintenance; new-credentials:
# the account moves and the game starts over; login-drop: the first log-in is dropped before the home and
# the client connects again; map-edit: the server opens the map editor from the home; silent, garbage,
# wrong-key, ...). N bounds the client's run (default 10).
# With a data option (--data, --check-data, --home-data) or --help/--version the client runs alone.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
scenario=home
seconds=10
args=()
standalone=0
while [ $# -gt 0 ]; do
    case "$1" in
        --scenario) scenario=${2:?--scenario takes a name}; shift 2 ;;
        --seconds) seconds=${2:?--seconds takes a number}; shift 2 ;;
        --data|--check-data|--home-data|--help|-h|--version|--offline) standalone=1; args+=("$1"); shift ;;
        *) args+=("$1"); shift ;;
    esac
done
tools/install-deps.sh
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target client ql-peer
client=build/release/src/main/client
if [ "$standalone" = 1 ]; then
    exec "$client" --content "$root/content" "${args[@]}"
fi
# The server lives a little longer than the client's bound and stops by itself in any case.
peer_out=$(mktemp)
build/release/tests/peer/ql-peer --port 0 --scenario "$scenario" --seconds "$((${seconds%.*} + 5))" \
    --data "$root/content" >"$peer_out" 2>&1 &
peer_pid=$!
trap 'kill "$peer_pid" 2>/dev/null || true; wait "$peer_pid" 2>/dev/null || true; rm -f "$peer_out"' EXIT
port=
for _ in $(seq 1 100); do
    port=$(awk '/^port /{print $2}' "$peer_out")
    [ -n "$port" ] && break
    sleep 0.05
done
if [ -z "$port" ]; then
    echo "run.sh: the local server did not start: $(cat "$peer_out")" >&2
    exit 1
fi
echo "run.sh: local server (scenario $scenario) on 127.0.0.1:$port"
status=0
"$client" --content "$root/content" --server "127.0.0.1:$port" --seconds "$seconds" "${args[@]}" || status=$?
exit $status
