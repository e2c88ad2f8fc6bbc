#!/bin/sh
# Builds one fuzz target of the test tree with clang and libFuzzer (AddressSanitizer,
# UndefinedBehaviorSanitizer, coverage over the whole library) and runs it on a working copy of
# its seed corpus in build/fuzz, where libFuzzer also leaves what it finds.
#   scripts/fuzz-target.sh TARGET CORPUS [libFuzzer options]
# CORPUS is the seed directory below tests/data.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build/fuzz"
target=$1
seeds=$2
shift 2
"$ROOT/scripts/install-deps.sh" "$ROOT/build"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-g -O1 -fsanitize=fuzzer-no-link" \
      -DCMAKE_C_FLAGS_DEBUG="-g -O1 -fsanitize=fuzzer-no-link" \
      -DTARNWICK_SANITIZE=ON -DTARNWICK_BUILD_BENCH=OFF \
      -DMINISAT_ROOT="$ROOT/build/_deps/minisat" >/dev/null
cmake --build "$BUILD" --target "$target"
corpus="$BUILD/$(basename "$seeds")"
mkdir -p "$corpus"
cp -n "$ROOT/tests/data/$seeds"/* "$corpus"/
cd "$BUILD"
exec "$BUILD/tests/$target" -artifact_prefix="$BUILD/" "$corpus" "$@"
