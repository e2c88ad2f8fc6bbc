/*
 * Tests the start and stop of the node package, which puts the node manager, the printers and the
 * normalizer into the environment under fixed keys and takes them out again. One fixture enters
 * its own printer before the start, to show that a printer already present is kept. The last test
 * calls the package through the runtime's table of entry points and compares the results with
 * direct calls.
 */
#include "core/node/printers/master_printer.h"
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

namespace {

// An environment that holds a wff printer of its own before the node package starts.
class NodePkgWithPrinterTest : public LibraryEnv {
protected:
    void start_nodes() override {
        own_printer = MasterPrinter_create(env);
        // The printer has to be in the environment before node_pkg_init runs, since the start
        // fills only the keys that are still empty.
        BrannocEnv_set_value(env, ENV_WFF_PRINTER, own_printer);
        node_pkg_init(env);
    }
    void stop_nodes() override { node_pkg_quit(env); }

public:
    MasterPrinter_ptr own_printer = nullptr;
};

TEST_F(NodePkgWithPrinterTest, StartUpKeepsPresentPrintersAndMakesTheOthers) {
    EXPECT_EQ(own_printer, BrannocEnv_get_value(env, ENV_WFF_PRINTER));
    for (const char* key : {ENV_WFFPRINT_PRINTER, ENV_SEXP_PRINTER, ENV_NODE_NORMALIZER}) {
        EXPECT_NE(nullptr, BrannocEnv_get_value(env, key)) << key;
    }
    EXPECT_NE(nullptr, BrannocEnv_get_value(env, ENV_NODE_MGR));
    // The kept printer has no walkers: it prints nothing.
    char* text = sprint_node(own_printer, atom("a"));
    EXPECT_STREQ("", text);
    // The text from sprint_node belongs to the caller and is released with MMfree.
    MMfree(text);
}

using NodePkgTest = NodePkgEnv;

TEST_F(NodePkgTest, ShutDownRemovesEveryKey) {
    node_pkg_quit(env);
    for (const char* key : {ENV_WFF_PRINTER, ENV_WFFPRINT_PRINTER, ENV_SEXP_PRINTER,
                            ENV_NODE_NORMALIZER, ENV_NODE_MGR}) {
        EXPECT_FALSE(BrannocEnv_has_value(env, key)) << key;
    }
    node_pkg_init(env);
    // The stop removed the old manager, so the fixture's pointer must be fetched anew before find
    // and atom use it.
    nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    EXPECT_EQ("(a & b)", wff(find(AND, atom("a"), atom("b"))));
}

TEST_F(NodePkgTest, EntryPointsOfTheRuntimeReachTheNodePackage) {
    NodePkgEntryPoints& entry_points = EntryPoints_node_pkg();
    node_ptr n = entry_points.NodeMgr_find_node(nodes, AND, atom("a"), atom("b"));
    EXPECT_EQ(find(AND, atom("a"), atom("b")), n);
    EXPECT_EQ(AND, entry_points.node_get_type(n));
    EXPECT_EQ(atom("a"), entry_points.car(n));
    EXPECT_EQ(atom("b"), entry_points.cdr(n));
    char* text = entry_points.sprint_node(printer(ENV_WFF_PRINTER), n);
    EXPECT_STREQ("(a & b)", text);
    MMfree(text);
    // The error manager prints nodes through them.
    std::string output = error_output([&] {
        // The %N in the format prints the node with the printer passed along, here as infix text.
        StreamMgr_nprint_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                               printer(ENV_WFF_PRINTER), "%N;", n);
    });
    EXPECT_EQ("(a & b);", output);
}

} // namespace
