#ifndef TESTS_SUPPORT_TEST_SCALE_H
#define TESTS_SUPPORT_TEST_SCALE_H

// Sample sizes of the randomised and product tests. The suite runs a sample sized for a sanitizer
// build on two cores; with TARNWICK_FULL_TESTS set (to anything but "0") every such test runs its
// full sample.

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace test_support {

inline bool full_tests() {
    const char* full = std::getenv("TARNWICK_FULL_TESTS");
    return full != nullptr && *full != '\0' && std::strcmp(full, "0") != 0;
}

// `suite` in the suite, `full` on request.
template <typename Count>
Count sample_size(Count suite, Count full) {
    return full_tests() ? full : suite;
}

// Whether the case numbered `index` is in a sample that keeps one case in `one_in`; every case is
// on request. Shifting the index per group (model, fixture) rotates the kept cases through them.
inline bool sampled(std::size_t index, std::size_t one_in) {
    return full_tests() || index % one_in == 0;
}

} // namespace test_support

#endif
