/*
 * Splits the conversion of a float to a signed integer into a specified and an unspecified part,
 * for numbers and for terms. On terms, FpToSbvDefinitions walks a formula bottom-up and wraps each
 * conversion in an if-then-else. Its condition comes from in_range, which uses Bounds to turn "the
 * rounded value fits" into comparisons of x with float constants; its else branch applies an
 * uninterpreted function chosen by the mode. Modes travel as the numbers 0 to 3 of IEEEFloat, with
 * 4 for a mode that is none of the four constants.
 */
#include "zentrov/terms/fpconversions.h"

#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/hashmap.h"

#include <string>
#include <vector>

namespace zent {

namespace {

// 0 to 3 for the four rounding constants, 4 for any other term.
unsigned constant_mode(const TermManager& mgr, const Term* rm) {
    const Symbol* s = rm->get_symbol();
    if (mgr.is_fprounding_even(s))
        return IEEEFloat::RNE;
    if (mgr.is_fprounding_zero(s))
        return IEEEFloat::RTZ;
    if (mgr.is_fprounding_plus_inf(s))
        return IEEEFloat::RTP;
    if (mgr.is_fprounding_minus_inf(s))
        return IEEEFloat::RTN;
    return 4;
}

const Term* mode_constant(TermManager& mgr, unsigned mode) {
    switch (mode) {
    case IEEEFloat::RNE:
        return mgr.make_fprounding_even();
    case IEEEFloat::RTZ:
        return mgr.make_fprounding_zero();
    case IEEEFloat::RTP:
        return mgr.make_fprounding_plus_inf();
    // Reached for RTN only, as the callers pass 0 to 3.
    default:
        return mgr.make_fprounding_minus_inf();
    }
}

// x compared with the rational c through the float of x's format next to c
// on the side that keeps the comparison exact.
class Bounds {
public:
    Bounds(TermManager& mgr, const Term* x, unsigned long e, unsigned long s)
        : mgr_(mgr), x_(x), e_(e), s_(s) {}

    // With three significant bits the neighbours of 9 are 8 and 10. Then x < 9 holds for the same
    // floats as x < 10, and x <= 9 for the same as x <= 8, so strict and non-strict tests round c
    // to opposite sides.
    const Term* lt(const QNumber& c) { return mgr_.make_fp_lt(x_, rounded(c, IEEEFloat::RTP)); }
    const Term* le(const QNumber& c) { return mgr_.make_fp_le(x_, rounded(c, IEEEFloat::RTN)); }
    const Term* gt(const QNumber& c) { return mgr_.make_fp_lt(rounded(c, IEEEFloat::RTN), x_); }
    const Term* ge(const QNumber& c) { return mgr_.make_fp_le(rounded(c, IEEEFloat::RTP), x_); }

private:
    // A bound beyond the format becomes an infinity or the largest finite value, depending on the
    // direction. The tests still fail for an infinite x, since no infinity is strictly beyond
    // itself, and they fail for NaN as every ordered comparison does.
    const Term* rounded(const QNumber& c, IEEEFloat::rounding_mode mode) {
        const IEEEFloat v = IEEEFloat::from_number(c, IEEEFloat::format(e_, s_), mode);
        return mgr_.make_fp_bits_number(v.get_bits(), e_, s_);
    }

