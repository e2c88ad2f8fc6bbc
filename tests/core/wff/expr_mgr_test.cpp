/*
 * Checks the expression constructors: each is called with small operands, and the node it returns
 * is compared by address with the node that should result. Many tests hand a table of such pairs
 * to check, which prints both expressions on a mismatch. Constructors fold constants and neutral
 * operands, simplify further when the symbol table supplies types or constants, and otherwise
 * build the plain operator node. Tests therefore fill the fixture's fake table before they build
 * anything, and pass a null table to show which rules depend on it. Results that cannot be
 * represented, and zero divisors, are checked through exit tests.
 */
#include "core/wff/expr_mgr.h"

#include "tests/core/wff/expr_env.h"

#include <climits>
#include <vector>

namespace {

// A case of a constructor: the node it built and the node it should have built. A table of
// rules is evaluated in order, each rule's built node before its expected one.
struct Rule {
    // Labels the rule in a failure message; it plays no part in the comparison.
    const char* name;
    node_ptr built;
    node_ptr expected;
};

class ExprMgrTest : public ExprEnv {
protected:
    // By the time this runs, the caller's braced list has already called each constructor, so one
    // that ends the process does so before the first comparison. A mismatch does not stop the
    // loop, and one run reports all the rules that differ.
    void check(const std::vector<Rule>& rules) {
        for (const Rule& rule : rules) {
            node_ptr got = rule.built;
            node_ptr want = rule.expected;
            // The operands after << are evaluated on a mismatch alone, so a passing rule costs no
            // printing.
            EXPECT_EQ(got, want) << rule.name << ": got " << text(got) << ", want " << text(want);
        }
    }
};

TEST_F(ExprMgrTest, BasicValues) {
    EXPECT_EQ(tt, find(TRUE));
    EXPECT_EQ(ff, find(FALSE));
    EXPECT_TRUE(ExprMgr_is_true(mgr, tt));
    EXPECT_TRUE(ExprMgr_is_false(mgr, ff));
    // Null is accepted and is not TRUE, although the conjunction constructors treat a null operand
    // as if it were.
    EXPECT_FALSE(ExprMgr_is_true(mgr, nullptr));
    // Any node of type TRUE counts, shared or not.
    node_ptr unshared = NodeMgr_new_node(nodes, TRUE, nullptr, nullptr);
    EXPECT_TRUE(ExprMgr_is_true(mgr, unshared));
    EXPECT_EQ(ExprMgr_get_node_manager(mgr), nodes);
    EXPECT_TRUE(ExprMgr_is_number(mgr, num(7), 7));
    EXPECT_FALSE(ExprMgr_is_number(mgr, num(7), 8));
    // The node type counts as well as the value: a 4-bit word holding 7 is not the integer 7.
    EXPECT_FALSE(ExprMgr_is_number(mgr, uword(7, 4), 7));
    node_ptr range = ExprMgr_boolean_range(mgr);
    // The range is a two-element list with FALSE at its head and TRUE after it; the order matters
    // because the nodes are compared by address.
    EXPECT_EQ(range, find(CONS, ff, find(CONS, tt)));
    EXPECT_TRUE(ExprMgr_is_boolean_range(mgr, range));
    // The untimed expression is the left child and the time is a NUMBER node on the right, which
    // the two accessors below take apart again.
    node_ptr timed = find(ATTIME, atom("x"), num(4));
    EXPECT_EQ(ExprMgr_attime_get_time(mgr, timed), 4);
    EXPECT_EQ(ExprMgr_attime_get_untimed(mgr, timed), atom("x"));
}

// Pins the folding of the connectives without any symbol table. A null operand of and/and_nil is
// neutral, and two nulls give TRUE. Folding x with itself is done for and/or, but xor and iff of x
// with itself stay as they are: on words these operators give a word, as the xnor of two words
// shows, so a boolean constant would be right for boolean operands alone, and no type is known at
// this point.
TEST_F(ExprMgrTest, BooleanConnectives) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    // The shared NOT nodes are what the complement rules meet: x with !x gives FALSE for and, xnor
    // and iff, and TRUE for or and xor. Double negation hands back x itself, not a new node.
    node_ptr nx = op(NOT, x);
    // Used for the rule that (x & y) | (x & !y) is x, which has to hold with the operands of
    // either conjunction swapped. With z in place of !y the two conjunctions are not complementary
    // and the OR is kept.
    node_ptr ny = op(NOT, y);
    // The word rules work bit by bit on 12 = 1100 and 10 = 1010: and gives 1000 = 8, or 1110 = 14,
    // xor 0110 = 6, xnor 1001 = 9, and implies, as !a | b, 0011 | 1010 = 1011 = 11. The signed 5 =
    // 0101 negates to 1010, which is -6. An unsigned and a signed word are not folded together.
    // Since implies is built as !a | b, !y -> y collapses to y and x -> !x to !x.
    check({
        {"and none none", ExprMgr_and(mgr, nullptr, nullptr), tt},
        {"and none b", ExprMgr_and(mgr, nullptr, y), y},
        {"and true b", ExprMgr_and(mgr, tt, y), y},
        {"and a none", ExprMgr_and(mgr, x, nullptr), x},
        {"and a true", ExprMgr_and(mgr, x, tt), x},
        {"and false b", ExprMgr_and(mgr, ff, y), ff},
        {"and a false", ExprMgr_and(mgr, x, ff), ff},
        {"and a a", ExprMgr_and(mgr, x, x), x},
        {"and x !x", ExprMgr_and(mgr, x, nx), ff},
        {"and !x x", ExprMgr_and(mgr, nx, x), ff},
        {"and words", ExprMgr_and(mgr, uword(12, 4), uword(10, 4)), uword(8, 4)},
        {"and mixed words", ExprMgr_and(mgr, uword(12, 4), sword(-6, 4)),
         op(AND, uword(12, 4), sword(-6, 4))},
        {"and plain", ExprMgr_and(mgr, x, y), op(AND, x, y)},
        {"and_nil none b", ExprMgr_and_nil(mgr, nullptr, y), y},
        {"and_nil a none", ExprMgr_and_nil(mgr, x, nullptr), x},
        {"and_nil none none", ExprMgr_and_nil(mgr, nullptr, nullptr), tt},
        {"not true", ExprMgr_not(mgr, tt), ff},
        {"not false", ExprMgr_not(mgr, ff), tt},
        {"not not", ExprMgr_not(mgr, nx), x},
        {"not word", ExprMgr_not(mgr, sword(5, 4)), sword(-6, 4)},
        {"not plain", ExprMgr_not(mgr, x), nx},
        {"or true b", ExprMgr_or(mgr, tt, y), tt},
        {"or a true", ExprMgr_or(mgr, x, tt), tt},
        {"or false b", ExprMgr_or(mgr, ff, y), y},
        {"or a false", ExprMgr_or(mgr, x, ff), x},
        {"or a a", ExprMgr_or(mgr, x, x), x},
        {"or x !x", ExprMgr_or(mgr, x, nx), tt},
        {"or (x&y)|(x&!y)", ExprMgr_or(mgr, op(AND, x, y), op(AND, x, ny)), x},
        {"or (x&y)|(!y&x)", ExprMgr_or(mgr, op(AND, x, y), op(AND, ny, x)), x},
        {"or (y&x)|(!y&x)", ExprMgr_or(mgr, op(AND, y, x), op(AND, ny, x)), x},
        {"or (!y&x)|(x&y)", ExprMgr_or(mgr, op(AND, ny, x), op(AND, x, y)), x},
        {"or (x&y)|(x&z) kept", ExprMgr_or(mgr, op(AND, x, y), op(AND, x, atom("z"))),
         op(OR, op(AND, x, y), op(AND, x, atom("z")))},
        {"or words", ExprMgr_or(mgr, uword(12, 4), uword(10, 4)), uword(14, 4)},
        {"or plain", ExprMgr_or(mgr, x, y), op(OR, x, y)},
        {"xor true b", ExprMgr_xor(mgr, tt, y), ny},
        {"xor a true", ExprMgr_xor(mgr, x, tt), nx},
        {"xor false b", ExprMgr_xor(mgr, ff, y), y},
        {"xor a false", ExprMgr_xor(mgr, x, ff), x},
        {"xor x !x", ExprMgr_xor(mgr, x, nx), tt},
        {"xor x x unfolded", ExprMgr_xor(mgr, x, x), op(XOR, x, x)},
        {"xor words", ExprMgr_xor(mgr, uword(12, 4), uword(10, 4)), uword(6, 4)},
        {"xnor true b", ExprMgr_xnor(mgr, tt, y), y},
        {"xnor a true", ExprMgr_xnor(mgr, x, tt), x},
        {"xnor false b", ExprMgr_xnor(mgr, ff, y), ny},
        {"xnor a false", ExprMgr_xnor(mgr, x, ff), nx},
        {"xnor x !x", ExprMgr_xnor(mgr, x, nx), ff},
        {"xnor words", ExprMgr_xnor(mgr, uword(12, 4), uword(10, 4)), uword(9, 4)},
        {"xnor plain", ExprMgr_xnor(mgr, x, y), op(XNOR, x, y)},
        {"iff x x unfolded", ExprMgr_iff(mgr, x, x), op(IFF, x, x)},
        {"iff !x x", ExprMgr_iff(mgr, nx, x), ff},
        {"implies plain", ExprMgr_implies(mgr, x, y), op(OR, nx, y)},
        {"implies true b", ExprMgr_implies(mgr, tt, y), y},
        {"implies false b", ExprMgr_implies(mgr, ff, y), tt},
        {"implies a true", ExprMgr_implies(mgr, x, tt), tt},
        {"implies a false", ExprMgr_implies(mgr, x, ff), nx},
        {"implies !y y", ExprMgr_implies(mgr, ny, y), y},
        {"implies x !x", ExprMgr_implies(mgr, x, nx), nx},
        {"implies words", ExprMgr_implies(mgr, uword(12, 4), uword(10, 4)), uword(11, 4)},
    });
}

