/*
 * Checks IEEEFloat against hand-worked bit patterns and against independent references: host float
 * and double, GMP rationals, and a search over the patterns of a format. Values enter through make
 * as raw patterns and come back through bits_of or get_bits, so -0 and +0 stay distinct in the
 * assertions. as_rational moves a value onto the rational algorithms, which lets one test compare
 * both representations. The rounding mode travels in the receiver's rm field, while host
 * references change the floating-point environment and restore it afterwards. Random tests use
 * fixed seeds, and the softfloat exception flags are expected to stay zero.
 */
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/softfloat.h"

#include <gtest/gtest.h>

#include <gmp.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using zent::IEEEFloat;
using zent::QNumber;
using Fmt = IEEEFloat::format;
using Mode = IEEEFloat::rounding_mode;

// The arguments are exponent bits and fraction bits. The sign adds one more, so the patterns are
// 32, 64 and 16 bits wide.
const Fmt kSingle(8, 23), kDouble(11, 52), kHalf(5, 10);
// Tests index this table and kHostModes with the same m, and the expected values in
// HalfPrecisionRounding follow the same order. Reordering one of them means reordering all.
const Mode kModes[4] = {IEEEFloat::RNE, IEEEFloat::RTZ, IEEEFloat::RTP, IEEEFloat::RTN};
// Host rounding modes in the value type's numbering.
const int kHostModes[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};

// Goes through decimal text so that a pattern with the top bit set, such as 0x8000000000000000,
// stays a positive number.
QNumber q(std::uint64_t v) {
    return QNumber::from_str(std::to_string(v));
}

// std::stoull throws for a value above 64 bits, so this serves formats up to 64 bits wide. The
// tests on Fmt(15, 112) compare get_bits() or classify the value instead.
std::uint64_t bits_of(const IEEEFloat& x) {
    return std::stoull(x.get_bits().to_str());
}

// The mode is written after from_bits, which takes none. Right-hand operands can keep the default
// RNE, because an operation rounds in its receiver's mode.
IEEEFloat make(const Fmt& f, std::uint64_t bits, Mode mode = IEEEFloat::RNE) {
    IEEEFloat x = IEEEFloat::from_bits(q(bits), f);
    x.rm = mode;
    return x;
}

// The same value held as a rational pattern, so that it computes through
// the exact algorithms even in the two word formats. Adding to +0 under
// RTN reproduces every pattern, -0 included.
IEEEFloat as_rational(const IEEEFloat& x) {
    // Naming the representation overrides the best one for the format. The mode matters for one
    // input: +0 plus -0 is -0 under RTN but +0 under the other three modes, which would lose the
    // sign.
    IEEEFloat r(x.get_format(), IEEEFloat::REPR_QNUMBER, IEEEFloat::RTN);
    r += x;
    // The sum ran under RTN, so the mode of x has to come back before the caller computes with the
    // result.
    r.rm = x.rm;
    return r;
}

// The 32-bit pattern widens with zeros above it, so it compares directly with what bits_of returns
// for a binary32 value.
std::uint64_t single_bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::uint64_t double_bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

TEST(IEEEFloat, Representations) {
    EXPECT_EQ(IEEEFloat::get_best_repr(kSingle), IEEEFloat::REPR_WORD32);
    EXPECT_EQ(IEEEFloat::get_best_repr(kDouble), IEEEFloat::REPR_WORD64);
    EXPECT_EQ(IEEEFloat::get_best_repr(kHalf), IEEEFloat::REPR_QNUMBER);
    EXPECT_EQ(IEEEFloat(kDouble, IEEEFloat::RTP).get_repr(), IEEEFloat::REPR_WORD64);
    EXPECT_EQ(make(kHalf, 0x3C00).get_repr(), IEEEFloat::REPR_QNUMBER);
    // The exponent width sits above bit 32 and the fraction width below, so (8, 23) and (23, 8)
    // hash differently.
    EXPECT_EQ(kSingle.hash(), (8ull << 32) + 23);
    EXPECT_EQ(kDouble.hash(), (11ull << 32) + 52);
    // The derived constants follow from the widths: the bias is 2^7 - 1 = 127 for 8 exponent bits,
    // and (5, 10) gives 2^5 - 1 = 31 and 2^10 - 1 = 1023.
    EXPECT_EQ(kSingle.bias(), QNumber(127));
    EXPECT_EQ(kHalf.max_exponent(), QNumber(31));
    EXPECT_EQ(kHalf.max_mantissa(), QNumber(1023));

    // A default-constructed value has the empty format (0, 0), yet it must still print without an
    // error, as a zero with no exponent or fraction digits.
    IEEEFloat placeholder;
    EXPECT_EQ(placeholder.get_format(), Fmt(0, 0));
    EXPECT_EQ(placeholder.to_str(), "[0:0]+0{0}");
    EXPECT_EQ(placeholder.to_float_str(), "0");

    // Copies and assignments are deep and keep the rounding mode.
    IEEEFloat a = make(kHalf, 0x3C00, IEEEFloat::RTP);
    IEEEFloat b = a;
    // 1 + 1 gives 2, pattern 0x4000. If b shared its rational with a, the check on a below would
    // see 0x4000 as well.
    b += make(kHalf, 0x3C00);
    EXPECT_EQ(bits_of(a), 0x3C00u);
    EXPECT_EQ(bits_of(b), 0x4000u);
    EXPECT_EQ(b.get_rounding_mode(), IEEEFloat::RTP);
    a = b;
    // Self-assignment on purpose.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wself-assign-overloaded"
#endif
    a = a;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    EXPECT_EQ(bits_of(a), 0x4000u);
    // Assignment also replaces format and representation: a held a rational (5, 10) value and must
    // now be a 32-bit word.
    a = make(kSingle, 0x3F800000);
    EXPECT_EQ(a.get_repr(), IEEEFloat::REPR_WORD32);
}