    TermManager& mgr_;
    const Term* x_;
    unsigned long e_;
    unsigned long s_;
};

// Whether x rounds under mode into [-N, N - 1], N = 2^(w-1). Ties under
// RNE go to -N when it is even (w > 1) and to N - 1 = 0 when w = 1.
const Term* in_range(TermManager& mgr, Bounds& b, unsigned mode, unsigned long w) {
    // Needs w >= 1. For w = 8, N is 128 and the target range is [-128, 127].
    const QNumber n = BVNumber::pow2(w - 1);
    const QNumber one(1);
    const QNumber half(1, 2);
    switch (mode) {
    case IEEEFloat::RTZ:
        // For w = 8 this is -129 < x < 128: -128.9 is cut to -128 and 127.9 to 127.
        return mgr.make_and(b.gt(QNumber(0) - n - one), b.lt(n));
    case IEEEFloat::RTP:
        return mgr.make_and(b.gt(QNumber(0) - n - one), b.le(n - one));
    case IEEEFloat::RTN:
        return mgr.make_and(b.ge(QNumber(0) - n), b.lt(n));
    case 4: // to nearest, ties away from zero
        // Both ends are open: for w = 8, -128.5 would go to -129 and 127.5 to 128.
        return mgr.make_and(b.gt(QNumber(0) - n - half), b.lt(n - half));
    default:
        // For w = 8, -128.5 goes to the even -128 and fits, while 127.5 goes to 128 and does not.
        // For w = 1 it is the other way round: -1.5 goes to -2 and 0.5 to 0.
        return mgr.make_and(w > 1 ? b.ge(QNumber(0) - n - half) : b.gt(QNumber(0) - n - half),
                            w > 1 ? b.lt(n - half) : b.le(n - half));
    }
}

} // namespace

QNumber fp_round_to_integral(const IEEEFloat& x, unsigned mode) {
    const QNumber q = x.to_number();
    const QNumber below = q.floor();
    const QNumber fraction = q - below;
    if (fraction == 0) {
        return below;
    }
    const QNumber above = below + QNumber(1);
    switch (mode) {
    case IEEEFloat::RTZ:
        // The floor already lies towards zero for a positive q; for -2.5 it is -3, and the integer
        // towards zero is the one above, -2.
        return q < 0 ? above : below;
    case IEEEFloat::RTP:
        return above;
    case IEEEFloat::RTN:
        return below;
    default: {
        const QNumber half(1, 2);
        if (fraction < half)
            return below;
        if (half < fraction)
            return above;
        // Of two neighbouring integers one is even: 2.5 has 2 below and takes it, -2.5 has -3
        // below and takes -2.
        return QNumber(2).divides(below) ? below : above;
    }
    }
}

bool fp_to_sbv_value(const IEEEFloat& x, unsigned mode, unsigned long w, QNumber& out) {
    // A fifth mode has no number here, so it counts as unspecified, and out is left untouched.
    if (mode > IEEEFloat::RTN || x.is_nan() || x.is_inf()) {
        return false;
    }
    const QNumber n = fp_round_to_integral(x, mode);
    const QNumber limit = BVNumber::pow2(w - 1);
    // Tested after rounding, because the mode decides the cases at the edge: with w = 8, 127.5
    // fits under RTZ as 127 but not under RTP as 128.
    if (n < QNumber(0) - limit || !(n < limit)) {
        return false;
    }
    // Two's complement: with w = 8, -2 becomes 254.
    out = n < 0 ? n + BVNumber::pow2(w) : n;
    return true;
}

const Term* make_fp_to_sbv_unspecified_of_mode(TermManager& mgr, const Symbol* s, unsigned mode,
                                               const Term* x) {
    unsigned long e = 0;
    unsigned long sig = 0;
    unsigned long w = 0;
    mgr.is_fp_to_bv(s, &e, &sig, &w);
    // Indexed by mode, so the order has to follow the values of RNE, RTZ, RTP and RTN.
    static const char* const names[] = {"RNE", "RTZ", "RTP", "RTN", "other"};
    const DataType* type = mgr.get_function_type({mgr.get_fp_type(e, sig)}, mgr.get_bv_type(w));
    // The name carries all that tells two functions apart, as in
    // fp.to_sbv.unspecified.RTZ.8.24.32. FifthRoundingMode::original_of recognises these functions
    // by the prefix, so the two texts must change together.
    const std::string name = std::string("fp.to_sbv.unspecified.") + names[mode < 4 ? mode : 4] +
                             "." + std::to_string(e) + "." + std::to_string(sig) + "." +
                             std::to_string(w);
    return mgr.make_uninterpreted_function(mgr.make_symbol(name, type), {x});
}

const Term* make_fp_to_sbv_unspecified(TermManager& mgr, const Symbol* s, const Term* rm,
                                       const Term* x) {
    const unsigned mode = constant_mode(mgr, rm);
    if (mode < 4) {
        return make_fp_to_sbv_unspecified_of_mode(mgr, s, mode, x);
    }
    const Term* result = make_fp_to_sbv_unspecified_of_mode(mgr, s, 4, x);
    // Runs from 3 down to 0, so the test for mode 0 ends up outermost and the fifth mode's
    // function is what remains when no test holds.
    for (unsigned m = 4; m-- > 0;) {
        result = mgr.make_term_ite(mgr.make_equal(rm, mode_constant(mgr, m)),
                                   make_fp_to_sbv_unspecified_of_mode(mgr, s, m, x), result);
    }
    return result;
}

const Term* make_fp_to_sbv_in_range_ties_away(TermManager& mgr, const Term* t) {
    unsigned long e = 0;
    unsigned long sig = 0;
    unsigned long w = 0;
    mgr.is_fp_to_bv(t->get_symbol(), &e, &sig, &w);
    Bounds bounds(mgr, t->get_child(1), e, sig);
    return in_range(mgr, bounds, 4, w);
}

const Term* make_fp_to_sbv_in_range(TermManager& mgr, const Term* t) {
    unsigned long e = 0;
    unsigned long sig = 0;
    unsigned long w = 0;
    mgr.is_fp_to_bv(t->get_symbol(), &e, &sig, &w);
    const Term* rm = t->get_child(0);
    Bounds bounds(mgr, t->get_child(1), e, sig);
    const unsigned mode = constant_mode(mgr, rm);
    if (mode < 4) {
        return in_range(mgr, bounds, mode, w);
    }
    // Under a fifth mode the result is left unspecified.
    const Term* result = mgr.make_false();
    for (unsigned m = 0; m < 4; ++m) {
        result = mgr.make_or(result, mgr.make_and(mgr.make_equal(rm, mode_constant(mgr, m)),
                                                  in_range(mgr, bounds, m, w)));
    }
    return result;
}

const Term* FpToSbvDefinitions::operator()(const Term* formula) {
    std::vector<const Term*> stack{formula};
    std::vector<const Term*> args;
    while (!stack.empty()) {
        const Term* u = stack.back();
        // A subterm shared by several parents can be on the stack more than once; the later copies
        // end here.
        if (done_.find(u) != done_.end()) {
            stack.pop_back();
            continue;
        }
        bool pushed = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            if (done_.find(u->get_child(i)) == done_.end()) {
                stack.push_back(u->get_child(i));
                pushed = true;
            }
        }
        // u stays on the stack below its children and is looked at again once they are done.
        if (pushed) {
            continue;
        }
        stack.pop_back();
        args.clear();
        bool changed = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            args.push_back(done_.find(u->get_child(i))->second);
            changed = changed || args.back() != u->get_child(i);
        }
        // An unchanged term keeps its identity, so nothing is rebuilt above parts without a
        // conversion.
        const Term* v = changed ? mgr_.make_term(u->get_symbol(), args) : u;
        if (mgr_.get_tag(v->get_symbol()) == SymbolTag::FP_TO_BV) {
            // v itself stays in the then branch and is not visited again, so it isn't wrapped a
            // second time. Its arguments are already rewritten, which covers a conversion nested
            // in x.
            v = mgr_.make_term_ite(make_fp_to_sbv_in_range(mgr_, v), v,
                                   make_fp_to_sbv_unspecified(mgr_, v->get_symbol(),
                                                              v->get_child(0), v->get_child(1)));
        }
        done_[u] = v;
    }
    return done_.find(formula)->second;
}

} // namespace zent
