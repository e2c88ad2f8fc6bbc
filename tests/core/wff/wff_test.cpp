/*
 * Checks the helpers that build and transform formulas: the constructors, conversion to negation
 * normal form, temporal depth and the test for propositional formulas, together with setting up
 * and quitting the package. The fixture prepares three boolean names, and expected formulas are
 * compared as node pointers, which relies on shared nodes. The operations have an order: the depth
 * function refuses IMPLIES and XOR, so a formula containing them has to go through Wff2Nnf first.
 * The conversion keeps its results in a table in the environment, which quitting the package
 * empties.
 */
#include "core/wff/wff.h"

#include "quarl/st.h"
#include "tests/core/wff/expr_env.h"

namespace {

class WffTest : public ExprEnv {
protected:
    node_ptr nnf(node_ptr formula) { return Wff2Nnf(env, formula); }
    node_ptr p = nullptr;
    node_ptr q = nullptr;
    node_ptr r = nullptr;
    void SetUp() override {
        ExprEnv::SetUp();
        // Boolean variables are DOT names once flattened.
        p = find(DOT, nullptr, atom("p"));
        q = find(DOT, nullptr, atom("q"));
        r = find(DOT, nullptr, atom("r"));
    }
    node_ptr neg(node_ptr a) { return op(NOT, a); }
};

TEST_F(WffTest, PackageStoresAndRemovesItsInstances) {
    EXPECT_TRUE(BrannocEnv_has_value(env, ENV_EXPR_MANAGER));
    EXPECT_TRUE(BrannocEnv_has_value(env, ENV_MASTER_LOGIC_RECOGNIZER));
    // Converts one formula first so that the table of results has something to lose; otherwise the
    // count of 0 after quitting would prove nothing.
    nnf(op(NOT, p));
    wff_pkg_quit(env);
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_EXPR_MANAGER));
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_MASTER_LOGIC_RECOGNIZER));
    // The table can still be fetched after quitting; its entries are gone, not the table.
    EXPECT_EQ(BrannocEnv_get_handled_hash_ptr(env, "ewnh")->entry_count, 0);
    // Puts the manager and the recognizer back into the environment, so the test leaves it as it
    // was found.
    wff_pkg_init(env);
}

TEST_F(WffTest, Constructors) {
    EXPECT_EQ(Wff_make_truth(nodes), tt);
    EXPECT_EQ(Wff_make_falsity(nodes), ff);
    // AND and OR fold when one operand is the constant TRUE or FALSE, on either side. Two equal
    // operands are kept, as AND of p with p shows further down.
    EXPECT_EQ(Wff_make_and(nodes, p, ff), ff);
    EXPECT_EQ(Wff_make_and(nodes, ff, p), ff);
    EXPECT_EQ(Wff_make_and(nodes, tt, p), p);
    EXPECT_EQ(Wff_make_and(nodes, p, tt), p);
    EXPECT_EQ(Wff_make_and(nodes, p, p), op(AND, p, p));
    EXPECT_EQ(Wff_make_or(nodes, p, tt), tt);
    EXPECT_EQ(Wff_make_or(nodes, tt, p), tt);
    EXPECT_EQ(Wff_make_or(nodes, ff, p), p);
    EXPECT_EQ(Wff_make_or(nodes, p, ff), p);
    EXPECT_EQ(Wff_make_or(nodes, p, q), op(OR, p, q));
    // Only the shared TRUE and FALSE nodes are absorbed.
    node_ptr unshared_true = NodeMgr_new_node(nodes, TRUE, nullptr, nullptr);
    EXPECT_EQ(Wff_make_and(nodes, unshared_true, p), op(AND, unshared_true, p));
    EXPECT_EQ(Wff_make_not(nodes, p), op(NOT, p));
    EXPECT_EQ(Wff_make_implies(nodes, p, q), op(IMPLIES, p, q));
    EXPECT_EQ(Wff_make_iff(nodes, p, q), op(IFF, p, q));
    // NEXT and X are different node types: the first speaks of next values in an expression, the
    // second is the LTL operator.
    EXPECT_EQ(Wff_make_next(nodes, p), op(NEXT, p));
    EXPECT_EQ(Wff_make_opnext(nodes, p), op(X, p));
    EXPECT_EQ(Wff_make_opprec(nodes, p), op(Y, p));
    EXPECT_EQ(Wff_make_opnotprecnot(nodes, p), op(Z, p));
    // Wraps X around p three times; a count of 0 hands back p itself.
    EXPECT_EQ(Wff_make_opnext_times(nodes, p, 3), op(X, op(X, op(X, p))));
    EXPECT_EQ(Wff_make_opnext_times(nodes, p, 0), p);
    EXPECT_EQ(Wff_make_globally(nodes, p), op(G, p));
    EXPECT_EQ(Wff_make_eventually(nodes, p), op(F, p));
    EXPECT_EQ(Wff_make_historically(nodes, p), op(H, p));
    EXPECT_EQ(Wff_make_once(nodes, p), op(O, p));
    EXPECT_EQ(Wff_make_until(nodes, p, q), op(U, p, q));
    EXPECT_EQ(Wff_make_since(nodes, p, q), op(S, p, q));
    EXPECT_EQ(Wff_make_releases(nodes, p, q), op(V, p, q));
    EXPECT_EQ(Wff_make_triggered(nodes, p, q), op(T, p, q));
}

