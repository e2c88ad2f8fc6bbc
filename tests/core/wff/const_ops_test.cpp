/*
 * Checks the constant-folding node_* operators by feeding them ready-made leaves and comparing the
 * answers by node address, which works because equal leaves are one shared node. A result is a
 * folded constant, a FAILURE node carrying message and line, or an exit of the process for
 * unsuitable operands. The parser's current line is set before a failure is provoked and put back
 * to 0 afterwards, since its setter takes no env and the value is not tied to one fixture.
 */
#include "core/wff/const_ops.h"

#include "core/opt/opt.h"
#include "tests/core/wff/expr_env.h"

#include <algorithm>

#include <climits>
#include <cstdint>

namespace {

class ConstOpsTest : public ExprEnv {
protected:
    node_ptr failure(int line = 3) {
        ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        return ErrorMgr_failure_make(errors, "Division by zero", FAILURE_DIV_BY_ZERO, line);
    }
    OptsHandler_ptr opts() { return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER); }
    node_ptr boolean(bool value) { return value ? tt : ff; }
};

TEST_F(ConstOpsTest, BooleanOperatorsFollowTheirTruthTables) {
    for (bool a : {false, true}) {
        for (bool b : {false, true}) {
            node_ptr x = boolean(a);
            node_ptr y = boolean(b);
            EXPECT_EQ(node_and(x, y, env), boolean(a && b));
            EXPECT_EQ(node_or(x, y, env), boolean(a || b));
            EXPECT_EQ(node_iff(x, y, env), boolean(a == b));
            EXPECT_EQ(node_xor(x, y, env), boolean(a != b));
            EXPECT_EQ(node_implies(x, y, env), boolean(!a || b));
        }
        EXPECT_EQ(node_not(boolean(a), nullptr, env), boolean(!a));
    }
}

// The exact result, or a FAILURE of the operator at the parser's current line when the result is
// not a 32-bit integer.
TEST_F(ConstOpsTest, IntegerOperatorsAreExactOrAFailure) {
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    EntryPoints_set_yylineno(17);
    auto expect = [&](node_ptr result, int64_t exact, const std::string& op) {
        if (exact >= INT32_MIN && exact <= INT32_MAX) {
            EXPECT_EQ(result, num((int32_t)exact)) << op;
            return;
        }
        ASSERT_TRUE(node_is_failure(result)) << op;
        EXPECT_EQ(std::string(ErrorMgr_failure_get_msg(errors, result)),
                  "Integer overflow: a result of " + op + " is outside -2147483648..2147483647");
        EXPECT_EQ(ErrorMgr_failure_get_lineno(errors, result), 17);
    };
    // Sums, differences and products of these land on both sides of the limits: 46341 * 46341 is
    // 2147488281, just above the maximum, and 65536 * 65536 is 2^32, which would wrap to 0 in 32
    // bits.
    const int32_t values[] = {0, 1, -1, 7, -7, 2, INT32_MAX, INT32_MIN, 65536, -65536, 46341};
    for (int32_t a : values) {
        SCOPED_TRACE(a);
        // Widening comes before the arithmetic: negating INT32_MIN as a 32-bit int would overflow
        // in the test itself, while as int64_t it gives 2147483648 and selects the failure branch.
        expect(node_unary_minus(num(a), nullptr, env), -(int64_t)a, "- (unary)");
        for (int32_t b : values) {
            SCOPED_TRACE(b);
            expect(node_plus(num(a), num(b), env), (int64_t)a + b, "+");
            expect(node_minus(num(a), num(b), env), (int64_t)a - b, "-");
            expect(node_times(num(a), num(b), env), (int64_t)a * b, "*");
            EXPECT_EQ(node_lt(num(a), num(b), env), boolean(a < b));
            EXPECT_EQ(node_gt(num(a), num(b), env), boolean(a > b));
            EXPECT_EQ(node_le(num(a), num(b), env), boolean(a <= b));
            EXPECT_EQ(node_ge(num(a), num(b), env), boolean(a >= b));
        }
    }
    EntryPoints_set_yylineno(0);
}