TEST(IEEEFloat, BitPatternsAndSpecialValues) {
    // The canonical NaN has the sign set, all exponent bits set and a fraction of 1. ErrorMessages
    // shows that from_bits refuses 0x7FC00000, so a host NaN pattern cannot simply be passed in.
    const IEEEFloat nan = make(kSingle, 0xFF800001);
    EXPECT_TRUE(nan.is_nan());
    // The largest finite value has the exponent field one below all ones and a full fraction: 254
    // and 23 ones make 0x7F7FFFFF. The largest subnormal has exponent field 0 and the same full
    // fraction.
    EXPECT_EQ(IEEEFloat::max_value(kSingle).get_bits(), q(0x7F7FFFFF));
    EXPECT_EQ(IEEEFloat::max_value(kHalf).get_bits(), q(0x7BFF));
    EXPECT_EQ(IEEEFloat::max_subnormal_value(kSingle).get_bits(), q(0x007FFFFF));
    EXPECT_EQ(IEEEFloat::max_subnormal_value(kDouble).get_bits(), q(0x000FFFFFFFFFFFFF));
    EXPECT_EQ(IEEEFloat::minus_inf(kDouble).get_bits(), q(0xFFF0000000000000));
    EXPECT_EQ(IEEEFloat::minus_inf(kHalf).get_bits(), q(0xFC00));

    // Fmt(15, 112) is 128 bits wide, so this loop compares patterns as QNumber values and does not
    // use bits_of.
    for (const Fmt& f : {kSingle, kDouble, kHalf, Fmt(15, 112)}) {
        SCOPED_TRACE(f.e);
        IEEEFloat x(f, IEEEFloat::RTZ);
        EXPECT_TRUE(x.is_zero());
        EXPECT_FALSE(x.get_sign());
        x.self_nan();
        EXPECT_TRUE(x.is_nan());
        const QNumber canonical = x.get_bits();
        x.self_neg();
        EXPECT_EQ(x.get_bits(), canonical); // a NaN keeps its sign
        // Unlike self_neg, set_sign does change the sign of a NaN. NaNResults relies on this to
        // build a NaN that differs from the canonical one.
        x.set_sign(false);
        EXPECT_TRUE(x.is_nan());
        EXPECT_FALSE(x.get_sign());
        x.self_inf(true);
        EXPECT_TRUE(x.is_inf());
        EXPECT_TRUE(x.get_sign());
        x.self_neg();
        EXPECT_FALSE(x.get_sign());
        x.self_zero(true);
        EXPECT_TRUE(x.is_zero());
        EXPECT_TRUE(x.get_sign());
        // None of the self_ calls above may touch the rounding mode given to the constructor.
        EXPECT_EQ(x.get_rounding_mode(), IEEEFloat::RTZ);
        // Pattern 1 has a zero exponent field and the last fraction bit set, which is the smallest
        // positive subnormal in each of these formats.
        const IEEEFloat sub = IEEEFloat::from_bits(QNumber(1), f);
        EXPECT_TRUE(sub.is_subnormal());
        EXPECT_FALSE(IEEEFloat::max_value(f).is_subnormal());
    }
    EXPECT_EQ(make(kSingle, 0).get_bits(), QNumber(0));
    IEEEFloat y(kDouble, IEEEFloat::RNE);
    y.self_nan();
    // This is 0xFFF0000000000001 in decimal, the binary64 form of the canonical NaN. The binary32
    // text further down is 0xFF800001.
    EXPECT_EQ(y.get_bits().to_str(), "18442240474082181121");
    y = IEEEFloat(kSingle, IEEEFloat::RNE);
    y.self_nan();
    EXPECT_EQ(y.get_bits().to_str(), "4286578689");
}

// The operators follow IEEE rules, so the two zeros are equal and a NaN is unequal even to itself.
// ieee_cmp returns -1, 0 or 1 for ordered operands and -2 as soon as a NaN is involved.
TEST(IEEEFloat, ComparisonsInEveryRepresentation) {
    struct Values {
        Fmt f;
        std::uint64_t minus_zero, one, two, minus_one;
    };
    const Values sets[] = {
        {kSingle, 0x80000000, 0x3F800000, 0x40000000, 0xBF800000},
        {kDouble, 0x8000000000000000, 0x3FF0000000000000, 0x4000000000000000, 0xBFF0000000000000},
        {kHalf, 0x8000, 0x3C00, 0x4000, 0xBC00},
    };
    for (const Values& v : sets) {
        // The second pass runs the same checks on rational patterns, which for binary32 and
        // binary64 are not the default representation.
        for (bool rational : {false, true}) {
            SCOPED_TRACE(std::to_string(v.f.e) + (rational ? " rational" : " best"));
            auto val = [&](std::uint64_t b) {
                IEEEFloat x = make(v.f, b);
                return rational ? as_rational(x) : x;
            };
            IEEEFloat nan(v.f, IEEEFloat::RNE);
            nan.self_nan();
            if (rational)
                nan = as_rational(nan);
            const IEEEFloat mz = val(v.minus_zero), pz = val(0), one = val(v.one), two = val(v.two),
                            m1 = val(v.minus_one);
            EXPECT_TRUE(mz == pz);
            EXPECT_FALSE(mz < pz);
            EXPECT_TRUE(mz <= pz);
            EXPECT_TRUE(pz <= mz);
            EXPECT_FALSE(nan == nan);
            EXPECT_FALSE(nan < one);
            EXPECT_FALSE(one <= nan);
            EXPECT_EQ(ieee_cmp(nan, one), -2);
            EXPECT_EQ(ieee_cmp(one, two), -1);
            EXPECT_EQ(ieee_cmp(two, one), 1);
            EXPECT_EQ(ieee_cmp(pz, mz), 0);
            EXPECT_TRUE(m1 < mz);
            EXPECT_TRUE(m1 < one);
            EXPECT_FALSE(one < m1);
            // The flags are global state shared by all softfloat calls, so a comparison with a NaN
            // must not leave one set for whatever runs next.
            EXPECT_EQ(zent::swflt::float_exception_flags, 0);
        }
    }
}

// Packed gives a total order that sorting can rely on: NaN, negative values, -0, +0, positive
// values. It differs from the IEEE operators in two ways, since the zeros are distinct and a NaN
// equals another NaN of the same pattern.
TEST(IEEEFloat, PackedOrder) {
    for (const Fmt& f : {kSingle, kDouble, kHalf}) {
        SCOPED_TRACE(f.e);
        IEEEFloat nan(f, IEEEFloat::RNE);
        nan.self_nan();
        const IEEEFloat one = IEEEFloat::from_number(QNumber(1), f, IEEEFloat::RNE);
        IEEEFloat minus_one = one;
        minus_one.self_neg();
        IEEEFloat mz(f, IEEEFloat::RNE), pz(f, IEEEFloat::RNE);
        mz.self_zero(true);
        std::vector<const IEEEFloat*> values = {&one, &pz, &nan, &minus_one, &mz};
        // A Packed refers to its value by pointer, so the values have to outlive the vector. The
        // checks below compare these pointers and not the numbers behind them.
        std::vector<IEEEFloat::Packed> packed;
        for (const IEEEFloat* v : values)
            packed.emplace_back(v);
        std::sort(packed.begin(), packed.end(),
                  [](const IEEEFloat::Packed& a, const IEEEFloat::Packed& b) { return a < b; });
        const std::vector<const IEEEFloat*> expected = {&nan, &minus_one, &mz, &pz, &one};
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(packed[i].value, expected[i]) << i;
        EXPECT_FALSE(IEEEFloat::Packed(&mz) == IEEEFloat::Packed(&pz));
        IEEEFloat nan2 = nan;
        EXPECT_TRUE(IEEEFloat::Packed(&nan) == IEEEFloat::Packed(&nan2));
    }
}

