#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   ./test.sh             release build and tests, then the sanitizer build, its tests and the fuzz smoke run
#   ./test.sh --release   only the release build and its tests
#   ./test.sh --sanitize  only the clang AddressSanitizer+UBSan build, its tests and the fuzz smoke run
#   ./test.sh --tsan      only the clang ThreadSanitizer build and the tests of the thread-using libraries
#   ./test.sh --bench     the release build with the benchmark programs (build/release/bench/); runs none
# Extra arguments after -- go to ctest (e.g. ./test.sh --release -- -R String).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

release=1 sanitize=1 tsan=0 bench=0 ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --release) sanitize=0 ;;
    --sanitize) release=0 ;;
    --tsan) release=0 sanitize=0 tsan=1 ;;
    --bench) release=0 sanitize=0 bench=1 ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "test.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

tools/install-deps.sh
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
# The GL device runs without a window; its image tests need Mesa's surfaceless EGL platform.
export EGL_PLATFORM=surfaceless
jobs=$(nproc)
times=()
now() { date +%s%3N; }
stamp() { local ms=$(( $3 - $2 )); times+=("$(printf '%-20s %5d.%01d s' "$1" $((ms / 1000)) $((ms % 1000 / 100)))"); }

if [ $release -eq 1 ]; then
  t0=$(now)
  # The benchmark programs are not built here (nothing runs them, and their reference libraries are
  # heavy to compile): --bench builds them.
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQL_BENCH=OFF >/dev/null
  cmake --build build/release
  t1=$(now); stamp "release build" "$t0" "$t1"
  ctest --test-dir build/release -j "$jobs" --output-on-failure --no-tests=error "${ctest_args[@]}"
  t2=$(now); stamp "release tests" "$t1" "$t2"
fi

# The checked variants run each test program in shards of about 25 tests (a process per test costs more
# than most tests there); with ctest arguments (-R NAME, ...) every test is registered on its own again.
shards=ON
if [ ${#ctest_args[@]} -gt 0 ]; then shards=OFF; fi

if [ $sanitize -eq 1 ]; then
  t0=$(now)
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQL_SANITIZE=ON -DQL_FUZZ=ON -DQL_BENCH=OFF -DQL_TEST_SHARDS=$shards >/dev/null
  cmake --build build/asan
  t1=$(now); stamp "sanitizer build" "$t0" "$t1"
  QL_TEST_TIME_SCALE=2 ctest --test-dir build/asan -j "$jobs" --output-on-failure --no-tests=error -LE fuzz "${ctest_args[@]}"
  t2=$(now); stamp "sanitizer tests" "$t1" "$t2"
  if [ ${#ctest_args[@]} -eq 0 ]; then
    ctest --test-dir build/asan -j "$jobs" --output-on-failure -L fuzz
    t3=$(now); stamp "fuzz smoke run" "$t2" "$t3"
  fi
fi

if [ $tsan -eq 1 ]; then
  t0=$(now)
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQL_TSAN=ON -DQL_BENCH=OFF \
    -DQL_TEST_SHARDS=$shards >/dev/null
  cmake --build build/tsan --target core_tests port_tests render_device_tests render_graph_tests data_tests app_tests
  t1=$(now); stamp "tsan build" "$t0" "$t1"
  # (the whole-program tests, <lib>.client_* and the two app.Client* option checks, need the client, which
  # this build leaves out)
  if [ ${#ctest_args[@]} -eq 0 ]; then
    ctest_args=(-R '^(core|port|render_device|render_graph|data|app)\.' -E '\.client_|^app\.Client(WithoutAServer|RefusesABadViewSize)')
  fi
  QL_TEST_TIME_SCALE=2 TSAN_OPTIONS="suppressions=$root/tests/tsan/suppressions.txt${TSAN_OPTIONS:+:$TSAN_OPTIONS}" \
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure --no-tests=error "${ctest_args[@]}"
  t2=$(now); stamp "tsan tests" "$t1" "$t2"
fi

if [ $bench -eq 1 ]; then
  t0=$(now)
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQL_BENCH=ON >/dev/null
  cmake --build build/release
  t1=$(now); stamp "benchmark build" "$t0" "$t1"
  echo "benchmark programs:"; find build/release/bench -maxdepth 2 -type f -name '*_bench' | sort
fi

echo
echo "== wall times"
printf '%s\n' "${times[@]}"
