/*
 * Checks the functions that build, inspect and convert PSL nodes, using trees made by hand instead
 * of parsed text. The first tests need just the library environment and look at views, type tests
 * and the position of children. The later ones run in the parser environment, where a failing call
 * can be caught and its message read back. Trees are compared by pointer throughout, so the checks
 * depend on the node manager sharing equal nodes.
 */
#include "core/parser/psl/psl_node.h"
#include "tests/core/library_env.h"
#include "tests/core/parser/parser_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using PslNodeTest = LibraryEnv;

TEST_F(PslNodeTest, ViewsAndAccessors) {
    node_ptr p = atom("p"), q = atom("q");
    // The second child is there so that the right accessor has something to return; the test
    // concerns positions, not a meaningful property.
    node_ptr always = find(PSL_OP_ALWAYS, p, q);
    PslNode_ptr psl = PslNode_convert_from_node_ptr(always);
    EXPECT_EQ(always, PslNode_convert_to_node_ptr(psl));
    EXPECT_EQ(PSL_OP_ALWAYS, psl_node_get_op(psl));
    // The same accessor also reads a core type such as AND, so callers need not know which set of
    // operators a node comes from.
    EXPECT_EQ(AND, psl_node_get_op(find(AND, p, q)));
    EXPECT_EQ(p, psl_node_get_left(psl));
    EXPECT_EQ(q, psl_node_get_right(psl));
}

TEST_F(PslNodeTest, SereAndBooleanTests) {
    EXPECT_FALSE(psl_node_is_sere(nullptr));
    EXPECT_FALSE(psl_node_is_boolean_type(nullptr));
    // The nodes have no children, so the answer has to come from the type alone. Within this span,
    // 1001 to 1005 must count as SEREs, and the neighbours 1000 and 1006 pin both ends.
    for (int op = 1000; op <= 1061; ++op) {
        EXPECT_EQ(op >= 1001 && op <= 1005, psl_node_is_sere(find(op))) << op;
        EXPECT_FALSE(psl_node_is_boolean_type(find(op)));
    }
    EXPECT_TRUE(psl_node_is_boolean_type(find(BOOLEAN)));
    EXPECT_FALSE(psl_node_is_sere(find(AND)));
}

TEST_F(PslNodeTest, IfThenElseAndReplicatorParts) {
    node_ptr c = atom("c"), t = atom("t"), e = atom("e");
    // The condition and the then part share the COLON on the left, and the else part stands alone
    // on the right. Swapping any two would make one of the accessors return the wrong atom.
    node_ptr ite = find(PSL_OP_ITE, find(COLON, c, t), e);
    EXPECT_EQ(c, psl_node_get_ite_cond(ite));
    EXPECT_EQ(t, psl_node_get_ite_then(ite));
    EXPECT_EQ(e, psl_node_get_ite_else(ite));

    node_ptr id = atom("i"), range = find(PSL_OP_RANGE, number(1), number(3)),
             values = find(BOOLEAN);
    // The identifier is the left child; the pair on the right holds the index range first and the
    // value set second.
    node_ptr replicator = find(PSL_OP_FORALL, id, find(COLON, range, values));
    EXPECT_EQ(id, psl_node_get_replicator_id(replicator));
    EXPECT_EQ(range, psl_node_get_replicator_range(replicator));
    EXPECT_EQ(values, psl_node_get_replicator_value_set(replicator));
}

} // namespace

