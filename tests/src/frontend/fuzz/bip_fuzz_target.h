#ifndef TESTS_SRC_FRONTEND_FUZZ_BIP_FUZZ_TARGET_H
#define TESTS_SRC_FRONTEND_FUZZ_BIP_FUZZ_TARGET_H

// The BIP front end's fuzz target: the input is a model text, parsed and, when it parses, type
// checked. The parser's message goes to a discarded stream.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#endif
