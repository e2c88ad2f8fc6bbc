#!/bin/sh
# Fuzzes the abstraction-problem reader (see scripts/fuzz-target.sh).
#   scripts/fuzz-aprob-parser.sh [libFuzzer options, e.g. -max_total_time=300]
exec "$(dirname "$0")/fuzz-target.sh" aprob_parser_fuzzer addons/qe/aprob_corpus -close_fd_mask=1 "$@"
