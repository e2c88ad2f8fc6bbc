/*
 * Checks a software implementation of binary32 and binary64 arithmetic bit for bit, including the
 * exception flags it raises. Tables and single cases fix the results for edge inputs first. Then
 * random operand pairs run through both the host FPU and the software functions in all four
 * rounding modes, and results and flags are compared. The software flags accumulate in one global,
 * float_exception_flags, so they have to be cleared before an operation and read before the next
 * one. The host's rounding mode and flags are global state too, and are set, read and restored
 * around each host operation.
 */
#include "zentrov/utils/softfloat.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

using namespace zent::swflt;

namespace {

constexpr int kNearest = float_round_nearest_even;
constexpr int kDown = float_round_down;
constexpr int kUp = float_round_up;
constexpr int kToZero = float_round_to_zero;

constexpr int kInvalid = float_flag_invalid;
constexpr int kDivByZero = float_flag_divbyzero;
constexpr int kOverflow = float_flag_overflow;
constexpr int kUnderflow = float_flag_underflow;
constexpr int kInexact = float_flag_inexact;

// The flags are global and would leak from one test into the next, so they are zeroed on both
// sides of each test.
class SoftFloat : public ::testing::Test {
protected:
    void SetUp() override { float_exception_flags = 0; }
    void TearDown() override { float_exception_flags = 0; }
    // Reading also clears, so a check sees what was raised since the previous take_flags call.
    // Where several operations come before one call, the expected value is the union of their
    // flags.
    int take_flags() {
        const int flags = float_exception_flags;
        float_exception_flags = 0;
        return flags;
    }
};

// One row of a table of binary32 operations: result and raised flags.
struct Case32 {
    const char* what;
    unsigned int (*op)(unsigned int, unsigned int, int);
    unsigned int a, b;
    int mode;
    unsigned int result;
    // Compared for equality, so a flag raised without need fails the row just as a missing one
    // does.
    int flags;
};

TEST_F(SoftFloat, Binary32EdgeTable) {
    const unsigned int kOne = 0x3F800000, kTwo = 0x40000000, kMax = 0x7F7FFFFF;
    // Overflow gives infinity when the mode rounds away from zero for that sign, and otherwise the
    // largest finite value: max * 2 down stays 0x7F7FFFFF, while -max * 2 down becomes 0xFF800000.
    // A remainder takes the quotient to the nearest integer, ties to even: 5 by 3 uses 2 and
    // leaves -1, 7 by 2 turns 3.5 into 4 and leaves -1, 5 by 2 turns 2.5 into 2 and leaves 1. A
    // signalling NaN is made quiet by setting bit 22, so 0xFF800001 comes back as 0xFFC00001.
    const Case32 cases[] = {
        {"+inf + -inf", float32_add, 0x7F800000, 0xFF800000, kNearest, 0xFF800001, kInvalid},
        {"0 * inf", float32_mul, 0, 0x7F800000, kNearest, 0xFF800001, kInvalid},
        {"0 / 0", float32_div, 0, 0, kNearest, 0xFF800001, kInvalid},
        {"inf / inf", float32_div, 0x7F800000, 0xFF800000, kNearest, 0xFF800001, kInvalid},
        {"x - x down", float32_sub, 0x40490FDB, 0x40490FDB, kDown, 0x80000000, 0},
        {"x - x nearest", float32_sub, 0x40490FDB, 0x40490FDB, kNearest, 0, 0},
        {"x - x up", float32_sub, 0x40490FDB, 0x40490FDB, kUp, 0, 0},
        {"x - x to zero", float32_sub, 0x40490FDB, 0x40490FDB, kToZero, 0, 0},
        {"+0 + -0", float32_add, 0, 0x80000000, kNearest, 0, 0},
        {"+0 + -0 down", float32_add, 0, 0x80000000, kDown, 0x80000000, 0},
        {"-0 + -0", float32_add, 0x80000000, 0x80000000, kNearest, 0x80000000, 0},
        {"1 / 0", float32_div, kOne, 0, kNearest, 0x7F800000, kDivByZero},
        {"1 / -0", float32_div, kOne, 0x80000000, kNearest, 0xFF800000, kDivByZero},
        {"inf / 0", float32_div, 0x7F800000, 0, kNearest, 0x7F800000, 0},
        {"1 / inf", float32_div, kOne, 0xFF800000, kNearest, 0x80000000, 0},
        {"max * 2 nearest", float32_mul, kMax, kTwo, kNearest, 0x7F800000, kOverflow | kInexact},
        {"max * 2 to zero", float32_mul, kMax, kTwo, kToZero, kMax, kOverflow | kInexact},
        {"max * 2 up", float32_mul, kMax, kTwo, kUp, 0x7F800000, kOverflow | kInexact},
        {"max * 2 down", float32_mul, kMax, kTwo, kDown, kMax, kOverflow | kInexact},
        {"-max * 2 up", float32_mul, 0xFF7FFFFF, kTwo, kUp, 0xFF7FFFFF, kOverflow | kInexact},
        {"-max * 2 down", float32_mul, 0xFF7FFFFF, kTwo, kDown, 0xFF800000, kOverflow | kInexact},
        {"-max * 2 nearest", float32_mul, 0xFF7FFFFF, kTwo, kNearest, 0xFF800000,
         kOverflow | kInexact},
        {"-max * 2 to zero", float32_mul, 0xFF7FFFFF, kTwo, kToZero, 0xFF7FFFFF,
         kOverflow | kInexact},
        {"min subnormal / 2 nearest", float32_div, 1, kTwo, kNearest, 0, kUnderflow | kInexact},
        {"min subnormal / 2 up", float32_div, 1, kTwo, kUp, 1, kUnderflow | kInexact},
        {"3 * min subnormal / 2", float32_div, 3, kTwo, kNearest, 2, kUnderflow | kInexact},
        {"subnormal + subnormal carries", float32_add, 0x00400000, 0x00400000, kNearest, 0x00800000,
         0},
        {"default NaN + 1", float32_add, 0xFF800001, kOne, kNearest, 0xFFC00001, kInvalid},
        {"1 + quiet NaN", float32_add, kOne, 0x7FC00000, kNearest, 0x7FC00000, 0},
        {"two signalling NaNs", float32_mul, 0x7F800002, 0xFF800003, kNearest, 0xFFC00003,
         kInvalid},
        {"quiet over signalling", float32_mul, 0x7F800005, 0x7FC00001, kNearest, 0x7FC00001,
         kInvalid},
        {"equal quiet NaNs by sign", float32_add, 0xFFC00001, 0x7FC00001, kNearest, 0x7FC00001, 0},
        {"1 + 2^-24 ties to even", float32_add, kOne, 0x33800000, kNearest, kOne, kInexact},
        {"1 + 3*2^-25", float32_add, kOne, 0x33C00000, kNearest, 0x3F800001, kInexact},
        {"rem 5 by 3", float32_rem, 0x40A00000, 0x40400000, kNearest, 0xBF800000, 0},
        {"rem 7 by 2 ties even", float32_rem, 0x40E00000, kTwo, kNearest, 0xBF800000, 0},
        {"rem 5 by 2 ties even", float32_rem, 0x40A00000, kTwo, kNearest, kOne, 0},
        {"rem -4 by 2 keeps sign", float32_rem, 0xC0800000, kTwo, kNearest, 0x80000000, 0},
        {"rem inf", float32_rem, 0x7F800000, kTwo, kNearest, 0xFF800001, kInvalid},
        {"rem by 0", float32_rem, kOne, 0, kNearest, 0xFF800001, kInvalid},
        {"rem by inf", float32_rem, 0x40A00000, 0x7F800000, kNearest, 0x40A00000, 0},
        {"rem max by min subnormal", float32_rem, kMax, 1, kNearest, 0, 0},
        {"rem of 1 by 0.75", float32_rem, kOne, 0x3F400000, kNearest, 0x3E800000, 0},
    };
    for (const Case32& c : cases) {
        SCOPED_TRACE(c.what);
        // The operation has to run before take_flags, which would otherwise report nothing for
        // this row and pass its flags on to the next.
        EXPECT_EQ(c.op(c.a, c.b, c.mode), c.result);
        EXPECT_EQ(take_flags(), c.flags);
    }
}

TEST_F(SoftFloat, SquareRootEdges) {
    // Negative zero is its own square root and raises nothing, whereas any other negative number,
    // -inf included, is invalid and yields the default NaN.
    EXPECT_EQ(float32_sqrt(0x80000000, kNearest), 0x80000000u);
    EXPECT_EQ(take_flags(), 0);
    EXPECT_EQ(float32_sqrt(0xBF800000, kNearest), 0xFF800001u);
    EXPECT_EQ(take_flags(), kInvalid);
    EXPECT_EQ(float32_sqrt(0xFF800000, kNearest), 0xFF800001u);
    EXPECT_EQ(take_flags(), kInvalid);
    EXPECT_EQ(float32_sqrt(0x7F800000, kNearest), 0x7F800000u);
    EXPECT_EQ(float32_sqrt(0x40800000, kNearest), 0x40000000u);
    EXPECT_EQ(take_flags(), 0);
    EXPECT_EQ(float64_sqrt(0x4010000000000000, kNearest), 0x4000000000000000ul);
    EXPECT_EQ(float64_sqrt(0x8000000000000000, kNearest), 0x8000000000000000ul);
    EXPECT_EQ(take_flags(), 0);
    // The binary64 default NaN has the same shape as the binary32 one: sign set, exponent all
    // ones, lowest fraction bit set.
    EXPECT_EQ(float64_sqrt(0xC000000000000000, kNearest), 0xFFF0000000000001ul);
    EXPECT_EQ(take_flags(), kInvalid);
}

TEST_F(SoftFloat, RoundToIntegral) {
    struct Row {
        unsigned int a;
        int mode;
        unsigned int result;
        int flags;
    };
    const unsigned int kMinus03 = 0xBE99999A; // -0.3
    // -0.3 lies between -1 and -0: rounding down reaches -1, and the other three modes give zero
    // with the sign kept, 0x80000000. Inexact is expected whenever the value changes. 0x4B000001
    // is 2^23 + 1, where neighbouring floats are 1 apart, so there is nothing to round.
    const Row rows[] = {
        {0x3F000000, kNearest, 0, kInexact},          // 0.5 -> 0
        {0x3F400000, kNearest, 0x3F800000, kInexact}, // 0.75 -> 1
        {kMinus03, kDown, 0xBF800000, kInexact},      {kMinus03, kUp, 0x80000000, kInexact},
        {kMinus03, kNearest, 0x80000000, kInexact},   {kMinus03, kToZero, 0x80000000, kInexact},
        {0x40200000, kNearest, 0x40000000, kInexact}, // 2.5 -> 2
        {0x40200000, kUp, 0x40400000, kInexact},      {0x40200000, kDown, 0x40000000, kInexact},
        {0x40600000, kNearest, 0x40800000, kInexact}, // 3.5 -> 4
        {0xC0200000, kDown, 0xC0400000, kInexact},    // -2.5 -> -3
        {0x40400000, kNearest, 0x40400000, 0},        // 3 stays
        {0x4B000001, kNearest, 0x4B000001, 0},        // no fraction bits left
        {0x80000000, kDown, 0x80000000, 0},           {0x7F800001, kNearest, 0x7FC00001, kInvalid},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.a);
        // The mode is narrowed to signed char here; the codes 0 to 3 fit.
        EXPECT_EQ(float32_round_to_int(r.a, static_cast<signed char>(r.mode)), r.result);
        EXPECT_EQ(take_flags(), r.flags);
    }
    // 2.5 goes to the even 2, and -0.3 goes to -1 or -0 as in the table. The inexact flags left
    // behind are cleared by TearDown.
    EXPECT_EQ(float64_round_to_int(0x4004000000000000, kNearest), 0x4000000000000000ul);
    EXPECT_EQ(float64_round_to_int(0xBFD3333333333333, kDown), 0xBFF0000000000000ul);
    EXPECT_EQ(float64_round_to_int(0xBFD3333333333333, kUp), 0x8000000000000000ul);
}

