// Reference counting, reviving and the death row.
#include "tests/quarl/quarl_fixture.h"

namespace quarl_test {
namespace {

TEST_F(QuarlTest, DereferencingASharedNodeOnlyChangesItsCount) {
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    Quarl_Ref(f);
    release(f);
    // The count goes from 2 to 1. The operation may return a complemented pointer, so regular
    // strips the mark before the field is read.
    EXPECT_EQ(regular(f)->ref_count, 1u);
    EXPECT_EQ(Quarl_ReadDead(manager), 0u);
    release(f);
}

TEST_F(QuarlTest, LastDereferenceKillsTheNodeAndItsExclusiveDescendants) {
    // x0 AND (x1 XOR x2): the x1 node is exclusive, the projection x2 below it is not.
    DdNode* inner = keep(Quarl_bddXor(manager, var(1), var(2)));
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), inner));
    // From here f holds the only reference to the x1 node, so that node stays alive until f dies.
    release(inner);
    unsigned int deadBefore = Quarl_ReadDead(manager);
    EXPECT_EQ(deadBefore, 0u);
    release(f);
    // The two dead nodes are f at level 0 and the x1 node at level 1. The projection of x2 falls
    // back to the one reference the manager holds.
    EXPECT_EQ(Quarl_ReadDead(manager), 2u);
    EXPECT_EQ(manager->subtables[0].dead, 1u);
    EXPECT_EQ(manager->subtables[1].dead, 1u);
    EXPECT_EQ(manager->subtables[2].dead, 0u);
    EXPECT_EQ(var(2)->ref_count, 1u);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
}

TEST_F(QuarlTest, PlainDereferenceDoesNotCountTheNodeDead) {
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    // This lowers the count without touching the children or the dead counters, so a node at 0 is
    // not yet registered as dead.
    Quarl_Deref(f);
    EXPECT_EQ(regular(f)->ref_count, 0u);
    EXPECT_EQ(Quarl_ReadDead(manager), 0u);
    // Taking the reference back lets release make the step from 1 to 0 itself, with the
    // bookkeeping that goes with it.
    Quarl_Ref(f);
    release(f);
}

TEST_F(QuarlTest, LeafDereferenceCountsInTheConstantTable) {
    Expression seven{7};
    DdNode* leaf = keep(Quarl_addConst(manager, &seven));
    release(leaf);
    EXPECT_EQ(manager->constants.dead, 1u);
    EXPECT_EQ(Quarl_ReadDead(manager), 1u);
    EXPECT_EQ(quarlGarbageCollect(manager, 1), 1);
    // The collection removes the added leaf and leaves the manager's own four, before seven goes
    // out of scope.
    EXPECT_EQ(Quarl_ReadKeys(manager), 4u);
}

TEST_F(QuarlTest, DelayedDereferenceKeepsTheNodeAliveForTheDepthOfTheRow) {
    while (manager->death_row_depth > 4) {
        quarlShrinkDeathRow(manager);
    }
    ASSERT_EQ(manager->death_row_depth, 4);
    DdNode* first = keep(Quarl_bddAnd(manager, var(0), var(1)));
    Quarl_DelayedDerefBdd(manager, first);
    EXPECT_EQ(regular(first)->ref_count, 1u);
    // The result is the slot number, here the first one, or -1 when the node is not in the row.
    EXPECT_EQ(quarlIsInDeathRow(manager, first), 0);
    EXPECT_EQ(Quarl_ReadDead(manager), 0u);
    // The other nodes take slots 1, 2, 3 and then 0 again. The fourth one pushes out first, whose
    // reference is given up only then.
    for (int i = 0; i < 4; i++) {
        DdNode* other = keep(Quarl_bddAnd(manager, var(2), var(3 + i)));
        Quarl_DelayedDerefBdd(manager, other);
    }
    EXPECT_EQ(regular(first)->ref_count, 0u);
    EXPECT_EQ(quarlIsInDeathRow(manager, first), -1);
    EXPECT_EQ(quarlTimesInDeathRow(manager, first), 0);
    EXPECT_EQ(Quarl_ReadDead(manager), 1u);
    quarlClearDeathRow(manager);
    // One node died by being pushed out, and clearing the row releases the four still waiting.
    EXPECT_EQ(Quarl_ReadDead(manager), 5u);
    EXPECT_EQ(manager->death_row_next, 0);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

TEST_F(QuarlTest, DelayedDereferenceOfASharedNodeIsImmediate) {
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    Quarl_Ref(f);
    Quarl_DelayedDerefBdd(manager, f);
    EXPECT_EQ(regular(f)->ref_count, 1u);
    // With a second reference left the node cannot die, so its count drops at once from 2 to 1 and
    // no slot is used.
    EXPECT_EQ(quarlIsInDeathRow(manager, f), -1);
    release(f);
}

TEST_F(QuarlTest, ReclaimingADeadNodeReferencesItsChildren) {
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    release(f);
    DdNode* node = regular(f);
    unsigned int thenCount = node->then_child->ref_count;
    quarlReclaim(manager, node);
    // Reclaiming undoes the death: the node leaves the dead count and its children get back the
    // references they lost. Its own count stays 0, so the caller still has to reference it.
    EXPECT_EQ(node->ref_count, 0u);
    EXPECT_EQ(Quarl_ReadDead(manager), 0u);
    EXPECT_EQ(node->then_child->ref_count, thenCount + 1);
    Quarl_Ref(f);
    release(f);
}

TEST_F(QuarlTest, LeakCheckCountsReferencesTheManagerDoesNotOwn) {
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    DdNode* x = keep(var(0));
    // The manager's own reference to a projection is expected, so only the one added by keep is
    // reported.
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 1);
    release(x);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    // x1 AND x2 holds x2 and the TRUE leaf: three nodes with foreign references.
    DdNode* f = keep(Quarl_bddAnd(manager, var(1), var(2)));
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 3);
    release(f);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

TEST_F(QuarlTest, ShrinkingTheDeathRowReleasesTheDroppedSlots) {
    while (manager->death_row_depth > 16) {
        quarlShrinkDeathRow(manager);
    }
    for (int i = 0; i < 8; i++) {
        DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1 + i)));
        Quarl_DelayedDerefBdd(manager, f);
    }
    quarlShrinkDeathRow(manager);
    // One shrink divides the depth by four, from 16 to 4. The eight nodes fill slots 0 to 7, so
    // the four in slots 4 to 7 are released and die, and the next insertion starts again at slot
    // 0.
    EXPECT_EQ(manager->death_row_depth, 4);
    EXPECT_EQ(manager->death_row_mask, 3);
    EXPECT_EQ(Quarl_ReadDead(manager), 4u);
    EXPECT_EQ(manager->death_row_next, 0);
    quarlClearDeathRow(manager);
    // The four nodes in the slots that were kept die now, which makes eight.
    EXPECT_EQ(Quarl_ReadDead(manager), 8u);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

} // namespace
} // namespace quarl_test
