#!/bin/sh
# Fuzzes the library tool's batch steps on a model: reading, flattening, the walks over its
# properties and, for small models, their BDD checks (see scripts/fuzz-target.sh).
#   scripts/fuzz-brannoc-model.sh [libFuzzer options, e.g. -max_total_time=300]
exec "$(dirname "$0")/fuzz-target.sh" brannoc_model_fuzzer brannoc/fuzz_corpus -close_fd_mask=1 "$@"