TEST(IEEEFloat, ToNumberAndText) {
    // The smallest (5, 10) subnormal is 2^-10 * 2^-14 = 2^-24, or 1/16777216. A rational has no
    // signed zero, so -0 converts to plain 0.
    EXPECT_EQ(make(kHalf, 1).to_number(), QNumber(1, 16777216));
    EXPECT_EQ(make(kHalf, 0x8000).to_number(), QNumber(0));
    EXPECT_EQ(make(kSingle, 0xC0200000).to_number(), QNumber(-5, 2));
    // The exponent field 0x434 is 1076, and 1076 - 1023 = 53, so the value is 2^53.
    EXPECT_EQ(make(kDouble, 0x4340000000000000).to_number().to_str(), "9007199254740992");

    // The decimal text is exact and not shortened: a binary fraction always ends in decimal, as
    // 2^-10 does in 0.0009765625.
    EXPECT_EQ(make(kSingle, 0x3E000000).to_float_str(), "0.125");
    EXPECT_EQ(make(kSingle, 0x44800000).to_float_str(), "1024");
    EXPECT_EQ(make(kSingle, 0x42C80000).to_float_str(), "100");
    EXPECT_EQ(make(kSingle, 0x41480000).to_float_str(), "12.5");
    EXPECT_EQ(make(kHalf, 0xC100).to_float_str(), "-2.5");
    EXPECT_EQ(make(kSingle, 0x80000000).to_float_str(), "-0");
    EXPECT_EQ(make(kSingle, 0).to_float_str(), "0");
    EXPECT_EQ(make(kSingle, 0x3A800000).to_float_str(), "0.0009765625");

    // The full text is the format, then the value, then sign, exponent and fraction bits. Infinity
    // and NaN print as words here, whereas to_float_str throws for them.
    EXPECT_EQ(make(kSingle, 0x3F800000).to_str(), "[8:23]1{0_01111111_00000000000000000000000}");
    EXPECT_EQ(make(kHalf, 0xFC00).to_str(), "[5:10]-Inf{1_11111_0000000000}");
    EXPECT_EQ(make(kHalf, 0xFC01).to_str(), "[5:10]NaN{1_11111_0000000001}");
    EXPECT_EQ(make(kHalf, 0x8001).to_str(),
              "[5:10]-0.000000059604644775390625{1_00000_0000000001}");
}

// A nonzero width keeps the integer modulo 2^width and leaves the sign in place, so with width 8
// the value 300 loses one 256 and becomes 44, and -300 becomes -44. A width of 0 drops the
// fraction in every mode and sets no bound on the result.
TEST(IEEEFloat, ToIntegerEdges) {
    struct Row {
        std::uint64_t bits;
        Mode mode;
        unsigned long width;
        long expected;
    };
    // These lie halfway between two integers, so RNE must pick the even neighbour: 2.5 goes to 2,
    // while 3.5 in the table goes to 4.
    const std::uint64_t k2_5 = 0x40200000, kMinus2_5 = 0xC0200000;
    const Row rows[] = {
        {k2_5, IEEEFloat::RNE, 8, 2},
        {k2_5, IEEEFloat::RTP, 8, 3},
        {k2_5, IEEEFloat::RTZ, 8, 2},
        {k2_5, IEEEFloat::RTN, 8, 2},
        {kMinus2_5, IEEEFloat::RTN, 8, -3},
        {kMinus2_5, IEEEFloat::RTP, 8, -2},
        {0x40600000, IEEEFloat::RNE, 8, 4},   // 3.5
        {0x43960000, IEEEFloat::RNE, 8, 44},  // 300 mod 256
        {0xC3960000, IEEEFloat::RNE, 8, -44}, // -300
        {0x3F400000, IEEEFloat::RNE, 8, 1},   // 0.75
        {0x3F000000, IEEEFloat::RNE, 8, 0},   // 0.5
        {0x3E800000, IEEEFloat::RTP, 8, 1},   // 0.25 upward
        {0xBE800000, IEEEFloat::RTN, 8, -1},  // -0.25 downward
        {0x0D800000, IEEEFloat::RTP, 8, 1},   // 2^-100: far below 1, still rounds up
        {0x00000001, IEEEFloat::RTP, 8, 1},   // a subnormal rounds like any value below 1
        {0x80000001, IEEEFloat::RTN, 8, -1},
        {0x00000001, IEEEFloat::RNE, 8, 0},
        {0x00000001, IEEEFloat::RTZ, 8, 0},
        {0x4B800001, IEEEFloat::RNE, 32, 16777218}, // exactly 2^24 + 2
        {0x7F800000, IEEEFloat::RNE, 8, 0},         // infinity: every bit above the width
        {0x40490FDB, IEEEFloat::RTZ, 0, 3},         // width 0 truncates
        {0xC0490FDB, IEEEFloat::RTP, 0, -3},
        {0x7F800000, IEEEFloat::RNE, 0, 0},
        {0xFF800001, IEEEFloat::RNE, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.bits) + " mode " + std::to_string(r.mode));
        // Each row runs on the word pattern and again on the rational pattern below, so the two
        // paths cannot drift apart. The rounding mode is the one stored in the value.
        EXPECT_EQ(make(kSingle, r.bits, r.mode).to_integer(r.width), QNumber(r.expected));
        EXPECT_EQ(as_rational(make(kSingle, r.bits, r.mode)).to_integer(r.width),
                  QNumber(r.expected));
    }
    // Width 0 has no bound.
    EXPECT_EQ(IEEEFloat::max_value(kSingle).to_integer(0).to_str(),
              "340282346638528859811704183484516925440");
}

// next_representable(true) steps up and false steps down. It treats both zeros as one point, so up
// from -0 gives the smallest positive subnormal. NaN does not move, and neither does +infinity
// when stepped up.
TEST(IEEEFloat, Neighbours) {
    IEEEFloat x = make(kSingle, 0x80000000);
    x.next_representable(true);
    EXPECT_EQ(bits_of(x), 1u);
    x.next_representable(false);
    EXPECT_EQ(bits_of(x), 0u); // the smallest subnormal steps to the zero of its sign
    x = make(kSingle, 0x7F800000);
    x.next_representable(true);
    EXPECT_EQ(bits_of(x), 0x7F800000u);
    x = make(kHalf, 0xFC00, IEEEFloat::RTP);
    x.next_representable(true);
    EXPECT_EQ(bits_of(x), 0xFBFFu);
    EXPECT_EQ(x.get_rounding_mode(), IEEEFloat::RNE); // taken over from max_value
    x = make(kHalf, 0x7BFF);
    x.next_representable(true);
    EXPECT_TRUE(x.is_inf());
    x.self_nan();
    x.next_representable(true);
    EXPECT_TRUE(x.is_nan());

    // packed_next walks the Packed order instead, where the zeros are two separate steps. Going
    // down from +0 therefore reaches -0 first, and the next step reaches the negative subnormals.
    for (const Fmt& f : {kSingle, kDouble, kHalf}) {
        SCOPED_TRACE(f.e);
        IEEEFloat z(f, IEEEFloat::RNE);
        z.self_zero(true);
        z.packed_next(true);
        EXPECT_TRUE(z.is_zero() && !z.get_sign());
        z.packed_next(false);
        EXPECT_TRUE(z.is_zero() && z.get_sign());
        z.packed_next(false);
        EXPECT_TRUE(z.is_subnormal() && z.get_sign());
        IEEEFloat inf = IEEEFloat::minus_inf(f);
        inf.packed_next(false);
        EXPECT_TRUE(inf.is_nan()); // the canonical NaN lies just below -inf
        inf.packed_next(true);
        EXPECT_TRUE(inf.is_inf() && inf.get_sign());
        inf.packed_next(true);
        // The inf variable has now stepped up past -infinity, so it must hold the largest finite
        // magnitude with the sign set.
        IEEEFloat most_negative = IEEEFloat::max_value(f);
        most_negative.set_sign(true);
        EXPECT_EQ(inf.get_bits(), most_negative.get_bits());
    }
}

