// Constant folding of the floating-point operators through IEEEFloat.
#include "zentrov/simplify/termsimplifications.h"

#include "zentrov/terms/fpconversions.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/ieeefloat.h"

#include <utility>

namespace zent {
namespace termsimpl {

namespace {

using format = IEEEFloat::format;

// For a floating-point term the number read here is its bit pattern taken as an unsigned integer,
// not the real value it stands for; float_of and numeral_of convert between the two. The same
// function also reads ordinary bit-vector numerals.
bool numeral(const TermManager* mgr, const Term* t, QNumber& value) {
    return mgr->is_number(t->get_symbol(), &value);
}

const Term* truth(TermManager* mgr, bool value) {
    return value ? mgr->make_true() : mgr->make_false();
}

// Translates a constant rounding mode. For another term, such as a variable, it returns false and
// leaves mode unset, so callers test the result before they use it.
bool rounding_mode(const TermManager* mgr, const Term* t, IEEEFloat::rounding_mode* mode) {
    const Symbol* s = t->get_symbol();
    if (mgr->is_fprounding_even(s)) {
        *mode = IEEEFloat::RNE;
    } else if (mgr->is_fprounding_zero(s)) {
        *mode = IEEEFloat::RTZ;
    } else if (mgr->is_fprounding_plus_inf(s)) {
        *mode = IEEEFloat::RTP;
    } else if (mgr->is_fprounding_minus_inf(s)) {
        *mode = IEEEFloat::RTN;
    } else {
        return false;
    }
    return true;
}

// Whether the (e + s + 1)-bit pattern encodes a NaN.
bool is_nan_pattern(const QNumber& bits, const format& f) {
    // The shift removes the fraction and the trim removes the sign, leaving the exponent field. A
    // NaN has that field at its maximum and a non-zero fraction. With e = 3 and s = 2, 0 111 01
    // (29) is a NaN, while 0 111 00 (28) is infinity.
    QNumber exponent = BVNumber::bit_right_shift(bits, f.s);
    BVNumber::trim(exponent, f.e);
    if (exponent != f.max_exponent()) {
        return false;
    }
    QNumber fraction = bits;
    BVNumber::trim(fraction, f.s);
    return sgn(fraction) != 0;
}

// The float of a pattern; every NaN pattern gives the one NaN.
IEEEFloat float_of(const QNumber& bits, const format& f) {
    // Sign and payload of a NaN are dropped here, so folds that start from different NaN patterns
    // work on the same float.
    if (is_nan_pattern(bits, f)) {
        IEEEFloat nan(f, IEEEFloat::RNE);
        nan.self_nan();
        return nan;
    }
    return IEEEFloat::from_bits(bits, f);
}

// The way back from float_of. The widths are taken from x itself, so after a change of format the
// numeral gets the new one.
const Term* numeral_of(TermManager* mgr, const IEEEFloat& x) {
    return mgr->make_fp_bits_number(x.get_bits(), x.get_format().e, x.get_format().s);
}

// Non-constant sums and products list the older operand first.
const Term* build_ordered(TermManager* mgr, const Symbol* s, Args& args, std::size_t first) {
    // first is the position of the first of the two operands: 1 when args[0] holds the rounding
    // mode, 0 for comparisons. The mode is never moved.
    if (args[first + 1]->get_id() < args[first]->get_id()) {
        std::swap(args[first], args[first + 1]);
    }
    return mgr->do_make_term(s, args);
}

enum class Arith { ADD, SUB, MUL, DIV };

// Common path of the four rounded operators. recognise is called for its outputs, the exponent and
// fraction widths of s, so it has to belong to the same operator as op. Folding needs a constant
// rounding mode as well as two numerals: under a variable mode even 1 + 1 stays a term.
const Term* fold_arith(TermManager* mgr, const Symbol* s, Args& args, Arith op,
                       bool (TermManager::*recognise)(const Symbol*, unsigned long*, unsigned long*)
                           const) {
    bool commutative = op == Arith::ADD || op == Arith::MUL;
    unsigned long e = 0;
    unsigned long m = 0;
    (mgr->*recognise)(s, &e, &m);
    IEEEFloat::rounding_mode mode;
    QNumber px;
    QNumber py;
    if (rounding_mode(mgr, args[0], &mode) && numeral(mgr, args[1], px) &&
        numeral(mgr, args[2], py)) {
        format f(e, m);
        IEEEFloat x = float_of(px, f);
        IEEEFloat y = float_of(py, f);
        // The compound operators take no mode argument, so it has to be stored in x, their left
        // operand, before the switch runs.
        x.rm = mode;
        switch (op) {
        case Arith::ADD:
            x += y;
            break;
        case Arith::SUB:
            x -= y;
            break;
        case Arith::MUL:
            x *= y;
            break;
        case Arith::DIV:
            x /= y;
            break;
        }
        return numeral_of(mgr, x);
    }
    // Swapping the operands is valid only for addition and multiplication; a - b and a / b keep
    // their order.
    return commutative ? build_ordered(mgr, s, args, 1) : mgr->do_make_term(s, args);
}

enum class Compare { EQ, LT, LE };

// Identical operands get no shortcut: in IEEE 754 a NaN is not equal to itself, so x == x cannot
// be folded to true for a variable x. The format is read from the operand's type because the
// result is Boolean.
const Term* fold_compare(TermManager* mgr, const Symbol* s, Args& args, Compare op) {
    QNumber px;
    QNumber py;
    if (numeral(mgr, args[0], px) && numeral(mgr, args[1], py)) {
        unsigned long e = 0;
        unsigned long m = 0;
        mgr->is_fp_type(args[0]->get_symbol()->get_output_type(), &e, &m);
        format f(e, m);
        IEEEFloat x = float_of(px, f);
        IEEEFloat y = float_of(py, f);
        switch (op) {
        case Compare::EQ:
            return truth(mgr, x == y);
        case Compare::LT:
            return truth(mgr, x < y);
        case Compare::LE:
            return truth(mgr, x <= y);
        }
    }
    // Equality is symmetric and may be reordered by id; for the other two comparisons a swap would
    // change the meaning.
    return op == Compare::EQ ? build_ordered(mgr, s, args, 0) : mgr->do_make_term(s, args);
}

enum class Class { NAN_, INF, ZERO, SUBNORMAL };

const Term* fold_class(TermManager* mgr, const Symbol* s, Args& args, Class test) {
    QNumber px;
    if (!numeral(mgr, args[0], px)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long e = 0;
    unsigned long m = 0;
    mgr->is_fp_type(args[0]->get_symbol()->get_output_type(), &e, &m);
    IEEEFloat x = float_of(px, format(e, m));
    switch (test) {
    case Class::NAN_:
        return truth(mgr, x.is_nan());
    case Class::INF:
        return truth(mgr, x.is_inf());
    case Class::ZERO:
        return truth(mgr, x.is_zero());
    case Class::SUBNORMAL:
        return truth(mgr, x.is_subnormal());
    }
    // Each Class value returns inside the switch, so this is reached only by a value outside the
    // enumeration and leaves the term unfolded.
    return mgr->do_make_term(s, args);
}

const Term* fold_from_bv(TermManager* mgr, const Symbol* s, Args& args, bool is_signed) {
    unsigned long w = 0;
    unsigned long e = 0;
    unsigned long m = 0;
    // Both recognisers deliver the source width and the target format; only the signed one goes
    // with the correction by 2^w below.
    if (is_signed) {
        mgr->is_fp_from_sbv(s, &w, &e, &m);
    } else {
        mgr->is_fp_from_ubv(s, &w, &e, &m);
    }
    IEEEFloat::rounding_mode mode;
    QNumber v;
    if (!rounding_mode(mgr, args[0], &mode) || !numeral(mgr, args[1], v)) {
        return mgr->do_make_term(s, args);
    }
    // The signed reading has to be restored before the conversion, which works on the integer: in
    // 4 bits 1101 is 13 - 16 = -3 when signed and 13 when unsigned.
    if (is_signed && BVNumber::test_bit(v, w - 1)) {
        v -= BVNumber::pow2(w);
    }
    return numeral_of(mgr, IEEEFloat::from_number(v, format(e, m), mode));
}

} // namespace

const Term* FpAddSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_arith(mgr, s, args, Arith::ADD, &TermManager::is_fp_add);
}

const Term* FpSubSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_arith(mgr, s, args, Arith::SUB, &TermManager::is_fp_sub);
}

const Term* FpMulSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_arith(mgr, s, args, Arith::MUL, &TermManager::is_fp_mul);
}

