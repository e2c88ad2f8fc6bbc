#!/bin/sh
# Fuzzes the BIP front end, parser and type checker (see scripts/fuzz-target.sh).
#   scripts/fuzz-bip-frontend.sh [libFuzzer options, e.g. -max_total_time=300]
exec "$(dirname "$0")/fuzz-target.sh" bip_frontend_fuzzer src/frontend/bip_corpus "$@"
