// Floating-point words in the direct word clausifier: IEEE bit patterns as
// opaque words, and the two operators that read them as bit-vectors.
#include "zentrov/theory/bv/wordclausifier.h"

#include <algorithm>
#include <utility>

namespace zent {
namespace bv {

void WordClausifier::set_fp_combination(bool on) {
    frame_.set_fp_combination(on, &WordClausifier::fp_to_bv, &WordClausifier::fp_as_ieeebv);
}

bool WordClausifier::get_new_fp_terms(std::vector<const Term*>& out) {
    return frame_.get_new_fp_terms(out);
}

BvLitList WordClausifier::fp_rounding(IEEEFloat::rounding_mode mode) {
    switch (mode) {
    case IEEEFloat::RNE:
        return {l_false, l_false};
    case IEEEFloat::RTZ:
        return {l_true, l_false};
    case IEEEFloat::RTP:
        return {l_false, l_true};
    case IEEEFloat::RTN:
        return {l_true, l_true};
    default:
        return {l_undef, l_undef};
    }
}

void WordClausifier::fp_variable(ClauseSink& sink, const Term* t) {
    trace("fp_variable ", t);
    unsigned long e = 0;
    unsigned long m = 0;
    term_manager_->is_fp_type(t->get_symbol()->get_output_type(), &e, &m);
    Bits bits = new_bits(e + m + 1);
    for (BvLit& b : *bits) {
        b = sink.new_atom();
    }
    frame_.record_fp_term(t);
    add_to_cache(t, std::move(bits));
}

void WordClausifier::fp_rounding_variable(ClauseSink& sink, const Term* t) {
    trace("fp_rounding_variable ", t);
    IEEEFloat::rounding_mode mode = IEEEFloat::RNE;
    Bits bits;
    if (rounding_constant(*term_manager_, t, mode)) {
        bits = new_BvLitList(fp_rounding(mode));
    } else {
        bits = new_bits(2);
        (*bits)[0] = sink.new_atom();
        (*bits)[1] = sink.new_atom();
        // Shared with floating point like a float.
        frame_.record_fp_term(t);
    }
    add_to_cache(t, std::move(bits));
}

void WordClausifier::fp_as_ieeebv(ClauseSink&, const Term* t) {
    trace("fp_as_ieeebv ", t);
    add_to_cache(t, new_BvLitList(child_bits(t, 0)));
}

// The value of a finite x of format (e, m) is sig * 2^-sh with the integer
// significand sig (hidden bit 0 for zeros and subnormals, read with the
// smallest normal exponent) and sh = m - U for the unbiased exponent U. sh
// is computed in k bits, wide enough for every exponent and for its
// negation, so no shift amount wraps. The magnitude is sig >> sh (sh >= 0)
// or sig << -sh, rounded by the mode's increment, kept modulo 2^W and negated
// for a negative sign.
void WordClausifier::fp_to_bv(ClauseSink& sink, const Term* t) {
    trace("fp_to_bv ", t);
    unsigned long e = 0;
    unsigned long m = 0;
    unsigned long width = 0;
    term_manager_->is_fp_to_bv(t->get_symbol(), &e, &m, &width);
    if (e == 0 || e >= 62) {
        throw error("fp_to_bv: unsupported exponent width " + std::to_string(e));
    }
    const BvLitList& x = child_bits(t, 1);
    const BvLit sign = x[m + e];

    Bits zeros = constant_bits(QNumber(0L), e);
    Bits exponent = new_bits(e);
    for (unsigned long i = 0; i < e; ++i) {
        (*exponent)[i] = x[m + i];
    }
    const BvLit zero_exponent = word_equal(sink, *exponent, *zeros, l_undef);

    const std::size_t k = fp_shift_width(e, m);
    Bits effective = new_bits(k);
    for (std::size_t i = 0; i < k; ++i) {
        (*effective)[i] = i < e ? (*exponent)[i] : l_false;
    }
    (*effective)[0] = bit_or(sink, (*exponent)[0], zero_exponent);
    IEEEFloat::format format(e, m);
    Bits bias = constant_bits(format.bias(), k);
    Bits minus_bias = word_neg(sink, *bias);
    Bits unbiased = word_add(sink, *effective, *minus_bias);

    const std::size_t wide = std::max<std::size_t>(m + 1, width);
    Bits sig = new_bits(wide);
    for (std::size_t i = 0; i < wide; ++i) {
        (*sig)[i] = i < m ? x[i] : (i == m ? -zero_exponent : l_false);
    }

    Bits m_const = constant_bits(QNumber(static_cast<long>(m)), k);
    Bits minus_unbiased = word_neg(sink, *unbiased);
    Bits sh = word_add(sink, *m_const, *minus_unbiased);
    const BvLit left = (*sh)[k - 1];

    Bits truncated = word_sr(sink, *sig, *sh, false);
    Bits minus_sh = word_neg(sink, *sh);
    Bits shifted_left = word_sl(sink, *sig, *minus_sh);

    Bits back = word_sl(sink, *truncated, *sh);
    const BvLit exact = word_equal(sink, *sig, *back, l_undef);
    const BvLit discarded = bit_and(sink, -left, -exact);

    const BvLit increment =
        fp_increment(sink, t->get_child(0), discarded, sign, *sig, *sh, *truncated, *back);

    Bits magnitude = new_bits(wide);
    for (std::size_t i = 0; i < wide; ++i) {
        (*magnitude)[i] = bit_ite(sink, left, (*shifted_left)[i], (*truncated)[i]);
    }
    Bits one = constant_bits(QNumber(1L), wide);
    Bits next = word_add(sink, *magnitude, *one);
    for (std::size_t i = 0; i < wide; ++i) {
        (*magnitude)[i] = bit_ite(sink, increment, (*next)[i], (*magnitude)[i]);
    }
    // Below one without an increment, and infinities and NaNs, whose
    // exponent reads as negative in e bits: 0.
    const BvLit cleared =
        bit_and(sink, -increment, bit_or(sink, zero_exponent, (*unbiased)[e - 1]));
    for (std::size_t i = 0; i < wide; ++i) {
        (*magnitude)[i] = bit_and(sink, (*magnitude)[i], bit_not(cleared));
    }

    Bits result = new_bits(width);
    for (std::size_t i = 0; i < width; ++i) {
        (*result)[i] = (*magnitude)[i];
    }
    Bits negated = word_neg(sink, *result);
    for (std::size_t i = 0; i < width; ++i) {
        (*result)[i] = bit_ite(sink, sign, (*negated)[i], (*result)[i]);
    }
    add_to_cache(t, std::move(result));
}

BvLit WordClausifier::fp_increment(ClauseSink& sink, const Term* rm, BvLit discarded, BvLit sign,
                                   const BvLitList& sig, const BvLitList& sh,
                                   const BvLitList& truncated, const BvLitList& back) {
    const Symbol* s = rm->get_symbol();
    if (term_manager_->is_fprounding_even(s)) {
        return fp_nearest_even(sink, sig, sh, truncated, back, discarded);
    }
    if (term_manager_->is_fprounding_zero(s)) {
        return l_false;
    }
    if (term_manager_->is_fprounding_plus_inf(s)) {
        return bit_and(sink, discarded, -sign);
    }
    if (term_manager_->is_fprounding_minus_inf(s)) {
        return bit_and(sink, discarded, sign);
    }
    const BvLit nearest_even = fp_nearest_even(sink, sig, sh, truncated, back, discarded);
    const BvLitList& mode = *lookup(rm);
    const BvLit is_rtn = word_equal(sink, mode, fp_rounding(IEEEFloat::RTN), l_undef);
    const BvLit is_rtp = word_equal(sink, mode, fp_rounding(IEEEFloat::RTP), l_undef);
    const BvLit is_rtz = word_equal(sink, mode, fp_rounding(IEEEFloat::RTZ), l_undef);
    const BvLit is_rne = word_equal(sink, mode, fp_rounding(IEEEFloat::RNE), l_undef);
    const BvLit c1 = bit_ite(sink, is_rtn, bit_and(sink, discarded, sign), l_false);
    const BvLit c2 = bit_ite(sink, is_rtp, bit_and(sink, discarded, -sign), c1);
    const BvLit c3 = bit_ite(sink, is_rtz, l_false, c2);
    return bit_ite(sink, is_rne, nearest_even, c3);
}

// The discarded bits rem = sig mod 2^sh against half of pow = 2^sh: more
// than half rounds up, exactly half rounds to the even neighbour. Once sh
// passes the word pow reads 0; the value is then below one half and neither
// test holds for a nonzero rem.
BvLit WordClausifier::fp_nearest_even(ClauseSink& sink, const BvLitList& sig, const BvLitList& sh,
                                      const BvLitList& truncated, const BvLitList& back,
                                      BvLit discarded) {
    const std::size_t wide = sig.size();
    Bits one = constant_bits(QNumber(1L), wide + 1);
    Bits pow = word_sl(sink, *one, sh);
    Bits rem = new_bits(wide + 1);
    for (std::size_t i = 0; i < wide; ++i) {
        (*rem)[i] = bit_xor(sink, sig[i], back[i]);
    }
    (*rem)[wide] = l_false;
    Bits minus_rem = word_neg(sink, *rem);
    Bits diff = word_add(sink, *pow, *minus_rem);
    const BvLit above = (*word_ult(sink, *diff, *rem, l_undef))[0];
    const BvLit tie = word_equal(sink, *diff, *rem, l_undef);
    return bit_and(sink, discarded, bit_ite(sink, tie, truncated[0], above));
}

} // namespace bv
} // namespace zent
