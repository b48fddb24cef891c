#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS: builds the sanitizer+fuzzer build and runs fuzz_TARGET for SECONDS.
# With no arguments, lists the targets. Crash inputs are kept in build/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tools/install-deps.sh
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQL_SANITIZE=ON -DQL_FUZZ=ON -DQL_BENCH=OFF >/dev/null
if [ $# -lt 1 ]; then
  ctest --test-dir build/asan -N -L fuzz | sed -n 's/.*fuzz\.\(.*\)/\1/p'
  exit 0
fi
target=$1 seconds=${2:-60}
cmake --build build/asan --target "fuzz_$target"
mkdir -p build/fuzz-corpus/"$target" build/fuzz-artifacts
QL_SOURCE_DIR=$root exec build/asan/tests/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=build/fuzz-artifacts/ build/fuzz-corpus/"$target" tests/fuzz/corpus/"$target"
