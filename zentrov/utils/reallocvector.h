// A growable array of trivially copyable elements kept with realloc.
//
// The vector itself is trivially copyable so that vectors of vectors can be
// kept in it; it therefore owns its storage only by convention: the holder
// calls `do_clear(true)` before dropping it.
#ifndef ZENTROV_UTILS_REALLOCVECTOR_H
#define ZENTROV_UTILS_REALLOCVECTOR_H

#include "zentrov/utils/alloc.h"

#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace zent {

template <class T> class ReallocVector;

namespace reallocvector_impl {
template <class T> struct is_realloc_vector : std::false_type {};
template <class U> struct is_realloc_vector<ReallocVector<U>> : std::true_type {};
} // namespace reallocvector_impl

template <class T> class ReallocVector {
    static_assert(std::is_trivially_copyable<T>::value, "elements are moved with realloc");

public:
    using size_type = std::uint64_t;

    ReallocVector() : data_(nullptr), size_(0), capacity_(0) {}

    size_type size() const { return size_; }
    size_type capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    T& operator[](size_type i) { return data_[i]; }
    const T& operator[](size_type i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T* data() { return data_; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void push_back(const T& x) {
        if (size_ == capacity_) {
            T copy = x; // x may live in the storage that grows
            grow_once();
            data_[size_++] = copy;
            return;
        }
        data_[size_++] = x;
    }

    void pop_back() { --size_; }

    // Cuts to n elements (n not above the size).
    void shrink_to(size_type n) { size_ = n; }

    // Grows to n elements, the new ones equal to fill; never shrinks.
    void grow_to(size_type n, const T& fill) {
        if (n <= size_) {
            return;
        }
        reserve(n);
        for (size_type i = size_; i < n; ++i) {
            data_[i] = fill;
        }
        size_ = n;
    }

    // Capacity for at least n elements, grown by the append step.
    void reserve(size_type n) {
        if (n <= capacity_) {
            return;
        }
        size_type cap = capacity_;
        if (cap == 0) {
            cap = n < 2 ? 2 : n;
        }
        while (cap < n) {
            cap = (3 * cap + 1) / 2;
        }
        data_ = xrealloc(data_, cap);
        capacity_ = cap;
    }

    // Size 0; with dealloc the storage is freed as well. The storage of
    // inner vectors is always freed.
    void do_clear(bool dealloc) {
        if constexpr (reallocvector_impl::is_realloc_vector<T>::value) {
            for (size_type i = 0; i < size_; ++i) {
                data_[i].do_clear(true);
            }
        }
        size_ = 0;
        if (dealloc) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
        }
    }

private:
    void grow_once() {
        size_type cap = (3 * capacity_ + 1) / 2;
        if (cap < 2) {
            cap = 2;
        }
        data_ = xrealloc(data_, cap);
        capacity_ = cap;
    }

    T* data_;
    size_type size_;
    size_type capacity_;
};

} // namespace zent

#endif
