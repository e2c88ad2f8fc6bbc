// This test program replaces the global operator new so that a test can play a process whose
// memory has run out: while `exhausted` is set every allocation through new throws
// std::bad_alloc.
#ifndef TESTS_ZENTROV_API_MEMORY_EXHAUSTION_H
#define TESTS_ZENTROV_API_MEMORY_EXHAUSTION_H

namespace memory_exhaustion {

extern bool exhausted;

} // namespace memory_exhaustion

#endif
