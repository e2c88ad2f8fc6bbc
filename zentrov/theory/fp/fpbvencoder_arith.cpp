// The encoder's arithmetic: addition, subtraction, multiplication, division,
// casts between formats and conversions from bit-vectors.
#include "zentrov/theory/fp/fpbvencoder.h"
#include "zentrov/theory/fp/fpbvwidths.h"

#include "zentrov/terms/termmanager.h"

#include <algorithm>

namespace zent {
namespace fp {

using widths::bias_of;
using widths::digits;
using widths::signed_width;

// ---- Addition and subtraction -----------------------------------------------------------

const Term* FpBvEncoder::encode_add(const Term* t) {
    // Addition and subtraction share one circuit; the flag only decides whether the sign of the
    // second operand is flipped and how the sign of a zero result is chosen.
    return enc_add_sub(t, false);
}

const Term* FpBvEncoder::encode_sub(const Term* t) {
    return enc_add_sub(t, true);
}

// Yields the one-bit sign to use when the magnitude of the result is zero. If both operands are
// zero, the result is -0 when both effective signs are negative, or, toward minus infinity, unless
// both are positive. If they are not both zero, the zero comes from exact cancellation and is
// negative only toward minus infinity. Here x and y must be the operands as given, because is_sub
// already accounts for the subtraction.
const Term* FpBvEncoder::enc_add_sub_res_zero_sign(const Term* rm, const IEEEFloat::format& f,
                                                   bool is_sub, const Term* x, const Term* y) {
    const unsigned w = static_cast<unsigned>(f.e + f.s);
    const Term* sx = bit(x, w);
    const Term* sy = bit(y, w);
    const Term* bothzero = b_and(enc_is_zero(f, x), enc_is_zero(f, y));
    const Term* xpos = dst_->make_bv_comp(sx, num(0, 1));
    const Term* same = dst_->make_bv_comp(sx, sy);
    const Term* rtn = dst_->make_bv_comp(rm, rm_rtn_);
    // Subtraction negates y, so the effective signs agree exactly when the stored ones differ. For
    // (+0) - (+0) this gives effsame = 0, hence -0 toward minus infinity and +0 in the other
    // modes.
    const Term* effsame = is_sub ? b_not(same) : same;
    const Term* allpos = b_and(xpos, effsame);
    const Term* notallneg = b_not(b_and(b_not(xpos), effsame));
    return b_not(enc_make_ite(bothzero, enc_make_ite(rtn, allpos, notallneg), b_not(rtn)));
}

// Aligns the operand with the smaller exponent to the other one, adds or subtracts the magnitudes
// in a word with room for carry and sign, and leaves normalising and rounding to do_rounding.
// Infinities and NaNs run through the same circuit; their meaning is carried only by the nan and
// inf flags.
const Term* FpBvEncoder::enc_add_sub(const Term* t, bool is_sub) {
    const IEEEFloat::format f = format_of(t);
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    const unsigned w = e + m;
    const Term* rm = enc(t->get_child(0));
    const Term* x = enc(t->get_child(1));
    const Term* y = enc(t->get_child(2));
    debug_track_term(rm, "add_sub_arg0");
    debug_track_term(x, "add_sub_arg1");
    debug_track_term(y, "add_sub_arg2");

    // This has to come before y is negated below; otherwise the subtraction would be counted twice
    // in the sign of zero.
    const Term* zsign = enc_add_sub_res_zero_sign(rm, f, is_sub, x, y);
    if (is_sub) {
        y = concat(b_not(bit(y, w)), bits(y, w - 1, 0));
    }
    const Term* ex = enc_get_exponent(f, x, true);
    const Term* ey = enc_get_exponent(f, y, true);
    const Term* sx = bit(x, w);
    const Term* sy = bit(y, w);
    const Term* mx = enc_get_mantissa(f, x, true);
    const Term* my = enc_get_mantissa(f, y, true);
    debug_track_term(enc_get_exponent(f, x, false), "add_exp1_biased");
    debug_track_term(enc_get_exponent(f, y, false), "add_exp2_biased");
    debug_track_term(ex, "add_exp1");
    debug_track_term(ey, "add_exp2");
    debug_track_term(mx, "add_mant1");
    debug_track_term(my, "add_mant2");
    const Term* same = dst_->make_bv_comp(sx, sy);
    debug_track_term(same, "add_samesign");

    // Signed comparison, since the exponents are unbiased. On a tie x counts as the bigger operand
    // although its mantissa may be the smaller one, which is why the difference further down can
    // turn negative.
    const Term* ge = dst_->make_bv_sle(ey, ex);
    const Term* expbig = enc_make_term_ite(ge, ex, ey);
    debug_track_term(expbig, "add_exp_bigger");
    // The difference may overflow e bits as a signed number, but its magnitude is right when read
    // as unsigned. With e = 5 the extremes 15 and -14 give 29, which fits below 32; the zero
    // extension to D bits keeps that reading.
    const Term* delta = dst_->make_bv_sub(ex, ey);
    const Term* dist0 = enc_make_term_ite(ge, delta, dst_->make_bv_neg(delta));
    const Term* mbig = enc_make_term_ite(ge, mx, my);
    const Term* msmall = enc_make_term_ite(ge, my, mx);
    // Three extra low positions serve as guard, round and sticky. The smaller mantissa gets only
    // two here, because its third is the sticky bit appended after the shift.
    const Term* bigext = concat(mbig, num(0, 3));
    const Term* smallext = concat(msmall, num(0, 2));

    // The distance word holds the exponent difference and the cap m + 3.
    const unsigned D = std::max({m + 1, e, digits(m + 3)});
    const Term* dist1 = zext(dist0, D - e);
    // Shifting the m + 3 bits of smallext by m + 3 already empties them, so larger distances can
    // be cut to this value without changing the kept bits or the sticky bit.
    const Term* cap = num(m + 3, D);
    const Term* dist = enc_make_term_ite(dst_->make_bv_ult(dist1, cap), dist1, cap);
    debug_track_term(dist, "add_distance");
    // Recovers the bits the right shift drops. Of msmall, a shift by dist loses the low dist - 2
    // bits; moving it left by m + 3 - dist leaves just those inside the low m + 1 bits. With m =
    // 10 and dist = 5, the left shift is 8 and bits 0 to 2 of msmall land on positions 8 to 10, so
    // they are the ones tested.
    const Term* back = dst_->make_bv_lshl(resize_unsigned(msmall, D), dst_->make_bv_sub(cap, dist));
    const Term* sticky = b_not(is_zero_word(bits(back, m, 0)));
    debug_track_term(sticky, "add_sticky_bit");
    const Term* smallal =
        concat(dst_->make_bv_lshr(smallext, resize_unsigned(dist, m + 3)), sticky);
    // The two extra high bits hold the carry of a sum and the sign of a difference. Two values of
    // m + 4 bits add up to less than 2^(m+5), so bit m + 5 is set only by a negative difference.
    const Term* A = zext(bigext, 2);
    const Term* B = zext(smallal, 2);
    debug_track_term(A, "add_mant1_ext");
    debug_track_term(B, "add_mant2_ext");
    const Term* addres = enc_make_term_ite(dst_->make_equal(same, num(1, 1)),
                                           dst_->make_bv_add(A, B), dst_->make_bv_sub(A, B));
    debug_track_term(addres, "add_addres");
    const Term* rsign = bit(addres, m + 5);
    debug_track_term(rsign, "add_mant_res_sign");
    const Term* mres =
        enc_make_term_ite(dst_->make_equal(rsign, num(0, 1)), addres, dst_->make_bv_neg(addres));
    debug_track_term(mres, "add_mant_res");
    // The exponent passed to rounding is the weight of the top mantissa bit, which lies two places
    // above the leading bit of mbig. For 1.0 + 1.0 with m = 10, A + B is 2^14 in a 16-bit word and
    // rexp is 2; normalising shifts by one and leaves exponent 1, that is 2.0.
    const Term* rexp = dst_->make_bv_add(sext(expbig, 1), num(2, e + 1));
    debug_track_term(rexp, "add_res_exp");

    const Term* nanx = enc_is_nan(f, x);
    const Term* nany = enc_is_nan(f, y);
    const Term* infx = enc_is_inf(f, x);
    const Term* infy = enc_is_inf(f, y);
    // Infinities of opposite sign have no defined sum. Since y was already negated for a
    // subtraction, this test covers inf - inf as well.
    const Term* nan = b_or(b_or(b_and(b_and(infx, infy), b_not(same)), nanx), nany);
    debug_track_term(nan, "add_nan");
    const Term* inf = b_and(b_not(nan), b_or(infx, infy));
    debug_track_term(inf, "add_inf");
    // The sign of the operand with the bigger exponent, inverted if the difference came out
    // negative. An infinite result cannot use it, as its mantissa arithmetic means nothing, and
    // takes the sign of the infinite operand instead.
    const Term* finite_sign = b_not(dst_->make_bv_comp(enc_make_term_ite(ge, sx, sy), rsign));
    debug_track_term(finite_sign, "add_add_sub_sign");
    const Term* sign = enc_make_ite(inf, enc_make_ite(infx, sx, sy), finite_sign);

    const std::int64_t bias = bias_of(f);
    // The range follows from expbig lying between 1 - bias and bias, plus the offset of 2 added
    // above.
    const Term* r = do_rounding(rm, f, nan, inf, sign, rexp, mres, 0, false, 3 - bias, bias + 2);
    const Term* abs = bits(r, w - 1, 0);
    debug_track_term(abs, "add_absres");
    // A sum of two floats is a multiple of the smallest subnormal, so rounding cannot turn a
    // nonzero sum into zero. A zero magnitude therefore means an exact zero, whose sign comes from
    // zsign rather than from the rounded word.
    const Term* result = enc_make_term_cond({dst_->make_equal(abs, num(0, w)), dst_->make_true()},
                                            {concat(zsign, num(0, w)), r});
    debug_track_term(result, "add_sub_result");
    return result;
}

// ---- Multiplication ---------------------------------------------------------------------

FpBvEncoder::BinaryOperands FpBvEncoder::enc_binary_operands(const Term* t,
                                                             const IEEEFloat::format& f,
                                                             const std::string& op) {
    // Only decodes; no mantissa is normalised here. A subnormal operand keeps its leading zeros,
    // which encode_mul leaves to the rounding step and encode_div removes before dividing.
    const unsigned w = static_cast<unsigned>(f.e + f.s);
    auto track = [&](const Term* u, const char* what) {
        debug_track_term(u, (op + what).c_str());
    };
    BinaryOperands o;
    o.rm = enc(t->get_child(0));
    o.x = enc(t->get_child(1));
    o.y = enc(t->get_child(2));
    track(o.rm, "_arg0");
    track(o.x, "_arg1");
    track(o.y, "_arg2");
    o.ex = enc_get_exponent(f, o.x, true);
    o.ey = enc_get_exponent(f, o.y, true);
    o.sx = bit(o.x, w);
    o.sy = bit(o.y, w);
    o.mx = enc_get_mantissa(f, o.x, true);
    o.my = enc_get_mantissa(f, o.y, true);
    o.infx = enc_is_inf(f, o.x);
    o.infy = enc_is_inf(f, o.y);
    o.nanx = enc_is_nan(f, o.x);
    o.nany = enc_is_nan(f, o.y);
    o.zerox = enc_is_zero(f, o.x);
    o.zeroy = enc_is_zero(f, o.y);
    track(o.ex, "_exp1");
    track(o.ey, "_exp2");
    track(o.sx, "_sign1");
    track(o.sy, "_sign2");
    track(o.mx, "_mant1");
    track(o.my, "_mant2");
    track(o.infx, "_inf1");
    track(o.infy, "_inf2");
    track(o.nanx, "_nan1");
    track(o.nany, "_nan2");
    track(o.zerox, "_zero1");
    track(o.zeroy, "_zero2");
    return o;
}

const Term* FpBvEncoder::encode_mul(const Term* t) {
    const IEEEFloat::format f = format_of(t);
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    const BinaryOperands o = enc_binary_operands(t, f, "mul");
    const Term *rm = o.rm, *sx = o.sx, *sy = o.sy, *infx = o.infx, *infy = o.infy;
    const Term *nanx = o.nanx, *nany = o.nany, *zerox = o.zerox, *zeroy = o.zeroy;
    const Term *ex = o.ex, *ey = o.ey, *mx = o.mx, *my = o.my;

    // Doubling the width to 2m + 2 bits makes the product exact, so rounding happens only once, in
    // do_rounding.
    const Term* mant = dst_->make_bv_mul(zext(mx, m + 1), zext(my, m + 1));
    debug_track_term(mant, "mul_mant");
    // The product of two leading bits lands one place below the top of the word, hence the + 1.
    // For 1.5 * 1.5 the top bit is set and the exponent stays 1, with mantissa 1.125; for 1.0 *
    // 1.0 the top bit is clear and normalising brings the exponent back to 0.
    const Term* exp = dst_->make_bv_add(dst_->make_bv_add(sext(ex, 2), sext(ey, 2)), num(1, e + 2));
    debug_track_term(exp, "mul_exp");
    const Term* sign = b_not(dst_->make_bv_comp(sx, sy));
    const Term* inf = b_or(infx, infy);
    // For zero times infinity both nan and inf are set; enc_pack_and_bias lets nan win, so inf
    // needs no masking here.
    const Term* nan = b_or(b_or(nanx, nany), b_or(b_and(zerox, infy), b_and(infx, zeroy)));
    const std::int64_t bias = bias_of(f);
    const Term* result =
        do_rounding(rm, f, nan, inf, sign, exp, mant, 0, false, 2 * (1 - bias) + 1, 2 * bias + 1);
    debug_track_term(result, "mul_result");
    return result;
}

// ---- Division ---------------------------------------------------------------------------

const Term* FpBvEncoder::encode_div(const Term* t) {
    // Divides normalised mantissas as integers, with enough extra quotient bits for rounding and
    // the remainder folded into a sticky bit. Zero and infinite operands are settled through flags
    // and a final mask, so the quotient computed for them is irrelevant.
    const IEEEFloat::format f = format_of(t);
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    const unsigned w = e + m;
    const BinaryOperands o = enc_binary_operands(t, f, "div");
    const Term *rm = o.rm, *sx = o.sx, *sy = o.sy, *infx = o.infx, *infy = o.infy;
    const Term *nanx = o.nanx, *nany = o.nany, *zerox = o.zerox, *zeroy = o.zeroy;
    const Term *ex = o.ex, *ey = o.ey, *mx = o.mx, *my = o.my;

    // The exponents of normalised subnormals and their difference must fit.
    const std::int64_t bias = bias_of(f);
    // A normalised exponent lies between 1 - bias - m and bias, so a difference reaches 2 * bias +
    // m - 1 either way. With e = 5 and m = 10 that is 39, which fits the e + 2 = 7 bits; with e =
    // 2 and m = 52 it is 53, and 4 bits would wrap.
    const unsigned dw = std::max(e + 2, signed_width(1 - 2 * bias - static_cast<std::int64_t>(m),
                                                     2 * bias + static_cast<std::int64_t>(m)));
    ex = sext(ex, dw - e);
    ey = sext(ey, dw - e);
    debug_track_term(ex, "div_exp1_ext");
    debug_track_term(ey, "div_exp2_ext");
    // Both mantissas need their leading one on top, or the quotient could lose high bits in the
    // slice below and break the limit of 2 passed to do_rounding.
    enc_normalization_shift(f, ex, mx, 0, false);
    enc_normalization_shift(f, ey, my, 0, false);
    debug_track_term(ex, "div_exp1_norm");
    debug_track_term(ey, "div_exp2_norm");
    debug_track_term(mx, "div_mant1_norm");
    debug_track_term(my, "div_mant2_norm");
    // Normalised mantissas have a ratio strictly between 1/2 and 2, so the quotient has its
    // leading one at bit m + 4 or m + 3 and fits the m + 5 bits kept. For 1 / 3 with m = 10, 1024
    // * 2^14 / 1536 gives 10922, whose leading bit is 13; the exponent -1 then drops to -2 by a
    // shift of one.
    const Term* numerator = concat(mx, num(0, m + 4));
    const Term* denominator = zext(my, m + 4);
    debug_track_term(numerator, "div_mant1_pad");
    debug_track_term(denominator, "div_mant2_pad");
    const Term* q = dst_->make_bv_udiv(numerator, denominator);
    const Term* rem = dst_->make_bv_urem(numerator, denominator);
    debug_track_term(q, "div_div");
    debug_track_term(rem, "div_rem");
    // A nonzero remainder means the quotient is inexact; the extra low bit tells rounding so, even
    // if the kept quotient bits look like a tie.
    const Term* mant = concat(bits(q, m + 4, 0), b_not(is_zero_word(rem)));
    debug_track_term(mant, "div_mant");
    const Term* exp = dst_->make_bv_sub(ex, ey);
    debug_track_term(exp, "div_exp");
    const Term* sign = b_not(dst_->make_bv_comp(sx, sy));
    debug_track_term(sign, "div_sign");
    const Term* nan = b_or(b_or(nanx, nany), b_or(b_and(zerox, zeroy), b_and(infx, infy)));
    debug_track_term(nan, "div_nan");
    const Term* inf = b_and(b_not(nan), b_or(b_and(b_not(zerox), zeroy), infx));
    debug_track_term(inf, "div_inf");
    const Term* r = do_rounding(rm, f, nan, inf, sign, exp, mant, 2, false,
                                1 - 2 * bias - static_cast<std::int64_t>(m),
                                2 * bias + static_cast<std::int64_t>(m) - 1);
    // A finite value over infinity and zero over a nonzero value both give zero. The first needs
    // the mask, because the fields of an infinity still divide to some meaningless quotient.
    const Term* zero = b_and(b_not(nan), b_or(b_and(b_not(inf), infy), b_and(zerox, b_not(zeroy))));
    debug_track_term(zero, "div_zero_cond");
    // Clears the rounded word when the result is zero, then puts the sign back. In the other cases
    // the OR changes nothing, since the packed word already carries that sign.
    const Term* result =
        b_or(b_and(sext(b_not(zero), w), r),
             concat(b_and(b_not(nan), b_not(dst_->make_bv_comp(sx, sy))), num(0, w)));
    debug_track_term(result, "div_result");
    return result;
}

// ---- Casts ------------------------------------------------------------------------------

const Term* FpBvEncoder::encode_cast(const Term* t) {
    const IEEEFloat::format f1 = format_of(t->get_child(1));
    const IEEEFloat::format f2 = format_of(t);
    const unsigned e1 = static_cast<unsigned>(f1.e);
    const unsigned m1 = static_cast<unsigned>(f1.s);
    const unsigned e2 = static_cast<unsigned>(f2.e);
    const unsigned m2 = static_cast<unsigned>(f2.s);
    const Term* rm = enc(t->get_child(0));
    const Term* x = enc(t->get_child(1));
    debug_track_term(rm, "cast_arg0");
    debug_track_term(x, "cast_arg1");
    const Term* exp = enc_get_exponent(f1, x, true);
    const Term* sign = bit(x, e1 + m1);
    const Term* mant = enc_get_mantissa(f1, x, true);
    const Term* inf = enc_is_inf(f1, x);
    const Term* nan = enc_is_nan(f1, x);
    debug_track_term(exp, "cast_exp1");
    debug_track_term(sign, "cast_sign1");
    debug_track_term(mant, "cast_mant1");
    debug_track_term(inf, "cast_inf1");
    debug_track_term(nan, "cast_nan1");
    const std::int64_t bias1 = bias_of(f1);
    const std::int64_t bias2 = bias_of(f2);
    // Exact without rounding only when every source subnormal is normal in
    // the target.
    const bool widening = e2 >= e1 && m2 >= m1 && bias2 - bias1 >= static_cast<std::int64_t>(m1);
    const Term* result;
    if (!widening) {
        result = do_rounding(rm, f2, nan, inf, sign, exp, mant, 0, true, 1 - bias1, bias1);
    } else {
        // Padding at the low end keeps the leading bit on top, giving the m2 + 1 bits that packing
        // expects.
        mant = concat(mant, num(0, m2 - m1));
        debug_track_term(mant, "cast_mant_padded");
        exp = sext(exp, e2 - e1);
        debug_track_term(exp, "cast_exp_padded");
        enc_normalization_shift(f2, exp, mant, 0, false);
        // No correction bit is needed, as no finite source value can overflow the target. A zero
        // keeps a clear leading bit, so packing ignores its shifted exponent.
        result = enc_pack_and_bias(f2, nan, inf, sign, exp, mant, nullptr);
    }
    debug_track_term(result, "cast_result");
    return result;
}

// ---- Conversions from bit-vectors -------------------------------------------------------

const Term* FpBvEncoder::encode_from_ubv(const Term* t) {
    return enc_from_bv(t, false);
}

const Term* FpBvEncoder::encode_from_sbv(const Term* t) {
    return enc_from_bv(t, true);
}

// Treats the integer as a mantissa whose top bit weighs 2^(n-1) and lets do_rounding normalise it.
// For n = 8 the value 5 is 00000101: a shift by 5 turns the exponent 7 into 2. Zero gets a clear
// sign and becomes +0.
const Term* FpBvEncoder::enc_from_bv(const Term* t, bool is_signed) {
    const IEEEFloat::format f = format_of(t);
    const Term* rm = enc(t->get_child(0));
    const Term* b = enc(t->get_child(1));
    const unsigned n = width(b);
    const Term* zero = num(0, 1);
    const Term* sign = zero;
    const Term* abs = b;
    if (is_signed) {
        sign = bit(b, n - 1);
        // Negating the most negative value returns the same pattern, which is still right because
        // abs is read as unsigned: with n = 8, 10000000 stands for 128.
        abs = enc_make_term_ite(dst_->make_equal(sign, zero), b, dst_->make_bv_neg(b));
    }
    const std::int64_t top = static_cast<std::int64_t>(n) - 1;
    // One bit more than the digits of top keeps the constant non-negative in two's complement;
    // do_rounding widens it where its own steps need more.
    const Term* exp = num(top, std::max(2u, digits(top) + 1));
    return do_rounding(rm, f, zero, zero, sign, exp, abs, 0, false, top, top);
}

} // namespace fp
} // namespace zent
