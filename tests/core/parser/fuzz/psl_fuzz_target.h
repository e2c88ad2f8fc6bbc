#ifndef TESTS_CORE_PARSER_FUZZ_PSL_FUZZ_TARGET_H
#define TESTS_CORE_PARSER_FUZZ_PSL_FUZZ_TARGET_H

// The PSL reader's fuzz target: the first byte of an input chooses the reader (the string
// reader on the words of the text, the file reader, or a model whose PSLSPEC holds the text);
// the rest is the text. All inputs share one library environment; a library error is caught by
// a handler. Built with PSL_FUZZ_LIBFUZZER_ENTRY it is also libFuzzer's entry point.

#include <cstddef>
#include <cstdint>

int psl_fuzz_one_input(const uint8_t* data, size_t size);

// Destroys the shared environment (also run at exit); the next input makes a new one.
void psl_fuzz_teardown(void);

#endif
