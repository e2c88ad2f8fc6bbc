// Manager parameters, statistics, hooks and the report.
#include "tests/quarl/quarl_fixture.h"

#include "quarl/mtr.h"
#include "quarl/util.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace quarl_test {
namespace {

// The buffer has to hold the whole formatted line, because snprintf cuts off anything past 127
// characters and the comparison would then fail.
std::string format(const char* pattern, double first, double second) {
    char buffer[128];
    snprintf(buffer, sizeof(buffer), pattern, first, second);
    return buffer;
}

// No variable exists yet, so the four nodes in the report are the manager's leaves. The limits are
// fixed numbers because makeManager passes a fixed maximum memory. Memory in use and bucket
// occupancy are read back from the manager instead, as the test does not fix them.
TEST_F(QuarlTest, ReportOfTheLibrarysNewManager) {
    FILE* stream = tmpfile();
    ASSERT_EQ(Quarl_PrintInfo(manager, stream), 1);
    std::string expected =
        "**** QUARL modifiable parameters ****\n"
        "Hard limit for cache size: 699050\n"
        "Cache hit threshold for resizing: 30%\n"
        "Garbage collection enabled: yes\n"
        "Limit for fast unique table growth: 419430\n"
        "Maximum number of variables sifted per reordering: 1000\n"
        "Maximum number of variable swaps per reordering: 2000000\n"
        "Maximum growth while sifting a variable: 1.2\n"
        "Dynamic reordering of BDDs enabled: no\n"
        "Default BDD reordering method: 4\n"
        "Dynamic reordering of ZDDs enabled: no\n"
        "Default ZDD reordering method: 4\n"
        "Realignment of ZDDs to BDDs enabled: no\n"
        "Realignment of BDDs to ZDDs enabled: no\n"
        "Dead nodes counted in triggering reordering: no\n"
        "Group checking criterion: 7\n"
        "Recombination threshold: 0\n"
        "Symmetry violation threshold: 0\n"
        "Arc violation threshold: 0\n"
        "GA population size: 0\n"
        "Number of crossovers for GA: 0\n"
        "Next reordering threshold: 4004\n"
        "**** QUARL non-modifiable parameters ****\n"
        "Memory in use: " +
        std::to_string(Quarl_ReadMemoryInUse(manager)) +
        "\n"
        "Peak number of nodes: 1022\n"
        "Peak number of live nodes: 4\n"
        "Number of BDD variables: 0\n"
        "Number of ZDD variables: 0\n"
        "Number of cache entries: 262144\n"
        "Number of cache look-ups: 0\n"
        "Number of cache hits: 0\n"
        "Number of cache insertions: 0\n"
        "Number of cache collisions: 0\n"
        "Number of cache deletions: 0\n"
        "Cache used slots = 0.00% (expected 0.00%)\n"
        "Soft limit for cache size: 1024\n"
        "Number of buckets in unique table: 256\n" +
        format("Used buckets in unique table: %.2f%% (expected %.2f%%)\n",
               100.0 * Quarl_ReadUsedSlots(manager), 100.0 * Quarl_ExpectedUsedSlots(manager)) +
        "Number of BDD and ADD nodes: 4\n"
        "Number of ZDD nodes: 0\n"
        "Number of dead BDD and ADD nodes: 0\n"
        "Number of dead ZDD nodes: 0\n"
        "Number of LIVE BDD and ADD nodes: 4\n"
        "Number of LIVE ZDD nodes: 0\n"
        "Total number of nodes allocated: 4\n"
        "Total number of nodes reclaimed: 0\n"
        "Garbage collections so far: 0\n"
        "Time for garbage collection: 0.00 sec\n"
        "Reorderings so far: 0\n"
        "Time for reordering: 0.00 sec\n";
    EXPECT_EQ(readStream(stream), expected);
    fclose(stream);
}

TEST_F(QuarlTest, UniqueTableOccupancy) {
    // Four leaves in 256 buckets: at most four buckets in use.
    double used = Quarl_ReadUsedSlots(manager) * 256.0;
    // Leaves may share a bucket, so the occupancy is only bounded: one bucket if all four collide,
    // four if none do.
    EXPECT_GE(used, 1.0);
    EXPECT_LE(used, 4.0);
    // The expected share of used buckets is 1 - exp(-keys/buckets), here 1 - exp(-4/256), about
    // 1.55%.
    EXPECT_NEAR(Quarl_ExpectedUsedSlots(manager), 1.0 - exp(-4.0 / 256.0), 1e-12);
    var(0);
    // The new variable adds a table of 256 buckets with one key, its projection. The empty shares
    // are weighted by the buckets of each table: (256 * 0.9845 + 256 * 0.9961) / 512 is about
    // 0.9903, so about 0.97% is expected to be in use.
    EXPECT_NEAR(Quarl_ExpectedUsedSlots(manager),
                1.0 - (256.0 * exp(-4.0 / 256.0) + 256.0 * exp(-1.0 / 256.0)) / 512.0, 1e-12);
}

TEST_F(QuarlTest, LeafReadersOfTheLibrarysManager) {
    // Logical false is not a leaf of its own but the complemented pointer to the true leaf. The
    // leaf returned by Quarl_ReadFalse is a different node, which also serves as background.
    EXPECT_EQ(Quarl_ReadLogicFalse(manager), complement(Quarl_ReadTrue(manager)));
    EXPECT_EQ(Quarl_ReadLogicZero(manager), complement(Quarl_ReadOne(manager)));
    EXPECT_EQ(Quarl_ReadBackground(manager), Quarl_ReadFalse(manager));
    // Both infinities read as a pointer with all bits set. It is a marker and must not be
    // followed.
    EXPECT_EQ((uintptr_t)Quarl_ReadPlusInfinity(manager), ~(uintptr_t)0);
    EXPECT_EQ((uintptr_t)Quarl_ReadMinusInfinity(manager), ~(uintptr_t)0);
    // Without variables the lookup by index gives null. The two calls after it show that a
    // negative index and one just below the largest int are refused with null too, rather than
    // creating variables.
    EXPECT_EQ(Quarl_ReadVars(manager, 0), nullptr);
    EXPECT_EQ(Quarl_bddIthVar(manager, -1), nullptr);
    EXPECT_EQ(Quarl_addIthVar(manager, 2147483646), nullptr);
    DdNode* x = Quarl_bddNewVar(manager);
    ASSERT_NE(x, nullptr);
    // The index reader has to strip the complement mark before it follows the pointer.
    EXPECT_EQ(Quarl_NodeReadIndex(complement(x)), 0u);
    EXPECT_EQ(Quarl_ReadVars(manager, 0), x);
    DdNode* a = Quarl_addIthVar(manager, 0);
    // The ADD projection of variable 0 ends in the two distinct leaves for true and false, with no
    // complemented pointer.
    EXPECT_EQ(a->then_child, Quarl_ReadTrue(manager));
    EXPECT_EQ(a->else_child, Quarl_ReadFalse(manager));
}

TEST_F(QuarlTest, PermutationReadersAtTheirBounds) {
    // Asking for variable 2 also creates variables 0 and 1, so the valid indices and levels are 0
    // to 2.
    var(2);
    // The largest int maps to itself in all four readers, even for ZDDs, which have no variables
    // here. Other values outside the range give -1, such as 3, the first one past the end.
    EXPECT_EQ(Quarl_ReadPerm(manager, 2147483647), 2147483647);
    EXPECT_EQ(Quarl_ReadPerm(manager, -1), -1);
    EXPECT_EQ(Quarl_ReadPerm(manager, 3), -1);
    EXPECT_EQ(Quarl_ReadPerm(manager, 2), 2);
    EXPECT_EQ(Quarl_ReadInvPerm(manager, 2147483647), 2147483647);
    EXPECT_EQ(Quarl_ReadInvPerm(manager, 3), -1);
    EXPECT_EQ(Quarl_ReadPermZdd(manager, 0), -1);
    EXPECT_EQ(Quarl_ReadInvPermZdd(manager, 2147483647), 2147483647);
}

TEST_F(QuarlTest, SettersStoreWhatTheReadersReturn) {
    Quarl_SetMinHit(manager, 50);
    EXPECT_EQ(Quarl_ReadMinHit(manager), 50u);
    Quarl_SetLooseUpTo(manager, 1000);
    EXPECT_EQ(Quarl_ReadLooseUpTo(manager), 1000u);
    Quarl_SetMaxCacheHard(manager, 2048);
    EXPECT_EQ(Quarl_ReadMaxCacheHard(manager), 2048u);
    Quarl_SetSiftMaxVar(manager, 3);
    EXPECT_EQ(Quarl_ReadSiftMaxVar(manager), 3);
    Quarl_SetSiftMaxSwap(manager, 4);
    EXPECT_EQ(Quarl_ReadSiftMaxSwap(manager), 4);
    Quarl_SetMaxGrowth(manager, 1.5);
    EXPECT_EQ(Quarl_ReadMaxGrowth(manager), 1.5);
    Quarl_SetMaxGrowthAlternate(manager, 3.5);
    EXPECT_EQ(Quarl_ReadMaxGrowthAlternate(manager), 3.5);
    Quarl_SetReorderingCycle(manager, 3);
    EXPECT_EQ(Quarl_ReadReorderingCycle(manager), 3);
    EXPECT_EQ(Quarl_ReadEpsilon(manager), ~(uintptr_t)0);
    // The value 12 is no valid node address: the setter stores the pointer as it is and the reader
    // hands it back, without either following it.
    Quarl_SetEpsilon(manager, 12);
    EXPECT_EQ(Quarl_ReadEpsilon(manager), 12u);
    Quarl_SetGroupcheck(manager, 1);
    EXPECT_EQ(Quarl_ReadGroupcheck(manager), 1);
    Quarl_DisableGarbageCollection(manager);
    EXPECT_EQ(Quarl_GarbageCollectionEnabled(manager), 0);
    Quarl_EnableGarbageCollection(manager);
    EXPECT_EQ(Quarl_GarbageCollectionEnabled(manager), 1);
    EXPECT_EQ(Quarl_DeadAreCounted(manager), 0);
    Quarl_TurnOnCountDead(manager);
    EXPECT_EQ(Quarl_DeadAreCounted(manager), 1);
    Quarl_TurnOffCountDead(manager);
    EXPECT_EQ(Quarl_DeadAreCounted(manager), 0);
    Quarl_SetRecomb(manager, 5);
    Quarl_SetSymmviolation(manager, 6);
    Quarl_SetArcviolation(manager, 7);
    Quarl_SetPopulationSize(manager, 8);
    Quarl_SetNumberXovers(manager, 9);
    // The five values differ, so the sum 5 + 6 + 7 + 8 + 9 = 35 goes wrong if, say, one setter
    // writes over another's field.
    EXPECT_EQ(Quarl_ReadRecomb(manager) + Quarl_ReadSymmviolation(manager) +
                  Quarl_ReadArcviolation(manager) + Quarl_ReadPopulationSize(manager) +
                  Quarl_ReadNumberXovers(manager),
              35);
    Quarl_SetNextReordering(manager, 99);
    EXPECT_EQ(Quarl_ReadNextReordering(manager), 99u);
    EXPECT_EQ(Quarl_ReadRecursiveCalls(manager), -1.0);
    EXPECT_EQ(Quarl_ReadSwapSteps(manager), -1.0);
    Quarl_zddRealignEnable(manager);
    Quarl_bddRealignEnable(manager);
    EXPECT_EQ(Quarl_zddRealignmentEnabled(manager) + Quarl_bddRealignmentEnabled(manager), 2);
    // Starting from 0 shows that the 6 checked below was written by the status call.
    int method = 0;
    Quarl_AutodynEnableZdd(manager, 6);
    EXPECT_EQ(Quarl_ReorderingStatusZdd(manager, &method), 1);
    EXPECT_EQ(method, 6);
}

TEST_F(QuarlTest, EnablingReorderingCutsTheDeathRowToOneSlot) {
    int method = 0;
    EXPECT_EQ(Quarl_ReorderingStatus(manager, &method), 0);
    // The status call reports the default method even while automatic reordering is off.
    EXPECT_EQ(method, 4);
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    // The delayed dereference leaves the only outside reference to f waiting in the death row, so
    // f is not dead yet.
    Quarl_DelayedDerefBdd(manager, f);
    // Method 0 keeps the current default, which is why 4 is still reported afterwards.
    Quarl_AutodynEnable(manager, 0);
    EXPECT_EQ(Quarl_ReorderingStatus(manager, &method), 1);
    EXPECT_EQ(method, 4);
    EXPECT_EQ(manager->death_row_depth, 1);
    // The mask is the depth minus one, so a single slot gives 0.
    EXPECT_EQ(manager->death_row_mask, 0);
    // Enabling gives up the waiting reference to f, which makes f the one dead node.
    EXPECT_EQ(Quarl_ReadDead(manager), 1u);
    Quarl_AutodynDisable(manager);
    EXPECT_EQ(Quarl_ReorderingStatus(manager, &method), 0);
    // Disabling turns automatic reordering off but does not give the death row its earlier depth
    // back.
    EXPECT_EQ(manager->death_row_depth, 1);
}

TEST_F(QuarlTest, NodeCountsLeaveOutWhatOnlyTheManagerHolds) {
    var(3);
    // Eight nodes exist, four leaves and the projections of x0 to x3. The projections are held by
    // the manager alone and drop out, as does one leaf, which leaves 3.
    EXPECT_EQ(Quarl_ReadNodeCount(manager), 3);
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    // The new node points to x1 but not to the projection of x0.
    EXPECT_EQ(Quarl_ReadNodeCount(manager), 5);
    // The report of a manager without variables shows the same 1022, so this peak does not follow
    // the few nodes in use here.
    EXPECT_EQ(Quarl_ReadPeakNodeCount(manager), 1022);
    release(f);
    // Four leaves, four projections and f make 9. The peak is read after the release to show that
    // it does not fall again.
    EXPECT_EQ(Quarl_ReadPeakLiveNodeCount(manager), 9);
    EXPECT_EQ(Quarl_ReadNodeCount(manager), 3);
}

int hookA(DecisionDiagramManager*, const char*, void*) {
    return 1;
}
int hookB(DecisionDiagramManager*, const char*, void*) {
    return 1;
}

TEST_F(QuarlTest, HookListsHoldEachFunctionOnce) {
    // The result tells three cases apart: 1 when the function was added, 2 when it was already in
    // the list, and 0 when the list number is unknown, such as 7.
    EXPECT_EQ(Quarl_AddHook(manager, hookA, HOOK_PRE_REORDERING), 1);
    EXPECT_EQ(Quarl_AddHook(manager, hookA, HOOK_PRE_REORDERING), 2);
    EXPECT_EQ(Quarl_AddHook(manager, hookB, HOOK_PRE_REORDERING), 1);
    EXPECT_EQ(Quarl_AddHook(manager, hookA, 7), 0);
    // New functions go to the end of the list, so hooks stay in the order in which they were
    // added.
    EXPECT_EQ(manager->pre_reordering_hooks->fn, hookA);
    EXPECT_EQ(manager->pre_reordering_hooks->next->fn, hookB);
    EXPECT_EQ(manager->pre_reordering_hooks->next->next, nullptr);
    EXPECT_EQ(Quarl_IsInHook(manager, hookA, HOOK_PRE_REORDERING), 1);
    EXPECT_EQ(Quarl_IsInHook(manager, hookA, HOOK_POST_GC), 0);
    EXPECT_EQ(Quarl_RemoveHook(manager, hookA, HOOK_PRE_REORDERING), 1);
    // Removing returns 0 both for a function no longer in the list and for an unknown list.
    EXPECT_EQ(Quarl_RemoveHook(manager, hookA, HOOK_PRE_REORDERING), 0);
    EXPECT_EQ(Quarl_RemoveHook(manager, hookA, -1), 0);
    EXPECT_EQ(Quarl_ReorderingReporting(manager), 0);
    EXPECT_EQ(Quarl_EnableReorderingReporting(manager), 1);
    // Turning reporting on twice succeeds both times, but turning it off a second time returns 0
    // because its hooks are already gone.
    EXPECT_EQ(Quarl_EnableReorderingReporting(manager), 1);
    EXPECT_EQ(Quarl_ReorderingReporting(manager), 1);
    EXPECT_EQ(Quarl_DisableReorderingReporting(manager), 1);
    EXPECT_EQ(Quarl_DisableReorderingReporting(manager), 0);
}

// One call of the hook that announces a reordering: the method number to pass, the complete text
// it has to print and the value it has to return.
struct PreHookCase {
    int method;
    const char* text;
    int result;
};

TEST_F(QuarlTest, StandardReorderingReportNamesTheMethod) {
    var(1);
    // With two variables, six nodes exist. Leaving out both projections and one leaf gives the 3
    // in each text. For methods 0, 1 and 22 the opening words are already printed when the hook
    // gives up and returns 0.
    const PreHookCase cases[] = {
        {4, "BDD reordering with sifting: from 3 to ... ", 1},
        {5, "BDD reordering with converging sifting: from 3 to ... ", 1},
        {3, "BDD reordering with random: from 3 to ... ", 1},
        {7, "BDD reordering with converging symmetric sifting: from 3 to ... ", 1},
        {12, "BDD reordering with converging window: from 3 to ... ", 1},
        {14, "BDD reordering with group sifting: from 3 to ... ", 1},
        {16, "BDD reordering with annealing: from 3 to ... ", 1},
        {17, "BDD reordering with genetic: from 3 to ... ", 1},
        {19, "BDD reordering with converging linear sifting: from 3 to ... ", 1},
        {20, "BDD reordering with lazy sifting: from 3 to ... ", 1},
        {21, "BDD reordering with exact: from 3 to ... ", 1},
        {0, "BDD reordering with ", 0},
        {1, "BDD reordering with ", 0},
        {22, "BDD reordering with ", 0},
    };
    for (const PreHookCase& c : cases) {
        // A new stream for each case keeps earlier output out of the comparison.
        FILE* out = tmpfile();
        Quarl_SetStdout(manager, out);
        // The method number travels inside the pointer argument. It is cast through intptr_t to
        // match the pointer's width and is never used as an address.
        EXPECT_EQ(Quarl_StdPreReordHook(manager, "BDD", (void*)(intptr_t)c.method), c.result);
        EXPECT_EQ(readStream(out), c.text) << c.method;
        fclose(out);
    }
    FILE* out = tmpfile();
    Quarl_SetStdout(manager, out);
    // The first argument selects the nodes to count: 2 for ZDDs, against 3 for BDDs in the line
    // completed by the next call.
    EXPECT_EQ(Quarl_StdPreReordHook(manager, "ZDD", (void*)(intptr_t)4), 1);
    // Here the pointer argument carries the start time in the units of util_cpu_time. The elapsed
    // time varies, so only the text around it is compared.
    EXPECT_EQ(Quarl_StdPostReordHook(manager, "BDD", (void*)(intptr_t)util_cpu_time()), 1);
    std::string text = readStream(out);
    const std::string head = "ZDD reordering with sifting: from 2 to ... 3 nodes in ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - 5), " sec\n");
    fclose(out);
    // The manager must not keep a pointer to the stream that was just closed.
    Quarl_SetStdout(manager, stdout);
}

TEST_F(QuarlTest, VariableFlagsFollowTheirLevel) {
    var(2);
    EXPECT_EQ(Quarl_bddBindVar(manager, 1), 1);
    EXPECT_EQ(Quarl_bddVarIsBound(manager, 1), 1);
    // The flag is stored in the subtable of the variable's level. No order has changed yet, so
    // variable 1 is at level 1.
    EXPECT_EQ(manager->subtables[1].bind_var, 1);
    EXPECT_EQ(Quarl_bddUnbindVar(manager, 1), 1);
    EXPECT_EQ(Quarl_bddVarIsBound(manager, 1), 0);
    EXPECT_EQ(Quarl_bddBindVar(manager, 3), 0);
    // An index out of range reads as not bound, whereas the readers of the type, the pair index
    // and the ungrouping flag answer -1.
    EXPECT_EQ(Quarl_bddVarIsBound(manager, 3), 0);

    EXPECT_EQ(Quarl_bddIsPiVar(manager, 0), 1);
    EXPECT_EQ(Quarl_bddSetPsVar(manager, 0), 1);
    EXPECT_EQ(Quarl_bddIsPsVar(manager, 0), 1);
    EXPECT_EQ(Quarl_bddSetNsVar(manager, 0), 1);
    EXPECT_EQ(Quarl_bddIsNsVar(manager, 0), 1);
    // A variable has one type at a time, so making it a next-state variable ends its being a
    // primary input.
    EXPECT_EQ(Quarl_bddIsPiVar(manager, 0), 0);
    EXPECT_EQ(Quarl_bddSetPiVar(manager, 0), 1);
    EXPECT_EQ(Quarl_bddIsPiVar(manager, -1), -1);
    EXPECT_EQ(Quarl_bddSetPiVar(manager, 9), 0);

    EXPECT_EQ(Quarl_bddSetPairIndex(manager, 2, 7), 1);
    EXPECT_EQ(Quarl_bddReadPairIndex(manager, 2), 7);
    EXPECT_EQ(Quarl_bddReadPairIndex(manager, 5), -1);

    EXPECT_EQ(Quarl_bddSetVarToBeGrouped(manager, 0), 1);
    EXPECT_EQ(Quarl_bddIsVarToBeGrouped(manager, 0), 1);
    EXPECT_EQ(Quarl_bddResetVarToBeGrouped(manager, 0), 1);
    EXPECT_EQ(Quarl_bddIsVarToBeGrouped(manager, 0), 0);
    EXPECT_EQ(Quarl_bddSetVarHardGroup(manager, 0), 1);
    // Hard grouping outranks plain grouping. Setting and resetting the plain flag both report
    // success but leave the hard group in place, which reads as 2 where a plain group reads as 1.
    EXPECT_EQ(Quarl_bddSetVarToBeGrouped(manager, 0), 1);
    EXPECT_EQ(Quarl_bddResetVarToBeGrouped(manager, 0), 1);
    EXPECT_EQ(Quarl_bddIsVarHardGroup(manager, 0), 1);
    EXPECT_EQ(Quarl_bddIsVarToBeGrouped(manager, 0), 2);
    // Ungrouping does replace a hard group, unlike the reset above.
    EXPECT_EQ(Quarl_bddSetVarToBeUngrouped(manager, 0), 1);
    EXPECT_EQ(Quarl_bddIsVarToBeUngrouped(manager, 0), 1);
    EXPECT_EQ(Quarl_bddIsVarToBeGrouped(manager, 0), 0);
    EXPECT_EQ(Quarl_bddIsVarToBeUngrouped(manager, 4), -1);

    // The flags move with the variable when a level is inserted above it.
    ASSERT_NE(Quarl_bddNewVarAtLevel(manager, 0), nullptr);
    // The new variable takes level 0, which moves variable 2 to level 3 and variable 0 to level 1.
    // Reads by index still find their flags.
    EXPECT_EQ(Quarl_bddReadPairIndex(manager, 2), 7);
    EXPECT_EQ(Quarl_bddIsVarToBeUngrouped(manager, 0), 1);
}

TEST_F(QuarlTest, GroupTreeTakesIndicesAndStoresTheirLevels) {
    for (int i = 0; i < 4; i++) {
        var(i);
    }
    ASSERT_NE(Quarl_bddNewVarAtLevel(manager, 0), nullptr); // index 4 at level 0
    VariableGroupTreeNode* root = Mtr_InitGroupTree(0, 5);
    VariableGroupTreeNode* child = Mtr_InitGroupTree(2, 2);
    // The nodes are linked by hand before the tree is handed over, since Quarl_SetTree reaches the
    // child through its parent to fill in its level.
    child->parent = root;
    root->first_child = child;
    Quarl_SetTree(manager, root);
    EXPECT_EQ(Quarl_ReadTree(manager), root);
    EXPECT_EQ(root->first_index, 0u);
    // With index 4 on top, index i below 4 sits at level i + 1: the root's index 0 becomes level 1
    // and the child's index 2 becomes level 3.
    EXPECT_EQ(root->first_level, 1u);
    EXPECT_EQ(child->first_index, 2u);
    EXPECT_EQ(child->first_level, 3u);
    Quarl_FreeTree(manager);
    EXPECT_EQ(Quarl_ReadTree(manager), nullptr);
    VariableGroupTreeNode* zddRoot = Mtr_InitGroupTree(7, 1);
    Quarl_SetZddTree(manager, zddRoot);
    // There is no ZDD variable 7 to look up, so the index itself is taken as the level.
    EXPECT_EQ(zddRoot->first_level, 7u);
    EXPECT_EQ(Quarl_ReadZddTree(manager), zddRoot);
}

} // namespace
} // namespace quarl_test
