// Kept out of the batched compilation (tests/CMakeLists.txt): callers never see these bodies.
#include "tests/zentrov/api/memory_exhaustion.h"

#include <cstdlib>
#include <new>

namespace memory_exhaustion {

bool exhausted = false;

} // namespace memory_exhaustion

void* operator new(std::size_t size) {
    void* block = memory_exhaustion::exhausted ? nullptr : std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
