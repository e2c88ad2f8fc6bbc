/*
 * Checks bit-level arithmetic on QNumber values, above all around 2^63, where a result no longer
 * fits a signed 64-bit long and needs the big form. Values are compared as numbers or text, and
 * is_small tells which form holds them, because the same number can be held in either. Several
 * operations write to an out parameter, so the tests also look at what an earlier value or form of
 * that object does to the result.
 */
#include "zentrov/utils/bvnumber.h"

#include <gtest/gtest.h>

#include <climits>

using zent::BVNumber;
using zent::QNumber;

namespace {

// Forces the big form on a number that would fit the small one, so that big-form paths can be
// tested with values such as 0 and 1.
QNumber big(const char* text) {
    QNumber x = QNumber::from_str(text);
    x.make_big();
    return x;
}

TEST(BVNumber, PowersOfTwoSwitchFormAt63) {
    EXPECT_TRUE(BVNumber::pow2(61).is_small());
    EXPECT_TRUE(BVNumber::pow2(62).is_small());
    // 2^62 is the largest power of two in a signed 64-bit long; 2^63 is one more than LONG_MAX.
    EXPECT_EQ(BVNumber::pow2(62), QNumber(1L << 62));
    QNumber p = BVNumber::pow2(63);
    EXPECT_FALSE(p.is_small());
    EXPECT_EQ(p.to_str(), "9223372036854775808");
    // The target is big beforehand and stays big, although 8 would fit the small form.
    QNumber out = big("1");
    BVNumber::pow2(3, out);
    EXPECT_FALSE(out.is_small());
    EXPECT_EQ(out, 8);
}

TEST(BVNumber, Shifts) {
    QNumber out;
    BVNumber::bit_left_shift(QNumber(1), 62, out);
    EXPECT_TRUE(out.is_small());
    EXPECT_EQ(out, QNumber(1L << 62));
    QNumber out2;
    BVNumber::bit_left_shift(QNumber(1), 63, out2);
    EXPECT_FALSE(out2.is_small());
    EXPECT_EQ(out2.to_str(), "9223372036854775808");
    QNumber out3;
    BVNumber::bit_left_shift(QNumber(3), 4, out3);
    EXPECT_EQ(out3, 48);
    // out3 still holds 48 here and must be overwritten.
    BVNumber::bit_left_shift(QNumber(5), 0, out3);
    EXPECT_EQ(out3, 5);

    EXPECT_EQ(BVNumber::bit_right_shift(QNumber(5), 1), 2);
    // A plain C++ shift of a 64-bit value by 64 is undefined, so this amount needs its own answer.
    EXPECT_EQ(BVNumber::bit_right_shift(QNumber(5), 64), 0);
    QNumber r = BVNumber::bit_right_shift(BVNumber::pow2(70), 70);
    EXPECT_FALSE(r.is_small());
    EXPECT_EQ(r, 1);
}

TEST(BVNumber, BitTestsAndUpdates) {
    EXPECT_TRUE(BVNumber::test_bit(QNumber(5), 0));
    EXPECT_FALSE(BVNumber::test_bit(QNumber(5), 1));
    EXPECT_TRUE(BVNumber::test_bit(QNumber(5), 2));
    EXPECT_FALSE(BVNumber::test_bit(QNumber(5), 70));
    EXPECT_TRUE(BVNumber::test_bit(BVNumber::pow2(70), 70));

    QNumber x(0);
    BVNumber::set_bit(x, 63, true);
    EXPECT_FALSE(x.is_small());
    EXPECT_EQ(x.to_str(), "9223372036854775808");
    QNumber y(0);
    // Clearing a bit that is already 0 must not change the form, even at position 63.
    BVNumber::set_bit(y, 63, false);
    EXPECT_TRUE(y.is_small());
    EXPECT_EQ(y, 0);
    // Binary 101 becomes 111 and then 110, which is 6.
    QNumber z(5);
    BVNumber::set_bit(z, 1, true);
    BVNumber::set_bit(z, 0, false);
    EXPECT_EQ(z, 6);
    BVNumber::set_bit(x, 63, false);
    EXPECT_EQ(x, 0);
}

TEST(BVNumber, CountLeadingZeros) {
    struct Case {
        QNumber x;
        unsigned long width;
        unsigned long expected;
    };
    // The result is the width minus the bit length, and 0 when the number is wider: 2^70 has 71
    // bits, so width 100 gives 29 and width 70 gives 0.
    const Case cases[] = {
        {QNumber(1), 8, 7},
        {QNumber(0), 8, 8},
        {QNumber(256), 8, 0},
        {QNumber(1), 100, 99},
        {QNumber(1), 64, 63},
        {QNumber(0), 64, 64},
        {BVNumber::pow2(70), 100, 29},
        {BVNumber::pow2(70), 70, 0},
        {big("0"), 12, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BVNumber::count_leading_zeros(c.x, c.width), c.expected)
            << c.x << " in " << c.width;
    }
}

TEST(BVNumber, TrimAndTwosComplement) {
    // Trimming is reduction modulo 2^width: 300 - 256 = 44, and -1 becomes 255.
    QNumber x(300);
    BVNumber::trim(x, 8);
    EXPECT_EQ(x, 44);
    QNumber y(255);
    BVNumber::trim(y, 8);
    EXPECT_EQ(y, 255);
    QNumber w = BVNumber::pow2(70);
    w += 5L;
    BVNumber::trim(w, 64);
    EXPECT_EQ(w, 5);
    QNumber m(-1);
    BVNumber::trim(m, 8);
    EXPECT_EQ(m, 255);

    EXPECT_EQ(BVNumber::twos_complement(QNumber(-1), 8), 255);
    EXPECT_EQ(BVNumber::twos_complement(QNumber(3), 8), 3);
    EXPECT_EQ(BVNumber::twos_complement(QNumber(-1), 64).to_str(), "18446744073709551615");
}

TEST(BVNumber, NegationAtWidthLimits) {
    QNumber out;
    BVNumber::neg(8, QNumber(1), out);
    EXPECT_EQ(out, 255);
    // 2^8 - 0 would be 256, which is outside the width, so zero must map to zero.
    BVNumber::neg(8, QNumber(0), out);
    EXPECT_EQ(out, 0);
    QNumber n64;
    BVNumber::neg(64, QNumber(1), n64);
    EXPECT_EQ(n64.to_str(), "18446744073709551615");
    QNumber n63;
    BVNumber::neg(63, QNumber(1), n63);
    EXPECT_EQ(n63, LONG_MAX);
    // Input and output are the same object; 16 - 3 = 13 requires reading before overwriting.
    QNumber self(3);
    BVNumber::neg(4, self, self);
    EXPECT_EQ(self, 13);
}

TEST(BVNumber, BitwiseOperations) {
    QNumber out;
    // Each call passes the operation twice, for longs and for GMP integers. 1100 and 1010 give
    // 1000, 1110 and 0110.
    BVNumber::bit_op(QNumber(12), QNumber(10), BVNumber::bit_and_l, mpz_and, out);
    EXPECT_EQ(out, 8);
    BVNumber::bit_op(QNumber(12), QNumber(10), BVNumber::bit_or_l, mpz_ior, out);
    EXPECT_EQ(out, 14);
    BVNumber::bit_op(QNumber(12), QNumber(10), BVNumber::bit_xor_l, mpz_xor, out);
    EXPECT_EQ(out, 6);
    QNumber wide = BVNumber::pow2(70);
    wide += 12L;
    QNumber out2;
    BVNumber::bit_op(wide, QNumber(10), BVNumber::bit_and_l, mpz_and, out2);
    EXPECT_FALSE(out2.is_small());
    EXPECT_EQ(out2, 8);

    // The search includes the start position and gives -1 when no set bit is left; 12 has bits 2
    // and 3.
    EXPECT_EQ(BVNumber::scan_bit_1_l(12, 0), 2);
    EXPECT_EQ(BVNumber::scan_bit_1_l(12, 3), 3);
    EXPECT_EQ(BVNumber::scan_bit_1_l(12, 4), -1);
    EXPECT_EQ(BVNumber::scan_bit_1_l(-1, 63), 63);
    EXPECT_EQ(BVNumber::scan_bit_1_l(1, 64), -1);
}

} // namespace
