// The projections of the four rounded operations.
#include "zentrov/theory/fp/fpicp.h"

namespace zent {
namespace fp {

namespace {

// a is taken by value, so setting its mode leaves the caller's bound unchanged.
IEEEFloat apply(FpIcp::operation op, IEEEFloat a, const IEEEFloat& b, unsigned mode) {
    a.rm = mode;
    switch (op) {
    case FpIcp::OP_ADD:
        a += b;
        break;
    case FpIcp::OP_SUB:
        a -= b;
        break;
    case FpIcp::OP_MUL:
        a *= b;
        break;
    default:
        a /= b;
        break;
    }
    return a;
}

// NaN is ordered lowest, so a NaN loses here but wins in get_min.
IEEEFloat get_max(const IEEEFloat& a, const IEEEFloat& b) {
    return packed_lt(a, b) ? b : a;
}

bool single_inf(const FpValueInterval& iv) {
    return packed_eq(iv.lower(), iv.upper()) && iv.lower().is_inf();
}
bool single_finite(const FpValueInterval& iv) {
    return packed_eq(iv.lower(), iv.upper()) && !iv.lower().is_inf() && !iv.lower().is_nan();
}
// For an interval without NaN: [-1, 2] has bounds of different sign and must hold a zero, [-0, 3]
// starts at one, and [1, 2] has none.
bool touches_zero(const FpValueInterval& iv) {
    return iv.lower().get_sign() != iv.upper().get_sign() || iv.lower().is_zero() ||
           iv.upper().is_zero();
}
// Also true for [-0, +0], which is not a singleton, so the sign of the zero may still be open.
bool both_zero(const FpValueInterval& iv) {
    return iv.lower().is_zero() && iv.upper().is_zero();
}
// A non-NaN interval that holds a zero or an infinity.
bool may_be_zero(const FpValueInterval& iv) {
    IEEEFloat nz(iv.lower().get_format(), IEEEFloat::RNE);
    IEEEFloat pz = nz;
    nz.self_zero(true);
    // Tests whether the interval meets [-0, +0]. [+0, 5] and [-3, -0] do, [1, 2] does not.
    return packed_le(iv.lower(), pz) && packed_le(nz, iv.upper());
}
bool plus_inf(const IEEEFloat& v) {
    return v.is_inf() && !v.get_sign();
}
bool minus_inf(const IEEEFloat& v) {
    return v.is_inf() && v.get_sign();
}
bool may_be_inf(const FpValueInterval& iv) {
    // Infinities are the outermost non-NaN values, so an interval without NaN can hold one only as
    // its own bound on that side.
    return minus_inf(iv.lower()) || plus_inf(iv.upper());
}
lbool neg_sign(lbool s) {
    if (s == l_True)
        return l_False;
    if (s == l_False)
        return l_True;
    return l_Undef;
}
bool defined(lbool s) {
    return !s.is_undef();
}

} // namespace

IEEEFloat FpIcp::get_min(const IEEEFloat& a, const IEEEFloat& b) {
    return packed_lt(a, b) ? a : b;
}

lbool FpIcp::get_sign(const FpValueInterval& iv) {
    // As long as NaN is possible the signs of the bounds say nothing certain about the value.
    if (iv.get_nan() != l_False)
        return l_Undef;
    const bool lo = iv.lower().get_sign();
    const bool hi = iv.upper().get_sign();
    if (lo && hi)
        return l_True;
    if (!lo && !hi)
        return l_False;
    return l_Undef;
}

// Undoes rounding. A result r can only come from an exact value strictly between the neighbours of
// r, so r is moved one step outward before the opposite operation is applied. With three
// significant bits, a sum of at least 5 and y at most 1: 5 steps to 4, 4 - 1 = 3 is exact, and as
// 3 itself is excluded the lower bound of x becomes 3.5.
IEEEFloat FpIcp::theta_round(operation op, bool lower, const IEEEFloat& a, const IEEEFloat& b,
                             bool step_first) const {
    IEEEFloat s = step_first ? a : b;
    const IEEEFloat& o = step_first ? b : a;
    // A zero bound of a sum or difference against a non-zero operand gives an
    // exact result; a product or quotient may round to a zero, so it steps.
    const bool step = !(s.is_zero() && !o.is_zero() && (op == OP_ADD || op == OP_SUB));
    if (step) {
        // The two zeros are separate steps: going down, +0 becomes -0 first, and only -0 moves on
        // to a negative number. Going up mirrors this.
        if (lower) {
            if (s.is_zero() && !s.get_sign())
                s.self_zero(true);
            else
                s.next_representable(false);
        } else {
            if (s.is_zero() && s.get_sign())
                s.self_zero(false);
            else
                s.next_representable(true);
        }
    }
    // Computing in both directions shows whether the result is exact: if the two agree, the limit
    // is itself representable and has to be excluded by a step.
    IEEEFloat u = step_first ? apply(op, s, o, IEEEFloat::RTP) : apply(op, o, s, IEEEFloat::RTP);
    IEEEFloat d = step_first ? apply(op, s, o, IEEEFloat::RTN) : apply(op, o, s, IEEEFloat::RTN);
    if (packed_eq(u, d)) {
        // An exact zero is not stepped back: it stands for both zeros (see update).
        if (step && !u.is_zero() && !u.is_inf() && !u.is_nan()) {
            if (lower) {
                if (u.is_zero() && u.get_sign())
                    u.self_zero(false);
                else
                    u.next_representable(true);
            } else {
                if (u.is_zero() && !u.get_sign())
                    u.self_zero(true);
                else
                    u.next_representable(false);
            }
        }
        return u;
    }
    // When inexact, the limit lies between two neighbours, and the one on the inner side is
    // already the first value allowed, so no further step is needed.
    return lower ? u : d;
}

// Used where the arguments force a single special result. The value is built in the format of t
// and must lie in its interval; otherwise t is emptied, which propagate reports as a conflict.
const Term* FpIcp::check_set_special(const Term* t, specialval k) {
    IEEEFloat v(format_of(t), IEEEFloat::RNE);
    switch (k) {
    case SV_NAN:
        v.self_nan();
        break;
    case SV_PLUS_INF:
        v.self_inf(false);
        break;
    case SV_MINUS_INF:
        v.self_inf(true);
        break;
    case SV_PLUS_ZERO:
        break;
    default:
        v.self_zero(true);
        break;
    }
    const FpValueInterval& iv = domain(t);
    if (!packed_le(iv.lower(), v) || !packed_le(v, iv.upper())) {
        set_empty(t);
        return t;
    }
    // The value lies in the interval, so a singleton must already equal it. Returning null keeps
    // propagate from counting a change.
    if (iv.is_init() && iv.singleton())
        return nullptr;
    set_lower(t, v);
    set_upper(t, v);
    return t;
}

// With both arguments fixed and the rounding mode known, the operation is simply computed and
// compared with the result's interval. This is the last resort when bounds give nothing, and the
// way to refute a result that is NaN.
const Term* FpIcp::check_op_conflict(operation op, const Term* p, const ProjData& d, bool assign) {
    const FpValueInterval& x = domain(d.first_arg);
    const FpValueInterval& y = domain(d.second_arg);
    if (!x.singleton() || !y.singleton())
        return nullptr;
    const IEEEFloat::rounding_mode mode = get_rounding(d.rounding, true);
    // Different answers for the two bounds mean that the mode is unknown, so no single value can
    // be computed.
    if (mode != get_rounding(d.rounding, false))
        return nullptr;
    const IEEEFloat v = apply(op, x.lower(), y.lower(), mode);
    const FpValueInterval& r = domain(d.term);
    // The comparison covers NaN too: a computed NaN lies below the lower bound of a result that
    // excludes it.
    if (!packed_le(r.lower(), v) || !packed_le(v, r.upper())) {
        set_empty(p);
        return p;
    }
    if (!assign || r.singleton())
        return nullptr;
    set_lower(p, v);
    set_upper(p, v);
    return p;
}

// A NaN candidate means that no bound is known on that side. Candidates are used only where they
// tighten, and if they cross, the interval becomes empty and propagate sees the conflict. When
// neither side moves, the check on fixed arguments still runs, because loose bounds can hide a
// contradiction there.
const Term* FpIcp::update(operation op, const Term* t, const IEEEFloat& lower,
                          const IEEEFloat& upper, const ProjData& d, bool assign) {
    IEEEFloat L = lower;
    IEEEFloat U = upper;
    if (!assign) {
        // An argument bound that is a zero admits both zeros: the sign of a
        // zero result depends on the signs of the arguments and on the mode.
        if (L.is_zero())
            L.self_zero(true);
        if (U.is_zero())
            U.self_zero(false);
    }
    bool changed = false;
    // Raising a lower bound that is NaN also removes NaN from t.
    if (!L.is_nan() && packed_lt(domain(t).lower(), L)) {
        set_lower(t, L);
        changed = true;
    }
    if (!U.is_nan() && packed_lt(U, domain(t).upper())) {
        set_upper(t, U);
        return t;
    }
    if (changed)
        return t;
    return check_op_conflict(op, t, d, assign);
}

// Narrows the result from its arguments in three stages: NaN cases, then fixed special results
// such as infinities and zeros, then bounds computed from the ends of the argument intervals. The
// special cases go first, because computing on the ends alone would meet NaN there or miss values
// inside the intervals.
const Term* FpIcp::arith_direct(operation op, const ProjData& d) {
    const Term* r = d.term;
    // A result known to be NaN has no bounds to tighten; only fixed arguments can contradict it.
    if (domain(r).get_nan() == l_True)
        return check_op_conflict(op, r, d, true);
    const FpValueInterval& x = domain(d.first_arg);
    const FpValueInterval& y = domain(d.second_arg);
    // One NaN argument makes the result NaN. If the result excludes NaN, set_nan empties it.
    if (x.get_nan() == l_True || y.get_nan() == l_True) {
        set_nan(r, true);
        return r;
    }
    // An argument that may or may not be NaN could make the result NaN or a number, so nothing is
    // certain.
    if (x.get_nan() != l_False || y.get_nan() != l_False)
        return nullptr;
    const lbool sx = get_sign(x);
    const lbool sy = get_sign(y);
    const bool xinf = single_inf(x);
    const bool yinf = single_inf(y);
    // These two have a meaning only when both signs are defined. Each use below tests that, or
    // follows from a fixed infinity or from an interval that does not touch zero.
    const specialval inf_s = sx == sy ? SV_PLUS_INF : SV_MINUS_INF;
    const specialval zero_s = sx == sy ? SV_PLUS_ZERO : SV_MINUS_ZERO;
    auto inf_of = [](lbool sign) { return sign == l_True ? SV_MINUS_INF : SV_PLUS_INF; };
    switch (op) {
    case OP_ADD:
    case OP_SUB: {
        // x - y is treated as x + (-y), so one set of rules serves both operations.
        const lbool sy2 = op == OP_ADD ? sy : neg_sign(sy);
        // Infinities of equal sign add up to that infinity, while opposite ones cancel to NaN.
        if (xinf && yinf)
            return check_set_special(r, sx == sy2 ? inf_of(sx) : SV_NAN);
        // +inf plus a fixed finite value, or plus anything of the same sign, stays +inf. If y has
        // an open sign, this rule does not apply and the bounds below are used.
        if (xinf && (single_finite(y) || sx == sy2))
            return check_set_special(r, inf_of(sx));
        if (yinf && (single_finite(x) || sx == sy2))
            return check_set_special(r, inf_of(sy2));
        break;
    }
    case OP_MUL: {
        bool go_d = false;
        if (xinf) {
            if (yinf)
                return check_set_special(r, inf_s);
            // Infinity times zero is NaN, so a y that merely touches zero, such as [+0, 5], can
            // give either NaN or infinity and is left to the bounds.
            if (touches_zero(y)) {
                if (both_zero(y))
                    return check_set_special(r, SV_NAN);
                go_d = true;
            } else {
                return check_set_special(r, inf_s);
            }
        } else if (yinf) {
            if (!touches_zero(x)) {
                if (defined(sx))
                    return check_set_special(r, inf_s);
            } else {
                if (both_zero(x))
                    return check_set_special(r, SV_NAN);
                go_d = true;
            }
        } else {
            go_d = true;
        }
        // Defined signs are needed because the sign of a zero product comes from both of them: 3
        // times -0 is -0.
        if (go_d && defined(sx) && defined(sy)) {
            if (single_finite(x) && both_zero(y))
                return check_set_special(r, zero_s);
            if (single_finite(y) && both_zero(x))
                return check_set_special(r, zero_s);
        }
        break;
    }
    default: {
        // Each rule applies only when the arguments cannot make NaN.
        if (xinf) {
            if (yinf)
                return check_set_special(r, SV_NAN);
            if (defined(sy) && !may_be_inf(y))
                return check_set_special(r, inf_s);
        } else if (yinf) {
            if (defined(sx) && !may_be_inf(x))
                return check_set_special(r, zero_s);
        }
        // Around a zero divisor the ends say nothing about the inside: for 1 / [-1, 1] they give
        // -1 and 1, yet 1 / 0.5 is 2. So no bounds are computed, and only a fixed zero divisor
        // leads to a special result.
        if (touches_zero(y)) {
            if (y.singleton()) {
                if (both_zero(x))
                    return check_set_special(r, SV_NAN);
                // A non-zero x over a fixed zero is an infinity, with the sign taken from both; x
                // may itself be infinite.
                if (defined(sx) && defined(sy) && !may_be_zero(x))
                    return check_set_special(r, inf_s);
            }
            return check_op_conflict(op, r, d, true);
        }
        if (x.singleton() && x.lower().is_zero() && defined(sx) && defined(sy))
            return check_set_special(r, zero_s);
        break;
    }
    }
    // These differ only when the mode is unknown; the result is then enclosed between rounding
    // down and rounding up.
    const unsigned lo_mode = get_rounding(d.rounding, true);
    const unsigned hi_mode = get_rounding(d.rounding, false);
    IEEEFloat nan(x.lower().get_format(), IEEEFloat::RNE);
    nan.self_nan();
    IEEEFloat L = nan;
    IEEEFloat U = nan;
    switch (op) {
    case OP_ADD:
        // A rounded sum never decreases when an operand grows, so the two lower ends give the
        // lower bound and the two upper ends the upper one.
        L = apply(op, x.lower(), y.lower(), lo_mode);
        U = apply(op, x.upper(), y.upper(), hi_mode);
        // The intervals allow +inf plus -inf, so the result may be NaN. NaN lies below every
        // number, so the lower bound must not be raised.
        if ((plus_inf(x.upper()) && minus_inf(y.lower())) ||
            (minus_inf(x.lower()) && plus_inf(y.upper())))
            L = nan;
        break;
    case OP_SUB: {
        // The difference falls as y grows, so each bound takes the opposite end of y.
        L = apply(op, x.lower(), y.upper(), lo_mode);
        U = apply(op, x.upper(), y.lower(), hi_mode);
        const bool both_plus = plus_inf(x.upper()) && plus_inf(y.upper());
        const bool both_minus = minus_inf(x.lower()) && minus_inf(y.lower());
        if (both_plus || both_minus)
            L = nan;
        break;
    }
    // With signs open, any end pairing can be the extreme one, so all four are computed. For [-2,
    // 3] times [-1, 4] they are 2, -8, -3 and 12, which gives [-8, 12]. A quotient gets here only
    // if y does not touch zero.
    default: {
        const IEEEFloat* xs[2] = {&x.lower(), &x.upper()};
        const IEEEFloat* ys[2] = {&y.lower(), &y.upper()};
        bool first = true;
        bool nan_corner = false;
        for (const IEEEFloat* a : xs)
            for (const IEEEFloat* b : ys) {
                const IEEEFloat lo = apply(op, *a, *b, lo_mode);
                const IEEEFloat hi = apply(op, *a, *b, hi_mode);
                nan_corner = nan_corner || hi.is_nan();
                // A NaN corner is the smallest value and therefore stays in L, which makes update
                // skip the lower bound.
                L = first ? lo : get_min(L, lo);
                if (first || (!hi.is_nan() && (U.is_nan() || packed_lt(U, hi))))
                    U = hi;
                first = false;
            }
        // 0 x inf inside the intervals is NaN, which no corner shows.
        if (op == OP_MUL &&
            ((may_be_zero(x) && may_be_inf(y)) || (may_be_inf(x) && may_be_zero(y))))
            L = nan;
        // A NaN corner (0 x inf, inf / inf) hides the results of the values
        // next to it, zeros of either sign and infinities among them.
        if (nan_corner)
            U = nan;
        break;
    }
    }
    return update(op, r, L, U, d, true);
}

const Term* FpIcp::proj_add_direct(const ProjData& d) {
    return arith_direct(OP_ADD, d);
}
const Term* FpIcp::proj_sub_direct(const ProjData& d) {
    return arith_direct(OP_SUB, d);
}
const Term* FpIcp::proj_mul_direct(const ProjData& d) {
    return arith_direct(OP_MUL, d);
}
const Term* FpIcp::proj_div_direct(const ProjData& d) {
    return arith_direct(OP_DIV, d);
}

namespace {

struct Candidates {
    IEEEFloat L;
    IEEEFloat U;
};

// Callers pass four limits without sorting them by the sign of the operands; taking the least and
// the greatest puts them in order, also where a negative operand swaps the ends.
Candidates least_greatest(const IEEEFloat (&v)[4]) {
    Candidates c{v[0], v[0]};
    for (const IEEEFloat& w : v) {
        c.L = FpIcp::get_min(c.L, w);
        c.U = get_max(c.U, w);
    }
    return c;
}

} // namespace

// Solves x + y = r for x as r - y: the lower bound takes the least r and the greatest y, the upper
// bound the reverse.
const Term* FpIcp::proj_add_inv1(const ProjData& d) {
    const Term* t = d.first_arg;
    const Term* o = d.second_arg;
    if (domain(t).get_nan() == l_True || domain(d.term).get_nan() == l_True ||
        domain(o).get_nan() == l_True)
        return check_op_conflict(OP_ADD, t, d, false);
    // x itself may still include NaN here. A sum that is not NaN has no NaN operand, so the raised
    // lower bound may drop it.
    if (domain(d.term).get_nan() != l_False || domain(o).get_nan() != l_False)
        return nullptr;
    const FpValueInterval& r = domain(d.term);
    const FpValueInterval& y = domain(o);
    const IEEEFloat L = theta_round(OP_SUB, true, r.lower(), y.upper(), true);
    const IEEEFloat U = theta_round(OP_SUB, false, r.upper(), y.lower(), true);
    return update(OP_ADD, t, L, U, d, false);
}

const Term* FpIcp::proj_add_inv2(const ProjData& d) {
    ProjData e = d;
    // Addition gives the same result with its operands exchanged, so both the bounds and the check
    // on fixed arguments stay valid on the swapped copy.
    std::swap(e.first_arg, e.second_arg);
    return proj_add_inv1(e);
}

const Term* FpIcp::proj_sub_inv1(const ProjData& d) {
    const Term* t = d.first_arg;
    if (domain(t).get_nan() == l_True || domain(d.term).get_nan() == l_True ||
        domain(d.second_arg).get_nan() == l_True)
        return check_op_conflict(OP_SUB, t, d, false);
    if (domain(d.term).get_nan() != l_False || domain(d.second_arg).get_nan() != l_False)
        return nullptr;
    const FpValueInterval& r = domain(d.term);
    const FpValueInterval& y = domain(d.second_arg);
    // x = r + y grows with both r and y, so lower goes with lower and upper with upper.
    const IEEEFloat L = theta_round(OP_ADD, true, r.lower(), y.lower(), true);
    const IEEEFloat U = theta_round(OP_ADD, false, r.upper(), y.upper(), true);
    return update(OP_SUB, t, L, U, d, false);
}

const Term* FpIcp::proj_sub_inv2(const ProjData& d) {
    const Term* t = d.second_arg;
    if (domain(t).get_nan() == l_True || domain(d.term).get_nan() == l_True ||
        domain(d.first_arg).get_nan() == l_True)
        return check_op_conflict(OP_SUB, t, d, false);
    if (domain(d.term).get_nan() != l_False || domain(d.first_arg).get_nan() != l_False)
        return nullptr;
    const FpValueInterval& r = domain(d.term);
    const FpValueInterval& x = domain(d.first_arg);
    // y = x - r falls as r grows, so the lower bound of y needs r.upper stepped up, hence lower is
    // false. The rounding then goes outward. With three significant bits, x = 8 and r = 5: 8 - 6 =
    // 2 steps down to 1.75 and 8 - 4 = 4 steps up to 5, so y lies in [1.75, 5].
    const IEEEFloat L = theta_round(OP_SUB, false, x.lower(), r.upper(), false);
    const IEEEFloat U = theta_round(OP_SUB, true, x.upper(), r.lower(), false);
    return update(OP_SUB, t, L, U, d, false);
}

const Term* FpIcp::proj_mul_inv1(const ProjData& d) {
    const Term* t = d.first_arg;
    const Term* o = d.second_arg;
    if (domain(t).get_nan() == l_True || domain(d.term).get_nan() == l_True ||
        domain(o).get_nan() == l_True)
        return check_op_conflict(OP_MUL, t, d, false);
    if (domain(d.term).get_nan() != l_False || domain(o).get_nan() != l_False)
        return nullptr;
    const FpValueInterval& r = domain(d.term);
    const FpValueInterval& y = domain(o);
    // x = r / y holds only for finite non-zero y (0 x inf is NaN, anything
    // finite times inf is inf).
    if (touches_zero(y) || may_be_inf(y))
        return check_op_conflict(OP_MUL, t, d, false);
    // r.lower is stepped down and r.upper up, each divided by both ends of y. With three
    // significant bits, r = 6 and y = 2: 5 / 2 = 2.5 steps up to 3 and 7 / 2 = 3.5 steps down to
    // 3, so x is 3. For y = -2 the ends swap and the result is the wider [-4, -2].
    const IEEEFloat v[4] = {theta_round(OP_DIV, true, r.lower(), y.lower(), true),
                            theta_round(OP_DIV, true, r.lower(), y.upper(), true),
                            theta_round(OP_DIV, false, r.upper(), y.lower(), true),
                            theta_round(OP_DIV, false, r.upper(), y.upper(), true)};
    const Candidates c = least_greatest(v);
    return update(OP_MUL, t, c.L, c.U, d, false);
}

const Term* FpIcp::proj_mul_inv2(const ProjData& d) {
    // A product does not depend on the order of its operands, so the swap keeps every step valid.
    ProjData e = d;
    std::swap(e.first_arg, e.second_arg);
    return proj_mul_inv1(e);
}

const Term* FpIcp::proj_div_inv1(const ProjData& d) {
    const Term* t = d.first_arg;
    if (domain(t).get_nan() == l_True || domain(d.term).get_nan() == l_True ||
        domain(d.second_arg).get_nan() == l_True)
        return check_op_conflict(OP_DIV, t, d, false);
    if (domain(d.term).get_nan() != l_False || domain(d.second_arg).get_nan() != l_False)
        return nullptr;
    const FpValueInterval& r = domain(d.term);
    const FpValueInterval& y = domain(d.second_arg);
    // x = r * y holds only for finite non-zero y (x / inf is a zero for every finite x).
    if (touches_zero(y) || may_be_inf(y))
        return check_op_conflict(OP_DIV, t, d, false);
    // The quotient's bounds are stepped outward before multiplying, since x / y was rounded: with
    // three significant bits, r = 3 and y = 2 give 2.5 * 2 = 5 and 3.5 * 2 = 7, which step inward
    // to 6 and 6.
    const IEEEFloat v[4] = {theta_round(OP_MUL, true, r.lower(), y.lower(), true),
                            theta_round(OP_MUL, true, r.lower(), y.upper(), true),
                            theta_round(OP_MUL, false, r.upper(), y.lower(), true),
                            theta_round(OP_MUL, false, r.upper(), y.upper(), true)};
    const Candidates c = least_greatest(v);
    return update(OP_DIV, t, c.L, c.U, d, false);
}

const Term* FpIcp::proj_div_inv2(const ProjData& d) {
    const Term* t = d.second_arg;
    if (domain(t).get_nan() == l_True || domain(d.term).get_nan() == l_True ||
        domain(d.first_arg).get_nan() == l_True)
        return check_op_conflict(OP_DIV, t, d, false);
    if (domain(d.term).get_nan() != l_False || domain(d.first_arg).get_nan() != l_False)
        return nullptr;
    const FpValueInterval& r = domain(d.term);
    const FpValueInterval& x = domain(d.first_arg);
    // y = x / r needs a finite x (inf / y is inf for every finite y).
    if (touches_zero(r) || may_be_inf(x))
        return check_op_conflict(OP_DIV, t, d, false);
    // Here r is the divisor, so step_first is false and the second operand is the one stepped. x
    // is a known argument, not a rounded result, and enters with its exact ends.
    const IEEEFloat v[4] = {theta_round(OP_DIV, true, x.lower(), r.lower(), false),
                            theta_round(OP_DIV, true, x.upper(), r.lower(), false),
                            theta_round(OP_DIV, false, x.lower(), r.upper(), false),
                            theta_round(OP_DIV, false, x.upper(), r.upper(), false)};
    const Candidates c = least_greatest(v);
    return update(OP_DIV, t, c.L, c.U, d, false);
}

} // namespace fp
} // namespace zent
