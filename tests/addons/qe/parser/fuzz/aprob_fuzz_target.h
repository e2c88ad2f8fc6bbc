#ifndef TESTS_ADDONS_QE_PARSER_FUZZ_APROB_FUZZ_TARGET_H
#define TESTS_ADDONS_QE_PARSER_FUZZ_APROB_FUZZ_TARGET_H

// The abstraction-problem reader's fuzz target: the first byte of an input chooses the reader
// (an even byte the file reader over a temporary file, an odd one the string reader); the rest is the text. All
// inputs share one library environment; a library error is caught by a handler. Built with
// APROB_FUZZ_LIBFUZZER_ENTRY it is also libFuzzer's entry point.

#include <cstddef>
#include <cstdint>

int aprob_fuzz_one_input(const uint8_t* data, size_t size);

// Destroys the shared environment (also run at exit); the next input makes a new one.
void aprob_fuzz_teardown(void);

#endif