TEST_F(SoftFloat, Comparisons) {
    // The two zeros differ in bits but are equal in value, so le holds between them and lt does
    // not.
    EXPECT_TRUE(float32_eq(0, 0x80000000));
    EXPECT_TRUE(float32_le(0x80000000, 0));
    EXPECT_FALSE(float32_lt(0x80000000, 0));
    EXPECT_TRUE(float32_lt(0xBF800000, 0x3F800000));
    // -2 < -1 although 0xC0000000 is the larger pattern: between two negative numbers the order of
    // the bits is reversed.
    EXPECT_TRUE(float32_lt(0xC0000000, 0xBF800000));
    EXPECT_FALSE(float32_lt(0xBF800000, 0xC0000000));
    EXPECT_TRUE(float32_le(0x3F800000, 0x3F800000));
    EXPECT_EQ(take_flags(), 0);

    // A quiet NaN makes every comparison here false, but the flags differ. The plain ordering
    // calls raise invalid, the _quiet ones and eq do not; eq raises it for a signalling NaN, and
    // eq_signaling for a quiet one as well.
    EXPECT_FALSE(float32_lt(0x7FC00000, 0x3F800000));
    EXPECT_EQ(take_flags(), kInvalid);
    EXPECT_FALSE(float32_lt_quiet(0x7FC00000, 0x3F800000));
    EXPECT_FALSE(float32_le_quiet(0x3F800000, 0x7FC00000));
    EXPECT_FALSE(float32_eq(0x7FC00000, 0x7FC00000));
    EXPECT_EQ(take_flags(), 0);
    EXPECT_FALSE(float32_eq(0x7F800001, 0x7F800001));
    EXPECT_EQ(take_flags(), kInvalid);
    EXPECT_FALSE(float32_eq_signaling(0x7FC00000, 0));
    EXPECT_EQ(take_flags(), kInvalid);

    EXPECT_TRUE(float64_eq(0, 0x8000000000000000));
    EXPECT_TRUE(float64_lt(0xBFF0000000000000, 0));
    EXPECT_FALSE(float64_le(0xFFF8000000000000, 0));
    EXPECT_EQ(take_flags(), kInvalid);
}

