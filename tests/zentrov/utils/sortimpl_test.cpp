#include "zentrov/utils/sortimpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

struct IntLess {
    bool operator()(int a, int b) const { return a < b; }
};

// Orders pairs by their first member only, so equal elements stay
// distinguishable.
struct FirstLess {
    bool operator()(const std::pair<int, int>& a, const std::pair<int, int>& b) const {
        return a.first < b.first;
    }
};

struct CountingLess {
    int* calls;
    bool operator()(int a, int b) const {
        ++*calls;
        return a < b;
    }
};

TEST(ZentSort, TrivialArrays) {
    std::vector<int> empty;
    zent::sort(empty, IntLess());
    EXPECT_TRUE(empty.empty());
    int one[] = {5};
    zent::sortimpl::sort(one, 1, IntLess());
    EXPECT_EQ(one[0], 5);
    zent::sortimpl::sort(one, 0, IntLess());
    EXPECT_EQ(one[0], 5);
}

TEST(ZentSort, SelectionPathMovesTheFrontmostLeast) {
    std::vector<std::pair<int, int>> v = {{2, 0}, {1, 1}, {3, 2}, {1, 3}, {1, 4}};
    zent::sort(v, FirstLess());
    // 1/1 is chosen first and swapped with 2/0; then 1/3 is the frontmost
    // least of the rest, swapped with 2/0 again.
    std::vector<std::pair<int, int>> expected = {{1, 1}, {1, 3}, {1, 4}, {2, 0}, {3, 2}};
    EXPECT_EQ(v, expected);
}

TEST(ZentSort, ThresholdBetweenSelectionAndQuicksort) {
    for (int n : {15, 16}) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) {
            v.push_back((i * 7) % n);
        }
        int calls = 0;
        zent::sort(v, CountingLess{&calls});
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << n;
        if (n == 15) {
            EXPECT_EQ(calls, 15 * 14 / 2); // selection sort
        } else {
            EXPECT_NE(calls, 16 * 15 / 2);
        }
    }
}

TEST(ZentSort, MatchesStandardSortOnRandomArrays) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::size_t n = rng() % 3000;
        std::vector<int> v(n);
        int range = 1 + static_cast<int>(rng() % 1000);
        for (int& x : v) {
            x = static_cast<int>(rng() % static_cast<unsigned>(range));
        }
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        zent::sort(v, IntLess());
        EXPECT_EQ(v, expected);
    }
}

TEST(ZentSort, EqualElementsAndAdversarialInput) {
    std::vector<int> same(1000, 4);
    int calls = 0;
    zent::sort(same, CountingLess{&calls});
    EXPECT_EQ(same, std::vector<int>(1000, 4));
    // Balanced splits: far below the quadratic count.
    EXPECT_LT(calls, 40000);

    // Organ pipe with median-of-three traps; whatever the budget does, the
    // result is sorted.
    std::vector<int> adversarial;
    for (int i = 0; i < 5000; ++i) {
        adversarial.push_back(i % 2 ? i : 5000 - i);
    }
    std::vector<int> expected = adversarial;
    std::sort(expected.begin(), expected.end());
    zent::sort(adversarial, IntLess());
    EXPECT_EQ(adversarial, expected);

    // A spent budget finishes by heap sort.
    std::vector<int> rest = {9, 3, 7, 1, 8, 2, 6, 4, 5, 0, 15, 11, 13, 12, 14, 10, 16};
    zent::sortimpl::do_sort(rest.data(), rest.size(), IntLess(), 0);
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
}

// Comparators that are not strict weak orders (a caller's comparator may
// answer true both ways, or compare inconsistently) must not make the sort
// read or write outside the array; the sanitisers watch the accesses.
TEST(ZentSort, BrokenComparatorsStayInsideTheArray) {
    std::mt19937 rng(11);
    // Reads both operands, so that every access reaches the sanitiser.
    auto always = [](int a, int b) {
        volatile int seen = a + b;
        (void)seen;
        return true;
    };
    auto less_equal = [](int a, int b) { return a <= b; };
    auto coin = [&rng](int, int) { return rng() % 2 == 0; };
    auto level = [](int a, int b) {
        // Negative levels: true both ways against other non-zero levels,
        // false both ways against level 0.
        if (a < 0 || b < 0) {
            return a != 0 && b != 0;
        }
        return a < b;
    };
    for (std::size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 100u, 1000u, 5000u}) {
        std::vector<int> original(n);
        for (int& x : original) {
            x = static_cast<int>(rng() % 50) - 10;
        }
        std::vector<int> sorted = original;
        std::sort(sorted.begin(), sorted.end());

        auto check = [&](auto less) {
            std::vector<int> v = original;
            zent::sort(v, less);
            std::vector<int> permuted = v;
            std::sort(permuted.begin(), permuted.end());
            EXPECT_EQ(permuted, sorted) << "elements lost or duplicated, n = " << n;
        };
        check(always);
        check(less_equal);
        check(coin);
        check(level);
    }
}

} // namespace
