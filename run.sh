#!/bin/sh
# Installs what is missing, builds orvanth4bip and the command-line programs of tools/ in the
# release tree and runs orvanth4bip.
#   ./run.sh MODEL.bip [options]
set -eu
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD="$ROOT/build"
"$ROOT/scripts/install-deps.sh" "$BUILD" >&2
cmake -S "$ROOT" -B "$BUILD/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTARNWICK_BUILD_TESTS=OFF -DMINISAT_ROOT="$BUILD/_deps/minisat" >/dev/null
cmake --build "$BUILD/release" --target orvanth4bip tarnwick_tools >/dev/null
exec "$BUILD/release/src/orvanth4bip" "$@"