// Shows the rule the plain iff leaves out: x iff x becomes TRUE once the table says that x is
// boolean.
TEST_F(ExprMgrTest, SimplifyIffUsesTypes) {
    node_ptr x = atom("x");
    node_ptr w = atom("w");
    declare(x, expr_test::TYPE_BOOLEAN);
    declare(w, expr_test::TYPE_UNSIGNED_WORD, 4);
    EXPECT_EQ(ExprMgr_simplify_iff(mgr, st, x, x), tt);
    // The operand is a word, so the result is not a truth value and the node is kept.
    EXPECT_EQ(ExprMgr_simplify_iff(mgr, st, w, w), op(IFF, w, w));
    // Without a table there is no type to ask for, and even the boolean x stays unfolded.
    EXPECT_EQ(ExprMgr_simplify_iff(mgr, nullptr, x, x), op(IFF, x, x));
    EXPECT_EQ(ExprMgr_simplify_iff(mgr, st, tt, x), x);
}

TEST_F(ExprMgrTest, AndFromList) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    // An empty list is the empty conjunction, hence TRUE.
    EXPECT_EQ(ExprMgr_and_from_list(mgr, nullptr, nullptr), tt);
    // A TRUE in the middle of the list drops out, which leaves x & y with no trace of the third
    // element.
    node_ptr list =
        NodeMgr_cons(nodes, x, NodeMgr_cons(nodes, tt, NodeMgr_cons(nodes, y, nullptr)));
    EXPECT_EQ(ExprMgr_and_from_list(mgr, list, nullptr), op(AND, x, y));
    // An AND tree is accepted as well as a list; its operands are joined again through the
    // constructor, so x & !x folds to FALSE even though the tree was built unsimplified by op.
    EXPECT_EQ(ExprMgr_and_from_list(mgr, op(AND, x, op(NOT, x)), nullptr), ff);
    // Any other node is rebuilt through its constructor.
    EXPECT_EQ(ExprMgr_and_from_list(mgr, op(PLUS, num(1), num(2)), nullptr), num(3));
}

// Covers the choice between folding a conditional, turning it into AND/OR, and keeping a CASE
// node. The AND/OR forms need a table that gives the remaining branch a boolean type; without a
// table the CASE stays.
TEST_F(ExprMgrTest, IfThenElse) {
    node_ptr c = atom("c");
    node_ptr c2 = atom("c2");
    node_ptr v = atom("v");
    node_ptr w = atom("w");
    node_ptr e = atom("e");
    // Types decide which rules apply: e and v are boolean, s is a set, and w has no entry, so it
    // answers as TYPE_NONE.
    declare(e, expr_test::TYPE_BOOLEAN);
    declare(v, expr_test::TYPE_BOOLEAN);
    node_ptr s = atom("s");
    declare(s, expr_test::TYPE_SET);
    // Mirrors the shape the constructor builds: the condition and its value are paired under a
    // COLON on the left, and the remaining branches hang on the right.
    auto case_of = [&](node_ptr cond, node_ptr value, node_ptr rest) {
        return op(CASE, op(COLON, cond, value), rest);
    };
    // With a boolean branch, c ? FALSE : e is !c & e, c ? TRUE : e is c | e, c ? v : FALSE is c &
    // v, and c ? v : TRUE is !c | v. Nested cases merge in two ways: c ? v : (c2 ? v : w) shares v
    // and becomes (c | c2) ? v : w, while in c ? (c ? v : e) : w the inner e cannot be reached and
    // disappears.
    check({
        {"cond true", ExprMgr_ite(mgr, tt, v, w, nullptr), v},
        {"cond false", ExprMgr_ite(mgr, ff, v, w, nullptr), w},
        {"same branches", ExprMgr_ite(mgr, c, v, v, nullptr), v},
        {"true false", ExprMgr_ite(mgr, c, tt, ff, nullptr), c},
        {"false true", ExprMgr_ite(mgr, c, ff, tt, nullptr), op(NOT, c)},
        {"false e with table", ExprMgr_ite(mgr, c, ff, e, st), op(AND, op(NOT, c), e)},
        {"false e without table", ExprMgr_ite(mgr, c, ff, e, nullptr), case_of(c, ff, e)},
        {"false set", ExprMgr_ite(mgr, c, ff, s, st), case_of(c, ff, s)},
        {"true e with table", ExprMgr_ite(mgr, c, tt, e, st), op(OR, c, e)},
        {"t e-false with table", ExprMgr_ite(mgr, c, v, ff, st), op(AND, c, v)},
        {"t e-true with table", ExprMgr_ite(mgr, c, v, tt, st), op(OR, op(NOT, c), v)},
        {"t e-false without table", ExprMgr_ite(mgr, c, v, ff, nullptr), case_of(c, v, ff)},
        {"merge equal values", ExprMgr_ite(mgr, c, v, case_of(c2, v, w), nullptr),
         case_of(op(OR, c, c2), v, w)},
        {"inner case with same condition", ExprMgr_ite(mgr, c, case_of(c, v, e), w, nullptr),
         case_of(c, v, w)},
        {"plain", ExprMgr_ite(mgr, c, v, w, nullptr), case_of(c, v, w)},
    });
}