// Each row satisfies a = b * quotient + remainder in both column pairs. The second pair equals the
// first while the first remainder is not negative; otherwise the quotient is one lower and b is
// added to the remainder: -7 by 2 goes from (-3, -1) to (-4, 1), and -7 by -2 from (3, -1) to (2,
// -3).
struct DivisionCase {
    int a;
    int b;
    int ansi_quotient;
    int ansi_remainder;
    int floor_quotient;
    int floor_remainder;
};

TEST_F(ConstOpsTest, DivisionTablesWithAndWithoutAnsiRounding) {
    const DivisionCase cases[] = {
        {7, 2, 3, 1, 3, 1},
        {-7, 2, -3, -1, -4, 1},
        {7, -2, -3, 1, -3, 1},
        {-7, -2, 3, -1, 2, -3},
        {6, -3, -2, 0, -2, 0},
        {0, -3, 0, 0, 0, 0},
        {INT_MIN, 3, -715827882, -2, -715827883, 1},
    };
    // The first loop depends on a new environment having this option on. It is switched off
    // further down and not set back, so the ANSI checks have to come first.
    ASSERT_TRUE(opt_use_ansi_c_div_op(opts()));
    for (const DivisionCase& c : cases) {
        EXPECT_EQ(node_divide(num(c.a), num(c.b), env), num(c.ansi_quotient)) << c.a << "/" << c.b;
        EXPECT_EQ(node_mod(num(c.a), num(c.b), env), num(c.ansi_remainder)) << c.a << "%" << c.b;
    }
    // The minimum divided by -1 is 2^31; under rounding toward minus infinity the remainder of
    // -(2^31 - 1) by the minimum moves to -(2^32 - 1).
    EXPECT_TRUE(node_is_failure(node_divide(num(INT_MIN), num(-1), env)));
    EXPECT_EQ(node_mod(num(INT_MIN), num(-1), env), num(0));
    EXPECT_EQ(node_mod(num(-INT_MAX), num(INT_MIN), env), num(-INT_MAX));
    unset_use_ansi_c_div_op(opts());
    for (const DivisionCase& c : cases) {
        EXPECT_EQ(node_divide(num(c.a), num(c.b), env), num(c.floor_quotient)) << c.a << "/" << c.b;
        EXPECT_EQ(node_mod(num(c.a), num(c.b), env), num(c.floor_remainder)) << c.a << "%" << c.b;
    }
    EXPECT_TRUE(node_is_failure(node_divide(num(INT_MIN), num(-1), env)));
    // Truncation gives quotient 0 and remainder -INT_MAX; the negative remainder lowers the
    // quotient to -1, which fits, and adds the minimum to the remainder, which does not.
    EXPECT_EQ(node_divide(num(-INT_MAX), num(INT_MIN), env), num(-1));
    EXPECT_TRUE(node_is_failure(node_mod(num(-INT_MAX), num(INT_MIN), env)));
}

TEST_F(ConstOpsTest, DivisionByZeroIsAFailureNode) {
    EntryPoints_set_yylineno(42);
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    // TRUE as dividend shows that the zero divisor is looked at before the operand types: TRUE / 2
    // ends the process in WrongOperandsAreReported, while TRUE / 0 yields a node.
    for (node_ptr dividend : {num(7), tt}) {
        for (auto op : {node_divide, node_mod}) {
            node_ptr result = op(dividend, num(0), env);
            ASSERT_TRUE(node_is_failure(result));
            EXPECT_STREQ(ErrorMgr_failure_get_msg(errors, result), "Division by zero");
            EXPECT_EQ(ErrorMgr_failure_get_kind(errors, result), FAILURE_DIV_BY_ZERO);
            EXPECT_EQ(ErrorMgr_failure_get_lineno(errors, result), 42);
        }
    }
    EntryPoints_set_yylineno(0);
}

TEST_F(ConstOpsTest, FailureOperandsAreTheResult) {
    node_ptr f = failure(3);
    node_ptr g = failure(4);
    // A failure operand is returned before the other operand is judged, so the number 3, which
    // does not suit '&', is not reported. With two failures the left one wins.
    EXPECT_EQ(node_and(f, num(3), env), f);
    EXPECT_EQ(node_or(tt, f, env), f);
    EXPECT_EQ(node_plus(f, g, env), f);
    EXPECT_EQ(node_plus(num(1), g, env), g);
    EXPECT_EQ(node_not(f, nullptr, env), f);
    EXPECT_EQ(node_unary_minus(f, nullptr, env), f);
    EXPECT_EQ(node_divide(f, num(0), env), f);
    EXPECT_EQ(node_equal(f, num(1), env), f);
    EXPECT_EQ(node_union(f, num(1), env), f);
    EXPECT_EQ(node_setin(num(1), f, env), f);
}