// --- Arithmetic edges --------------------------------------------------------

// Binary operation in place on a copy, as the solver's constant folding does.
IEEEFloat apply(char op, IEEEFloat a, const IEEEFloat& b) {
    // The copy in a is the receiver, so its rm decides the rounding and the caller's value stays
    // unchanged. A character other than the three listed divides.
    switch (op) {
    case '+':
        return a += b;
    case '-':
        return a -= b;
    case '*':
        return a *= b;
    default:
        return a /= b;
    }
}

TEST(IEEEFloat, HalfPrecisionRounding) {
    const IEEEFloat one = make(kHalf, 0x3C00);
    // 1 + 2^-11 is a tie: to the even significand. 1 + 3 * 2^-12 rounds up.
    EXPECT_EQ(bits_of(apply('+', one, make(kHalf, 0x1000))), 0x3C00u);
    // The last place at 1 is 2^-10. The operand 3 * 2^-12 is three quarters of it, which is above
    // the midpoint.
    EXPECT_EQ(bits_of(apply('+', one, make(kHalf, 0x1200))), 0x3C01u);

    const std::uint64_t kMax = 0x7BFF, kMinusMax = 0xFBFF;
    // Results past the largest finite value, in the order of kModes. RNE overflows to infinity for
    // both signs and RTZ stays at the largest value. RTP and RTN reach infinity only in their own
    // direction, so they swap roles between the two rows.
    const std::uint64_t plus[4] = {0x7C00, kMax, 0x7C00, kMax};
    const std::uint64_t minus[4] = {0xFC00, kMinusMax, kMinusMax, 0xFC00};
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(bits_of(apply('+', make(kHalf, kMax, kModes[m]), make(kHalf, kMax))), plus[m]);
        EXPECT_EQ(bits_of(apply('+', make(kHalf, kMinusMax, kModes[m]), make(kHalf, kMinusMax))),
                  minus[m]);
    }
    // A positive result below half the smallest subnormal.
    const IEEEFloat tiny = make(kHalf, 0x0001);
    // 2^-24 times 1/4 is 2^-26, a quarter of the smallest subnormal. RNE and RTN give 0, but RTP
    // may not fall below the exact value and returns pattern 1.
    const IEEEFloat quarter = make(kHalf, 0x3400);
    EXPECT_EQ(bits_of(apply('*', tiny, quarter)), 0u);
    EXPECT_EQ(bits_of(apply('*', make(kHalf, 1, IEEEFloat::RTP), quarter)), 1u);
    EXPECT_EQ(bits_of(apply('*', make(kHalf, 1, IEEEFloat::RTN), quarter)), 0u);
    // The mirror case: -2^-24 divided by 4 is negative and inexact, so RTN moves away from zero
    // and keeps the smallest negative subnormal.
    EXPECT_EQ(bits_of(apply('/', make(kHalf, 0x8001, IEEEFloat::RTN), make(kHalf, 0x4400))),
              0x8001u);
    // A subnormal that rounds up to 2^s becomes the smallest normal number.
    EXPECT_EQ(bits_of(apply('+', make(kHalf, 0x03FF, IEEEFloat::RTP), make(kHalf, 0x0001))),
              0x0400u);
}

// Covers results fixed by IEEE rules and not by the size of the operands. They must hold in all
// four modes, and the mode shows only in the sign of a zero sum.
TEST(IEEEFloat, SignedZerosAndSpecialOperands) {
    for (const Fmt& f : {kSingle, kDouble, kHalf}) {
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(std::to_string(f.e) + " mode " + std::to_string(m));
            // 5/4 needs two fraction bits, so it is exact in all three formats and the
            // cancellation below gives a true zero.
            const IEEEFloat x = IEEEFloat::from_number(QNumber(5, 4), f, IEEEFloat::RNE);
            IEEEFloat minus_x = x;
            minus_x.self_neg();
            IEEEFloat a = x;
            a.rm = kModes[m];
            // An exact zero sum of operands with opposite signs is +0, except under RTN, where it
            // is -0. Two negative zeros add to -0 in every mode.
            const bool negative_zero = kModes[m] == IEEEFloat::RTN;
            const IEEEFloat cancelled = apply('+', a, minus_x);
            EXPECT_TRUE(cancelled.is_zero());
            EXPECT_EQ(cancelled.get_sign(), negative_zero);

            IEEEFloat pz(f, kModes[m]), mz(f, kModes[m]);
            mz.self_zero(true);
            EXPECT_TRUE(apply('+', mz, mz).get_sign());
            EXPECT_EQ(apply('+', pz, mz).get_sign(), negative_zero);

            IEEEFloat inf(f, kModes[m]);
            inf.self_inf(false);
            EXPECT_TRUE(apply('-', inf, inf).is_nan());
            EXPECT_TRUE(apply('*', inf, pz).is_nan());
            EXPECT_TRUE(apply('/', pz, mz).is_nan());
            EXPECT_TRUE(apply('/', inf, inf).is_nan());
            const IEEEFloat q1 = apply('/', minus_x, pz);
            EXPECT_TRUE(q1.is_inf() && q1.get_sign());
            const IEEEFloat q2 = apply('/', a, inf);
            EXPECT_TRUE(q2.is_zero() && !q2.get_sign());
            const IEEEFloat q3 = apply('/', minus_x, inf);
            EXPECT_TRUE(q3.is_zero() && q3.get_sign());
            // Division by zero and invalid operations have run by now, and the shared flags must
            // still read zero.
            EXPECT_EQ(zent::swflt::float_exception_flags, 0);
        }
    }
}