namespace {

// The node layer in a whole library environment: failures intern their texts, reversed ranges
// print through the expression printer and every error is caught by a handler.
class PslNodeLayer : public ParserEnv {
protected:
    node_ptr find(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    node_ptr num(int value) { return psl_node_make_number(nodes, value); }
    // Adds one level of braces per call, so the nesting depth in the tests below can be counted
    // from the calls.
    node_ptr braces(node_ptr e) { return psl_node_make_sere_propositional(nodes, e); }

    // True when the action raised a library error.
    bool raises(const std::function<void()>& action) {
        ErrorMgr_new_long_jmp(errors);
        try {
            action();
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            return true;
        }
        return false;
    }

    // The values of a normalized value set, freeing its cells.
    std::vector<node_ptr> values(node_ptr replicator) {
        node_ptr list = psl_node_get_replicator_normalized_value_set(env, replicator);
        std::vector<node_ptr> result;
        for (node_ptr cell = list; cell != nullptr; cell = cdr(cell)) {
            result.push_back(car(cell));
        }
        psl_node_free_cons_list(nodes, list);
        return result;
    }

    // Passing null as the range gives a replicator without an index range, the form whose value
    // sets are enumerated below.
    node_ptr forall(node_ptr range, node_ptr value_set) {
        return find(PSL_OP_FORALL, atom("i"), find(SETIN, range, value_set));
    }
};

TEST_F(PslNodeLayer, OperatorConversion) {
    struct Case {
        PslOpConversion kind;
        int op;
        int expected;
    };
    // The conversions are not inverses of each other: token 456 gives EQUAL, yet EQUAL gives token
    // 460. The target matters too, as token 385 is PSL_OP_ALWAYS for PSL and G for the core.
    // PSL_OP_NEVER to the core yields -1 rather than an error, so a caller has to check for it.
    const Case cases[] = {
        {PSL_CONV_TOKEN_TO_PSL, 385, PSL_OP_ALWAYS},
        {PSL_CONV_TOKEN_TO_CORE, 385, G},
        {PSL_CONV_PSL_TO_CORE, PSL_OP_NEVER, -1},
        {PSL_CONV_PSL_TO_CORE, PSL_OP_RANGE, TWODOTS},
        {PSL_CONV_PSL_TO_CORE, AND, AND},
        {PSL_CONV_PSL_TO_CORE, PSL_OP_SELECT, PSL_OP_SELECT},
        {PSL_CONV_PSL_TO_TOKEN, EQUAL, 460},
        {PSL_CONV_TOKEN_TO_PSL, 456, EQUAL},
        {PSL_CONV_TOKEN_TO_PSL, 279, CONCATENATION},
        {PSL_CONV_PSL_TO_TOKEN, PSL_OP_BRACE_CONCAT, 279},
        {PSL_CONV_TOKEN_TO_PSL, 467, PSL_OP_SELECT},
        {PSL_CONV_TOKEN_TO_CORE, 467, PSL_OP_SELECT},
        {PSL_CONV_TOKEN_TO_PSL, 441, PSL_OP_DOUBLE_AMP},
        {PSL_CONV_TOKEN_TO_CORE, 449, XOR},
        {PSL_CONV_PSL_TO_PSL, PSL_OP_W, PSL_OP_W},
        {PSL_CONV_PSL_TO_TOKEN, PSL_OP_X_S, 422},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, psl_conv_op(env, c.kind, c.op)) << c.kind << " " << c.op;
    }
}

TEST_F(PslNodeLayer, OperatorConversionErrors) {
    struct Case {
        PslOpConversion kind;
        int op;
        const char* message;
    };
    // The failures differ in kind: a token with no core operator, a conversion kind outside the
    // enumeration, and operators that the chosen conversion does not support. Unlike PSL_OP_NEVER
    // above, these raise an error instead of returning -1.
    const Case cases[] = {
        {PSL_CONV_TOKEN_TO_CORE, 386, "PSL_OP_CONV: unknown token."},
        {(PslOpConversion)5, AND, "PSL_OP_CONV: invalid conversion type."},
        {PSL_CONV_PSL_TO_CORE, PSL_OP_DOUBLE_EQ, "psl_conv_op: operator type not supported"},
        {PSL_CONV_PSL_TO_TOKEN, PSL_OP_SUFFIX_DIAMOND, "psl_conv_op: operator type not supported"},
        {PSL_CONV_PSL_TO_CORE, NEXT, "psl_conv_op: operator type not supported"},
        {PSL_CONV_TOKEN_TO_PSL, 259, "psl_conv_op: operator type not supported"},
    };
    for (const Case& c : cases) {
        // Empties the error text first, so a message left by an earlier case cannot satisfy the
        // search below.
        take_error();
        EXPECT_TRUE(raises([&] { psl_conv_op(env, c.kind, c.op); })) << c.op;
        EXPECT_NE(std::string::npos, take_error().find(c.message)) << c.op;
    }
}

TEST_F(PslNodeLayer, SuffixImplicationsAndRepetitions) {
    node_ptr a = atom("a"), b = atom("b");
    // Premise and consequence are paired under a COLON, which leaves the right child free for the
    // strength mark: null for weak, NOT for strong.
    node_ptr colon = find(COLON, braces(a), braces(b));
    node_ptr weak = find(PSL_OP_SUFFIX_OVERLAP, colon, nullptr);
    node_ptr strong = find(PSL_OP_SUFFIX_NEXT, colon, find(NOT));
    node_ptr diamond = find(PSL_OP_SUFFIX_DIAMOND, colon, nullptr);
    EXPECT_TRUE(psl_node_is_suffix_implication_weak(weak));
    EXPECT_FALSE(psl_node_is_suffix_implication_strong(weak));
    EXPECT_TRUE(psl_node_is_suffix_implication_strong(strong));
    EXPECT_FALSE(psl_node_is_suffix_implication_weak(strong));
    // The diamond form has the same shape but is not classed as a suffix implication, so the type
    // decides and not the layout.
    EXPECT_FALSE(psl_node_is_suffix_implication(diamond));
    EXPECT_EQ(braces(a), psl_node_suffix_implication_get_premise(strong));
    EXPECT_EQ(braces(b), psl_node_suffix_implication_get_consequence(strong));

    // { {a} ; {b} }: a concatenation seen through one level of braces.
    node_ptr concat = braces(find(PSL_OP_SERE_CONCAT, braces(a), braces(b)));
    EXPECT_TRUE(psl_node_sere_is_concat(concat));
    EXPECT_EQ(braces(a), psl_node_sere_concat_get_left(concat));
    EXPECT_EQ(braces(b), psl_node_sere_concat_get_right(concat));
    // A second level of braces hides the concatenation: the test looks through one level and no
    // further.
    EXPECT_FALSE(psl_node_sere_is_concat(braces(concat)));
    EXPECT_FALSE(psl_node_sere_is_fusion(concat));

    // { {{a}} }[*] repeats a; a standalone [*] repeats nothing.
    node_ptr starred = psl_node_make_sere_star(nodes, braces(braces(braces(a))));
    EXPECT_TRUE(psl_node_sere_is_star(starred));
    EXPECT_EQ(a, psl_node_sere_repeated_get_expr(starred));
    EXPECT_EQ(PSL_OP_REP_STAR, psl_node_sere_repeated_get_op(starred));
    node_ptr standalone = psl_node_make_sere_star(nodes, nullptr);
    EXPECT_TRUE(psl_node_sere_is_standalone_star(standalone));
    EXPECT_EQ(nullptr, psl_node_sere_repeated_get_expr(standalone));
    // A count of zero differs from no count: `[*0]` has the number 0 as its right child, while the
    // plain star above has null and must not be taken for it.
    node_ptr counted = find(PSL_OP_SERE_REPEAT, find(PSL_OP_REP_STAR, a), num(0));
    EXPECT_TRUE(psl_node_sere_is_star_count_zero(counted));
    EXPECT_FALSE(psl_node_sere_is_star_count_zero(starred));
    node_ptr plus = find(PSL_OP_SERE_REPEAT, find(PSL_OP_REP_PLUS), nullptr);
    EXPECT_TRUE(psl_node_sere_is_standalone_plus(plus));
    EXPECT_FALSE(psl_node_sere_is_star(plus));

    // Unlike the concatenation test, the compound test must see through both added levels of
    // braces.
    node_ptr or_sere = braces(braces(psl_node_make_sere_compound(nodes, braces(a), OR, braces(b))));
    EXPECT_TRUE(psl_node_sere_is_or(or_sere));
    EXPECT_FALSE(psl_node_sere_is_2ampersand(or_sere));
    EXPECT_TRUE(psl_node_sere_is_2ampersand(psl_node_make_sere_2ampersand(nodes, a, b)));

    // ((a ; b) ; c) without its leftmost operand is b ; c.
    node_ptr c = atom("c");
    node_ptr chain = psl_node_make_sere_concat(nodes, psl_node_make_sere_concat(nodes, a, b), c);
    // The chain nests to the left, so a lies two levels down while c is the direct right child.
    // Cutting a leaves b in place of the inner pair, which gives b ; c.
    EXPECT_EQ(a, psl_node_sere_concat_get_leftmost(chain));
    EXPECT_EQ(c, psl_node_sere_concat_get_rightmost(chain));
    EXPECT_EQ(psl_node_make_sere_concat(nodes, b, c),
              psl_node_sere_concat_cut_leftmost(nodes, chain));
}

TEST_F(PslNodeLayer, IdentifiersAndContexts) {
    node_ptr a = atom("a"), b = atom("b");
    node_ptr ab = find(DOT, a, b);
    EXPECT_TRUE(psl_node_is_id_equal(ab, find(DOT, atom("a"), atom("b"))));
    // The index takes part in the comparison: the same array with indices 1 and 2 is two different
    // identifiers.
    EXPECT_FALSE(psl_node_is_id_equal(find(ARRAY, a, num(1)), find(ARRAY, a, num(2))));
    EXPECT_TRUE(psl_node_is_id_equal(find(ARRAY, ab, num(2)), find(ARRAY, ab, num(2))));
    EXPECT_FALSE(psl_node_is_id_equal(a, ab));
    // a.b[2] in the core's context form.
    EXPECT_EQ(find(ARRAY, find(DOT, find(DOT, nullptr, a), b), num(2)),
              psl_node_context_to_main_context(nodes, find(ARRAY, ab, num(2))));
    EXPECT_TRUE(psl_node_is_id(ab));
    // A null node counts as a leaf, so a recursive walk can use this test as its stopping
    // condition without a separate null check.
    EXPECT_TRUE(psl_node_is_leaf(nullptr));
    EXPECT_TRUE(psl_node_is_leaf(num(3)));
    EXPECT_FALSE(psl_node_is_leaf(ab));
}

TEST_F(PslNodeLayer, NormalizedValueSets) {
    // The order is part of the result: false comes before true.
    EXPECT_EQ((std::vector<node_ptr>{psl_node_make_false(nodes), psl_node_make_true(nodes)}),
              values(forall(nullptr, find(BOOLEAN))));
    // The grammar stores {1:3, x} reversed: x first.
    node_ptr set = psl_node_make_cons(
        nodes, atom("x"), psl_node_make_cons(nodes, find(PSL_OP_RANGE, num(1), num(3)), nullptr));
    // The stored order is kept and a range expands upwards in its place, so the values of 1:3
    // follow x as 1, 2, 3.
    EXPECT_EQ((std::vector<node_ptr>{atom("x"), num(1), num(2), num(3)}),
              values(forall(nullptr, set)));
    EXPECT_EQ(PSL_OP_FORALL, psl_node_get_op(forall(nullptr, set)));
    // A `forall` joins its instances by conjunction.
    EXPECT_EQ(AND, psl_node_get_replicator_join_op(forall(nullptr, set)));
    EXPECT_TRUE(psl_node_is_replicator(forall(nullptr, set)));

    struct Case {
        node_ptr replicator;
        const char* message;
    };
    // Covers an index range on the replicator, a range whose first bound is above its second, a
    // bound that is not a number, and values of unsupported types. The constants TRUE and FALSE
    // are refused as listed values even though the BOOLEAN set enumerates to both.
    const Case failures[] = {
        {forall(find(PSL_OP_RANGE, num(0), num(3)), find(BOOLEAN)), "Replicator range not yet"},
        {forall(nullptr, psl_node_make_cons(nodes, find(PSL_OP_RANGE, num(3), num(1)), nullptr)),
         "Range with high bound greater than low bound."},
        {forall(nullptr, psl_node_make_cons(nodes, find(PSL_OP_RANGE, atom("k"), num(1)), nullptr)),
         "must be a constant positive integer number"},
        // Values nothing enumerates are an error the caller can catch, not the end of the program.
        {forall(nullptr, psl_node_make_cons(nodes, find(TRUE),
                                            psl_node_make_cons(nodes, find(FALSE), nullptr))),
         "expression not supported"},
        {forall(nullptr, psl_node_make_cons(nodes, find(PLUS, atom("a"), num(1)), nullptr)),
         "expression not supported"},
    };
    for (const Case& c : failures) {
        take_error();
        // The values are discarded, since the call is made just to provoke the error.
        EXPECT_TRUE(raises([&] { values(c.replicator); })) << c.message;
        EXPECT_NE(std::string::npos, take_error().find(c.message)) << c.message;
    }
}

TEST_F(PslNodeLayer, PropositionalExpressions) {
    node_ptr a = atom("a"), b = atom("b");
    EXPECT_TRUE(PslNode_is_propositional(find(AND, a, find(NOT, b))));
    // A NEXT below an equality is accepted, whereas the bare NEXT further down is not, so the
    // answer depends on where the operator stands.
    EXPECT_TRUE(PslNode_is_propositional(find(EQUAL, find(NEXT, a), b)));
    // The failure node that serves as the default of the case does not stop the whole from being
    // propositional.
    EXPECT_TRUE(PslNode_is_propositional(
        psl_node_make_case(nodes, a, b, psl_node_make_failure(nodes, "no case", 1, 0))));
    EXPECT_FALSE(PslNode_is_propositional(find(NEXT, a)));
    // One temporal operand is enough to refuse the whole disjunction, so the check has to descend
    // into both sides.
    EXPECT_FALSE(PslNode_is_propositional(find(OR, a, find(PSL_OP_ALWAYS, b))));
    // Braces make a SERE even around a plain atom, so the result differs from that for the atom
    // itself.
    EXPECT_FALSE(PslNode_is_propositional(braces(a)));
    EXPECT_FALSE(PslNode_is_propositional(find(XNOR, a, b)));
}

} // namespace
