// Pools of fixed-size items: one heap call per chunk, no header per item.
#ifndef ZENTROV_UTILS_MEMORYPOOL_H
#define ZENTROV_UTILS_MEMORYPOOL_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace zent {

// Items of N bytes. A free item links to the next free one through its first
// word; a chunk is a link word to the next older chunk followed by its items.
// Memory goes back to the heap only when the pool is destroyed. Items are
// aligned to 8 bytes.
template <std::size_t N, bool Checked = false> class MemoryPool {
    static_assert(N >= sizeof(void*), "a free item must hold a link");
    static_assert(!Checked, "only the unchecked pool exists");

public:
    // max_chunk_items == 0 means no cap.
    MemoryPool(std::uint64_t first_chunk_items, float growth, std::uint64_t max_chunk_items)
        : next_chunk_items_(first_chunk_items == 0 ? 1 : first_chunk_items), growth_(growth),
          max_chunk_items_(max_chunk_items), chunks_(nullptr), free_items_(nullptr) {}
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;
    ~MemoryPool() {
        while (chunks_) {
            void* older = *static_cast<void**>(chunks_);
            std::free(chunks_);
            chunks_ = older;
        }
    }

    // Uninitialised storage for one item.
    void* allocate() {
        void* item = free_items_ ? free_items_ : grow_pool();
        free_items_ = *static_cast<void**>(item);
        return item;
    }

    // Items come back in any order and are reused last in, first out.
    void deallocate(void* item) {
        *static_cast<void**>(item) = free_items_;
        free_items_ = item;
    }

    // Adds a chunk and returns its first item, the head of a chain of all its
    // items; the free list is left to the caller.
    void* grow_pool() {
        std::uint64_t n = next_chunk_items_;
        if (n > (SIZE_MAX - 8) / N) {
            throw std::bad_alloc();
        }
        char* chunk = static_cast<char*>(std::malloc(8 + n * N));
        if (!chunk) {
            throw std::bad_alloc();
        }
        *reinterpret_cast<void**>(chunk) = chunks_;
        chunks_ = chunk;
        std::uint64_t next = static_cast<std::uint64_t>(static_cast<float>(n) * growth_);
        if (max_chunk_items_ != 0 && next > max_chunk_items_) {
            next = max_chunk_items_;
        }
        next_chunk_items_ = next == 0 ? 1 : next;
        char* first = chunk + 8;
        for (std::uint64_t i = 0; i + 1 < n; ++i) {
            *reinterpret_cast<void**>(first + i * N) = first + (i + 1) * N;
        }
        *reinterpret_cast<void**>(first + (n - 1) * N) = nullptr;
        return first;
    }

    std::uint64_t next_chunk_items() const { return next_chunk_items_; }
    std::size_t chunk_count() const {
        std::size_t count = 0;
        for (void* c = chunks_; c; c = *static_cast<void**>(c)) {
            ++count;
        }
        return count;
    }

private:
    std::uint64_t next_chunk_items_;
    float growth_;
    std::uint64_t max_chunk_items_;
    void* chunks_;
    void* free_items_;
};

// A pool whose items hold one T each.
template <class T> class ObjectPool : public MemoryPool<(sizeof(T) + 7) / 8 * 8, false> {
    static_assert(alignof(T) <= 8, "pool items are aligned to 8 bytes");
    using Base = MemoryPool<(sizeof(T) + 7) / 8 * 8, false>;

public:
    using Base::Base;

    // A T built from the arguments in a recycled or fresh item: for a pool of
    // vectors, alloc(n) is a vector of n value-initialised entries.
    template <class... Args> T* alloc(Args&&... args) {
        void* item = this->allocate();
        try {
            return new (item) T(std::forward<Args>(args)...);
        } catch (...) {
            this->deallocate(item);
            throw;
        }
    }

    // Destroys the object (a vector frees its storage) and recycles its item.
    // The pool's destructor destroys nothing: every object goes back first.
    void release(T* object) {
        object->~T();
        this->deallocate(object);
    }
};

} // namespace zent

#endif