// Whether a failure can be reached depends on the context the case is evaluated in: it stays the
// last branch, with or without a symbol table, and nothing is warned about.
TEST_F(ExprMgrTest, IfThenElseKeepsAFailureBranch) {
    node_ptr c = atom("c");
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    // The failure has no declared type, so the fake table does not call it boolean.
    node_ptr failure = ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                             FAILURE_CASE_NOT_EXHAUSTIVE, 12);
    // The loop variable hides the fixture's table member; the two rounds are a null table and the
    // fake one.
    for (SymbTable_ptr table : {(SymbTable_ptr) nullptr, st}) {
        // For a boolean branch these same calls give !c & e and c | e; a failure must not be moved
        // into such an operator, so the CASE node is expected in both rounds.
        EXPECT_EQ(ExprMgr_ite(mgr, c, ff, failure, table), op(CASE, op(COLON, c, ff), failure));
        EXPECT_EQ(ExprMgr_ite(mgr, c, tt, failure, table), op(CASE, op(COLON, c, tt), failure));
    }
    // Reads the captured stream, so a warning written by any of the four calls would show up.
    EXPECT_EQ("", errors_text());
}

// Something that cannot change over time needs no NEXT or ATTIME around it. Truth values, numbers,
// words and ranges of numbers are recognised by themselves, while a name needs the table to say
// that it is a constant.
TEST_F(ExprMgrTest, TemporalShifts) {
    node_ptr x = atom("x");
    node_ptr k = atom("k");
    // The fake table knows what is listed and nothing else, so the two ends of the range are
    // entered along with k.
    table.constants = {k, num(1), num(2)};
    // A union is free of NEXT when its members are constant, including the range inside it. One
    // variable among them is enough to keep NEXT, and it is then put around the whole union and
    // not around the single member.
    node_ptr constant_union = op(UNION, k, op(TWODOTS, num(1), num(2)));
    check({
        {"next true", ExprMgr_next(mgr, tt, nullptr), tt},
        {"next number", ExprMgr_next(mgr, num(3), nullptr), num(3)},
        {"next word", ExprMgr_next(mgr, uword(3, 4), nullptr), uword(3, 4)},
        {"next range", ExprMgr_next(mgr, op(TWODOTS, num(1), num(3)), nullptr),
         op(TWODOTS, num(1), num(3))},
        {"next constant", ExprMgr_next(mgr, k, st), k},
        {"next constant without table", ExprMgr_next(mgr, k, nullptr), op(NEXT, k)},
        {"next union of constants", ExprMgr_next(mgr, constant_union, st), constant_union},
        {"next union with a variable", ExprMgr_next(mgr, op(UNION, k, x), st),
         op(NEXT, op(UNION, k, x))},
        {"next var", ExprMgr_next(mgr, x, st), op(NEXT, x)},
        {"attime var", ExprMgr_attime(mgr, x, 3, st), op(ATTIME, x, num(3))},
        {"attime constant", ExprMgr_attime(mgr, k, 3, st), k},
    });
}

// Equality folds on identity, on complements, on constant values and, with a table, on constant
// names and boolean operands. The notequal rules give the opposite answer for the same kinds of
// operands.
TEST_F(ExprMgrTest, Equality) {
    node_ptr x = atom("x");
    node_ptr b = atom("b");
    node_ptr k1 = atom("k1");
    node_ptr k2 = atom("k2");
    // Two different constant names denote different values, so k1 = k2 folds to FALSE. Without the
    // table either might be a variable and the EQUAL node stays.
    table.constants = {k1, k2};
    // A type is given to b and not to x: TRUE = b can shrink to b and b = FALSE to !b, but TRUE =
    // x has to remain a comparison.
    declare(b, expr_test::TYPE_BOOLEAN);
    // Words are compared by value, not by how they were made: the parsed binary text 10100101 is
    // 128 + 32 + 4 + 1 = 165 and equals the word built from the integer 165. An unsigned and a
    // signed 4-bit 5 are equal too, although they are different nodes.
    check({
        {"same", ExprMgr_equal(mgr, x, x, nullptr), tt},
        {"true true", ExprMgr_equal(mgr, tt, find(TRUE), nullptr), tt},
        {"true false", ExprMgr_equal(mgr, tt, ff, nullptr), ff},
        {"x !x", ExprMgr_equal(mgr, x, op(NOT, x), nullptr), ff},
        {"numbers", ExprMgr_equal(mgr, num(2), num(3), nullptr), ff},
        {"words by value",
         ExprMgr_equal(
             mgr, uword(165, 8),
             find(NUMBER_UNSIGNED_WORD, (node_ptr)WordNumberMgr_parsed_string_to_word_number(
                                            words, "0ub8_10100101", nullptr)),
             nullptr),
         tt},
        {"words of both kinds", ExprMgr_equal(mgr, uword(5, 4), sword(5, 4), nullptr), tt},
        {"constants", ExprMgr_equal(mgr, k1, k2, st), ff},
        {"constants without table", ExprMgr_equal(mgr, k1, k2, nullptr), op(EQUAL, k1, k2)},
        {"true boolean", ExprMgr_equal(mgr, tt, b, st), b},
        {"boolean false", ExprMgr_equal(mgr, b, ff, st), op(NOT, b)},
        {"true non-boolean", ExprMgr_equal(mgr, tt, x, st), op(EQUAL, tt, x)},
        {"plain", ExprMgr_equal(mgr, x, b, st), op(EQUAL, x, b)},
        {"ne same", ExprMgr_notequal(mgr, x, x, nullptr), ff},
        {"ne true false", ExprMgr_notequal(mgr, tt, ff, nullptr), tt},
        {"ne false false", ExprMgr_notequal(mgr, ff, ff, nullptr), ff},
        {"ne x !x", ExprMgr_notequal(mgr, op(NOT, x), x, nullptr), tt},
        {"ne numbers", ExprMgr_notequal(mgr, num(2), num(3), nullptr), tt},
        {"ne words", ExprMgr_notequal(mgr, uword(2, 4), uword(2, 4), nullptr), ff},
        {"ne constants", ExprMgr_notequal(mgr, k1, k2, st), tt},
        {"ne true boolean", ExprMgr_notequal(mgr, tt, b, st), op(NOT, b)},
        {"ne false boolean", ExprMgr_notequal(mgr, ff, b, st), b},
        {"ne plain", ExprMgr_notequal(mgr, x, b, nullptr), op(NOTEQUAL, x, b)},
    });
}

