#!/bin/bash
# The headless client against the ql-peer battle scenario on 127.0.0.1: the client logs in, enters its
# home, is sent into a battle, and plays it from the snapshot datagrams. Both programs stop by themselves.
# With a fourth argument "press" the peer waits to be asked: the client presses the home's battle button
# (with a selected entry) and the peer's answer to its request starts the battle.
set -u
# The sanitizer runs set QL_TEST_TIME_SCALE (./test.sh): their programs are several times slower, and the
# client's fixed run would end before the flow a test looks for.
scaled() { awk -v a="$1" -v s="${QL_TEST_TIME_SCALE:-1}" 'BEGIN { print a * s }'; }
peer=$1 client=$2 content=$3
peer_extra=() client_extra=()
ticks=80 peer_seconds=10 client_seconds=8
if [ "${4:-}" = press ]; then
    peer_extra=(--battle-on-request)
    client_extra=(--press-battle --battle-entry 7 2)
fi
# With "replay" the peer's battle is a replay of 300 ticks that the client seeks through.
if [ "${4:-}" = replay ]; then
    peer_extra=(--battle-replay)
    client_extra=(--seek-replay)
    # The seek panel opens after the intro's 6 s, so the replay's seeks and its result come later (about
    # 14 s in; the rest is room for a loaded machine, where the first snapshot can come seconds late).
    ticks=300 peer_seconds=26 client_seconds=23
fi
# With "emotes" the peer sends the own player's chosen emotes and pins (and its mute flag) with the start.
if [ "${4:-}" = emotes ]; then
    peer_extra=(--emotes emote_cheer --pins pin_skull,pin_star --emotes-muted)
fi
# With "skin" the peer sends the skin the own player chose for its character with the start.
if [ "${4:-}" = skin ]; then
    peer_extra=(--skin knight_signature)
fi
# With "redirect" the client starts on the name localhost and the peer's first answer sends its log-in to
# 127.0.0.1 (a refusal with code 9): the battle is then played on the server the log-in moved to.
client_host=127.0.0.1
if [ "${4:-}" = redirect ]; then
    peer_extra=(--refusal redirect)
    client_host=localhost
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$peer" --port 0 --scenario battle --seconds $(scaled $peer_seconds) --data "$content" --battle-mode 1 --battle-ticks $ticks \
    --sealed-datagrams "${peer_extra[@]}" >"$out/peer" 2>&1 &
peer_pid=$!
for _ in $(seq 100); do
    grep -q '^port ' "$out/peer" && break
    sleep 0.05
done
port=$(awk '/^port /{print $2}' "$out/peer")
[ -n "$port" ] || { echo "no peer port"; cat "$out/peer"; exit 1; }
"$client" --server "$client_host:$port" --content "$content" --seconds $(scaled $client_seconds) "${client_extra[@]}" >"$out/client" 2>&1
status=$?
cat "$out/client"
# The client is done: the peer reads what is left of its connection and reports, without waiting out its time.
kill -USR1 "$peer_pid" 2>/dev/null
wait
cat "$out/peer"
exit $status
