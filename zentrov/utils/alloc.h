// Raw allocation that never returns null: failure throws std::bad_alloc.
// Blocks are released with free().
#ifndef ZENTROV_UTILS_ALLOC_H
#define ZENTROV_UTILS_ALLOC_H

#include <cstddef>
#include <cstdlib>
#include <new>

namespace zent {

template <class T> T* xmalloc(std::size_t n) {
    std::size_t bytes = n * sizeof(T);
    if (n != 0 && bytes / n != sizeof(T)) {
        throw std::bad_alloc();
    }
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (!p) {
        throw std::bad_alloc();
    }
    return static_cast<T*>(p);
}

// On failure the block at p stays valid and owned by the caller.
template <class T> T* xrealloc(T* p, std::size_t n) {
    std::size_t bytes = n * sizeof(T);
    if (n != 0 && bytes / n != sizeof(T)) {
        throw std::bad_alloc();
    }
    void* q = std::realloc(static_cast<void*>(p), bytes == 0 ? 1 : bytes);
    if (!q) {
        throw std::bad_alloc();
    }
    return static_cast<T*>(q);
}

} // namespace zent

#endif
