#!/bin/sh
# Fuzzes the model parser (see scripts/fuzz-target.sh). The scanner warns about unclosed
# comments on the standard output: keep it quiet.
#   scripts/fuzz-smv-parser.sh [libFuzzer options, e.g. -max_total_time=300]
exec "$(dirname "$0")/fuzz-target.sh" smv_parser_fuzzer core/parser/smv_corpus -close_fd_mask=1 "$@"
