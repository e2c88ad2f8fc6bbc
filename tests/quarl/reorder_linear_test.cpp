// Linear transformations of adjacent levels and the matrix that records them.
#include "tests/quarl/reorder_fixture.h"

#include <string>
#include <vector>

namespace quarl_test {
namespace {

class LinearTest : public QuarlTest {
protected:
    void TearDown() override {
        releaseHeld();
        EXPECT_EQ(projectionsHoldEverything(manager), "");
        QuarlTest::TearDown();
    }
    std::vector<int> matrix(int n) {
        std::vector<int> entries;
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++) {
                entries.push_back(Quarl_ReadLinear(manager, i, j));
            }
        }
        return entries;
    }
    void variables(int n) {
        for (int i = 0; i < n; i++) {
            var(i);
        }
    }
};

TEST_F(LinearTest, SeventyVariablesStartAsTheIdentity) {
    variables(70);
    ASSERT_EQ(quarlInitLinear(manager), 1);
    for (int i = 0; i < 70; i++) {
        for (int j = 0; j < 70; j++) {
            ASSERT_EQ(Quarl_ReadLinear(manager, i, j), i == j ? 1 : 0) << i << " " << j;
        }
    }
}

TEST_F(LinearTest, PrintsTheIdentityOfThreeVariables) {
    variables(3);
    ASSERT_EQ(quarlInitLinear(manager), 1);
    FILE* out = tmpfile();
    Quarl_SetStdout(manager, out);
    EXPECT_EQ(Quarl_PrintLinear(manager), 1);
    Quarl_SetStdout(manager, stdout);
    std::string zeros(61, '0');
    EXPECT_EQ(readStream(out), "100" + zeros + "\n010" + zeros + "\n001" + zeros + "\n");
    fclose(out);
}

TEST_F(LinearTest, TheTransformationIsItsOwnInverse) {
    variables(4);
    DdNode* f = hold(Quarl_bddXor(manager, var(0), var(1)));
    DdNode* g = hold(Quarl_bddAnd(manager, var(1), complement(var(2))));
    (void)f;
    (void)g;
    ASSERT_EQ(quarlReorderPrepare(manager), 1);
    ASSERT_EQ(quarlInitLinear(manager), 1);
    unsigned int keys = Quarl_ReadKeys(manager);
    std::vector<int> before = matrix(4);
    int once = quarlLinearInPlace(manager, 0, 1);
    EXPECT_GT(once, 0);
    EXPECT_EQ(Quarl_ReadLinear(manager, 0, 1), 1);
    EXPECT_NE(matrix(4), before);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    EXPECT_GT(quarlLinearInPlace(manager, 0, 1), 0);
    EXPECT_EQ(Quarl_ReadKeys(manager), keys);
    EXPECT_EQ(matrix(4), before);
    // Variables 2 and 3 share no function: nothing changes.
    ASSERT_EQ(quarlTestInteract(manager, 2, 3), 0);
    EXPECT_EQ(quarlLinearInPlace(manager, 2, 3), quarlLiveSize(manager));
    EXPECT_EQ(Quarl_ReadKeys(manager), keys);
    EXPECT_EQ(matrix(4), before);
    quarlReorderFinish(manager);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
}

TEST_F(LinearTest, APassThatKeepsNothingLeavesTheMatrixAlone) {
    // A conjunction in its best order: no transformation shrinks it.
    variables(4);
    DdNode* f = hold(Quarl_bddAnd(manager, var(0), var(1)));
    hold(Quarl_bddAnd(manager, f, var(2)));
    ASSERT_EQ(quarlReorderPrepare(manager), 1);
    ASSERT_EQ(quarlInitLinear(manager), 1);
    std::vector<int> before = matrix(4);
    quarlReorderFinish(manager);
    ASSERT_EQ(Quarl_ReduceHeap(manager, 18, 0), 1);
    EXPECT_EQ(matrix(4), before);
}

TEST_F(LinearTest, AKeptTransformationShrinksAnExclusiveOr) {
    // x0 XNOR x1 over x2 x3 pairs: linear sifting turns the XNOR into one
    // variable and the matrix row records it.
    variables(4);
    DdNode* e = hold(Quarl_bddXnor(manager, var(0), var(1)));
    DdNode* p = hold(Quarl_bddAnd(manager, var(2), var(3)));
    hold(Quarl_bddOr(manager, e, p));
    unsigned int before = Quarl_ReadKeys(manager);
    ASSERT_EQ(Quarl_ReduceHeap(manager, 18, 0), 1);
    EXPECT_LE(Quarl_ReadKeys(manager), before);
    int changed = 0;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            changed += i != j && Quarl_ReadLinear(manager, i, j);
        }
    }
    EXPECT_GE(changed, 1);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
}

} // namespace
} // namespace quarl_test