// Orderings fold when both sides are the same node, when both are constants, or when one side is a
// word at the end of its range, which settles the answer whatever the other side is.
TEST_F(ExprMgrTest, Orderings) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    // Nothing unsigned lies below 0, so x < 0 is FALSE and x >= 0 is TRUE, while x <= 0 leaves one
    // possibility and becomes x = 0. The comparison x > 0 stays open and is kept.
    node_ptr zero = uword(0, 8);
    // The largest 8-bit unsigned value: 255 < x and x > 255 are FALSE, x <= 255 and 255 >= x are
    // TRUE, and x < 255 is kept because it can go either way.
    node_ptr umax = uword(255, 8);
    // The largest 8-bit signed value, which takes the place of 255 for signed words. The kind of
    // the constant selects the limit, since x has no declared type.
    node_ptr smax = sword(127, 8);
    // Signedness decides the constant cases: the 4-bit patterns 0001 and 1111 compare as 1 < 15,
    // TRUE, when unsigned, but as 1 < -1, FALSE, when signed. In the same way signed -8 >= 7 is
    // FALSE, though its pattern read as unsigned would be 8.
    check({
        {"lt same", ExprMgr_lt(mgr, x, x), ff},
        {"lt numbers", ExprMgr_lt(mgr, num(-2), num(1)), tt},
        {"lt plain", ExprMgr_lt(mgr, x, y), op(LT, x, y)},
        {"lt unsigned words", ExprMgr_lt(mgr, uword(1, 4), uword(15, 4)), tt},
        {"lt signed words", ExprMgr_lt(mgr, sword(1, 4), sword(-1, 4)), ff},
        {"lt x 0", ExprMgr_lt(mgr, x, zero), ff},
        {"lt umax x", ExprMgr_lt(mgr, umax, x), ff},
        {"lt smax x", ExprMgr_lt(mgr, smax, x), ff},
        {"lt x umax", ExprMgr_lt(mgr, x, umax), op(LT, x, umax)},
        {"le same", ExprMgr_le(mgr, x, x, nullptr), tt},
        {"le numbers", ExprMgr_le(mgr, num(2), num(1), nullptr), ff},
        {"le words", ExprMgr_le(mgr, sword(-1, 4), sword(-1, 4), nullptr), tt},
        {"le x 0", ExprMgr_le(mgr, x, zero, nullptr), op(EQUAL, x, zero)},
        {"le 0 x", ExprMgr_le(mgr, zero, x, nullptr), tt},
        {"le x smax", ExprMgr_le(mgr, x, smax, nullptr), tt},
        {"le x umax", ExprMgr_le(mgr, x, umax, nullptr), tt},
        {"le plain", ExprMgr_le(mgr, x, y, nullptr), op(LE, x, y)},
        {"gt same", ExprMgr_gt(mgr, x, x), ff},
        {"gt numbers", ExprMgr_gt(mgr, num(2), num(1)), tt},
        {"gt words", ExprMgr_gt(mgr, uword(2, 4), uword(1, 4)), tt},
        {"gt 0 x", ExprMgr_gt(mgr, zero, x), ff},
        {"gt x umax", ExprMgr_gt(mgr, x, umax), ff},
        {"gt x 0", ExprMgr_gt(mgr, x, zero), op(GT, x, zero)},
        {"ge same", ExprMgr_ge(mgr, x, x, nullptr), tt},
        {"ge numbers", ExprMgr_ge(mgr, num(1), num(2), nullptr), ff},
        {"ge words", ExprMgr_ge(mgr, sword(-8, 4), sword(7, 4), nullptr), ff},
        {"ge 0 x", ExprMgr_ge(mgr, zero, x, nullptr), op(EQUAL, zero, x)},
        {"ge x 0", ExprMgr_ge(mgr, x, zero, nullptr), tt},
        {"ge umax x", ExprMgr_ge(mgr, umax, x, nullptr), tt},
        {"ge plain", ExprMgr_ge(mgr, x, y, nullptr), op(GE, x, y)},
        {"simplify_lt", ExprMgr_simplify_lt(mgr, st, num(1), num(2)), tt},
        {"simplify_gt", ExprMgr_simplify_gt(mgr, st, num(1), num(2)), ff},
    });
}

// Integers fold exactly and words fold within their width; a neutral operand gives back the other
// side, and a zero factor gives back the zero.
TEST_F(ExprMgrTest, Arithmetic) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    // In 4 bits, 15 + 2 = 17 becomes 1, 5 * 5 = 25 becomes 9, and -1 becomes 15 when unsigned. A
    // zero factor is returned as it came, so its kind and width survive: x times a signed 4-bit 0
    // is that signed word and not the integer 0. Subtracting from 0 turns into UMINUS. Integer
    // results may touch the limits: -65536 * 32768 is exactly -2^31. Signed word division
    // truncates, so -7 by 2 gives -3 with remainder -1.
    check({
        {"plus numbers", ExprMgr_plus(mgr, num(2), num(3)), num(5)},
        {"plus to the maximum", ExprMgr_plus(mgr, num(INT_MAX - 1), num(1)), num(INT_MAX)},
        {"plus words", ExprMgr_plus(mgr, uword(15, 4), uword(2, 4)), uword(1, 4)},
        {"plus 0 b", ExprMgr_plus(mgr, num(0), y), y},
        {"plus a word 0", ExprMgr_plus(mgr, x, uword(0, 4)), x},
        {"plus plain", ExprMgr_plus(mgr, x, y), op(PLUS, x, y)},
        {"minus numbers", ExprMgr_minus(mgr, num(2), num(3)), num(-1)},
        {"minus to the minimum", ExprMgr_minus(mgr, num(-INT_MAX), num(1)), num(INT_MIN)},
        {"minus words", ExprMgr_minus(mgr, sword(0, 4), sword(1, 4)), sword(-1, 4)},
        {"minus 0 b", ExprMgr_minus(mgr, num(0), y), op(UMINUS, y)},
        {"minus a 0", ExprMgr_minus(mgr, x, num(0)), x},
        {"minus plain", ExprMgr_minus(mgr, x, y), op(MINUS, x, y)},
        {"uminus number", ExprMgr_unary_minus(mgr, num(4)), num(-4)},
        {"uminus word", ExprMgr_unary_minus(mgr, uword(1, 4)), uword(15, 4)},
        {"uminus plain", ExprMgr_unary_minus(mgr, x), op(UMINUS, x)},
        {"times numbers", ExprMgr_times(mgr, num(6), num(7)), num(42)},
        {"times to the minimum", ExprMgr_times(mgr, num(-65536), num(32768)), num(INT_MIN)},
        {"times words", ExprMgr_times(mgr, uword(5, 4), uword(5, 4)), uword(9, 4)},
        {"times x 0", ExprMgr_times(mgr, x, num(0)), num(0)},
        {"times 0 x", ExprMgr_times(mgr, num(0), x), num(0)},
        {"times word 0 x", ExprMgr_times(mgr, uword(0, 4), x), uword(0, 4)},
        {"times x word 0", ExprMgr_times(mgr, x, sword(0, 4)), sword(0, 4)},
        {"times x 1", ExprMgr_times(mgr, x, num(1)), x},
        {"times 1 x", ExprMgr_times(mgr, num(1), x), x},
        {"times plain", ExprMgr_times(mgr, x, y), op(TIMES, x, y)},
        {"divide 0 x", ExprMgr_divide(mgr, num(0), x), num(0)},
        {"divide x 1", ExprMgr_divide(mgr, x, num(1)), x},
        {"divide plain", ExprMgr_divide(mgr, x, y), op(DIVIDE, x, y)},
        {"divide unsigned words", ExprMgr_divide(mgr, uword(15, 4), uword(2, 4)), uword(7, 4)},
        {"divide signed words", ExprMgr_divide(mgr, sword(-7, 4), sword(2, 4)), sword(-3, 4)},
        {"mod unsigned words", ExprMgr_mod(mgr, uword(15, 4), uword(4, 4)), uword(3, 4)},
        {"mod signed words", ExprMgr_mod(mgr, sword(-7, 4), sword(2, 4)), sword(-1, 4)},
        {"mod plain", ExprMgr_mod(mgr, x, y), op(MOD, x, y)},
    });
}

