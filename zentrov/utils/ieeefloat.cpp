/*
 * Implements IEEE 754 numbers with chosen exponent and fraction widths, held as a bit pattern in a
 * 32-bit word, a 64-bit word or an integer-valued rational. Word patterns go to the software float
 * core, and its results pass through finish32 or finish64. Rational patterns are unpacked into
 * sign, exponent and significand, computed on exactly, and rounded once by round_and_pack_float.
 * The representation of the left operand picks the path, and the right operand is converted to
 * match. The rational routines share scratch numbers at file level, so one operation must be done
 * with them before the next one starts.
 */
#include "zentrov/utils/ieeefloat.h"

#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/softfloat.h"

#include <gmp.h>

#include <climits>
#include <cstring>
#include <sstream>

namespace zent {

namespace {

using BV = BVNumber;
using format = IEEEFloat::format;

// Working storage of the rational algorithms, reused between calls: the
// first operand's exponent and significand, the second's, intermediates.
struct TempNumProvider {
    QNumber exp1, mant1, exp2, mant2, tmp1, tmp2, tmp3;
};
// Addition, multiplication, division and set_format keep live values here and pass exp1 and mant1
// by reference to round_and_pack_float, which changes them. A helper called in between must
// therefore not use temps itself; flags_of and the comparisons work on locals.
TempNumProvider temps;

// GMP view through which machine words are read out of rationals.
struct WordReader {
    WordReader() { mpq_init(q); }
    ~WordReader() { mpq_clear(q); }
    WordReader(const WordReader&) = delete;
    WordReader& operator=(const WordReader&) = delete;
    mpq_t q;
};
WordReader word_reader;

// The low 64 bits of a non-negative integer.
std::uint64_t low_word(const QNumber& x) {
    // The numerator alone is read, so x has to be an integer. Higher bits are dropped without
    // notice, which is what as_word32 and set_pattern build on.
    x.to_mpq(word_reader.q);
    return mpz_get_ui(mpq_numref(word_reader.q));
}

bool to_long(const QNumber& x, long* out) {
    x.to_mpq(word_reader.q);
    // mpz_get_si would silently cut a number that is too large, so the range is tested first and
    // out stays unset on failure.
    if (!mpz_fits_slong_p(mpq_numref(word_reader.q)))
        return false;
    *out = mpz_get_si(mpq_numref(word_reader.q));
    return true;
}

[[noreturn]] void precision_limit() {
    throw IEEEFloat::error("reached limit on float precision");
}

// Shifts and scales are machine integers. Beyond this bound the numbers
// would outgrow what GMP can hold, and GMP aborts the process instead of
// failing, so such formats are refused like scales beyond 64 bits.
constexpr long kMaxShift = (1L << 31) - 1;

// Turns an exponent difference into a machine shift count or throws. The range is symmetric, so
// callers can negate the result without overflow.
long to_shift(const QNumber& x) {
    long v;
    if (!to_long(x, &v) || v < -kMaxShift || v > kMaxShift)
        precision_limit();
    return v;
}

QNumber word_bits(std::uint64_t w) {
    if (w <= static_cast<std::uint64_t>(LONG_MAX))
        return QNumber(static_cast<long>(w));
    // QNumber is built from a signed long, and a word with its top bit set would turn negative.
    // Such a word is joined from its halves: 0x8000000000000001 becomes 0x80000000 shifted left by
    // 32, plus 1.
    QNumber r;
    BV::bit_left_shift(QNumber(static_cast<long>(w >> 32)), 32, r);
    r += static_cast<long>(w & 0xFFFFFFFFu);
    return r;
}

// Counts from the top of an imagined field of 2^62 bits, so the size of m need not be known: 5 has
// 2^62 - 3 leading zeros there and so 3 bits. Callers pass a non-zero m, as there is no leading 1
// otherwise.
unsigned long bit_length(const QNumber& m) {
    const unsigned long wide = 1ul << 62;
    return wide - BV::count_leading_zeros(m, wide);
}

QNumber shifted_left(const QNumber& x, unsigned long n) {
    QNumber r;
    BV::bit_left_shift(x, n, r);
    return r;
}

QNumber shifted_right(const QNumber& x, unsigned long n) {
    QNumber r;
    BV::bit_right_shift(x, n, r);
    return r;
}

// The two numberings of rounding modes meet here and only here: the value
// type counts 0 nearest-even, 1 toward zero, 2 up, 3 down; the software
// core counts 0 nearest-even, 1 down, 2 up, 3 toward zero. Any other mode
// reaches the core as -1.
int softfloat_mode(unsigned mode) {
    static const int table[4] = {swflt::float_round_nearest_even, swflt::float_round_to_zero,
                                 swflt::float_round_up, swflt::float_round_down};
    return mode < 4 ? table[mode] : -1;
}

// Folds a NaN result into the one pattern the core makes, so that comparing patterns also works
// for NaNs. The exception flags are global to the core and are cleared so that nothing carries
// over into a later operation.
std::uint32_t finish32(std::uint32_t w) {
    swflt::float_exception_flags = 0;
    return swflt::float32_is_nan(w) ? swflt::float32_make_nan() : w;
}

std::uint64_t finish64(std::uint64_t w) {
    swflt::float_exception_flags = 0;
    return swflt::float64_is_nan(w) ? swflt::float64_make_nan() : w;
}

// --- Rational patterns ----------------------------------------------------

// Sign, biased exponent field x and fraction field f of a pattern.
bool unpack_components(const QNumber& p, const format& fmt, QNumber& x, QNumber& f) {
    // p is read again after x and f have been written, so it must not be the same object as
    // either. In format (8, 23), -2.5 is 0xC0200000 and gives x = 128, f = 0x200000 and the sign
    // true.
    BV::bit_right_shift(p, fmt.s, x);
    BV::trim(x, fmt.e);
    f = p;
    BV::trim(f, fmt.s);
    return BV::test_bit(p, fmt.e + fmt.s);
}

struct Flags {
    bool inf;
    bool nan;
    bool zero;
};

Flags get_flags(const QNumber& x, const QNumber& f, const format& fmt) {
    const bool all_ones = x == fmt.max_exponent();
    const bool no_fraction = f == 0;
    return {all_ones && no_fraction, all_ones && !no_fraction, x == 0 && no_fraction};
}

Flags flags_of(const QNumber& p, const format& fmt) {
    QNumber x, f;
    unpack_components(p, fmt, x, f);
    return get_flags(x, f, fmt);
}

// The magnitude is M * 2^(E - s): for x != 0, E = x - bias and M = f with
// the hidden bit; for x = 0, E = 1 - bias and M = f.
void get_unbiased(const QNumber& bias, const format& fmt, QNumber& x_to_exp, QNumber& f_to_mant) {
    // Overwrites the exponent field, so flags and the test for a subnormal have to be taken before
    // this call. A zero comes out with M = 0 and the exponent of the subnormals, which lets the
    // general paths handle it as a number.
    if (x_to_exp == 0) {
        x_to_exp = 1;
    } else {
        BV::set_bit(f_to_mant, fmt.s, true);
    }
    x_to_exp -= bias;
}

QNumber with_sign(QNumber p, const format& fmt, bool negative) {
    BV::set_bit(p, fmt.e + fmt.s, negative);
    return p;
}

QNumber do_make_inf(const format& fmt, bool negative) {
    return with_sign(shifted_left(fmt.max_exponent(), fmt.s), fmt, negative);
}

// The single NaN pattern of a rational format: sign set, exponent field all ones, fraction 1.
// from_bits accepts no other NaN, and for (8, 23) it is 0xFF800001.
QNumber do_make_nan(const format& fmt) {
    QNumber p = shifted_left(fmt.max_exponent(), fmt.s);
    p += 1;
    return with_sign(p, fmt, true);
}

// Rounds (-1)^sign * M * 2^(E - s) to the format under the mode and packs
// it. E and M are working values and are changed.
QNumber round_and_pack_float(const format& fmt, unsigned mode, bool sign, QNumber& E, QNumber& M) {
    // The sign of M is folded into the flag, so that from here on a magnitude is rounded and the
    // directed modes need to look at the sign alone.
    if (M < 0) {
        sign = !sign;
        M.self_neg();
    }
    // Zero has no leading 1 to normalise on, so it leaves before bit_length is used. The requested
    // sign is kept, which gives products and quotients their signed zeros.
    if (M == 0) {
        E = 0;
        return with_sign(QNumber(0), fmt, sign);
    }
    const QNumber bias = fmt.bias();
    const QNumber max_exponent = fmt.max_exponent();
    // Distance of M's leading 1 from the hidden-bit position.
    const long q = static_cast<long>(bit_length(M)) - static_cast<long>(fmt.s + 1);
    // With s = 23, a 48-bit product has q = 24: shifting right by 24 leaves the 24 bits of a
    // normal significand, and the exponent grows by the same 24.
    QNumber B = E + QNumber(q) + bias; // biased exponent after normalisation
    bool overflow = false;
    long k; // right shift of M
    if (!(B < max_exponent)) {
        overflow = true;
        k = q;
    } else if (!(B < 1)) {
        k = q;
    } else { // subnormal scale 2^(1 - bias - s)
        // Here k is larger than q, so the leading 1 lands below the hidden-bit position and
        // precision is lost gradually. to_shift throws if the distance is too large for a machine
        // shift.
        k = to_shift(QNumber(1) - bias - E);
    }
    // Raising E by the shift keeps M * 2^(E - s) at the same value, apart from the bits shifted
    // out below.
    E += QNumber(k);
    if (k < 0) {
        M = shifted_left(M, static_cast<unsigned long>(-k));
    } else if (k > 0) {
        const unsigned long n = static_cast<unsigned long>(k);
        // The round bit is the highest bit shifted out, and sticky tells whether a lower one was
        // set. For M = 23 (binary 10111) and n = 3, M becomes 2, round bit and sticky are both 1,
        // and nearest-even gives 3, as 23/8 = 2.875.
        const bool round_bit = BV::test_bit(M, n - 1);
        QNumber below = M;
        BV::trim(below, n - 1);
        const bool sticky = !(below == 0);
        M = shifted_right(M, n);
        if (round_bit || sticky) {
            bool increment;
            switch (mode) {
            case IEEEFloat::RNE:
                // Above one half goes up; exactly one half goes up only from an odd M, so ties end
                // on an even significand.
                increment = round_bit && (sticky || BV::test_bit(M, 0));
                break;
            case IEEEFloat::RTZ:
                increment = false;
                break;
            case IEEEFloat::RTP:
                // An increment enlarges the magnitude, so rounding up means incrementing positive
                // values and cutting negative ones. RTN is the mirror image.
                increment = !sign;
                break;
            case IEEEFloat::RTN:
                increment = sign;
                break;
            default:
                // The mode is looked at only when bits were lost, so an exact result is returned
                // even under an unknown mode.
                throw IEEEFloat::error("bad rounding mode: ") << mode;
            }
            if (increment) {
                M += 1;
                // A carry happens when the significand was all ones. With s = 2, binary 111 plus 1
                // is 1000; halving it to 100 loses nothing, as the low bits are zero. The exponent
                // then rises by one, which may itself reach the field reserved for infinity.
                if (BV::test_bit(M, fmt.s + 1)) { // the significand carried out
                    B += 1;
                    if (!(B < max_exponent)) {
                        overflow = true;
                    } else {
                        E += 1;
                        M = shifted_right(M, 1);
                    }
                }
            }
        }
    }
    // Modes that round away from the infinity on this side stop at the largest finite number. Its
    // pattern is the one just below infinity: in (8, 23), 0x7F800000 - 1 = 0x7F7FFFFF.
    if (overflow) {
        QNumber p = shifted_left(max_exponent, fmt.s);
        if (mode == IEEEFloat::RTZ || (mode == IEEEFloat::RTN && !sign) ||
            (mode == IEEEFloat::RTP && sign))
            p -= 1; // the largest finite magnitude
        return with_sign(p, fmt, sign);
    }
    // A clear hidden bit means a subnormal (or a zero after underflow); one
    // that rounded up to 2^s comes out as the smallest normal number.
    const bool hidden = BV::test_bit(M, fmt.s);
    // The hidden bit is implied by a non-zero exponent field and is not stored. On the subnormal
    // scale E + bias is 1, so a significand rounded up to 2^s gets field 1 and fraction 0, while
    // one below 2^s gets field 0.
    BV::set_bit(M, fmt.s, false);
    QNumber p = hidden ? shifted_left(E + bias, fmt.s) : QNumber(0);
    p += M;
    return with_sign(p, fmt, sign);
}

// Shifts the significand of the operand with the larger exponent left so
// that both share the smaller exponent.
void align(QNumber& exp_a, QNumber& mant_a, QNumber& exp_b, QNumber& mant_b) {
    // Shifting left is exact, so no bits are lost before the final rounding; the price is a
    // significand as long as the exponents are apart. With exponents 3 and 1 the first significand
    // is multiplied by 4 and both exponents become 1.
    if (exp_b < exp_a) {
        mant_a = shifted_left(mant_a, static_cast<unsigned long>(to_shift(exp_a - exp_b)));
        exp_a = exp_b;
    } else if (exp_a < exp_b) {
        mant_b = shifted_left(mant_b, static_cast<unsigned long>(to_shift(exp_b - exp_a)));
        exp_b = exp_a;
    }
}

QNumber add_sub_float(bool subtract, const format& fmt, unsigned mode, const QNumber& a,
                      const QNumber& b) {
    // Answers NaNs, infinities and pairs of zeros first, then forms the exact sum and rounds it
    // once. The early returns must come before get_unbiased, which would read an infinity as an
    // ordinary large number.
    TempNumProvider& t = temps;
    const bool sa = unpack_components(a, fmt, t.exp1, t.mant1);
    bool sb = unpack_components(b, fmt, t.exp2, t.mant2);
    const Flags fa = get_flags(t.exp1, t.mant1, fmt);
    const Flags fb = get_flags(t.exp2, t.mant2, fmt);
    // Subtraction is addition with b's sign turned over. From here on sb stands for the sign of b
    // in the sum, which is why an infinite b is returned with sb instead of its own sign.
    if (subtract)
        sb = !sb;
    if (fa.nan)
        return a;
    if (fb.nan)
        return b;
    if (fa.inf)
        return fb.inf && sb != sa ? do_make_nan(fmt) : a;
    if (fb.inf)
        return with_sign(b, fmt, sb);
    // The IEEE sign of a sum that cancels: +0, or -0 when rounding down. Two zeros of equal sign
    // keep that sign instead.
    const QNumber signed_zero = with_sign(QNumber(0), fmt, mode == IEEEFloat::RTN);
    if (fa.zero && fb.zero)
        return sa == sb ? a : signed_zero;

    t.tmp1 = fmt.bias();
    get_unbiased(t.tmp1, fmt, t.exp1, t.mant1);
    get_unbiased(t.tmp1, fmt, t.exp2, t.mant2);
    align(t.exp1, t.mant1, t.exp2, t.mant2);
    // The significands take on their signs and are added as integers, so one addition covers the
    // cases of equal and opposite signs. The sign is split off again below.
    if (sa)
        t.mant1.self_neg();
    if (sb)
        t.mant2.self_neg();
    t.mant1 += t.mant2;
    bool sign = sa;
    if (t.mant1 < 0) {
        sign = true;
        t.mant1.self_neg();
    } else if (0 < t.mant1) {
        sign = false;
    }
    QNumber p = round_and_pack_float(fmt, mode, sign, t.exp1, t.mant1);
    // Both operands are multiples of the smallest subnormal, and so is their sum; a zero can
    // therefore not come from underflow, and its sign follows the rule for cancellation.
    if (flags_of(p, fmt).zero) // exact cancellation
        return signed_zero;
    return p;
}

QNumber mul_float(const format& fmt, unsigned mode, const QNumber& a, const QNumber& b) {
    TempNumProvider& t = temps;
    const bool sa = unpack_components(a, fmt, t.exp1, t.mant1);
    const bool sb = unpack_components(b, fmt, t.exp2, t.mant2);
    const Flags fa = get_flags(t.exp1, t.mant1, fmt);
    const Flags fb = get_flags(t.exp2, t.mant2, fmt);
    if (fa.nan)
        return a;
    if (fb.nan)
        return b;
    if (fa.inf || fb.inf) {
        // Infinity times zero has no value and gives NaN. Other products with an infinity are
        // infinite, with the sign of the product.
        if (fa.zero || fb.zero)
            return do_make_nan(fmt);
        return with_sign(fa.inf ? a : b, fmt, sa != sb);
    }
    t.tmp1 = fmt.bias();
    get_unbiased(t.tmp1, fmt, t.exp1, t.mant1);
    get_unbiased(t.tmp1, fmt, t.exp2, t.mant2);
    // The factors have scales 2^(E1 - s) and 2^(E2 - s), so the product fits the form M * 2^(E -
    // s) with E = E1 + E2 - s. For 1.5 * 1.5 with s = 2: M = 6 * 6 = 36, E = -2, and 36 * 2^-4 =
    // 2.25. A zero factor gives M = 0 and leaves as a signed zero.
    t.exp1 += t.exp2;
    t.exp1 -= QNumber(static_cast<long>(fmt.s));
    t.mant1 *= t.mant2;
    return round_and_pack_float(fmt, mode, sa != sb, t.exp1, t.mant1);
}

// Moves the leading 1 of a subnormal's significand to bit s.
void normalize_subnormal(const format& fmt, QNumber& exp, QNumber& mant) {
    // mant must not be zero. With s = 23 and mant = 1 the shift is 23, and the exponent drops by
    // 23 to keep the value.
    const unsigned long shift = fmt.s - bit_length(mant) + 1;
    exp -= QNumber(static_cast<long>(shift));
    mant = shifted_left(mant, shift);
}

QNumber div_float(const format& fmt, unsigned mode, const QNumber& a, const QNumber& b) {
    TempNumProvider& t = temps;
    const bool sa = unpack_components(a, fmt, t.exp1, t.mant1);
    const bool sb = unpack_components(b, fmt, t.exp2, t.mant2);
    const Flags fa = get_flags(t.exp1, t.mant1, fmt);
    const Flags fb = get_flags(t.exp2, t.mant2, fmt);
    const bool sign = sa != sb;
    if (fa.nan)
        return a;
    if (fb.nan)
        return b;
    // The order of these tests matters: a zero divisor is settled first, so infinity / 0 is an
    // infinity and 0 / 0 a NaN. The infinity tests after it can take the divisor to be non-zero.
    if (!fa.zero && fb.zero)
        return do_make_inf(fmt, sign);
    if (fa.zero && fb.zero)
        return do_make_nan(fmt);
    if (fb.inf)
        return fa.inf ? do_make_nan(fmt) : with_sign(QNumber(0), fmt, sign);
    if (fa.inf)
        return do_make_inf(fmt, sign);
    if (fa.zero)
        return with_sign(QNumber(0), fmt, sign);

    // Noted now because get_unbiased replaces the zero exponent fields.
    const bool a_subnormal = t.exp1 == 0, b_subnormal = t.exp2 == 0;
    t.tmp1 = fmt.bias();
    get_unbiased(t.tmp1, fmt, t.exp1, t.mant1);
    get_unbiased(t.tmp1, fmt, t.exp2, t.mant2);
    // With both leading ones at bit s the ratio of the significands lies between 1/2 and 2. That
    // bounds the length of the quotient from below; a short subnormal dividend would otherwise
    // yield too few bits to round from.
    if (a_subnormal)
        normalize_subnormal(fmt, t.exp1, t.mant1);
    if (b_subnormal)
        normalize_subnormal(fmt, t.exp2, t.mant2);
    // 2s + 2 quotient bits beyond the integer part: at least a round bit
    // and a guard bit for every s, then one sticky bit.
    const unsigned long extra = 2 * fmt.s + 2;
    t.exp1 -= t.exp2;
    t.exp1 -= QNumber(static_cast<long>(fmt.s + 2));
    t.tmp2 = shifted_left(t.mant1, extra);
    // Leaves the quotient in mant1 and the remainder in tmp3. For 1/3 with s = 2 the significands
    // are 4 and 6, extra is 6, and 256 / 6 gives 42, remainder 4.
    t.tmp2.divmod(t.mant2, t.mant1, t.tmp3);
    // An appended 1 records that the quotient is not exact, so it can't pass for a tie; lowering
    // the exponent makes up for the doubling. In the example 42 becomes 85 and E becomes -6, so
    // the value handed on is 85/256, just below 1/3.
    if (!(t.tmp3 == 0)) {
        t.mant1 = shifted_left(t.mant1, 1);
        t.mant1 += 1;
        t.exp1 -= 1;
    }
    return round_and_pack_float(fmt, mode, sign, t.exp1, t.mant1);
}

// IEEE order of two rational patterns; `or_equal` asks for <=.
bool rational_less(const QNumber& a, const QNumber& b, const format& fmt, bool or_equal) {
    QNumber xa, fa_bits, xb, fb_bits;
    const bool sa = unpack_components(a, fmt, xa, fa_bits);
    const bool sb = unpack_components(b, fmt, xb, fb_bits);
    const Flags fa = get_flags(xa, fa_bits, fmt), fb = get_flags(xb, fb_bits, fmt);
    if (fa.nan || fb.nan)
        return false;
    const bool both_zero = fa.zero && fb.zero;
    // With different signs the negative one is smaller, except that -0 and +0 count as equal.
    if (sa != sb)
        return or_equal ? sa || both_zero : sa && !both_zero;
    // With equal signs the patterns order like the magnitudes, and in reverse for negative values.
    // In format (3, 2), 1 and 2 are the patterns 12 and 16, while -1 and -2 are 44 and 48.
    const int c = cmp(a, b);
    if (or_equal && c == 0)
        return true;
    return sa ? c > 0 : c < 0;
}

bool rational_equal(const QNumber& a, const QNumber& b, const format& fmt) {
    // NaN is unequal even to itself, and the two zeros are equal although their patterns differ.
    const Flags fa = flags_of(a, fmt), fb = flags_of(b, fmt);
    if (fa.nan || fb.nan)
        return false;
    return a == b || (fa.zero && fb.zero);
}

template <class W> void step_packed_word(W& p, bool up) {
    const W sign = W(1) << (sizeof(W) * 8 - 1);
    const bool negative = (p & sign) != 0;
    // The two zeros are separate steps here: -0 going up becomes +0, and +0 going down becomes -0.
    // Without this case the decrement would borrow out of the magnitude bits.
    if ((p & ~sign) == 0 && negative == up) {
        p ^= sign; // across zero
        return;
    }
    if (up == negative)
        --p; // toward zero
    else
        ++p;
}

void step_packed_rational(QNumber& p, const format& fmt, bool up) {
    const bool negative = BV::test_bit(p, fmt.e + fmt.s);
    // The sign is masked out of a copy for the zero test; the step itself works on the full
    // pattern, as in step_packed_word.
    QNumber magnitude = p;
    BV::set_bit(magnitude, fmt.e + fmt.s, false);
    if (magnitude == 0 && negative == up) {
        BV::set_bit(p, fmt.e + fmt.s, !negative);
        return;
    }
    if (up == negative)
        p -= 1;
    else
        p += 1;
}

} // namespace

// --- format ---------------------------------------------------------------

QNumber IEEEFloat::format::bias() const {
    return BV::pow2(e - 1) - 1;
}

// The field with all bits set belongs to infinities and NaNs, so the largest exponent field of a
// finite number is one less: for e = 8 these are 255 and 254.
QNumber IEEEFloat::format::max_exponent() const {
    return BV::pow2(e) - 1;
}

QNumber IEEEFloat::format::max_mantissa() const {
    return BV::pow2(s) - 1;
}

// --- construction ---------------------------------------------------------

IEEEFloat::IEEEFloat() : format_(), rm(RNE), pattern_(std::in_place_index<REPR_WORD32>, 0) {}

IEEEFloat::IEEEFloat(const format& f, rounding_mode mode) : IEEEFloat(f, get_best_repr(f), mode) {}

IEEEFloat::IEEEFloat(const format& f, Repr repr, rounding_mode mode) : format_(f), rm(mode) {
    switch (repr) {
    case REPR_WORD32:
        pattern_.emplace<REPR_WORD32>(0);
        break;
    case REPR_WORD64:
        pattern_.emplace<REPR_WORD64>(0);
        break;
    case REPR_QNUMBER:
        pattern_.emplace<REPR_QNUMBER>(0);
        break;
    }
}

// The software core has routines for two formats, (8, 23) and (11, 52); other widths need the
// rational representation.
IEEEFloat::Repr IEEEFloat::get_best_repr(const format& f) {
    if (f == format(8, 23))
        return REPR_WORD32;
    if (f == format(11, 52))
        return REPR_WORD64;
    return REPR_QNUMBER;
}

void IEEEFloat::self_specialize_repr(Repr repr) {
    if (get_repr() != REPR_QNUMBER || repr == REPR_QNUMBER)
        return;
    // The word is read first, since emplace destroys the rational that bits() refers to. A value
    // already held in a word is left as it is.
    const std::uint64_t w = low_word(bits());
    if (repr == REPR_WORD32)
        pattern_.emplace<REPR_WORD32>(static_cast<std::uint32_t>(w));
    else
        pattern_.emplace<REPR_WORD64>(w);
}

IEEEFloat IEEEFloat::from_bits(const QNumber& bits, const format& f) {
    // Built as a rational so that the NaN test and the comparison with the format's own NaN work
    // on the pattern as given; the move into a word comes last.
    IEEEFloat r(f, REPR_QNUMBER, RNE);
    r.bits() = bits;
    if (r.is_nan() && !(bits == do_make_nan(f)))
        throw error("invalid bit pattern for IEEEFloat: ") << bits;
    r.self_specialize_repr(get_best_repr(f));
    return r;
}

IEEEFloat IEEEFloat::max_value(const format& f) {
    // All ones below the sign, minus the lowest exponent bit: in (8, 23), 0x7FFFFFFF - 0x800000 =
    // 0x7F7FFFFF.
    QNumber bits = BV::pow2(f.e + f.s);
    bits -= 1;
    bits -= BV::pow2(f.s);
    return from_bits(bits, f);
}

IEEEFloat IEEEFloat::max_subnormal_value(const format& f) {
    return from_bits(f.max_mantissa(), f);
}

IEEEFloat IEEEFloat::minus_inf(const format& f) {
    IEEEFloat r(f, RNE);
    r.self_inf(true);
    return r;
}

IEEEFloat IEEEFloat::from_number(const QNumber& q, const format& f, rounding_mode mode) {
    // Converts by one integer division and leaves the rounding to round_and_pack_float, so the
    // result is rounded once from the exact value. Zero skips the division and comes out as +0.
    IEEEFloat r(f, REPR_QNUMBER, mode);
    mpq_t v;
    mpq_init(v);
    q.to_mpq(v);
    const bool negative = mpq_sgn(v) < 0;
    mpz_t num, den, quotient, remainder;
    mpz_init(num);
    mpz_init_set(den, mpq_denref(v));
    mpz_init(quotient);
    mpz_init(remainder);
    mpz_abs(num, mpq_numref(v));
    mpq_clear(v);
    QNumber exp;
    QNumber mant;
    if (mpz_sgn(num) != 0) {
        // Scale the quotient to s + 3 bits or more, so that the round bit
        // is a bit of the quotient and the remainder only a sticky bit:
        // |q| lies in [Q, Q + 1) * 2^-k.
        const long k =
            static_cast<long>(f.s) + 3 -
            (static_cast<long>(mpz_sizeinbase(num, 2)) - static_cast<long>(mpz_sizeinbase(den, 2)));
        // The scale goes to whichever side keeps both numbers integers. For 1/3 with s = 2, k = 2
        // + 3 - (1 - 2) = 6, and 64 / 3 gives Q = 21, remainder 1.
        if (k >= 0) {
            mpz_mul_2exp(num, num, static_cast<unsigned long>(k));
        } else {
            mpz_mul_2exp(den, den, static_cast<unsigned long>(-k));
        }
        mpz_tdiv_qr(quotient, remainder, num, den);
        // Makes room for the sticky bit below the quotient. In the example M = 43 and E = 2 - 6 -
        // 1 = -5, that is 43/128, which lies between 21/64 and 22/64 as 1/3 does.
        mpz_mul_2exp(quotient, quotient, 1);
        if (mpz_sgn(remainder) != 0) {
            mpz_add_ui(quotient, quotient, 1);
        }
        // num is reused as the denominator 1 of the integer significand.
        mpz_set_ui(num, 1);
        mant = QNumber(quotient, num);
        // M * 2^(E - s) with M = 2Q + sticky and the scale 2^(-k-1).
        exp = QNumber(static_cast<long>(f.s)) - QNumber(k) - QNumber(1);
        // M < 2^(s+5), so below E = -6 - bias - s the value is under a
        // quarter of the smallest subnormal and rounds as an eighth of it
        // does; the shift to the subnormal scale stays small.
        if (exp < QNumber(-6) - f.bias() - QNumber(static_cast<long>(f.s))) {
            mant = 1;
            exp = QNumber(-2) - f.bias();
        }
    }
    mpz_clear(num);
    mpz_clear(den);
    mpz_clear(quotient);
    mpz_clear(remainder);
    r.bits() = round_and_pack_float(f, mode, negative, exp, mant);
    r.self_specialize_repr(get_best_repr(f));
    return r;
}

// --- access and classification --------------------------------------------

bool IEEEFloat::get_sign() const {
    switch (get_repr()) {
    case REPR_WORD32:
        return swflt::float32_sign(word32());
    case REPR_WORD64:
        return swflt::float64_sign(word64());
    default:
        return BV::test_bit(bits(), format_.e + format_.s);
    }
}

void IEEEFloat::set_sign(bool negative) {
    switch (get_repr()) {
    case REPR_WORD32:
        word32() = swflt::float32_set_sign(word32(), negative);
        break;
    case REPR_WORD64:
        word64() = swflt::float64_set_sign(word64(), negative);
        break;
    default:
        BV::set_bit(bits(), format_.e + format_.s, negative);
        break;
    }
}

bool IEEEFloat::is_nan() const {
    switch (get_repr()) {
    case REPR_WORD32:
        return swflt::float32_is_nan(word32());
    case REPR_WORD64:
        return swflt::float64_is_nan(word64());
    default:
        return flags_of(bits(), format_).nan;
    }
}

bool IEEEFloat::is_inf() const {
    switch (get_repr()) {
    case REPR_WORD32:
        return swflt::float32_is_inf(word32());
    case REPR_WORD64:
        return swflt::float64_is_inf(word64());
    default:
        return flags_of(bits(), format_).inf;
    }
}

bool IEEEFloat::is_zero() const {
    switch (get_repr()) {
    case REPR_WORD32:
        return swflt::float32_is_zero(word32());
    case REPR_WORD64:
        return swflt::float64_is_zero(word64());
    default:
        return flags_of(bits(), format_).zero;
    }
}

bool IEEEFloat::is_subnormal() const {
    switch (get_repr()) {
    case REPR_WORD32:
        return swflt::float32_is_subnormal(word32());
    case REPR_WORD64:
        return swflt::float64_is_subnormal(word64());
    default: {
        QNumber x, f;
        unpack_components(bits(), format_, x, f);
        // The fraction has to be non-zero too, since both zeros share the zero exponent field.
        return x == 0 && !(f == 0);
    }
    }
}

// A NaN keeps its sign, because turning it over would make a second NaN pattern.
void IEEEFloat::self_neg() {
    if (!is_nan())
        set_sign(!get_sign());
}

QNumber IEEEFloat::get_bits() const {
    switch (get_repr()) {
    case REPR_WORD32:
        return QNumber(static_cast<long>(word32()));
    case REPR_WORD64:
        return word_bits(word64());
    default:
        return bits();
    }
}

// Stores a raw pattern in the current representation without checking it. The pattern has to fit
// the format, sign bit included.
void IEEEFloat::set_pattern(const QNumber& pattern) {
    switch (get_repr()) {
    case REPR_WORD32:
        word32() = static_cast<std::uint32_t>(low_word(pattern));
        break;
    case REPR_WORD64:
        word64() = low_word(pattern);
        break;
    default:
        bits() = pattern;
        break;
    }
}

void IEEEFloat::self_nan() {
    switch (get_repr()) {
    case REPR_WORD32:
        word32() = swflt::float32_make_nan();
        break;
    case REPR_WORD64:
        word64() = swflt::float64_make_nan();
        break;
    default:
        bits() = do_make_nan(format_);
        break;
    }
}

void IEEEFloat::self_zero(bool negative) {
    // The pattern covers the sign bit as well, so the sign has to be set after it.
    set_pattern(QNumber(0));
    set_sign(negative);
}

void IEEEFloat::self_inf(bool negative) {
    switch (get_repr()) {
    case REPR_WORD32:
        word32() = swflt::float32_make_inf();
        break;
    case REPR_WORD64:
        word64() = swflt::float64_make_inf();
        break;
    default:
        bits() = do_make_inf(format_, false);
        break;
    }
    set_sign(negative);
}

// --- comparison -----------------------------------------------------------

std::uint32_t IEEEFloat::as_word32() const {
    // Lets an operand held as a rational meet one held in a word; the formats are taken to be
    // equal and are not compared.
    return get_repr() == REPR_WORD32 ? word32() : static_cast<std::uint32_t>(low_word(get_bits()));
}

std::uint64_t IEEEFloat::as_word64() const {
    return get_repr() == REPR_WORD64 ? word64() : low_word(get_bits());
}

// IEEE order: a NaN on either side gives false, and the two zeros are equal. The core may raise
// its flags on a NaN, so they are cleared before returning.
bool operator<(const IEEEFloat& a, const IEEEFloat& b) {
    switch (a.get_repr()) {
    case IEEEFloat::REPR_WORD32: {
        const bool r = swflt::float32_lt(a.word32(), b.as_word32());
        swflt::float_exception_flags = 0;
        return r;
    }
    case IEEEFloat::REPR_WORD64: {
        const bool r = swflt::float64_lt(a.word64(), b.as_word64());
        swflt::float_exception_flags = 0;
        return r;
    }
    default:
        return rational_less(a.bits(), b.get_bits(), a.format_, false);
    }
}

bool operator<=(const IEEEFloat& a, const IEEEFloat& b) {
    switch (a.get_repr()) {
    case IEEEFloat::REPR_WORD32: {
        const bool r = swflt::float32_le(a.word32(), b.as_word32());
        swflt::float_exception_flags = 0;
        return r;
    }
    case IEEEFloat::REPR_WORD64: {
        const bool r = swflt::float64_le(a.word64(), b.as_word64());
        swflt::float_exception_flags = 0;
        return r;
    }
    default:
        return rational_less(a.bits(), b.get_bits(), a.format_, true);
    }
}

bool operator==(const IEEEFloat& a, const IEEEFloat& b) {
    switch (a.get_repr()) {
    case IEEEFloat::REPR_WORD32: {
        const bool r = swflt::float32_eq_signaling(a.word32(), b.as_word32());
        swflt::float_exception_flags = 0;
        return r;
    }
    case IEEEFloat::REPR_WORD64: {
        const bool r = swflt::float64_eq_signaling(a.word64(), b.as_word64());
        swflt::float_exception_flags = 0;
        return r;
    }
    default:
        return rational_equal(a.bits(), b.get_bits(), a.format_);
    }
}

int ieee_cmp(const IEEEFloat& a, const IEEEFloat& b) {
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    if (a == b)
        return 0;
    // None of the three relations holds, which means that a NaN takes part. Callers have to tell
    // this -2 from the -1 for less.
    return -2;
}

bool operator<(const IEEEFloat::Packed& a, const IEEEFloat::Packed& b) {
    const IEEEFloat& x = *a.value;
    const IEEEFloat& y = *b.value;
    const bool x_nan = x.is_nan(), y_nan = y.is_nan();
    // An order over patterns in which NaNs can be placed too: they come first, then negative
    // values, then the others. As the sign decides before the pattern, -0 sorts below +0, unlike
    // under the IEEE order.
    if (x_nan != y_nan)
        return x_nan;
    const bool x_negative = x.get_sign();
    if (x_negative != y.get_sign())
        return x_negative;
    bool less, greater;
    switch (x.get_repr()) {
    case IEEEFloat::REPR_WORD32: {
        const std::uint32_t yw = y.as_word32();
        less = x.word32() < yw;
        greater = yw < x.word32();
        break;
    }
    case IEEEFloat::REPR_WORD64: {
        const std::uint64_t yw = y.as_word64();
        less = x.word64() < yw;
        greater = yw < x.word64();
        break;
    }
    default: {
        const int c = cmp(x.bits(), y.get_bits());
        less = c < 0;
        greater = c > 0;
        break;
    }
    }
    swflt::float_exception_flags = 0;
    // For negative values a larger pattern means a larger magnitude and so a smaller number.
    return x_negative ? greater : less;
}

bool operator==(const IEEEFloat::Packed& a, const IEEEFloat::Packed& b) {
    const IEEEFloat& x = *a.value;
    const IEEEFloat& y = *b.value;
    // Equality of patterns: -0 differs from +0, and a NaN equals itself, in agreement with the
    // packed order above.
    switch (x.get_repr()) {
    case IEEEFloat::REPR_WORD32:
        return x.word32() == y.as_word32();
    case IEEEFloat::REPR_WORD64:
        return x.word64() == y.as_word64();
    default:
        return x.bits() == y.get_bits();
    }
}

// --- conversion out -------------------------------------------------------

QNumber IEEEFloat::to_number() const {
    const QNumber p = get_bits();
    QNumber x, f;
    const bool sign = unpack_components(p, format_, x, f);
    const Flags flags = get_flags(x, f, format_);
    // The sign of a zero is lost here, as a rational has one zero.
    if (flags.zero)
        return QNumber(0);
    if (flags.nan)
        throw error("can't convert NaN to a Number");
    if (flags.inf)
        throw error("can't convert infinity to a Number");
    get_unbiased(format_.bias(), format_, x, f);
    // The value is f * 2^k. In (8, 23), 2.5 has f = 10485760 and k = 1 - 23 = -22, and 10485760 /
    // 4194304 = 2.5. A positive k is an exact shift, a negative one an exact division.
    const long k = to_shift(x - QNumber(static_cast<long>(format_.s)));
    QNumber r = k >= 0 ? shifted_left(f, static_cast<unsigned long>(k))
                       : f / BV::pow2(static_cast<unsigned long>(-k));
    if (sign)
        r.self_neg();
    return r;
}

QNumber IEEEFloat::to_integer(unsigned long width) const {
    const QNumber p = get_bits();
    QNumber x, m;
    const bool sign = unpack_components(p, format_, x, m);
    const Flags flags = get_flags(x, m, format_);
    // Width 0 asks for the integer part without a bound: it cuts toward zero whatever rm says, and
    // gives 0 for infinities and NaNs.
    if (width == 0) {
        if (flags.zero || flags.nan || flags.inf)
            return QNumber(0);
        QNumber q = to_number();
        QNumber magnitude = abs(q).floor();
        if (sign)
            magnitude.self_neg();
        return magnitude;
    }
    if (flags.zero)
        return QNumber(0);
    // The magnitude is m * 2^(u - s); infinities and NaNs go through the
    // same steps as normal values. Values below 1, subnormals included,
    // round like the others (to 1 under the directed modes away from zero).
    get_unbiased(format_.bias(), format_, x, m);
    const QNumber d = QNumber(static_cast<long>(format_.s)) - x; // right shift
    long shift;
    // LONG_MIN is shut out because its negation would overflow below. When the distance doesn't
    // fit, only its direction matters, and the code handles both sides without shifting.
    const bool fits = to_long(d, &shift) && shift != LONG_MIN;
    if (!(0 < d)) {
        if (!fits || static_cast<unsigned long>(-shift) >= width)
            m = 0; // every bit lands at or above 2^width
        else
            m = shifted_left(m, static_cast<unsigned long>(-shift));
    } else {
        // These defaults serve a distance too large for a long: m is non-zero here, so the whole
        // value is a sticky remainder far below one half.
        bool round_bit = false, sticky = true;
        if (fits) {
            const unsigned long n = static_cast<unsigned long>(shift);
            // In format (3, 2), 2.5 has m = 5 and a right shift of 1: m becomes 2, the round bit
            // is 1 and sticky is false. Nearest-even stays at 2, and RTP goes to 3.
            round_bit = BV::test_bit(m, n - 1);
            QNumber below = m;
            BV::trim(below, n - 1);
            sticky = !(below == 0);
            m = shifted_right(m, n);
        } else {
            m = 0;
        }
        bool increment = false;
        switch (rm) {
        case RNE:
            increment = round_bit && (sticky || BV::test_bit(m, 0));
            break;
        case RTP:
            increment = (round_bit || sticky) && !sign;
            break;
        case RTN:
            increment = (round_bit || sticky) && sign;
            break;
        default:
            break;
        }
        if (increment)
            m += 1;
    }
    // Trimmed after rounding, since the increment can carry out of the width: 3.5 rounded up is 4,
    // which is 0 in 2 bits. The sign comes after the trim, so -5 in 2 bits gives -1.
    BV::trim(m, width);
    if (sign)
        m.self_neg();
    return m;
}

std::string IEEEFloat::to_float_str() const {
    if (format_.e == 0)
        return "0";
    // NaN and infinity have no decimal expansion and throw, so to_str tests for them before it
    // calls this. Zero is handled here because to_number would drop its sign.
    if (is_nan())
        throw error("can't convert NaN to float str");
    if (is_zero())
        return get_sign() ? "-0" : "0";
    if (is_inf())
        throw error("can't convert Infinity to float str");
    QNumber q = to_number();
    std::string out;
    if (q < 0) {
        out = "-";
        q.self_neg();
    }
    mpq_t rational;
    mpq_init(rational);
    q.to_mpq(rational);
    mpf_t value;
    mpf_init(value);
    mpf_set_q(value, rational);
    mp_exp_t exponent;
    // With 0 digits asked for, GMP returns as many as the precision of value can hold accurately,
    // without trailing zeros.
    char* digits = mpf_get_str(nullptr, &exponent, 10, 0, value);
    const std::string d(digits);
    void (*free_function)(void*, std::size_t);
    // GMP allocated the digits with its own allocator, so they go back through its matching free
    // function, which also takes the size including the final NUL.
    mp_get_memory_functions(nullptr, nullptr, &free_function);
    free_function(digits, d.size() + 1);
    mpf_clear(value);
    mpq_clear(rational);

    // The value is 0.D * 10^X.
    if (exponent < 1) {
        // For D = 5 and X = -2 this writes 0.005: two zeros, then the digits.
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent), '0');
        out += d;
    } else {
        // For D = 25, X = 3 pads to 250, while X = 1 splits the digits into 2.5.
        const std::size_t integer_digits = static_cast<std::size_t>(exponent);
        if (d.size() <= integer_digits) {
            out += d;
            out.append(integer_digits - d.size(), '0');
        } else {
            out += d.substr(0, integer_digits);
            out += '.';
            out += d.substr(integer_digits);
        }
    }
    return out;
}

