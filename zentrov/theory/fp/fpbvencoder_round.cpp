// The encoder's rounding pipeline: normalisation, denormalisation, mantissa
// and exponent rounding, packing.
#include "zentrov/theory/fp/fpbvencoder.h"
#include "zentrov/theory/fp/fpbvwidths.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/bvnumber.h"

#include <algorithm>

namespace zent {
namespace fp {

using widths::bias_of;
using widths::digits;
using widths::signed_width;

// For callers that know nothing about the exponent beyond its width: assumes the full signed
// range, such as -16 to 15 for 5 bits. The cap at 62 keeps the bounds within 64-bit arithmetic.
const Term* FpBvEncoder::enc_do_rounding(const Term* rm, const IEEEFloat::format& f,
                                         const Term* nan, const Term* inf, const Term* sign,
                                         const Term* exp, const Term* mant, unsigned limit,
                                         bool extend) {
    const unsigned E = width(exp);
    const std::int64_t half = std::int64_t(1) << (std::min(E, 62u) - 1);
    return do_rounding(rm, f, nan, inf, sign, exp, mant, limit, extend, -half, half - 1);
}

// Takes the value as a mantissa whose top bit has weight 2^exp. A limit of 0 lets normalisation
// search the whole mantissa; any other limit promises that a leading one lies within that many top
// positions. The bounds lo and hi must really enclose exp, as the word width is derived from them.
const Term* FpBvEncoder::do_rounding(const Term* rm, const IEEEFloat::format& f, const Term* nan,
                                     const Term* inf, const Term* sign, const Term* exp,
                                     const Term* mant, unsigned limit, bool extend, std::int64_t lo,
                                     std::int64_t hi) {
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    // Keep a round and a sticky position below the significand even when no
    // bit of the value falls there.
    unsigned M = width(mant);
    // Zeros added at the low end do not change the value, because exp belongs to the top bit.
    if (M < m + 2) {
        mant = concat(mant, num(0, m + 2 - M));
        M = m + 2;
    }
    // Every exponent the steps compute must fit the word: the normalised
    // one, the distance below the normal range, the one after a carry.
    const std::int64_t bias = bias_of(f);
    // Normalising shifts by at most searched - 1 places, also for a zero mantissa, and this fixes
    // the lowest exponent that can occur.
    const std::int64_t searched = limit == 0 ? M : std::min<std::int64_t>(M, limit);
    const std::int64_t lowest = lo - (searched - 1);
    const std::int64_t smallexp = 1 - bias;
    // Covers a carry out of rounding, the overflow threshold 2^(e-1) and the denormalisation
    // distance. For a product with e = 5 and m = 10, lo is -27, hi is 31 and M is 22, so the range
    // is -48 to 34 and 7 bits are enough.
    const std::int64_t highest = std::max({hi + 1, std::int64_t(1) << (e - 1), smallexp - lowest});
    const unsigned needed = signed_width(std::min(lowest, smallexp), highest);
    // Being at least e + 1 bits wide also means that enc_round_exponent has a spare bit and does
    // not skip its overflow check.
    const unsigned W = std::max({std::max(digits(m), e) + 1, needed, width(exp)});
    exp = sext(exp, W - width(exp));

    // The order matters: denormalising assumes a leading one on top, rounding must see the bits
    // that denormalising pushed out, and the overflow check must see the exponent after a rounding
    // carry.
    enc_normalization_shift(f, exp, mant, limit, extend);
    enc_denormalization_shift(f, exp, mant);
    const Term* correction = nullptr;
    enc_round_mantissa(rm, f, sign, exp, mant, correction, extend);
    enc_round_exponent(f, nan, mant, exp, inf, correction);
    if (correction) {
        debug_track_term(correction, "round_correction_bit");
    }
    const Term* result = enc_pack_and_bias(f, nan, inf, sign, exp, mant, correction);
    debug_track_term(result, "round_ret");
    return result;
}

// ---- Normalisation ----------------------------------------------------------------------

void FpBvEncoder::enc_normalization_shift(const IEEEFloat::format&, const Term*& exp,
                                          const Term*& mant, unsigned limit, bool extend) {
    // The additional bit leaves room for the subtraction of the shift amount.
    if (extend) {
        exp = sext(exp, 1);
    }
    // A literal mantissa can be searched right here, so no selection circuit is built for it.
    if (dst_->is_number(mant->get_symbol(), nullptr)) {
        enc_normalization_shift_const(exp, mant, limit);
    } else if (limit != 0) {
        enc_normalization_shift_linear(exp, mant, limit);
    } else {
        enc_normalization_shift_log(exp, mant);
    }
}

// Scans a literal from its top bit down. For 0010 the first one is found at r = 2, so the mantissa
// moves left by 2 and the exponent drops by 2. If none of the n positions holds a one, both terms
// stay as they are.
void FpBvEncoder::enc_normalization_shift_const(const Term*& exp, const Term*& mant,
                                                unsigned limit) {
    const unsigned M = width(mant);
    const unsigned E = width(exp);
    const unsigned n = limit == 0 ? M : std::min(M, limit);
    QNumber value;
    dst_->is_number(mant->get_symbol(), &value);
    for (unsigned r = 0; r < n; ++r) {
        if (BVNumber::test_bit(value, M - 1 - r)) {
            if (r > 0) {
                mant = dst_->make_bv_lshl(mant, num(r, M));
                exp = dst_->make_bv_sub(exp, num(r, E));
            }
            return;
        }
    }
}

// Tests each of the top positions separately, which suits a small limit such as the 2 used by
// division. If no leading one is found there, the shift stays zero.
void FpBvEncoder::enc_normalization_shift_linear(const Term*& exp, const Term*& mant,
                                                 unsigned limit) {
    debug_track_term(exp, "norm_shift_exp");
    debug_track_term(mant, "norm_shift_mant");
    const unsigned M = width(mant);
    const unsigned E = width(exp);
    const unsigned n = std::min(M, limit);
    const Term* shift = num(0, E);
    for (unsigned i = 0; i < n; ++i) {
        // The top i + 1 bits equal 1 only if the first one is at position i, so at most one c is
        // set and the OR amounts to a selection. A mantissa starting with 001 matches for i = 2.
        const Term* c = dst_->make_bv_comp(bits(mant, M - 1, M - 1 - i), num(1, i + 1));
        shift = b_or(shift, b_and(sext(c, E - 1), num(i, E)));
    }
    mant = dst_->make_bv_lshl(mant, resize_unsigned(shift, M));
    exp = dst_->make_bv_sub(exp, shift);
}

// Finds the index of the leading one by halving, with k steps instead of one test per position.
// For M = 12 and a leading one at bit 9, the steps add 8 and 1 to pos, and the shift becomes 11 -
// 9 = 2. A zero mantissa leaves pos at 0 and so lowers the exponent by M - 1.
void FpBvEncoder::enc_normalization_shift_log(const Term*& exp, const Term*& mant) {
    debug_track_term(mant, "enc_norm_log_mant");
    debug_track_term(exp, "norm_shift_exp");
    debug_track_term(mant, "norm_shift_mant");
    const unsigned M = width(mant);
    const unsigned E = width(exp);
    const unsigned k = digits(M);
    const unsigned W = 1u << k;
    const Term* x = zext(mant, W - M);
    const Term* pos = num(0, W);
    for (unsigned j = k; j-- > 0;) {
        const unsigned c = 1u << j;
        const Term* amount = num(c, W);
        // Selects bits c to 2c - 1. On entry to each step x is below 2^(2c), so a hit means that
        // the leading one is in the upper half, and shifting by c restores the bound for the next
        // step.
        const Term* mask = dst_->make_bv_number(BVNumber::pow2(2 * c) - BVNumber::pow2(c), W);
        const Term* s = b_and(amount, sext(b_not(is_zero_word(b_and(x, mask))), W - 1));
        x = dst_->make_bv_lshr(x, s);
        pos = b_or(pos, s);
    }
    const Term* shift = dst_->make_bv_sub(num(M - 1, W), pos);
    debug_track_term(shift, "enc_norm_log_shift");
    mant = dst_->make_bv_lshl(mant, bits(shift, M - 1, 0));
    exp = dst_->make_bv_sub(exp, resize_unsigned(shift, E));
}

// ---- Denormalisation --------------------------------------------------------------------

void FpBvEncoder::enc_denormalization_shift(const IEEEFloat::format& f, const Term*& exp,
                                            const Term*& mant) {
    // Shifts a value below the normal range right until its exponent is the smallest normal one.
    // With e = 5, an exponent of -17 becomes -14 and the mantissa moves by 3. The result is one
    // bit wider in every case, with the lost bits gathered in the new lowest bit.
    debug_track_term(exp, "denorm_shift_exp");
    debug_track_term(mant, "denorm_shift_mant");
    const unsigned E = width(exp);
    const unsigned M = width(mant);
    const Term* smallexp = num(1 - bias_of(f), E);
    debug_track_term(smallexp, "denorm_shift_smallexp");
    // Meaningful only if denormal holds; otherwise the subtraction gives a negative number that
    // reads as a large unsigned one, so its uses below are guarded.
    const Term* distance = dst_->make_bv_sub(smallexp, exp);
    debug_track_term(distance, "denorm_shift_distance");
    const Term* denormal = dst_->make_bv_slt(exp, smallexp);
    debug_track_term(denormal, "denorm_shift_denormal");
    exp = enc_make_term_ite(denormal, smallexp, exp);
    if (E < M) {
        distance = zext(distance, M - E);
    }
    // A value wholly below the kept bits goes into the sticky bit.
    const Term* cap = num(M, std::max(E, M));
    // A shift by M already clears the mantissa. The comparison needs the wider of the two widths,
    // and the capped amount can then be cut to M bits without loss.
    const Term* rshift = enc_make_term_ite(dst_->make_bv_ult(distance, cap), distance, cap);
    debug_track_term(rshift, "denorm_shift_rshift");
    if (M < E) {
        rshift = bits(rshift, M - 1, 0);
    }
    const Term* kept = enc_make_term_ite(denormal, dst_->make_bv_lshr(mant, rshift), mant);
    // Shifting back and comparing with the input leaves exactly the bits that fell off.
    const Term* lost = dst_->make_bv_xor(dst_->make_bv_lshl(kept, rshift), mant);
    debug_track_term(lost, "denorm_shift_shifted");
    const Term* sticky =
        b_and(enc_make_term_ite(denormal, num(1, 1), num(0, 1)), b_not(is_zero_word(lost)));
    debug_track_term(sticky, "denorm_shift_shifted_nonzero");
    mant = concat(kept, sticky);
    debug_track_term(mant, "denorm_shift_out_mant");
    debug_track_term(exp, "denorm_shift_out_exp");
}

// ---- Mantissa and exponent rounding -----------------------------------------------------

const Term* FpBvEncoder::by_mode(const Term* rm, const Term* rne, const Term* rtz, const Term* rtp,
                                 const Term* rtn) {
    // A mode that is one of the four shared constant terms is recognised by its pointer, and the
    // choice is made without building a term. In the chain below the last case needs no test, as a
    // 2-bit mode that is none of the first three must be 3.
    if (rm == rm_rne_) {
        return rne;
    }
    if (rm == rm_rtz_) {
        return rtz;
    }
    if (rm == rm_rtp_) {
        return rtp;
    }
    if (rm == rm_rtn_) {
        return rtn;
    }
    return enc_make_term_ite(
        dst_->make_equal(rm, rm_rne_), rne,
        enc_make_term_ite(dst_->make_equal(rm, rm_rtz_), rtz,
                          enc_make_term_ite(dst_->make_equal(rm, rm_rtp_), rtp, rtn)));
}

// Cuts the mantissa to m + 1 bits and adds one if the mode asks for it. A mantissa that is already
// short enough is exact, so the early returns leave correction untouched.
void FpBvEncoder::enc_round_mantissa(const Term* rm, const IEEEFloat::format& f, const Term* sign,
                                     const Term*& exp, const Term*& mant, const Term*& correction,
                                     bool extend) {
    debug_track_term(mant, "round_mant_before");
    debug_track_term(rm, "round_rounding");
    const unsigned m = static_cast<unsigned>(f.s);
    const unsigned W = width(mant);
    if (W < m + 1) {
        mant = concat(mant, num(0, m + 1 - W));
        return;
    }
    if (W == m + 1) {
        return;
    }
    const unsigned diff = W - (m + 1);
    const Term* sticky = num(0, 1);
    if (diff > 1) {
        const Term* last = bits(mant, diff - 2, 0);
        debug_track_term(last, "round_mant_lastbits");
        sticky = b_not(is_zero_word(last));
    }
    debug_track_term(sticky, "round_sticky_bit");
    const Term* rbit = bit(mant, diff - 1);
    debug_track_term(rbit, "round_rounding_bit");
    const Term* chopped = bits(mant, W - 1, diff);
    debug_track_term(chopped, "round_mant_after_chop");
    const Term* least = bit(chopped, 0);
    debug_track_term(least, "round_rounding_least");

    const Term* zero = num(0, 1);
    const Term* one = num(1, 1);
    // Nearest-even goes up above the halfway point, and on a tie only if the last kept bit is odd.
    // Kept bits 101 with round bit 1 and sticky 0 become 110, while 100 stays.
    const Term* rne = b_and(rbit, b_or(least, sticky));
    const Term* rtp = b_and(b_not(sign), b_or(rbit, sticky));
    const Term* rtn = b_and(sign, b_or(rbit, sticky));
    const Term* inc = by_mode(rm, rne, zero, rtp, rtn);
    // Tells what an overflow becomes: 0 for infinity, 1 for the largest finite value. Toward zero
    // always stops at the finite value, the directed modes only when the sign points away from
    // their infinity.
    correction = by_mode(rm, zero, one, sign, b_not(sign));
    debug_track_term(inc, "round_increment");
    debug_track_term(correction, "out_correction_bit");

    const Term* sum = dst_->make_bv_add(zext(chopped, 1), zext(inc, m + 1));
    const Term* overflow = bit(sum, m + 1);
    debug_track_term(overflow, "round_overflow");
    if (extend) {
        exp = sext(exp, 1);
    }
    exp = dst_->make_bv_add(exp, zext(overflow, width(exp) - 1));
    debug_track_term(exp, "exp_round_mant");
    // On a carry all lower bits are zero, so the mantissa restarts as a leading one: with m = 2,
    // 111 + 1 = 1000 gives 100 and the exponent grows by one. A subnormal 011 rounding up to 100
    // gains its leading bit without a carry and becomes the smallest normal value at the same
    // exponent.
    mant = concat(b_not(is_zero_word(bits(sum, m + 1, m))), bits(sum, m - 1, 0));
    debug_track_term(mant, "mant_round_mant");
}

// Turns a value whose exponent exceeds the largest normal one into an infinity, then cuts the
// exponent to e bits. For out-of-range values the cut exponent is meaningless, but packing
// overrides it through inf.
void FpBvEncoder::enc_round_exponent(const IEEEFloat::format& f, const Term* nan, const Term* mant,
                                     const Term*& exp, const Term*& inf, const Term*& correction) {
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned E = width(exp);
    if (E == e) {
        return;
    }
    debug_track_term(exp, "exp_old_exp");
    const Term* maxexp = num(std::int64_t(1) << (e - 1), E);
    debug_track_term(maxexp, "exp_max_exp");
    // With e = 5 the limit is 16, as 15 is the largest exponent of a finite value. A zero mantissa
    // is exempt, or a zero carrying a large exponent would become infinite.
    const Term* over = dst_->make_and(dst_->make_not(dst_->make_bv_slt(exp, maxexp)),
                                      dst_->make_not(dst_->make_equal(mant, num(0, width(mant)))));
    const Term* toolarge = enc_make_term_ite(over, num(1, 1), num(0, 1));
    debug_track_term(toolarge, "exp_exponent_too_large");
    // Has to run before inf is merged with toolarge: an infinity that came from an operand must
    // stay infinite, and only one caused by rounding may be corrected.
    if (correction) {
        correction =
            enc_make_ite(b_and(b_and(b_not(nan), b_not(inf)), toolarge), correction, num(0, 1));
        debug_track_term(correction, "exp_out_correction_bit");
    }
    inf = b_or(inf, toolarge);
    exp = bits(exp, e - 1, 0);
    debug_track_term(exp, "exp_round_exp");
}

// ---- Packing ----------------------------------------------------------------------------

const Term* FpBvEncoder::enc_pack_and_bias(const IEEEFloat::format& f, const Term* nan,
                                           const Term* inf, const Term* sign, const Term* exp,
                                           const Term* mant, const Term* correction) {
    // Expects an e-bit exponent and a mantissa of m + 1 bits with the leading bit on top.
    const unsigned e = static_cast<unsigned>(f.e);
    const unsigned m = static_cast<unsigned>(f.s);
    debug_track_term(nan, "pack_nan");
    debug_track_term(inf, "pack_inf");
    const Term* biased = dst_->make_bv_add(exp, num(bias_of(f), e));
    debug_track_term(biased, "biased_exp");
    // A clear leading bit marks a subnormal or zero, whose exponent field must be 0. Without the
    // mask the smallest exponent would be biased to 1 and the value read as normal.
    const Term* subnormal = sext(b_not(bit(mant, m)), e - 1);
    debug_track_term(subnormal, "pack_denormal");
    const Term* field = b_and(b_not(subnormal), biased);
    // NaN has a single encoding: sign set, exponent all ones and only the lowest significand bit
    // set. For e = 5 and m = 10 that is 0xFC01, whatever the operands were.
    const Term* sign_out = enc_make_ite(b_or(nan, sign), num(1, 1), num(0, 1));
    debug_track_term(sign_out, "pack_res_sign");
    const Term* special = b_or(nan, inf);
    const Term* low = b_or(nan, b_and(b_not(inf), bit(mant, 0)));
    const Term* significand = low;
    // With m = 1 the lowest bit is the whole significand and there are no bits above it to slice.
    if (m >= 2) {
        significand = concat(b_and(bits(mant, m - 1, 1), sext(b_not(special), m - 2)), low);
    }
    debug_track_term(significand, "pack_res_mant");
    const Term* exp_out = b_or(sext(special, e - 1), field);
    debug_track_term(exp_out, "pack_res_exp");
    const Term* body = concat(exp_out, significand);
    QNumber value;
    if (correction &&
        !(dst_->is_number(correction->get_symbol(), &value) && value == QNumber(0L))) {
        // The pattern of the largest finite value is the one just below infinity: 0x7C00 - 1 =
        // 0x7BFF for e = 5 and m = 10. The sign is attached afterwards, so it takes no part in the
        // subtraction.
        body = dst_->make_bv_sub(body, zext(correction, e + m - 1));
    }
    return concat(sign_out, body);
}

} // namespace fp
} // namespace zent
