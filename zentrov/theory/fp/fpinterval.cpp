/*
 * Builds, prints and splits intervals of IEEE values. An interval starts at the full range, or at
 * one value for a numeral, and the last entry of each bound vector is the current bound. The split
 * functions work either on integer positions in the packed order or by floating-point averaging.
 * pick_mid_avg hands NaN arguments to pick_mid_packed, since NaN has a position but no average.
 */
#include "zentrov/theory/fp/fpinterval.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/bvnumber.h"

#include <ostream>
#include <sstream>

namespace zent {
namespace fp {

// Appends instead of resetting, so it has to run on an interval without steps. One flag stands for
// the first pair, so lowers and uppers together hold one entry more than infos.
void FpValueInterval::init(const IEEEFloat::format& f) {
    IEEEFloat nan(f, IEEEFloat::RNE);
    nan.self_nan();
    IEEEFloat inf(f, IEEEFloat::RNE);
    inf.self_inf(false);
    lowers.push_back(nan);
    uppers.push_back(inf);
    infos.push_back(INFO_UPPER);
}

void FpValueInterval::init(const TermManager& tm, const Term* t) {
    unsigned long e = 0;
    unsigned long s = 0;
    tm.is_fp_type(t->get_symbol()->get_output_type(), &e, &s);
    const IEEEFloat::format f(e, s);
    init(f);
    QNumber bits;
    if (tm.is_number(t->get_symbol(), &bits)) {
        lowers.back() = IEEEFloat::from_bits(bits, f);
        uppers.back() = lowers.back();
    }
}

bool FpValueInterval::singleton() const {
    // Bit patterns are compared, so [-0:+0] is not a singleton.
    return is_init() && packed_eq(lower(), upper());
}

lbool FpValueInterval::get_nan() const {
    if (!is_init())
        return l_Undef;
    if (is_empty())
        return l_False;
    // NaN is the least value of the packed order: as upper bound it leaves nothing else, as lower
    // bound alone it leaves the question open.
    if (upper().is_nan())
        return l_True;
    if (lower().is_nan())
        return l_Undef;
    return l_False;
}

std::string FpValueInterval::to_str() const {
    std::ostringstream out;
    out << *this;
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const FpValueInterval& iv) {
    // This text marks an interval without steps; one whose bounds have crossed is printed with
    // both bounds.
    if (!iv.is_init())
        return out << "[EMPTY]";
    return out << "[" << iv.lower().to_str() << ":" << iv.upper().to_str() << "]"
               << iv.infos.size();
}

std::string FpValueElement::to_str() const {
    std::ostringstream out;
    out << *this;
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const FpValueElement& e) {
    for (const auto& entry : e)
        out << entry.first->to_shallow_str() << "{" << entry.first->get_id()
            << "} := " << entry.second << "\n";
    return out;
}

namespace utils {

namespace {

QNumber sign_bit(const IEEEFloat::format& f) {
    return BVNumber::pow2(f.e + f.s);
}

// The position of a value in the packed order: +0 is 0, -0 is -1, each
// magnitude step away from zero one position further (NaN lies just below -inf).
QNumber packed_position(const IEEEFloat& v) {
    QNumber bits = v.get_bits();
    if (!v.get_sign())
        return bits;
    bits -= sign_bit(v.get_format());
    QNumber p(-1);
    p -= bits;
    return p;
}

IEEEFloat from_position(const QNumber& p, const IEEEFloat::format& f) {
    if (!(p < QNumber(0)))
        return IEEEFloat::from_bits(p, f);
    // Inverse of packed_position for negative values: -1 gives sign_bit - 1 + 1, the pattern of
    // -0.
    QNumber pattern = sign_bit(f);
    pattern -= 1;
    pattern -= p;
    return IEEEFloat::from_bits(pattern, f);
}

} // namespace

IEEEFloat pick_mid_packed(const IEEEFloat& a, const IEEEFloat& b) {
    const IEEEFloat::format& f = a.get_format();
    const QNumber pa = packed_position(a);
    const QNumber pb = packed_position(b);
    QNumber sum = pa;
    sum += pb;
    if (a.get_sign() != b.get_sign() && sum == QNumber(-1))
        return IEEEFloat(f, IEEEFloat::RNE); // -x against +x
    // The successor of +inf would leave the range of the order, so equal infinities return
    // themselves.
    if (pa == pb && a.is_inf() && !a.get_sign())
        return a;
    if (a.get_sign() == b.get_sign() && !(pb < pa)) {
        // From a, at least one step up: neighbours give b, equal values the successor.
        QNumber step = pb;
        // Positions 4 and 9 give the step floor(2.5) = 2 and the result 6.
        step -= pa;
        step /= QNumber(2);
        step = step.floor();
        if (step == QNumber(0))
            step = QNumber(1);
        step += pa;
        return from_position(step, f);
    }
    // Here the signs differ or b lies below a: positions 9 and 4 give floor(6.5) = 6.
    sum /= QNumber(2);
    return from_position(sum.floor(), f);
}

IEEEFloat pick_mid_avg(IEEEFloat a, IEEEFloat b) {
    if (a.is_nan() || b.is_nan())
        return pick_mid_packed(a, b);
    if (a < b)
        std::swap(a, b);
    const IEEEFloat::format f = a.get_format();
    if (a.is_inf() && b.is_inf())
        return IEEEFloat(f, IEEEFloat::RNE);
    // After the swap a lone infinity in a is +inf and one in b is -inf. Finite extremes replace
    // them, because an infinite operand would make the difference infinite.
    if (a.is_inf())
        a = IEEEFloat::max_value(f);
    a.rm = IEEEFloat::RTN;
    if (b.is_inf()) {
        b = IEEEFloat::max_value(f);
        b.self_neg();
    }
    // For 8 and 1 the three operations give 7, 3.5 and 4.5.
    a -= b;
    if (a.is_inf())
        return IEEEFloat(f, IEEEFloat::RNE);
    a /= IEEEFloat::from_number(QNumber(2), f, IEEEFloat::RNE);
    a += b;
    return a;
}

bool is_terminal(const TermManager& tm, const Term* t, bool exclude_interpreted) {
    const Symbol* s = t->get_symbol();
    if (t->get_arity() == 0)
        return !(exclude_interpreted && tm.is_interpreted(s));
    // These terms have children, yet count as variables: traversals stop here and do not look at
    // their arguments.
    switch (tm.get_tag(s)) {
    case SymbolTag::ITE:
    case SymbolTag::ARRAY_READ:
    case SymbolTag::FP_FROM_SBV:
    case SymbolTag::FP_FROM_UBV:
        return true;
    default:
        return tm.is_uninterpreted_function(s);
    }
}

} // namespace utils
} // namespace fp
} // namespace zent
