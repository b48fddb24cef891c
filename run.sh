#!/usr/bin/env bash
# Installs what is missing, builds the release client and runs it on the bundled content.
# Extra arguments go to the client (try ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
tools/install-deps.sh
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target client
exec build/release/src/main/client --content "$root/content" "$@"
