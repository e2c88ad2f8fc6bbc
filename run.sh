#!/bin/sh
# Builds both programs and the command-line programs of tools/ in the release tree, installing and
# configuring first where needed, and runs orvanth4bip. Progress goes to standard error; standard
# output is the program's.
#   ./run.sh MODEL.bip [options]
set -eu
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD="$ROOT/build"
TREE="$BUILD/release"
PROGRAM="$TREE/src/orvanth4bip"
# Touched after every successful build: a tree with nothing newer than it is current.
STAMP="$TREE/.run-stamp"

is_current() {
    [ -x "$PROGRAM" ] && [ -f "$STAMP" ] || return 1
    newer=$(find "$ROOT" \( -path "$BUILD" -o -path "$ROOT/.git" \) -prune -o -newer "$STAMP" \
                -print 2>/dev/null | head -n 1)
    [ -z "$newer" ]
}

build() {
    cmake --build "$TREE" --target orvanth4bip tarnwick2 tarnwick_tools >&2
}

if ! is_current; then
    # A configured tree builds on its own; the installer and the configure step run only for a
    # new tree or when that build fails.
    if [ -f "$TREE/build.ninja" ] && build; then
        :
    else
        echo "run.sh: checking the packages the build needs (scripts/install-deps.sh)" >&2
        "$ROOT/scripts/install-deps.sh" "$BUILD" >&2
        echo "run.sh: configuring the release tree in $TREE" >&2
        cmake -S "$ROOT" -B "$TREE" -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DTARNWICK_BUILD_TESTS=OFF -DMINISAT_ROOT="$BUILD/_deps/minisat" >&2
        echo "run.sh: building the programs and the tools" >&2
        build
    fi
    touch "$STAMP"
fi
exec "$PROGRAM" "$@"
