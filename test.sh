#!/bin/sh
# Installs what is missing, checks the include layering, builds the programs, tests, benchmarks
# and fuzz targets in one clang tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (libraries at -O1 with libFuzzer's coverage instrumentation, warnings as errors), runs every
# test, then the bounded fuzz runs. Ends with the CPU seconds of each phase.
#   ./test.sh [ctest options]
# CTEST_PARALLEL_LEVEL sets how many tests run at once (default: one per processor), and
# CMAKE_BUILD_PARALLEL_LEVEL how many compile jobs the build runs (default: the build tool's own).
set -eu
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD="$ROOT/build"
TREE="$BUILD/check"
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
case $jobs in
    '' | *[!0-9]* | 0)
        echo "test.sh: CTEST_PARALLEL_LEVEL must be a positive number, not '$jobs'" >&2
        exit 2
        ;;
esac
# A cold cache gains nothing from ccache and pays its preprocessing on every miss.
if [ "${CI:-}" = true ]; then
    export CCACHE_DISABLE=1
fi

# CPU seconds (user + system) of the finished children of this shell. `times` must run in this
# shell: inside a command substitution it would count the subshell's children only. So it writes
# to a file, and the seconds are read from there afterwards.
cpu_file=$(mktemp)
phases=$(mktemp)
children_cpu() {
    awk 'NR == 2 { split($1, u, "m"); split($2, s, "m"); printf "%.1f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$cpu_file"
}
# phase NAME COMMAND...: runs the command and records its CPU seconds under NAME.
phase() {
    current=$1
    shift
    times >"$cpu_file"
    before=$(children_cpu)
    "$@"
    times >"$cpu_file"
    after=$(children_cpu)
    awk -v name="$current" -v a="$before" -v b="$after" \
        'BEGIN { printf "  %-24s %9.1f\n", name, b - a }' >>"$phases"
    current=
}
report() {
    status=$?
    if [ -n "$current" ]; then
        times >"$cpu_file"
        after=$(children_cpu)
        awk -v name="$current (failed)" -v a="$before" -v b="$after" \
            'BEGIN { printf "  %-24s %9.1f\n", name, b - a }' >>"$phases"
    fi
    echo "CPU seconds by phase:"
    cat "$phases"
    awk '{ total += $NF } END { printf "  %-24s %9.1f\n", "total", total }' "$phases"
    rm -f "$cpu_file" "$phases"
    exit "$status"
}
current=
trap report EXIT

phase install "$ROOT/scripts/install-deps.sh" "$BUILD"
phase "layering check" "$ROOT/scripts/check-layering.sh" "$ROOT"
# The tree links a few hundred large sanitized programs; clang's own linker does so in a fraction
# of the system linker's time, where it is installed.
linker=
if command -v ld.lld >/dev/null 2>&1; then
    linker=-fuse-ld=lld
fi
# The benchmarks are built here to see that they compile and link, never run: their own sources
# compile with the test programs' cheap flags. The tree is built once from scratch, so the C++
# libraries compile their sources in batches (TARNWICK_UNITY_BUILD): less CPU in all.
phase configure cmake -S "$ROOT" -B "$TREE" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
      -DCMAKE_EXE_LINKER_FLAGS="$linker" \
      -DTARNWICK_TEST_CXX_FLAGS="-O0 -g0" -DTARNWICK_BENCH_CXX_FLAGS="-O0 -g0" \
      -DTARNWICK_SANITIZE=ON -DTARNWICK_WERROR=ON -DTARNWICK_BUILD_BENCH=ON \
      -DTARNWICK_FUZZ_COVERAGE=ON -DTARNWICK_UNITY_BUILD=ON -DMINISAT_ROOT="$BUILD/_deps/minisat"
# cmake --build reads CMAKE_BUILD_PARALLEL_LEVEL itself.
phase build cmake --build "$TREE"
cd "$TREE"
phase tests ctest --output-on-failure -j "$jobs" -LE fuzz "$@"
phase "fuzz runs" ctest --output-on-failure -j "$jobs" -L fuzz "$@"