std::string IEEEFloat::to_str() const {
    std::ostringstream out;
    // The text is the format, the value, then the pattern in braces as sign, exponent and fraction
    // bits. In (3, 2), 1 prints as [3:2]1{0_011_00}.
    out << "[" << format_.e << ":" << format_.s << "]";
    if (format_.e == 0) {
        out << "+0{0}";
        return out.str();
    }
    if (is_nan())
        out << "NaN";
    else if (is_inf())
        out << (get_sign() ? "-" : "+") << "Inf";
    else
        out << to_float_str();
    const QNumber p = get_bits();
    const std::uint64_t sign_bit = format_.e + format_.s;
    out << "{" << (BV::test_bit(p, sign_bit) ? '1' : '0') << "_";
    // The exponent bits run from just below the sign down to bit s, highest first. The index is
    // tested before it is decremented, so the unsigned counter also ends properly at 0 in the
    // fraction loop.
    for (std::uint64_t i = sign_bit; i-- > format_.s;)
        out << (BV::test_bit(p, i) ? '1' : '0');
    out << "_";
    for (std::uint64_t i = format_.s; i-- > 0;)
        out << (BV::test_bit(p, i) ? '1' : '0');
    out << "}";
    return out.str();
}

// --- neighbours -----------------------------------------------------------

