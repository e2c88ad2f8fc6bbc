/*
 * Works backwards through one operator at a time: given a term and the value it must take, it
 * picks operand values that produce that value and asserts them in the model store. A calculator
 * passes its operands through is_free, which leaves a free one as it is and swaps any other for
 * its model value. It then derives the free operands from the target and the fixed ones and hands
 * them to calculated_value. A case it cannot serve throws error before any operand value is
 * asserted, though is_free may by then have assigned constants in the store. register_all creates
 * the calculators and gives them to the store by operator tag.
 */
#include "zentrov/preprocess/adhoccalculators.h"

#include "zentrov/preprocess/freecoder.h"
#include "zentrov/preprocess/modelstore.h"
#include "zentrov/simplify/termsimplifications.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/qnumber.h"

namespace zent {
namespace adhoccalculator {

namespace {

const char* const E1 = "Error: term is not free, cannot compute model!";
const char* const E2 = "term was not free..\n";
const char* const E3 = "Should not be called is never free!";
const char* const E4 = "arrays are not yet supported..\n";
const char* const E5 = "asked to create non supported type..\n";
// Used when an operand is free but the fixed one leaves no usable value: nothing lies below the
// smallest or above the largest bit-vector, and an even factor has no inverse.
const char* const E6 = "We cannot find a value for this atom!";

// The w-bit pattern of an integer.
QNumber twos_complement(const QNumber& x, unsigned long w) {
    // Corrects by a single modulus, so x must lie between -2^w and 2^(w+1) - 1. With w = 4, -1
    // becomes 15 and 16 becomes 0, which covers the steps of one made by the signed comparison.
    const QNumber m = BVNumber::pow2(w);
    if (x >= m) {
        return x - m;
    }
    if (x < QNumber(0L)) {
        return x + m;
    }
    return x;
}

// Common reading of operands and values.
class Calc : public AdHocCalculator {
public:
    using AdHocCalculator::AdHocCalculator;

protected:
    unsigned long width(const Term* t) const {
        unsigned long w = 0;
        mgr->is_bv_type(t->get_symbol()->get_output_type(), &w);
        return w;
    }
    // Meant for targets and for operands that is_free has already replaced by their value; a free
    // operand has no numeral to read.
    QNumber number(const Term* t) const {
        QNumber q;
        mgr->is_number(t->get_symbol(), &q);
        return q;
    }
    bool is_numeral(const Term* t) const { return mgr->is_number(t->get_symbol(), nullptr); }
    const Term* bv(const QNumber& n, unsigned long w) { return mgr->make_bv_number(n, w); }
    const Term* truth(bool b) const { return b ? mgr->make_true() : mgr->make_false(); }
    // Runs the simplifier Fold directly on the symbol and arguments instead of building the
    // application with make_term. The vector is taken by value, so whatever the simplifier does to
    // it stays local.
    template <class Fold> const Term* fold(const Symbol* s, std::vector<const Term*> args) {
        Fold f;
        return f(mgr, s, args);
    }
    const Term* add(const Term* a, const Term* b, unsigned long w) {
        return fold<termsimpl::BVAddSimpl>(mgr->make_bv_add_symbol(w), {a, b});
    }
    const Term* sub(const Term* a, const Term* b, unsigned long w) {
        return fold<termsimpl::BVSubSimpl>(mgr->make_bv_sub_symbol(w), {a, b});
    }
    // Marked noreturn because callers rely on it to end the operator: the code after a failed
    // check assumes that the check held.
    [[noreturn]] static void fail(const char* msg) { throw error(msg); }
};

// Serves both conjunction and disjunction, since two equal operands make either connective yield
// that same value. Both operands must be free, as a fixed one would not necessarily agree with the
// target.
class AndAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        if (!fa || !fb) {
            fail(E1);
        }
        // Truth values are compared by address, here and in the other calculators, so any target
        // other than the manager's true term is read as false.
        const bool f = v == mgr->make_true();
        calculated_value(a, truth(f));
        calculated_value(b, truth(f));
    }
};

using OrAdHocCalculator = AndAdHocCalculator;

class NotAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        if (!is_free(a)) {
            fail(E1);
        }
        calculated_value(a, truth(v != mgr->make_true()));
    }
};

