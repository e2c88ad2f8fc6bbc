#ifndef TESTS_ZENTROV_PARSER_FUZZ_SMTLIB_FUZZ_TARGET_H
#define TESTS_ZENTROV_PARSER_FUZZ_SMTLIB_FUZZ_TARGET_H

// The readers' fuzz target: the first byte chooses the reader (a script as
// one formula, its named terms, its annotations, one term as the internal
// command reads it, an SMT-LIB 1.2 benchmark, a DIMACS problem); the rest is
// the text. Every input gets a fresh term manager. A reader may only end with
// its result or with a zent::Exception; anything else escapes and is a crash.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#endif
