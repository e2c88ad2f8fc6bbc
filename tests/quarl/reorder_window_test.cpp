// Window permutation: the order each 4-level code stands for, ties, the
// 3-level numbering and the narrowing of windows on short ranges.
#include "tests/quarl/reorder_fixture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace quarl_test {
namespace {

// The orders of a 4-level window by code, the variables named by their
// starting positions 1 to 4 from the top.
const std::map<int, std::string> WINDOW4_ORDERS = {
    {1, "1234"},  {7, "2134"},  {13, "2143"}, {8, "1243"},  {14, "1423"}, {9, "1432"},
    {15, "4132"}, {20, "4123"}, {23, "4213"}, {19, "2413"}, {21, "2431"}, {24, "4231"},
    {22, "4321"}, {18, "4312"}, {12, "3412"}, {17, "3421"}, {11, "3241"}, {16, "2341"},
    {10, "2314"}, {5, "3214"},  {3, "3124"},  {6, "3142"},  {4, "1342"},  {2, "1324"},
};

class WindowTest : public QuarlTest {
protected:
    void SetUp() override {
        QuarlTest::SetUp();
        for (int i = 0; i < 4; i++) {
            var(i);
        }
    }
    void TearDown() override {
        releaseHeld();
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        QuarlTest::TearDown();
    }
    std::vector<int> order() {
        std::vector<int> levels;
        for (int level = 0; level < Quarl_ReadSize(manager); level++) {
            levels.push_back(Quarl_ReadInvPerm(manager, level));
        }
        return levels;
    }
    int shuffleTo(const std::vector<int>& levels) {
        return Quarl_ShuffleHeap(manager, const_cast<int*>(levels.data()));
    }
    // x0 x1 + x2 x3 style sums of products whose size depends on the order.
    DdNode* function(const std::vector<std::pair<int, int>>& products) {
        DdNode* f = keep(zero());
        for (auto [a, b] : products) {
            DdNode* p = keep(Quarl_bddAnd(manager, var(a), var(b)));
            DdNode* next = keep(Quarl_bddOr(manager, f, p));
            release(p);
            release(f);
            f = next;
        }
        held.push_back(f);
        return f;
    }
};

// Every start order: the best order is reached and the returned code names
// where each starting variable went; among orders of equal size the smaller
// code wins.
TEST_F(WindowTest, EveryCodeLeavesItsOrder) {
    // Random sums of products until one order is strictly the smallest, so
    // that the 24 start orders give the 24 codes.
    std::mt19937 rng(11u);
    std::map<std::vector<int>, int> sizes;
    int smallest = 0;
    for (int attempt = 0; attempt < 500; attempt++) {
        releaseHeld();
        for (int k = 0; k < 3; k++) {
            std::vector<std::pair<int, int>> products;
            for (int p = 0; p < 2; p++) {
                products.push_back({(int)(rng() % 4), (int)(rng() % 4)});
            }
            function(products);
        }
        sizes.clear();
        std::vector<int> levels = {0, 1, 2, 3};
        do {
            ASSERT_EQ(shuffleTo(levels), 1);
            sizes[levels] = quarlLiveSize(manager);
        } while (std::next_permutation(levels.begin(), levels.end()));
        smallest = INT32_MAX;
        int atSmallest = 0;
        for (auto& entry : sizes) {
            if (entry.second < smallest) {
                smallest = entry.second;
                atSmallest = 0;
            }
            atSmallest += entry.second == smallest;
        }
        if (atSmallest == 1) {
            break;
        }
    }
    std::set<int> codes;
    std::vector<int> levels = {0, 1, 2, 3};
    do {
        ASSERT_EQ(shuffleTo(levels), 1);
        std::vector<int> start = order();
        ASSERT_EQ(quarlReorderPrepare(manager), 1);
        int code = ddPermuteWindow4(manager, 0);
        quarlReorderFinish(manager);
        ASSERT_NE(code, 0);
        codes.insert(code);
        EXPECT_EQ(quarlLiveSize(manager), smallest);
        auto named = [&](const std::string& text) {
            std::vector<int> result;
            for (char c : text) {
                result.push_back(start[c - '1']);
            }
            return result;
        };
        EXPECT_EQ(order(), named(WINDOW4_ORDERS.at(code))) << "code " << code;
        for (const auto& [otherCode, otherOrder] : WINDOW4_ORDERS) {
            if (otherCode < code) {
                EXPECT_GT(sizes[named(otherOrder)], smallest) << otherCode << " ties " << code;
            }
        }
    } while (std::next_permutation(levels.begin(), levels.end()));
    EXPECT_EQ(codes.size(), 24u);
}

TEST_F(WindowTest, ATieKeepsTheStartingOrder) {
    // A symmetric function has the same size under every order.
    DdNode* f = keep(one());
    for (int i = 0; i < 4; i++) {
        DdNode* next = keep(Quarl_bddAnd(manager, f, var(i)));
        release(f);
        f = next;
    }
    held.push_back(f);
    ASSERT_EQ(shuffleTo({2, 0, 3, 1}), 1);
    ASSERT_EQ(quarlReorderPrepare(manager), 1);
    EXPECT_EQ(ddPermuteWindow4(manager, 0), 1);
    EXPECT_EQ(order(), (std::vector<int>{2, 0, 3, 1}));
    // The 2-level window swaps twice where no swap helps.
    int swaps = ddTotalNumberSwapping;
    ASSERT_EQ(quarlWindowReorder(manager, 0, 3, 8), 1);
    EXPECT_EQ(ddTotalNumberSwapping - swaps, 6);
    EXPECT_EQ(order(), (std::vector<int>{2, 0, 3, 1}));
    quarlReorderFinish(manager);
}

// On short ranges the wider windows run the narrower ones: the same swaps and
// the same final order.
TEST_F(WindowTest, ShortRangesNarrowTheWindow) {
    function({{0, 2}, {1, 3}});
    function({{0, 3}});
    const std::vector<int> start = {3, 1, 0, 2};
    struct Case {
        int low, high, method, same_as;
    };
    const Case cases[] = {
        {0, 2, 10, 9}, {0, 2, 13, 12}, {1, 2, 9, 8}, {1, 2, 10, 8}, {1, 2, 12, 11},
    };
    auto run = [&](const Case& c, int method, int* swaps) {
        EXPECT_EQ(shuffleTo(start), 1);
        EXPECT_EQ(quarlReorderPrepare(manager), 1);
        int before = ddTotalNumberSwapping;
        EXPECT_EQ(quarlWindowReorder(manager, c.low, c.high, method), 1);
        *swaps = ddTotalNumberSwapping - before;
        quarlReorderFinish(manager);
        return order();
    };
    for (const Case& c : cases) {
        int narrowSwaps = 0, swaps = 0;
        std::vector<int> narrow = run(c, c.same_as, &narrowSwaps);
        EXPECT_EQ(run(c, c.method, &swaps), narrow) << c.method;
        EXPECT_EQ(swaps, narrowSwaps) << c.method;
    }
    // A single level is no window; nor is a method outside 8 .. 13.
    ASSERT_EQ(quarlReorderPrepare(manager), 1);
    EXPECT_EQ(quarlWindowReorder(manager, 2, 2, 10), 0);
    EXPECT_EQ(quarlWindowReorder(manager, 0, 3, 14), 0);
    quarlReorderFinish(manager);
}

} // namespace
} // namespace quarl_test