// Two free operands become true and the target. With one fixed, the free side copies the target if
// the fixed side is true and negates it otherwise: for a = false and target true, b becomes false.
class IffAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        // Both calls run before either result is tested. Joining them in one short-circuit
        // condition could skip the second call, and the branches below need its replacement of a
        // fixed operand by its value.
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        const bool f = v == mgr->make_true();
        if (fa && fb) {
            calculated_value(a, mgr->make_true());
            calculated_value(b, truth(f));
        } else if (fb) {
            calculated_value(b, truth(a == mgr->make_true() ? f : !f));
        } else if (fa) {
            calculated_value(a, truth(b == mgr->make_true() ? f : !f));
        } else {
            fail(E1);
        }
    }
};

// Needs two free operands out of three: both branches when the condition is fixed, or the
// condition and at least one branch otherwise.
class IteAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* c = t->get_child(0);
        const Term* a = t->get_child(1);
        const Term* b = t->get_child(2);
        const bool fc = is_free(c);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        if (int(fc) + int(fa) + int(fb) < 2) {
            fail(E1);
        }
        // The condition is fixed here, so both branches are free and both take the target; which
        // one is selected no longer matters.
        if (c == mgr->make_true() || c == mgr->make_false()) {
            calculated_value(a, v);
            calculated_value(b, v);
        } else if (is_numeral(a)) {
            // A numeral in the first branch is fixed, so the condition is turned away from it and
            // the free second branch carries the target.
            calculated_value(c, mgr->make_false());
            calculated_value(b, v);
        } else {
            // The condition selects the first branch, which carries the target. A second branch
            // that is not a numeral gets the same value, while a numeral is left alone because it
            // is never selected.
            calculated_value(c, mgr->make_true());
            calculated_value(a, v);
            if (!is_numeral(b)) {
                calculated_value(b, v);
            }
        }
    }
};

// Handles equality in both directions. Making the sides equal works for any type with one free
// side, but making them differ, or choosing both sides from nothing, is done for bit-vectors only.
class EqAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        const bool f = v == mgr->make_true();
        const DataType* type = a->get_symbol()->get_output_type();
        const bool array = mgr->is_array_type(type, nullptr, nullptr);
        unsigned long w = 0;
        const bool bvt = mgr->is_bv_type(type, &w);
        if (fa && fb) {
            if (!bvt) {
                fail(E5);
            }
            // Equal sides become 0 and 0, different sides 1 and 0; both pairs exist even at width
            // 1.
            calculated_value(a, mgr->make_bv_number(f ? 0 : 1, w));
            calculated_value(b, mgr->make_bv_number(0, w));
            return;
        }
        if (!fa && !fb) {
            fail(E1);
        }
        const Term* free = fa ? a : b;
        const Term* o = fa ? b : a;
        if (f) {
            calculated_value(free, o);
        } else if (array) {
            fail(E4);
        } else if (bvt) {
            // Adding one modulo 2^w always gives a different value. At width 1 a fixed 1 wraps to
            // 0, and at width 4 a fixed 15 does the same.
            calculated_value(free, add(o, mgr->make_bv_number(1, w), w));
        } else {
            fail(E5);
        }
    }
};

// Cuts the target into the two operands. The first operand holds the high bits, so with two 4-bit
// operands and target 0xA5 the first gets 0xA and the second 0x5.
class BVConcatAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        if (!fa || !fb) {
            fail(E1);
        }
        const unsigned long wa = width(a);
        const unsigned long wb = width(b);
        const unsigned long w = wa + wb;
        // Bits w - 1 down to wb belong to the first operand and bits wb - 1 down to 0 to the
        // second, so the two slices cover the target without overlap.
        calculated_value(
            a, fold<termsimpl::BVSelectSimpl>(mgr->make_bv_extract_symbol(w - 1, wb, w), {v}));
        calculated_value(
            b, fold<termsimpl::BVSelectSimpl>(mgr->make_bv_extract_symbol(wb - 1, 0, w), {v}));
    }
};

// Rebuilds a full operand around the extracted slice, filling the bits outside it with zeros. For
// an 8-bit operand, bits 5 to 2 and target 1011, the low padding gives 101100 and the high padding
// 00101100.
class BVSelectAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        if (!is_free(a)) {
            fail(E1);
        }
        unsigned long m = 0;
        unsigned long l = 0;
        mgr->is_bv_extract(t->get_symbol(), &m, &l, nullptr);
        const unsigned long big = width(a);
        const Term* x = v;
        const unsigned long wv = m - l + 1;
        // The low padding must come first, because the zero extension below expects a term of
        // width m + 1. Each step is skipped when it would add no bits.
        if (l > 0) {
            x = fold<termsimpl::BVConcatSimpl>(mgr->make_bv_concat_symbol(wv, l),
                                               {x, mgr->make_bv_number(0, l)});
        }
        if (m + 1 < big) {
            x = fold<termsimpl::BVZextSimpl>(mgr->make_bv_zero_extend_symbol(big - m - 1, m + 1),
                                             {x});
        }
        calculated_value(a, x);
    }
};

