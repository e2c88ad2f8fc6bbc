// The compile package: build flags, start and stop, temporal rewrites, names.

#include "core/compile/cmp_struct.h"
#include "core/compile/compile_pkg.h"
#include "core/compile/compile_util.h"
#include "core/utils/node_list.h"
#include "core/wff/expr_mgr.h"
#include "tests/core/compile/compile_env.h"

#include <vector>

namespace {

class CompileTest : public CompileEnv {
protected:
    // The names need the node manager, so they are made after the base class has started the
    // library.
    void SetUp() override {
        CompileEnv::SetUp();
        p = name("p");
        q = name("q");
    }

public:
    node_ptr p = nullptr;
    node_ptr q = nullptr;
    node_ptr op(int type, node_ptr left, node_ptr right = nullptr) {
        return find(type, left, right);
    }
    // Operators with bounds carry this node as their right child; without bounds that child is
    // null.
    node_ptr range(int low, int high) { return find(TWODOTS, num(low), num(high)); }
};

TEST_F(CompileTest, BuildFlagsLiveBetweenStartAndStop) {
    ASSERT_NE(nullptr, cmps);
    EXPECT_EQ(0, cmp_struct_get_read_model(cmps));
    cmp_struct_set_read_model(cmps);
    cmp_struct_set_coi(cmps);
    cmp_struct_set_bmc_setup(cmps);
    EXPECT_EQ(1, cmp_struct_get_read_model(cmps));
    EXPECT_EQ(1, cmp_struct_get_coi(cmps));
    // Each flag is cleared on its own, and one that was never set, such as the hierarchy flag
    // below, stays 0.
    cmp_struct_unset_read_model(cmps);
    cmp_struct_unset_bmc_setup(cmps);
    EXPECT_EQ(0, cmp_struct_get_read_model(cmps));
    EXPECT_EQ(0, cmp_struct_get_bmc_setup(cmps));
    EXPECT_EQ(0, cmp_struct_get_flatten_hrc(cmps));
}

TEST_F(CompileTest, StopAndStartAgainGiveAFreshTable) {
    // Stopping the package has to clear its global and its entries in the environment, or a later
    // lookup would return freed objects.
    Compile_quit(env);
    EXPECT_EQ(nullptr, cmps);
    EXPECT_EQ(nullptr, BrannocEnv_get_value(env, ENV_SYMB_TABLE));
    EXPECT_FALSE(BrannocEnv_has_value(env, "symb_table_boolean_type"));
    Compile_init(env);
    EXPECT_NE(nullptr, cmps);
    // The table is fetched again because st still holds the pointer from before the stop.
    SymbTable_ptr table = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(0, SymbTable_get_symbols_num(table));
    EXPECT_EQ("boolean", type_text(SymbTablePkg_boolean_type(env)));
}

TEST_F(CompileTest, NextOfADeclaredConstantIsTheConstant) {
    SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_constant(layer, atom("red"));
    SymbLayer_declare_state_var(layer, name("v"), SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    // A constant has the same value in each state, so no NEXT node is built around it, unlike for
    // the variable v. The layer must hold the declaration, as that is what tells the two apart.
    EXPECT_EQ(atom("red"), ExprMgr_next(exprs, atom("red"), st));
    EXPECT_EQ(find(NEXT, name("v")), ExprMgr_next(exprs, name("v"), st));
}

TEST_F(CompileTest, DistributingAndAbsorbingTemporalOperators) {
    struct Row {
        node_ptr formula;
        node_ptr expected;
    };
    node_ptr r = name("r");
    // G-like operators merge over AND and F-like ones over OR, since other pairs change the
    // meaning: if p and q alternate, G (p | q) holds while G p | G q does not. Inner operators are
    // absorbed first: in AG p & AG (AG q & r) the second part becomes AG (q & r), and the two then
    // merge into AG (p & (q & r)).
    const Row rows[] = {
        {op(G, op(AND, op(G, p), q)), op(G, op(AND, p, q))},
        {op(AND, op(G, p), op(G, q)), op(G, op(AND, p, q))},
        {op(OR, op(F, p), op(F, q)), op(F, op(OR, p, q))},
        {op(OR, op(G, p), op(G, q)), op(OR, op(G, p), op(G, q))},
        {op(AND, op(F, p), op(F, q)), op(AND, op(F, p), op(F, q))},
        {op(G, op(G, p)), op(G, p)},
        {op(EF, op(EF, op(EF, p))), op(EF, p)},
        {op(G, op(F, p)), op(G, op(F, p))},
        {op(AND, op(AG, p), op(AG, op(AND, op(AG, q), r))), op(AG, op(AND, p, op(AND, q, r)))},
        {op(H, op(AND, op(H, p), op(H, q))), op(H, op(AND, p, q))},
        {op(O, op(OR, op(O, p), q)), op(O, op(OR, p, q))},
        {op(G, op(OR, op(G, p), q)), op(G, op(OR, op(G, p), q))},
        {find(CONTEXT, name("m"), op(AND, op(G, p), op(G, q))),
         find(CONTEXT, name("m"), op(G, op(AND, p, q)))},
        {op(NOT, op(AND, op(H, p), op(H, q))), op(NOT, op(H, op(AND, p, q)))},
        // Bounded operators with different bounds neither absorb nor merge.
        {op(G, op(G, p, range(3, 4)), range(1, 2)), op(G, op(G, p, range(3, 4)), range(1, 2))},
        {op(AND, op(G, p, range(1, 2)), op(G, q, range(0, 5))),
         op(AND, op(G, p, range(1, 2)), op(G, q, range(0, 5)))},
        {op(AND, op(G, p, range(1, 2)), op(G, q, range(1, 2))), op(G, op(AND, p, q), range(1, 2))},
        {p, p},
        {nullptr, nullptr},
    };
    for (const Row& row : rows) {
        // The results are shared nodes, so the shape must match as well as the meaning: p & (q &
        // r) and (p & q) & r would differ.
        EXPECT_EQ(row.expected, Compile_pop_distrib_ops(env, row.formula))
            << text(row.formula) << " gave " << text(Compile_pop_distrib_ops(env, row.formula));
    }
}

// An expanded replicator is a long chain of conjunctions of G-like properties; each merge
// builds a conjunction over operands rewritten before.
TEST_F(CompileTest, LongChainsOfMergesBecomeOneOperator) {
    node_ptr r = name("r");
    for (int type : {G, AG, H}) {
        // The chain leans to the left, and the expected operands are built with the same nesting
        // so that the pointers can match. Going through the merged operands again at each of the
        // 2,999 conjunctions would mean about 4.5 million visits.
        node_ptr chain = op(type, op(EQUAL, r, num(0)));
        node_ptr operands = op(EQUAL, r, num(0));
        for (int i = 1; i < 3000; ++i) {
            chain = op(AND, chain, op(type, op(EQUAL, r, num(i))));
            operands = op(AND, operands, op(EQUAL, r, num(i)));
        }
        EXPECT_EQ(op(type, operands), Compile_pop_distrib_ops(env, chain)) << type;
    }
    node_ptr disjunction = op(F, p);
    node_ptr disjuncts = p;
    // This loop starts at 0 because p already fills the first place.
    for (int i = 0; i < 3000; ++i) {
        disjunction = op(OR, disjunction, op(F, op(EQUAL, r, num(i))));
        disjuncts = op(OR, disjuncts, op(EQUAL, r, num(i)));
    }
    EXPECT_EQ(op(F, disjuncts), Compile_pop_distrib_ops(env, disjunction));
}

// A formula that shares its subformulas is rewritten once per subformula, not once per path:
// sixty levels of sharing have 2^60 paths.
TEST_F(CompileTest, SharedSubformulasAreRewrittenOnce) {
    node_ptr shared = op(G, p);
    node_ptr merged = p;
    node_ptr bounded = op(G, p, range(1, 2));
    // The leaf is unrolled by the function under test, so this part checks the handling of shared
    // nodes and not the unrolling.
    node_ptr unrolled = Compile_remove_ltl_bop(env, bounded);
    for (int level = 0; level < 60; ++level) {
        // Both children are the same node, so a level adds one node while it doubles the paths.
        // The expected tree keeps p & p as a conjunction; equal operands are not reduced to one.
        shared = op(AND, shared, shared);
        merged = op(AND, merged, merged);
        bounded = op(OR, bounded, bounded);
        unrolled = op(OR, unrolled, unrolled);
    }
    EXPECT_EQ(op(G, merged), Compile_pop_distrib_ops(env, shared));
    EXPECT_EQ(unrolled, Compile_remove_ltl_bop(env, bounded));
}

TEST_F(CompileTest, BoundedOperatorsBecomeStepChains) {
    // The future operators G and F unroll with X, the past operators H and O with Y.
    auto x = [this](node_ptr e) { return op(X, e); };
    auto y = [this](node_ptr e) { return op(Y, e); };
    struct Row {
        node_ptr formula;
        node_ptr expected;
    };
    // The lower bound gives the leading steps and the difference of the bounds the number of
    // nested ones: G over 2..4 takes two X, then p joined with two further steps. G and H join
    // with AND, F and O with OR. A negative lower bound adds no leading step, so F over -1..0 is p
    // | X p. Operators without bounds stay as they are.
    const Row rows[] = {
        {op(G, p, range(2, 4)), x(x(op(AND, p, x(op(AND, p, x(p))))))},
        {op(G, p, range(0, 0)), p},
        {op(F, p, range(1, 3)), x(op(OR, p, x(op(OR, p, x(p)))))},
        {op(H, p, range(1, 1)), y(p)},
        {op(O, p, range(0, 1)), op(OR, p, y(p))},
        // An empty range keeps only the lower bound's steps.
        {op(G, p, range(2, 1)), x(x(p))},
        {op(F, p, range(-1, 0)), op(OR, p, x(p))},
        {op(G, p), op(G, p)},
        {op(AND, op(G, p, range(1, 1)), find(CONTEXT, name("m"), op(F, q, range(0, 0)))),
         op(AND, x(p), find(CONTEXT, name("m"), q))},
        {op(G, op(G, p)), op(G, op(G, p))},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, Compile_remove_ltl_bop(env, row.formula))
            << text(row.formula) << " gave " << text(Compile_remove_ltl_bop(env, row.formula));
    }
}

TEST_F(CompileTest, NamesAreComparedByText) {
    // NodeMgr_new_node makes a separate cell even for equal content, so a1 and a2 are different
    // pointers with the same text. With shared nodes a pointer comparison would pass this test
    // too.
    node_ptr a1 =
        NodeMgr_new_node(nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, "a"), nullptr);
    node_ptr b1 =
        NodeMgr_new_node(nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, "b"), nullptr);
    node_ptr a2 =
        NodeMgr_new_node(nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, "a"), nullptr);
    node_ptr ab1 = NodeMgr_new_node(nodes, DOT, a1, b1);
    node_ptr ab2 = NodeMgr_new_node(nodes, DOT, a2, atom("b"));
    EXPECT_TRUE(sym_names_are_equal(env, ab1, ab2));
    EXPECT_TRUE(sym_names_are_equal(env, ab1, ab1));
    // A null name, a name of another kind and a name that differs in its last part all compare as
    // unequal without an error.
    EXPECT_FALSE(sym_names_are_equal(env, ab1, nullptr));
    EXPECT_FALSE(sym_names_are_equal(env, ab1, a1));
    EXPECT_FALSE(sym_names_are_equal(env, ab1, NodeMgr_new_node(nodes, DOT, a2, a2)));
    EXPECT_EQ(sym_intern(env, "running"), sym_intern(env, "running"));
    EXPECT_EQ(sym_intern(env, "running"),
              sym_intern_from_ustring(env, UStringMgr_find_string(strings, "running")));
    // The shared atom inside ab2 is not in this list because it belongs to the node manager.
    for (node_ptr n : {ab1, ab2, a1, b1, a2}) {
        NodeMgr_free_node(nodes, n);
    }
}

