/*
 * Reads widths and numeral values off terms for the rewrite rules and builds the bit-vector
 * literals they produce. The matching helpers look only at a term's top symbol and its type, and
 * turn down an unsuitable term by returning false. A negative constant stands for its residue
 * modulo 2^w both when matched and when built, so the two directions agree. Computed indices are
 * range-checked in a wider signed type before they become machine words.
 */
#include "zentrov/simplify/rulesupport.h"

#include "zentrov/simplify/numeralvalues.h"
#include "zentrov/utils/bvnumber.h"

namespace zent {
namespace rulesupport {

bool bv_width(const TermManager* mgr, const Term* t, unsigned long* w) {
    return mgr->is_bv_type(t->get_symbol()->get_output_type(), w);
}

unsigned long width_of(const TermManager* mgr, const Term* t) {
    unsigned long w = 0;
    bv_width(mgr, t, &w);
    return w;
}

bool is_numeral(const TermManager* mgr, const Term* t) {
    return mgr->is_number(t->get_symbol(), nullptr);
}

bool is_literal(const TermManager* mgr, const Term* t, long k) {
    QNumber v;
    if (!mgr->is_number(t->get_symbol(), &v)) {
        return false;
    }
    if (k >= 0) {
        return v == k;
    }
    unsigned long w;
    // A negative k has no numeral until the width is known: -1 matches 255 at width 8 but 15 at
    // width 4.
    return bv_width(mgr, t, &w) && v == BVNumber::twos_complement(QNumber(k), w);
}

bool numeral_pow2(const TermManager* mgr, const Term* t, unsigned long* e) {
    QNumber v;
    if (!mgr->is_number(t->get_symbol(), &v) || !v.is_integer() || sgn(v) <= 0) {
        return false;
    }
    unsigned long w;
    if (!bv_width(mgr, t, &w)) {
        return false;
    }
    // The lowest set bit decides: 8 stops at bit 3 and equals 2^3, while 12 stops at bit 2 and
    // differs from 4.
    for (unsigned long i = 0; i < w; ++i) {
        if (BVNumber::test_bit(v, i)) {
            if (v != BVNumber::pow2(i)) {
                return false;
            }
            *e = i;
            return true;
        }
    }
    return false;
}

QNumber all_ones(unsigned long w) {
    return BVNumber::pow2(w) - 1;
}

QNumber index_number(unsigned long v) {
    return termsimpl::from_ulong(v);
}

bool fits(unsigned long w, const QNumber& e) {
    return e.is_integer() && sgn(e) >= 0 && e.fits(w);
}

bool fits(unsigned long w, Wide e) {
    // Shifting 1 by 127 would reach the sign bit of Wide; from that width on every non-negative
    // Wide fits.
    return e >= 0 && (w >= 127 || e < (static_cast<Wide>(1) << w));
}

bool to_index(Wide v, unsigned long* out) {
    if (v < 0 || v > static_cast<Wide>(~0UL)) {
        return false;
    }
    *out = static_cast<unsigned long>(v);
    return true;
}

const Term* make_literal(TermManager* mgr, long k, unsigned long w) {
    QNumber v = BVNumber::twos_complement(QNumber(k), w);
    BVNumber::trim(v, w);
    return mgr->make_bv_number(v, w);
}

const Term* make_index_literal(TermManager* mgr, unsigned long v, unsigned long w) {
    QNumber n = index_number(v);
    BVNumber::trim(n, w);
    return mgr->make_bv_number(n, w);
}

} // namespace rulesupport
} // namespace zent
