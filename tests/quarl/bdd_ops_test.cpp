// Terminal cases, argument checks and failure paths of the BDD operations.
#include "tests/quarl/quarl_fixture.h"

#include <cstdio>
#include <string>

namespace quarl_test {
namespace {

class BddOpsTest : public QuarlTest {
protected:
    void SetUp() override {
        QuarlTest::SetUp();
        x = var(0);
        y = var(1);
        z = var(2);
    }
    void TearDown() override {
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        QuarlTest::TearDown();
    }
    DdNode* cube(std::initializer_list<DdNode*> variables) {
        DdNode* result = one();
        Quarl_Ref(result);
        for (DdNode* v : variables) {
            DdNode* next = keep(Quarl_bddAnd(manager, result, v));
            release(result);
            result = next;
        }
        Quarl_Deref(result);
        return result;
    }
    DdNode *x, *y, *z;
};

TEST_F(BddOpsTest, ConnectivesOfAFunctionWithItself) {
    DdNode* f = keep(Quarl_bddXor(manager, x, Quarl_bddAnd(manager, y, z)));
    EXPECT_EQ(Quarl_bddAnd(manager, f, complement(f)), zero());
    EXPECT_EQ(Quarl_bddAnd(manager, f, f), f);
    EXPECT_EQ(Quarl_bddOr(manager, f, complement(f)), one());
    EXPECT_EQ(Quarl_bddXor(manager, f, f), zero());
    EXPECT_EQ(Quarl_bddXnor(manager, f, f), one());
    EXPECT_EQ(Quarl_bddNand(manager, f, one()), complement(f));
    EXPECT_EQ(Quarl_bddNor(manager, f, zero()), complement(f));
    release(f);
}

TEST_F(BddOpsTest, IteShortcuts) {
    DdNode* f = keep(Quarl_bddAnd(manager, y, z));
    EXPECT_EQ(Quarl_bddIte(manager, f, one(), zero()), f);
    EXPECT_EQ(Quarl_bddIte(manager, f, z, z), z);
    EXPECT_EQ(Quarl_bddIte(manager, one(), y, z), y);
    EXPECT_EQ(Quarl_bddIte(manager, zero(), y, z), z);
    // A variable above both branches gives the node itself, without the cache.
    double inserts = manager->cache_inserts;
    DdNode* node = keep(Quarl_bddIte(manager, x, f, complement(z)));
    EXPECT_EQ(regular(node)->index, 0u);
    EXPECT_EQ(regular(node)->then_child, f);
    EXPECT_EQ(regular(node)->else_child, complement(z));
    EXPECT_EQ(manager->cache_inserts, inserts);
    // With a complemented then branch the node is stored complemented.
    DdNode* negated = keep(Quarl_bddIte(manager, x, complement(f), z));
    EXPECT_TRUE(is_complement(negated));
    EXPECT_EQ(regular(negated)->then_child, f);
    release(negated);
    release(node);
    release(f);
}

TEST_F(BddOpsTest, ImplicationTest) {
    DdNode* f = keep(Quarl_bddAnd(manager, x, y));
    EXPECT_EQ(Quarl_bddLeq(manager, f, f), 1);
    EXPECT_EQ(Quarl_bddLeq(manager, f, one()), 1);
    EXPECT_EQ(Quarl_bddLeq(manager, one(), f), 0);
    EXPECT_EQ(Quarl_bddLeq(manager, zero(), f), 1);
    EXPECT_EQ(Quarl_bddLeq(manager, x, complement(y)), 0);
    EXPECT_EQ(Quarl_bddLeq(manager, f, x), 1);
    EXPECT_EQ(Quarl_bddLeq(manager, x, f), 0);
    EXPECT_EQ(Quarl_bddLeq(manager, complement(x), complement(f)), 1);
    release(f);
}

TEST_F(BddOpsTest, ExistentialAbstraction) {
    DdNode* f = keep(Quarl_bddAnd(manager, x, y));
    EXPECT_EQ(Quarl_bddExistAbstract(manager, f, one()), f);
    EXPECT_EQ(Quarl_bddExistAbstract(manager, x, x), one());
    EXPECT_EQ(Quarl_bddExistAbstract(manager, f, x), y);
    EXPECT_EQ(Quarl_bddExistAbstract(manager, f, z), f);
    DdNode* xz = keep(cube({x, z}));
    EXPECT_EQ(Quarl_bddExistAbstract(manager, f, xz), y);
    release(xz);
    release(f);
}

TEST_F(BddOpsTest, UniversalAbstraction) {
    DdNode* f = keep(Quarl_bddOr(manager, x, y));
    EXPECT_EQ(Quarl_bddUnivAbstract(manager, f, x), y);
    EXPECT_EQ(Quarl_bddUnivAbstract(manager, f, one()), f);
    release(f);
}

TEST_F(BddOpsTest, AbstractionRejectsCubesThatAreNotPositive) {
    DdNode* mixed = keep(Quarl_bddAnd(manager, x, complement(y)));
    DdNode* disjunction = keep(Quarl_bddOr(manager, x, y));
    DdNode* notCubes[] = {complement(x), mixed, disjunction, zero()};
    FILE* err = tmpfile();
    Quarl_SetStderr(manager, err);
    for (DdNode* bad : notCubes) {
        Quarl_ClearErrorCode(manager);
        EXPECT_EQ(Quarl_bddExistAbstract(manager, y, bad), nullptr);
        EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_INVALID_ARGUMENT);
        Quarl_ClearErrorCode(manager);
        EXPECT_EQ(Quarl_bddUnivAbstract(manager, y, bad), nullptr);
        EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_INVALID_ARGUMENT);
    }
    std::string expected;
    for (int i = 0; i < 8; i++) {
        expected += "Error: Can only abstract positive cubes\n";
    }
    EXPECT_EQ(readStream(err), expected);
    Quarl_SetStderr(manager, stderr);
    fclose(err);
    release(mixed);
    release(disjunction);
}

