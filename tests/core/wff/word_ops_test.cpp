/*
 * Checks the word operations by building words over the inherited env and comparing either the
 * number a result stands for or the resulting node itself. The helper word makes a constant word
 * and value_of turns a constant result back into an integer, so results can be held against plain
 * C++ arithmetic. Nodes are compared by pointer, which works only while equal expressions built in
 * env are one shared node. Bits made with atom have no number, so those tests compare the shape of
 * the result. Operands that do not fit end the process and are run as death tests.
 */
#include "core/wff/word_ops.h"

#include "tests/core/wff/expr_env.h"

#include <cstdint>
#include <functional>

namespace {

class WordOpsTest : public ExprEnv {
protected:
    node_ptr word(uint64_t value, int width) {
        return node_word_create_from_integer(value, width, env);
    }
    // The value of a word of constant bits; -1 when a bit is not constant.
    int64_t value_of(node_ptr w) {
        // Doubles and adds from the front of the bit list, so the first bit weighs most: ff, tt,
        // ff, tt gives 0, 1, 2, 5.
        int64_t value = 0;
        for (node_ptr cell = car(w); cell != nullptr; cell = cdr(cell)) {
            node_ptr bit = car(cell);
            // Constant bits are the shared nodes tt and ff, so a pointer test is enough. An
            // expression or a failure node gives -1, which the small constant words used here
            // never produce.
            if (bit != tt && bit != ff) {
                return -1;
            }
            value = value * 2 + (bit == tt ? 1 : 0);
        }
        return value;
    }
};

TEST_F(WordOpsTest, CreationAndConversion) {
    node_ptr w = word(5, 4);
    EXPECT_EQ(node_word_get_width(w), 4);
    EXPECT_EQ(value_of(w), 5);
    // Most significant bit first.
    EXPECT_EQ(car(car(w)), ff);
    // In 1000 only the top bit is set, so a cast that looked at the lowest bit would give ff.
    EXPECT_EQ(node_word_cast_bool(word(8, 4)), tt);
    array_t* bits = node_word_to_array(w);
    ASSERT_EQ(array_n(bits), 4);
    // The array runs the other way from the list: index 0 is the lowest bit. For 0101 that gives
    // tt and then ff, while the list begins with ff and then tt.
    EXPECT_EQ(array_fetch(node_ptr, bits, 0), tt);
    EXPECT_EQ(array_fetch(node_ptr, bits, 1), ff);
    EXPECT_EQ(node_word_create_from_array(bits, env), w);
    // The test releases the array itself, after the word has been rebuilt from it.
    array_free(bits);
    node_ptr x = atom("x");
    node_ptr xs = node_word_create(x, 3, env);
    EXPECT_EQ(node_word_get_width(xs), 3);
    EXPECT_EQ(car(car(xs)), x);
    // Takes the bare bit list, the car of a word, together with the width, and must arrive at the
    // same node as w.
    EXPECT_EQ(node_word_create_from_list(car(w), 4, env), w);
    EXPECT_EQ(node_word_apply_unary(xs, NOT, env), node_word_create(op(NOT, x), 3, env));
    EXPECT_EQ(node_word_apply_attime(xs, 2, env), node_word_create(op(ATTIME, x, num(2)), 3, env));
}

// Every operation on every pair of 3-bit constant words against integer arithmetic.
TEST_F(WordOpsTest, ArithmeticAndComparisonsAgainstIntegers) {
    // The literals 4, 7 and 8 below belong to this width: sign bit, largest value and modulus.
    // Changing n means changing them too.
    const int n = 3;
    // Reads three bits as two's complement: 3 stays 3, 4 becomes -4 and 6 becomes -2.
    auto sv = [](int64_t v) { return v >= 4 ? v - 8 : v; };
    // The C++ remainder keeps the sign of the dividend, so 8 is added before the second one: -3
    // gives -3, then 5.
    auto wrap = [](int64_t v) { return ((v % 8) + 8) % 8; };
    for (int64_t a = 0; a < 8; ++a) {
        node_ptr x = word(a, n);
        EXPECT_EQ(value_of(node_word_uminus(x, env)), wrap(-a));
        EXPECT_EQ(value_of(node_word_not(x, env)), 7 - a);
        for (int64_t b = 0; b < 8; ++b) {
            node_ptr y = word(b, n);
            EXPECT_EQ(value_of(node_word_plus(x, y, env)), wrap(a + b));
            EXPECT_EQ(value_of(node_word_minus(x, y, env)), wrap(a - b));
            EXPECT_EQ(value_of(node_word_times(x, y, env)), wrap(a * b)) << a << "*" << b;
            EXPECT_EQ(value_of(node_word_and(x, y, env)), a & b);
            EXPECT_EQ(value_of(node_word_or(x, y, env)), a | b);
            EXPECT_EQ(value_of(node_word_xor(x, y, env)), a ^ b);
            EXPECT_EQ(value_of(node_word_xnor(x, y, env)), 7 - (a ^ b));
            EXPECT_EQ(value_of(node_word_iff(x, y, env)), 7 - (a ^ b));
            EXPECT_EQ(value_of(node_word_implies(x, y, env)), ((7 - a) | b) & 7);
            EXPECT_EQ(node_word_equal(x, y, env), a == b ? tt : ff);
            EXPECT_EQ(node_word_notequal(x, y, env), a != b ? tt : ff);
            EXPECT_EQ(node_word_unsigned_less(x, y, env), a < b ? tt : ff);
            EXPECT_EQ(node_word_unsigned_less_equal(x, y, env), a <= b ? tt : ff);
            EXPECT_EQ(node_word_unsigned_greater(x, y, env), a > b ? tt : ff);
            EXPECT_EQ(node_word_unsigned_greater_equal(x, y, env), a >= b ? tt : ff);
            EXPECT_EQ(node_word_signed_less(x, y, env), sv(a) < sv(b) ? tt : ff);
            EXPECT_EQ(node_word_signed_less_equal(x, y, env), sv(a) <= sv(b) ? tt : ff);
            EXPECT_EQ(node_word_signed_greater(x, y, env), sv(a) > sv(b) ? tt : ff);
            EXPECT_EQ(node_word_signed_greater_equal(x, y, env), sv(a) >= sv(b) ? tt : ff);
            // Integer division by zero is undefined in C++, so there is no expected value to
            // compare with; DivisionByZeroGivesFailureBits covers a zero divisor.
            if (b != 0) {
                EXPECT_EQ(value_of(node_word_unsigned_divide(x, y, env)), a / b);
                EXPECT_EQ(value_of(node_word_unsigned_mod(x, y, env)), a % b);
                // Division truncates toward zero as in C++: 5 by 2 is -3 / 2 = -1, the word 7. The
                // one overflow, -4 / -1 = 4, wraps to the word 4, which reads as -4 again.
                EXPECT_EQ(value_of(node_word_signed_divide(x, y, env)), wrap(sv(a) / sv(b)))
                    << a << "/" << b;
                EXPECT_EQ(value_of(node_word_signed_mod(x, y, env)), wrap(sv(a) % sv(b)))
                    << a << "%" << b;
            }
        }
    }
}

TEST_F(WordOpsTest, AdderCarryAndSmallCases) {
    node_ptr carry = nullptr;
    // 01 + 11 = 100, so both sum bits are clear and the third bit comes back through carry.
    node_ptr sum = node_word_adder(word(1, 2), word(3, 2), ff, &carry, env);
    EXPECT_EQ(value_of(sum), 0);
    EXPECT_EQ(carry, tt);
    EXPECT_EQ(value_of(node_word_times(word(3, 3), word(3, 3), env)), 1);
    // In two bits 2 reads as -2 and is less than 1; an unsigned comparison would say the opposite.
    EXPECT_EQ(node_word_signed_less(word(2, 2), word(1, 2), env), tt);
}

TEST_F(WordOpsTest, DivisionByZeroGivesFailureBits) {
    node_ptr remainder = nullptr;
    node_ptr quotient = node_word_unsigned_divide_reminder(word(5, 3), word(0, 3), &remainder, env);
    // Failure nodes are looked up in the manager that belongs to the same env they were made in.
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    for (node_ptr w : {quotient, remainder}) {
        for (node_ptr cell = car(w); cell != nullptr; cell = cdr(cell)) {
            ASSERT_TRUE(node_is_failure(car(cell)));
            EXPECT_STREQ(ErrorMgr_failure_get_msg(errors, car(cell)), "Division by zero");
        }
    }
    // A symbolic divisor keeps the failure behind its test.
    node_ptr x = node_word_create(atom("x"), 2, env);
    node_ptr q = node_word_unsigned_divide(word(1, 2), x, env);
    EXPECT_EQ(value_of(q), -1);
}

TEST_F(WordOpsTest, SelectionConcatenationAndExtension) {
    node_ptr w = word(0xA5, 8);
    EXPECT_EQ(value_of(node_word_selection(w, range(7, 4), env)), 0xA);
    EXPECT_EQ(value_of(node_word_selection(w, range(0, 0), env)), 1);
    EXPECT_EQ(node_word_selection(uword(0xA5, 8), range(3, 0), env), uword(5, 4));
    // Selecting from a signed word gives an unsigned one: the low four ones of -1 are 15, not -1.
    EXPECT_EQ(node_word_selection(sword(-1, 8), range(3, 0), env), uword(15, 4));
    // The first operand supplies the high bits: 10 followed by 001 is 10001, that is 17.
    EXPECT_EQ(value_of(node_word_concat(word(2, 2), word(1, 3), env)), 17);
    EXPECT_EQ(node_word_get_width(node_word_concat(word(2, 2), word(1, 3), env)), 5);
    // Two bits are added in front of 101. With true they copy the sign bit, giving 11101 = 29;
    // with false they are zero, giving 00101 = 5.
    EXPECT_EQ(value_of(node_word_extend(word(5, 3), num(2), true, env)), 29);
    EXPECT_EQ(value_of(node_word_extend(word(5, 3), num(2), false, env)), 5);
    EXPECT_EQ(node_word_make_conjuction(word(7, 3), env), tt);
    EXPECT_EQ(node_word_make_conjuction(word(6, 3), env), ff);
    EXPECT_EQ(node_word_make_disjunction(word(0, 3), env), ff);
    EXPECT_EQ(node_word_make_disjunction(word(2, 3), env), tt);
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    node_ptr xy = node_word_create_from_list(find(CONS, x, find(CONS, y)), 2, env);
    // Conjunction folds from TRUE in list order: and(y, and(x, TRUE)).
    EXPECT_EQ(node_word_make_conjuction(xy, env), op(AND, y, x));
}

TEST_F(WordOpsTest, NonWordOperandsAreUnreachable) {
    EXPECT_EXIT(node_word_plus(num(1), word(1, 2), env), ::testing::ExitedWithCode(4),
                "reached invalid code");
    // Both operands are words here, but their widths 3 and 2 differ, which ends the process with
    // the same code.
    EXPECT_EXIT(node_word_and(word(1, 3), word(1, 2), env), ::testing::ExitedWithCode(4),
                "reached invalid code");
    EXPECT_EXIT(node_word_signed_less(word(1, 2), tt, env), ::testing::ExitedWithCode(4),
                "reached invalid code");
}

} // namespace
