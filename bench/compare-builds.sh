#!/bin/sh
# Compares every row of the SMT and SAT benchmarks between two builds:
#   bench/compare-builds.sh BEFORE AFTER [--reps=N] [--cap=SECONDS] [--jobs=N]
#                           [--benches=families,slow,bv,sat,cnf] [--no-peers] [--list] [FILTER...]
# (bench/compare_builds.py says more; --help lists the options).
exec python3 "$(dirname "$0")/compare_builds.py" "$@"
