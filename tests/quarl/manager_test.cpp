// Manager, unique table and garbage collection.
#include "tests/quarl/quarl_fixture.h"

#include "quarl/mtr.h"

#include <random>
#include <string>
#include <vector>

namespace quarl_test {
namespace {

// With no variables, the only subtable is the one for leaves, so the slot count is a single table
// of 256 and the four keys are the leaves themselves.
TEST_F(QuarlTest, FreshManagerHoldsExactlyTheFourLeaves) {
    EXPECT_EQ(Quarl_ReadSize(manager), 0);
    EXPECT_EQ(Quarl_ReadKeys(manager), 4u);
    EXPECT_EQ(Quarl_ReadDead(manager), 0u);
    EXPECT_EQ(Quarl_ReadSlots(manager), 256u);
    // Logic false is the complemented pointer to TRUE, not a node of its own. It differs from the
    // FALSE leaf checked below, which holds falseExpr and serves ADDs.
    EXPECT_EQ(Quarl_ReadLogicFalse(manager), complement(Quarl_ReadTrue(manager)));
    EXPECT_EQ(Quarl_ReadOne(manager)->leaf_value, &number1);
    EXPECT_EQ(Quarl_ReadZero(manager)->leaf_value, &number0);
    EXPECT_EQ(Quarl_ReadFalse(manager)->leaf_value, &falseExpr);
    EXPECT_EQ(Quarl_ReadTrue(manager)->index, CONST_INDEX);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    EXPECT_EQ(manager->loose_up_to, 419430u);
    EXPECT_EQ(manager->max_cache_hard, 699050u);
    EXPECT_EQ(manager->death_row_depth, 65536);
}

// Asking for index 5 makes levels 0 to 5. That gives 4 leaves + 6 projection functions = 10 keys,
// and (6 levels + 1 leaf table) * 256 slots.
TEST_F(QuarlTest, FirstRequestOfAnIndexCreatesEveryLevelUpToIt) {
    DdNode* x5 = Quarl_bddIthVar(manager, 5);
    ASSERT_NE(x5, nullptr);
    EXPECT_EQ(x5->index, 5u);
    EXPECT_EQ(Quarl_ReadSize(manager), 6);
    EXPECT_EQ(Quarl_ReadKeys(manager), 10u);
    EXPECT_EQ(Quarl_ReadSlots(manager), 7u * 256u);
    for (int i = 0; i < 6; i++) {
        DdNode* var = Quarl_ReadVars(manager, i);
        // The manager holds one reference on each projection function, so these nodes stay alive
        // without any reference from the caller.
        EXPECT_EQ(var->ref_count, 1u);
        EXPECT_EQ(var->then_child, Quarl_ReadTrue(manager));
        EXPECT_EQ(var->else_child, Quarl_ReadLogicFalse(manager));
        EXPECT_EQ(Quarl_ReadPerm(manager, i), i);
    }
    // Growing past the initial capacity of ten levels.
    ASSERT_NE(Quarl_bddIthVar(manager, 30), nullptr);
    EXPECT_EQ(Quarl_ReadSize(manager), 31);
    // Capacity and size are separate: 31 levels are in use and 9 of the 40 are spare.
    EXPECT_EQ(manager->max_size, 40);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

// Levels made one at a time, by index and at a level: the capacity at least doubles on each
// reallocation, so a few thousand levels take a handful of copies of the level arrays, and the
// memory accounted per level stays the same whatever the capacity.
TEST_F(QuarlTest, LevelCapacityDoublesWhenLevelsComeOneAtATime) {
    // Records each distinct capacity in order, starting with the one the fixture's manager already
    // has, so the size of the vector is the number of reallocations plus one.
    std::vector<int> capacities = {manager->max_size};
    for (int i = 0; i < 3000; i++) {
        // Each pass adds exactly one level, whichever call is used, because i is then the next
        // unused index. Every third variable is inserted in the middle, at level i / 2 (for i = 8,
        // level 4), so reallocation and the shifting of levels are exercised together.
        DdNode* x =
            i % 3 == 2 ? Quarl_bddNewVarAtLevel(manager, i / 2) : Quarl_bddIthVar(manager, i);
        ASSERT_NE(x, nullptr);
        ASSERT_GE(manager->max_size, Quarl_ReadSize(manager));
        if (manager->max_size != capacities.back()) {
            EXPECT_GE(manager->max_size, 2 * capacities.back());
            capacities.push_back(manager->max_size);
        }
    }
    EXPECT_EQ(Quarl_ReadSize(manager), 3000);
    // Plain doubling from ten gives 10, 20, 40 and so on to 5120, which is ten capacities. That is
    // enough for 3000 levels and also below the 6010 allowed next.
    EXPECT_LE(capacities.size(), 10u);
    EXPECT_LE(manager->max_size, 2 * 3000 + 10);
    EXPECT_EQ(Quarl_ReadSlots(manager), 3001u * 256u);
    // Every level is a working variable in its place.
    for (int level = 0; level < 3000; level++) {
        // Going from level to index and back must return the same level, so the two permutation
        // arrays remain inverse to each other after all the insertions.
        ASSERT_EQ(Quarl_ReadPerm(manager, Quarl_ReadInvPerm(manager, level)), level);
    }
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(2999)));
    EXPECT_EQ(Quarl_bddLeq(manager, f, var(2999)), 1);
    release(f);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

// The accounted memory of a level does not depend on when the level arrays were reallocated.
TEST(QuarlLevelMemoryTest, AccountedMemoryFollowsTheLevelsMade) {
    DecisionDiagramManager* one = makeManager(0, 0);
    DecisionDiagramManager* steps = makeManager(0, 0);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(steps, nullptr);
    ASSERT_NE(Quarl_bddIthVar(one, 639), nullptr);
    for (int i = 0; i < 640; i++) {
        ASSERT_NE(Quarl_bddIthVar(steps, i), nullptr);
    }
    // Apart from the spare capacity of the level arrays and the walk stack, both managers hold
    // the same.
    auto perLevel = sizeof(UniqueSubtable) + 2 * sizeof(DdNode*) + 2 * sizeof(int);
    // Bytes held for levels that are allocated but not in use: each costs one subtable, two node
    // pointers and two ints. A new per-level array in the manager has to be added to perLevel, or
    // the comparison can fail when the capacities differ.
    auto spare = [&](DecisionDiagramManager* m) {
        return (uint64_t)(m->max_size - Quarl_ReadSize(m)) * perLevel;
    };
    EXPECT_EQ(Quarl_ReadMemoryInUse(one) - spare(one), Quarl_ReadMemoryInUse(steps) - spare(steps));
    Quarl_Quit(one);
    Quarl_Quit(steps);
}

// Releasing the last reference only marks a node dead and leaves it in the unique table. Until a
// collection runs, the same request finds that node again instead of making a new one.
TEST_F(QuarlTest, RequestingADeadNodeRevivesIt) {
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    // Swapping the operands gives the same pointer, since equal functions share one node.
    EXPECT_EQ(Quarl_bddAnd(manager, var(1), var(0)), f);
    release(f);
    EXPECT_EQ(f->ref_count, 0u);
    EXPECT_GT(Quarl_ReadDead(manager), 0u);
    DdNode* again = Quarl_bddAnd(manager, var(0), var(1));
    EXPECT_EQ(again, f);
    // The count is 0 and yet the node is not dead. An operation returns its result unreferenced,
    // so a zero count alone does not mean that the node is in the dead count.
    EXPECT_EQ(again->ref_count, 0u);
    EXPECT_EQ(Quarl_ReadDead(manager), 0u);
    EXPECT_EQ(manager->reclaimed, 1.0);
}

// Both expressions hold 7 but live at different addresses, so they become two leaves. Asking again
// with the same address returns the existing leaf, which leaves 4 + 2 = 6 keys.
TEST_F(QuarlTest, LeavesAreTheirExpressionsByIdentity) {
    Expression first{7};
    Expression second{7};
    DdNode* a = Quarl_addConst(manager, &first);
    DdNode* b = Quarl_addConst(manager, &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(Quarl_addConst(manager, &first), a);
    EXPECT_EQ(Quarl_ReadKeys(manager), 6u);
}

// Walks every chain of a level: sorted by then, then else, both descending,
// with no duplicate.
void expectSortedChains(DecisionDiagramManager* manager, int level) {
    UniqueSubtable* subtable = &manager->subtables[level];
    for (unsigned int j = 0; j < subtable->slots; j++) {
        DdNode* previous = nullptr;
        // Chains end at the manager's chain_end node, not at a null pointer, so a loop that tested
        // for null would run past the end.
        for (DdNode* node = subtable->buckets[j]; node != &manager->chain_end; node = node->next) {
            if (previous != nullptr) {
                // The addresses are compared as integers, because ordering pointers to unrelated
                // objects with > is unspecified in C++. Both comparisons are strict, so two nodes
                // with the same children fail the check as well.
                bool ordered = (uintptr_t)previous->then_child > (uintptr_t)node->then_child ||
                               (previous->then_child == node->then_child &&
                                (uintptr_t)previous->else_child > (uintptr_t)node->else_child);
                ASSERT_TRUE(ordered) << "level " << level << " bucket " << j;
            }
            previous = node;
        }
    }
}

// The subtables start with 8 slots and take up to 4 keys per slot. The 110 distinct functions
// built below go past the limit of 32 for level 0 and force it to grow and rehash its chains.
TEST(QuarlTableTest, ChainsStaySortedWhenALevelGrows) {
    DecisionDiagramManager* manager = makeManager(0, 0, 8, 16);
    ASSERT_NE(manager, nullptr);
    // Many distinct nodes at the top level: x0 ? g : h for many pairs.
    std::vector<DdNode*> kept;
    for (int i = 1; i < 12; i++) {
        for (int j = 1; j < 12; j++) {
            if (i == j) {
                continue;
            }
            DdNode* g = Quarl_bddIthVar(manager, i);
            DdNode* h = Quarl_bddIthVar(manager, j);
            // The then child is x_i and the else child is the complement of x_j, so each ordered
            // pair (i, j) gives a different node at level 0.
            DdNode* f = Quarl_bddIte(manager, Quarl_bddIthVar(manager, 0), g, complement(h));
            ASSERT_NE(f, nullptr);
            // The reference is needed because later iterations create more nodes, and an
            // unreferenced result could be collected meanwhile.
            Quarl_Ref(f);
            kept.push_back(f);
        }
    }
    EXPECT_GT(manager->subtables[0].slots, 8u);
    // The key limit must be recomputed along with the slot count, or later growth would start at
    // the wrong fill.
    EXPECT_EQ(manager->subtables[0].max_keys, 4 * manager->subtables[0].slots);
    for (int level = 0; level < Quarl_ReadSize(manager); level++) {
        expectSortedChains(manager, level);
    }
    // Whatever the key check prints is captured and dropped, so only its return value counts. The
    // capture has to be ended before another one can begin.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Quarl_CheckKeys(manager), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    for (DdNode* f : kept) {
        Quarl_RecursiveDeref(manager, f);
    }
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    Quarl_Quit(manager);
}

// These counters are shared by all the hooks and outlive a single test, so a test must reset the
// ones it checks before it installs a hook.
int preHookCalls = 0;
int postHookCalls = 0;
// Returning 0 from a pre-collection hook vetoes the collection; the counting hooks return 1 to let
// it go on.
int refusingHook(DecisionDiagramManager*, const char*, void*) {
    preHookCalls++;
    return 0;
}
int countingPreHook(DecisionDiagramManager*, const char* text, void* data) {
    EXPECT_STREQ(text, "DD");
    EXPECT_EQ(data, nullptr);
    preHookCalls++;
    return 1;
}
int countingPostHook(DecisionDiagramManager*, const char*, void*) {
    postHookCalls++;
    return 1;
}

// Both hooks run even when nothing is dead, but the call returns 0 and is not counted as a garbage
// collection.
TEST_F(QuarlTest, CollectionWithoutDeadNodesOnlyRunsTheHooks) {
    preHookCalls = postHookCalls = 0;
    ASSERT_EQ(Quarl_AddHook(manager, countingPreHook, HOOK_PRE_GC), 1);
    ASSERT_EQ(Quarl_AddHook(manager, countingPostHook, HOOK_POST_GC), 1);
    EXPECT_EQ(quarlGarbageCollect(manager, 1), 0);
    EXPECT_EQ(preHookCalls, 1);
    EXPECT_EQ(postHookCalls, 1);
    EXPECT_EQ(Quarl_ReadGarbageCollections(manager), 0);
}

TEST_F(QuarlTest, CollectionFreesDeadNodesAndRebuildsTheFreeList) {
    DdNode* f = keep(Quarl_bddXor(manager, var(0), Quarl_bddAnd(manager, var(1), var(2))));
    // Dead nodes still count as keys, so this value stays valid after the release, and the
    // collection must lower it by exactly the number of dead nodes.
    unsigned int keysBefore = Quarl_ReadKeys(manager);
    release(f);
    unsigned int dead = Quarl_ReadDead(manager);
    ASSERT_GT(dead, 0u);
    // The return value is the number of nodes freed.
    EXPECT_EQ(quarlGarbageCollect(manager, 1), (int)dead);
    EXPECT_EQ(Quarl_ReadKeys(manager), keysBefore - dead);
    EXPECT_EQ(Quarl_ReadDead(manager), 0u);
    EXPECT_EQ(Quarl_ReadGarbageCollections(manager), 1);
    int freeNodes = 0;
    // Free nodes are linked through the same next field that links the chains of the unique table.
    for (DdNode* node = manager->free_nodes; node != nullptr; node = node->next) {
        EXPECT_EQ(node->ref_count, 0u);
        freeNodes++;
    }
    // Everything here fits in one chunk, so each node of the chunk is either a key or on the free
    // list. A lost node or one listed twice would break the sum.
    EXPECT_EQ(freeNodes, DD_MEM_CHUNK - (int)Quarl_ReadKeys(manager));
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
}

// Enough nodes for several blocks of chunks: the nodes stay aligned and
// consistent, and a collection frees every one of them.
TEST_F(QuarlTest, NodesOfManyChunksStayConsistentAndAreCollected) {
    // The fixed seed makes the same cubes on every run.
    std::mt19937 random(7);
    for (int k = 0; k < 5000; k++) {
        DdNode* cube = keep(one());
        for (int i = 0; i < 24; i++) {
            // Each variable appears as a positive literal (0), as a negative literal (1) or not at
            // all (2), so a cube has about 16 of the 24 literals.
            unsigned int choice = random() % 3;
            if (choice < 2) {
                DdNode* literal = choice == 0 ? var(i) : complement(var(i));
                // The new cube is referenced before the old one is released, so the running result
                // is held at every point.
                DdNode* next = keep(Quarl_bddAnd(manager, cube, literal));
                release(cube);
                cube = next;
            }
        }
        held.push_back(cube);
    }
    // Turns the peak node count into a number of chunks. The assertion below makes sure that the
    // test really reaches more than 192 of them, since otherwise it would prove little.
    long chunks = Quarl_ReadPeakNodeCount(manager) / DD_MEM_CHUNK;
    ASSERT_GT(chunks, 3 * 64);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    EXPECT_EQ(checkKeysQuietly(manager), 0);
    releaseHeld();
    (void)quarlGarbageCollect(manager, 1);
    EXPECT_EQ(Quarl_ReadDead(manager), 0u);
    long freeNodes = 0;
    for (DdNode* node = manager->free_nodes; node != nullptr; node = node->next) {
        // Each node must start at a multiple of its own size, in every chunk and not just in the
        // first.
        EXPECT_EQ((uintptr_t)node % sizeof(DdNode), 0u);
        freeNodes++;
    }
    EXPECT_EQ(freeNodes, chunks * DD_MEM_CHUNK - (long)Quarl_ReadKeys(manager));
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

// The veto leaves the dead node where it was: the dead count is still 1 after the call.
TEST_F(QuarlTest, RefusingPreCollectionHookStopsTheCollection) {
    preHookCalls = 0;
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    release(f);
    ASSERT_EQ(Quarl_AddHook(manager, refusingHook, HOOK_PRE_GC), 1);
    EXPECT_EQ(quarlGarbageCollect(manager, 1), 0);
    EXPECT_EQ(preHookCalls, 1);
    EXPECT_EQ(Quarl_ReadDead(manager), 1u);
}

TEST_F(QuarlTest, SmallTablesWithReserveGrowInsteadOfCollecting) {
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    release(f);
    // These two fields are set by hand to the state in which the tables may still grow. The call
    // then raises the fraction from 1 to 4 and min_dead to match, and frees nothing, so the dead
    // node is still there.
    manager->gc_fraction = 1.0;
    manager->min_dead = manager->slots;
    EXPECT_EQ(quarlGarbageCollect(manager, 1), 0);
    EXPECT_EQ(manager->gc_fraction, 4.0);
    EXPECT_EQ(manager->min_dead, 4 * manager->slots);
    EXPECT_EQ(Quarl_ReadDead(manager), 1u);
    EXPECT_EQ(Quarl_ReadGarbageCollections(manager), 0);
}

// The result is the smallest odd number not below the argument that has no odd divisor other than
// 1 and itself. For 24, 25 = 5 * 5 and 27 = 3 * 9 are passed over and 29 is returned. 1 counts as
// a valid result, so 0 gives 1.
TEST(QuarlPrimeTest, SmallestOddNumberWithoutOddDivisor) {
    const unsigned int cases[][2] = {{0, 1}, {1, 1}, {2, 3}, {9, 11}, {24, 29}, {97, 97}};
    for (const auto& c : cases) {
        EXPECT_EQ(Quarl_Prime(c[0]), c[1]) << c[0];
    }
}

TEST_F(QuarlTest, NewVariableAtALevelShiftsTheLevelsBelow) {
    for (int i = 0; i < 3; i++) {
        var(i);
    }
    // The new variable takes the next free index, 3, but sits at level 0. The order becomes x3,
    // x0, x1, x2: indices never change, only levels do.
    DdNode* x3 = Quarl_bddNewVarAtLevel(manager, 0);
    ASSERT_NE(x3, nullptr);
    EXPECT_EQ(x3->index, 3u);
    EXPECT_EQ(Quarl_ReadPerm(manager, 3), 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Quarl_ReadPerm(manager, i), i + 1);
        EXPECT_EQ(Quarl_ReadInvPerm(manager, i + 1), i);
    }
    // Past the level capacity: the arrays are reallocated.
    for (int i = 0; i < 10; i++) {
        ASSERT_NE(Quarl_bddNewVarAtLevel(manager, 2), nullptr);
    }
    EXPECT_EQ(Quarl_ReadSize(manager), 14);
    // Each insertion at level 2 pushes the previous one down, so the last variable, x13, ends
    // there and the order is x3, x0, x13, x12 and so on to x4, x1, x2.
    EXPECT_EQ(Quarl_ReadPerm(manager, 13), 2);
    EXPECT_EQ(Quarl_ReadInvPerm(manager, 0), 3);
    DdNode* f = keep(Quarl_bddAnd(manager, var(1), var(13)));
    // The top variable is chosen by level, not by index: x13 at level 2 is above x1 at level 12.
    EXPECT_EQ(regular(f)->index, 13u);
    release(f);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    // An ADD variable at a new level, with the TRUE and FALSE leaves.
    DdNode* a = Quarl_addNewVarAtLevel(manager, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->index, 14u);
    EXPECT_EQ(a->then_child, Quarl_ReadTrue(manager));
    // The else child is the FALSE leaf, where a BDD projection function has the complement of
    // TRUE. The two kinds of variable are therefore different nodes even for the same index.
    EXPECT_EQ(a->else_child, Quarl_ReadFalse(manager));
    EXPECT_EQ(Quarl_ReadPerm(manager, 14), 1);
}

TEST(QuarlZddTest, UniverseIsBuiltAndAccountedFor) {
    DecisionDiagramManager* manager = makeManager(0, 3);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Quarl_ReadZddSize(manager), 3);
    EXPECT_EQ(manager->zdd_keys, 3u);
    EXPECT_EQ(Quarl_ReadZddTrue(manager, 0), manager->zdd_universe[0]);
    // An index past the last level gives the TRUE leaf, while a negative one gives null.
    EXPECT_EQ(Quarl_ReadZddTrue(manager, 5), Quarl_ReadTrue(manager));
    EXPECT_EQ(Quarl_ReadZddTrue(manager, -1), nullptr);
    EXPECT_EQ(Quarl_zddReadNodeCount(manager), 5);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    // A new ZDD level rebuilds the universe over four levels.
    DdNode* one = Quarl_ReadTrue(manager);
    // Index 3 does not exist yet, so the request itself adds the level. With both children TRUE
    // the node is the universe of the last level alone, and the manager's own entry must be that
    // same node.
    DdNode* node = quarlUniqueInterZdd(manager, 3, one, one);
    EXPECT_EQ(Quarl_ReadZddSize(manager), 4);
    EXPECT_EQ(node, manager->zdd_universe[3]);
    // Dead nodes are subtracted because the universe nodes replaced by the rebuild may still be in
    // the table.
    EXPECT_EQ(manager->zdd_keys - manager->zdd_dead, 4u);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    Quarl_Quit(manager);
}

// Builds the disjunction of x_i AND y_i over n pairs with every x above every
// y: a BDD of about 2^n nodes, returned referenced.
DdNode* pairedDisjunction(DecisionDiagramManager* manager, int n) {
    // Logic false is the neutral element of OR, so with n = 0 the result is simply false.
    DdNode* result = Quarl_ReadLogicFalse(manager);
    Quarl_Ref(result);
    for (int i = 0; i < n; i++) {
        DdNode* term =
            Quarl_bddAnd(manager, Quarl_bddIthVar(manager, i), Quarl_bddIthVar(manager, n + i));
        if (term == nullptr) {
            Quarl_RecursiveDeref(manager, result);
            return nullptr;
        }
        // The term must be referenced before the OR, which can create nodes and so start a
        // collection.
        Quarl_Ref(term);
        DdNode* next = Quarl_bddOr(manager, result, term);
        // The result is referenced before its operands are released, and the null check waits
        // until both are released. A failed OR thus takes the same cleanup path and leaves no
        // reference behind, which the reference checks after a failure rely on.
        if (next != nullptr) {
            Quarl_Ref(next);
        }
        Quarl_RecursiveDeref(manager, term);
        Quarl_RecursiveDeref(manager, result);
        if (next == nullptr) {
            return nullptr;
        }
        result = next;
    }
    return result;
}

struct LimitCase {
    const char* name;
    // Applied once all variables exist, so that the limit is computed from the manager's state at
    // that moment.
    void (*limit)(DecisionDiagramManager* manager);
    DdErrorCode error;
};

class NodeCreationFailureTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(NodeCreationFailureTest, FailsWithItsErrorCodeAndWithoutRetrying) {
    DecisionDiagramManager* manager = makeManager();
    ASSERT_NE(manager, nullptr);
    // The 24 variables are made before the limit is set, so that the failure comes from the nodes
    // of the computation and not from creating a level.
    for (int i = 0; i < 24; i++) {
        Quarl_bddIthVar(manager, i);
    }
    GetParam().limit(manager);
    // For 12 pairs the diagram needs about 2^12 = 4096 nodes, far more than either limit leaves
    // room for.
    DdNode* f = pairedDisjunction(manager, 12);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), GetParam().error);
    // A zero here means that the failure was not taken for a reordering, after which the operation
    // would be started again.
    EXPECT_EQ(manager->reordered, 0);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    // Without the limit the same computation succeeds.
    Quarl_SetMaxLive(manager, 0xFFFFFFFFu);
    Quarl_SetMaxMemory(manager, 9223372036854775807ul);
    Quarl_ClearErrorCode(manager);
    f = pairedDisjunction(manager, 12);
    ASSERT_NE(f, nullptr);
    Quarl_RecursiveDeref(manager, f);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    Quarl_Quit(manager);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, NodeCreationFailureTest,
    ::testing::Values(LimitCase{"LiveNodes",
                                [](DecisionDiagramManager* m) {
                                    // Live nodes are keys minus dead ones; the limit leaves room
                                    // for 100 more. It is checked only when the free list has run
                                    // out, so more than 100 nodes may be made before the failure.
                                    Quarl_SetMaxLive(m,
                                                     Quarl_ReadKeys(m) - Quarl_ReadDead(m) + 100);
                                },
                                ERROR_TOO_MANY_NODES},
                      LimitCase{"Memory",
                                [](DecisionDiagramManager* m) {
                                    // Nodes already on the free list can still be handed out; the
                                    // first request that needs new memory fails.
                                    Quarl_SetMaxMemory(m, Quarl_ReadMemoryInUse(m));
                                },
                                ERROR_MEMORY_LIMIT}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// Takes every node off the free list (they stay in their chunk with count 0,
// so the next collection threads them again): the next node request must
// allocate and so checks the limits.
void drainFreeList(DecisionDiagramManager* manager) {
    while (manager->free_nodes != nullptr) {
        manager->free_nodes = manager->free_nodes->next;
    }
}

TEST_F(QuarlTest, LimitedConjunctionFailsOverItsLimitAndRestoresIt) {
    for (int i = 0; i < 24; i++) {
        var(i);
    }
    DdNode* g = pairedDisjunction(manager, 12); // referenced
    ASSERT_NE(g, nullptr);
    (void)quarlGarbageCollect(manager, 1);
    // Without this the nodes just collected would serve the request, and the limit of 0 would not
    // be checked.
    drainFreeList(manager);
    EXPECT_EQ(Quarl_bddAndLimit(manager, g, complement(var(23)), 0), nullptr);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_TOO_MANY_NODES);
    // The limit passed to the call replaces the manager's own only while it runs, and is put back
    // on failure too.
    EXPECT_EQ(Quarl_ReadMaxLive(manager), 0xFFFFFFFFu);
    Quarl_ClearErrorCode(manager);
    DdNode* h = keep(Quarl_bddAndLimit(manager, g, complement(var(23)), 1000000));
    release(h);
    // The successful call may have left unused nodes on the free list, so it is emptied again
    // before the next limited call.
    drainFreeList(manager);
    h = Quarl_bddAndAbstractLimit(manager, g, complement(var(23)), var(23), 0);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_TOO_MANY_NODES);
    release(g);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

