#ifndef TESTS_CORE_PARSER_FUZZ_SMV_FUZZ_TARGET_H
#define TESTS_CORE_PARSER_FUZZ_SMV_FUZZ_TARGET_H

// The model parser's fuzz target: the first byte of an input chooses the reader (model, command
// and expression files, the four framed string readers, a command string, the order reader) and
// the options "parser_is_lax", "batch" and "backward_compatibility"; the rest is the text. All
// inputs share one library environment; a library error is caught by a handler.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Destroys the shared environment (also run at exit); the next input makes a new one.
void smv_fuzz_teardown(void);

#endif