// NUMBER division and remainder round toward zero, whatever use_ansi_c_div_op says.
TEST_F(ExprMgrTest, IntegerDivisionTable) {
    // Each row satisfies a = b * quotient + remainder, with a remainder that is 0 or has the sign
    // of a: -7 by -2 gives 3 and -1, since -2 * 3 - 1 = -7.
    struct Case {
        int a;
        int b;
        int quotient;
        int remainder;
    };
    // The last three rows bring the 32-bit limits into play with quotients that still fit. The
    // minimum by -1 does not fit and is dealt with in IntegerResultsOutOfRangeAreReported.
    const Case cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {-7, -2, 3, -1},
        {6, 3, 2, 0},
        {0, 5, 0, 0},
        {INT_MIN, 1, INT_MIN, 0},
        {INT_MAX, -1, -INT_MAX, 0},
        {INT_MIN, 2, INT_MIN / 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExprMgr_divide(mgr, num(c.a), num(c.b)), num(c.quotient)) << c.a << "/" << c.b;
        EXPECT_EQ(ExprMgr_mod(mgr, num(c.a), num(c.b)), num(c.remainder)) << c.a << "%" << c.b;
    }
}

// An integer result beyond 32 bits is reported with the operation, never wrapped; a word
// constant wraps within its width.
TEST_F(ExprMgrTest, IntegerResultsOutOfRangeAreReported) {
    // Part of a regular expression, so the two dots are escaped to match literally; each use puts
    // the operation in front of it.
    const std::string outside = " is outside -2147483648\\.\\.2147483647";
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_plus(mgr, num(INT_MAX), num(1)), 1,
                        "Integer overflow: 2147483647 \\+ 1" + outside);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_minus(mgr, num(INT_MIN), num(1)), 1,
                        "Integer overflow: -2147483648 - 1" + outside);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_unary_minus(mgr, num(INT_MIN)), 1,
                        "Integer overflow: -\\(-2147483648\\)" + outside);
    // The product is 2^32, whose low 32 bits are 0: a wrapped result would look like an ordinary
    // zero, which is why the exit is required.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_times(mgr, num(65536), num(65536)), 1,
                        "Integer overflow: 65536 \\* 65536" + outside);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_divide(mgr, num(INT_MIN), num(-1)), 1,
                        "Integer overflow: -2147483648 / -1" + outside);
    // The helpers that add or subtract a constant have the same limit as plus and minus; these
    // three checks match just the start of the message.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_plus_one(mgr, num(INT_MAX)), 1, "Integer overflow");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_minus_one(mgr, num(INT_MIN)), 1, "Integer overflow");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_plus_number(mgr, num(INT_MAX), num(2)), 1,
                        "Integer overflow");
    // The remainder is 0 and fits, even though the quotient of the same operands is 2^31 and ends
    // the process above.
    EXPECT_EQ(ExprMgr_mod(mgr, num(INT_MIN), num(-1)), num(0));
    // The word counterpart does not exit: 7 + 1 = 8 is the pattern 1000, which a signed 4-bit word
    // reads as -8.
    EXPECT_EQ(ExprMgr_plus(mgr, sword(7, 4), sword(1, 4)), sword(-8, 4));
}

// A constant zero divisor ends the process with status 1 for integers and for words of both kinds.
// The node_divide and node_mod operators differ in this: they return a FAILURE node that the
// caller can inspect.
TEST_F(ExprMgrTest, DivisionByConstantZeroIsReported) {
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_divide(mgr, num(7), num(0)), 1, "Division by zero");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_mod(mgr, num(7), num(0)), 1, "Division by zero");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_divide(mgr, uword(7, 4), uword(0, 4)), 1,
                        "Division by zero");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_mod(mgr, sword(7, 4), sword(0, 4)), 1, "Division by zero");
}

// These helpers take constants of either sort, integer or word. Arithmetic on a word keeps its
// kind and width and wraps, while comparison uses the value that the word stands for.
TEST_F(ExprMgrTest, NumberUtilities) {
    EXPECT_EQ(ExprMgr_plus_one(mgr, num(4)), num(5));
    // 15 + 1 = 16 needs a fifth bit, so a 4-bit word returns to 0.
    EXPECT_EQ(ExprMgr_plus_one(mgr, uword(15, 4)), uword(0, 4));
    EXPECT_EQ(ExprMgr_minus_one(mgr, num(4)), num(3));
    // One below the smallest signed 4-bit value wraps to the largest: -9 + 16 = 7.
    EXPECT_EQ(ExprMgr_minus_one(mgr, sword(-8, 4)), sword(7, 4));
    EXPECT_EQ(ExprMgr_plus_number(mgr, num(4), num(-6)), num(-2));
    EXPECT_EQ(ExprMgr_plus_number(mgr, sword(3, 4), num(-1)), sword(2, 4));
    // 3 + 14 = 17, and 17 - 16 = 1 in four bits. The added number is an integer node; the result
    // is a word like the first operand.
    EXPECT_EQ(ExprMgr_plus_number(mgr, uword(3, 4), num(14)), uword(1, 4));
    EXPECT_TRUE(ExprMgr_is_equal_to_zero(mgr, num(0)));
    EXPECT_TRUE(ExprMgr_is_equal_to_zero(mgr, sword(0, 3)));
    EXPECT_FALSE(ExprMgr_is_equal_to_zero(mgr, uword(1, 3)));
    EXPECT_TRUE(ExprMgr_is_ge_to_number(mgr, num(3), num(3)));
    EXPECT_FALSE(ExprMgr_is_ge_to_number(mgr, num(2), num(3)));
    EXPECT_TRUE(ExprMgr_is_ge_to_number(mgr, uword(15, 4), num(3)));
    // The signed word counts as -1 and not as its bit pattern 15, which would have been at least
    // 3.
    EXPECT_FALSE(ExprMgr_is_ge_to_number(mgr, sword(-1, 4), num(3)));
    EXPECT_TRUE(ExprMgr_is_ge_to_number(mgr, sword(-1, 4), num(-2)));
    // An atom is no constant, and asking for its value is treated as an internal error: the exit
    // status is 4 and not 1. The error stream is not switched in this check, so the message has to
    // reach standard error by itself.
    EXPECT_EXIT(ExprMgr_is_equal_to_zero(mgr, atom("x")), ::testing::ExitedWithCode(4),
                "reached invalid code");
    EXPECT_EXIT(ExprMgr_is_ge_to_number(mgr, atom("x"), num(1)), ::testing::ExitedWithCode(4),
                "reached invalid code");
}