TEST_F(QuarlTest, VariableCreationUnderALimitFailsWithoutLooping) {
    for (int i = 0; i < 4; i++) {
        var(i);
    }
    drainFreeList(manager);
    // The limit is below the number of keys already present, so any request that has to allocate a
    // node fails.
    Quarl_SetMaxLive(manager, Quarl_ReadKeys(manager) - 1);
    // Variable 3 exists as a BDD projection function, but its ADD form ends in the FALSE leaf and
    // is a separate node that must be created.
    EXPECT_EQ(Quarl_addIthVar(manager, 3), nullptr);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_TOO_MANY_NODES);
    EXPECT_EQ(manager->reordered, 0);
    // A new projection function cannot be made: the table is left as it was.
    unsigned int slots = Quarl_ReadSlots(manager);
    EXPECT_EQ(Quarl_bddIthVar(manager, 6), nullptr);
    // Index 6 would have added levels 4 to 6. When a projection function cannot be made, none of
    // these levels may remain, in the size or in the slot count.
    EXPECT_EQ(Quarl_ReadSize(manager), 4);
    EXPECT_EQ(Quarl_ReadSlots(manager), slots);
    Quarl_SetMaxLive(manager, 0xFFFFFFFFu);
    // The live limit has just been lifted, so only the memory limit can cause the next failure.
    Quarl_SetMaxMemory(manager, Quarl_ReadMemoryInUse(manager) - 1);
    Quarl_ClearErrorCode(manager);
    EXPECT_EQ(Quarl_addIthVar(manager, 3), nullptr);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_MEMORY_LIMIT);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Quarl_CheckKeys(manager), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    (void)quarlGarbageCollect(manager, 1);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

