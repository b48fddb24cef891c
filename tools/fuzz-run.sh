#!/usr/bin/env bash
# fuzz-run.sh BINARY SEED_DIR SECONDS [RSS_MB [MAX_LEN]]: runs one libFuzzer program over its seeds for
# SECONDS, collecting new inputs in a scratch folder so the checked-in seeds never change. An input that
# takes the process past RSS_MB megabytes (2048 by default) fails the run; MAX_LEN (0: libFuzzer's own
# choice) bounds the inputs it makes.
set -euo pipefail
bin=$1 seeds=$2 seconds=$3 rss=${4:-2048} max_len=${5:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
args=("$work/corpus")
[ -d "$seeds" ] && args+=("$seeds")
limits=(-rss_limit_mb="$rss")
[ "$max_len" -gt 0 ] && limits+=(-max_len="$max_len")
"$bin" -max_total_time="$seconds" -timeout=10 "${limits[@]}" -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "${args[@]}" 2>&1 | tail -n 40
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  for f in "$work"/artifacts/*; do [ -f "$f" ] && { echo "crash input: $f"; od -A x -t x1z "$f" | head -20; }; done
fi
exit "$status"
