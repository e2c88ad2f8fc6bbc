/*
 * Exercises the operations of the expression manager that walk a whole expression: simplifying it,
 * finding its time or time interval, removing ATTIME, testing for timed parts, pushing NEXT down
 * to the leaves and checking syntax classes. The fixture creates five atoms and enters them in the
 * environment's table, and the tests build their expressions from these. Results are compared as
 * node pointers, so the checks rely on op() giving the same node for the same type and children.
 * Failing inputs are expected to end with exit code 1 and a message matching a regular expression.
 */
#include "core/wff/expr_mgr.h"

#include "core/utils/assoc.h"
#include "tests/core/wff/expr_env.h"

namespace {

// The entries in the table steer the time and NEXT tests: x and y can take NEXT, k and frozen stay
// bare under it, and input is refused under it. A new atom needs an entry as well, since an
// undeclared one ends move_next_to_leaves with an error.
class ExprWholeTest : public ExprEnv {
protected:
    void SetUp() override {
        ExprEnv::SetUp();
        x = atom("x");
        y = atom("y");
        k = atom("k");
        frozen = atom("frozen");
        input = atom("input");
        table.constants = {k};
        table.categories[x] = 3;
        table.categories[y] = 3;
        table.categories[frozen] = 2;
        table.categories[input] = 4;
    }
    // Does not check the time, so negative values such as the -2 in UntimedExpressions reach the
    // manager unchanged.
    node_ptr at(node_ptr e, int time) { return op(ATTIME, e, num(time)); }
    node_ptr x = nullptr;
    node_ptr y = nullptr;
    node_ptr k = nullptr;
    node_ptr frozen = nullptr;
    node_ptr input = nullptr;
};

TEST_F(ExprWholeTest, SimplifyRebuildsThroughTheConstructors) {
    // The right operand of a FALSE conjunction is not looked at: a division by zero there is
    // never reported.
    node_ptr never = op(EQUAL, op(DIVIDE, num(1), num(0)), x);
    // The inner AND folds to FALSE first, and that already decides the outer one, so the division
    // is dropped unseen.
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(AND, op(AND, ff, x), never)), ff);
    // Comparing x with itself folds to TRUE without knowing the value of x, which settles the OR.
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(OR, op(EQUAL, x, x), never)), tt);
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(IMPLIES, op(NOT, tt), never)), tt);
    // A TRUE condition selects its branch, 1 + 2 = 3, and the rest of the CASE is not simplified.
    EXPECT_EQ(
        ExprMgr_simplify(mgr, nullptr, op(CASE, op(COLON, tt, op(PLUS, num(1), num(2))), never)),
        num(3));
    // Here the value behind a FALSE condition is the part skipped, and the default NOT FALSE
    // becomes TRUE.
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(CASE, op(COLON, ff, never), op(NOT, ff))), tt);
    // The condition x is undecided, so the CASE stays, but its branch is still simplified from a
    // double negation to y.
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(CASE, op(COLON, x, op(NOT, op(NOT, y))), ff)),
              op(CASE, op(COLON, x, y), ff));
    // NEXT vanishes around a constant: 1 + 1 gives 2, which has the same value in the next state.
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(NEXT, op(PLUS, num(1), num(1)))), num(2));
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(G, op(AND, tt, x))), op(G, x));
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(EBF, op(AND, tt, x), num(3))), op(EBF, x, num(3)));
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(DOT, nullptr, x)), op(DOT, nullptr, x));
    // The shift amount is folded before the shift: the 4-bit word 0001 moved left by 2 is 0100,
    // that is 4, still of width 4.
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, op(LSHIFT, uword(1, 4), op(PLUS, num(1), num(1)))),
              uword(4, 4));
    EXPECT_EQ(ExprMgr_simplify(mgr, nullptr, nullptr), nullptr);
}

TEST_F(ExprWholeTest, SimplifyReportsErrorsOfTheConstructors) {
    // The pattern spans two messages: the constructor's own error first, then the note that
    // simplification was under way.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_simplify(mgr, nullptr, op(DIVIDE, num(1), num(0))), 1,
                        "Division by zero.*An error occurred during Expr_simplify");
}

