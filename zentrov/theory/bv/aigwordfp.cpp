// Floating-point words in the AIG word clausifier: the two operators that read
// IEEE patterns as bit-vectors.
#include "zentrov/theory/bv/aigwordclausifier.h"

#include <algorithm>
#include <utility>

namespace zent {
namespace bv {

void AigWordClausifier::fp_as_ieeebv(const Term* t) {
    add_to_cache(t, new_AigList(child_word(t, 0)));
}

// The value of a finite x of format (e, m) is sig * 2^-sh with the integer
// significand sig (hidden bit 0 for zeros and subnormals, read with the
// smallest normal exponent) and sh = m - U for the unbiased exponent U. sh
// is formed in k edges, wide enough for every exponent and for its negation,
// so no shift distance wraps. The magnitude is sig >> sh (sh >= 0) or
// sig << -sh, rounded by the mode's increment, kept modulo 2^w and negated
// for a negative sign.
void AigWordClausifier::fp_to_bv(const Term* t) {
    unsigned long e = 0;
    unsigned long m = 0;
    unsigned long width = 0;
    term_manager_->is_fp_to_bv(t->get_symbol(), &e, &m, &width);
    if (e == 0 || e >= 62) {
        throw error("fp_to_bv: unsupported exponent width " + std::to_string(e));
    }
    const Word& x = child_word(t, 1);
    const edge sign = x[m + e];

    WordPtr exponent = new_word(e);
    for (unsigned long i = 0; i < e; ++i) {
        (*exponent)[i] = x[m + i];
    }
    WordPtr zeros = constant_edges(QNumber(0L), e);
    const edge zero_exponent = (*word_equal(*exponent, *zeros))[0];

    const std::size_t k = fp_shift_width(e, m);
    WordPtr effective = new_word(k);
    for (std::size_t i = 0; i < k; ++i) {
        (*effective)[i] = i < e ? (*exponent)[i] : aig_.aig_false();
    }
    (*effective)[0] = gate_or((*exponent)[0], zero_exponent);
    IEEEFloat::format format(e, m);
    WordPtr bias = constant_edges(format.bias(), k);
    WordPtr minus_bias = word_neg(*bias);
    WordPtr unbiased = word_add(*effective, *minus_bias);

    const std::size_t wide = std::max<std::size_t>(m + 1, width);
    WordPtr sig = new_word(wide);
    for (std::size_t i = 0; i < wide; ++i) {
        (*sig)[i] = i < m ? x[i] : (i == m ? gate_not(zero_exponent) : aig_.aig_false());
    }

    WordPtr m_const = constant_edges(QNumber(static_cast<long>(m)), k);
    WordPtr minus_unbiased = word_neg(*unbiased);
    WordPtr sh = word_add(*m_const, *minus_unbiased);
    const edge left = (*sh)[k - 1];

    WordPtr truncated = word_sr(*sig, *sh, false);
    WordPtr minus_sh = word_neg(*sh);
    WordPtr shifted_left = word_sl(*sig, *minus_sh);

    WordPtr back = word_sl(*truncated, *sh);
    const edge exact = (*word_equal(*sig, *back))[0];
    const edge discarded = gate_and(gate_not(left), gate_not(exact));

    const edge increment =
        fp_increment(t->get_child(0), discarded, sign, *sig, *sh, *truncated, *back);

    WordPtr magnitude = new_word(wide);
    for (std::size_t i = 0; i < wide; ++i) {
        (*magnitude)[i] = gate_ite(left, (*shifted_left)[i], (*truncated)[i]);
    }
    WordPtr one = constant_edges(QNumber(1L), wide);
    WordPtr next = word_add(*magnitude, *one);
    for (std::size_t i = 0; i < wide; ++i) {
        (*magnitude)[i] = gate_ite(increment, (*next)[i], (*magnitude)[i]);
    }
    // Below one without an increment, and infinities and NaNs, whose
    // exponent reads as negative in e bits: 0.
    const edge cleared = gate_and(gate_not(increment), gate_or(zero_exponent, (*unbiased)[e - 1]));
    for (std::size_t i = 0; i < wide; ++i) {
        (*magnitude)[i] = gate_and((*magnitude)[i], gate_not(cleared));
    }

    WordPtr result = new_word(width);
    for (std::size_t i = 0; i < width; ++i) {
        (*result)[i] = (*magnitude)[i];
    }
    WordPtr negated = word_neg(*result);
    for (std::size_t i = 0; i < width; ++i) {
        (*result)[i] = gate_ite(sign, (*negated)[i], (*result)[i]);
    }
    add_to_cache(t, std::move(result));
}

AigWordClausifier::edge AigWordClausifier::fp_increment(const Term* rm, edge discarded, edge sign,
                                                        const Word& sig, const Word& sh,
                                                        const Word& truncated, const Word& back) {
    const Symbol* s = rm->get_symbol();
    if (term_manager_->is_fprounding_zero(s)) {
        return aig_.aig_false();
    }
    if (term_manager_->is_fprounding_plus_inf(s)) {
        return gate_and(discarded, gate_not(sign));
    }
    if (term_manager_->is_fprounding_minus_inf(s)) {
        return gate_and(discarded, sign);
    }
    const edge nearest_even = fp_nearest_even(sig, sh, truncated, back, discarded);
    if (term_manager_->is_fprounding_even(s)) {
        return nearest_even;
    }
    const Word& mode = *lookup(rm);
    edge is_mode[4];
    for (unsigned code = 0; code < 4; ++code) {
        const Word constant = fp_rounding(static_cast<IEEEFloat::rounding_mode>(code));
        is_mode[code] = (*word_equal(mode, constant))[0];
    }
    const edge rtn = gate_ite(is_mode[3], gate_and(discarded, sign), aig_.aig_false());
    const edge rtp = gate_ite(is_mode[2], gate_and(discarded, gate_not(sign)), rtn);
    const edge rtz = gate_ite(is_mode[1], aig_.aig_false(), rtp);
    return gate_ite(is_mode[0], nearest_even, rtz);
}

// The discarded bits rem = sig mod 2^sh against half of pow = 2^sh: more
// than half rounds up, exactly half rounds to the even neighbour. Once sh
// passes the word pow reads 0; the value is then below one half and neither
// test holds for a nonzero rem.
AigWordClausifier::edge AigWordClausifier::fp_nearest_even(const Word& sig, const Word& sh,
                                                           const Word& truncated, const Word& back,
                                                           edge discarded) {
    const std::size_t wide = sig.size();
    WordPtr one = constant_edges(QNumber(1L), wide + 1);
    WordPtr pow = word_sl(*one, sh);
    WordPtr rem = new_word(wide + 1);
    for (std::size_t i = 0; i < wide; ++i) {
        (*rem)[i] = gate_xor(sig[i], back[i]);
    }
    (*rem)[wide] = aig_.aig_false();
    WordPtr minus_rem = word_neg(*rem);
    WordPtr diff = word_add(*pow, *minus_rem);
    const edge above = (*word_ult(*diff, *rem))[0];
    const edge tie = (*word_equal(*diff, *rem))[0];
    return gate_and(discarded, gate_ite(tie, truncated[0], above));
}

} // namespace bv
} // namespace zent