const Term* FpDivSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_arith(mgr, s, args, Arith::DIV, &TermManager::is_fp_div);
}

const Term* FpNegSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber px;
    if (!numeral(mgr, args[0], px)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long e = 0;
    unsigned long m = 0;
    mgr->is_fp_neg(s, &e, &m);
    IEEEFloat x = float_of(px, format(e, m));
    // Negation does not round, so this operator has no mode argument and its operand is args[0],
    // unlike the arithmetic ones.
    x.self_neg();
    return numeral_of(mgr, x);
}

const Term* FpCastSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    IEEEFloat::rounding_mode mode;
    QNumber px;
    if (!rounding_mode(mgr, args[0], &mode) || !numeral(mgr, args[1], px)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long e1 = 0;
    unsigned long m1 = 0;
    unsigned long e2 = 0;
    unsigned long m2 = 0;
    mgr->is_fp_cast(s, &e1, &m1, &e2, &m2);
    IEEEFloat x = float_of(px, format(e1, m1));
    // Changing the format is the step that may round, so the mode must be in place before
    // set_format. The source format is needed first, because the pattern can only be read with its
    // own widths.
    x.rm = mode;
    x.set_format(format(e2, m2));
    return numeral_of(mgr, x);
}

const Term* FpEqSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_compare(mgr, s, args, Compare::EQ);
}

