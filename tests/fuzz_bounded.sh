#!/bin/sh
# Runs a libFuzzer target for a bounded time from its seed corpus. What the run adds is kept in
# WORK/corpus; an input that fails is written to WORK/ and named, to be added to the seeds.
#   fuzz_bounded.sh FUZZER SEEDS WORK SECONDS [libFuzzer options]
set -u
fuzzer=$1
seeds=$2
work=$3
seconds=$4
shift 4
mkdir -p "$work/corpus"
"$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
          -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds"
status=$?
if [ "$status" -ne 0 ]; then
    for found in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
        [ -e "$found" ] && echo "found input: $found (add it to $seeds)"
    done
fi
exit "$status"