TEST(IEEEFloat, NaNResults) {
    // The word formats always give the canonical NaN.
    IEEEFloat inf = make(kSingle, 0x7F800000);
    IEEEFloat r = apply('-', inf, inf);
    EXPECT_EQ(bits_of(r), 0xFF800001u);
    IEEEFloat nan(kSingle, IEEEFloat::RNE);
    nan.self_nan();
    EXPECT_EQ(bits_of(apply('+', nan, make(kSingle, 0x3F800000))), 0xFF800001u);
    EXPECT_EQ(
        bits_of(apply('*', make(kDouble, 0x3FF0000000000000), make(kDouble, 0xFFF0000000000001))),
        0xFFF0000000000001u);
    // Rational patterns pass the NaN operand on, the receiver's first.
    IEEEFloat hn(kHalf, IEEEFloat::RNE);
    hn.self_nan();
    IEEEFloat positive_nan = hn;
    positive_nan.set_sign(false);
    // Adding 1 to a NaN with a clear sign must return that same NaN, 0x7C01, and not the canonical
    // 0xFC01. The two lines after it swap the operands to show that the receiver's NaN wins when
    // both are NaN.
    EXPECT_EQ(bits_of(apply('+', make(kHalf, 0x3C00), positive_nan)), 0x7C01u);
    EXPECT_EQ(bits_of(apply('/', positive_nan, hn)), 0x7C01u);
    EXPECT_EQ(bits_of(apply('*', hn, positive_nan)), 0xFC01u);
    // No operand is a NaN here, so there is nothing to pass on and the invalid operation yields
    // the canonical pattern.
    EXPECT_EQ(bits_of(apply('-', make(kHalf, 0x7C00), make(kHalf, 0x7C00))), 0xFC01u);
}

TEST(IEEEFloat, FromNumber) {
    // 1/3 is 0.010101... in binary. At 24 significant bits the discarded part starts with a 1, so
    // RNE rounds up to ...AB and RTZ stays at ...AA. At the 11 bits of (5, 10) it starts with a 0,
    // so RNE rounds down to 0x3555.
    EXPECT_EQ(bits_of(IEEEFloat::from_number(QNumber(1, 3), kSingle, IEEEFloat::RNE)), 0x3EAAAAABu);
    EXPECT_EQ(bits_of(IEEEFloat::from_number(QNumber(1, 3), kSingle, IEEEFloat::RTZ)), 0x3EAAAAAAu);
    EXPECT_EQ(IEEEFloat::from_number(QNumber(-5), kSingle, IEEEFloat::RNE).to_number(),
              QNumber(-5));
    // A rational zero carries no sign, so the result is +0 even under RTN.
    EXPECT_EQ(bits_of(IEEEFloat::from_number(QNumber(0), kHalf, IEEEFloat::RTN)), 0u);
    EXPECT_EQ(bits_of(IEEEFloat::from_number(QNumber(1, 3), kHalf, IEEEFloat::RNE)), 0x3555u);
    EXPECT_EQ(IEEEFloat::from_number(QNumber(-7, 2), kHalf, IEEEFloat::RTZ).to_number(),
              QNumber(-7, 2));
    // Numerator and denominator both overflow the format: the quotient just
    // below 1 still rounds as itself.
    const QNumber huge_fraction = QNumber::from_str("100000000000000000000000000000000000000000/"
                                                    "100000000000000000000000000000000000000001");
    EXPECT_EQ(bits_of(IEEEFloat::from_number(huge_fraction, kSingle, IEEEFloat::RNE)), 0x3F800000u);
    EXPECT_EQ(bits_of(IEEEFloat::from_number(huge_fraction, kSingle, IEEEFloat::RTZ)), 0x3F7FFFFFu);
    EXPECT_EQ(bits_of(IEEEFloat::from_number(huge_fraction, kHalf, IEEEFloat::RNE)), 0x3C00u);
    // The largest (5, 10) value is 65504. 70000 lies beyond the rounding limit of 65520, so RNE
    // gives infinity while RTZ stops at 0x7BFF.
    EXPECT_EQ(IEEEFloat::from_number(QNumber(70000), kHalf, IEEEFloat::RTZ).get_bits(), q(0x7BFF));
    EXPECT_EQ(IEEEFloat::from_number(QNumber(70000), kHalf, IEEEFloat::RNE).get_bits(), q(0x7C00));
}

// The rounding of a rational q by a second algorithm: a binary search for
// the largest finite pattern not above |q|, then the mode decides between it
// and the next pattern, by exact comparisons with q and with the midpoint.
std::uint64_t rounded_by_search(const QNumber& q, const Fmt& f, Mode mode) {
    // The rational has no sign to offer for zero, so the answer is +0. A nonzero negative that
    // rounds to zero instead gets its sign bit on the last line and becomes -0.
    if (q == 0) {
        return 0;
    }
    const bool negative = q < 0;
    const QNumber a = negative ? QNumber(0) - q : q;
    // All exponent bits set and a zero fraction. Patterns below it are the finite non-negative
    // values, and they grow with the value, which is what makes the binary search valid.
    const std::uint64_t inf = ((std::uint64_t(1) << f.e) - 1) << f.s;
    // Infinity is given the value the next finite step would have, so overflow needs no special
    // case. For (5, 10) that is 2 * 65504 - 65472 = 65536, and its midpoint with 65504 is the
    // correct limit, 65520.
    auto value = [&](std::uint64_t p) {
        return p == inf ? QNumber(2) * make(f, p - 1).to_number() -
                              make(f, p - 2).to_number() // max + one ulp
                        : make(f, p).to_number();
    };
    std::uint64_t lo = 0; // value(lo) <= a
    std::uint64_t hi = inf;
    // At or above the largest finite value the search has no upper bound to work with, so lo is
    // set directly and lo + 1 is infinity.
    if (!(a < value(inf - 1))) {
        lo = inf - 1;
    } else {
        // The loop keeps value(lo) <= a < value(hi) and ends when the two patterns are adjacent.
        while (hi - lo > 1) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            (value(mid) <= a ? lo : hi) = mid;
        }
    }
    std::uint64_t p = lo;
    // An exact value skips the mode altogether. Otherwise a lies strictly between lo and lo + 1.
    if (!(value(lo) == a)) {
        // The search works on the magnitude, so the directed modes are restated as toward or away
        // from zero. RTP moves a positive value away from zero and a negative one toward it.
        const bool away_is_up = !negative;
        bool away;
        switch (mode) {
        case IEEEFloat::RTZ:
            away = false;
            break;
        case IEEEFloat::RTP:
            away = away_is_up;
            break;
        case IEEEFloat::RTN:
            away = !away_is_up;
            break;
        default: {
            const QNumber mid = (value(lo) + value(lo + 1)) / QNumber(2);
            // On a tie the odd pattern gives way to its even neighbour. The largest finite pattern
            // is odd, so a tie there goes to infinity, as RNE requires.
            away = mid < a || (mid == a && (lo & 1) != 0);
        }
        }
        // Adding 1 to the pattern also handles a carry out of the fraction, which moves into the
        // exponent field and lands on the next power of two or on infinity.
        p = away ? lo + 1 : lo;
    }
    return negative ? p | (std::uint64_t(1) << (f.e + f.s)) : p;
}

