#!/bin/sh
# Fuzzes the native formula reader of the SMT add-on (see scripts/fuzz-target.sh).
#   scripts/fuzz-zent-reader.sh [libFuzzer options, e.g. -max_total_time=300]
exec "$(dirname "$0")/fuzz-target.sh" zent_reader_fuzzer addons/zentrov/enc/zent_reader_corpus "$@"