void IEEEFloat::packed_next(bool up) {
    switch (get_repr()) {
    case REPR_WORD32:
        step_packed_word(word32(), up);
        break;
    case REPR_WORD64:
        step_packed_word(word64(), up);
        break;
    default:
        step_packed_rational(bits(), format_, up);
        break;
    }
}

void IEEEFloat::next_representable(bool up) {
    if (is_nan())
        return;
    // Treats both zeros as one number: the step goes straight to the smallest subnormal of the
    // wanted sign, not to the other zero.
    if (is_zero()) {
        set_pattern(QNumber(1)); // the smallest subnormal
        set_sign(!up);
        return;
    }
    // Saved now, because the assignment from max_value below replaces the sign. An infinity moves
    // to the largest finite number of its own sign, or stays put when stepping outward.
    const bool negative = get_sign();
    if (is_inf()) {
        if (up == negative) { // toward zero
            *this = max_value(format_);
            set_sign(negative);
        }
        return;
    }
    // A finite non-zero value: the magnitude steps by one pattern, which
    // is what the packed order does away from zero.
    packed_next(up);
}

// --- arithmetic -----------------------------------------------------------

void IEEEFloat::arith(char op, const IEEEFloat& other) {
    // The rounding mode of the left operand governs the operation, and that of other is ignored.
    // An op outside the three listed characters counts as division.
    const int mode = softfloat_mode(rm);
    switch (get_repr()) {
    case REPR_WORD32: {
        const std::uint32_t b = other.as_word32();
        switch (op) {
        case '+':
            word32() = swflt::float32_add(word32(), b, mode);
            break;
        case '-':
            word32() = swflt::float32_sub(word32(), b, mode);
            break;
        case '*':
            word32() = swflt::float32_mul(word32(), b, mode);
            break;
        default:
            word32() = swflt::float32_div(word32(), b, mode);
            break;
        }
        word32() = finish32(word32());
        break;
    }
    case REPR_WORD64: {
        const std::uint64_t b = other.as_word64();
        switch (op) {
        case '+':
            word64() = swflt::float64_add(word64(), b, mode);
            break;
        case '-':
            word64() = swflt::float64_sub(word64(), b, mode);
            break;
        case '*':
            word64() = swflt::float64_mul(word64(), b, mode);
            break;
        default:
            word64() = swflt::float64_div(word64(), b, mode);
            break;
        }
        word64() = finish64(word64());
        break;
    }
    default: {
        // Taken as a separate value, so that writing the result cannot disturb the operand when
        // both sides are the same object.
        const QNumber b = other.get_bits();
        switch (op) {
        case '+':
        case '-':
            bits() = add_sub_float(op == '-', format_, rm, bits(), b);
            break;
        case '*':
            bits() = mul_float(format_, rm, bits(), b);
            break;
        default:
            bits() = div_float(format_, rm, bits(), b);
            break;
        }
        break;
    }
    }
}