// Bitwise complement is its own inverse, so the operand is the complement of the target.
class BVNotAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        if (!is_free(a)) {
            fail(E1);
        }
        calculated_value(a, fold<termsimpl::BVNotSimpl>(mgr->make_bv_not_symbol(width(a)), {v}));
    }
};

// Both operands take the target (and, or).
class BVBothTargetAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    // Relies on x & x = x and x | x = x, which is why one class can serve both operators, and why
    // neither operand may be fixed.
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        if (!fa || !fb) {
            fail(E1);
        }
        calculated_value(a, v);
        calculated_value(b, v);
    }
};
using BVAndAdHocCalculator = BVBothTargetAdHocCalculator;
using BVOrAdHocCalculator = BVBothTargetAdHocCalculator;

// Xor undoes itself: with one side fixed at o, the free side is v ^ o, since (v ^ o) ^ o = v. With
// both free, the second is 0 and the first is the target.
class BVXorAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        const unsigned long w = width(a);
        if (fa && fb) {
            calculated_value(a, v);
            calculated_value(b, mgr->make_bv_number(0, w));
        } else if (fa || fb) {
            calculated_value(fa ? a : b, fold<termsimpl::BVXorSimpl>(mgr->make_bv_xor_symbol(w),
                                                                     {v, fa ? b : a}));
        } else {
            fail(E1);
        }
    }
};

// Picks the nearest value on the wanted side of a fixed operand. A false target is met by making
// both sides equal, which works for every fixed value; a true one steps by one and fails at the
// end of the range.
class BVUltAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        const bool f = v == mgr->make_true();
        const unsigned long w = width(a);
        if (fa && fb) {
            calculated_value(a, mgr->make_bv_number(0, w));
            calculated_value(b, mgr->make_bv_number(f ? 1 : 0, w));
        } else if (fa) {
            if (!f) {
                calculated_value(a, b);
            } else if (number(b) == QNumber(0L)) {
                // No unsigned value lies below 0. The test also keeps the subtraction in the next
                // branch from wrapping to the largest value.
                fail(E6);
            } else {
                calculated_value(a, sub(b, mgr->make_bv_number(1, w), w));
            }
        } else if (fb) {
            if (!f) {
                calculated_value(b, a);
            } else if (number(a) == BVNumber::pow2(w) - QNumber(1L)) {
                // A left side of 2^w - 1 is the largest unsigned value, so nothing can lie above
                // it and adding one would wrap to 0.
                fail(E6);
            } else {
                calculated_value(b, add(a, mgr->make_bv_number(1, w), w));
            }
        } else {
            fail(E1);
        }
    }
};

// Signed counterpart of the unsigned comparison. Operands are read as unsigned patterns, so the
// limits and the steps of one are worked out on those patterns.
class BVSltAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        const bool f = v == mgr->make_true();
        const unsigned long w = width(a);
        // Pattern of the most negative value; the pattern just below it is the largest positive
        // one. At width 4 these are 8, standing for -8, and 7.
        const QNumber smallest = BVNumber::pow2(w - 1);
        if (fa && fb) {
            if (!f) {
                calculated_value(a, mgr->make_bv_number(0, w));
                calculated_value(b, mgr->make_bv_number(0, w));
            } else if (w == 1) {
                // One bit holds only 0 and -1, whose pattern is 1, so the usual pair 0 < 1 would
                // be false here and the order is reversed.
                calculated_value(a, mgr->make_bv_number(1, w));
                calculated_value(b, mgr->make_bv_number(0, w));
            } else {
                calculated_value(a, mgr->make_bv_number(0, w));
                calculated_value(b, mgr->make_bv_number(1, w));
            }
        } else if (fa) {
            const QNumber o = number(b);
            if (!f) {
                calculated_value(a, b);
            } else if (o == smallest) {
                fail(E6);
            } else {
                // Stepping below 0 gives -1, which must be turned back into a pattern: at width 4
                // it becomes 15.
                calculated_value(a, bv(twos_complement(o - QNumber(1L), w), w));
            }
        } else if (fb) {
            const QNumber o = number(a);
            if (!f) {
                calculated_value(b, a);
            } else if (o == smallest - QNumber(1L)) {
                fail(E6);
            } else {
                // Stepping above the pattern of -1 reaches 2^w, which is reduced to 0: at width 4,
                // 15 + 1 becomes 0.
                calculated_value(b, bv(twos_complement(o + QNumber(1L), w), w));
            }
        } else {
            fail(E1);
        }
    }
};

