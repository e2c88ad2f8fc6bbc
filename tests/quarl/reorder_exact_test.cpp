// Exact reordering against every order, and the edge cases of annealing, the
// genetic algorithm and exact reordering.
#include "tests/quarl/quarl_fixture.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace quarl_test {
namespace {

class ExpensiveReorderTest : public QuarlTest {
protected:
    // References and the group tree go first, so that the check finds only what the test leaked.
    // The base class then destroys the manager, which must come last.
    void TearDown() override {
        releaseHeld();
        Quarl_FreeTree(manager);
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        QuarlTest::TearDown();
    }
    // Random sums of products over n variables.
    void randomFunctions(int n, int count, std::mt19937& rng) {
        for (int k = 0; k < count; k++) {
            // Each partial result is referenced before its operands are released. Otherwise nodes
            // shared between the old and the new result could die in between.
            DdNode* f = keep(zero());
            for (int p = 0; p < 3; p++) {
                DdNode* product = keep(one());
                for (int l = 0; l < 2; l++) {
                    int index = (int)(rng() % n);
                    bool negated = rng() & 1;
                    DdNode* literal = complement_if(var(index), negated);
                    DdNode* next = keep(Quarl_bddAnd(manager, product, literal));
                    release(product);
                    product = next;
                }
                DdNode* next = keep(Quarl_bddOr(manager, f, product));
                release(f);
                release(product);
                f = next;
            }
            // f already carries the reference from keep, so it goes straight into the list. Going
            // through hold would count it twice and leave a leak.
            held.push_back(f);
        }
    }
    int live() { return quarlLiveSize(manager); }
    std::vector<int> order(int n) {
        std::vector<int> levels;
        for (int level = 0; level < n; level++) {
            // Entry i is the index of the variable at level i, the same form that
            // Quarl_ShuffleHeap takes.
            levels.push_back(Quarl_ReadInvPerm(manager, level));
        }
        return levels;
    }
};

TEST_F(ExpensiveReorderTest, ExactFindsTheSmallestOrderAndBeatsSymmetricSifting) {
    std::mt19937 rng(4120);
    for (int n : {4, 5, 6, 7}) {
        releaseHeld();
        for (int i = 0; i < n; i++) {
            var(i);
        }
        randomFunctions(n, 3, rng);
        std::vector<int> levels(n);
        std::iota(levels.begin(), levels.end(), 0);
        int smallest = live();
        // next_permutation visits all n! orders only when it starts from the sorted one, which
        // iota provides. For seven variables that is 5040 shuffles.
        do {
            std::vector<int> all = levels;
            // The shuffle needs an entry for each variable of the manager, so levels from n on
            // keep their present variable.
            for (int i = n; i < Quarl_ReadSize(manager); i++) {
                all.push_back(Quarl_ReadInvPerm(manager, i));
            }
            ASSERT_EQ(Quarl_ShuffleHeap(manager, all.data()), 1);
            smallest = std::min(smallest, live());
        } while (std::next_permutation(levels.begin(), levels.end()));
        std::shuffle(levels.begin(), levels.end(), rng);
        for (int i = n; i < Quarl_ReadSize(manager); i++) {
            levels.push_back(Quarl_ReadInvPerm(manager, i));
        }
        ASSERT_EQ(Quarl_ShuffleHeap(manager, levels.data()), 1);
        ASSERT_EQ(Quarl_ReduceHeap(manager, 7, 0), 1);
        int symmetric = live();
        // Going back to the same shuffled order gives the exact method (21) the starting point
        // that symmetric sifting (7) had.
        ASSERT_EQ(Quarl_ShuffleHeap(manager, levels.data()), 1);
        ASSERT_EQ(Quarl_ReduceHeap(manager, 21, 0), 1);
        EXPECT_EQ(live(), smallest) << n << " variables";
        EXPECT_LE(live(), symmetric) << n << " variables";
        EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    }
}

TEST_F(ExpensiveReorderTest, ExactRefusesThirtyFourUsedVariables) {
    // A chain of exclusive ors over 34 variables uses every one of them.
    DdNode* f = keep(zero());
    for (int i = 0; i < 34; i++) {
        DdNode* next = keep(Quarl_bddXor(manager, f, var(i)));
        release(f);
        f = next;
    }
    held.push_back(f);
    FILE* err = tmpfile();
    Quarl_SetStderr(manager, err);
    // Too many used variables make the exact method fail with the out-of-memory code. The error
    // stream is redirected beforehand to keep any message out of the test output.
    EXPECT_EQ(Quarl_ReduceHeap(manager, 21, 0), 0);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_OUT_OF_MEMORY);
    // The standard stream is put back before the temporary one is closed, so the manager never
    // holds a closed stream.
    Quarl_SetStderr(manager, stderr);
    fclose(err);
    Quarl_ClearErrorCode(manager);
}

