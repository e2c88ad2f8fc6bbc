// Consistency checks, profiles and the collector's reference-count check.
#include "tests/quarl/quarl_fixture.h"

#include "quarl/mtr.h"

#include <cstdio>
#include <string>

namespace quarl_test {
namespace {

TEST_F(QuarlTest, FreshManagerIsConsistent) {
    EXPECT_EQ(Quarl_DebugCheck(manager), 0);
    // Quarl_CheckKeys prints its statistics to the process's stdout, so that has to be captured,
    // not a stream set on the manager.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Quarl_CheckKeys(manager), 0);
    std::string text = testing::internal::GetCapturedStdout();
    // A search from the right that starts at position 0 can match only there, so this tests for a
    // prefix without fixing the average that follows.
    EXPECT_EQ(text.rfind("Average length of non-empty lists = ", 0), 0u) << text;
}

TEST_F(QuarlTest, TooLowReferenceCountIsReportedWithItsParents) {
    // f is x0 & x1 and g is !x0 & x1, so both point to the node of variable 1.
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    DdNode* g = keep(Quarl_bddAnd(manager, complement(var(0)), var(1)));
    DdNode* y = var(1);
    // y has the manager's reference and two parents, but claims one reference only.
    ASSERT_EQ(y->ref_count, 3u);
    y->ref_count = 1;
    FILE* err = tmpfile();
    FILE* out = tmpfile();
    // The two streams are kept apart because the error line goes to one and the list of parents to
    // the other.
    Quarl_SetStderr(manager, err);
    Quarl_SetStdout(manager, out);
    EXPECT_EQ(Quarl_DebugCheck(manager), 1);
    char expected[512];
    // The checker finds two edges into y but a stored count of 1, which gives count = 2 and ref =
    // 1 in the text. The addresses differ from run to run, so the expected line is built from the
    // live node.
    snprintf(expected, sizeof(expected),
             "ref count error at node 0x%lx, count = 2, id = 1, ref = 1, then = 0x%lx, else = "
             "0x%lx\n",
             (unsigned long)(uintptr_t)y, (unsigned long)(uintptr_t)y->then_child,
             (unsigned long)(uintptr_t)y->else_child);
    EXPECT_EQ(readStream(err), expected);
    std::string parents = readStream(out);
    // Each parent line is searched for on its own, so the test does not depend on the order in
    // which parents are listed.
    for (DdNode* parent : {regular(f), regular(g)}) {
        snprintf(expected, sizeof(expected),
                 "parent is at 0x%lx, id = 0, ref = 1, then = 0x%lx, else = 0x%lx\n",
                 (unsigned long)(uintptr_t)parent, (unsigned long)(uintptr_t)parent->then_child,
                 (unsigned long)(uintptr_t)parent->else_child);
        EXPECT_NE(parents.find(expected), std::string::npos) << parents;
    }
    // The true count has to be back before f and g are released, since both releases count down
    // from it.
    y->ref_count = 3;
    Quarl_SetStderr(manager, stderr);
    Quarl_SetStdout(manager, stdout);
    fclose(err);
    fclose(out);
    release(f);
    release(g);
}

TEST_F(QuarlTest, WrongKeyCountIsCountedAsAnError) {
    var(0);
    // The table's count and the total are raised together, so they still agree with each other and
    // only the comparison with the nodes really found fails: one error with a difference of 1.
    manager->subtables[0].keys++;
    manager->keys++;
    FILE* err = tmpfile();
    Quarl_SetStderr(manager, err);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Quarl_CheckKeys(manager), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readStream(err), "Wrong number of keys found in unique table 0 (difference=1)\n");
    // Quarl_DebugCheck meets the same disturbance from the side of the total and reports it with
    // its own message.
    EXPECT_EQ(Quarl_DebugCheck(manager), 1);
    EXPECT_NE(readStream(err).find("Error: wrong number of total nodes\n"), std::string::npos);
    // Both counts are put back so that the manager is consistent again when the fixture takes it
    // down.
    manager->subtables[0].keys--;
    manager->keys--;
    Quarl_SetStderr(manager, stderr);
    fclose(err);
}

TEST_F(QuarlTest, HeapProfileOfAManagerWithoutVariables) {
    FILE* out = tmpfile();
    Quarl_SetStdout(manager, out);
    ASSERT_EQ(quarlHeapProfile(manager), 1);
    char expected[256];
    // With no variables there is only the constants' table, so the whole text can be compared.
    // Just the manager's address has to be filled in.
    snprintf(expected, sizeof(expected),
             "*** DD heap profile for 0x%lx ***\n"
             "const:     4 nodes\n"
             "Summary: 1 tables, 1 non-empty, largest: 2147483647 (with 4 nodes)\n",
             (unsigned long)(uintptr_t)manager);
    EXPECT_EQ(readStream(out), expected);
    fclose(out);
    Quarl_SetStdout(manager, stdout);
}

TEST_F(QuarlTest, HeapProfileListsLiveNodesPerLevel) {
    DdNode* f = keep(Quarl_bddXor(manager, var(0), var(2)));
    FILE* out = tmpfile();
    Quarl_SetStdout(manager, out);
    ASSERT_EQ(quarlHeapProfile(manager), 1);
    std::string text = readStream(out);
    // Asking for variable 2 also creates variable 1. Level 0 has its variable and the node of f,
    // level 1 only its variable, and level 2 only its variable, which f shares through a
    // complemented edge. Three levels and the constants make four tables.
    EXPECT_NE(text.find("    0:     2 nodes\n    1:     1 nodes\n    2:     1 nodes\n"
                        "const:     4 nodes\n"
                        "Summary: 4 tables, 4 non-empty, largest: 2147483647 (with 4 nodes)\n"),
              std::string::npos)
        << text;
    fclose(out);
    Quarl_SetStdout(manager, stdout);
    release(f);
}

TEST_F(QuarlTest, PrintNodeShowsItsFields) {
    DdNode* x = var(0);
    FILE* out = tmpfile();
    // The complemented pointer is passed on purpose: the line must show the address and children
    // of the node without the mark.
    quarlPrintNode(complement(x), out);
    char expected[256];
    snprintf(expected, sizeof(expected),
             "       node 0x%lx, id = 0, ref = 1, then = 0x%lx, else = 0x%lx\n",
             (unsigned long)(uintptr_t)x, (unsigned long)(uintptr_t)x->then_child,
             (unsigned long)(uintptr_t)x->else_child);
    EXPECT_EQ(readStream(out), expected);
    fclose(out);
}

TEST_F(QuarlTest, VariableGroupsPrintInBracketForm) {
    for (int i = 0; i < 6; i++) {
        var(i);
    }
    VariableGroupTreeNode* root = Mtr_InitGroupTree(0, 4);
    root->flags = GROUP_FIXED;
    root->first_index = 0;
    testing::internal::CaptureStdout();
    quarlPrintVarGroups(manager, root, 0, 0);
    // The last argument set to 1 suppresses the output, so the two calls together give one line.
    // The group starts at 0 with size 4, hence the range 0,3.
    quarlPrintVarGroups(manager, root, 0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(0,3|F)\n");
    VariableGroupTreeNode* first = Mtr_InitGroupTree(0, 2);
    VariableGroupTreeNode* second = Mtr_InitGroupTree(2, 4);
    root->size = 6;
    // Default flags print no letters, as the root and the second child show. A group with children
    // prints its first and last variable around them: size 6 from 0 ends at 5.
    root->flags = GROUP_DEFAULT;
    first->first_index = 0;
    first->flags = GROUP_FIXED | GROUP_NEW | GROUP_SOFT;
    second->first_index = 2;
    // The tree is linked by hand: parent, both sibling directions and the root's first child.
    // Printing walks these links, and freeing the root at the end takes the children along.
    first->parent = second->parent = root;
    first->next_sibling = second;
    second->prev_sibling = first;
    root->first_child = first;
    testing::internal::CaptureStdout();
    quarlPrintVarGroups(manager, root, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(0(0,1|FNS)(2,5)5)\n");
    Mtr_FreeTree(root);
}

// Death tests: a broken reference count is fatal at the next collection.
const char* BROKEN_COUNT_MESSAGE = "quarlGarbageCollect: problem in table 0\n"
                                   "  dead count != deleted\n"
                                   "  This problem is often due to a missing call to Quarl_Ref\n"
                                   "  or to an extra call to Quarl_RecursiveDeref.\n"
                                   "  See the package documentation for additional details.";

void collectWithMissingReference() {
    DecisionDiagramManager* manager = makeManager();
    DdNode* x = Quarl_bddIthVar(manager, 0);
    // Variables 0 to 2 exist from here on. Both conjunctions below have variable 0 on top, so they
    // land in table 0, the one named in the message.
    Quarl_bddIthVar(manager, 2);
    // Kept without Quarl_Ref.
    (void)Quarl_bddAnd(manager, x, Quarl_bddIthVar(manager, 1));
    // This node dies in the proper way and makes the dead count 1. The collector then meets two
    // nodes without references, this one and the unreferenced conjunction, and the numbers
    // disagree.
    DdNode* dead = Quarl_bddAnd(manager, x, Quarl_bddIthVar(manager, 2));
    Quarl_Ref(dead);
    Quarl_RecursiveDeref(manager, dead);
    (void)quarlGarbageCollect(manager, 1);
}

void collectAfterExtraDereference() {
    DecisionDiagramManager* manager = makeManager();
    DdNode* f = Quarl_bddAnd(manager, Quarl_bddIthVar(manager, 0), Quarl_bddIthVar(manager, 1));
    Quarl_Ref(f);
    Quarl_RecursiveDeref(manager, f);
    // The node has already lost its only reference, so after this call the dead count and the
    // nodes the collector can delete no longer match.
    Quarl_RecursiveDeref(manager, f);
    (void)quarlGarbageCollect(manager, 1);
}

TEST(QuarlDeathTest, MissingReferenceIsReportedAndFatal) {
    // The function runs in a child process that ends inside the collection, so it makes its own
    // manager and never gets to quit it. The message is matched as a pattern against the child's
    // stderr.
    EXPECT_DEATH(collectWithMissingReference(), BROKEN_COUNT_MESSAGE);
}

TEST(QuarlDeathTest, ExtraDereferenceIsReportedAndFatal) {
    EXPECT_DEATH(collectAfterExtraDereference(), BROKEN_COUNT_MESSAGE);
}

TEST(QuarlDeathTest, OperationsNotProvidedEndTheProcess) {
    DecisionDiagramManager* manager = makeManager();
    DdNode* one = Quarl_ReadTrue(manager);
    // Each statement exits in a child process, so the manager here is untouched and can serve the
    // next one. Both the exit code 4 and the text must match.
    EXPECT_EXIT(Quarl_bddIteConstant(manager, one, one, one), ::testing::ExitedWithCode(4),
                "Quarl_bddIteConstant: reached invalid code");
    EXPECT_EXIT(Quarl_bddIntersect(manager, one, one), ::testing::ExitedWithCode(4),
                "quarlBddIntersectRecur: reached invalid code");
    EXPECT_EXIT(Quarl_bddXorExistAbstract(manager, one, one, one), ::testing::ExitedWithCode(4),
                "reached invalid code");
    EXPECT_EXIT(Quarl_bddVarIsDependent(manager, one, one), ::testing::ExitedWithCode(4),
                "reached invalid code");
    Quarl_Quit(manager);
}

} // namespace
} // namespace quarl_test