TEST_F(ConstOpsTest, WrongOperandsAreReported) {
    // The expected text is a regular expression, hence the escaped |, + and parentheses. The
    // statement runs in a child process, so its exit leaves this env usable for the next check.
    EXPECT_LIBRARY_EXIT(*this, node_and(num(1), tt, env), 1,
                        "not suitable constants for operator '&' : 1 and TRUE");
    EXPECT_LIBRARY_EXIT(*this, node_or(num(1), tt, env), 1,
                        "not suitable constants for operator '\\|'");
    EXPECT_LIBRARY_EXIT(*this, node_not(num(1), nullptr, env), 1,
                        "not suitable constant for operator '!' : 1");
    EXPECT_LIBRARY_EXIT(*this, node_plus(tt, num(1), env), 1,
                        "not suitable constants for operator '\\+'");
    EXPECT_LIBRARY_EXIT(*this, node_unary_minus(tt, nullptr, env), 1,
                        "not suitable constant for operator '- \\(unary\\)'");
    EXPECT_LIBRARY_EXIT(*this, node_divide(tt, num(2), env), 1,
                        "not suitable constants for operator '/'");
    EXPECT_LIBRARY_EXIT(*this, node_mod(tt, num(2), env), 1,
                        "not suitable constants for operator 'mod'");
    EXPECT_LIBRARY_EXIT(*this, node_bit_range(tt, num(2), env), 1,
                        "not suitable constants for operator 'bit-selection-range'");
}

TEST_F(ConstOpsTest, EqualityIsIdentity) {
    EXPECT_EQ(node_equal(num(3), num(3), env), tt);
    EXPECT_EQ(node_equal(num(3), num(4), env), ff);
    EXPECT_EQ(node_not_equal(num(3), num(3), env), ff);
    EXPECT_EQ(node_not_equal(atom("a"), num(3), env), tt);
    EXPECT_EQ(node_bit_range(num(3), num(1), env), find(RANGE, num(3), num(1)));
}

TEST_F(ConstOpsTest, UnionAndMembership) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    node_ptr z = atom("z");
    // Lists are ordered by element address.
    node_ptr sorted[3] = {x, y, z};
    // Addresses vary from run to run, so the atoms are sorted before a, b and c are named; casting
    // to uintptr_t gives them a defined order.
    std::sort(sorted, sorted + 3,
              [](node_ptr a, node_ptr b) { return (uintptr_t)a < (uintptr_t)b; });
    // Builds from the last element back so that the first becomes the head. It does not sort, so
    // callers list the elements in address order.
    auto list = [&](std::initializer_list<node_ptr> elements) {
        node_ptr result = nullptr;
        for (auto it = std::rbegin(elements); it != std::rend(elements); ++it) {
            result = find(CONS, *it, result);
        }
        return result;
    };
    node_ptr a = sorted[0];
    node_ptr b = sorted[1];
    node_ptr c = sorted[2];
    EXPECT_EQ(node_union(list({a, b}), list({b, c}), env), list({a, b, c}));
    // A bare atom counts as a one-element set and comes out as a list, whereas a null operand
    // hands the other one back unwrapped.
    EXPECT_EQ(node_union(a, a, env), list({a}));
    EXPECT_EQ(node_union(c, a, env), list({a, c}));
    EXPECT_EQ(node_union(nullptr, a, env), a);
    EXPECT_EQ(node_union(a, nullptr, env), a);
    EXPECT_EQ(node_setin(b, list({a, b}), env), tt);
    // A list on the left is tested as a subset: c is missing from {a, b}, so the answer is FALSE
    // although a is present.
    EXPECT_EQ(node_setin(list({a, c}), list({a, b}), env), ff);
    EXPECT_EQ(node_setin(list({a, b}), list({a, b, c}), env), tt);
    EXPECT_EQ(node_setin(a, a, env), tt);
}

} // namespace