TEST_F(SoftFloat, Conversions) {
    // Narrowing drops the low 29 fraction bits. The payload 1 is lost with them, and the quiet bit
    // that gets set keeps the result a NaN instead of an infinity.
    EXPECT_EQ(float64_to_float32(0xFFF0000000000001, kNearest), 0xFFC00000u);
    EXPECT_EQ(take_flags(), kInvalid);
    // Widening moves the payload up by 29 bits, so 1 becomes 0x20000000, and sets the quiet bit.
    EXPECT_EQ(float32_to_float64(0x7F800001), 0x7FF8000020000000ul);
    EXPECT_EQ(take_flags(), kInvalid);
    EXPECT_EQ(float32_to_float64(0x3F800000), 0x3FF0000000000000ul);
    // A binary32 subnormal is a normal number in binary64, so it has to be normalised: the
    // exponent field becomes 1023 - 149 = 874, or 0x36A, with a zero fraction.
    EXPECT_EQ(float32_to_float64(0x00000001), 0x36A0000000000000ul); // 2^-149
    EXPECT_EQ(float32_to_float64(0x80000000), 0x8000000000000000ul);
    EXPECT_EQ(float32_to_float64(0xFF800000), 0xFFF0000000000000ul);
    EXPECT_EQ(take_flags(), 0);

    const unsigned long kThird = 0x3FD5555555555555;
    // The 29 dropped bits begin with a 1 and are not all zero after it, so they exceed half a
    // unit: nearest rounds the last digit up to B, and truncation leaves A.
    EXPECT_EQ(float64_to_float32(kThird, kNearest), 0x3EAAAAABu);
    EXPECT_EQ(float64_to_float32(kThird, kToZero), 0x3EAAAAAAu);
    EXPECT_EQ(take_flags(), kInexact);
    EXPECT_EQ(float64_to_float32(0x47F0000000000000, kNearest), 0x7F800000u); // 2^128
    EXPECT_EQ(take_flags(), kOverflow | kInexact);
    EXPECT_EQ(float64_to_float32(0x47F0000000000000, kToZero), 0x7F7FFFFFu);
    // Rounding up lifts any positive value, however small, to at least the smallest subnormal. The
    // check below covers this call together with the overflow before it.
    EXPECT_EQ(float64_to_float32(0x0000000000000001, kUp), 0x00000001u);
    EXPECT_EQ(take_flags(), kOverflow | kInexact | kUnderflow);
    // The result is subnormal but exact, so underflow must stay clear.
    EXPECT_EQ(float64_to_float32(0x36A0000000000000, kNearest), 0x00000001u); // exact 2^-149
    EXPECT_EQ(take_flags(), 0);
}