// Every format up to binary32 and every mode: from_number is the rounding
// of the rational, near the values of the format (exact values, midpoints
// and their neighbours), near the overflow threshold, among the subnormals,
// for decimal fractions and for both signs.
TEST(IEEEFloatDifferential, FromNumberRoundsTheRational) {
    const Fmt formats[] = {Fmt(2, 1), Fmt(2, 3), Fmt(3, 3), Fmt(3, 4), Fmt(4, 3),
                           kHalf,     Fmt(6, 9), Fmt(8, 7), kSingle};
    std::mt19937_64 rng(31);
    int failures = 0;
    for (const Fmt& f : formats) {
        const std::uint64_t inf = ((std::uint64_t(1) << f.e) - 1) << f.s;
        std::vector<QNumber> values;
        auto value_of = [&](std::uint64_t p) { return make(f, p).to_number(); };
        const QNumber max = value_of(inf - 1);
        const QNumber ulp_at_max = max - value_of(inf - 2);
        const QNumber tiny = value_of(1);
        // The edges include exact ties: max plus half its last place lies between max and
        // infinity, tiny / 2 between 0 and the smallest subnormal, and 3/2 of tiny between
        // patterns 1 and 2, where the even one is 2.
        for (const QNumber& edge :
             {max, max + ulp_at_max / QNumber(2), max + ulp_at_max, QNumber(2) * max, tiny,
              tiny / QNumber(2), tiny / QNumber(4), tiny * QNumber(3) / QNumber(2),
              value_of(1u << f.s), QNumber(1), QNumber(7000001, 1000000), QNumber(1, 100),
              QNumber(85, 1000000), QNumber::from_str("1000000000001/1000000"),
              QNumber(10000001, 1000000)}) {
            values.push_back(edge);
        }
        for (int i = 0; i < 120; ++i) {
            // p is at most inf - 2, so p + 1 is still finite and value_of can be applied to it.
            const std::uint64_t p = rng() % (inf - 1);
            const QNumber v = value_of(p);
            const QNumber next = value_of(p + 1);
            const QNumber mid = (v + next) / QNumber(2);
            // A 1024th of the gap is far too small to represent, so mid - eps and mid + eps show
            // whether the rounding notices a tiny remainder on either side of a tie.
            const QNumber eps = (next - v) / QNumber(1024);
            for (const QNumber& x : {v, mid, mid - eps, mid + eps, v + eps}) {
                values.push_back(x);
            }
            values.push_back(
                QNumber(static_cast<long>(rng() % 2000000), static_cast<long>(rng() % 999999) + 1));
        }
        for (const QNumber& v : values) {
            // Negating the value swaps the effect of RTP and RTN, so a sign error in the directed
            // modes cannot go unnoticed.
            for (const QNumber& x : {v, QNumber(0) - v}) {
                for (Mode m : {IEEEFloat::RNE, IEEEFloat::RTZ, IEEEFloat::RTP, IEEEFloat::RTN}) {
                    const std::uint64_t want = rounded_by_search(x, f, m);
                    const std::uint64_t got = bits_of(IEEEFloat::from_number(x, f, m));
                    // Each mismatch is counted, but only the first nine are reported. The loops
                    // compare 735 values per format, each with both signs in four modes, so one
                    // mistake could otherwise flood the log.
                    if (want != got && ++failures < 10) {
                        ADD_FAILURE() << "(" << f.e << ", " << f.s << ") mode " << m << " of "
                                      << x.to_str() << ": " << got << " instead of " << want;
                    }
                }
            }
        }
    }
    EXPECT_EQ(0, failures);
}

TEST(IEEEFloat, SetFormat) {
    // 1 + 2^-30 from binary64 to (5, 10).
    const std::uint64_t kOnePlus = 0x3FF0000004000000;
    IEEEFloat x = make(kDouble, kOnePlus);
    // set_format rounds in the value's own mode. The excess over 1 is far below half a last place
    // of (5, 10), so RNE drops it, while RTP further down must go to the next pattern, 0x3C01.
    x.set_format(kHalf);
    EXPECT_EQ(bits_of(x), 0x3C00u);
    EXPECT_EQ(x.get_repr(), IEEEFloat::REPR_QNUMBER);
    x = make(kDouble, kOnePlus, IEEEFloat::RTP);
    x.set_format(kHalf);
    EXPECT_EQ(bits_of(x), 0x3C01u);
    x = make(kDouble, 0x8000000000000000);
    x.set_format(kHalf);
    EXPECT_EQ(bits_of(x), 0x8000u);
    x.set_format(kSingle);
    EXPECT_EQ(bits_of(x), 0x80000000u);
    EXPECT_EQ(x.get_repr(), IEEEFloat::REPR_WORD32);
    x = make(kHalf, 0xFC00);
    x.set_format(kDouble);
    EXPECT_EQ(bits_of(x), 0xFFF0000000000000u);
    x = make(kHalf, 0xFC01);
    // The NaN goes from a rational pattern through a 128-bit format into a word and must arrive in
    // canonical form for the new format each time.
    x.set_format(Fmt(15, 112));
    EXPECT_TRUE(x.is_nan());
    x.set_format(kSingle);
    EXPECT_EQ(bits_of(x), 0xFF800001u);
    x.set_format(kDouble);
    EXPECT_EQ(bits_of(x), 0xFFF0000000000001u); // the word path also keeps the canonical NaN
    x.set_format(kSingle);
    EXPECT_EQ(bits_of(x), 0xFF800001u);
    // A subnormal of binary32 is a normal number of (15, 112) and back.
    x = make(kSingle, 0x00000003);
    // Pattern 3 is 3 * 2^-149. With 15 exponent bits that is far above the smallest normal number,
    // so it gains a leading one and loses nothing on the way back.
    x.set_format(Fmt(15, 112));
    EXPECT_FALSE(x.is_subnormal());
    x.set_format(kSingle);
    EXPECT_EQ(bits_of(x), 3u);
}

TEST(IEEEFloat, BadRoundingModeOnlyWhenRounding) {
    IEEEFloat a = make(kHalf, 0x3C00);
    // rm is a plain field and takes any number. The value is looked at only when a result needs
    // rounding, so 1 + 1 = 2 succeeds.
    a.rm = 7;
    EXPECT_EQ(bits_of(apply('+', a, make(kHalf, 0x3C00))), 0x4000u); // exact
    try {
        // 1 + 2^-24 does not fit in 11 significant bits, so the rounding step reads the mode and
        // throws.
        apply('+', a, make(kHalf, 0x0001));
        FAIL() << "no error";
    } catch (const IEEEFloat::error& e) {
        EXPECT_STREQ(e.what(), "bad rounding mode: 7");
    }
    // The receiver keeps its pattern.
    IEEEFloat b = a;
    // 1/3 is inexact and throws too. The result must not be written to b before the rounding has
    // succeeded.
    EXPECT_THROW(b /= make(kHalf, 0x4200), IEEEFloat::error);
    EXPECT_EQ(bits_of(b), 0x3C00u);
}

