#!/bin/sh
# Fuzzes the SMT-LIB readers and the DIMACS reader (see scripts/fuzz-target.sh). The first byte
# of an input, a digit 0 to 5, chooses the reader.
#   scripts/fuzz-smtlib-parser.sh [libFuzzer options, e.g. -max_total_time=300]
exec "$(dirname "$0")/fuzz-target.sh" smtlib_parser_fuzzer zentrov/parser/smtlib_corpus "$@"
