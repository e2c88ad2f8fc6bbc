// The expression manager's rules that ask a symbol table, on the library's own table: constants,
// types, constant sizes through DEFINEs, the propositional test and the time functions.

#include "tests/core/compile/flatten_env.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/wff.h"

#include "quarl/mm.h"

namespace {

// Fixture that fills the symbol table with one symbol of each kind the tests need: enum, Boolean,
// word and integer state variables, a frozen variable, an input and some DEFINEs. Expected and
// actual results are mostly compared as node pointers, so an expected tree must match in shape and
// operand order, not just in meaning.
class ExprOnTableTest : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        constant("red");
        constant("green");
        state_var("colour",
                  SymbType_create(env, SYMB_TYPE_ENUM, list({atom("red"), atom("green")})));
        state_var("b", boolean());
        state_var("c", boolean());
        state_var("w", word(8));
        state_var("n", integer());
        frozen_var("f", boolean());
        input_var("i", boolean());
        // The sizes are expressions on purpose, so a rule must evaluate them: W is 4 + 4 = 8, HI
        // is 3, and LO is 3 - 2 = 1 through another DEFINE.
        define("W", "", "4 + 4");
        define("HI", "", "3");
        define("LO", "", "HI - 2");
        define("d", "", "b & c");
    }
    node_ptr red() { return qname("red"); }
};

TEST_F(ExprOnTableTest, ConstantsAndTypesDecideEqualities) {
    node_ptr b = qname("b");
    node_ptr c = qname("c");
    node_ptr w = qname("w");
    EXPECT_EQ(find(FALSE), ExprMgr_equal(exprs, atom("red"), atom("green"), st));
    // Without a table nothing tells that the two atoms are distinct constants, so the EQUAL node
    // stays.
    EXPECT_EQ(find(EQUAL, atom("red"), atom("green")),
              ExprMgr_equal(exprs, atom("red"), atom("green"), nullptr));
    EXPECT_EQ(find(TRUE), ExprMgr_notequal(exprs, atom("red"), atom("green"), st));
    EXPECT_EQ(b, ExprMgr_equal(exprs, find(TRUE), b, st));
    EXPECT_EQ(find(NOT, b), ExprMgr_equal(exprs, b, find(FALSE), st));
    EXPECT_EQ(find(NOT, b), ExprMgr_notequal(exprs, find(TRUE), b, st));
    // A word is not Boolean: no shortcut.
    node_ptr w_true = ExprMgr_equal(exprs, find(TRUE), w, st);
    EXPECT_EQ(EQUAL, node_get_type(w_true));
    EXPECT_EQ(find(TRUE), ExprMgr_simplify_iff(exprs, st, b, b));
    // Identical operands fold to TRUE only for the Boolean b; the word w keeps its IFF node.
    EXPECT_EQ(IFF, node_get_type(ExprMgr_simplify_iff(exprs, st, w, w)));
    // With c true the result is FALSE, otherwise b, which is !c & b. The TRUE branch below gives c
    // | b in the same way.
    EXPECT_EQ(find(AND, find(NOT, c), b), ExprMgr_ite(exprs, c, find(FALSE), b, st));
    EXPECT_EQ(find(OR, c, b), ExprMgr_ite(exprs, c, find(TRUE), b, st));
    EXPECT_EQ(find(FALSE),
              ExprMgr_setin(exprs, atom("red"), find(UNION, atom("green"), atom("green")), st));
    EXPECT_EQ(find(TRUE),
              ExprMgr_setin(exprs, atom("red"), find(UNION, atom("green"), atom("red")), st));
    EXPECT_EQ(atom("red"), ExprMgr_next(exprs, atom("red"), st));
    EXPECT_EQ(find(NEXT, b), ExprMgr_next(exprs, b, st));
    node_ptr n = qname("n");
    EXPECT_EQ(n, ExprMgr_simplify_floor(exprs, st, n));
}