// Every message of the floating-point numbers, as (what fails, exact text).
TEST(IEEEFloat, ErrorMessages) {
    IEEEFloat nan(kSingle, IEEEFloat::RNE);
    nan.self_nan();
    const IEEEFloat inf = make(kSingle, 0x7F800000);
    // With 64 exponent bits, the power of two needed for the largest value is far too great to
    // expand into a rational, so to_number must refuse it.
    const Fmt wide_exponent(64, 4);
    struct Row {
        const char* what;
        // The lambdas below may capture locals of this test by reference, which works because the
        // rows are run before those locals go away.
        std::function<void()> call;
        std::string text;
    };
    const Row rows[] = {
        {"non-canonical NaN", [] { IEEEFloat::from_bits(q(0x7FC00000), kSingle); },
         "invalid bit pattern for IEEEFloat: 2143289344"},
        {"non-canonical NaN, rational", [] { IEEEFloat::from_bits(q(0xFE00), kHalf); },
         "invalid bit pattern for IEEEFloat: 65024"},
        {"NaN to number", [&] { nan.to_number(); }, "can't convert NaN to a Number"},
        {"infinity to number", [&] { inf.to_number(); }, "can't convert infinity to a Number"},
        {"NaN to text", [&] { nan.to_float_str(); }, "can't convert NaN to float str"},
        {"infinity to text", [&] { inf.to_float_str(); }, "can't convert Infinity to float str"},
        {"scale beyond 64 bits", [&] { IEEEFloat::max_value(wide_exponent).to_number(); },
         "reached limit on float precision"},
        {"bad rounding mode",
         [] {
             // The operand is 1365 * 2^-12. Its square has the odd significand 1863225, which
             // needs 21 bits where 11 are available, so the product must be rounded and the bad
             // mode is noticed.
             IEEEFloat x = make(kHalf, 0x3555);
             x.rm = 9;
             x *= make(kHalf, 0x3555);
         },
         "bad rounding mode: 9"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        try {
            r.call();
            // ADD_FAILURE lets the remaining rows run, where FAIL would end the test at the first
            // row that does not throw.
            ADD_FAILURE() << "no error";
        } catch (const IEEEFloat::error& e) {
            EXPECT_EQ(std::string(e.what()), r.text);
        }
    }
}

// --- Oracles ------------------------------------------------------------------

class PatternSource {
public:
    // The sequence depends only on the seed, so a failing case comes back on the next run.
    explicit PatternSource(unsigned seed) : rng_(seed) {}

    // A non-NaN pattern of binary32 or binary64, biased toward the edges.
    std::uint64_t next(bool single) {
        const int frac = single ? 23 : 52;
        const std::uint64_t max_exp = single ? 0xFF : 0x7FF;
        const std::uint64_t frac_mask = (std::uint64_t(1) << frac) - 1;
        for (;;) {
            std::uint64_t b = rng_();
            if (single)
                b &= 0xFFFFFFFF;
            const std::uint64_t sign = b & (std::uint64_t(1) << (single ? 31 : 63));
            std::uint64_t exp;
            // One draw in six gives a zero exponent field, for subnormals and zeros. Another gives
            // one of the three highest finite exponents, where results overflow, and a third stays
            // within a few steps of 1 (123 to 130 for binary32), where sums cancel. None of the
            // branches yields max_exp, so no NaN can arise.
            switch (rng_() % 6) {
            case 0:
                exp = 0;
                break;
            case 1:
                exp = max_exp - 1 - rng_() % 3;
                break;
            case 2:
                exp = (max_exp >> 1) + rng_() % 8 - 4;
                break;
            default:
                exp = rng_() % max_exp;
                break;
            }
            // One time in eight only the top four fraction bits survive. Such short significands
            // make exact results and ties far more frequent than random fractions would.
            if (rng_() % 8 == 0)
                b &= ~(frac_mask >> 4);
            b = sign | (exp << frac) | (b & frac_mask);
            // Infinity appears about once in fifty draws, with the fraction cleared so that it is
            // not a NaN.
            if (rng_() % 50 == 0)
                b = sign | (max_exp << frac);
            return b;
        }
    }
    // Hands out the same engine that next uses, so extra draws by a test shift the patterns that
    // follow.
    std::mt19937_64& rng() { return rng_; }

private:
    std::mt19937_64 rng_;
};

template <class Float> Float host(char op, Float x, Float y, int mode) {
    // The caller's rounding mode is saved here and restored before the return, since a mode left
    // behind would change later host arithmetic in the same thread.
    const int saved = std::fegetround();
    std::fesetround(kHostModes[mode]);
    // Volatile operands and result force the operation to happen at run time, between the two
    // fesetround calls. Otherwise it could be folded at compile time under the default mode.
    volatile Float a = x, b = y;
    volatile Float r;
    switch (op) {
    case '+':
        r = a + b;
        break;
    case '-':
        r = a - b;
        break;
    case '*':
        r = a * b;
        break;
    default:
        r = a / b;
        break;
    }
    std::fesetround(saved);
    return r;
}

template <class Float> Float from_word(std::uint64_t w) {
    Float f;
    // For float the word is first cut to its low 32 bits by value, so the copy does not depend on
    // the byte order of the host.
    if (sizeof(Float) == 4) {
        const std::uint32_t w32 = static_cast<std::uint32_t>(w);
        std::memcpy(&f, &w32, 4);
    } else {
        std::memcpy(&f, &w, 8);
    }
    return f;
}

// End to end through the value type's rounding modes: the word formats
// agree with the host in every mode, and the exact rational algorithms
// agree bit for bit with the word formats.
TEST(IEEEFloatDifferential, ArithmeticInEveryMode) {
    PatternSource source(2024);
    int failures = 0;
    for (bool single : {true, false}) {
        const Fmt f = single ? kSingle : kDouble;
        for (int m = 0; m < 4 && failures < 10; ++m) {
            for (char op : {'+', '-', '*', '/'}) {
                for (int i = 0; i < 300 && failures < 10; ++i) {
                    const std::uint64_t a = source.next(single), b = source.next(single);
                    // Only x gets the mode under test. y keeps RNE, so a result that followed the
                    // right operand's mode would differ from the host.
                    const IEEEFloat x = make(f, a, kModes[m]), y = make(f, b);
                    const IEEEFloat word = apply(op, x, y);
                    // y stays a word, so this also covers an operation between two different
                    // representations.
                    const IEEEFloat exact = apply(op, as_rational(x), y);
                    const std::uint64_t expected =
                        single ? single_bits(
                                     host<float>(op, from_word<float>(a), from_word<float>(b), m))
                               : double_bits(host<double>(op, from_word<double>(a),
                                                          from_word<double>(b), m));
                    // Host NaNs carry other bits than the canonical one, so for them only NaN-ness
                    // is compared with the host. The word and rational results must still match in
                    // every bit: the inputs contain no NaN, so both sides create the canonical
                    // one.
                    const bool host_nan = single ? std::isnan(from_word<float>(expected))
                                                 : std::isnan(from_word<double>(expected));
                    const std::uint64_t w = bits_of(word);
                    const bool ok = (host_nan ? word.is_nan() : w == expected) &&
                                    exact.get_bits() == word.get_bits();
                    if (!ok) {
                        ++failures;
                        ADD_FAILURE() << op << " mode " << m << std::hex << " a=0x" << a << " b=0x"
                                      << b << " word=0x" << w << " host=0x" << expected
                                      << " exact=" << exact.get_bits().to_str();
                    }
                }
            }
        }
    }
}

TEST(IEEEFloatDifferential, NarrowingInEveryMode) {
    PatternSource source(77);
    for (int m = 0; m < 4; ++m) {
        for (int i = 0; i < 400; ++i) {
            std::uint64_t a = source.next(false);
            // Half of the values get an exponent field from 0x370 to 0x48F, or powers from 2^-143
            // to 2^144. That spans binary32's subnormals as well as its overflow limit, while the
            // mask keeps the sign and fraction.
            if (i % 2) // near binary32's range
                a = (a & 0x800FFFFFFFFFFFFF) | ((0x370 + source.rng()() % 0x120) << 52);
            IEEEFloat word = make(kDouble, a, kModes[m]);
            // The rational copy has to be made first, because set_format changes word in place.
            IEEEFloat exact = as_rational(word);
            word.set_format(kSingle);
            exact.set_format(kSingle);
            const int saved = std::fegetround();
            std::fesetround(kHostModes[m]);
            volatile double d = from_word<double>(a);
            volatile float narrowed = static_cast<float>(d);
            std::fesetround(saved);
            SCOPED_TRACE(std::to_string(a) + " mode " + std::to_string(m));
            EXPECT_EQ(bits_of(word), single_bits(narrowed));
            EXPECT_EQ(bits_of(exact), single_bits(narrowed));
            // The value started as a rational, so this shows that a format change also picks the
            // best representation for the new format.
            EXPECT_EQ(exact.get_repr(), IEEEFloat::REPR_WORD32);

            word.set_format(kDouble); // widening is exact
            EXPECT_EQ(bits_of(word), double_bits(static_cast<double>(narrowed)));
        }
    }
}

TEST(IEEEFloatDifferential, ConversionsAgainstHost) {
    PatternSource source(99);
    mpq_t exact;
    mpq_init(exact);
    for (int i = 0; i < 500; ++i) {
        const std::uint64_t a = source.next(false);
        const double d = from_word<double>(a);
        const IEEEFloat x = make(kDouble, a);
        if (std::isinf(d))
            continue;
        // mpq_set_d converts a finite double exactly, which makes it a reference without any
        // rounding. It has no result for an infinity, hence the skip above.
        mpq_set_d(exact, d);
        EXPECT_EQ(x.to_number(), QNumber(mpq_numref(exact), mpq_denref(exact)));
        EXPECT_EQ(as_rational(x).to_number(), x.to_number());

        // Neighbours: nextafter, zeros and infinities included.
        for (bool up : {false, true}) {
            IEEEFloat n = x;
            n.next_representable(up);
            EXPECT_EQ(bits_of(n), double_bits(std::nextafter(d, up ? INFINITY : -INFINITY)));
            IEEEFloat r = as_rational(x);
            r.next_representable(up);
            EXPECT_EQ(r.get_bits(), n.get_bits());
        }

        // Rounding to an integer in every mode, within 64 bits.
        if (std::fabs(d) < 9.0e18) {
            for (int m = 0; m < 4; ++m) {
                const int saved = std::fegetround();
                std::fesetround(kHostModes[m]);
                volatile double vd = d;
                // Volatile results: the compiler may not move the operation
                // past the restored rounding mode.
                volatile double rounded = std::nearbyint(vd);
                std::fesetround(saved);
                IEEEFloat v = make(kDouble, a, kModes[m]);
                EXPECT_EQ(v.to_integer(64), QNumber(static_cast<long>(rounded)))
                    << d << " mode " << m;
            }
        }
    }
    // from_number of integers and of fractions whose parts are exact.
    for (int i = 0; i < 300; ++i) {
        // The cast comes before the subtraction so that it is done in signed arithmetic, giving n
        // from -1000000 to 1000000.
        const long n = static_cast<long>(source.rng()() % 2000001) - 1000000;
        const long den = static_cast<long>(source.rng()() % 999) + 1;
        for (int m = 0; m < 4; ++m) {
            const int saved = std::fegetround();
            std::fesetround(kHostModes[m]);
            // Both parts are exact in binary64, so the host division rounds just once and gives
            // the correctly rounded fraction to compare with.
            volatile double vn = static_cast<double>(n), vden = static_cast<double>(den);
            // Stored before the mode is restored: the compiler may not move
            // the operations past it.
            volatile double quotient = vn / vden;
            // The magnitude reaches about 10^12, which needs 40 bits. Binary32 holds 24, so the
            // conversion to float usually has to round.
            volatile long big = n * 1000003L + 7;
            volatile float as_float = static_cast<float>(big);
            std::fesetround(saved);
            EXPECT_EQ(bits_of(IEEEFloat::from_number(QNumber(n, den), kDouble, kModes[m])),
                      double_bits(quotient));
            EXPECT_EQ(bits_of(IEEEFloat::from_number(QNumber(big), kSingle, kModes[m])),
                      single_bits(as_float));
        }
    }
    mpq_clear(exact);
}

TEST(IEEEFloatDifferential, ComparisonsAgreeAcrossRepresentations) {
    PatternSource source(5);
    for (int i = 0; i < 400; ++i) {
        const std::uint64_t a = source.next(i % 2 == 0), b = source.next(i % 2 == 0);
        const Fmt f = i % 2 == 0 ? kSingle : kDouble;
        const IEEEFloat x = make(f, a), y = make(f, b);
        // Only x changes representation, so the comparisons below mix a rational with a word and
        // must give the same answers as two words.
        const IEEEFloat rx = as_rational(x);
        EXPECT_EQ(ieee_cmp(rx, y), ieee_cmp(x, y));
        EXPECT_EQ(rx <= y, x <= y);
        EXPECT_EQ(rx == y, x == y);
        // The Packed order and equality must depend on the pattern alone. If the representation
        // showed through, a sorted set holding both kinds would lose its order.
        const IEEEFloat::Packed px(&x), py(&y), prx(&rx);
        EXPECT_EQ(prx < py, px < py);
        EXPECT_EQ(prx == py, px == py);
        IEEEFloat step = x, rstep = rx;
        // Every third round steps up and the others down. Formats alternate every second round, so
        // both formats are stepped in both directions.
        step.packed_next(i % 3 == 0);
        rstep.packed_next(i % 3 == 0);
        EXPECT_EQ(rstep.get_bits(), step.get_bits());
    }
}

} // namespace
