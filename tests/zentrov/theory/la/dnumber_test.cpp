/*
 * Checks DNumber, a pair of rationals ordered by the first part and then by the second, both in
 * its arithmetic and in how stored values are shared. Two numbers with equal get_word hold the
 * same stored value and shares counts the holders, so the sharing tests read both beside the
 * printed text. The infinities are static numbers, compared here by word. The pool behind the
 * numbers is static too, so its test measures growth from the state it finds.
 */
#include "tests/zentrov/theory/la/la_testing.h"
#include "zentrov/theory/la/dnumber.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

namespace zent {
namespace la {
namespace {

using latesting::q;

// An infinite operand is handed back as it is: subtracting or scaling does not turn its sign, so
// five - minf is minf and minf * -1 stays minf. With two infinities the left one wins, as in minf
// + pinf.
TEST(DNumberTest, InfinityRules) {
    const DNumber& pinf = DNumber::plus_inf;
    const DNumber& minf = DNumber::minus_inf;
    DNumber five(5, 0);
    struct Case {
        DNumber result;
        const DNumber& expected;
    } cases[] = {
        {pinf - pinf, pinf},  {five - minf, minf}, {five - pinf, pinf},
        {minf * q(-1), minf}, {pinf * q(0), pinf}, {minf + pinf, minf},
        {five + pinf, pinf},  {pinf + five, pinf}, {minf - five, minf},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.result.is_inf());
        EXPECT_EQ(c.result.get_word(), c.expected.get_word()) << c.result << " " << c.expected;
    }
    DNumber x = five;
    x += pinf;
    EXPECT_EQ(x.get_word(), pinf.get_word());
    DNumber y = minf;
    y += five;
    EXPECT_EQ(y.get_word(), minf.get_word());
}

// The second part matters only when the first is an integer: (3, -1) lies just below 3 and gives
// 2, while (7/2, -1) still gives 3.
TEST(DNumberTest, Floor) {
    struct Case {
        DNumber value;
        QNumber floor;
    } cases[] = {
        {DNumber(3, -1), q(2)},       {DNumber(3, 0), q(3)},
        {DNumber(3, 1), q(3)},        {DNumber(q(-5, 2), 7), q(-3)},
        {DNumber(q(7, 2), -1), q(3)}, {DNumber(q(-7, 2), 0), q(-4)},
        {DNumber(q(-3), -1), q(-4)},  {DNumber(q(1, 3), q(-1, 2)), q(0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.floor(), c.floor) << c.value;
    }
}

TEST(DNumberTest, Comparisons) {
    DNumber five(5, 0);
    EXPECT_EQ(cmp(DNumber::plus_inf, five, true), 1);
    EXPECT_EQ(cmp(five, DNumber::minus_inf, true), 1);
    EXPECT_EQ(cmp(DNumber::minus_inf, DNumber::plus_inf, true), -1);
    EXPECT_EQ(cmp(DNumber::plus_inf, DNumber(DNumber::plus_inf), true), 0);
    // Without the infinities' rule the rational parts are compared: 1 < 5.
    EXPECT_EQ(cmp(DNumber::plus_inf, five), -1);
    EXPECT_EQ(cmp(DNumber(3, -1), DNumber(3, 0)), -1);
    EXPECT_EQ(cmp(DNumber(3, 1), DNumber(3, 0)), 1);
    // The first parts decide, however large the second ones are.
    EXPECT_EQ(cmp(DNumber(2, 100), DNumber(3, -100)), -1);
    EXPECT_TRUE(DNumber(3, 0) < DNumber(3, 1));
    EXPECT_FALSE(DNumber(3, 1) < DNumber(3, 1));
}

TEST(DNumberTest, ZeroSumIsPooled) {
    DNumber a(2, 1);
    DNumber b(-2, -1);
    DNumber sum = a + b;
    DNumber zero;
    EXPECT_NE(sum.get_word(), zero.get_word());
    EXPECT_EQ(cmp(sum, zero), 0);
    EXPECT_EQ(sum.to_str(), "<0,0>");
    EXPECT_EQ(sum.shares(), 1);
    // The static zero is never seen as held alone.
    EXPECT_EQ(zero.shares(), 2);
    // The count of the static zero stays at 2 whatever the number of copies, so adding to a copy
    // must write elsewhere.
    DNumber zero_copy = zero;
    EXPECT_EQ(zero.shares(), 2);
    zero_copy += a;
    EXPECT_EQ(zero_copy.to_str(), "<2,1>");
    EXPECT_EQ(zero.to_str(), "<0,0>");
}

TEST(DNumberTest, SharingAndInPlaceAddition) {
    DNumber a(1, 1);
    DNumber b = a;
    EXPECT_EQ(a.get_word(), b.get_word());
    EXPECT_EQ(a.shares(), 2);
    // The value is shared with a here, so the addition has to move b to a value of its own.
    b += DNumber(2, 0);
    EXPECT_EQ(a.to_str(), "<1,1>");
    EXPECT_EQ(b.to_str(), "<3,1>");
    EXPECT_EQ(a.shares(), 1);
    // Now b is the sole holder, and the next sum must reuse its storage.
    std::uintptr_t word = b.get_word();
    b += DNumber(q(1, 2), -1);
    EXPECT_EQ(b.get_word(), word);
    EXPECT_EQ(b.to_str(), "<7/2,0>");

    DNumber& self = a;
    // Self-assignment must not release the value while it has this single holder.
    a = self;
    EXPECT_EQ(a.shares(), 1);
    DNumber c = a;
    a = c;
    EXPECT_EQ(a.shares(), 2);
    EXPECT_EQ(a.to_str(), "<1,1>");
}

TEST(DNumberTest, ArithmeticAgreesWithPairsOfRationals) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<long> small(-9, 9);
    std::uniform_int_distribution<long> den(1, 4);
    for (int i = 0; i < 500; ++i) {
        QNumber ar(small(rng), den(rng)), ak(small(rng), den(rng));
        QNumber br(small(rng), den(rng)), bk(small(rng), den(rng));
        QNumber f(small(rng), den(rng));
        DNumber a(ar, ak), b(br, bk);
        DNumber sum = a + b, diff = a - b, prod = a * f;
        EXPECT_EQ(sum.get_r(), ar + br);
        EXPECT_EQ(sum.get_k(), ak + bk);
        EXPECT_EQ(diff.get_r(), ar - br);
        EXPECT_EQ(diff.get_k(), ak - bk);
        EXPECT_EQ(prod.get_r(), ar * f);
        EXPECT_EQ(prod.get_k(), ak * f);
        int expected = cmp(ar, br) != 0 ? cmp(ar, br) : cmp(ak, bk);
        EXPECT_EQ(cmp(a, b), expected);
        DNumber acc = a;
        acc += b;
        EXPECT_EQ(cmp(acc, sum), 0);
    }
}

// The pool keeps what earlier tests freed: numbers are taken until it
// grows, by one chunk.
TEST(DNumberTest, PoolGrowsByWholeChunks) {
    const std::size_t before = DNumber::pool.chunk_count();
    std::vector<DNumber> live;
    // The vector keeps the numbers alive so that none returns to the pool; the bound ends the loop
    // should the pool never grow.
    for (int i = 0; i < (1 << 26) && DNumber::pool.chunk_count() == before; ++i) {
        live.emplace_back(i, 0);
    }
    EXPECT_EQ(DNumber::pool.chunk_count(), before + 1);
    EXPECT_EQ(DNumber::pool.next_chunk_items(), 16384u);
}

} // namespace
} // namespace la
} // namespace zent