TEST_F(BddOpsTest, ConjunctionWithAbstraction) {
    DdNode* f = keep(Quarl_bddOr(manager, x, z));
    DdNode* g = keep(Quarl_bddXor(manager, x, y));
    DdNode* both = keep(Quarl_bddAnd(manager, f, g));
    EXPECT_EQ(Quarl_bddAndAbstract(manager, f, g, one()), both);
    EXPECT_EQ(Quarl_bddAndAbstract(manager, x, complement(x), y), zero());
    DdNode* expected = keep(Quarl_bddExistAbstract(manager, both, x));
    EXPECT_EQ(Quarl_bddAndAbstract(manager, f, g, x), expected);
    EXPECT_EQ(Quarl_bddAndAbstract(manager, g, f, x), expected);
    release(expected);
    release(both);
    release(f);
    release(g);
}

TEST_F(BddOpsTest, BooleanDifference) {
    DdNode* f = keep(Quarl_bddAnd(manager, y, z));
    EXPECT_EQ(Quarl_bddBooleanDiff(manager, f, 0), zero()); // x above f's top
    EXPECT_EQ(Quarl_bddBooleanDiff(manager, f, 7), zero()); // not a variable
    EXPECT_EQ(Quarl_bddBooleanDiff(manager, f, 2), y);
    EXPECT_EQ(Quarl_bddBooleanDiff(manager, complement(f), 1), z);
    release(f);
}

TEST_F(BddOpsTest, CubeDifference) {
    DdNode* xyz = keep(cube({x, y, z}));
    DdNode* xz = keep(cube({x, z}));
    EXPECT_EQ(Quarl_bddCubeDiff(manager, xyz, y), xz);
    EXPECT_EQ(Quarl_bddCubeDiff(manager, xyz, one()), xyz);
    EXPECT_EQ(Quarl_bddCubeDiff(manager, one(), xyz), one());
    EXPECT_EQ(Quarl_bddCubeDiff(manager, xz, xyz), one());
    release(xz);
    release(xyz);
}

TEST_F(BddOpsTest, CubeDifferenceRejectsItsArgumentsSeparately) {
    DdNode* mixed = keep(Quarl_bddAnd(manager, x, complement(y)));
    FILE* err = tmpfile();
    Quarl_SetStderr(manager, err);
    EXPECT_EQ(Quarl_bddCubeDiff(manager, mixed, x), nullptr);
    EXPECT_EQ(Quarl_bddCubeDiff(manager, x, complement(y)), nullptr);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_NONE);
    EXPECT_EQ(readStream(err), "Error: (arg_1) Can only abstract positive cubes\n"
                               "Error: (arg_2) Can only abstract positive cubes\n");
    Quarl_SetStderr(manager, stderr);
    fclose(err);
    release(mixed);
    // Inside the recursion a zero operand goes to the fatal-error callback.
    fatalMessages.clear();
    EXPECT_EQ(quarl_bddCubeDiffRecur(manager, x, zero()), nullptr);
    EXPECT_EQ(fatalMessages, "quarl_bddCubeDiff: f == FALSE || g == FALSE");
}

TEST_F(BddOpsTest, DeepestVariable) {
    EXPECT_EQ(Quarl_BddGetLowestVar(manager, y), 1);
    EXPECT_EQ(Quarl_BddGetLowestVar(manager, one()), 0);
    DdNode* f = keep(Quarl_bddXor(manager, x, z));
    EXPECT_EQ(Quarl_BddGetLowestVar(manager, complement(f)), 2);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0); // every mark cleared
    release(f);
    DecisionDiagramManager* empty = makeManager();
    EXPECT_EQ(Quarl_BddGetLowestVar(empty, Quarl_ReadTrue(empty)), -1);
    Quarl_Quit(empty);
}

TEST_F(BddOpsTest, FailingConjunctionMakesItsDerivedFormsFail) {
    for (int i = 0; i < 16; i++) {
        var(i);
    }
    DdNode* f = one();
    Quarl_Ref(f);
    for (int i = 0; i < 8; i++) {
        DdNode* next = keep(Quarl_bddXor(manager, f, Quarl_bddAnd(manager, var(i), var(8 + i))));
        release(f);
        f = next;
    }
    (void)quarlGarbageCollect(manager, 1);
    while (manager->free_nodes != nullptr) {
        manager->free_nodes = manager->free_nodes->next;
    }
    Quarl_SetMaxLive(manager, Quarl_ReadKeys(manager) - Quarl_ReadDead(manager) - 1);
    DdNode* g = var(15);
    EXPECT_EQ(Quarl_bddOr(manager, f, complement(g)), nullptr);
    EXPECT_EQ(Quarl_bddNand(manager, f, g), nullptr);
    EXPECT_EQ(Quarl_bddNor(manager, f, g), nullptr);
    EXPECT_EQ(Quarl_bddIte(manager, g, f, complement(f)), nullptr);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_TOO_MANY_NODES);
    Quarl_SetMaxLive(manager, 0xFFFFFFFFu);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    release(f);
    (void)quarlGarbageCollect(manager, 1);
}

} // namespace
} // namespace quarl_test
