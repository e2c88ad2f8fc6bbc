#!/bin/sh
# Fuzzes the PSL reader (see scripts/fuzz-target.sh).
#   scripts/fuzz-psl-parser.sh [libFuzzer options, e.g. -max_total_time=300]
exec "$(dirname "$0")/fuzz-target.sh" psl_parser_fuzzer core/parser/psl_corpus -close_fd_mask=1 "$@"