TEST_F(SoftFloat, ClassificationAndSign) {
    // Negation flips the sign bit and nothing else: a signalling NaN stays signalling and no
    // invalid is raised.
    EXPECT_EQ(float32_negate(0xFF800001), 0x7F800001u);
    EXPECT_EQ(float64_negate(0x0), 0x8000000000000000ul);
    EXPECT_TRUE(float32_is_subnormal(1));
    // Zero has the exponent field of a subnormal, so the test must look at the fraction too.
    EXPECT_FALSE(float32_is_subnormal(0));
    EXPECT_FALSE(float32_is_subnormal(0x80000000));
    EXPECT_TRUE(float64_is_subnormal(0x800FFFFFFFFFFFFF));
    EXPECT_TRUE(float32_is_nan(0xFF800001));
    EXPECT_TRUE(float32_is_signaling_nan(0xFF800001));
    EXPECT_FALSE(float32_is_signaling_nan(0xFFC00000));
    EXPECT_FALSE(float32_is_nan(0xFF800000));
    EXPECT_TRUE(float32_is_inf(0xFF800000));
    EXPECT_TRUE(float64_is_inf(0x7FF0000000000000));
    // Infinity and NaN share the all-ones exponent; one fraction bit separates this pattern from
    // the line before.
    EXPECT_FALSE(float64_is_inf(0x7FF0000000000001));
    EXPECT_TRUE(float64_is_nan(0x7FF0000000000001));
    EXPECT_TRUE(float64_is_signaling_nan(0xFFF0000000000001));
    EXPECT_TRUE(float32_is_zero(0x80000000));
    EXPECT_TRUE(float64_is_zero(0));
    EXPECT_EQ(float32_make_nan(), 0xFF800001u);
    EXPECT_EQ(float64_make_nan(), 0xFFF0000000000001ul);
    EXPECT_EQ(float32_make_inf(), 0x7F800000u);
    EXPECT_EQ(float64_make_inf(), 0x7FF0000000000000ul);
    EXPECT_EQ(float32_sign(0x80000000), 1);
    EXPECT_EQ(float64_sign(0x7FF0000000000000), 0);
    EXPECT_EQ(float32_set_sign(0x3F800000, 1), 0xBF800000u);
    EXPECT_EQ(float64_set_sign(0xBFF0000000000000, 0), 0x3FF0000000000000ul);
    // The second raise must add to the first instead of replacing it.
    float_raise(kInexact);
    float_raise(kOverflow);
    EXPECT_EQ(take_flags(), kInexact | kOverflow);
}

