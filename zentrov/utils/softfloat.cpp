/*
 * Does IEEE 754 arithmetic on 32-bit and 64-bit floating-point patterns held in unsigned integers,
 * using integer operations alone. The exported functions lead into templates whose constants come
 * from Traits for the chosen width. An arithmetic operation splits its operands, settles NaN,
 * infinity and zero first, scales subnormals, and builds a significand whose lowest bit records
 * anything lost; roundAndPack then rounds it by the mode passed in and forms the pattern.
 * Exceptions gather in the global float_exception_flags, and float_detect_tininess affects when
 * underflow is reported.
 */
#include "zentrov/utils/softfloat.h"

#include <cstdint>

namespace zent {
namespace swflt {

// Sticky: the code here sets bits and does not clear them, so a caller who wants the flags of one
// operation resets this beforehand.
signed char float_exception_flags = 0;
// Read by roundAndPack to decide whether a result that rounds up to the smallest normal number
// still counts as tiny.
signed char float_detect_tininess = float_tininess_after_rounding;

void float_raise(signed char flags) {
    float_exception_flags |= flags;
}

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
// The 64-bit format needs this type for double-width products, remainders and radicands;
// __extension__ keeps pedantic builds from warning about it.
__extension__ typedef unsigned __int128 u128;

// Layout of a format whose pattern is held in `Bits`; `Wide` holds twice as
// many bits (products, quotients and squares of significands).
//
// Working significands of the rounding step have their leading bit at bit
// W - 2 and `round_bits` bits below the last bit kept; their exponent is one
// below the packed one, so that adding the leading bit into the pattern
// brings the exponent field up to the right value.
template <class Bits> struct Format;

template <> struct Format<u32> {
    using Bits = u32;
    using Wide = u64;
    static constexpr int width = 32;
    static constexpr int frac_bits = 23;
    static constexpr int max_exp = 0xFF;
    static constexpr int bias = 0x7F;
};

template <> struct Format<u64> {
    using Bits = u64;
    using Wide = u128;
    static constexpr int width = 64;
    static constexpr int frac_bits = 52;
    static constexpr int max_exp = 0x7FF;
    static constexpr int bias = 0x3FF;
};

// Derives the masks of a format from its layout. For u32, round_bits is 32 - 2 - 23 = 7, so
// round_mask is 0x7F and round_half 0x40; for u64 they are 10, 0x3FF and 0x200.
template <class B> struct Traits : Format<B> {
    using F = Format<B>;
    static constexpr int round_bits = F::width - 2 - F::frac_bits;
    static constexpr B frac_mask = (B(1) << F::frac_bits) - 1;
    static constexpr B hidden = B(1) << F::frac_bits;
    static constexpr B quiet_bit = B(1) << (F::frac_bits - 1);
    static constexpr B sign_bit = B(1) << (F::width - 1);
    static constexpr B inf = B(F::max_exp) << F::frac_bits;
    static constexpr B default_nan = sign_bit | inf | 1;
    static constexpr B round_mask = (B(1) << round_bits) - 1;
    static constexpr B round_half = B(1) << (round_bits - 1);
    // The same bit as sign_bit in another role: a working significand that reaches it while being
    // rounded has carried past `lead`.
    static constexpr B top = B(1) << (F::width - 1);
    static constexpr B lead = B(1) << (F::width - 2);

    static B frac(B a) { return a & frac_mask; }
    static int exp(B a) { return int((a >> F::frac_bits) & B(F::max_exp)); }
    static int sign(B a) { return int(a >> (F::width - 1)); }
    // The fields are added, not ORed, so a significand that still has its hidden bit raises the
    // exponent by one, as does a carry out of the fraction. A caller passing the final exponent
    // has to strip the hidden bit first.
    static B pack(int sign, int exp, B sig) {
        return (B(sign) << (F::width - 1)) + (B(exp) << F::frac_bits) + sig;
    }
    static bool is_nan(B a) { return exp(a) == F::max_exp && frac(a) != 0; }
    static bool is_signaling_nan(B a) { return is_nan(a) && (a & quiet_bit) == 0; }
};

using T32 = Traits<u32>;
using T64 = Traits<u64>;

// Number of leading zero bits of each byte value.
struct LeadingZeros {
    unsigned char count[256];
};

// Takes one off 8 for each significant bit, so 0 gives 8, 1 gives 7 and 0x80 gives 0.
constexpr LeadingZeros make_leading_zeros() {
    LeadingZeros t{};
    for (int i = 0; i < 256; ++i) {
        int n = 8;
        for (int x = i; x != 0; x >>= 1)
            --n;
        t.count[i] = static_cast<unsigned char>(n);
    }
    return t;
}

constexpr LeadingZeros countLeadingZerosHigh = make_leading_zeros();

// Corrections of the linear first guess of `estimateSqrt32`, indexed by the
// four significand bits below the leading one.
const unsigned short sqrtOddAdjustments[16] = {0x0004, 0x0022, 0x005D, 0x00B1, 0x011D, 0x019F,
                                               0x0236, 0x02E0, 0x039C, 0x0468, 0x0545, 0x0631,
                                               0x072B, 0x0832, 0x0946, 0x0A67};
const unsigned short sqrtEvenAdjustments[16] = {0x0A2D, 0x08AF, 0x075A, 0x0629, 0x051A, 0x0429,
                                                0x0356, 0x029E, 0x0200, 0x0179, 0x0109, 0x00AF,
                                                0x0068, 0x0034, 0x0012, 0x0002};

// Moves the highest nonzero byte to the top in two steps and looks it up. 0x00012345 skips the
// first step, shifts by 8 and finds 7 for byte 0x01, giving 15. Zero takes both steps and finds 8,
// giving 32.
int countLeadingZeros32(u32 a) {
    int shift = 0;
    if (a < 0x10000) {
        shift += 16;
        a <<= 16;
    }
    if (a < 0x1000000) {
        shift += 8;
        a <<= 8;
    }
    return shift + countLeadingZerosHigh.count[a >> 24];
}

int countLeadingZeros(u32 a) {
    return countLeadingZeros32(a);
}

int countLeadingZeros(u64 a) {
    if (a >> 32 == 0)
        return 32 + countLeadingZeros32(u32(a));
    return countLeadingZeros32(u32(a >> 32));
}

// a >> count, with every bit shifted out ORed into the lowest bit.
template <class B> B shiftRightJamming(B a, int count) {
    constexpr int width = Format<B>::width;
    // Handled apart because the left shift below would be by the full width, which is undefined.
    if (count == 0)
        return a;
    // 0b10100 shifted by 3 gives 0b10 and loses 0b100, so the result is 0b11. Without the jammed
    // bit, rounding could take a value just above a tie for the tie itself.
    if (count < width)
        return (a >> count) | B((a << (width - count)) != 0);
    return B(a != 0);
}

u64 shiftRightJamming(u128 a, int count) {
    // Only used to bring a double-width product down by one word.
    return u64(a >> count) | u64((a << (128 - count)) != 0);
}

// The quotient of the 128-bit number a0:a1 by b, saturated to 64 bits.
u64 estimateDiv128To64(u64 a0, u64 a1, u64 b) {
    // b must not be zero. The quotient outgrows 64 bits when a0 >= b.
    u128 q = ((u128(a0) << 64) | a1) / b;
    return q >> 64 ? ~u64(0) : u64(q);
}

// A first approximation of sqrt(a * 2^31) when `odd`, of sqrt(a * 2^32)
// otherwise; a has its top bit set. Callers refine it to the exact root.
u32 estimateSqrt32(bool odd, u32 a) {
    const int index = (a >> 27) & 15;
    u32 z;
    if (odd) {
        z = 0x4000 + (a >> 17) - sqrtOddAdjustments[index];
        z = ((a / z) << 14) + (z << 15);
        a >>= 1;
    } else {
        z = 0x8000 + (a >> 17) - sqrtEvenAdjustments[index];
        z = a / z + z;
        // From 0x20000 on, z << 15 would no longer fit in 32 bits, so the guess is clamped.
        z = z >= 0x20000 ? 0xFFFF8000 : (z << 15);
        if (z <= a)
            return (a >> 1) | 0x80000000;
    }
    // One averaging step: (a << 31) / z is already half of a * 2^32 / z, and half of z is added.
    // The odd case halved a above because its target is a * 2^31.
    return u32((u64(a) << 31) / z) + (z >> 1);
}

// floor(sqrt(m)) by Newton's iteration from the guess z. The first step
// lands at or above the root; from there the iterates fall to it.
u128 refine_sqrt(u128 m, u128 z) {
    // The first division needs a nonzero guess. m must be nonzero as well, which sqrt ensures by
    // returning early for zero operands.
    if (z == 0)
        z = 1;
    z = (z + m / z) / 2;
    for (;;) {
        u128 y = (z + m / z) / 2;
        // The iterates fall until they reach the floor of the root, and the first one that does
        // not fall ends the loop. For m = 10 and guess 1, z becomes 5, then 3, and the next y is 3
        // again, so 3 is returned.
        if (y >= z)
            return z;
        z = y;
    }
}

u64 isqrt(u64 m) {
    if (m == 0)
        return 0;
    // Clearing the lowest bit keeps the shift even, so the root grows by exactly 2^(shift / 2),
    // which the return line takes out again. The leading bit then lands on bit 63 or 62, and bit
    // 62 is the `odd` case.
    const int shift = countLeadingZeros(m) & ~1;
    const u64 n = m << shift;
    const bool odd = (n >> 63) == 0;
    const u32 a = odd ? u32(n >> 31) : u32(n >> 32);
    return u64(refine_sqrt(m, estimateSqrt32(odd, a) >> (shift / 2)));
}

u128 isqrt(u128 m) {
    const u64 high = u64(m >> 64);
    // The root of the upper word, moved up by 32 bits, approximates the root of m because
    // sqrt(2^64) is 2^32.
    const u128 guess = high != 0 ? u128(isqrt(high)) << 32 : u128(isqrt(u64(m)));
    return refine_sqrt(m, guess);
}

template <class B> bool nan_operands(B a, B b) {
    return Traits<B>::is_nan(a) || Traits<B>::is_nan(b);
}

// The result of a binary operation with a NaN operand: both operands are
// quieted, a signalling one raises invalid, and the choice follows the
// x86 rule (a NaN over a non-NaN, a quiet over a signalling one between
// mixed kinds, else the larger significand).
template <class B> B propagateNaN(B a, B b) {
    using T = Traits<B>;
    const bool aIsNaN = T::is_nan(a), aIsSignaling = T::is_signaling_nan(a);
    const bool bIsNaN = T::is_nan(b), bIsSignaling = T::is_signaling_nan(b);
    // The operands must be classified before this point, since a signalling NaN looks quiet once
    // the bit is set. A non-NaN operand is altered too, but it is not returned as long as the
    // other one is a NaN, which callers check.
    a |= T::quiet_bit;
    b |= T::quiet_bit;
    if (aIsSignaling || bIsSignaling)
        float_raise(float_flag_invalid);
    auto larger_significand = [&]() {
        // The left shift drops the sign, so magnitudes are compared. If they are equal, the
        // smaller pattern wins, which is the one with a clear sign.
        if (B(a << 1) < B(b << 1))
            return b;
        if (B(b << 1) < B(a << 1))
            return a;
        return a < b ? a : b;
    };
    if (aIsSignaling) {
        if (bIsSignaling)
            return larger_significand();
        return bIsNaN ? b : a;
    }
    if (aIsNaN) {
        if (bIsSignaling || !bIsNaN)
            return a;
        return larger_significand();
    }
    return b;
}

template <class B> B invalid() {
    float_raise(float_flag_invalid);
    return Traits<B>::default_nan;
}

// Rounds sig (leading bit at W - 2 or below, `round_bits` extra bits) with
// exponent exp (one below the packed one) and packs the result, handling
// overflow and gradual underflow.
template <class B> B roundAndPack(int sign, int exp, B sig, int mode) {
    using T = Traits<B>;
    const bool nearest = mode == float_round_nearest_even;
    // Added before the extra bits are cut off: half a unit rounds to nearest, zero truncates, and
    // round_mask carries whenever any extra bit is set. Directed modes depend on the sign, as
    // rounding up means truncating a negative number.
    B increment;
    if (nearest)
        increment = T::round_half;
    else if (mode == float_round_to_zero)
        increment = 0;
    else if (sign ? mode == float_round_up : mode == float_round_down)
        increment = 0;
    else
        increment = T::round_mask; // any other code rounds away from zero
    B roundBits = sig & T::round_mask;
    // One test singles out both rare cases. For u32, exp 253 still packs to 254, the largest
    // finite exponent, unless rounding carries into `top`.
    if (exp < 0 || exp >= T::max_exp - 2) {
        if (exp > T::max_exp - 2 || (exp == T::max_exp - 2 && sig + increment >= T::top)) {
            float_raise(float_flag_overflow | float_flag_inexact);
            // A mode that truncates for this sign stops at the largest finite number, for u32
            // 0x7F800000 - 1 = 0x7F7FFFFF; the others give infinity.
            return T::pack(sign, T::max_exp, 0) - B(increment == 0);
        }
        if (exp < 0) {
            // When tininess is judged after rounding, exp -1 is not tiny if the increment carries
            // sig to `top`, because the result is then the smallest normal number.
            const bool tiny = float_detect_tininess == float_tininess_before_rounding || exp < -1 ||
                              sig + increment < T::top;
            // Brings the value to the fixed scale of subnormals. Jamming preserves the evidence of
            // lost bits, and roundBits has to be taken again from the shifted sig.
            sig = shiftRightJamming(sig, -exp);
            exp = 0;
            roundBits = sig & T::round_mask;
            // A tiny result that is exact raises nothing.
            if (tiny && roundBits != 0)
                float_raise(float_flag_underflow);
        }
    }
    if (roundBits != 0)
        float_raise(float_flag_inexact);
    // For u32, sig 0x40000040 lies halfway between two results: adding 0x40 and shifting by 7
    // gives 0x800001, and the tie rule below clears it to 0x800000.
    sig = (sig + increment) >> T::round_bits;
    if (nearest && roundBits == T::round_half)
        sig &= ~B(1); // ties to even
    if (sig == 0)
        exp = 0;
    return T::pack(sign, exp, sig);
}

template <class B> B normalizeRoundAndPack(int sign, int exp, B sig, int mode) {
    // sig must be nonzero with its top bit clear; a set top bit would make the shift negative.
    // Lowering exp by the same count keeps the value unchanged.
    const int shift = countLeadingZeros(sig) - 1;
    return roundAndPack<B>(sign, exp - shift, sig << shift, mode);
}

// Brings a subnormal significand's leading bit to the hidden-bit position.
template <class B> void normalizeSubnormal(B frac, int& exp, B& sig) {
    // For u32, pattern 1 has 31 leading zeros and the hidden bit has 8 bits above it, so the shift
    // is 23 and exp becomes -22. frac is a copy, so callers may pass the same variable for frac
    // and sig.
    const int shift = countLeadingZeros(frac) - (Format<B>::width - 1 - Format<B>::frac_bits);
    sig = frac << shift;
    exp = 1 - shift;
}

int floor_half(int e) {
    // Rounds toward minus infinity where plain division would round toward zero: -3 gives -2, and
    // the one left over is the extra factor of two that sqrt puts into its radicand.
    return (e - (e & 1)) / 2;
}

// |a| + |b| with the result sign given.
template <class B> B addSigs(B a, B b, int zSign, int mode) {
    using T = Traits<B>;
    // One bit less than round_bits puts the hidden bits at W - 3, which leaves room for the carry
    // of the sum at W - 2.
    constexpr int shift = T::round_bits - 1;
    constexpr B hidden = T::hidden << shift;
    int aExp = T::exp(a), bExp = T::exp(b);
    B aSig = T::frac(a) << shift, bSig = T::frac(b) << shift;
    int expDiff = aExp - bExp;
    int zExp;
    if (expDiff > 0) {
        if (aExp == T::max_exp)
            return aSig != 0 ? propagateNaN(a, b) : a;
        // A subnormal has the scale of exponent 1 but no hidden bit, so the real distance is one
        // less than the difference of the fields.
        if (bExp == 0)
            --expDiff;
        else
            bSig |= hidden;
        bSig = shiftRightJamming(bSig, expDiff);
        aSig |= hidden;
        zExp = aExp;
    } else if (expDiff < 0) {
        // The infinity is built from zSign rather than returned as b, because sub passes a b whose
        // own sign is the opposite one.
        if (bExp == T::max_exp)
            return bSig != 0 ? propagateNaN(a, b) : T::pack(zSign, T::max_exp, 0);
        if (aExp == 0)
            ++expDiff;
        else
            aSig |= hidden;
        aSig = shiftRightJamming(aSig, -expDiff);
        bSig |= hidden;
        zExp = bExp;
    } else {
        if (aExp == T::max_exp)
            return (aSig | bSig) != 0 ? propagateNaN(a, b) : a;
        if (aExp == 0) // two subnormals: exact, may carry into the smallest normal
            return T::pack(zSign, 0, (aSig + bSig) >> shift);
        // Two hidden bits at W - 3 add up to `lead`, so the sum is already in position. For 1.0f +
        // 1.0f, exponent 127 with sig 0x40000000 packs to 0x40000000, which is 2.0f.
        return roundAndPack<B>(zSign, aExp, T::lead + aSig + bSig, mode);
    }
    B zSig = aSig + bSig;
    // Without a carry the leading bit is still at W - 3 and has to move up one place.
    if (zSig < T::lead) {
        zSig <<= 1;
        --zExp;
    }
    return roundAndPack<B>(zSign, zExp, zSig, mode);
}

// |a| - |b|, the result sign given for |a| >= |b|.
template <class B> B subSigs(B a, B b, int zSign, int mode) {
    using T = Traits<B>;
    // A difference cannot carry, so the hidden bits may start at W - 2 and all the extra bits
    // serve precision.
    constexpr int shift = T::round_bits;
    constexpr B hidden = T::hidden << shift;
    int aExp = T::exp(a), bExp = T::exp(b);
    B aSig = T::frac(a) << shift, bSig = T::frac(b) << shift;
    int expDiff = aExp - bExp;
    int zExp;
    B zSig;
    if (expDiff > 0) {
        if (aExp == T::max_exp)
            return aSig != 0 ? propagateNaN(a, b) : a;
        if (bExp == 0)
            --expDiff;
        else
            bSig |= hidden;
        bSig = shiftRightJamming(bSig, expDiff);
        zSig = (aSig | hidden) - bSig;
        zExp = aExp;
    } else if (expDiff < 0) {
        if (bExp == T::max_exp)
            return bSig != 0 ? propagateNaN(a, b) : T::pack(zSign ^ 1, T::max_exp, 0);
        if (aExp == 0)
            ++expDiff;
        else
            aSig |= hidden;
        aSig = shiftRightJamming(aSig, -expDiff);
        zSig = (bSig | hidden) - aSig;
        zExp = bExp;
        zSign ^= 1;
    } else {
        // Infinity minus infinity has no value, so it is invalid unless one of the operands is a
        // NaN.
        if (aExp == T::max_exp)
            return (aSig | bSig) != 0 ? propagateNaN(a, b) : invalid<B>();
        // Two subnormals or zeros share the scale of exponent 1.
        if (aExp == 0)
            aExp = bExp = 1;
        if (aSig > bSig) {
            zSig = aSig - bSig;
            zExp = aExp;
        } else if (aSig < bSig) {
            zSig = bSig - aSig;
            zExp = bExp;
            zSign ^= 1;
        } else {
            // Exact cancellation gives +0, or -0 when rounding down.
            return T::pack(mode == float_round_down, 0, 0);
        }
    }
    // The - 1 gives the exponent convention of roundAndPack, and cancellation can leave leading
    // zeros to remove. 1.5f - 1.0f leaves bit 29 with exp 126; a shift by one makes that 125,
    // which packs to 126, or 0.5f.
    return normalizeRoundAndPack<B>(zSign, zExp - 1, zSig, mode);
}

template <class B> B add(B a, B b, int mode) {
    const int aSign = Traits<B>::sign(a);
    // Unlike signs turn a sum into a difference of magnitudes; sub makes the opposite choice.
    return aSign == Traits<B>::sign(b) ? addSigs(a, b, aSign, mode) : subSigs(a, b, aSign, mode);
}

template <class B> B sub(B a, B b, int mode) {
    const int aSign = Traits<B>::sign(a);
    return aSign == Traits<B>::sign(b) ? subSigs(a, b, aSign, mode) : addSigs(a, b, aSign, mode);
}

template <class B> B mul(B a, B b, int mode) {
    using T = Traits<B>;
    using Wide = typename T::Wide;
    int aExp = T::exp(a), bExp = T::exp(b);
    B aSig = T::frac(a), bSig = T::frac(b);
    const int zSign = T::sign(a) ^ T::sign(b);
    if (aExp == T::max_exp) {
        if (aSig != 0 || (bExp == T::max_exp && bSig != 0))
            return propagateNaN(a, b);
        if (bExp == 0 && bSig == 0)
            return invalid<B>();
        return T::pack(zSign, T::max_exp, 0);
    }
    if (bExp == T::max_exp) {
        if (bSig != 0)
            return propagateNaN(a, b);
        if (aExp == 0 && aSig == 0)
            return invalid<B>();
        return T::pack(zSign, T::max_exp, 0);
    }
    if (aExp == 0) {
        if (aSig == 0)
            return T::pack(zSign, 0, 0);
        normalizeSubnormal(aSig, aExp, aSig);
    }
    if (bExp == 0) {
        if (bSig == 0)
            return T::pack(zSign, 0, 0);
        normalizeSubnormal(bSig, bExp, bSig);
    }
    int zExp = aExp + bExp - T::bias;
    aSig = (aSig | T::hidden) << T::round_bits;       // leading bit at W - 2
    bSig = (bSig | T::hidden) << (T::round_bits + 1); // leading bit at W - 1
    // The product's upper word has its leading bit at W - 3 or W - 2. For 1.0f * 1.0f, 2^30 * 2^31
    // leaves 2^29, which is below `lead`, so it is doubled and zExp drops from 127 to 126; packing
    // brings back 127.
    B zSig = shiftRightJamming(Wide(aSig) * bSig, T::width);
    if (zSig < T::lead) {
        zSig <<= 1;
        --zExp;
    }
    return roundAndPack<B>(zSign, zExp, zSig, mode);
}

// The quotient (a << W) / b with the remainder jammed into the lowest bit.
u32 divide_jamming(u32 a, u32 b) {
    const u64 n = u64(a) << 32;
    return u32(n / b) | u32(n % b != 0);
}

u64 divide_jamming(u64 a, u64 b) {
    // div halves a where needed so that a < b, which keeps this quotient from saturating. The
    // remainder then tells whether it was exact.
    u64 q = estimateDiv128To64(a, 0, b);
    const u128 rem = (u128(a) << 64) - u128(q) * b;
    return q | u64(rem != 0);
}

template <class B> B div(B a, B b, int mode) {
    using T = Traits<B>;
    int aExp = T::exp(a), bExp = T::exp(b);
    B aSig = T::frac(a), bSig = T::frac(b);
    const int zSign = T::sign(a) ^ T::sign(b);
    if (aExp == T::max_exp) {
        if (aSig != 0)
            return propagateNaN(a, b);
        if (bExp == T::max_exp)
            return bSig != 0 ? propagateNaN(a, b) : invalid<B>();
        return T::pack(zSign, T::max_exp, 0);
    }
    if (bExp == T::max_exp)
        return bSig != 0 ? propagateNaN(a, b) : T::pack(zSign, 0, 0);
    if (bExp == 0) {
        // Zero over zero is invalid, while a nonzero finite number over zero gives infinity and
        // its own flag. Infinity over zero has already returned without a flag.
        if (bSig == 0) {
            if (aExp == 0 && aSig == 0)
                return invalid<B>();
            float_raise(float_flag_divbyzero);
            return T::pack(zSign, T::max_exp, 0);
        }
        normalizeSubnormal(bSig, bExp, bSig);
    }
    if (aExp == 0) {
        if (aSig == 0)
            return T::pack(zSign, 0, 0);
        normalizeSubnormal(aSig, aExp, aSig);
    }
    int zExp = aExp - bExp + T::bias - 2;
    aSig = (aSig | T::hidden) << T::round_bits;
    bSig = (bSig | T::hidden) << (T::round_bits + 1);
    // For 1.0f / 1.0f, aSig 2^30 is halved to 2^29 and zExp goes from 125 to 126; 2^29 * 2^32 /
    // 2^31 is 2^30, already at `lead`, so no shift is needed after the division.
    if (bSig <= aSig + aSig) { // keep the quotient below 2^(W-1)
        aSig >>= 1;
        ++zExp;
    }
    return roundAndPack<B>(zSign, zExp, divide_jamming(aSig, bSig), mode);
}

template <class B> B sqrt(B a, int mode) {
    using T = Traits<B>;
    using Wide = typename T::Wide;
    int aExp = T::exp(a);
    B aSig = T::frac(a);
    if (aExp == T::max_exp) {
        if (aSig != 0)
            return propagateNaN(a, B(0));
        return T::sign(a) == 0 ? a : invalid<B>();
    }
    // The root of -0 is -0; other negative numbers are invalid.
    if (T::sign(a) != 0)
        return aExp == 0 && aSig == 0 ? a : invalid<B>();
    if (aExp == 0) {
        if (aSig == 0)
            return 0;
        normalizeSubnormal(aSig, aExp, aSig);
    }
    // Scale the significand so that its root has its leading bit at W - 2;
    // an odd exponent contributes one more factor of two.
    const int e = aExp - T::bias;
    // For u32 the hidden bit moves from 23 to 60, or to 61 when e is odd, and in both cases the
    // root's leading bit is at 30.
    const Wide m = Wide(aSig | T::hidden) << (2 * (T::width - 2) - T::frac_bits + (e & 1));
    const Wide root = isqrt(m);
    const B zSig = B(root) | B(root * root != m);
    // For 4.0f, e is 2, so exp is 1 + 127 - 1 = 127 and the leading bit makes it 128, the exponent
    // of 2.0f.
    return roundAndPack<B>(0, floor_half(e) + T::bias - 1, zSig, mode);
}

// The IEEE remainder: exact, computed by reducing a's significand, scaled
// to b's exponent, modulo b's significand one word of bits at a time.
template <class B> B rem(B a, B b, int mode) {
    using T = Traits<B>;
    using Wide = typename T::Wide;
    int aExp = T::exp(a), bExp = T::exp(b);
    B aSig = T::frac(a), bSig = T::frac(b);
    const int aSign = T::sign(a);
    if (aExp == T::max_exp) {
        if (aSig != 0 || (bExp == T::max_exp && bSig != 0))
            return propagateNaN(a, b);
        return invalid<B>();
    }
    if (bExp == T::max_exp)
        return bSig != 0 ? propagateNaN(a, b) : a;
    if (bExp == 0) {
        if (bSig == 0)
            return invalid<B>();
        normalizeSubnormal(bSig, bExp, bSig);
    }
    if (aExp == 0) {
        if (aSig == 0)
            return a;
        normalizeSubnormal(aSig, aExp, aSig);
    }
    aSig |= T::hidden;
    bSig |= T::hidden;
    int expDiff = aExp - bExp;
    if (expDiff < -1) // |a| < |b| / 2
        return a;
    B divisor, r;
    bool quotientOdd;
    int scaleExp;
    if (expDiff < 0) {
        // |a| is below |b| but may exceed half of it. Doubling b's significand puts both on a's
        // scale, with an integer quotient of 0.
        divisor = bSig << 1;
        r = aSig;
        quotientOdd = false;
        scaleExp = aExp;
    } else {
        divisor = bSig;
        quotientOdd = (aSig / divisor) & 1;
        r = aSig % divisor;
        scaleExp = bExp;
        while (expDiff > 0) {
            const int step = expDiff < T::width ? expDiff : T::width;
            // r is below the divisor, so even a shift by W bits fits in Wide. Earlier quotient
            // bits are now worth a multiple of 2^step, an even amount, so the parity of the last
            // quotient is enough.
            const Wide t = Wide(r) << step;
            quotientOdd = (t / divisor) & 1;
            r = B(t % divisor);
            expDiff -= step;
        }
    }
    int zSign = aSign;
    // Picks the nearest multiple of b, and the even one on a tie. 5 rem 3 has quotient 1 and
    // remainder 2; as 2 is more than half of 3, r becomes 1 with the sign flipped, giving -1.
    if (2 * r > divisor || (2 * r == divisor && quotientOdd)) {
        r = divisor - r;
        zSign ^= 1;
    }
    // A zero remainder keeps the sign of a.
    if (r == 0)
        return T::pack(aSign, 0, 0);
    // r has its unit at the fraction's lowest bit, round_bits lower than the working position, so
    // the exponent is raised by that much, less the usual one.
    return normalizeRoundAndPack<B>(zSign, scaleExp + T::round_bits - 1, r, mode);
}

template <class B> B round_to_int(B a, int mode) {
    using T = Traits<B>;
    const int aExp = T::exp(a);
    // From this exponent on, the lowest fraction bit is worth at least 1, so the value is already
    // an integer. Infinities and NaNs also end here.
    if (aExp >= T::bias + T::frac_bits) {
        if (T::is_nan(a))
            return propagateNaN(a, B(0));
        return a;
    }
    const int aSign = T::sign(a);
    const B one = B(T::bias) << T::frac_bits;
    if (aExp < T::bias) {
        if (B(a << 1) == 0)
            return a;
        float_raise(float_flag_inexact);
        switch (mode) {
        case float_round_nearest_even:
            // Above one half the result is one; exactly one half is a tie and goes to the even
            // value, zero.
            if (aExp == T::bias - 1 && T::frac(a) != 0)
                return T::pack(aSign, 0, one);
            break;
        case float_round_down:
            return aSign ? T::sign_bit | one : 0;
        case float_round_up:
            return aSign ? T::sign_bit : one;
        }
        // The sign survives, so -0.25 becomes -0.
        return T::pack(aSign, 0, 0);
    }
    const B lastBitMask = B(1) << (T::bias + T::frac_bits - aExp);
    const B roundBitsMask = lastBitMask - 1;
    B z = a;
    if (mode == float_round_nearest_even) {
        // Adding half a unit may carry into the exponent field, which is still the right pattern.
        // If no fraction bits remain, it was a tie: 2.5f, 0x40200000, becomes 0x40400000, and
        // clearing the last bit gives 0x40000000, or 2.0f.
        z += lastBitMask >> 1;
        if ((z & roundBitsMask) == 0)
            z &= ~lastBitMask;
    } else if (mode != float_round_to_zero) {
        if (aSign ? mode == float_round_down : mode == float_round_up)
            z += roundBitsMask;
    }
    z &= ~roundBitsMask;
    if (z != a)
        float_raise(float_flag_inexact);
    return z;
}

// Comparisons; `signal_any` raises invalid for every NaN operand, otherwise
// only for signalling ones.
template <class B> int eq(B a, B b, bool signal_any) {
    using T = Traits<B>;
    if (nan_operands(a, b)) {
        if (signal_any || T::is_signaling_nan(a) || T::is_signaling_nan(b))
            float_raise(float_flag_invalid);
        return 0;
    }
    // +0 and -0 differ only in the sign, which the shift removes, so they compare equal.
    return a == b || B((a | b) << 1) == 0;
}

template <class B> int le(B a, B b, bool signal_any) {
    using T = Traits<B>;
    if (nan_operands(a, b)) {
        if (signal_any || T::is_signaling_nan(a) || T::is_signaling_nan(b))
            float_raise(float_flag_invalid);
        return 0;
    }
    const int aSign = T::sign(a);
    if (aSign != T::sign(b))
        return aSign != 0 || B((a | b) << 1) == 0;
    // Patterns of like sign order as integers, reversed for negatives: -2.0f is 0xC0000000, above
    // 0xBF800000 for -1.0f, and the XOR turns that around.
    return a == b || (aSign ^ int(a < b));
}

template <class B> int lt(B a, B b, bool signal_any) {
    using T = Traits<B>;
    if (nan_operands(a, b)) {
        if (signal_any || T::is_signaling_nan(a) || T::is_signaling_nan(b))
            float_raise(float_flag_invalid);
        return 0;
    }
    const int aSign = T::sign(a);
    if (aSign != T::sign(b))
        return aSign != 0 && B((a | b) << 1) != 0;
    return a != b && (aSign ^ int(a < b));
}

template <class B> int is_inf(B a) {
    return B(a << 1) == B(Traits<B>::inf << 1);
}

template <class B> int is_subnormal(B a) {
    return Traits<B>::exp(a) == 0 && Traits<B>::frac(a) != 0;
}

template <class B> B set_sign(B a, char s) {
    return s != 0 ? a | Traits<B>::sign_bit : a & ~Traits<B>::sign_bit;
}

} // namespace

unsigned int float32_add(unsigned int a, unsigned int b, int mode) {
    return add<u32>(a, b, mode);
}
unsigned int float32_sub(unsigned int a, unsigned int b, int mode) {
    return sub<u32>(a, b, mode);
}
unsigned int float32_mul(unsigned int a, unsigned int b, int mode) {
    return mul<u32>(a, b, mode);
}
unsigned int float32_div(unsigned int a, unsigned int b, int mode) {
    return div<u32>(a, b, mode);
}
unsigned int float32_rem(unsigned int a, unsigned int b, int mode) {
    return rem<u32>(a, b, mode);
}
unsigned int float32_sqrt(unsigned int a, int mode) {
    return sqrt<u32>(a, mode);
}
unsigned int float32_round_to_int(unsigned int a, signed char mode) {
    return round_to_int<u32>(a, mode);
}

// unsigned long carries the whole 64-bit pattern here, so the target must have a 64-bit long.
unsigned long float64_add(unsigned long a, unsigned long b, int mode) {
    return add<u64>(a, b, mode);
}
unsigned long float64_sub(unsigned long a, unsigned long b, int mode) {
    return sub<u64>(a, b, mode);
}
unsigned long float64_mul(unsigned long a, unsigned long b, int mode) {
    return mul<u64>(a, b, mode);
}
unsigned long float64_div(unsigned long a, unsigned long b, int mode) {
    return div<u64>(a, b, mode);
}
unsigned long float64_rem(unsigned long a, unsigned long b, int mode) {
    return rem<u64>(a, b, mode);
}
unsigned long float64_sqrt(unsigned long a, int mode) {
    return sqrt<u64>(a, mode);
}
unsigned long float64_round_to_int(unsigned long a, signed char mode) {
    return round_to_int<u64>(a, mode);
}

unsigned long float32_to_float64(unsigned int a) {
    const int aSign = T32::sign(a);
    int aExp = T32::exp(a);
    u32 aSig = T32::frac(a);
    if (aExp == T32::max_exp) {
        if (aSig != 0) {
            if (T32::is_signaling_nan(a))
                float_raise(float_flag_invalid);
            // The shift by 29, the difference between 52 and 23 fraction bits, keeps the payload
            // at the top of the wider fraction.
            return T64::pack(aSign, T64::max_exp, 0) | T64::quiet_bit | (u64(aSig) << 29);
        }
        return T64::pack(aSign, T64::max_exp, 0);
    }
    if (aExp == 0) {
        if (aSig == 0)
            return T64::pack(aSign, 0, 0);
        normalizeSubnormal(aSig, aExp, aSig);
        // pack adds the exponent in full, so a remaining hidden bit would raise it by one. Pattern
        // 1 has exponent -22 here, which becomes -22 + 1023 - 127 = 874.
        aSig &= T32::frac_mask;
    }
    return T64::pack(aSign, aExp + T64::bias - T32::bias, u64(aSig) << 29);
}

unsigned int float64_to_float32(unsigned long a, int mode) {
    const int aSign = T64::sign(a);
    int aExp = T64::exp(a);
    const u64 aSig = T64::frac(a);
    if (aExp == T64::max_exp) {
        if (aSig != 0) {
            if (T64::is_signaling_nan(a))
                float_raise(float_flag_invalid);
            return T32::pack(aSign, T32::max_exp, 0) | T32::quiet_bit | u32(aSig >> 29);
        }
        return T32::pack(aSign, T32::max_exp, 0);
    }
    // Moves the 52 fraction bits to just below `lead` at bit 30; jamming keeps the lost bits
    // visible to rounding.
    u32 zSig = u32(shiftRightJamming(aSig, 22));
    if (aExp != 0 || zSig != 0) {
        zSig |= T32::lead;
        // For 1.0, 0x3FF - 0x381 is 0x7E, and the leading bit brings it to 0x7F when packed. A
        // double subnormal ends up far below the float range, so its sig is jammed down to the
        // lowest bit and then rounded by mode.
        aExp -= 0x381;
    }
    return roundAndPack<u32>(aSign, aExp, zSig, mode);
}

// Equality raises invalid only for signalling NaNs, while the plain le and lt raise it for quiet
// ones too; the _signaling and _quiet variants switch that.
int float32_eq(unsigned int a, unsigned int b) {
    return eq<u32>(a, b, false);
}
int float32_le(unsigned int a, unsigned int b) {
    return le<u32>(a, b, true);
}
int float32_lt(unsigned int a, unsigned int b) {
    return lt<u32>(a, b, true);
}
int float32_eq_signaling(unsigned int a, unsigned int b) {
    return eq<u32>(a, b, true);
}
int float32_le_quiet(unsigned int a, unsigned int b) {
    return le<u32>(a, b, false);
}
int float32_lt_quiet(unsigned int a, unsigned int b) {
    return lt<u32>(a, b, false);
}

int float64_eq(unsigned long a, unsigned long b) {
    return eq<u64>(a, b, false);
}
int float64_le(unsigned long a, unsigned long b) {
    return le<u64>(a, b, true);
}
int float64_lt(unsigned long a, unsigned long b) {
    return lt<u64>(a, b, true);
}
int float64_eq_signaling(unsigned long a, unsigned long b) {
    return eq<u64>(a, b, true);
}
int float64_le_quiet(unsigned long a, unsigned long b) {
    return le<u64>(a, b, false);
}
int float64_lt_quiet(unsigned long a, unsigned long b) {
    return lt<u64>(a, b, false);
}

// With the sign shifted out, infinity is exactly 0xFF000000, so a larger value means a nonzero
// fraction under a full exponent.
int float32_is_nan(unsigned int a) {
    return u32(a << 1) > 0xFF000000u;
}
int float64_is_nan(unsigned long a) {
    return u64(a << 1) > 0xFFE0000000000000ul;
}
// The nine bits from bit 22 up are the exponent and the quiet bit; 0x1FE is a full exponent with
// the quiet bit clear. The second test excludes infinity.
int float32_is_signaling_nan(unsigned int a) {
    return ((a >> 22) & 0x1FF) == 0x1FE && (a & 0x003FFFFF) != 0;
}
int float64_is_signaling_nan(unsigned long a) {
    return ((a >> 51) & 0xFFF) == 0xFFE && (a & 0x0007FFFFFFFFFFFFul) != 0;
}
int float32_is_inf(unsigned int a) {
    return is_inf<u32>(a);
}
int float64_is_inf(unsigned long a) {
    return is_inf<u64>(a);
}
int float32_is_zero(unsigned int a) {
    return u32(a << 1) == 0;
}
int float64_is_zero(unsigned long a) {
    return u64(a << 1) == 0;
}
int float32_is_subnormal(unsigned int a) {
    return is_subnormal<u32>(a);
}
int float64_is_subnormal(unsigned long a) {
    return is_subnormal<u64>(a);
}

unsigned int float32_make_nan() {
    return T32::default_nan;
}
unsigned long float64_make_nan() {
    return T64::default_nan;
}
unsigned int float32_make_inf() {
    return T32::inf;
}
unsigned long float64_make_inf() {
    return T64::inf;
}
// Only the sign bit flips, so zeros and NaNs change sign too and no flag is raised.
unsigned int float32_negate(unsigned int a) {
    return a ^ T32::sign_bit;
}
unsigned long float64_negate(unsigned long a) {
    return a ^ T64::sign_bit;
}
int float32_sign(unsigned int a) {
    return T32::sign(a);
}
int float64_sign(unsigned long a) {
    return T64::sign(a);
}
unsigned int float32_set_sign(unsigned int a, char s) {
    return set_sign<u32>(a, s);
}
unsigned long float64_set_sign(unsigned long a, char s) {
    return set_sign<u64>(a, s);
}

} // namespace swflt
} // namespace zent
