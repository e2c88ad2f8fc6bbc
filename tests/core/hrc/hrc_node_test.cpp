// The hierarchy node: the record of assignment kinds, child and copy order, searches, unlink,
// cleanup, and the package's root across a reset.

#include "core/node/node_types.h"
#include "tests/core/hrc/hrc_env.h"

#include <string>
#include <vector>

namespace {

// The fixture keeps no list of the nodes that these helpers return, so a test destroys the trees
// and copies it makes.
class HrcNodeTest : public HrcEnv {
public:
    // The instance name comes first and the module name second: instance(top, "a", "A") puts an
    // instance a of module A under top. After linking, the child is reached and destroyed through
    // its parent's tree until it is unlinked.
    HrcNode_ptr instance(HrcNode_ptr parent, const char* name, const char* module) {
        HrcNode_ptr child = HrcNode_create(env);
        HrcNode_set_name(child, atom(module));
        HrcNode_set_instance_name(child, atom(name));
        HrcNode_link_nodes(parent, child);
        return child;
    }
    // The node holds just the variable and the value. Whether it counts as init, next or plain
    // depends on which HrcNode_add function receives it.
    node_ptr assign(const char* var, int value) {
        return NodeMgr_new_node(nodes, ASSIGN, atom(var), num(value));
    }
    // Which of init(), next() and plain assignments may still be declared, as "inp" letters.
    std::string allowed(HrcNode_ptr node, const char* var) {
        // Each kind has a fixed position and a refused one leaves a dash, so the result is three
        // characters long: a node with only an init for the variable gives "-n-".
        std::string result;
        result += HrcNode_can_declare_assign(node, atom(var), SMALLINIT) ? "i" : "-";
        result += HrcNode_can_declare_assign(node, atom(var), NEXT) ? "n" : "-";
        result += HrcNode_can_declare_assign(node, atom(var), INVAR) ? "p" : "-";
        return result;
    }
    // The parameter env is the fixture itself, not the library environment that the member of that
    // name holds. Names come back in the list's own order, because callers compare that order.
    static std::vector<std::string> instance_names(HrcEnv* env, HrcNode_ptr node) {
        std::vector<std::string> names;
        Slist_ptr children = HrcNode_get_child_hrc_nodes(node);
        for (Siter it = Slist_first(children); !Siter_is_end(it); it = Siter_next(it)) {
            names.push_back(env->text(HrcNode_get_instance_name(HRC_NODE(Siter_element(it)))));
        }
        return names;
    }
};

TEST_F(HrcNodeTest, AssignmentKindsDecideWhatMayStillBeDeclared) {
    struct Case {
        std::vector<int> added; // kinds, in order
        const char* allowed;
    };
    // An init or a next excludes a second one of its kind and a plain assignment, but not the
    // other of the two. A plain assignment excludes all three kinds.
    const Case cases[] = {
        {{}, "inp"},
        {{SMALLINIT}, "-n-"},
        {{NEXT}, "i--"},
        {{SMALLINIT, NEXT}, "---"},
        {{NEXT, SMALLINIT}, "---"},
        {{INVAR}, "---"},
        // Taken without asking: the node records both and refuses everything afterwards.
        {{SMALLINIT, SMALLINIT}, "---"},
    };
    for (const Case& c : cases) {
        HrcNode_ptr node = HrcNode_create(env);
        for (int kind : c.added) {
            if (kind == SMALLINIT) {
                HrcNode_add_init_assign_expr(node, assign("v", 0));
            } else if (kind == NEXT) {
                HrcNode_add_next_assign_expr(node, assign("v", 1));
            } else {
                HrcNode_add_invar_assign_expr(node, assign("v", 2));
            }
        }
        EXPECT_EQ(c.allowed, allowed(node, "v")) << c.added.size();
        // The record is kept per variable: assignments to v must not limit another name in the
        // same node.
        EXPECT_EQ("inp", allowed(node, "other"));
        HrcNode_destroy(node);
    }
}

TEST_F(HrcNodeTest, ReplacingAnAssignmentListWithdrawsItsKinds) {
    HrcNode_ptr node = HrcNode_create(env);
    HrcNode_add_init_assign_expr(node, assign("v", 0));
    HrcNode_add_init_assign_expr(node, assign("v", 1));
    int count = 0;
    for (Oiter it = HrcNode_get_init_assign_exprs_iter(node); !Oiter_is_end(it);
         it = Oiter_next(it)) {
        ++count;
    }
    EXPECT_EQ(2, count);
    HrcNode_replace_init_assign_exprs(node, Olist_create());
    HrcNode_add_init_assign_expr(node, assign("v", 0));
    HrcNode_add_next_assign_expr(node, assign("v", 1));
    EXPECT_EQ("---", allowed(node, "v"));
    // Only the init goes. The next assignment is still recorded, so init opens again while next
    // and plain stay refused.
    HrcNode_replace_init_assign_exprs(node, Olist_create());
    EXPECT_EQ("i--", allowed(node, "v"));
    HrcNode_replace_next_assign_exprs(node, Olist_create());
    EXPECT_EQ("inp", allowed(node, "v"));
    HrcNode_destroy(node);
}

// EXPECT_EXIT runs the block in a child process, so the exit does not end the test program and the
// node needs no destroy here. Both the exit code 4 and the message on the error stream have to
// match.
TEST_F(HrcNodeTest, APlainAssignmentAfterAnotherKindIsAProgrammingFault) {
    EXPECT_EXIT(
        {
            HrcNode_ptr node = HrcNode_create(env);
            HrcNode_add_init_assign_expr(node, assign("v", 0));
            HrcNode_add_invar_assign_expr(node, assign("v", 1));
        },
        ::testing::ExitedWithCode(4), "reached invalid code");
}

TEST_F(HrcNodeTest, ChildrenComeNewestFirstAndCopiesKeepTheOrder) {
    HrcNode_ptr top = HrcNode_create(env);
    HrcNode_set_name(top, atom("main"));
    HrcNode_ptr a = instance(top, "a", "A");
    instance(top, "b", "B");
    instance(top, "c", "C");
    instance(a, "d", "D");
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), instance_names(this, top));

    HrcNode_ptr copy = HrcNode_recursive_copy(top);
    // New children go to the front, so a copy that walked c, b, a and linked each in turn would
    // come out as a, b, c. The copy has to make up for that.
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), instance_names(this, copy));
    HrcNode_ptr copied_a = HrcNode_find_hrc_node_by_instance_name(copy, atom("a"));
    ASSERT_NE(nullptr, copied_a);
    EXPECT_NE(a, copied_a);
    // The copied child must point to the copied parent; a link back to top would tie the two trees
    // together.
    EXPECT_EQ(copy, HrcNode_get_parent(copied_a));
    EXPECT_EQ((std::vector<std::string>{"d"}), instance_names(this, copied_a));

    // A plain copy has the contents only.
    HrcNode_ptr flat_copy = HrcNode_copy(top);
    EXPECT_TRUE(HrcNode_is_leaf(flat_copy));
    EXPECT_EQ(atom("main"), HrcNode_get_name(flat_copy));
    HrcNode_destroy(flat_copy);
    HrcNode_destroy_recur(copy);
    HrcNode_destroy_recur(top);
}