// A shift or rotation folds when the word and the amount are both constant and the amount lies
// between 0 and the width, both included. A negative amount leaves the operator node in place, and
// one above the width ends the process.
TEST_F(ExprMgrTest, ShiftsAndRotates) {
    node_ptr w = atom("w");
    // In 8 bits, 0x81 shifted left by 1 loses its top bit and gives 0x02; rotated left, that bit
    // returns at the bottom and gives 0x03. A right shift fills with zeros when unsigned, so 0x80
    // by 7 is 1, and with the sign when signed, so -128 by 7 is -1. Shifting by the full width of
    // 8 is allowed and clears the word. The amount may itself be a word, as in rotating 0001 right
    // by a signed 1 to 1000 = 8.
    check({
        {"shift non-constant", ExprMgr_word_left_shift(mgr, w, num(1)), op(LSHIFT, w, num(1))},
        {"shift by non-constant", ExprMgr_word_left_shift(mgr, uword(1, 8), w),
         op(LSHIFT, uword(1, 8), w)},
        {"shift by 0", ExprMgr_word_left_shift(mgr, uword(3, 8), num(0)), uword(3, 8)},
        {"left shift", ExprMgr_word_left_shift(mgr, uword(0x81, 8), num(1)), uword(0x02, 8)},
        {"left shift by word", ExprMgr_word_left_shift(mgr, uword(1, 8), uword(3, 4)), uword(8, 8)},
        {"left shift by width", ExprMgr_word_left_shift(mgr, uword(1, 8), num(8)), uword(0, 8)},
        {"unsigned right shift", ExprMgr_word_right_shift(mgr, uword(0x80, 8), num(7)),
         uword(1, 8)},
        {"signed right shift", ExprMgr_word_right_shift(mgr, sword(-128, 8), num(7)), sword(-1, 8)},
        {"left rotate", ExprMgr_word_left_rotate(mgr, uword(0x81, 8), num(1)), uword(0x03, 8)},
        {"right rotate", ExprMgr_word_right_rotate(mgr, uword(1, 4), sword(1, 4)), uword(8, 4)},
        {"negative amount", ExprMgr_word_left_shift(mgr, uword(1, 8), num(-1)),
         op(LSHIFT, uword(1, 8), num(-1))},
        {"negative signed amount", ExprMgr_word_right_rotate(mgr, uword(1, 8), sword(-1, 4)),
         op(RROTATE, uword(1, 8), sword(-1, 4))},
    });
    // One more than the width of 8, the smallest amount that is refused.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_left_shift(mgr, uword(1, 8), num(9)), 1,
                        "Right operand of shift is out of range");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_right_rotate(mgr, uword(1, 8), num(9)), 1,
                        "Right operand of rotate is out of range");
    // An amount beyond 32 bits stays out of range instead of wrapping to a small one.
    EXPECT_LIBRARY_EXIT(*this,
                        ExprMgr_word_left_shift(mgr, uword(1, 8), uword(uint64_t(1) << 32, 40)), 1,
                        "Right operand of shift is out of range");
}

// With constant operands these constructors compute the word or truth value; with the undeclared
// atoms w and b each builds its own operator node.
TEST_F(ExprMgrTest, WordSelectionConcatenationAndCasts) {
    node_ptr w = atom("w");
    node_ptr b = atom("b");
    // Bits 7..4 of 0xA5 are 1010 = 0xA. Selection and concatenation give unsigned words even from
    // signed input: bits 1..0 of a signed -1 are 11 = 3, and 11 followed by 00 is 1100 = 12. The
    // casts between signed and unsigned keep the bits, so 1111 is -1 on one side and 15 on the
    // other. ExprMgr_cast_to_unsigned_word takes the width first, but the node holds the
    // expression on the left and the width on the right.
    check({
        {"select constant", ExprMgr_word_bit_select(mgr, uword(0xA5, 8), range(7, 4)),
         uword(0xA, 4)},
        {"select signed constant gives unsigned",
         ExprMgr_word_bit_select(mgr, sword(-1, 8), range(1, 0)), uword(3, 2)},
        {"select variable", ExprMgr_word_bit_select(mgr, w, range(1, 0)),
         op(BIT_SELECTION, w, range(1, 0))},
        {"select non-constant bound",
         ExprMgr_word_bit_select(mgr, uword(1, 8), find(COLON, w, num(0))),
         op(BIT_SELECTION, uword(1, 8), find(COLON, w, num(0)))},
        {"concatenate", ExprMgr_word_concatenate(mgr, sword(-1, 2), uword(0, 2)), uword(12, 4)},
        {"concatenate plain", ExprMgr_word_concatenate(mgr, w, uword(0, 2)),
         op(CONCATENATION, w, uword(0, 2))},
        {"word1 to bool", ExprMgr_word1_to_bool(mgr, uword(1, 1)), tt},
        {"word1 zero to bool", ExprMgr_word1_to_bool(mgr, uword(0, 1)), ff},
        {"word1 to bool plain", ExprMgr_word1_to_bool(mgr, w), op(CAST_BOOL, w)},
        {"bool to word1", ExprMgr_bool_to_word1(mgr, tt), uword(1, 1)},
        {"false to word1", ExprMgr_bool_to_word1(mgr, ff), uword(0, 1)},
        {"bool to word1 plain", ExprMgr_bool_to_word1(mgr, b), op(CAST_WORD1, b)},
        {"signed to unsigned", ExprMgr_signed_word_to_unsigned(mgr, sword(-1, 4)), uword(15, 4)},
        {"unsigned to signed", ExprMgr_unsigned_word_to_signed(mgr, uword(15, 4)), sword(-1, 4)},
        {"cast unsigned plain", ExprMgr_signed_word_to_unsigned(mgr, w), op(CAST_UNSIGNED, w)},
        {"cast signed plain", ExprMgr_unsigned_word_to_signed(mgr, w), op(CAST_SIGNED, w)},
        {"wsizeof", ExprMgr_wsizeof(mgr, uword(3, 12)), num(12)},
        {"wsizeof plain", ExprMgr_wsizeof(mgr, w), op(WSIZEOF, w)},
        {"toint number", ExprMgr_cast_toint(mgr, num(3)), num(3)},
        {"toint int", ExprMgr_cast_toint(mgr, find(INT)), find(INT)},
        {"toint plain", ExprMgr_cast_toint(mgr, w), op(CAST_TOINT, w)},
        {"function", ExprMgr_function(mgr, atom("f"), w), op(NFUNCTION, atom("f"), w)},
        {"unsigned word cast", ExprMgr_cast_to_unsigned_word(mgr, num(4), w),
         op(CAST_TO_UNSIGNED_WORD, w, num(4))},
    });
    node_ptr i = atom("i");
    // FLOOR disappears when the table says that the operand is an integer. An operand of unknown
    // type, or a call without a table, keeps the node.
    declare(i, expr_test::TYPE_INTEGER);
    EXPECT_EQ(ExprMgr_simplify_floor(mgr, st, i), i);
    EXPECT_EQ(ExprMgr_simplify_floor(mgr, st, w), op(FLOOR, w));
    EXPECT_EQ(ExprMgr_simplify_floor(mgr, nullptr, i), op(FLOOR, i));
}