// --- Differential test against the host FPU -------------------------------

const int kHostModes[4] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
static_assert(float_round_nearest_even == 0 && float_round_down == 1 && float_round_up == 2 &&
                  float_round_to_zero == 3,
              "kHostModes is indexed by the core's codes");

// Translates the host's sticky exceptions into the software flag bits so the two can be compared
// as ints. The caller clears the host flags before the operation and calls this right after it,
// since other floating-point work in between could add flags.
int host_flags() {
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    int flags = 0;
    if (raised & FE_INVALID)
        flags |= kInvalid;
    if (raised & FE_DIVBYZERO)
        flags |= kDivByZero;
    if (raised & FE_OVERFLOW)
        flags |= kOverflow;
    if (raised & FE_UNDERFLOW)
        flags |= kUnderflow;
    if (raised & FE_INEXACT)
        flags |= kInexact;
    return flags;
}

// Copies the bits instead of converting the value, so 0x3F800000 becomes 1.0f. Both types must
// have the same size.
template <class Float, class Bits> Float as_float(Bits b) {
    Float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

template <class Bits, class Float> Bits as_bits(Float f) {
    Bits b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

enum class Op { Add, Sub, Mul, Div, Sqrt, Rem, RoundToInt };
// kOpNames is indexed by the enumerator's value and must keep the order of Op. A new operation
// also needs a case in host_op and in both soft_op overloads.
const Op kOps[] = {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Sqrt, Op::Rem, Op::RoundToInt};
const char* const kOpNames[] = {"add", "sub", "mul", "div", "sqrt", "rem", "round_to_int"};

// The host computes through volatile operands and result so that nothing is
// folded or moved across the rounding-mode and flag calls. Two host quirks
// are avoided: `rint` swaps the directed modes for negative values, so
// rounding to an integral value uses `nearbyint` (which never raises
// inexact); `remainder` loses the sign of a zero result in downward mode, so
// the remainder, which no rounding mode affects, is computed in nearest mode.
template <class Float> Float host_op(Op op, Float x, Float y) {
    // Square root and rounding to an integral value ignore y, though the driver draws a second
    // operand for them as well.
    volatile Float a = x, b = y;
    volatile Float r;
    switch (op) {
    case Op::Add:
        r = a + b;
        break;
    case Op::Sub:
        r = a - b;
        break;
    case Op::Mul:
        r = a * b;
        break;
    case Op::Div:
        r = a / b;
        break;
    case Op::Sqrt:
        r = std::sqrt(a);
        break;
    case Op::Rem:
        r = std::remainder(a, b);
        break;
    case Op::RoundToInt:
        r = std::nearbyint(a);
        break;
    }
    return r;
}

// The type of the bit pattern picks the overload: unsigned int for binary32, unsigned long for
// binary64. Sqrt leaves the switch and is handled by the last return, so every path returns a
// value.
unsigned int soft_op(Op op, unsigned int a, unsigned int b, int mode) {
    switch (op) {
    case Op::Add:
        return float32_add(a, b, mode);
    case Op::Sub:
        return float32_sub(a, b, mode);
    case Op::Mul:
        return float32_mul(a, b, mode);
    case Op::Div:
        return float32_div(a, b, mode);
    case Op::Rem:
        return float32_rem(a, b, mode);
    case Op::RoundToInt:
        return float32_round_to_int(a, static_cast<signed char>(mode));
    case Op::Sqrt:
        break;
    }
    return float32_sqrt(a, mode);
}

unsigned long soft_op(Op op, unsigned long a, unsigned long b, int mode) {
    switch (op) {
    case Op::Add:
        return float64_add(a, b, mode);
    case Op::Sub:
        return float64_sub(a, b, mode);
    case Op::Mul:
        return float64_mul(a, b, mode);
    case Op::Div:
        return float64_div(a, b, mode);
    case Op::Rem:
        return float64_rem(a, b, mode);
    case Op::RoundToInt:
        return float64_round_to_int(a, static_cast<signed char>(mode));
    case Op::Sqrt:
        break;
    }
    return float64_sqrt(a, mode);
}

// Bit layout of a host floating-point type.
template <class Float> struct Layout;
template <> struct Layout<float> {
    using Bits = unsigned int;
    // Number of stored fraction bits; the exponent field starts just above them.
    static constexpr int frac_bits = 23;
    // The exponent field with all bits set, which marks infinities and NaNs; finite values stay
    // below it.
    static constexpr Bits max_exp = 0xFF;
    static constexpr Bits one = 0x3F800000;
};
template <> struct Layout<double> {
    using Bits = unsigned long;
    static constexpr int frac_bits = 52;
    static constexpr Bits max_exp = 0x7FF;
    static constexpr Bits one = 0x3FF0000000000000;
};

// Works on the pattern alone and so cannot touch the host's flags. An all-ones exponent needs a
// nonzero fraction to count: 0x7F800000 is infinity, 0x7F800001 a NaN.
template <class Float> bool is_nan_bits(typename Layout<Float>::Bits b) {
    using L = Layout<Float>;
    using Bits = typename L::Bits;
    return ((b >> L::frac_bits) & L::max_exp) == L::max_exp &&
           (b & ((Bits(1) << L::frac_bits) - 1)) != 0;
}

// Random non-NaN patterns that reach every region: any exponent, exponents
// close to a partner's (cancellation, rounding ties), short significands
// (exact results and ties), subnormals, zeros, infinities and the edges of
// the finite range.
template <class Float> class PatternSource {
    using L = Layout<Float>;
    using Bits = typename L::Bits;

public:
    explicit PatternSource(unsigned seed) : rng_(seed) {}

    // Redraws until the pattern is not a NaN. NaN operands are left to the tables, so a NaN seen
    // in the differential run was produced by the operation itself.
    Bits next(Bits partner) {
        for (;;) {
            const Bits b = draw(partner);
            if (!is_nan_bits<Float>(b))
                return b;
        }
    }

private:
    // For binary32 the cast keeps the low 32 bits of the 64-bit draw.
    Bits random_bits() { return Bits(rng_()); }
    Bits uniform(unsigned n) { return Bits(rng_() % n); }
    // Replaces the exponent field and keeps sign and fraction. The exponent is masked, so callers
    // may run past either end: for binary32, a partner exponent of 0 less 2 wraps to 0xFE, a very
    // large finite value.
    static Bits with_exponent(Bits b, Bits exp) {
        const Bits mask = L::max_exp << L::frac_bits;
        return (b & ~mask) | ((exp & L::max_exp) << L::frac_bits);
    }
    Bits draw(Bits partner) {
        const Bits r = random_bits();
        const Bits frac_mask = (Bits(1) << L::frac_bits) - 1;
        const Bits sign_bit = Bits(1) << (sizeof(Bits) * 8 - 1);
        const Bits partner_exp = (partner >> L::frac_bits) & L::max_exp;
        // The number of case labels sets the weight: 3 draws in 12 are unrestricted and 3 in 12
        // land within two exponents of the partner.
        switch (uniform(12)) {
        case 0:
        case 1:
        case 2:
            return r;
        case 3:
        case 4:
        case 5:
            return with_exponent(r, partner_exp + uniform(5) - 2);
        case 6:
            // Keeps the top three fraction bits and stays within about 15 exponents of the
            // partner, so many results are exact or fall on a tie.
            return with_exponent(r & ~(frac_mask >> 3), partner_exp + uniform(30) - 15);
        case 7:
            // Exponent field 0 gives subnormals, or a zero if the fraction happens to be 0.
            return with_exponent(r, 0);
        case 8:
            // The three highest finite exponents, 252 to 254 in binary32, where results overflow
            // easily.
            return with_exponent(r, L::max_exp - 1 - uniform(3));
        case 9:
            // The three lowest normal exponents, next to the subnormal range.
            return with_exponent(r, 1 + uniform(3));
        case 10:
            // Infinity or zero, each with a random sign.
            return (r & sign_bit) | (uniform(2) ? L::max_exp << L::frac_bits : Bits(0));
        default:
            // The fraction is all ones, where rounding carries into the exponent, or has at most
            // its lowest three bits set, just above a power of two.
            return with_exponent(uniform(2) ? r | frac_mask : (r & ~frac_mask) | (r & 7),
                                 random_bits());
        }
    }

    std::mt19937_64 rng_;
};

// Runs 4 modes by 7 operations by 4000 pairs through both implementations. The mismatch count is
// shared by all loops, so after ten failures the remaining work is skipped and the log stays
// readable.
template <class Float> void run_differential(unsigned seed) {
    using Bits = typename Layout<Float>::Bits;
    PatternSource<Float> source(seed);
    const int kPerOpAndMode = 4000;
    const int saved_mode = std::fegetround();
    int mismatches = 0;
    for (int mode = 0; mode < 4; ++mode) {
        for (Op op : kOps) {
            // Operands form a chain: each a is drawn near the previous b, and each b near its a.
            // Every operation starts the chain again from 1.0.
            Bits prev = Layout<Float>::one;
            for (int i = 0; i < kPerOpAndMode && mismatches < 10; ++i) {
                const Bits a = source.next(prev);
                const Bits b = source.next(a);
                prev = b;

                std::fesetround(op == Op::Rem ? FE_TONEAREST : kHostModes[mode]);
                // Clearing comes directly before the operation, so the flags read afterwards
                // belong to it.
                std::feclearexcept(FE_ALL_EXCEPT);
                const Float host = host_op<Float>(op, as_float<Float>(a), as_float<Float>(b));
                int expected_flags = host_flags();
                // The caller's mode is restored before the software operation and the reporting
                // code run, so neither executes in a directed mode.
                std::fesetround(saved_mode);
                // nearbyint does not report inexact, so it is derived: a result whose bits differ
                // from the operand has lost a fraction, as when 2.5 becomes 2.
                if (op == Op::RoundToInt && as_bits<Bits>(host) != a)
                    expected_flags |= kInexact;

                // These tests do not use the SoftFloat fixture, so the software flags are reset by
                // hand before and after each operation.
                float_exception_flags = 0;
                const Bits soft = soft_op(op, a, b, mode);
                const int soft_flags = float_exception_flags;
                float_exception_flags = 0;

                const Bits expected = as_bits<Bits>(host);
                // NaN patterns differ by design: only NaN-ness is compared.
                const bool same = std::isnan(host) ? is_nan_bits<Float>(soft) : soft == expected;
                // Flags have to match even when both results are NaN, because invalid is expected
                // there as well.
                if (!same || soft_flags != expected_flags) {
                    ++mismatches;
                    ADD_FAILURE() << kOpNames[static_cast<int>(op)] << " mode " << mode << std::hex
                                  << " a=0x" << a << " b=0x" << b << " soft=0x" << soft
                                  << " host=0x" << expected << " flags soft=0x" << soft_flags
                                  << " host=0x" << expected_flags;
                }
            }
        }
    }
    std::fesetround(saved_mode);
}

} // namespace

TEST(SoftFloatDifferential, Binary32AgainstHost) {
    run_differential<float>(12345);
}

TEST(SoftFloatDifferential, Binary64AgainstHost) {
    run_differential<double>(67890);
}

TEST(SoftFloatDifferential, NarrowingAgainstHost) {
    PatternSource<double> source(2468);
    const int saved_mode = std::fegetround();
    int mismatches = 0;
    for (int mode = 0; mode < 4; ++mode) {
        unsigned long prev = 0x3800000000000000; // 2^-127: binary32's subnormal range
        for (int i = 0; i < 20000 && mismatches < 10; ++i) {
            const unsigned long a = source.next(prev);
            // Alternating partners steer the draws towards the two ends of the binary32 range,
            // where narrowing turns subnormal or overflows.
            prev = i % 2 ? 0x47E0000000000000 : 0x3800000000000000; // also near 2^127

            std::fesetround(kHostModes[mode]);
            std::feclearexcept(FE_ALL_EXCEPT);
            volatile double x = as_float<double>(a);
            // The narrowing itself is the operation under test. Volatile on both sides keeps it
            // between clearing the host flags and reading them.
            volatile float host = x;
            const int expected_flags = host_flags();
            std::fesetround(saved_mode);

            float_exception_flags = 0;
            const unsigned int soft = float64_to_float32(a, mode);
            const int soft_flags = float_exception_flags;
            float_exception_flags = 0;
            const unsigned int expected = as_bits<unsigned int>(static_cast<float>(host));
            // Plain equality is enough: the source yields no NaN, and narrowing any other value
            // does not create one.
            if (soft != expected || soft_flags != expected_flags) {
                ++mismatches;
                ADD_FAILURE() << "mode " << mode << std::hex << " a=0x" << a << " soft=0x" << soft
                              << " host=0x" << expected << " flags soft=0x" << soft_flags
                              << " host=0x" << expected_flags;
            }

            // Widens the host's result, not the software one, so a narrowing error does not show
            // up here a second time. Every binary32 value fits binary64 exactly, hence the flags,
            // cleared above, must still be 0.
            const unsigned long widened = float32_to_float64(expected);
            EXPECT_EQ(widened, as_bits<unsigned long>(static_cast<double>(host)));
            EXPECT_EQ(float_exception_flags, 0);
        }
    }
    std::fesetround(saved_mode);
}