TEST_F(WffTest, NegationNormalForm) {
    // The relation is treated as one unit: a negation stays in front of it and its operands are
    // not converted. That is why the atom a is allowed here, though a bare atom is refused in
    // NormalFormRefusesLeavesAndModulo.
    node_ptr eq = op(EQUAL, atom("a"), num(1));
    struct Case {
        const char* name;
        node_ptr formula;
        node_ptr expected;
    };
    // Negations move inwards by swapping each operator with its dual: AND with OR, G with F, U
    // with V, S with T, H with O and Y with Z, while X and NEXT are their own duals. IFF becomes
    // two implications: with p true and q false, (!p | q) & (p | !q) is false & true, so false. A
    // negated case keeps its choice and negates its branches: (!p | !q) & (p | !r) gives !q when p
    // holds and !r otherwise. Constants fold on the way, so p -> FALSE is just !p.
    const Case cases[] = {
        {"atom", p, p},
        {"relation negated", neg(eq), neg(eq)},
        {"true negated", neg(tt), ff},
        {"false negated", neg(ff), tt},
        {"double negation", neg(neg(p)), p},
        {"not and", neg(op(AND, p, q)), op(OR, neg(p), neg(q))},
        {"not or", neg(op(OR, p, q)), op(AND, neg(p), neg(q))},
        {"implies", op(IMPLIES, p, q), op(OR, neg(p), q)},
        {"implies false", op(IMPLIES, p, ff), neg(p)},
        {"not implies", neg(op(IMPLIES, p, q)), op(AND, p, neg(q))},
        {"iff", op(IFF, p, q), op(AND, op(OR, neg(p), q), op(OR, p, neg(q)))},
        {"not iff", neg(op(IFF, p, q)), op(OR, op(AND, p, neg(q)), op(AND, neg(p), q))},
        {"xnor", op(XNOR, p, q), op(AND, op(OR, neg(p), q), op(OR, p, neg(q)))},
        {"xor", op(XOR, p, q), op(OR, op(AND, p, neg(q)), op(AND, neg(p), q))},
        {"not xor", neg(op(XOR, p, q)), op(AND, op(OR, p, neg(q)), op(OR, neg(p), q))},
        {"not G", neg(op(G, p)), op(F, neg(p))},
        {"not F", neg(op(F, p)), op(G, neg(p))},
        {"not X", neg(op(X, p)), op(X, neg(p))},
        {"not next", neg(op(NEXT, p)), op(NEXT, neg(p))},
        {"not Y", neg(op(Y, p)), op(Z, neg(p))},
        {"not Z", neg(op(Z, p)), op(Y, neg(p))},
        {"not H", neg(op(H, p)), op(O, neg(p))},
        {"not O", neg(op(O, p)), op(H, neg(p))},
        {"not U", neg(op(U, p, q)), op(V, neg(p), neg(q))},
        {"not V", neg(op(V, p, q)), op(U, neg(p), neg(q))},
        {"not S", neg(op(S, p, q)), op(T, neg(p), neg(q))},
        {"not T", neg(op(T, p, q)), op(S, neg(p), neg(q))},
        {"positive U", op(U, neg(neg(p)), q), op(U, p, q)},
        {"case true first", op(CASE, op(COLON, tt, neg(neg(p))), q), p},
        {"case false first", op(CASE, op(COLON, ff, p), neg(q)), neg(q)},
        {"case", op(CASE, op(COLON, p, q), r), op(OR, op(AND, p, q), op(AND, neg(p), r))},
        {"not case", neg(op(IFTHENELSE, op(COLON, p, q), r)),
         op(AND, op(OR, neg(p), neg(q)), op(OR, p, neg(r)))},
    };
    for (const Case& c : cases) {
        node_ptr got = nnf(c.formula);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << text(got);
    }
    // Null is passed through rather than reported as an unexpected leaf.
    EXPECT_EQ(Wff2Nnf(env, nullptr), nullptr);
    // Memoised: converting again gives the same node.
    EXPECT_EQ(nnf(neg(op(U, p, q))), nnf(neg(op(U, p, q))));
}

