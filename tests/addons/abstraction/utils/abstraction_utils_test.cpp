/*
 * Tests the abstraction helpers that rewrite expressions, collect variables, build an FSM from two
 * BDDs and manage classes of layers. Expressions are made of shared nodes, so many results are
 * compared by pointer, and trees from the parser are compared by their printed text. Tests that
 * need a BDD or boolean encoding declare their variables first and then call commit() or mirror().
 * Sets, lists and BDDs handed out by the helpers are released by the test that received them.
 */
#include "tests/addons/abstraction/utils/two_envs.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/bdd/FairnessList.h"
#include "core/trans/bdd/BddTrans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AbstractionUtils = TwoEnvs;

TEST_F(AbstractionUtils, NextStateShiftReachesOnlyVariables) {
    state_var("a", boolean());
    state_var("b", boolean());
    state_var("w", word(3));
    define("d", "", "a | b");
    EXPECT_EQ(find(TRUE), abstraction_make_next(env, find(TRUE)));
    // The define comes back as the same node: it is neither wrapped in NEXT nor expanded, although
    // its body mentions state variables. Callers that want the shift to reach the body must expand
    // defines first.
    EXPECT_EQ(qname("d"), abstraction_make_next(env, qname("d")));
    EXPECT_EQ(shown(flat("next(a) & next(b)")), shown(abstraction_make_next(env, flat("a & b"))));
    EXPECT_EQ(shown(flat("next(w) = 0ud3_2")),
              shown(abstraction_make_next(env, flat("w = 0ud3_2"))));
    node_ptr bit = find(BIT, qname("w"), NODE_FROM_INT(1));
    EXPECT_EQ(bit, abstraction_make_next(env, bit)); // a bit is no declared variable
}

TEST_F(AbstractionUtils, SmallinitRemovalStripsOnlyTheOuterWrapper) {
    state_var("a", boolean());
    // Two wrappers are nested around a, so it can be seen how many are removed at one place.
    node_ptr inner = find(SMALLINIT, qname("a"));
    node_ptr outer = find(SMALLINIT, inner);
    // One wrapper is removed where it is met, and the search does not go on inside it: the doubly
    // wrapped a becomes the singly wrapped one, not a itself.
    EXPECT_EQ(find(AND, inner, qname("a")),
              abstraction_remove_smallinit(env, find(AND, outer, qname("a"))));
    // With a single wrapper the variable itself is left, and the number beside it is unchanged.
    EXPECT_EQ(find(OR, qname("a"), num(1)),
              abstraction_remove_smallinit(env, find(OR, inner, num(1))));
}

// A case ending in FAILURE keeps its terminator: the failure's children are no expressions.
TEST_F(AbstractionUtils, CaseTerminatorsAreLeftAlone) {
    state_var("a", boolean());
    node_ptr failure = ErrorMgr_failure_make(errors, "case conditions are not exhaustive", 0, 3);
    // The wrapper sits in the condition of the case, so the rewrite has to enter the branch and
    // still return the failure as the identical node.
    node_ptr wrapped = find(CASE, find(COLON, find(SMALLINIT, qname("a")), qname("a")), failure);
    EXPECT_EQ(find(CASE, find(COLON, qname("a"), qname("a")), failure),
              abstraction_remove_smallinit(env, wrapped));
    node_ptr plain = find(CASE, find(COLON, qname("a"), find(TRUE)), failure);
    node_ptr next_a = abstraction_make_next(env, qname("a"));
    EXPECT_EQ(find(CASE, find(COLON, next_a, find(TRUE)), failure),
              abstraction_make_next(env, plain));
    // The conjunction puts the failure where an ordinary operand would be. Collecting must pass
    // over it and still find a, hence a cardinality of 1.
    Set_t vars = abstraction_get_vars_of_expr(env, find(AND, failure, qname("a")));
    EXPECT_EQ(1, Set_GiveCardinality(vars));
    Set_ReleaseSet(vars);
}

TEST_F(AbstractionUtils, FreshSymbolsAreResolvedNames) {
    // The prefix and the decimal index are joined without a separator, so "p_" and 0 give p_0. The
    // result equals a qualified name, not a bare atom, and can be used directly as a symbol.
    EXPECT_EQ(qname("p_0"), abstraction_make_fresh_indexed_symbol(st, "p_", 0));
    EXPECT_EQ(qname("a_12"), abstraction_make_fresh_indexed_symbol(st, "a_", 12));
    EXPECT_EQ(qname("x"), abstraction_make_fresh_symbol(st, "x"));
}

TEST_F(AbstractionUtils, VariablesOfExpressions) {
    state_var("x", integer());
    state_var("y", integer());
    state_var("w", word(4));
    define("d", "", "x + 1");
    node_ptr failure = ErrorMgr_failure_make(errors, "no case", 0, 1);
    node_ptr bit = find(BIT, qname("w"), NODE_FROM_INT(2));
    // A variable under NEXT is collected as the whole NEXT node, so the current and next versions
    // of x are distinct entries.
    node_ptr next_x = find(NEXT, qname("x"));
    struct Row {
        node_ptr expr;
        std::vector<node_ptr> vars;
    };
    std::vector<Row> rows = {
        {find(EQUAL, next_x, qname("y")), {next_x, qname("y")}},
        {find(EQUAL, atom("x"), num(1)), {}}, // an atom that is no declared variable
        {find(CASE, find(COLON, find(GT, qname("x"), num(1)), qname("y")), failure),
         {qname("x"), qname("y")}},
        {find(PLUS, bit, find(TRUE)), {bit}},
        {find(PLUS, num(3), uword(2, 4)), {}},
    };
    for (const Row& row : rows) {
        Set_t vars = abstraction_get_vars_of_expr(env, row.expr);
        std::vector<node_ptr> found;
        for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            // Members are read in the set's own order and compared as a vector, so the test also
            // fixes the order: variables appear as they are met from left to right.
            found.push_back((node_ptr)Set_GetMember(vars, it));
        }
        Set_ReleaseSet(vars);
        EXPECT_EQ(row.vars, found) << shown(row.expr);
    }
}

