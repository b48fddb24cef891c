#!/bin/bash
# The headless client against a ql-peer scenario on 127.0.0.1 ($QL_PEER_SCENARIO, default home), with the
# client options that follow (the support button, a list watch, ...) and further peer options in
# $QL_PEER_ARGS (a refusal of the first log-in, ...); both programs stop by themselves. The client runs
# $QL_CLIENT_SECONDS (default 3) seconds of frames; the peer serves $QL_PEER_SECONDS (default 8).
set -u
# The sanitizer runs set QL_TEST_TIME_SCALE (./test.sh): their programs are several times slower, and the
# client's fixed run would end before the flow a test looks for.
scaled() { awk -v a="$1" -v s="${QL_TEST_TIME_SCALE:-1}" 'BEGIN { print a * s }'; }
peer=$1 client=$2 content=$3
shift 3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# $QL_FRESH_DATA=1: the client keeps its documents and stored values in a folder of this run alone.
if [ "${QL_FRESH_DATA:-0}" = 1 ]; then export XDG_DATA_HOME="$out/data"; mkdir -p "$XDG_DATA_HOME"; fi
"$peer" --port 0 --scenario ${QL_PEER_SCENARIO:-home} --seconds $(scaled ${QL_PEER_SECONDS:-8}) --data "$content" ${QL_PEER_ARGS:-} >"$out/peer" 2>&1 &
peer_pid=$!
for _ in $(seq 100); do
    grep -q '^port ' "$out/peer" && break
    sleep 0.05
done
port=$(awk '/^port /{print $2}' "$out/peer")
[ -n "$port" ] || { echo "no peer port"; cat "$out/peer"; exit 1; }
# A peer started with --pages serves the account pages: the client opens them, trusting only its certificate.
pages=()
page_url=$(awk '/^pages /{print $2}' "$out/peer")
page_ca=$(awk '/^pages-ca /{print $2}' "$out/peer")
event_url=$(awk '/^events /{print $2}' "$out/peer")
if [ -n "$page_url" ]; then pages=(--account-web "$page_url" --test-ca "$page_ca" --event-service "$event_url"); fi
# QL_WEB_POPUP=1: the home also opens the peer's panel page in the web popup.
panel_url=$(awk '/^panels /{print $2}' "$out/peer")
if [ -n "$panel_url" ] && [ -n "${QL_WEB_POPUP:-}" ]; then pages+=(--web-popup "$panel_url"); fi
# QL_POST_MESSAGES=1: the client also posts a message as a frame to the peer's message address.
messages_url=$(awk '/^messages /{print $2}' "$out/peer")
if [ -n "$messages_url" ] && [ -n "${QL_POST_MESSAGES:-}" ]; then pages+=(--post-messages "$messages_url"); fi
"$client" --server "127.0.0.1:$port" --content "$content" --seconds $(scaled ${QL_CLIENT_SECONDS:-3}) "${pages[@]}" "$@" >"$out/client" 2>&1
status=$?
cat "$out/client"
# The client is done: the peer reads what is left of its connection and reports, without waiting out its time.
kill -USR1 "$peer_pid" 2>/dev/null
wait
# What the peer received, after the client's lines.
echo "--- peer"
cat "$out/peer"
# How many client lines hold a text ($QL_COUNT_LINES): a test that wants a line once matches the count
# (a regular expression spanning the whole output backtracks without end on long runs).
if [ -n "${QL_COUNT_LINES:-}" ]; then
    echo "--- client lines with '$QL_COUNT_LINES': $(grep -c -F -- "$QL_COUNT_LINES" "$out/client")"
fi
exit $status