TEST_F(ExprWholeTest, TimesOfExpressions) {
    // With several explicit times the result is the smallest, here 3 out of 3 and 5.
    EXPECT_EQ(ExprMgr_get_time(mgr, st, op(AND, at(x, 3), at(y, 5))), 3);
    EXPECT_EQ(ExprMgr_get_time(mgr, st, op(AND, x, op(NEXT, y))), EXPR_UNTIMED_CURRENT);
    EXPECT_EQ(ExprMgr_get_time(mgr, st, frozen), EXPR_UNTIMED_DONTCARE);
    // A frozen variable has no time of its own, so the 2 of the other operand wins; in the next
    // check even an explicit ATTIME around frozen is ignored.
    EXPECT_EQ(ExprMgr_get_time(mgr, st, op(AND, frozen, at(x, 2))), 2);
    EXPECT_EQ(ExprMgr_get_time(mgr, st, at(frozen, 2)), EXPR_UNTIMED_DONTCARE);
    EXPECT_EQ(ExprMgr_get_time(mgr, st, nullptr), EXPR_UNTIMED_DONTCARE);
    // The three untimed codes are -3, -2 and -1, so 0 is already a real time and must not be taken
    // for next.
    EXPECT_TRUE(ExprMgr_time_is_dont_care(mgr, -3));
    EXPECT_TRUE(ExprMgr_time_is_current(mgr, -2));
    EXPECT_TRUE(ExprMgr_time_is_next(mgr, -1));
    EXPECT_FALSE(ExprMgr_time_is_next(mgr, 0));
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_get_time(mgr, st, at(at(x, 1), 2)), 1,
                        "Invalid nested ATTIME");
}

TEST_F(ExprWholeTest, TimeIntervals) {
    struct Case {
        node_ptr expr;
        int earliest;
        int latest;
    };
    // Earliest and latest use the same negative codes. An explicit time overrides an untimed
    // operand instead of widening the interval: x beside y at 4 gives 4 to 4, not -2 to 4. A
    // number counts as current, -2, while a frozen variable is don't care, -3, even below NEXT.
    const Case cases[] = {
        {op(AND, at(x, 3), at(y, 5)), 3, 5},
        {op(AND, x, op(NEXT, y)), -2, -1},
        {frozen, -3, -3},
        {op(AND, frozen, x), -2, -2},
        {op(AND, x, at(y, 4)), 4, 4},
        {op(NEXT, frozen), -3, -3},
        {num(1), -2, -2},
    };
    for (const Case& c : cases) {
        ExprTimeInterval* interval = ExprMgr_get_time_interval(mgr, st, c.expr);
        EXPECT_EQ(interval->earliest, c.earliest) << text(c.expr);
        EXPECT_EQ(interval->latest, c.latest) << text(c.expr);
        // The interval belongs to the caller and has to be released after both ends were read.
        MMfree(interval);
    }
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_get_time_interval(mgr, st, op(NEXT, op(NEXT, x))), 1,
                        "Unexpected NEXT");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_get_time_interval(mgr, st, op(NEXT, at(x, 1))), 1,
                        "Invalid nexted ATTIME");
}

TEST_F(ExprWholeTest, UntimedExpressions) {
    // The smallest time, 3, becomes the current state: x at 3 turns into x, and y at 4, one step
    // later, into NEXT y.
    EXPECT_EQ(ExprMgr_untimed(mgr, st, op(AND, at(x, 3), at(y, 4))), op(AND, x, op(NEXT, y)));
    // With base time 0, frozen loses its time 9 without an error, and -2 is read as the current
    // code, not as a step before the base.
    EXPECT_EQ(ExprMgr_untimed_explicit_time(mgr, st, op(OR, at(frozen, 9), at(x, -2)), 0),
              op(OR, frozen, x));
    EXPECT_EQ(ExprMgr_untimed_explicit_time(mgr, st, op(NEXT, op(PLUS, x, num(1))), 0),
              op(NEXT, op(PLUS, x, num(1))));
    // 5 lies two steps after the base 3, and a single NEXT cannot express that.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_untimed(mgr, st, op(AND, at(x, 3), at(y, 5))), 1,
                        "Invalid ATTIME node \\(@5\\{y\\}\\)");
    // Relative to base 0, x at 1 would itself become NEXT x, which may not stand inside another
    // NEXT.
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_untimed_explicit_time(mgr, st, op(NEXT, at(x, 1)), 0), 1,
                        "Invalid nested NEXT");
}

// Long chains, as an enumeration of models answers, without deep recursion.
TEST_F(ExprWholeTest, UntimedLongChains) {
    node_ptr timed = at(x, 3);
    node_ptr untimed = x;
    // Each round puts the whole previous chain into the left operand, so the chain ends up 200000
    // levels deep on that side. The expected result grows in step, which lets the final check
    // compare two pointers instead of walking both chains.
    for (int i = 0; i < 200000; ++i) {
        timed = op(OR, timed, op(AND, at(x, 3), at(y, 4)));
        untimed = op(OR, untimed, op(AND, x, op(NEXT, y)));
    }
    EXPECT_EQ(3, ExprMgr_get_time(mgr, st, timed));
    EXPECT_EQ(untimed, ExprMgr_untimed(mgr, st, timed));
}