TEST_F(HrcNodeTest, SearchesByModuleTypeAndNames) {
    HrcNode_ptr top = HrcNode_create(env);
    HrcNode_set_name(top, atom("main"));
    HrcNode_ptr x = instance(top, "x", "M");
    HrcNode_ptr y = instance(x, "y", "M");
    HrcNode_ptr z = instance(top, "z", "N");
    HrcNode_ptr w = instance(z, "w", "M");

    // Outermost instances only: y lies inside x.
    Olist_ptr found = HrcNode_find_hrc_nodes_by_mod_type(top, atom("M"));
    std::vector<HrcNode_ptr> nodes_found;
    for (Oiter it = Olist_first(found); !Oiter_is_end(it); it = Oiter_next(it)) {
        nodes_found.push_back(HRC_NODE(Oiter_element(it)));
    }
    Olist_destroy(found);
    ASSERT_EQ(2u, nodes_found.size());
    // Two different nodes, each of them x or w, can only be the pair x and w, so the check does
    // not depend on the order of the list.
    EXPECT_NE(nodes_found[0], nodes_found[1]);
    for (HrcNode_ptr n : nodes_found) {
        EXPECT_TRUE(n == x || n == w);
    }
    EXPECT_NE(nullptr, HrcNode_find_hrc_node_by_mod_type(top, atom("N")));
    EXPECT_EQ(nullptr, HrcNode_find_hrc_node_by_mod_type(top, atom("Q")));

    // The top has no instance name, so it has no flattened name either and adds nothing to the
    // names below it: y inside x is "x.y".
    EXPECT_EQ(nullptr, HrcNode_get_flattened_instance_name(top));
    EXPECT_EQ("x.y", text(HrcNode_get_flattened_instance_name(y)));
    EXPECT_EQ(top, HrcNode_get_root(w));
    EXPECT_TRUE(HrcNode_is_root(top));
    EXPECT_FALSE(HrcNode_is_root(y));

    // A variable is found in the input list when no state or frozen variable has its name.
    HrcNode_add_input_variable(top, NodeMgr_cons(nodes, atom("i"), find(BOOLEAN)));
    HrcNode_add_state_variable(top, NodeMgr_cons(nodes, atom("s"), find(BOOLEAN)));
    node_ptr cell = HrcNode_find_var_all(top, atom("i"));
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(atom("i"), car(cell));
    EXPECT_EQ(nullptr, HrcNode_find_var_all(top, atom("q")));
    EXPECT_EQ(2, HrcNode_get_vars_num(top));
    HrcNode_destroy_recur(top);
}

