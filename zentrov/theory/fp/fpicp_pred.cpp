// The projections of comparisons, classification, negation and conversion.
#include "zentrov/theory/fp/fpicp.h"

#include "zentrov/terms/termmanager.h"

namespace zent {
namespace fp {

namespace {

IEEEFloat zero(const IEEEFloat::format& f, bool negative) {
    IEEEFloat v(f, IEEEFloat::RNE);
    v.self_zero(negative);
    return v;
}
// The packed order used by the bounds puts -0 just below +0, so the two zeros are distinct ends of
// an interval. The sign test is what tells them apart, since is_zero accepts both.
bool is_minus_zero(const IEEEFloat& v) {
    return v.is_zero() && v.get_sign();
}
bool is_plus_zero(const IEEEFloat& v) {
    return v.is_zero() && !v.get_sign();
}
// Steps v to its successor in the packed order. From -0 that is +0, which next_representable would
// step past, so the zero case is handled by hand; from +0 the step goes on to the smallest
// positive subnormal.
IEEEFloat up(IEEEFloat v) {
    if (is_minus_zero(v))
        v.self_zero(false);
    else
        v.next_representable(true);
    return v;
}
IEEEFloat down(IEEEFloat v) {
    if (is_plus_zero(v))
        v.self_zero(true);
    else
        v.next_representable(false);
    return v;
}
// Unlike up, this has no special case for -0. It serves the strict order, where -0 and +0 count as
// one value: from a lower bound of 0, a < b must move b past both zeros.
IEEEFloat next_up(IEEEFloat v) {
    v.next_representable(true);
    return v;
}
IEEEFloat next_down(IEEEFloat v) {
    v.next_representable(false);
    return v;
}
IEEEFloat negated(IEEEFloat v) {
    v.self_neg();
    return v;
}
IEEEFloat converted(IEEEFloat v, const IEEEFloat::format& f, unsigned mode) {
    // The mode has to be in place before set_format, because the change of format is the step that
    // rounds. v is a by-value copy, so the caller's number keeps its own mode and format.
    v.rm = mode;
    v.set_format(f);
    return v;
}

} // namespace

// --- order predicates --------------------------------------------------------

namespace {

// The bound that a <= b (a < b when strict) gives hi(a) from hi(b), and
// lo(b) from lo(a).
IEEEFloat upper_from(const IEEEFloat& hi_b, bool strict) {
    // For a < b with hi(b) = 3, a can reach at most the value just below 3 in the same format.
    if (strict)
        return next_down(hi_b);
    IEEEFloat c = hi_b;
    if (is_minus_zero(c))
        c.self_zero(false); // +0 <= -0 holds
    return c;
}
IEEEFloat lower_from(const IEEEFloat& lo_a, bool strict) {
    if (strict)
        return next_up(lo_a);
    IEEEFloat c = lo_a;
    // +0 <= -0 also holds in this direction, so a lower bound of +0 on a still lets b be -0.
    // Without the widening, the bound would cut off a valid b.
    if (is_plus_zero(c))
        c.self_zero(true);
    return c;
}

} // namespace

// The shared NaN rules of the order predicates: the narrowed term t against
// the other side o. Returns false when the body stops, with *result set.
bool FpIcp::order_nan_rules(const Term* t, const Term* o, bool allow, const Term** result) {
    *result = nullptr;
    // A comparison with NaN is false, so an asserted order cannot hold once o is certainly NaN,
    // and t loses its whole domain.
    if (domain(o).get_nan() == l_True) {
        set_empty(t);
        *result = t;
        return false;
    }
    const lbool n = domain(t).get_nan();
    // A t that is certainly NaN is left alone here. The projection onto the other argument sees
    // the same term as o and empties its own side there.
    if (n == l_True)
        return false;
    if (n == l_Undef) {
        // With allow false, an undecided NaN flag stops the projection with nothing changed,
        // instead of being cleared.
        if (!allow)
            return false;
        // The asserted order rules NaN out for t. The body still goes on to the bounds, and
        // *result already records t as changed in case no bound moves.
        set_nan(t, false);
        *result = t;
    }
    return true;
}

// Narrows a from above by b's largest value and returns a if its domain changed, else null. With b
// in [1, 4] and a in [0, 9], a <= b leaves [0, 4]; a's lower bound is untouched, since b says
// nothing about how small a may be.
const Term* FpIcp::order_upper(const ProjData& d, bool allow, bool strict) {
    const Term* a = d.first_arg;
    const Term* changed = nullptr;
    if (!order_nan_rules(a, d.second_arg, allow, &changed))
        return changed;
    const IEEEFloat c = upper_from(domain(d.second_arg).upper(), strict);
    // The bound is written just when it is strictly tighter. A projection that repeats a known
    // bound therefore reports no change, and a caller that loops until nothing changes can stop.
    if (packed_lt(c, domain(a).upper())) {
        set_upper(a, c);
        changed = a;
    }
    return changed;
}

// The mirror of order_upper: b cannot lie below a's smallest value. With a in [3, 9] and b in [0,
// 5], a <= b leaves b in [3, 5].
const Term* FpIcp::order_lower(const ProjData& d, bool allow, bool strict) {
    const Term* b = d.second_arg;
    const Term* changed = nullptr;
    if (!order_nan_rules(b, d.first_arg, allow, &changed))
        return changed;
    const IEEEFloat c = lower_from(domain(d.first_arg).lower(), strict);
    if (packed_lt(domain(b).lower(), c)) {
        set_lower(b, c);
        changed = b;
    }
    return changed;
}

// The do_ forms carry the allow flag so that the asserted predicates, which may clear the NaN
// flag, and the negated ones, which may not, share one body.
const Term* FpIcp::do_proj_le_arg1(const ProjData& d, bool allow) {
    return order_upper(d, allow, false);
}
const Term* FpIcp::do_proj_le_arg2(const ProjData& d, bool allow) {
    return order_lower(d, allow, false);
}
const Term* FpIcp::do_proj_lt_arg1(const ProjData& d, bool allow) {
    return order_upper(d, allow, true);
}
const Term* FpIcp::do_proj_lt_arg2(const ProjData& d, bool allow) {
    return order_lower(d, allow, true);
}

const Term* FpIcp::proj_le_arg1(const ProjData& d) {
    return do_proj_le_arg1(d, true);
}
const Term* FpIcp::proj_le_arg2(const ProjData& d) {
    return do_proj_le_arg2(d, true);
}
const Term* FpIcp::proj_lt_arg1(const ProjData& d) {
    return do_proj_lt_arg1(d, true);
}
const Term* FpIcp::proj_lt_arg2(const ProjData& d) {
    return do_proj_lt_arg2(d, true);
}

namespace {

// Works on a copy, so the caller's data keeps its order. Just the two arguments trade places; the
// term and the rounding stay as they were.
FpIcp::ProjData exchanged(const FpIcp::ProjData& d) {
    FpIcp::ProjData e = d;
    std::swap(e.first_arg, e.second_arg);
    return e;
}

} // namespace

// not (x < y) is y <= x and not (x <= y) is y < x once NaN is excluded.
bool FpIcp::both_not_nan(const ProjData& d) {
    // Both flags must be certainly false; undecided is not enough. not (x < y) also holds when
    // either side is NaN, and then it says nothing about the order of the two.
    return domain(d.first_arg).get_nan() == l_False && domain(d.second_arg).get_nan() == l_False;
}

// The arguments are exchanged, so x becomes the second argument of y <= x and the arg2 projection
// is the one that narrows it. With y in [3, 8], not (x < y) raises x's lower bound to 3.
const Term* FpIcp::proj_lt_neg_arg1(const ProjData& d) {
    return both_not_nan(d) ? do_proj_le_arg2(exchanged(d), false) : nullptr;
}
const Term* FpIcp::proj_lt_neg_arg2(const ProjData& d) {
    return both_not_nan(d) ? do_proj_le_arg1(exchanged(d), false) : nullptr;
}
const Term* FpIcp::proj_le_neg_arg1(const ProjData& d) {
    return both_not_nan(d) ? do_proj_lt_arg2(exchanged(d), false) : nullptr;
}
const Term* FpIcp::proj_le_neg_arg2(const ProjData& d) {
    return both_not_nan(d) ? do_proj_lt_arg1(exchanged(d), false) : nullptr;
}

// --- identity and IEEE equality ----------------------------------------------

const Term* FpIcp::proj_eq_arg1(const ProjData& d) {
    // This is identity, not IEEE equality: NaN equals NaN, and -0 differs from +0. That is why y's
    // bounds are copied below without widening at zero.
    const Term* x = d.first_arg;
    const Term* y = d.second_arg;
    const lbool xn = domain(x).get_nan();
    const lbool yn = domain(y).get_nan();
    if (xn == l_True) {
        if (yn == l_False) {
            set_empty(x);
            return x;
        }
        // If y's flag is undecided, x has nothing to learn; the arg2 projection then makes y NaN.
        return nullptr;
    }
    if (yn == l_True) {
        // A term that excludes NaN cannot equal a NaN.
        if (xn == l_False)
            set_empty(x);
        else
            set_nan(x, true);
        return x;
    }
    const Term* changed = nullptr;
    // The flag is cleared just when y certainly excludes NaN. If both are undecided, the bounds
    // below still intersect, as they limit the case in which x is a number.
    if (xn == l_Undef && yn == l_False) {
        set_nan(x, false);
        changed = x;
    }
    if (packed_lt(domain(x).lower(), domain(y).lower())) {
        set_lower(x, domain(y).lower());
        changed = x;
    }
    if (packed_lt(domain(y).upper(), domain(x).upper())) {
        set_upper(x, domain(y).upper());
        changed = x;
    }
    return changed;
}

const Term* FpIcp::proj_eq_arg2(const ProjData& d) {
    // Identity is symmetric, so narrowing y by x is the same projection with the arguments
    // exchanged.
    return proj_eq_arg1(exchanged(d));
}

const Term* FpIcp::proj_fpeq_arg1(const ProjData& d) {
    const Term* x = d.first_arg;
    const Term* y = d.second_arg;
    // Here NaN equals nothing, itself included, so a NaN on y's side leaves x no value, even if x
    // may be NaN as well.
    if (domain(y).get_nan() == l_True) {
        set_empty(x);
        return x;
    }
    const lbool xn = domain(x).get_nan();
    if (xn == l_True)
        return nullptr;
    const Term* changed = nullptr;
    if (xn == l_Undef) {
        set_nan(x, false);
        changed = x;
    }
    // -0 and +0 are equal under this predicate, so a bound at one zero has to admit the other. For
    // y in [+0, 3], x may be -0, and its lower bound becomes -0.
    IEEEFloat lo = domain(y).lower();
    if (is_plus_zero(lo))
        lo.self_zero(true);
    IEEEFloat hi = domain(y).upper();
    if (is_minus_zero(hi))
        hi.self_zero(false);
    if (packed_lt(domain(x).lower(), lo)) {
        set_lower(x, lo);
        changed = x;
    }
    if (packed_lt(hi, domain(x).upper())) {
        set_upper(x, hi);
        changed = x;
    }
    return changed;
}

const Term* FpIcp::proj_fpeq_arg2(const ProjData& d) {
    return proj_fpeq_arg1(exchanged(d));
}

namespace {

// Removes y's single value v from x's ends.
template <class Icp> const Term* remove_single(Icp& icp, const Term* x, const IEEEFloat& v) {
    // An interval can lose a value only at its ends. From [1, 4], removing 4 lowers the upper
    // bound to the value just below 4, while removing 2 changes nothing, as a hole cannot be
    // represented.
    const Term* changed = nullptr;
    if (packed_eq(icp.domain(x).lower(), v)) {
        // up and down treat the zeros as separate values, so removing +0 from the top of [-3, +0]
        // leaves -0 in the interval.
        icp.set_lower(x, up(v));
        changed = x;
    }
    if (packed_eq(icp.domain(x).upper(), v)) {
        icp.set_upper(x, down(v));
        changed = x;
    }
    return changed;
}

} // namespace

const Term* FpIcp::proj_eq_neg_arg1(const ProjData& d) {
    const Term* x = d.first_arg;
    const Term* y = d.second_arg;
    const lbool xn = domain(x).get_nan();
    const lbool yn = domain(y).get_nan();
    // Under identity two certain NaNs are equal, which contradicts the disequality. If x is NaN
    // and y is not certainly so, there is nothing to take from x.
    if (xn == l_True) {
        if (yn == l_True) {
            set_empty(x);
            return x;
        }
        return nullptr;
    }
    if (yn == l_True) {
        if (xn == l_Undef) {
            set_nan(x, false);
            return x;
        }
        return nullptr;
    }
    // Removal needs y to be one known number. While y may still be NaN, or has several values
    // left, any value of x can differ from some value of y.
    if (yn == l_Undef || !domain(y).singleton())
        return nullptr;
    // v is held by value, so that changing x's domain cannot change the number being removed, even
    // if both arguments are the same term.
    const IEEEFloat v = domain(y).lower();
    return remove_single(*this, x, v);
}

const Term* FpIcp::proj_eq_neg_arg2(const ProjData& d) {
    return proj_eq_neg_arg1(exchanged(d));
}

const Term* FpIcp::proj_fpeq_neg_arg1(const ProjData& d) {
    // NaN makes the negated equality true by itself, so nothing is removed until both sides
    // exclude it and y is down to one number.
    if (!both_not_nan(d) || !domain(d.second_arg).singleton())
        return nullptr;
    const IEEEFloat v = domain(d.second_arg).lower();
    return remove_single(*this, d.first_arg, v);
}

const Term* FpIcp::proj_fpeq_neg_arg2(const ProjData& d) {
    return proj_fpeq_neg_arg1(exchanged(d));
}

// --- classification ----------------------------------------------------------

const Term* FpIcp::proj_isnan(const ProjData& d) {
    const Term* x = d.first_arg;
    const lbool n = domain(x).get_nan();
    // Once NaN is excluded no number can satisfy the test, so x is emptied rather than having its
    // flag set.
    if (n == l_False) {
        set_empty(x);
        return x;
    }
    if (n == l_True)
        return nullptr;
    set_nan(x, true);
    return x;
}

const Term* FpIcp::proj_isnan_neg(const ProjData& d) {
    const Term* x = d.first_arg;
    const lbool n = domain(x).get_nan();
    if (n == l_True) {
        set_empty(x);
        return x;
    }
    if (n == l_False)
        return nullptr;
    set_nan(x, false);
    return x;
}

const Term* FpIcp::proj_isinf(const ProjData& d) {
    const Term* x = d.first_arg;
    const lbool n = domain(x).get_nan();
    if (n == l_True) {
        set_empty(x);
        return x;
    }
    const Term* changed = nullptr;
    if (n == l_Undef) {
        set_nan(x, false);
        changed = x;
    }
    const IEEEFloat::format f = format_of(x);
    IEEEFloat pinf(f, IEEEFloat::RNE);
    pinf.self_inf(false);
    const IEEEFloat minf = IEEEFloat::minus_inf(f);
    // The infinities are the two extremes of the order. If x cannot reach +inf, -inf is the one
    // candidate left, and the upper bound drops to it. The second test keeps a bound already at
    // -inf from being reported as changed again.
    if (packed_lt(domain(x).upper(), pinf) && !packed_eq(domain(x).upper(), minf)) {
        set_upper(x, minf);
        changed = x;
    }
    // The same from below: [1, +inf] cannot contain -inf, so the lower bound rises to +inf. An
    // interval from -inf to +inf keeps both ends, though the finite values between them cannot be
    // cut out.
    if (packed_lt(minf, domain(x).lower()) && !packed_eq(domain(x).lower(), pinf)) {
        set_lower(x, pinf);
        changed = x;
    }
    return changed;
}

const Term* FpIcp::proj_isinf_neg(const ProjData& d) {
    const Term* x = d.first_arg;
    if (domain(x).get_nan() != l_False)
        return nullptr;
    const IEEEFloat maxfin = IEEEFloat::max_value(format_of(x));
    const IEEEFloat minus_maxfin = negated(maxfin);
    const Term* changed = nullptr;
    // Pulls an infinite end in to the largest finite magnitude: [-inf, 5] becomes [-max, 5], with
    // max the format's largest finite value.
    if (packed_lt(domain(x).lower(), minus_maxfin)) {
        set_lower(x, minus_maxfin);
        changed = x;
    }
    if (packed_lt(maxfin, domain(x).upper())) {
        set_upper(x, maxfin);
        changed = x;
    }
    return changed;
}

const Term* FpIcp::proj_iszero(const ProjData& d) {
    const Term* x = d.first_arg;
    const lbool n = domain(x).get_nan();
    if (n == l_True) {
        set_empty(x);
        return x;
    }
    const Term* changed = nullptr;
    if (n == l_Undef) {
        set_nan(x, false);
        changed = x;
    }
    const IEEEFloat::format f = format_of(x);
    // Clips x to [-0, +0]. Both zeros satisfy the test, so the lower limit takes the negative one
    // and the upper limit the positive one.
    if (packed_lt(domain(x).lower(), zero(f, true))) {
        set_lower(x, zero(f, true));
        changed = x;
    }
    if (packed_lt(zero(f, false), domain(x).upper())) {
        set_upper(x, zero(f, false));
        changed = x;
    }
    return changed;
}

const Term* FpIcp::proj_iszero_neg(const ProjData& d) {
    const Term* x = d.first_arg;
    if (domain(x).get_nan() != l_False)
        return nullptr;
    // In the IEEE encoding, the bit pattern 1 is the smallest positive subnormal, the nearest
    // value above the zeros.
    const IEEEFloat minsub = IEEEFloat::from_bits(QNumber(1), format_of(x));
    const Term* changed = nullptr;
    // is_zero matches either sign, so both zeros are dropped in one step: [-0, 5] becomes [minsub,
    // 5] and [-3, +0] becomes [-3, -minsub]. A zero strictly inside, as in [-1, 1], stays.
    if (domain(x).lower().is_zero()) {
        set_lower(x, minsub);
        changed = x;
    }
    if (domain(x).upper().is_zero()) {
        set_upper(x, negated(minsub));
        changed = x;
    }
    return changed;
}

const Term* FpIcp::proj_issubnormal(const ProjData& d) {
    const Term* x = d.first_arg;
    const lbool n = domain(x).get_nan();
    if (n == l_True) {
        set_empty(x);
        return x;
    }
    const Term* changed = nullptr;
    if (n == l_Undef) {
        set_nan(x, false);
        changed = x;
    }
    const IEEEFloat::format f = format_of(x);
    const IEEEFloat maxsub = IEEEFloat::max_subnormal_value(f);
    const IEEEFloat minsub = IEEEFloat::from_bits(QNumber(1), f);
    // Subnormals lie in [-maxsub, -minsub] and [minsub, maxsub]. The clip gives the outer limits,
    // and the zero tests below then move an end off the gap between the two parts: [+0, 1] becomes
    // [+0, maxsub] and then [minsub, maxsub].
    if (packed_lt(domain(x).lower(), negated(maxsub))) {
        set_lower(x, negated(maxsub));
        changed = x;
    }
    if (packed_lt(maxsub, domain(x).upper())) {
        set_upper(x, maxsub);
        changed = x;
    }
    if (domain(x).lower().is_zero()) {
        set_lower(x, minsub);
        changed = x;
    }
    if (domain(x).upper().is_zero()) {
        set_upper(x, negated(minsub));
        changed = x;
    }
    return changed;
}

const Term* FpIcp::proj_issubnormal_neg(const ProjData& d) {
    const Term* x = d.first_arg;
    if (domain(x).get_nan() != l_False)
        return nullptr;
    const IEEEFloat::format f = format_of(x);
    const IEEEFloat maxsub = IEEEFloat::max_subnormal_value(f);
    IEEEFloat minnormal = maxsub;
    // The smallest normal value directly follows the largest subnormal in the packed order, so one
    // step up gives it.
    minnormal.packed_next(true);
    const IEEEFloat pz = zero(f, false);
    const IEEEFloat nz = zero(f, true);
    const Term* changed = nullptr;
    const IEEEFloat lo = domain(x).lower();
    if (packed_lt(negated(maxsub), lo)) {
        // A lower bound among the positive subnormals jumps to the smallest normal value. One
        // between -maxsub and -0 jumps to -0, as the zeros are not subnormal and must stay. For
        // example, [-minsub, 1] becomes [-0, 1].
        if (packed_lt(pz, lo) && packed_lt(lo, minnormal)) {
            set_lower(x, minnormal);
            changed = x;
        } else if (packed_le(lo, pz) && packed_lt(lo, nz)) {
            set_lower(x, nz);
            changed = x;
        }
    }
    const IEEEFloat hi = domain(x).upper();
    if (packed_lt(hi, maxsub)) {
        // The mirror for the upper bound: a negative subnormal drops to the negative normal
        // nearest zero, and a positive one drops to +0, so [-1, minsub] becomes [-1, +0].
        if (packed_lt(hi, nz) && packed_lt(negated(minnormal), hi)) {
            set_upper(x, negated(minnormal));
            changed = x;
        } else if (!packed_lt(hi, nz) && packed_lt(pz, hi)) {
            set_upper(x, pz);
            changed = x;
        }
    }
    return changed;
}

// --- negation ----------------------------------------------------------------

const Term* FpIcp::check_neg_conflict(const Term* p, const ProjData& d, bool assign) {
    // When the argument has a single value, the result is known exactly: p is pinned to it if the
    // result's interval contains it and emptied if not. Null means that nothing changed.
    const FpValueInterval& x = domain(d.first_arg);
    if (!x.singleton())
        return nullptr;
    const IEEEFloat v = negated(x.lower());
    const FpValueInterval& r = domain(d.term);
    if (packed_le(r.lower(), v) && packed_le(v, r.upper())) {
        if (!assign || r.singleton())
            return nullptr;
        set_lower(p, v);
        set_upper(p, v);
        return p;
    }
    set_empty(p);
    return p;
}

const Term* FpIcp::proj_neg_direct(const ProjData& d) {
    const Term* r = d.term;
    const Term* x = d.first_arg;
    if (domain(r).get_nan() == l_True)
        return check_neg_conflict(r, d, true);
    if (domain(x).get_nan() == l_True) {
        set_nan(r, true);
        return r;
    }
    // Negation reverses the order, so the ends trade places: x in [2, 5] gives a = -5 from the
    // upper end and b = -2 from the lower end.
    const IEEEFloat a = negated(domain(x).upper());
    const IEEEFloat b = negated(domain(x).lower());
    bool changed = false;
    if (domain(x).get_nan() == l_False && !a.is_nan() && packed_lt(domain(r).lower(), a)) {
        set_lower(r, a);
        changed = true;
    }
    if (!b.is_nan() && packed_lt(b, domain(r).upper())) {
        set_upper(r, b);
        return r;
    }
    if (!changed)
        return check_neg_conflict(r, d, true);
    return r;
}

const Term* FpIcp::proj_neg_inv(const ProjData& d) {
    ProjData e = d;
    // Negation is its own inverse, so r = -x also reads x = -r. With the two terms swapped, the
    // direct projection narrows x.
    std::swap(e.term, e.first_arg);
    return proj_neg_direct(e);
}

// --- conversion --------------------------------------------------------------

const Term* FpIcp::check_cast_conflict(const Term* p, const ProjData& d, bool assign) {
    const FpValueInterval& x = domain(d.first_arg);
    if (!x.singleton())
        return nullptr;
    // These are the modes that proj_cast_direct uses for the lower and the upper bound. If they
    // differ, the rounding is not settled and one input may have several results, so no single
    // value can be tested.
    const IEEEFloat::rounding_mode mode = get_rounding(d.rounding, true);
    if (mode != get_rounding(d.rounding, false))
        return nullptr;
    // For example, 2049 converted to half precision under RNE is a tie between 2048 and 2050 and
    // gives 2048. A result interval of [2050, 3000] then excludes it, and p is emptied.
    const IEEEFloat v = converted(x.lower(), format_of(d.term), mode);
    const FpValueInterval& r = domain(d.term);
    if (packed_le(r.lower(), v) && packed_le(v, r.upper())) {
        // v is in the result's format. The inverse projection passes assign as false because its p
        // is the argument, which already has a single value and must not be overwritten by the
        // rounded one.
        if (!assign || r.singleton())
            return nullptr;
        set_lower(p, v);
        set_upper(p, v);
        return p;
    }
    set_empty(p);
    return p;
}

const Term* FpIcp::proj_cast_direct(const ProjData& d) {
    const Term* r = d.term;
    const Term* x = d.first_arg;
    if (domain(r).get_nan() == l_True)
        return check_cast_conflict(r, d, true);
    if (domain(x).get_nan() == l_True) {
        set_nan(r, true);
        return r;
    }
    const IEEEFloat::format f = format_of(r);
    // Rounding preserves order, so converting the ends bounds the converted values. If both modes
    // are RNE, x in [2049, 2051] converted to half precision gives [2048, 2052], as both ends are
    // ties that go to the even neighbour.
    const IEEEFloat L = converted(domain(x).lower(), f, get_rounding(d.rounding, true));
    const IEEEFloat U = converted(domain(x).upper(), f, get_rounding(d.rounding, false));
    bool changed = false;
    // A number converts to a number, possibly an infinity, so an x without NaN clears the flag on
    // r.
    if (domain(r).get_nan() == l_Undef && domain(x).get_nan() == l_False) {
        set_nan(r, false);
        changed = true;
    }
    if (!L.is_nan() && packed_lt(domain(r).lower(), L)) {
        set_lower(r, L);
        changed = true;
    }
    if (!U.is_nan() && packed_lt(U, domain(r).upper())) {
        set_upper(r, U);
        return r;
    }
    if (!changed)
        return check_cast_conflict(r, d, true);
    return r;
}

namespace {

// The least value of format f strictly above v in the packed order (v in
// another format); with up false, the greatest strictly below.
IEEEFloat strictly_beyond(const IEEEFloat& v, const IEEEFloat::format& f, bool up) {
    // Inside this function the parameter up hides the helper of the same name. If the two directed
    // roundings differ, v falls between neighbours of f and each is already strictly on its side;
    // if they agree, f holds v exactly and one packed step is needed.
    const IEEEFloat above = converted(v, f, IEEEFloat::RTP);
    const IEEEFloat below = converted(v, f, IEEEFloat::RTN);
    if (!packed_eq(above, below))
        return up ? above : below;
    IEEEFloat r = above;
    r.packed_next(up);
    return r;
}

} // namespace

const Term* FpIcp::proj_cast_inv(const ProjData& d) {
    const Term* r = d.term;
    const Term* x = d.first_arg;
    if (domain(x).get_nan() == l_True)
        return check_cast_conflict(x, d, false);
    // Only NaN converts to NaN, so a NaN result fixes the argument.
    if (domain(r).get_nan() == l_True) {
        set_nan(x, true);
        return x;
    }
    // x lies strictly between the packed neighbours of r's bounds, since a
    // value just outside [lo(r), hi(r)] may round into it.
    const IEEEFloat::format f = format_of(x);
    const IEEEFloat& lo = domain(r).lower();
    const IEEEFloat& hi = domain(r).upper();
    IEEEFloat L(f, IEEEFloat::RNE);
    IEEEFloat U(f, IEEEFloat::RNE);
    // A NaN end carries no bound. It is passed on as NaN, and the is_nan tests before the updates
    // skip it.
    if (lo.is_nan()) {
        L.self_nan();
    } else if (lo.is_inf() && lo.get_sign()) {
        L = IEEEFloat::minus_inf(f);
    } else {
        IEEEFloat below = lo;
        // Suppose r is half precision with lower bound 2050, and x is single. The predecessor is
        // 2048, which converts exactly and so misses r, but the next single above 2048 can round
        // up to 2050. That value is L. No rounding mode is consulted, so the bound holds for all
        // of them.
        below.packed_next(false);
        L = strictly_beyond(below, f, true);
    }
    if (hi.is_nan()) {
        U.self_nan();
    } else if (hi.is_inf() && !hi.get_sign()) {
        U.self_inf(false);
    } else {
        IEEEFloat above = hi;
        above.packed_next(true);
        U = strictly_beyond(above, f, false);
    }
    bool changed = false;
    if (domain(x).get_nan() == l_Undef && domain(r).get_nan() == l_False) {
        set_nan(x, false);
        changed = true;
    }
    if (!L.is_nan() && packed_lt(domain(x).lower(), L)) {
        set_lower(x, L);
        changed = true;
    }
    if (!U.is_nan() && packed_lt(U, domain(x).upper())) {
        set_upper(x, U);
        return x;
    }
    // Reached with both bounds and the flag unchanged. The neighbour bounds are loose, as they
    // ignore the mode, so a single-valued x can lie within them and still round outside r; this
    // last check catches that.
    if (!changed)
        return check_cast_conflict(x, d, false);
    return x;
}

} // namespace fp
} // namespace zent
