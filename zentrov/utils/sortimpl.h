// In-place array sort: selection sort for short arrays, otherwise quicksort
// with median-of-three pivots, a heap-sort fallback and a final insertion
// sort. Not stable.
#ifndef ZENTROV_UTILS_SORTIMPL_H
#define ZENTROV_UTILS_SORTIMPL_H

#include <algorithm>
#include <utility>

namespace zent {
namespace sortimpl {

// The comparator is taken by value everywhere: it may carry state that each
// recursive call copies.
template <class T, class Less> T med(const T& a, const T& b, const T& c, Less less) {
    if (less(a, b)) {
        if (less(b, c)) {
            return b;
        }
        return less(c, a) ? a : c;
    }
    if (less(a, c)) {
        return a;
    }
    return less(b, c) ? c : b;
}

template <class T, class Size, class Less> void do_insertion_sort(T* a, Size n, Less less) {
    for (Size i = 1; i < n; ++i) {
        T v = a[i];
        Size j = i;
        while (j > 0 && less(v, a[j - 1])) {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = v;
    }
}

// Parts of at most 15 elements are left for the final insertion sort.
// Both partition scans are bounded by the array, so a comparator that is not
// a strict weak order yields some permutation but never reads or writes
// outside it; for a strict weak order the bounds never bind.
template <class T, class Size, class Less> void do_sort(T* a, Size n, Less less, int depth) {
    while (n > 15) {
        if (depth == 0) {
            std::make_heap(a, a + n, less);
            std::sort_heap(a, a + n, less);
            return;
        }
        --depth;
        T p = med(a[0], a[n / 2], a[n - 1], less);
        Size l = 0;
        Size r = n - 1;
        for (;;) {
            while (l < n - 1 && less(a[l], p)) {
                ++l;
            }
            while (r > 0 && less(p, a[r])) {
                --r;
            }
            if (l >= r) {
                break;
            }
            std::swap(a[l], a[r]);
            ++l;
            --r;
        }
        do_sort(a, l, less, depth);
        a += l;
        n -= l;
    }
}

template <class T, class Size, class Less> void sort(T* a, Size n, Less less) {
    if (n < 2) {
        return;
    }
    if (n < 16) {
        for (Size i = 0; i + 1 < n; ++i) {
            Size m = i;
            for (Size j = i + 1; j < n; ++j) {
                if (less(a[j], a[m])) {
                    m = j;
                }
            }
            std::swap(a[i], a[m]);
        }
        return;
    }
    do_sort(a, n, less, 32);
    do_insertion_sort(a, n, less);
}

} // namespace sortimpl

template <class Container, class Less> void sort(Container& v, Less less) {
    if (v.size() < 2) {
        return;
    }
    sortimpl::sort(&v[0], v.size(), less);
}

} // namespace zent

#endif
