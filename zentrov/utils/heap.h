// Binary heap of small non-negative integers with a position index, so that
// an element's key can improve in place (the variable order of the search).
#ifndef ZENTROV_UTILS_HEAP_H
#define ZENTROV_UTILS_HEAP_H

#include "zentrov/utils/reallocvector.h"

#include <cstddef>

namespace zent {

// Cmp(x, y) is true when x must come out before y.
template <class Cmp> class Heap {
public:
    static constexpr std::size_t NO_IDX = static_cast<std::size_t>(-1);

    explicit Heap(const Cmp& cmp) : cmp_(cmp) {}
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;
    ~Heap() {
        heap.do_clear(true);
        indices.do_clear(true);
    }

    std::size_t size() const { return heap.size(); }
    bool empty() const { return heap.empty(); }
    int operator[](std::size_t pos) const { return heap[pos]; }

    bool in_heap(int v) const {
        return static_cast<std::size_t>(v) < indices.size() && indices[v] != NO_IDX;
    }

    void insert(int v) {
        indices.grow_to(static_cast<std::size_t>(v) + 1, NO_IDX);
        indices[v] = heap.size();
        heap.push_back(v);
        percolate_up(indices[v]);
    }

    // v's key improved.
    void decrease(int v) { percolate_up(indices[v]); }

    // v's key changed either way.
    void update(int v) {
        percolate_up(indices[v]);
        percolate_down(indices[v]);
    }

    int remove_min() {
        int x = heap[0];
        heap[0] = heap.back();
        indices[heap[0]] = 0;
        indices[x] = NO_IDX;
        heap.pop_back();
        if (heap.size() > 1) {
            percolate_down(0);
        }
        return x;
    }

    // Keeps the elements for which pred holds, in their current order.
    template <class Pred> void filter(const Pred& pred) {
        std::size_t j = 0;
        for (std::size_t i = 0; i < heap.size(); ++i) {
            int v = heap[i];
            if (pred(v)) {
                indices[v] = j;
                heap[j++] = v;
            } else {
                indices[v] = NO_IDX;
            }
        }
        heap.shrink_to(j);
        for (std::size_t i = heap.size() / 2; i-- > 0;) {
            percolate_down(i);
        }
    }

    // Marks every element absent and empties the heap.
    void clear() {
        for (std::size_t i = 0; i < heap.size(); ++i) {
            indices[heap[i]] = NO_IDX;
        }
        heap.shrink_to(0);
    }

    ReallocVector<int> heap;
    ReallocVector<std::size_t> indices;

private:
    static std::size_t left(std::size_t i) { return 2 * i + 1; }
    static std::size_t right(std::size_t i) { return 2 * i + 2; }
    static std::size_t parent(std::size_t i) { return (i - 1) >> 1; }

    void percolate_up(std::size_t i) {
        int x = heap[i];
        while (i != 0 && cmp_(x, heap[parent(i)])) {
            std::size_t p = parent(i);
            heap[i] = heap[p];
            indices[heap[i]] = i;
            i = p;
        }
        heap[i] = x;
        indices[x] = i;
    }

    void percolate_down(std::size_t i) {
        int x = heap[i];
        std::size_t n = heap.size();
        while (left(i) < n) {
            std::size_t child =
                right(i) < n && cmp_(heap[right(i)], heap[left(i)]) ? right(i) : left(i);
            if (!cmp_(heap[child], x)) {
                break;
            }
            heap[i] = heap[child];
            indices[heap[i]] = i;
            i = child;
        }
        heap[i] = x;
        indices[x] = i;
    }

    Cmp cmp_;
};

} // namespace zent

#endif
