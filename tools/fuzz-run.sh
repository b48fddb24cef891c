#!/usr/bin/env bash
# fuzz-run.sh BINARY SEED_DIR SECONDS: runs one libFuzzer program over its seeds for SECONDS,
# collecting new inputs in a scratch folder so the checked-in seeds never change.
set -euo pipefail
bin=$1 seeds=$2 seconds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
args=("$work/corpus")
[ -d "$seeds" ] && args+=("$seeds")
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "${args[@]}" 2>&1 | tail -n 40
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  for f in "$work"/artifacts/*; do [ -f "$f" ] && { echo "crash input: $f"; od -A x -t x1z "$f" | head -20; }; done
fi
exit "$status"
