#!/bin/sh
# Builds the SMT-LIB readers' fuzz target with clang and libFuzzer (AddressSanitizer,
# UndefinedBehaviorSanitizer, coverage over the whole library) and runs it on a working copy of
# the seed corpus. The first byte of an input, a digit 0 to 4, chooses the reader.
#   scripts/fuzz-smtlib-parser.sh [libFuzzer options, e.g. -max_total_time=300]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build/fuzz"
"$ROOT/scripts/install-deps.sh" "$ROOT/build"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-g -O1 -fsanitize=fuzzer-no-link" \
      -DCMAKE_C_FLAGS_DEBUG="-g -O1 -fsanitize=fuzzer-no-link" \
      -DTARNWICK_SANITIZE=ON -DTARNWICK_BUILD_BENCH=OFF \
      -DMINISAT_ROOT="$ROOT/build/_deps/minisat" >/dev/null
cmake --build "$BUILD" --target smtlib_parser_fuzzer
corpus="$BUILD/smtlib_corpus"
mkdir -p "$corpus"
cp -n "$ROOT"/tests/data/zentrov/parser/smtlib_corpus/* "$corpus"/
exec "$BUILD/tests/smtlib_parser_fuzzer" -artifact_prefix="$BUILD/" "$corpus" "$@"
