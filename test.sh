#!/bin/sh
# Installs what is missing, checks the include layering, builds the programs and tests with
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, and runs every test. Then
# builds a second tree with clang (-O1, libFuzzer coverage, no sanitizers, warnings as errors)
# and runs its bounded fuzz tests.
#   ./test.sh [ctest options]
set -eu
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD="$ROOT/build"
"$ROOT/scripts/install-deps.sh" "$BUILD"
"$ROOT/scripts/check-layering.sh" "$ROOT"
cmake -S "$ROOT" -B "$BUILD/check" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
      -DTARNWICK_TEST_CXX_FLAGS="-O0 -g0" \
      -DTARNWICK_SANITIZE=ON -DTARNWICK_WERROR=ON -DTARNWICK_BUILD_BENCH=ON \
      -DMINISAT_ROOT="$BUILD/_deps/minisat"
cmake --build "$BUILD/check"
cd "$BUILD/check"
jobs=$(nproc 2>/dev/null || echo 2)
ctest --output-on-failure -j "$jobs" "$@"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD/clang" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS_RELEASE="-O1 -fsanitize=fuzzer-no-link" \
      -DCMAKE_C_FLAGS_RELEASE="-O1 -fsanitize=fuzzer-no-link" \
      -DTARNWICK_TEST_CXX_FLAGS="-O0 -g0" -DTARNWICK_WERROR=ON -DTARNWICK_BUILD_BENCH=OFF \
      -DMINISAT_ROOT="$BUILD/_deps/minisat"
cmake --build "$BUILD/clang"
cd "$BUILD/clang"
ctest --output-on-failure -j "$jobs" -L fuzz "$@"