TEST_F(ExpensiveReorderTest, ExactNarrowsARangeOfUnusedProjections) {
    // Only variable 1 is used: levels 0 and 2 hold lone projections.
    for (int i = 0; i < 3; i++) {
        var(i);
    }
    // ANDing with true gives x1 itself. The extra reference from hold is what makes variable 1
    // count as used.
    hold(Quarl_bddAnd(manager, var(1), one()));
    double swaps = Quarl_ReadSwapSteps(manager);
    EXPECT_EQ(Quarl_ReduceHeap(manager, 21, 0), 1);
    EXPECT_EQ(Quarl_ReadSwapSteps(manager), swaps);
    EXPECT_EQ(order(3), (std::vector<int>{0, 1, 2}));
}

// A group made before its variables exist is cut back by tree sifting, here
// to one level: every method returns at once on it.
TEST_F(ExpensiveReorderTest, OneLevelGroupsEndAtOnce) {
    std::mt19937 rng(16);
    for (int i = 0; i < 3; i++) {
        var(i);
    }
    ASSERT_NE(Quarl_MakeTreeNode(manager, 0, 2, GROUP_DEFAULT), nullptr);
    // This group asks for levels 2 to 5, but only variable 2 exists, so one level remains and the
    // variable has to stay at level 2.
    ASSERT_NE(Quarl_MakeTreeNode(manager, 2, 4, GROUP_DEFAULT), nullptr);
    randomFunctions(3, 2, rng);
    for (int method : {6, 7, 16, 17, 18, 19, 21}) {
        EXPECT_EQ(Quarl_ReduceHeap(manager, method, 0), 1) << method;
        EXPECT_EQ(Quarl_ReadPerm(manager, 2), 2) << method;
    }
}

TEST_F(ExpensiveReorderTest, GeneticPopulationAndCache) {
    std::mt19937 rng(17);
    for (int i = 0; i < 5; i++) {
        var(i);
    }
    randomFunctions(5, 3, rng);
    Quarl_SetPopulationSize(manager, 2);
    ASSERT_EQ(Quarl_ReduceHeap(manager, 17, 0), 1);
    // The requested population of 2 is too small and is raised to 4.
    EXPECT_EQ(quarl_ga::popsize, 4);
    // No crossover: the best of the first population, never larger than sifting.
    Quarl_SetNumberXovers(manager, -1);
    // This is the size the first genetic run left behind, which the second run must not exceed.
    int before = live();
    ASSERT_EQ(Quarl_ReduceHeap(manager, 17, 0), 1);
    EXPECT_LE(live(), before);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
}

TEST(GeneticKeys, HashWrapsAndStaysInRange) {
    // Neither function takes a length, so this global has to be set to the four entries of the
    // keys first.
    quarl_ga::numvars = 4;
    // The first two entries alone exceed the int range when added, yet the hash has to land in 0
    // to n - 1. For n = 1 only 0 is left.
    int large[] = {2147483647, 2147483647, -2147483647 - 1, 12345};
    int other[] = {2147483647, 2147483647, -2147483647 - 1, 12346};
    for (int n : {1, 7, 1009}) {
        int h = array_hash(large, n);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, n);
    }
    EXPECT_EQ(array_compare(large, large), 0);
    // The result is 0 for equal keys and 1 for different ones. These keys differ in the last entry
    // only, so the comparison has to reach the end.
    EXPECT_EQ(array_compare(large, other), 1);
}

} // namespace
} // namespace quarl_test
