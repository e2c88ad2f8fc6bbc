/*
 * Pins down the observable behaviour of a growable array and of a heap of small ints. The array
 * tests check exact capacities, since both ways of growing must follow one sequence, and whether
 * clearing keeps or releases the storage. The heap tests rank ints by keys held outside the heap,
 * so a test changes a key first and then tells the heap.
 */
#include "zentrov/utils/heap.h"
#include "zentrov/utils/reallocvector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReallocVector, AppendGrowsByHalf) {
    zent::ReallocVector<int> v;
    std::vector<std::uint64_t> capacities;
    for (int i = 0; i < 20; ++i) {
        v.push_back(i);
        if (capacities.empty() || capacities.back() != v.capacity()) {
            capacities.push_back(v.capacity());
        }
    }
    // Each capacity is half as much again, rounded up: 2, 3, 5 (from 4.5), 8 (from 7.5), 12, 18,
    // 27.
    EXPECT_EQ(capacities, (std::vector<std::uint64_t>{2, 3, 5, 8, 12, 18, 27}));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(v[i], i);
    }
    v.do_clear(true);
    EXPECT_EQ(v.capacity(), 0u);
}

TEST(ReallocVector, GrowToRepeatsTheAppendStep) {
    zent::ReallocVector<int> v;
    v.grow_to(1, 7);
    EXPECT_EQ(v.capacity(), 2u);
    v.grow_to(6, 9);
    EXPECT_EQ(v.capacity(), 8u); // 2 -> 3 -> 5 -> 8
    EXPECT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[5], 9);
    v.grow_to(3, 0); // never shrinks
    EXPECT_EQ(v.size(), 6u);
    v.do_clear(false);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 8u);
    v.do_clear(true);

    zent::ReallocVector<int> w;
    w.grow_to(40, 1); // a capacity of 0 becomes the request
    EXPECT_EQ(w.capacity(), 40u);
    w.do_clear(true);
}

// An element of the vector itself may be appended while the storage moves.
TEST(ReallocVector, AppendingOwnElement) {
    zent::ReallocVector<long> v;
    v.push_back(41);
    v.push_back(42);
    // Two elements fill the first capacity of 2, so this append has to grow while its argument
    // lies in the old block.
    v.push_back(v[0]);
    EXPECT_EQ(v[2], 41);
    v.do_clear(true);
}

// Inner storage goes whatever the flag: ASan reports a leak otherwise.
TEST(ReallocVector, ClearingAVectorOfVectorsFreesTheInnerOnes) {
    zent::ReallocVector<zent::ReallocVector<int>> vv;
    for (int i = 0; i < 4; ++i) {
        vv.push_back(zent::ReallocVector<int>());
        vv.back().push_back(i);
    }
    vv.do_clear(false);
    EXPECT_EQ(vv.size(), 0u);
    vv.do_clear(true);
}

// Ranks larger keys first and breaks ties by the smaller int. It holds a pointer, so the key
// vector must outlive the heap.
struct ByKey {
    const std::vector<double>* key;
    bool operator()(int x, int y) const {
        return (*key)[x] > (*key)[y] || ((*key)[x] == (*key)[y] && x < y);
    }
};

TEST(Heap, EqualKeysYieldSmallerElementsFirst) {
    std::vector<double> key(10, 1.0);
    zent::Heap<ByKey> h(ByKey{&key});
    for (int v : {7, 3, 9, 0, 5}) {
        h.insert(v);
    }
    std::vector<int> out;
    while (!h.empty()) {
        out.push_back(h.remove_min());
    }
    EXPECT_EQ(out, (std::vector<int>{0, 3, 5, 7, 9}));
    EXPECT_FALSE(h.in_heap(3));
    EXPECT_FALSE(h.in_heap(42));
}

TEST(Heap, DecreaseFilterAndClear) {
    std::vector<double> key = {1, 2, 3, 4, 5, 6};
    zent::Heap<ByKey> h(ByKey{&key});
    for (int v = 0; v < 6; ++v) {
        h.insert(v);
    }
    key[1] = 10;
    h.decrease(1);
    EXPECT_EQ(h[0], 1);
    h.filter([](int v) { return v % 2 == 1; });
    EXPECT_EQ(h.size(), 3u);
    EXPECT_FALSE(h.in_heap(4));
    std::vector<int> out;
    while (!h.empty()) {
        out.push_back(h.remove_min());
    }
    // The survivors 1, 3 and 5 have keys 10, 4 and 6, hence this order.
    EXPECT_EQ(out, (std::vector<int>{1, 5, 3}));
    for (int v = 0; v < 6; ++v) {
        h.insert(v);
    }
    h.clear();
    EXPECT_TRUE(h.empty());
    for (int v = 0; v < 6; ++v) {
        EXPECT_FALSE(h.in_heap(v));
    }
}

} // namespace