TEST_F(WffTest, UncoveredCaseEndWarnsAndCountsAsTrue) {
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    // A FAILURE node as the default marks a CASE whose conditions may leave a gap; the 7 given
    // here is the line named in the warning.
    node_ptr failure = ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                             FAILURE_CASE_NOT_EXHAUSTIVE, 7);
    node_ptr formula = op(CASE, op(COLON, p, q), failure);
    // The missing default counts as TRUE: (p & q) | (!p & TRUE), where the second part folds to
    // !p.
    EXPECT_EQ(nnf(formula), op(OR, op(AND, p, q), neg(p)));
    EXPECT_NE(errors_text().find("Warning: at line 7 CASE expression might contain not exhaustive"),
              std::string::npos);
    // Other kinds of failure are not tolerated: the run ends with the text stored in the node.
    node_ptr unspecified = ErrorMgr_failure_make(errors, "odd", FAILURE_UNSPECIFIED, 7);
    EXPECT_LIBRARY_EXIT(*this, nnf(op(CASE, op(COLON, p, q), unspecified)), 1, "odd");
}

TEST_F(WffTest, NormalFormRefusesLeavesAndModulo) {
    // The messages contain the numeric node type, so renumbering the token types means changing
    // these patterns too.
    EXPECT_LIBRARY_EXIT(*this, nnf(op(AND, p, atom("a"))), 1,
                        "w2w_wff_mk_nnf: unexpected leaf 160");
    EXPECT_LIBRARY_EXIT(*this, nnf(num(3)), 1, "w2w_wff_mk_nnf: unexpected leaf 161");
    EXPECT_LIBRARY_EXIT(*this, nnf(op(MOD, p, q)), 1, "w2w_wff_mk_nnf: unexpected mod operator");
    EXPECT_LIBRARY_EXIT(*this, nnf(op(AG, p)), 1, "w2w_wff_mk_nnf: unexpected TOKEN 175");
}

TEST_F(WffTest, TemporalDepth) {
    // The depth is the greatest number of temporal operators on one path. X p has 1, U over q and
    // F r has 1 + max(0, 1) = 2, and the AND takes the larger without adding to it.
    EXPECT_EQ(Wff_get_depth(env, op(AND, op(X, p), op(U, q, op(F, r)))), 2);
    EXPECT_EQ(Wff_get_depth(env, op(G, op(F, p))), 2);
    EXPECT_EQ(Wff_get_depth(env, p), 0);
    // Past operators count like future ones, and NOT adds nothing.
    EXPECT_EQ(Wff_get_depth(env, op(NOT, op(X, op(Y, p)))), 2);
    EXPECT_EQ(Wff_get_depth(env, op(X, op(OR, op(X, p), q))), 2);
    EXPECT_EQ(Wff_get_depth(env, op(V, p, q)), 1);
    // These operators must have been removed by the normal form before the depth is asked for;
    // they end the run instead of getting a guessed value.
    EXPECT_LIBRARY_EXIT(*this, Wff_get_depth(env, op(IMPLIES, p, q)), 1,
                        "implies should have been nnf-ef away!");
    EXPECT_LIBRARY_EXIT(*this, Wff_get_depth(env, atom("a")), 1, "Unexpected leaf, node type 160");
    EXPECT_LIBRARY_EXIT(*this, Wff_get_depth(env, op(EX, p)), 1,
                        "Unexpected CTL operator, node type 170");
    EXPECT_LIBRARY_EXIT(*this, Wff_get_depth(env, op(XOR, p, q)), 1,
                        "Unexpected node, node type 166");
}

TEST_F(WffTest, PropositionalTest) {
    node_ptr a = atom("a");
    node_ptr b = atom("b");
    node_ptr w = atom("w");
    // Types are declared per expression, and the compound ones below need a declaration of their
    // own: declaring a and b does not cover formulas built from them.
    declare(a, expr_test::TYPE_BOOLEAN);
    declare(b, expr_test::TYPE_BOOLEAN);
    declare(w, expr_test::TYPE_UNSIGNED_WORD, 4);
    node_ptr with_next = op(AND, a, op(NEXT, b));
    declare(with_next, expr_test::TYPE_BOOLEAN);
    EXPECT_TRUE(Wff_is_propositional(st, a, nullptr, false));
    EXPECT_FALSE(Wff_is_propositional(st, w, nullptr, false));
    // The last argument decides whether NEXT is admitted; the same boolean expression is refused
    // without it.
    EXPECT_TRUE(Wff_is_propositional(st, with_next, nullptr, true));
    EXPECT_FALSE(Wff_is_propositional(st, with_next, nullptr, false));
    node_ptr ltl = op(G, a);
    declare(ltl, expr_test::TYPE_BOOLEAN);
    // A boolean type is not enough: G makes the formula temporal, and admitting NEXT does not
    // change that.
    EXPECT_FALSE(Wff_is_propositional(st, ltl, nullptr, true));
    // Not yet checked: the type is computed now.
    node_ptr unchecked = op(OR, a, b);
    // Both operands are boolean, but the OR has no declared type, so the answer is false.
    EXPECT_FALSE(Wff_is_propositional(st, unchecked, nullptr, false));
}

} // namespace