IEEEFloat& IEEEFloat::operator+=(const IEEEFloat& other) {
    arith('+', other);
    return *this;
}

IEEEFloat& IEEEFloat::operator-=(const IEEEFloat& other) {
    arith('-', other);
    return *this;
}

IEEEFloat& IEEEFloat::operator*=(const IEEEFloat& other) {
    arith('*', other);
    return *this;
}

IEEEFloat& IEEEFloat::operator/=(const IEEEFloat& other) {
    arith('/', other);
    return *this;
}

void IEEEFloat::set_format(const format& f) {
    if (f == format_)
        return;
    // Widening from (8, 23) to (11, 52) is exact and needs no rounding mode; the narrowing below
    // rounds under rm.
    if (get_repr() == REPR_WORD32 && f == format(11, 52)) {
        pattern_.emplace<REPR_WORD64>(finish64(swflt::float32_to_float64(word32())));
        format_ = f;
        return;
    }
    if (get_repr() == REPR_WORD64 && f == format(8, 23)) {
        pattern_.emplace<REPR_WORD32>(
            finish32(swflt::float64_to_float32(word64(), softfloat_mode(rm))));
        format_ = f;
        return;
    }
    // Other conversions run on rationals, so a word is unpacked into its pattern first, while
    // format_ still describes it.
    if (get_repr() != REPR_QNUMBER) {
        pattern_.emplace<REPR_QNUMBER>(get_bits());
    }
    // Copied before format_ is replaced, since the pattern still has the old layout when it is
    // unpacked.
    const format old = format_;
    TempNumProvider& t = temps;
    const bool sign = unpack_components(bits(), old, t.exp1, t.mant1);
    const Flags flags = get_flags(t.exp1, t.mant1, old);
    format_ = f;
    if (flags.nan) {
        bits() = do_make_nan(f);
    } else if (flags.inf) {
        bits() = do_make_inf(f, sign);
    } else {
        get_unbiased(old.bias(), old, t.exp1, t.mant1);
        // Restates the value for the new fraction width: M * 2^(E - old.s) equals M * 2^(E' - f.s)
        // with E' = E - old.s + f.s. From 23 to 10 fraction bits E drops by 13, and the rounding
        // then cuts M to size.
        t.exp1 -= QNumber(static_cast<long>(old.s));
        t.exp1 += QNumber(static_cast<long>(f.s));
        bits() = round_and_pack_float(f, rm, sign, t.exp1, t.mant1);
    }
    self_specialize_repr(get_best_repr(f));
}

} // namespace zent