// Sizes, widths and bit ranges given by DEFINEs fold through the flattener's constant evaluation.
TEST_F(ExprOnTableTest, DefinedConstantsGiveSizesAndRanges) {
    // W evaluates to 8, giving the value 3 in 8 bits. With a null table the width cannot be
    // evaluated and the node keeps the name W.
    EXPECT_EQ(uword_value(3, 8), ExprMgr_word_constant(exprs, st, UWCONST, num(3), qname("W")));
    EXPECT_EQ(find(UWCONST, num(3), qname("W")),
              ExprMgr_word_constant(exprs, nullptr, UWCONST, num(3), qname("W")));
    node_ptr constant = uword_value(0xA5, 8);
    // The whole word, and the bits an extension added, by bounds that DEFINEs give.
    define("SEVEN", "", "HI + 4");
    define("ZERO", "", "LO - 1");
    // SEVEN is 3 + 4 = 7 and ZERO is 1 - 1 = 0, so 7:0 covers all 8 bits of w and the selection
    // disappears.
    EXPECT_EQ(qname("w"), ExprMgr_simplify_word_bit_select(
                              exprs, st, qname("w"), find(COLON, qname("SEVEN"), qname("ZERO"))));
    state_var("v", word(4));
    node_ptr extended = find(EXTEND, qname("v"), num(4));
    // FOUR is 3 + 1 = 4. Extending the 4-bit v by 4 gives 8 bits, of which 7:4 are the added ones.
    define("FOUR", "", "HI + 1");
    // The high half of extend(v, 4) holds the added zeros.
    EXPECT_EQ(shown(uword_value(0, 4)),
              shown(ExprMgr_simplify_word_bit_select(exprs, st, extended,
                                                     find(COLON, qname("SEVEN"), qname("FOUR")))));
    // The second operand is the number of bits to add: 8 + 8 = 16, value unchanged. For the
    // variable w only that amount folds, to 8.
    EXPECT_EQ(uword_value(0xA5, 16), ExprMgr_simplify_word_extend(exprs, st, constant, qname("W")));
    EXPECT_EQ(find(EXTEND, qname("w"), num(8)),
              ExprMgr_simplify_word_extend(exprs, st, qname("w"), qname("W")));
    // The WRESIZE node stays even though w is already 8 bits wide.
    EXPECT_EQ(find(WRESIZE, qname("w"), num(8)),
              ExprMgr_simplify_word_resize(exprs, st, qname("w"), qname("W")));
}

TEST_F(ExprOnTableTest, PropositionalFormulas) {
    const struct {
        node_ptr formula;
        // Whether next() is tolerated; the same formula b & next(c) appears with both settings and
        // changes its answer.
        bool with_next;
        bool propositional;
    } rows[] = {
        {flat("b & !c"), false, true},
        {flat("b & next(c)"), false, false},
        {flat("b & next(c)"), true, true},
        {flat("n + 1"), true, false},
        {Compile_FlattenSexp(st, parse_ctl("AG b"), nullptr), true, false},
        {flat("d"), false, true},
        {flat("colour = red"), false, true},
    };
    // An integer sum and a CTL formula fail even with next allowed, while a comparison over the
    // enum passes.
    for (const auto& row : rows) {
        EXPECT_EQ(row.propositional, Wff_is_propositional(st, row.formula, nullptr, row.with_next))
            << shown(row.formula);
    }
}

TEST_F(ExprOnTableTest, TimesOfFrozenVariablesDoNotCount) {
    node_ptr timed = find(AND, find(ATTIME, qname("b"), num(3)), qname("f"));
    // Only b carries a time, 3; the frozen f adds none and so does not conflict with it.
    EXPECT_EQ(3, ExprMgr_get_time(exprs, st, timed));
    EXPECT_EQ(EXPR_UNTIMED_DONTCARE, ExprMgr_get_time(exprs, st, qname("f")));
    EXPECT_EQ(EXPR_UNTIMED_CURRENT, ExprMgr_get_time(exprs, st, qname("b")));
    // The interval is allocated for the caller, who releases it with MMfree.
    ExprTimeInterval* interval = ExprMgr_get_time_interval(exprs, st, qname("f"));
    EXPECT_EQ(-3, interval->earliest);
    EXPECT_EQ(-3, interval->latest);
    MMfree(interval);
    node_ptr frozen_at = find(ATTIME, qname("f"), num(5));
    // A frozen variable has one value at all times, so the time 5 is dropped although the
    // requested time is 2.
    EXPECT_EQ(qname("f"), ExprMgr_untimed_explicit_time(exprs, st, frozen_at, 2));
    EXPECT_EQ(find(AND, qname("b"), qname("f")), ExprMgr_untimed(exprs, st, timed));

    // next() moves down to state variables; constants and frozen variables stay.
    node_ptr moved = ExprMgr_move_next_to_leaves(
        exprs, st, find(NEXT, find(AND, find(EQUAL, qname("colour"), atom("red")), qname("f"))));
    EXPECT_EQ(find(AND, find(EQUAL, find(NEXT, qname("colour")), atom("red")), qname("f")), moved);
    // An input has no next value to move to, so the call must raise an error.
    std::string input =
        error_of([&] { ExprMgr_move_next_to_leaves(exprs, st, find(NEXT, qname("i"))); });
    EXPECT_NE(std::string::npos, input.find("Invalid next arounf an input")) << input;
    // The bare name d is passed without flattening, so the DEFINE is still there when the walk
    // reaches it and is rejected.
    std::string define =
        error_of([&] { ExprMgr_move_next_to_leaves(exprs, st, find(NEXT, qname("d"))); });
    EXPECT_NE(std::string::npos, define.find("Expression not flattened and/or define not inlined"))
        << define;
}

} // namespace