TEST_F(AbstractionUtils, VariablesOfAnEncodingInputStateFrozen) {
    state_var("b", boolean());
    frozen_var("f", boolean());
    input_var("u", boolean());
    state_var("c", boolean());
    commit();
    // The variables are declared in a mixed order (b, f, u, c) and come back grouped by kind, with
    // the input first and the frozen one last. The order of the two state variables between them
    // is not checked.
    NodeList_ptr names = abstraction_get_vars_of_bddenc(bdd_enc);
    std::vector<std::string> shown_names;
    for (ListIter_ptr it = NodeList_get_first_iter(names); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        shown_names.push_back(shown(NodeList_get_elem_at(names, it)));
    }
    NodeList_destroy(names);
    // This must be an ASSERT, because the lines below index the vector and would read past its end
    // if it were shorter.
    ASSERT_EQ(4u, shown_names.size());
    EXPECT_EQ("u", shown_names[0]);
    EXPECT_EQ("f", shown_names[3]);
}

// The FSM's initial states and images are those of the two BDDs it was made from.
TEST_F(AbstractionUtils, BddFsmFromTwoBdds) {
    state_var("b", boolean());
    state_var("c", boolean());
    mirror();
    // The only initial state has b = 1 and c = 0. One step gives next(b) = !b = 0 and next(c) = b
    // = 1, so the expected image is !b & c.
    bdd_ptr init = BddEnc_expr_to_bdd(bdd_enc, flat("b & !c"), nullptr);
    bdd_ptr trans = BddEnc_expr_to_bdd(bdd_enc, flat("next(b) = !b & next(c) = b"), nullptr);
    // Both fairness lists are empty. They are handed over and not released here, whereas init and
    // trans still belong to the test and are freed below.
    BddFsm_ptr fsm = abstraction_bddfsm_from_bdd(env, init, trans, JusticeList_create(dd),
                                                 CompassionList_create(dd));
    bdd_ptr got = BddFsm_get_init(fsm);
    // BDDs are canonical within one manager, so comparing pointers compares the functions. The
    // getter returns a reference of its own, which is why it is freed apart from init.
    EXPECT_EQ(init, got);
    bdd_ptr image = BddFsm_get_forward_image(fsm, init);
    bdd_ptr expected = BddEnc_expr_to_bdd(bdd_enc, flat("!b & c"), nullptr);
    EXPECT_EQ(expected, image);
    bdd_free(dd, expected);
    bdd_free(dd, image);
    bdd_free(dd, got);
    bdd_free(dd, init);
    bdd_free(dd, trans);
    BddFsm_destroy(fsm);
}

TEST_F(AbstractionUtils, LayerClasses) {
    state_var("b", boolean());
    SymbLayer_ptr second = SymbTable_create_layer(st, "second", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(second, qname("w"), word(2));
    SymbLayer_ptr third = SymbTable_create_layer(st, "third", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(third, qname("z"), boolean());
    SymbTable_layer_add_to_class(st, "second", "Src");
    SymbTable_layer_add_to_class(st, "third", "Src");
    mirror();
    // Committing the class to the boolean encoding creates a boolean layer for its members. That
    // layer's name is asked of the encoding and not spelled out here.
    abstraction_commit_layer_class(st, "Src", BASE_ENC(bool_enc));
    const char* bool_second = BoolEnc_scalar_layer_to_bool_layer(bool_enc, "second");
    EXPECT_TRUE(SymbTable_has_layer(st, bool_second));

    abstraction_add_layers_of_class_to_class(st, "Src", "Dst");
    // Names are listed in the order in which the layers joined the source class.
    EXPECT_EQ((std::vector<std::string>{"second", "third"}),
              abstraction_class_layer_names(st, "Dst"));
    // Boolean layers are added and removed by separate calls. The scalar layers in the target
    // class are not affected, so each kind has to be removed by its own function.
    abstraction_add_bool_layers_of_class_to_class(st, "Src", "Dst");
    EXPECT_TRUE(SymbTable_is_layer_in_class(st, bool_second, "Dst"));
    abstraction_remove_bool_layers_of_class_from_class(st, "Src", "Dst");
    EXPECT_FALSE(SymbTable_is_layer_in_class(st, bool_second, "Dst"));
    abstraction_remove_layers_of_class_from_class(st, "Src", "Dst");
    EXPECT_TRUE(abstraction_class_layer_names(st, "Dst").empty());

    // Undoes the commit. The boolean layer disappears from the symbol table itself, not just from
    // a class.
    abstraction_remove_layer_class(st, "Src", BASE_ENC(bool_enc));
    EXPECT_FALSE(SymbTable_has_layer(st, bool_second));
    // An empty or missing class changes nothing.
    SymbTable_create_layer_class(st, "Empty");
    abstraction_commit_layer_class(st, "Empty", BASE_ENC(bool_enc));
    abstraction_add_layers_of_class_to_class(st, "Empty", "Dst");
    // A class that does not exist is treated like an empty one, so callers need not test for it
    // first.
    abstraction_remove_layers_of_class_from_class(st, "Missing", "Dst");
    EXPECT_TRUE(abstraction_class_layer_names(st, "Dst").empty());
}

} // namespace