TEST_F(ExprMgrTest, ExtendAndResize) {
    node_ptr w = atom("w");
    node_ptr n = atom("n");
    // Lets n stand for 2 when the constructors ask the table to resolve a width; the atom m gets
    // no entry and so stays unresolved.
    table.values[n] = num(2);
    // EXTEND counts the bits to add, WRESIZE names the final width: 4 bits extended by 4 have 8, 4
    // bits resized to 6 have 6. Growing repeats the sign of a signed word. Shrinking an unsigned
    // word keeps the low bits, 1101 to 01 = 1, but a signed one keeps its sign bit and fills up
    // with low bits: 1010 = -6 becomes 10 = -2 in two bits and 1 = -1 in one. A resolved width
    // replaces the name even when the word stays symbolic, so n turns into 2.
    check({
        {"extend unsigned", ExprMgr_word_extend(mgr, uword(8, 4), num(4), nullptr), uword(8, 8)},
        {"extend signed", ExprMgr_simplify_word_extend(mgr, nullptr, sword(-8, 4), num(4)),
         sword(-8, 8)},
        {"extend by a define", ExprMgr_simplify_word_extend(mgr, st, uword(1, 2), n), uword(1, 4)},
        {"extend variable", ExprMgr_simplify_word_extend(mgr, st, w, n), op(EXTEND, w, num(2))},
        {"extend by unknown", ExprMgr_simplify_word_extend(mgr, st, w, atom("m")),
         op(EXTEND, w, atom("m"))},
        {"resize same", ExprMgr_simplify_word_resize(mgr, st, uword(5, 4), num(4)), uword(5, 4)},
        {"resize up unsigned", ExprMgr_simplify_word_resize(mgr, st, uword(5, 4), num(6)),
         uword(5, 6)},
        {"resize down unsigned", ExprMgr_simplify_word_resize(mgr, st, uword(13, 4), num(2)),
         uword(1, 2)},
        {"resize down signed", ExprMgr_simplify_word_resize(mgr, st, sword(-6, 4), num(2)),
         sword(-2, 2)},
        {"resize up signed", ExprMgr_simplify_word_resize(mgr, st, sword(-6, 4), num(6)),
         sword(-6, 6)},
        {"resize signed to one bit", ExprMgr_simplify_word_resize(mgr, st, sword(-6, 4), num(1)),
         sword(-1, 1)},
        {"resize variable", ExprMgr_simplify_word_resize(mgr, st, w, n), op(WRESIZE, w, num(2))},
        {"resize by word", ExprMgr_simplify_word_resize(mgr, st, uword(1, 4), uword(2, 4)),
         op(WRESIZE, uword(1, 4), uword(2, 4))},
        {"resize by unknown", ExprMgr_simplify_word_resize(mgr, st, w, atom("m")),
         op(WRESIZE, w, atom("m"))},
    });
}

TEST_F(ExprMgrTest, BitSelectionThroughExtensions) {
    node_ptr w = atom("w"); // 4-bit unsigned
    declare(w, expr_test::TYPE_UNSIGNED_WORD, 4);
    // Four bits are added to the 4-bit w, so bits 3..0 come from w and bits 7..4 from the
    // extension. Both nodes are declared because the fake table does not work out the width of one
    // from the other.
    node_ptr ext = op(EXTEND, w, num(4));
    declare(ext, expr_test::TYPE_UNSIGNED_WORD, 8);
    // The whole word.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, st, ext, range(7, 0)), ext);
    // Only extension bits.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, st, ext, range(7, 5)), uword(0, 3));
    // Inside the operand: the selection moves onto it.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, st, ext, range(2, 1)),
              op(BIT_SELECTION, w, range(2, 1)));
    // Across the boundary: the operand's upper bits, extended.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, st, ext, range(5, 2)),
              op(EXTEND, op(BIT_SELECTION, w, range(3, 2)), num(2)));
    // Without a symbol table, a plain selection.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, nullptr, ext, range(7, 0)),
              op(BIT_SELECTION, ext, range(7, 0)));
}

TEST_F(ExprMgrTest, WordConstants) {
    // The expected field holds a node of this fixture's environment, so the rows are built inside
    // the test and cannot be static data.
    struct Case {
        int kind;
        int value;
        int size;
        node_ptr expected;
    };
    // The values sit at or near the limits of their width, such as 255 and -128 in 8 bits and the
    // 32-bit minimum in a signed word of 32. Widths of 40 and 64 show that a word may be wider
    // than the integer that supplies its value.
    const Case cases[] = {
        {UWCONST, 255, 8, uword(255, 8)},
        {SWCONST, -128, 8, sword(-128, 8)},
        {UWCONST, 300, 40, uword(300, 40)},
        {SWCONST, 127, 8, sword(127, 8)},
        {UWCONST, 0, 1, uword(0, 1)},
        {SWCONST, INT_MIN, 32, sword(INT_MIN, 32)},
        {UWCONST, INT_MAX, 64, uword(INT_MAX, 64)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExprMgr_word_constant(mgr, st, c.kind, num(c.value), num(c.size)), c.expected)
            << c.value << " " << c.size;
    }
    node_ptr v = atom("v");
    // Without a table nothing is computed, even though both operands are already numbers.
    EXPECT_EQ(ExprMgr_word_constant(mgr, nullptr, UWCONST, num(1), num(8)),
              op(UWCONST, num(1), num(8)));
    // The table has no number for v, so the value is unknown and the node is kept.
    EXPECT_EQ(ExprMgr_word_constant(mgr, st, UWCONST, v, num(8)), op(UWCONST, v, num(8)));
    // The size may be given as a word: its value, 4, is the width of the result, and its own
    // width, 8, plays no part.
    EXPECT_EQ(ExprMgr_word_constant(mgr, st, UWCONST, num(3), uword(4, 8)), uword(3, 4));
}

TEST_F(ExprMgrTest, WordConstantRefusals) {
    const char* not_representable =
        "value specifier of swconst/uwconst operator is not representable with provided width";
    // 256 needs nine bits, one more than provided; the signed limits are passed below by 128 and
    // -129.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, num(256), num(8)), 1,
                        not_representable);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, SWCONST, num(128), num(8)), 1,
                        not_representable);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, SWCONST, num(-129), num(8)), 1,
                        not_representable);
    // An unsigned word has no negative value, whatever its width.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, num(-1), num(8)), 1,
                        not_representable);
    // At width 64 the pattern of -1 would fill the word exactly, so the sign of the value has to
    // be examined and not just the number of bits it takes.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, num(-1), num(64)), 1,
                        not_representable);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, num(1), num(65)), 1,
                        "size specifier is out of range \\[0, 64\\]");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, num(1), num(0)), 1,
                        "size specifier is out of range \\[0, 64\\]");
    // A word is refused as the value, although WordConstants accepts one as the size.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, uword(1, 4), num(8)), 1,
                        "value specifier of swconst/uwconst operator is not an integer constant");
    // 2^31 is one more than an int can hold. The size is refused for that reason first, with a
    // message of its own, before it is compared with the range of widths.
    EXPECT_LIBRARY_EXIT(
        *this, ExprMgr_word_constant(mgr, st, UWCONST, num(1), uword(uint64_t(1) << 31, 40)), 1,
        "size specifier of swconst/uwconst operator is not representable as int");
}

TEST_F(ExprMgrTest, Sets) {
    node_ptr a = atom("a");
    node_ptr b = atom("b");
    node_ptr k1 = atom("k1");
    node_ptr k2 = atom("k2");
    // Just k1 and k2 are constants; a and b count as variables, which matters when a membership
    // test finds nothing.
    table.constants = {k1, k2};
    // A union whose parts describe a single member shrinks to it: a with {a, a} is a, and 3 with
    // 3..3 is 3. SETIN folds to TRUE when each member on the left occurs on the right, even if the
    // members are variables. It folds to FALSE when constants known to the table do not occur
    // there. A variable such as a might still equal k1 or k2 at run time, so its SETIN node is
    // kept, and without a table k1 and k2 get the same treatment.
    check({
        {"union none b", ExprMgr_union(mgr, nullptr, b), b},
        {"union a none", ExprMgr_union(mgr, a, nullptr), a},
        {"union a a", ExprMgr_union(mgr, a, a), a},
        {"union one member", ExprMgr_union(mgr, a, op(UNION, a, a)), a},
        {"union equal ranges", ExprMgr_union(mgr, num(3), op(TWODOTS, num(3), num(3))), num(3)},
        {"union plain", ExprMgr_union(mgr, a, b), op(UNION, a, b)},
        {"range none b", ExprMgr_range(mgr, nullptr, b), b},
        {"range a none", ExprMgr_range(mgr, a, nullptr), a},
        {"range equal numbers", ExprMgr_range(mgr, num(2), num(2)), num(2)},
        {"range plain", ExprMgr_range(mgr, num(1), num(2)), op(TWODOTS, num(1), num(2))},
        {"setin contained", ExprMgr_setin(mgr, num(2), op(TWODOTS, num(1), num(3)), nullptr), tt},
        {"setin union contained",
         ExprMgr_setin(mgr, op(UNION, a, b), op(UNION, b, op(UNION, k1, a)), nullptr), tt},
        {"setin constants not contained", ExprMgr_setin(mgr, k1, k2, st), ff},
        {"setin numbers not contained", ExprMgr_setin(mgr, num(5), op(TWODOTS, num(1), num(3)), st),
         op(SETIN, num(5), op(TWODOTS, num(1), num(3)))},
        {"setin without table", ExprMgr_setin(mgr, k1, k2, nullptr), op(SETIN, k1, k2)},
        {"setin variable", ExprMgr_setin(mgr, a, op(UNION, k1, k2), st),
         op(SETIN, a, op(UNION, k1, k2))},
    });
}