TEST_F(HrcNodeTest, UnlinkDetachesAndCleanupEmpties) {
    HrcNode_ptr top = HrcNode_create(env);
    HrcNode_ptr child = instance(top, "c", "C");
    HrcNode_add_actual_parameter(child, NodeMgr_cons(nodes, num(1), nullptr));
    instance(child, "d", "D");
    // Unlinking also clears what belonged to the use of the module under top: the instance name
    // and the actual parameters set above.
    HrcNode_unlink_nodes(top, child);
    EXPECT_TRUE(HrcNode_is_leaf(top));
    EXPECT_EQ(nullptr, HrcNode_get_parent(child));
    EXPECT_EQ(nullptr, HrcNode_get_instance_name(child));
    EXPECT_EQ(0, HrcNode_get_actual_parameters_length(child));
    // Still alive, with its own subtree.
    EXPECT_FALSE(HrcNode_is_leaf(child));

    HrcNode_add_state_variable(child, NodeMgr_cons(nodes, atom("s"), find(BOOLEAN)));
    HrcNode_add_define(child, NodeMgr_cons(nodes, atom("d1"), num(3)));
    HrcNode_add_init_assign_expr(child, assign("s", 0));
    HrcNode_cleanup(child);
    EXPECT_TRUE(HrcNode_is_leaf(child));
    EXPECT_EQ(0, HrcNode_get_symbols_num(child));
    // Cleanup must drop the assignment record too; with the init for s still recorded this would
    // be "-n-".
    EXPECT_EQ("inp", allowed(child, "s"));
    HrcNode_destroy(child);
    HrcNode_destroy(top);
}

TEST_F(HrcNodeTest, TheEnvironmentHoldsAnEmptyRootFromStartAndAfterAReset) {
    ASSERT_TRUE(load("MODULE m VAR v : boolean;\nMODULE main VAR a : m; b : boolean;\n"));
    ASSERT_NE(nullptr, root());
    EXPECT_FALSE(HrcNode_is_leaf(root()));
    BrannocCore_reset(env);
    refresh();
    HrcNode_ptr fresh = root();
    ASSERT_NE(nullptr, fresh);
    EXPECT_TRUE(HrcNode_is_leaf(fresh));
    EXPECT_EQ(0, HrcNode_get_symbols_num(fresh));
    EXPECT_EQ(nullptr, HrcNode_get_name(fresh));
    // Quitting twice leaves nothing to destroy the second time.
    Hrc_quit(env);
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_HRC_HIERARCHY));
    Hrc_quit(env);
    Hrc_init(env);
}

TEST_F(HrcNodeTest, AssignmentsOfTwoKindsForOneVariableAreRefusedAsBefore) {
    // The compiler's own report of a variable assigned both ways.
    const std::pair<const char*, const char*> cases[] = {
        {"MODULE main VAR x : boolean; ASSIGN init(x) := TRUE; x := FALSE;\n",
         "assigned x, line 1: assigned init(x)"},
        {"MODULE main VAR x : boolean; ASSIGN next(x) := TRUE; x := FALSE;\n",
         "assigned x, line 1: assigned next(x)"},
        {"MODULE main VAR x : boolean; ASSIGN x := FALSE; init(x) := TRUE;\n",
         "assigned x, line 1: assigned init(x)"},
        {"MODULE m VAR x : boolean; ASSIGN next(x) := x; x := TRUE;\n"
         "MODULE main VAR a : m;\n",
         "assigned a.x, line 1: assigned next(a.x)"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(read_model(c.first));
        int status = 0;
        // If flattening left by an exception, status would keep its 0. The expected 1 therefore
        // shows that the call returned normally and reported the failure itself.
        error_of([&] { status = CompileFlatten_flatten_smv(env, false, false); });
        std::string error = take_errors();
        EXPECT_EQ(1, status) << c.first;
        EXPECT_NE(std::string::npos, error.find(c.second)) << error;
        BrannocCore_reset(env);
        refresh();
    }
}

} // namespace
