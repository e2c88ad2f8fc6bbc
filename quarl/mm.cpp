/*
 * Wraps the C allocator so that a failed request goes to one replaceable process-wide hook before
 * null is returned. Sizes of 0 are raised first, so the hook sees the adjusted count. The initial
 * hook ends the process, so callers' null checks matter once another hook, or none, is installed.
 */
#include "quarl/mm.h"

#include <cstdio>
#include <cstdlib>

MMoutOfMemoryHook MMoutOfMemory = MMout_of_memory;

static size_t mm_adjust(size_t size) {
    return size == 0 ? 8 : size;
}

void* MMalloc(size_t size) {
    size = mm_adjust(size);
    void* block = std::malloc(size);
    if (block == nullptr && MMoutOfMemory != nullptr) {
        MMoutOfMemory(size);
    }
    return block;
}

void* MMrealloc(void* pointer, size_t size) {
    if (pointer == nullptr) {
        return MMalloc(size);
    }
    size = mm_adjust(size);
    void* block = std::realloc(pointer, size);
    if (block == nullptr && MMoutOfMemory != nullptr) {
        MMoutOfMemory(size);
    }
    return block;
}

void MMfree(void* pointer) {
    if (pointer != nullptr) {
        std::free(pointer);
    }
}

void MMout_of_memory(size_t size) {
    std::fflush(stdout);
    std::fprintf(stderr, "\nout of memory allocating %lu bytes\n",
                 static_cast<unsigned long>(size));
    std::exit(1);
}
