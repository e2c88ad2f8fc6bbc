/*
 * Tests the walkers that claim ranges of node type codes and the master that finds a walker for a
 * node. Most tests create walkers directly, so ownership matters: a registered walker is destroyed
 * with its master, and one that was refused or unregistered has to be destroyed by the test. The
 * middle part runs chains of node transformations, first alone and then inside a real printer. The
 * last fixture swaps the environment's logger for one writing to a temporary file and checks the
 * exact text at several verbosity levels.
 */
#include "core/node/node_walker_private.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using NodeWalkerTest = NodePkgEnv;

// A walker covers the codes from low up to but not including low + num, so 100 with 156 covers 100
// to 255. A second range starting at 255 therefore collides, while one starting at 256 is only
// adjacent.
TEST_F(NodeWalkerTest, RangesCollideWhenTheyShareACode) {
    struct Case {
        int low1;
        size_t num1;
        int low2;
        size_t num2;
        bool collides;
    } cases[] = {
        {100, 156, 255, 46, true},   // [100, 255] and [255, 300] touch in one code
        {100, 156, 256, 45, false},  // adjacent
        {100, 156, 50, 51, true},    // [50, 100]
        {100, 156, 0, 100, false},   // [0, 99]
        {100, 156, 120, 10, true},   // inside
        {1000, 62, 100, 156, false}, // PSL and core
    };
    for (const Case& c : cases) {
        // These walkers are never registered, so no master would free them and each pass destroys
        // its own pair.
        NodeWalker_ptr w1 = NodeWalker_create(env, "one", c.low1, c.num1, false);
        NodeWalker_ptr w2 = NodeWalker_create(env, "two", c.low2, c.num2, false);
        EXPECT_EQ(c.collides, NodeWalker_collides(w1, w2)) << c.low1 << " " << c.low2;
        // The answer must not depend on which walker is asked, so the arguments are swapped as
        // well.
        EXPECT_EQ(c.collides, NodeWalker_collides(w2, w1)) << c.low1 << " " << c.low2;
        NodeWalker_destroy(w1);
        NodeWalker_destroy(w2);
    }
}

// A start of 150 and a count of 10 make 159 the last code accepted and 160 the first refused. The
// final argument of create decides separately whether a null node is accepted.
TEST_F(NodeWalkerTest, CanHandleItsRangeAndOptionallyNull) {
    NodeWalker_ptr walker = NodeWalker_create(env, "w", 150, 10, false);
    EXPECT_STREQ("w", NodeWalker_get_name(walker));
    EXPECT_FALSE(NodeWalker_can_handle(walker, find(149)));
    EXPECT_TRUE(NodeWalker_can_handle(walker, find(150)));
    EXPECT_TRUE(NodeWalker_can_handle(walker, find(159)));
    EXPECT_FALSE(NodeWalker_can_handle(walker, find(160)));
    EXPECT_FALSE(NodeWalker_can_handle(walker, nullptr));
    // A walker may be created without a name; the getter then gives back null, not an empty
    // string.
    NodeWalker_ptr with_null = NodeWalker_create(env, nullptr, 150, 10, true);
    EXPECT_EQ(nullptr, NodeWalker_get_name(with_null));
    EXPECT_TRUE(NodeWalker_can_handle(with_null, nullptr));
    NodeWalker_destroy(walker);
    NodeWalker_destroy(with_null);
}