// a <= b as not (b < a).
template <class Strict, bool is_signed> class BVLeAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    // Hands the work to the strict comparison with the operands swapped and the target inverted.
    // The flag is_signed must match Strict, because it chooses the symbol of the swapped term.
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        if (!fa && !fb) {
            fail(E1);
        }
        const unsigned long w = width(a);
        const Symbol* lt = is_signed ? mgr->make_bv_slt_symbol(w) : mgr->make_bv_ult_symbol(w);
        // Built from the locals, so a fixed operand enters as its value while a free one enters
        // unchanged, and the strict calculator finds it free again.
        const Term* swapped = mgr->make_term(lt, {b, a});
        Strict strict(mgr, store, free_coder);
        strict(swapped, v == mgr->make_true() ? mgr->make_false() : mgr->make_true());
    }
};
using BVUleAdHocCalculator = BVLeAdHocCalculator<BVUltAdHocCalculator, false>;
using BVSleAdHocCalculator = BVLeAdHocCalculator<BVSltAdHocCalculator, true>;

// The result is a bit-vector rather than a Boolean, so the target is read as a number: 1 asks for
// equal operands, anything else for different ones.
class BVCompAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        const bool e = number(v) == QNumber(1L);
        const unsigned long w = width(a);
        if (fa && fb) {
            calculated_value(a, mgr->make_bv_number(e ? 0 : 1, w));
            calculated_value(b, mgr->make_bv_number(0, w));
        } else if (fa || fb) {
            const Term* o = fa ? b : a;
            // A different value is obtained by adding one modulo 2^w, which never returns the
            // fixed operand itself.
            calculated_value(fa ? a : b, e ? o : add(o, mgr->make_bv_number(1, w), w));
        } else {
            fail(E1);
        }
    }
};

// Two's complement negation is its own inverse modulo 2^w, so the operand is the negated target.
class BVNegAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        if (!is_free(a)) {
            fail(E1);
        }
        calculated_value(a, fold<termsimpl::BVNegSimpl>(mgr->make_bv_neg_symbol(width(a)), {v}));
    }
};

// With one operand fixed at o, the other is v - o modulo 2^w. At width 4, target 2 and o = 5 give
// 13, and 13 + 5 = 18 wraps back to 2.
class BVAddAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        const unsigned long w = width(a);
        if (fa && fb) {
            calculated_value(a, v);
            calculated_value(b, mgr->make_bv_number(0, w));
        } else if (fa || fb) {
            calculated_value(fa ? a : b, sub(v, fa ? b : a, w));
        } else {
            fail(E2);
        }
    }
};

// The two sides need different formulas: from a - b = v follow a = b + v and b = a - v. Two free
// operands become the target and 0.
class BVSubAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        const unsigned long w = width(a);
        if (fa && fb) {
            calculated_value(a, v);
            calculated_value(b, mgr->make_bv_number(0, w));
        } else if (fa) {
            calculated_value(a, add(b, v, w));
        } else if (fb) {
            calculated_value(b, sub(a, v, w));
        } else {
            fail(E1);
        }
    }
};

