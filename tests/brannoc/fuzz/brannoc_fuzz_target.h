#ifndef TESTS_BRANNOC_FUZZ_BRANNOC_FUZZ_TARGET_H
#define TESTS_BRANNOC_FUZZ_BRANNOC_FUZZ_TARGET_H

// The library tool's fuzz target: the steps of a batch run on one model. The model is read and
// flattened (every property is type-checked and its next() operators and input variables are
// checked), every property is walked to its cone of influence and its core formula, and a model
// of few variables is built into BDDs and has every property checked. The first byte of an input
// sets the cone-of-influence option; the rest is the model. Each input gets an environment of
// its own; a library error is caught by a handler.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#endif