TEST_F(NodeWalkerTest, RegistrationIsOncePerWalkerAndRefusesCollisions) {
    MasterNodeWalker_ptr master = MasterNodeWalker_create(env);
    NodeWalker_ptr core = NodeWalker_create(env, "core", 100, 156, false);
    NodeWalker_ptr psl = NodeWalker_create(env, "psl", 1000, 62, false);
    EXPECT_EQ(1, MasterNodeWalker_register_walker(master, core));
    // Registering a walker again with the same master is not an error: it returns 0 and adds no
    // second entry, so the list length below is 2 after three calls.
    EXPECT_EQ(0, MasterNodeWalker_register_walker(master, core));
    EXPECT_EQ(1, MasterNodeWalker_register_walker(master, psl));
    EXPECT_EQ(2, NodeList_get_length(master->walkers));
    EXPECT_EQ(master, core->master);
    EXPECT_EQ(core, MasterNodeWalker_get_walker(master, "core"));
    EXPECT_EQ(core, master_node_walker_find_handler(master, find(AND)));
    EXPECT_EQ(psl, master_node_walker_find_handler(master, find(PSL_OP_ALWAYS)));
    EXPECT_EQ(nullptr, master_node_walker_find_handler(master, nullptr));

    // The range is 255 to 300, and its first code is the last one of core, which is enough to be
    // refused.
    NodeWalker_ptr overlapping = NodeWalker_create(env, "late", 255, 46, false);
    bool thrown = false;
    std::string text =
        error_output([&] { MasterNodeWalker_register_walker(master, overlapping); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos,
              text.find("The walker 'late' partition collides with the registered walker "
                        "'core'\n"))
        << text;
    // The refused registration has left the list as it was. The late walker has no owner, so it is
    // destroyed here by hand.
    EXPECT_EQ(2, NodeList_get_length(master->walkers));
    NodeWalker_destroy(overlapping);

    // Unregistering hands the walker back and clears its master pointer. From here on the test
    // owns psl, and destroying the master would no longer free it.
    EXPECT_EQ(psl, MasterNodeWalker_unregister_walker(master, "psl"));
    EXPECT_EQ(nullptr, psl->master);
    EXPECT_EQ(nullptr, MasterNodeWalker_unregister_walker(master, "psl"));
    EXPECT_EQ(nullptr, MasterNodeWalker_get_walker(master, "psl"));
    NodeWalker_destroy(psl);
    // Destroying the master destroys the walkers still registered (leaks would show).
    MasterNodeWalker_destroy(master);
}

// Registering with a second master moves the walker: it disappears from the first master's list,
// so the two masters can't both destroy it.
TEST_F(NodeWalkerTest, AWalkerBelongsToOneMaster) {
    MasterNodeWalker_ptr first = MasterNodeWalker_create(env);
    MasterNodeWalker_ptr second = MasterNodeWalker_create(env);
    NodeWalker_ptr walker = NodeWalker_create(env, "w", 100, 10, false);
    MasterNodeWalker_register_walker(first, walker);
    MasterNodeWalker_register_walker(second, walker);
    EXPECT_EQ(second, walker->master);
    EXPECT_EQ(nullptr, MasterNodeWalker_get_walker(first, "w"));
    EXPECT_EQ(walker, MasterNodeWalker_get_walker(second, "w"));
    // A destroyed walker leaves its master.
    NodeWalker_destroy(walker);
    EXPECT_TRUE(NodeList_is_empty(second->walkers));
    MasterNodeWalker_destroy(first);
    MasterNodeWalker_destroy(second);
}

node_ptr wrap_in_not(NodeWalker_ptr walker, node_ptr node, void* arg) {
    (void)walker;
    // The argument carries the node manager. Looking the node up there yields the shared node,
    // which lets the tests compare results by pointer.
    return NodeMgr_find_node((NodeMgr_ptr)arg, NOT, node, nullptr);
}

node_ptr wrap_in_next(NodeWalker_ptr walker, node_ptr node, void* arg) {
    (void)walker;
    return NodeMgr_find_node((NodeMgr_ptr)arg, NEXT, node, nullptr);
}

// Each step receives the result of the step before it, so a becomes NOT a and then NEXT of NOT a.
// With no steps the input node itself comes back.
TEST_F(NodeWalkerTest, TransformationChainRunsInIndexOrder) {
    NodeWalker_ptr walker = NodeWalker_create(env, "w", 100, 156, false);
    node_ptr a = atom("a");
    EXPECT_EQ(a, node_walker_run_transformation_chain(walker, a));
    EXPECT_EQ(0, NodeWalker_add_node_transformation(walker, wrap_in_not, nodes));
    EXPECT_EQ(1, NodeWalker_add_node_transformation(walker, wrap_in_next, nodes));
    EXPECT_EQ(find(NEXT, find(NOT, a)), node_walker_run_transformation_chain(walker, a));
    // Indexes shift down after a removal: the NEXT step moves from 1 to 0, which is why the next
    // removal uses 0 again.
    NodeWalker_remove_node_transformation(walker, 0);
    EXPECT_EQ(find(NEXT, a), node_walker_run_transformation_chain(walker, a));
    NodeWalker_remove_node_transformation(walker, 0);
    // Removing the last step leaves no empty list behind; the field goes back to null.
    EXPECT_EQ(nullptr, walker->transformation_chain);
    EXPECT_EQ(a, node_walker_run_transformation_chain(walker, a));
    NodeWalker_destroy(walker);
}

// Replaces the atom given as argument by TRUE.
node_ptr hide_atom(NodeWalker_ptr walker, node_ptr node, void* arg) {
    (void)walker;
    // The argument is an array of two nodes: the one to look for and its replacement. The match is
    // by pointer, so it relies on shared nodes.
    auto hidden = (node_ptr*)arg;
    return node == hidden[0] ? hidden[1] : node;
}

TEST_F(NodeWalkerTest, PrintersApplyTheirTransformationChain) {
    NodeWalker_ptr core = MasterNodeWalker_get_walker(MASTER_NODE_WALKER(printer(ENV_WFF_PRINTER)),
                                                      "Core Wff Printer");
    ASSERT_NE(nullptr, core);
    node_ptr hidden[] = {atom("a"), find(TRUE)};
    int index = NodeWalker_add_node_transformation(core, hide_atom, hidden);
    // Sub-nodes are transformed too.
    EXPECT_EQ("(TRUE & b)", wff(find(AND, atom("a"), atom("b"))));
    // The step works on the local array above, so it is removed before that array goes out of
    // scope, using the index that adding it returned.
    NodeWalker_remove_node_transformation(core, index);
    EXPECT_EQ("(a & b)", wff(find(AND, atom("a"), atom("b"))));
}

} // namespace