TEST_F(QuarlTest, AutomaticTriggerWithNothingToReorderStillCreatesNodes) {
    for (int i = 0; i < 3; i++) {
        var(i);
    }
    Quarl_AutodynEnable(manager, 1); // method "none"
    // A threshold of 0 makes the next node creation trigger reordering. Method 1 does nothing and
    // succeeds, so the operation must still deliver its result without an error.
    Quarl_SetNextReordering(manager, 0);
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    EXPECT_EQ(manager->reordered, 0);
    EXPECT_EQ(Quarl_ReadErrorCode(manager), ERROR_NONE);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    release(f);
}

TEST_F(QuarlTest, FailedAutomaticReorderingEndsTheOperationOnce) {
    for (int i = 0; i < 12; i++) {
        var(i);
    }
    FILE* err = tmpfile();
    // The manager's error stream goes to a temporary file so that the message can be read back. It
    // is set to stderr again before the test ends, because the file is closed.
    Quarl_SetStderr(manager, err);
    Quarl_AutodynEnable(manager, 22); // no such method
    Quarl_SetNextReordering(manager, 0);
    EXPECT_EQ(Quarl_bddAnd(manager, var(0), var(1)), nullptr);
    // The value 2 marks the failed reordering. The next creation fails as well and leaves the
    // value unchanged, so the failure is not mistaken for a completed reordering and retried.
    EXPECT_EQ(manager->reordered, 2);
    EXPECT_EQ(Quarl_addIthVar(manager, 0), nullptr);
    EXPECT_EQ(manager->reordered, 2);
    std::string text = readStream(err);
    EXPECT_NE(text.find("Quarl_ReduceHeap: no reordering method is available (method 22)\n"),
              std::string::npos);
    fclose(err);
    Quarl_SetStderr(manager, stderr);
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

TEST_F(QuarlTest, ExplicitReorderingReportsAMethodNotAvailable) {
    for (int i = 0; i < 12; i++) {
        var(i);
    }
    FILE* err = tmpfile();
    Quarl_SetStderr(manager, err);
    EXPECT_EQ(Quarl_ReduceHeap(manager, 1, 10), 1);   // nothing to do
    EXPECT_EQ(Quarl_ReduceHeap(manager, 4, 1000), 1); // below the minimum size
    // 4 leaves and 12 projection functions make 16 keys, above the minimum of 10, so this call
    // gets as far as choosing a method and fails. With the minimum of 1000 used above, the size
    // check returns success first.
    EXPECT_EQ(Quarl_ReduceHeap(manager, 22, 10), 0);
    // The whole text is compared, so the two successful calls must print nothing and the failing
    // one exactly one line.
    EXPECT_EQ(readStream(err), "Quarl_ReduceHeap: no reordering method is available (method 22)\n");
    fclose(err);
    Quarl_SetStderr(manager, stderr);
    EXPECT_EQ(Quarl_ReadReorderings(manager), 0);
}

TEST_F(QuarlTest, ProjectionBuiltWithIteForAnyOrder) {
    // The children are given in no particular order: x2 lies below x1, yet the function built must
    // be the same node that a plain if-then-else gives.
    DdNode* f = keep(quarlUniqueInterIVO(manager, 0, var(2), complement(var(1))));
    // x0 ? x2 : !x1, with x0 on top.
    EXPECT_EQ(regular(f)->index, 0u);
    DdNode* expected = keep(Quarl_bddIte(manager, var(0), var(2), complement(var(1))));
    // Both names refer to one node that now holds two references, which is why it is released
    // twice.
    EXPECT_EQ(f, expected);
    release(f);
    release(expected);
    EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
}

TEST_F(QuarlTest, InsertedLevelsPatchTheGroupTree) {
    for (int i = 0; i < 4; i++) {
        var(i);
    }
    VariableGroupTreeNode* root = Mtr_InitGroupTree(0, 4);
    Quarl_SetTree(manager, root);
    ASSERT_NE(Quarl_bddNewVarAtLevel(manager, 0), nullptr);
    EXPECT_EQ(root->size, 5u);
    // The new variable has index 4 and sits at level 0, now the first level of the group. The root
    // therefore grows from 4 to 5 and its first index changes from 0 to 4, while its first level
    // stays 0.
    EXPECT_EQ(root->first_index, 4u);
    EXPECT_EQ(root->first_level, 0u);
}

} // namespace
} // namespace quarl_test