// Two free operands become the target and 1. With one fixed, the free one is the target times the
// inverse of the fixed one modulo 2^w, which exists only for odd numbers.
class BVMulAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        const unsigned long w = width(a);
        if (fa && fb) {
            calculated_value(a, v);
            calculated_value(b, mgr->make_bv_number(1, w));
            return;
        }
        if (!fa && !fb) {
            fail(E1);
        }
        const QNumber o = number(fa ? b : a);
        QNumber q;
        QNumber r;
        o.divmod(QNumber(2L), q, r);
        // Ruling out even factors guarantees that the greatest common divisor with 2^w is 1, so
        // the coefficient found below really is an inverse.
        if (r == QNumber(0L)) {
            fail(E6);
        }
        const QNumber m = BVNumber::pow2(w);
        // Extended Euclid on (m, o): the coefficient of o.
        QNumber r0 = m;
        QNumber r1 = o;
        QNumber t0(0L);
        QNumber t1(1L);
        // Keeps t0 * o equal to r0 modulo m, and the same for t1 and r1. When r1 reaches 0, r0 is
        // 1 and t0 is the inverse. For m = 16 and o = 3, t0 ends as -5.
        while (r1 != QNumber(0L)) {
            QNumber quot;
            QNumber rem;
            r0.divmod(r1, quot, rem);
            QNumber t2 = t0 - quot * t1;
            r0 = r1;
            r1 = rem;
            t0 = t1;
            t1 = t2;
        }
        // The coefficient may be negative; adding m brings it into range, so -5 becomes 11, and 3
        // * 11 = 33 is 1 modulo 16.
        if (t0 < QNumber(0L)) {
            t0 += m;
        }
        QNumber product = number(v) * t0;
        QNumber quot;
        QNumber value;
        // The remainder brings the product back to w bits. Continuing with target 7, 7 * 11 = 77
        // leaves 13, and 3 * 13 = 39 is 7 modulo 16.
        product.divmod(m, quot, value);
        calculated_value(fa ? a : b, bv(value, w));
    }
};

// The first operand takes the target, the second a neutral value.
template <int second> class BVNeutralAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    // Works because x / 1 = x and a shift by 0 leaves x unchanged. Both operands must be free, as
    // the second has to take exactly the neutral value.
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        const Term* b = t->get_child(1);
        const bool fa = is_free(a);
        const bool fb = is_free(b);
        if (!fa || !fb) {
            fail(E1);
        }
        calculated_value(a, v);
        calculated_value(b, mgr->make_bv_number(second, width(b)));
    }
};
using BVUdivAdHocCalculator = BVNeutralAdHocCalculator<1>;
using BVSdivAdHocCalculator = BVNeutralAdHocCalculator<1>;
using BVLslAdHocCalculator = BVNeutralAdHocCalculator<0>;
using BVLsrAdHocCalculator = BVNeutralAdHocCalculator<0>;
using BVAsrAdHocCalculator = BVNeutralAdHocCalculator<0>;

// Stands in for operators whose result is not expected to be free, so reaching one of them raises
// an error at once and the operands are not looked at.
class NeverFreeAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term*, const Term*) override { fail(E3); }
};
using BVUremAdHocCalculator = NeverFreeAdHocCalculator;
using BVSremAdHocCalculator = NeverFreeAdHocCalculator;
using BVZextAdHocCalculator = NeverFreeAdHocCalculator;
using BVSextAdHocCalculator = NeverFreeAdHocCalculator;

// Undoes the rotation by turning the target the other way by the same amount. At width 4, a left
// rotation by 1 with target 0110 gives the operand 0011.
template <bool left> class BVRotateAdHocCalculator : public Calc {
public:
    using Calc::Calc;
    void operator()(const Term* t, const Term* v) override {
        const Term* a = t->get_child(0);
        if (!is_free(a)) {
            fail(E1);
        }
        unsigned long k = 0;
        unsigned long w = 0;
        if (left) {
            mgr->is_bv_rotate_left(t->get_symbol(), &k, &w);
            calculated_value(
                a, fold<termsimpl::BVRorSimpl>(mgr->make_bv_rotate_right_symbol(k, w), {v}));
        } else {
            mgr->is_bv_rotate_right(t->get_symbol(), &k, &w);
            calculated_value(
                a, fold<termsimpl::BVRolSimpl>(mgr->make_bv_rotate_left_symbol(k, w), {v}));
        }
    }
};
using BVRolAdHocCalculator = BVRotateAdHocCalculator<true>;
using BVRorAdHocCalculator = BVRotateAdHocCalculator<false>;

// Creates a separate calculator for each tag, even where two tags share a class through an alias.
// The raw pointer goes to the store and is not deleted here.
template <class C>
void add(ModelStore* store, SymbolTag::tag tag, TermManager* mgr, FreeCoder* fc) {
    store->register_ad_hoc_rule(tag, new C(mgr, store, fc));
}

} // namespace

// The reference parameter is an output as well: callers go on with the replaced operand. A value
// already in the store takes precedence, so an unconstrained operand that has received one counts
// as fixed.
bool AdHocCalculator::is_free(const Term*& operand) {
    const Term* n = store->get_normalized(operand);
    if (store->is_good_model_value(n)) {
        operand = n;
        return false;
    }
    // Without a free coder no operand can be reported as free. A free operand is left untouched,
    // since calculated_value needs the term itself on the left side.
    if (free_coder && free_coder->is_proxy_for_unconstrained_term(operand)) {
        return true;
    }
    int counter = 0;
    // The operand is neither valued nor free, so the constants it still depends on are given
    // values first. It must be normalized again afterwards, because the earlier result predates
    // those assignments.
    store->assign_free_constants(n, &counter);
    operand = store->get_normalized(operand);
    return false;
}

