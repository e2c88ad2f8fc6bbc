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
    // The value of f when variable i is (a >> i) & 1.
    bool eval(DdNode* f, unsigned int a) { return evalBdd(manager, f, a); }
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

// Row i of the matrix gives diagram variable i as an exclusive or of original
// variables: applied to the original assignment that the projection diagrams
// give under any assignment of the diagram variables, it gives that assignment
// back, up to a constant. Chained transformations sharing a variable do not
// commute, so the matrix differs from the one that maps the other way.
TEST_F(LinearTest, TheMatrixMapsOriginalVariablesToDiagramVariables) {
    const int n = 3;
    variables(n);
    DdNode* all = hold(Quarl_bddAnd(manager, var(0), var(1)));
    all = hold(Quarl_bddAnd(manager, all, var(2)));
    // Steps: a transformation at levels (x, x + 1) or, negated, a swap at
    // (-x - 1, -x).
    const std::vector<std::vector<int>> cases = {{1, 0}, {0, 1}, {0, 1, 0}, {-1, 0, 1}, {1, -2, 0}};
    for (const std::vector<int>& steps : cases) {
        std::string name;
        for (int step : steps) {
            name += std::to_string(step) + " ";
        }
        ASSERT_EQ(quarlReorderPrepare(manager), 1);
        ASSERT_EQ(quarlInitLinear(manager), 1);
        std::vector<int> identity = matrix(n);
        for (int step : steps) {
            int x = step >= 0 ? step : -step - 1;
            ASSERT_GT(step >= 0 ? quarlLinearInPlace(manager, x, x + 1)
                                : quarlSwapInPlace(manager, x, x + 1),
                      0)
                << name;
            unsigned int constant = 0;
            for (unsigned int a = 0; a < (1u << n); a++) {
                unsigned int original = 0;
                for (int i = 0; i < n; i++) {
                    original |= (unsigned int)eval(manager->vars[i], a) << i;
                }
                ASSERT_EQ(eval(all, a), original == 7u) << name;
                if (a == 0) {
                    constant = original;
                }
                for (int row = 0; row < n; row++) {
                    int parity = 0;
                    for (int column = 0; column < n; column++) {
                        parity ^= Quarl_ReadLinear(manager, row, column) &
                                  (int)(((original ^ constant) >> column) & 1);
                    }
                    ASSERT_EQ(parity, (int)((a >> row) & 1))
                        << name << "row " << row << " at " << a;
                }
            }
        }
        // Undone in reverse order, the steps give back the identity.
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            int x = *step >= 0 ? *step : -*step - 1;
            ASSERT_GT(*step >= 0 ? quarlLinearInPlace(manager, x, x + 1)
                                 : quarlSwapInPlace(manager, x, x + 1),
                      0);
        }
        EXPECT_EQ(matrix(n), identity) << name;
        quarlReorderFinish(manager);
        ASSERT_EQ(Quarl_DebugCheck(manager), 0) << name;
    }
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