// The type code selects the constructor, and each rule picks operands that its constructor folds
// where it can, so a wrong dispatch would give a different node.
TEST_F(ExprMgrTest, ResolveGoesThroughEachConstructor) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    // The rules for uwconst, swconst and wresize pass the table st, and the others manage without
    // one. TRUE and FALSE ignore their operands. IFTHENELSE expects the condition and the first
    // branch joined by a COLON on the left, with the other branch on the right. Some results by
    // bits: 1000 rotated left by 1 is 0001, bits 2..1 of 0110 are 11 = 3, and 1 followed by 0 is
    // 10 = 2. A type without a constructor, shown by DOT, yields the plain node with both operands
    // untouched.
    check({
        {"attime", ExprMgr_resolve(mgr, nullptr, ATTIME, num(1), num(3)), num(1)},
        {"twodots", ExprMgr_resolve(mgr, nullptr, TWODOTS, num(1), num(1)), num(1)},
        {"true", ExprMgr_resolve(mgr, nullptr, TRUE, x, y), tt},
        {"false", ExprMgr_resolve(mgr, nullptr, FALSE, x, y), ff},
        {"ifthenelse", ExprMgr_resolve(mgr, nullptr, IFTHENELSE, op(COLON, tt, x), y), x},
        {"implies", ExprMgr_resolve(mgr, nullptr, IMPLIES, x, y), op(OR, op(NOT, x), y)},
        {"iff", ExprMgr_resolve(mgr, nullptr, IFF, tt, y), y},
        {"or", ExprMgr_resolve(mgr, nullptr, OR, ff, y), y},
        {"xor", ExprMgr_resolve(mgr, nullptr, XOR, ff, y), y},
        {"xnor", ExprMgr_resolve(mgr, nullptr, XNOR, tt, y), y},
        {"and", ExprMgr_resolve(mgr, nullptr, AND, tt, y), y},
        {"not", ExprMgr_resolve(mgr, nullptr, NOT, tt, nullptr), ff},
        {"equal", ExprMgr_resolve(mgr, nullptr, EQUAL, x, x), tt},
        {"notequal", ExprMgr_resolve(mgr, nullptr, NOTEQUAL, x, x), ff},
        {"lt", ExprMgr_resolve(mgr, nullptr, LT, num(1), num(2)), tt},
        {"gt", ExprMgr_resolve(mgr, nullptr, GT, num(1), num(2)), ff},
        {"le", ExprMgr_resolve(mgr, nullptr, LE, num(1), num(2)), tt},
        {"ge", ExprMgr_resolve(mgr, nullptr, GE, num(1), num(2)), ff},
        {"union", ExprMgr_resolve(mgr, nullptr, UNION, x, x), x},
        {"setin", ExprMgr_resolve(mgr, nullptr, SETIN, x, x), tt},
        {"mod", ExprMgr_resolve(mgr, nullptr, MOD, num(7), num(4)), num(3)},
        {"plus", ExprMgr_resolve(mgr, nullptr, PLUS, num(7), num(4)), num(11)},
        {"minus", ExprMgr_resolve(mgr, nullptr, MINUS, num(7), num(4)), num(3)},
        {"times", ExprMgr_resolve(mgr, nullptr, TIMES, num(7), num(4)), num(28)},
        {"divide", ExprMgr_resolve(mgr, nullptr, DIVIDE, num(7), num(4)), num(1)},
        {"uminus", ExprMgr_resolve(mgr, nullptr, UMINUS, num(7), nullptr), num(-7)},
        {"next", ExprMgr_resolve(mgr, nullptr, NEXT, num(7), nullptr), num(7)},
        {"lshift", ExprMgr_resolve(mgr, nullptr, LSHIFT, uword(1, 4), num(1)), uword(2, 4)},
        {"rshift", ExprMgr_resolve(mgr, nullptr, RSHIFT, uword(2, 4), num(1)), uword(1, 4)},
        {"lrotate", ExprMgr_resolve(mgr, nullptr, LROTATE, uword(8, 4), num(1)), uword(1, 4)},
        {"rrotate", ExprMgr_resolve(mgr, nullptr, RROTATE, uword(1, 4), num(1)), uword(8, 4)},
        {"bit selection", ExprMgr_resolve(mgr, nullptr, BIT_SELECTION, uword(6, 4), range(2, 1)),
         uword(3, 2)},
        {"concatenation", ExprMgr_resolve(mgr, nullptr, CONCATENATION, uword(1, 1), uword(0, 1)),
         uword(2, 2)},
        {"cast bool", ExprMgr_resolve(mgr, nullptr, CAST_BOOL, uword(1, 1), nullptr), tt},
        {"cast word1", ExprMgr_resolve(mgr, nullptr, CAST_WORD1, ff, nullptr), uword(0, 1)},
        {"cast signed", ExprMgr_resolve(mgr, nullptr, CAST_SIGNED, uword(1, 2), nullptr),
         sword(1, 2)},
        {"cast unsigned", ExprMgr_resolve(mgr, nullptr, CAST_UNSIGNED, sword(1, 2), nullptr),
         uword(1, 2)},
        {"extend", ExprMgr_resolve(mgr, nullptr, EXTEND, uword(1, 2), num(2)), uword(1, 4)},
        {"uwconst", ExprMgr_resolve(mgr, st, UWCONST, num(1), num(2)), uword(1, 2)},
        {"swconst", ExprMgr_resolve(mgr, st, SWCONST, num(-1), num(2)), sword(-1, 2)},
        {"wresize", ExprMgr_resolve(mgr, st, WRESIZE, uword(1, 2), num(4)), uword(1, 4)},
        {"wsizeof", ExprMgr_resolve(mgr, nullptr, WSIZEOF, uword(1, 2), nullptr), num(2)},
        {"cast toint", ExprMgr_resolve(mgr, nullptr, CAST_TOINT, num(1), nullptr), num(1)},
        {"nfunction", ExprMgr_resolve(mgr, nullptr, NFUNCTION, x, y), op(NFUNCTION, x, y)},
        {"floor", ExprMgr_resolve(mgr, nullptr, FLOOR, x, nullptr), op(FLOOR, x)},
        {"other", ExprMgr_resolve(mgr, nullptr, DOT, x, y), op(DOT, x, y)},
    });
}

} // namespace