// Boolean terms are entered in the model map and then constrained with an iff; other terms are
// constrained with an equality alone. The result is the one reported by the store for the
// constraint.
bool AdHocCalculator::calculated_value(const Term* x, const Term* w) {
    store->log(2) << "calculated adhoc " << x->to_shallow_str() << " := " << w->to_shallow_str()
                  << " .." << endlog;
    if (x->get_symbol()->get_output_type() == mgr->get_bool_type()) {
        store->set_model_map_entry(x, w);
        return store->add_model_constraint(mgr->make_iff(x, w), true);
    }
    return store->add_model_constraint(mgr->make_equal(x, w), true);
}

// A new operator needs its own line here, even if it shares a class with another. The operators
// that are never free are registered too, so that their tags lead to an explicit error.
void register_all(ModelStore* s, TermManager* m, FreeCoder* f) {
    add<AndAdHocCalculator>(s, SymbolTag::AND, m, f);
    add<OrAdHocCalculator>(s, SymbolTag::OR, m, f);
    add<NotAdHocCalculator>(s, SymbolTag::NOT, m, f);
    add<IffAdHocCalculator>(s, SymbolTag::IFF, m, f);
    add<IteAdHocCalculator>(s, SymbolTag::ITE, m, f);
    add<EqAdHocCalculator>(s, SymbolTag::EQ, m, f);
    add<BVConcatAdHocCalculator>(s, SymbolTag::BV_CONCAT, m, f);
    add<BVSelectAdHocCalculator>(s, SymbolTag::BV_EXTRACT, m, f);
    add<BVNotAdHocCalculator>(s, SymbolTag::BV_NOT, m, f);
    add<BVAndAdHocCalculator>(s, SymbolTag::BV_AND, m, f);
    add<BVOrAdHocCalculator>(s, SymbolTag::BV_OR, m, f);
    add<BVXorAdHocCalculator>(s, SymbolTag::BV_XOR, m, f);
    add<BVUltAdHocCalculator>(s, SymbolTag::BV_ULT, m, f);
    add<BVSltAdHocCalculator>(s, SymbolTag::BV_SLT, m, f);
    add<BVUleAdHocCalculator>(s, SymbolTag::BV_ULE, m, f);
    add<BVSleAdHocCalculator>(s, SymbolTag::BV_SLE, m, f);
    add<BVCompAdHocCalculator>(s, SymbolTag::BV_COMP, m, f);
    add<BVNegAdHocCalculator>(s, SymbolTag::BV_NEG, m, f);
    add<BVAddAdHocCalculator>(s, SymbolTag::BV_ADD, m, f);
    add<BVSubAdHocCalculator>(s, SymbolTag::BV_SUB, m, f);
    add<BVMulAdHocCalculator>(s, SymbolTag::BV_MUL, m, f);
    add<BVUdivAdHocCalculator>(s, SymbolTag::BV_UDIV, m, f);
    add<BVSdivAdHocCalculator>(s, SymbolTag::BV_SDIV, m, f);
    add<BVUremAdHocCalculator>(s, SymbolTag::BV_UREM, m, f);
    add<BVSremAdHocCalculator>(s, SymbolTag::BV_SREM, m, f);
    add<BVLslAdHocCalculator>(s, SymbolTag::BV_LSHL, m, f);
    add<BVLsrAdHocCalculator>(s, SymbolTag::BV_LSHR, m, f);
    add<BVAsrAdHocCalculator>(s, SymbolTag::BV_ASHR, m, f);
    add<BVRolAdHocCalculator>(s, SymbolTag::BV_ROL, m, f);
    add<BVRorAdHocCalculator>(s, SymbolTag::BV_ROR, m, f);
    add<BVZextAdHocCalculator>(s, SymbolTag::BV_ZEXT, m, f);
    add<BVSextAdHocCalculator>(s, SymbolTag::BV_SEXT, m, f);
}

} // namespace adhoccalculator

void ModelStore::register_ad_hoc_rules() {
    // The calculators keep the pointers passed here, so a later change of free_coder_ does not
    // reach those already registered.
    adhoccalculator::register_all(this, mgr_, free_coder_);
}

} // namespace zent