TEST_F(CompileTest, SymbolsMadeFromExpressions) {
    EXPECT_EQ(atom("a_x_b"), Compile_Util_symbol_from_expr(env, name("x"), "a_", "_b"));
    // A qualified name turns into one flat atom whose text contains the dot.
    EXPECT_EQ(atom("x.y"), Compile_Util_symbol_from_expr(env, name("y", name("x")), "", ""));
    node_ptr quoted = atom("\"q r\"");
    // For a quoted name the prefix goes inside the quotes, so the result is still one quoted
    // symbol.
    EXPECT_EQ(atom("\"pre_q r\""), Compile_Util_symbol_from_expr(env, quoted, "pre_", ""));
    EXPECT_EQ(quoted, Compile_Util_symbol_from_expr(env, quoted, "", ""));
}

TEST_F(CompileTest, VariablesSortedByAnOrder) {
    SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    for (const char* v : {"x", "y", "z"}) {
        SymbLayer_declare_state_var(layer, name(v),
                                    SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    }
    NodeList_ptr vars = NodeList_create();
    for (const char* v : {"x", "y", "z"}) {
        NodeList_append(vars, name(v));
    }
    NodeList_ptr order = NodeList_create();
    // The order uses bare atoms while the variables are qualified names, so the function has to
    // match the two forms. An unknown name is skipped, a repeated one counts at its first place,
    // and a variable that is not listed, here y, comes last.
    NodeList_append(order, atom("z"));
    NodeList_append(order, atom("nothing"));
    NodeList_append(order, atom("x"));
    NodeList_append(order, atom("z"));
    Set_t sorted = Compile_make_sorted_vars_list_from_order(st, vars, order);
    std::vector<node_ptr> members;
    // The members are copied out in iteration order, since the sequence is what the test compares
    // and not just the contents.
    for (Set_Iterator_t it = Set_GetFirstIter(sorted); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        members.push_back(Set_GetMember(sorted, it));
    }
    EXPECT_EQ((std::vector<node_ptr>{name("z"), name("x"), name("y")}), members);
    Set_ReleaseSet(sorted);
    NodeList_destroy(vars);
    NodeList_destroy(order);
}

using CompileDeathTest = CompileTest;

TEST_F(CompileDeathTest, NamesOfOtherKindsCannotBeCompared) {
    // Numbers are not names, so the comparison ends the process with status 1. That happens in a
    // child process, which leaves the library of the test itself running.
    EXPECT_LIBRARY_DEATH(*this, sym_names_are_equal(env, num(1), num(2)), 1,
                         "Invalid case 161 in sym_names_are_equal");
}

} // namespace
