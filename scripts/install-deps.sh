#!/bin/sh
# Installs the build dependencies and builds MiniSat 2.2 into the build tree.
# Idempotent and quiet when everything is already present.
#   scripts/install-deps.sh [BUILD_DIR]
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${1:-"$ROOT/build"}
MINISAT_DIR="$BUILD_DIR/_deps/minisat"

# libbdd-dev is the peer of the decision-diagram benchmarks only; nothing else links it. z3, cvc5
# and minisat are run as peer programs by tests (checkers of the SMT-LIB printer's output,
# differential answers, skipped where absent) and benchmarks, never linked. clang and its
# runtime (libFuzzer) build test.sh's second tree.
PACKAGES="g++ clang libclang-rt-dev cmake ninja-build bison flex libfl-dev libgmp-dev libgtest-dev ccache dpkg-dev zlib1g-dev libbdd-dev z3 cvc5 minisat"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# MiniSat: Debian ships no library package, so build core and simp from the
# source package into a static library inside the build tree.
if [ ! -f "$MINISAT_DIR/lib/libminisat.a" ]; then
    echo "Building MiniSat 2.2 from the Debian source package minisat2"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/lists/partial" "$work/src"
    # Same archive as the machine's binary sources, as deb-src, in a private list.
    suites=$(sed -n 's/^Suites:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
    uri=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
    [ -n "$uri" ] || uri=http://deb.debian.org/debian
    [ -n "$suites" ] || suites=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for s in $suites; do
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $s main" >>"$work/sources.list"
    done
    opts="-o Dir::Etc::SourceList=$work/sources.list -o Dir::Etc::SourceParts=- -o Dir::State::Lists=$work/lists -o Debug::NoLocking=1 -o APT::Sandbox::User=root"
    cannot_fetch() {
        echo "install-deps: cannot fetch the Debian source package minisat2 ($1) from" \
             "'deb-src $uri $suites main': the build needs it (MiniSat is built from it);" \
             "check that the archive is reachable and lists the package's sources" >&2
        exit 1
    }
    # shellcheck disable=SC2086
    apt-get $opts -qq update || cannot_fetch "the source lists could not be read"
    # shellcheck disable=SC2086
    (cd "$work/src" && apt-get $opts -qq source minisat2 >/dev/null) ||
        cannot_fetch "apt-get source failed"
    srcdir=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name 'minisat*' | head -n 1)
    [ -n "$srcdir" ] || cannot_fetch "the download holds no source folder"
    mkdir -p "$MINISAT_DIR/lib" "$MINISAT_DIR/include/minisat"
    for d in mtl utils core simp; do
        mkdir -p "$MINISAT_DIR/include/minisat/$d"
        cp "$srcdir/minisat/$d/"*.h "$MINISAT_DIR/include/minisat/$d/"
    done
    objs=""
    for f in core/Solver.cc simp/SimpSolver.cc utils/System.cc utils/Options.cc; do
        o="$work/$(echo "$f" | tr / _).o"
        g++ -O3 -DNDEBUG -fPIC -w -D__STDC_LIMIT_MACROS -D__STDC_FORMAT_MACROS \
            -I"$srcdir" -c "$srcdir/minisat/$f" -o "$o"
        objs="$objs $o"
    done
    rm -f "$MINISAT_DIR/lib/libminisat.a"
    # shellcheck disable=SC2086
    ar rcs "$MINISAT_DIR/lib/libminisat.a" $objs
fi
