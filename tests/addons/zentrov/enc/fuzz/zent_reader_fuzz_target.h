#ifndef TESTS_ADDONS_ZENTROV_ENC_FUZZ_ZENT_READER_FUZZ_TARGET_H
#define TESTS_ADDONS_ZENTROV_ENC_FUZZ_ZENT_READER_FUZZ_TARGET_H

// The native formula reader's fuzz target: the input is the text, read in a fresh solver
// environment that declares a few Boolean and rational names and a binary function. The reader
// must return a term, or the error term with the last error set; anything else is a crash.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#endif