const Term* FpLtSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_compare(mgr, s, args, Compare::LT);
}

const Term* FpLeSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_compare(mgr, s, args, Compare::LE);
}

const Term* FpToBvSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    IEEEFloat::rounding_mode mode;
    QNumber px;
    if (!rounding_mode(mgr, args[0], &mode) || !numeral(mgr, args[1], px)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long e = 0;
    unsigned long m = 0;
    unsigned long w = 0;
    mgr->is_fp_to_bv(s, &e, &m, &w);
    QNumber n;
    // The conversion has no result for some inputs. Then n must not be used, and the term is left
    // to make_fp_to_sbv_unspecified, which receives the operator and both arguments, instead of a
    // numeral being picked here.
    if (!fp_to_sbv_value(float_of(px, format(e, m)), mode, w, n)) {
        return make_fp_to_sbv_unspecified(*mgr, s, args[0], args[1]);
    }
    return mgr->make_bv_number(n, w);
}

const Term* FpFromSBvSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_from_bv(mgr, s, args, true);
}

const Term* FpFromUBvSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_from_bv(mgr, s, args, false);
}

const Term* FpAsIEEEBvSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber px;
    if (!numeral(mgr, args[0], px)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long e = 0;
    unsigned long m = 0;
    mgr->is_fp_as_ieeebv(s, &e, &m);
    // The numeral already is its bit pattern, so only the type changes. The width counts the sign
    // bit: e = 8 and m = 23 give 32.
    return mgr->make_bv_number(px, e + m + 1);
}

const Term* FpFromIEEEBvSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    QNumber v;
    if (!numeral(mgr, args[0], v)) {
        return mgr->do_make_term(s, args);
    }
    unsigned long e = 0;
    unsigned long m = 0;
    mgr->is_fp_from_ieeebv(s, &e, &m);
    // The numerals admit only the canonical NaN pattern.
    if (is_nan_pattern(v, format(e, m))) {
        // Many patterns end in this one NaN, so converting back through FpAsIEEEBvSimpl need not
        // return the bits that came in.
        return mgr->make_fp_nan(e, m);
    }
    // The remaining patterns are kept bit for bit, so +0 and -0 stay two different numerals.
    return mgr->make_fp_bits_number(v, e, m);
}

const Term* FpIsNaNSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_class(mgr, s, args, Class::NAN_);
}

const Term* FpIsInfSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_class(mgr, s, args, Class::INF);
}

const Term* FpIsZeroSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_class(mgr, s, args, Class::ZERO);
}

// IEEE 754 gives zeros and subnormals the same all-zero exponent field and tells them apart by the
// fraction, so this test and the zero test exclude each other.
const Term* FpIsSubnormalSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    return fold_class(mgr, s, args, Class::SUBNORMAL);
}

} // namespace termsimpl
} // namespace zent
