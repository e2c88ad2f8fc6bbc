#!/bin/sh
# Runs a libFuzzer target for a fixed number of inputs from a fixed seed, starting from its seed
# corpus alone, so that one commit gives one result. Each run works in a fresh directory under
# WORK, removed after a passing run; after a failing one it is kept with the input that failed,
# which is named, to be added to the seeds.
#   fuzz_bounded.sh FUZZER SEEDS WORK SEED RUNS [libFuzzer options]
# The corpus is never reloaded during the run (libFuzzer would do so by the clock), and where the
# system allows it the target runs without address-space randomisation: at other addresses the
# libraries' hash tables keyed by addresses take other paths, and so show other coverage.
set -u
fuzzer=$1
seeds=$2
work=$3
seed=$4
runs=$5
shift 5
mkdir -p "$work" || exit 1
run=$(mktemp -d "$work/run.XXXXXX") || exit 1
mkdir "$run/corpus" || exit 1
fixed_addresses=
if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed_addresses="setarch $(uname -m) -R"
else
    echo "fuzz_bounded.sh: address-space randomisation cannot be turned off here;" \
         "the coverage, and so the inputs tried, may differ from run to run" >&2
fi
$fixed_addresses "$fuzzer" -seed="$seed" -runs="$runs" -reload=0 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$run/" "$@" "$run/corpus" "$seeds"
status=$?
if [ "$status" -ne 0 ]; then
    for found in "$run"/crash-* "$run"/leak-* "$run"/timeout-* "$run"/oom-*; do
        [ -e "$found" ] && echo "found input: $found (add it to $seeds)"
    done
    exit "$status"
fi
rm -rf "$run"
exit 0