namespace {

// The log of the walker framework and the node table, at the verbosity that shows it.
class NodeLogTest : public NodePkgEnv {
public:
    // The base set-up comes first because it provides the environment. Replacing the logger
    // returns the previous one, which is kept for the tear-down.
    void SetUp() override {
        NodePkgEnv::SetUp();
        log_file = std::tmpfile();
        saved_logger =
            (Logger_ptr)BrannocEnv_set_or_replace_value(env, ENV_LOGGER, Logger_create(log_file));
    }
    void TearDown() override {
        // The original logger goes back before the environment is torn down, and the temporary one
        // that this call returns is destroyed.
        Logger_destroy((Logger_ptr)BrannocEnv_set_or_replace_value(env, ENV_LOGGER, saved_logger));
        NodePkgEnv::TearDown();
    }
    // Returns all text logged so far. The flush and rewind are needed because the same file handle
    // was used for writing.
    std::string logged() {
        std::fflush(log_file);
        std::rewind(log_file);
        std::string text;
        for (int c = std::fgetc(log_file); c != EOF; c = std::fgetc(log_file)) {
            text += (char)c;
        }
        return text;
    }
    FILE* log_file = nullptr;
    Logger_ptr saved_logger = nullptr;
};

TEST_F(NodeLogTest, WalkerCreationAndRegistrationAreLogged) {
    // The level has to be raised before the walkers are created, since creation itself writes a
    // line.
    set_verbose_level(opts, 9);
    MasterNodeWalker_ptr master = MasterNodeWalker_create(env);
    MasterNodeWalker_register_walker(master, NodeWalker_create(env, "w", 100, 156, true));
    MasterNodeWalker_register_walker(master, NodeWalker_create(env, "p", 1000, 62, false));
    EXPECT_EQ("Created walker 'w' to handle nodes from 100 to 255 (and NULL nodes)\n"
              "MasterNodeWalker: registering walker 'w'... ok\n"
              "Created walker 'p' to handle nodes from 1000 to 1061\n"
              "MasterNodeWalker: registering walker 'p'... ok\n",
              logged());
    MasterNodeWalker_destroy(master);
}

TEST_F(NodeLogTest, QuietBelowTheLevels) {
    set_verbose_level(opts, 3);
    MasterNodeWalker_ptr master = MasterNodeWalker_create(env);
    MasterNodeWalker_register_walker(master, NodeWalker_create(env, "w", 100, 156, true));
    EXPECT_EQ("", logged());
    MasterNodeWalker_destroy(master);
}

// Each k gives a different NUMBER node, so the loop adds 41785 entries (the bound is inclusive).
// The log must show exactly one growth of the table.
TEST_F(NodeLogTest, TableGrowthIsLogged) {
    set_verbose_level(opts, 4);
    for (int k = 0; k <= 41784; ++k) {
        find(NUMBER, NODE_FROM_INT(k));
    }
    EXPECT_EQ("Node: Reallocating buckets... Done. Size is now 98317\n", logged());
}

} // namespace
