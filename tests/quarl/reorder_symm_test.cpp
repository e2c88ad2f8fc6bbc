// Symmetric sifting: which adjacent pairs the symmetry check joins, the result
// convention and the profile of the groups found.
#include "tests/quarl/quarl_fixture.h"

#include <string>

namespace quarl_test {
namespace {

// Builds small functions over three variables and checks what symmetric sifting joins and reports.
// The fixture sends the manager's output to a temporary file, from which the profile is read back.
// Both check and run place their call between quarlReorderPrepare and quarlReorderFinish, so a
// test calls them with no reordering open. In these tests a sifting run gives 3 when it finds a
// group and 1 when it finds none.
class SymmTest : public QuarlTest {
protected:
    void SetUp() override {
        QuarlTest::SetUp();
        out = tmpfile();
        Quarl_SetStdout(manager, out);
        for (int i = 0; i < 3; i++) {
            var(i);
        }
    }
    void TearDown() override {
        releaseHeld();
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        Quarl_SetStdout(manager, stdout);
        fclose(out);
        QuarlTest::TearDown();
    }
    // x0 x1 + x2: x0 and x1 are symmetric, x2 with neither.
    DdNode* pairFunction() {
        DdNode* product = hold(Quarl_bddAnd(manager, var(0), var(1)));
        return hold(Quarl_bddOr(manager, product, var(2)));
    }
    int run(int (*method)(DecisionDiagramManager*, int, int), int lower, int upper) {
        EXPECT_EQ(quarlReorderPrepare(manager), 1);
        int result = method(manager, lower, upper);
        quarlReorderFinish(manager);
        return result;
    }
    int check(int x) {
        EXPECT_EQ(quarlReorderPrepare(manager), 1);
        int result = quarlSymmCheck(manager, x, x + 1);
        quarlReorderFinish(manager);
        return result;
    }

    FILE* out = nullptr;
};

TEST_F(SymmTest, OnePairIsJoinedAndProfiled) {
    pairFunction();
    releaseHeld();
    DdNode* f = pairFunction();
    EXPECT_EQ(check(0), 1);
    EXPECT_EQ(check(1), 0);
    EXPECT_EQ(run(quarlSymmSifting, 0, 2), 3);
    Quarl_SymmProfile(manager, 0, 2);
    std::string profile = readStream(out);
    // Sifting may leave the joined pair in either order, so both texts pass. x2 stays alone and is
    // not listed as a group.
    EXPECT_TRUE(profile == "Group:  0  1\nTotal Symmetric = 2\nTotal Groups = 1\n" ||
                profile == "Group:  1  0\nTotal Symmetric = 2\nTotal Groups = 1\n")
        << profile;
    EXPECT_EQ(run(quarlSymmSiftingConv, 0, 2), 3);
    (void)f;
}

TEST_F(SymmTest, AnOutsideReferenceToTheLowerLevelPreventsTheJoin) {
    DdNode* f = pairFunction();
    DdNode* lower = regular(f)->then_child;
    ASSERT_EQ((int)regular(lower)->index, 1);
    EXPECT_EQ(check(0), 1);
    // This reference comes from no node of level 0. With it, the level 1 node has a holder outside
    // the pair, and the same check that gave 1 above must give 0.
    Quarl_Ref(lower);
    EXPECT_EQ(check(0), 0);
    EXPECT_EQ(run(quarlSymmSifting, 0, 2), 1);
    release(lower);
}

TEST_F(SymmTest, AProjectionAloneOnItsLevelIsNeverSymmetric) {
    // x1 x2 leaves level 0 with only the projection of x0.
    hold(Quarl_bddAnd(manager, var(1), var(2)));
    EXPECT_EQ(check(0), 0);
    EXPECT_EQ(check(1), 1);
}

TEST_F(SymmTest, ARangeOfOneLevelMovesNothing) {
    pairFunction();
    double swaps = Quarl_ReadSwapSteps(manager);
    EXPECT_EQ(run(quarlSymmSifting, 1, 1), 1);
    EXPECT_EQ(run(quarlSymmSiftingConv, 2, 2), 1);
    // An unchanged swap counter shows that nothing moved, not even there and back.
    EXPECT_EQ(Quarl_ReadSwapSteps(manager), swaps);
    EXPECT_EQ(Quarl_ReadInvPerm(manager, 1), 1);
}

} // namespace
} // namespace quarl_test