TEST_F(ExprWholeTest, TimedTest) {
    EXPECT_TRUE(ExprMgr_is_timed(mgr, op(AND, x, at(y, 1)), nullptr));
    // An ATTIME below NEXT does not make the expression timed.
    EXPECT_FALSE(ExprMgr_is_timed(mgr, op(AND, x, op(NEXT, at(y, 1))), nullptr));
    EXPECT_FALSE(ExprMgr_is_timed(mgr, nullptr, nullptr));
    // The memo is supplied and freed by the caller. It stores 2 for timed and 1 for untimed, so a
    // negative answer is also a non-zero entry.
    hash_ptr memo = new_assoc();
    node_ptr e = op(OR, op(AND, x, at(y, 1)), x);
    EXPECT_TRUE(ExprMgr_is_timed(mgr, e, memo));
    EXPECT_EQ(find_assoc(memo, e), NODE_FROM_INT(2));
    EXPECT_FALSE(ExprMgr_is_timed(mgr, op(PLUS, x, y), memo));
    EXPECT_EQ(find_assoc(memo, op(PLUS, x, y)), NODE_FROM_INT(1));
    free_assoc(memo);
}

TEST_F(ExprWholeTest, MovingNextToTheLeaves) {
    EXPECT_EQ(ExprMgr_move_next_to_leaves(mgr, st, op(NEXT, op(AND, x, y))),
              op(AND, op(NEXT, x), op(NEXT, y)));
    // The constant k and the frozen variable keep their value from one state to the next, so NEXT
    // is left off them and reaches x alone.
    EXPECT_EQ(ExprMgr_move_next_to_leaves(mgr, st, op(NEXT, op(PLUS, x, op(PLUS, k, frozen)))),
              op(PLUS, op(NEXT, x), op(PLUS, k, frozen)));
    // NEXT TRUE becomes TRUE, which the AND then absorbs. An input is accepted as long as no NEXT
    // surrounds it.
    EXPECT_EQ(ExprMgr_move_next_to_leaves(mgr, st, op(AND, input, op(NEXT, tt))), input);
    EXPECT_EQ(ExprMgr_move_next_to_leaves(mgr, st, nullptr), nullptr);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_move_next_to_leaves(mgr, st, op(NEXT, input)), 1,
                        "Invalid next arounf an input");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_move_next_to_leaves(mgr, st, atom("undeclared")), 1,
                        "Expression not flattened and/or define not inlined.\n \"undeclared\"");
}

TEST_F(ExprWholeTest, SyntaxClasses) {
    struct Case {
        node_ptr expr;
        bool classes[4]; // state, next, LTL, CTL
    };
    // A plain atom belongs to all four classes, and one NEXT rules out state and CTL. Nested NEXT,
    // T and V fit no class, although U is accepted as LTL. A temporal operator under EQUAL is
    // rejected too, while NEXT under PLUS or CAST_BOOL passes upwards.
    const Case cases[] = {
        {x, {true, true, true, true}},
        {op(NEXT, x), {false, true, true, false}},
        {op(NEXT, op(NEXT, x)), {false, false, false, false}},
        {op(T, x, y), {false, false, false, false}},
        {op(V, x, y), {false, false, false, false}},
        {op(U, x, y), {false, false, true, false}},
        {op(G, op(NEXT, x)), {false, false, true, false}},
        {op(AG, x), {false, false, false, true}},
        {op(AG, op(NEXT, x)), {false, false, false, false}},
        {op(EU, x, op(EF, y)), {false, false, false, true}},
        {op(PLUS, x, op(NEXT, y)), {false, true, true, false}},
        {op(EQUAL, x, op(G, y)), {false, false, false, false}},
        {op(CAST_BOOL, op(NEXT, x)), {false, true, true, false}},
        {op(ATTIME, x, num(1)), {false, false, false, false}},
        {op(NOT, op(AND, x, op(NEXT, y))), {false, true, true, false}},
    };
    for (const Case& c : cases) {
        // The loop index is both the class passed to the manager and the column of the table, so
        // the columns must keep the order of the class numbers.
        for (int cls = 0; cls < 4; ++cls) {
            EXPECT_EQ(ExprMgr_is_syntax_correct(mgr, c.expr, cls), c.classes[cls])
                << text(c.expr) << " in class " << cls;
        }
    }
}

} // namespace
