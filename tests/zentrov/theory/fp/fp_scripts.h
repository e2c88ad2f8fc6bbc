// Random floating-point scripts over small formats: expressions of the
// tests' own, printed as SMT-LIB 2 and evaluated with IEEEFloat as the
// oracle of models. Optionally mixed with bit-vectors (conversions both
// ways, in range) and an uninterpreted function over floats.
#ifndef TESTS_ZENTROV_THEORY_FP_FP_SCRIPTS_H
#define TESTS_ZENTROV_THEORY_FP_FP_SCRIPTS_H

#include "zentrov/utils/ieeefloat.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fpscripts {

using zent::IEEEFloat;
using zent::QNumber;

// (exponent width, significand width without the hidden bit).
struct Format {
    unsigned e;
    unsigned s;
    // Sign, exponent and fraction: 6 bits for e = 3 and s = 2. The sort of that format reads (_
    // FloatingPoint 3 3), because SMT-LIB counts the hidden bit in the significand.
    unsigned width() const { return e + s + 1; }
    IEEEFloat::format f() const { return IEEEFloat::format(e, s); }
    std::string sort() const {
        return "(_ FloatingPoint " + std::to_string(e) + " " + std::to_string(s + 1) + ")";
    }
};

// Most significant bit first. Bits of v above w are dropped, so callers may pass a shifted pattern
// without masking it: print hands over bits >> s to get the exponent although the sign is still
// above it.
inline std::string binary(std::uint64_t v, unsigned w) {
    std::string s;
    for (unsigned i = w; i-- > 0;) {
        s += ((v >> i) & 1) ? '1' : '0';
    }
    return s;
}

// The value of an IEEE pattern of a small format as a double (exact).
inline double to_double(std::uint64_t bits, const Format& f) {
    // In the format (3,2) the pattern 0 101 10, that is 22, has mant 2, exp 5 and bias 3, so v is
    // (2 | 4) * 2^(5 - 3 - 2) = 6.
    const std::uint64_t mant = bits & ((std::uint64_t(1) << f.s) - 1);
    const std::uint64_t exp = (bits >> f.s) & ((std::uint64_t(1) << f.e) - 1);
    const bool sign = (bits >> (f.e + f.s)) & 1;
    const int bias = (1 << (f.e - 1)) - 1;
    double v;
    if (exp == (std::uint64_t(1) << f.e) - 1) {
        v = mant ? NAN : INFINITY;
    } else if (exp == 0) {
        // No hidden bit is added, and the exponent is that of the smallest normal values. In the
        // format (3,2) the pattern 1 gives 2^(1 - 3 - 2) = 1/16. A zero also comes through here
        // and gets its sign in the return.
        v = std::ldexp(static_cast<double>(mant), 1 - bias - static_cast<int>(f.s));
    } else {
        v = std::ldexp(static_cast<double>(mant | (std::uint64_t(1) << f.s)),
                       static_cast<int>(exp) - bias - static_cast<int>(f.s));
    }
    return sign ? -v : v;
}

// Goes through the decimal text of the number; std::stoull throws if that doesn't fit 64 bits,
// which limits the formats these helpers can take.
inline std::uint64_t bits_of(const IEEEFloat& x) {
    return std::stoull(x.get_bits().to_str());
}

// A value: Boolean, float (bits and format), rounding mode (0..3) or
// bit-vector (value and width).
struct Value {
    // BOOL is the default, and eval's helper for truth values relies on it: it sets b and leaves
    // the kind alone.
    enum Kind { BOOL, FLOAT, RM, BV } kind = BOOL;
    bool b = false;
    std::uint64_t bits = 0;
    Format format{0, 0};
    unsigned width = 0;
    IEEEFloat fp() const {
        return IEEEFloat::from_bits(QNumber(static_cast<long>(bits)), format.f());
    }
    // Comparisons in eval go through this double, so they get the IEEE behaviour of NaN and of the
    // two zeros from the language. Where the sign of a zero matters, the bits are compared
    // instead.
    double d() const { return to_double(bits, format); }
    bool nan() const { return std::isnan(d()); }
};

inline Value float_value(const IEEEFloat& x, const Format& f) {
    Value v;
    v.kind = Value::FLOAT;
    v.format = f;
    v.bits = bits_of(x);
    return v;
}

using Model = std::map<std::string, Value>;

struct Expr;
using ExprP = std::shared_ptr<const Expr>;

// A node of an expression graph. Finished nodes are held by pointers to const, so one subterm can
// stand in several places, as the generator's pool and its lets make it do. print and eval walk
// such a node again at each place where it occurs.
struct Expr {
    enum Op {
        VAR,
        FCONST,
        RMCONST,
        BVCONST,
        BOOL_CONST,
        // Floats.
        ADD,
        SUB,
        MUL,
        DIV,
        NEG,
        ABS,
        MIN,
        MAX,
        CAST,
        FROM_SBV,
        FROM_UBV,
        FROM_IEEEBV,
        ITE,
        UF,
        // Bit-vectors.
        BVADD,
        BVOR,
        // A term bound to a name (args: the term, the body) and the name
        // used in the body (args: the bound term).
        LET,
        BOUND,
        // Atoms.
        FP_EQ,
        FP_LT,
        FP_LEQ,
        FP_GT,
        FP_GEQ,
        EQ,
        IS_NAN,
        IS_INF,
        IS_ZERO,
        IS_SUBNORMAL,
        IS_NORMAL,
        IS_NEG,
        TO_SBV_EQ,
        FIFTH_MODE,
        // Conversions: a decimal to a float, a float to a signed integer
        // (any argument: NaN, infinities and values out of range give the
        // value of a function of the mode and the argument).
        DECIMAL,
        TO_SBV,
        // Connectives.
        NOT,
        AND,
        OR,
        IMPLIES,
    } op;
    // A LET and its BOUND nodes hold the same name here, which ties the use to the binding in the
    // printed text.
    std::string name;    // VAR, UF; the text of a DECIMAL
    // Terms of bit-vector sort built by the generator fill in the width here too, also for sums:
    // print reads it from the last argument of TO_SBV_EQ.
    Value value;         // constants; the sort of a VAR; the width of TO_SBV
    QNumber number;      // DECIMAL
    Format format{0, 0}; // float results
    std::vector<ExprP> args;
};

// Mode 4 is the fifth, to nearest with ties away from zero, which no symbol
// of the solver names; models of peers may name it.
inline const char* rm_name(unsigned m) {
    // The index is the number of the mode throughout: 0 to 3 are also handed to IEEEFloat as they
    // stand, with 2 rounding up and 3 rounding down. An index above 4 would read past the table.
    static const char* const names[] = {"RNE", "RTZ", "RTP", "RTN", "RNA"};
    return names[m];
}

// With expand, the let-bound names replaced by their terms.
inline std::string print(const ExprP& x, bool expand = false) {
    const Expr& e = *x;
    auto args = [&](std::size_t from = 0) {
        std::string s;
        for (std::size_t i = from; i < e.args.size(); ++i) {
            s += " " + print(e.args[i], expand);
        }
        return s;
    };
    auto app = [&](const std::string& f) { return "(" + f + args() + ")"; };
    const std::string to_fp =
        "(_ to_fp " + std::to_string(e.format.e) + " " + std::to_string(e.format.s + 1) + ")";
    switch (e.op) {
    case Expr::VAR:
        return e.name;
    case Expr::FCONST: {
        const Format& f = e.value.format;
        // SMT-LIB has a single NaN, so the payload and the sign of the pattern aren't printed.
        if (e.value.nan()) {
            return "(_ NaN " + std::to_string(f.e) + " " + std::to_string(f.s + 1) + ")";
        }
        return "(fp #b" + binary(e.value.bits >> (f.e + f.s), 1) + " #b" +
               binary(e.value.bits >> f.s, f.e) + " #b" + binary(e.value.bits, f.s) + ")";
    }
    case Expr::RMCONST:
        return rm_name(static_cast<unsigned>(e.value.bits));
    case Expr::BVCONST:
        return "#b" + binary(e.value.bits, e.value.width);
    case Expr::BOOL_CONST:
        return e.value.b ? "true" : "false";
    case Expr::ADD:
        return app("fp.add");
    case Expr::SUB:
        return app("fp.sub");
    case Expr::MUL:
        return app("fp.mul");
    case Expr::DIV:
        return app("fp.div");
    case Expr::NEG:
        return app("fp.neg");
    case Expr::ABS:
        return app("fp.abs");
    case Expr::MIN:
        return app("fp.min");
    case Expr::MAX:
        return app("fp.max");
    case Expr::CAST:
    case Expr::FROM_SBV:
    case Expr::FROM_IEEEBV:
        return app(to_fp);
    case Expr::FROM_UBV:
        return app("(_ to_fp_unsigned " + std::to_string(e.format.e) + " " +
                   std::to_string(e.format.s + 1) + ")");
    case Expr::ITE:
        return app("ite");
    case Expr::UF:
        return app(e.name);
    case Expr::BVADD:
        return app("bvadd");
    case Expr::BVOR:
        return app("bvor");
    case Expr::LET:
        // The binding is dropped, and each BOUND below prints its whole term. Such text needs no
        // enclosing let, which makes it usable as the key of a term in a model.
        if (expand) {
            return print(e.args[1], true);
        }
        return "(let ((" + e.name + " " + print(e.args[0]) + ")) " + print(e.args[1]) + ")";
    case Expr::BOUND:
        return expand ? print(e.args[0], true) : e.name;
    case Expr::FP_EQ:
        return app("fp.eq");
    case Expr::FP_LT:
        return app("fp.lt");
    case Expr::FP_LEQ:
        return app("fp.leq");
    case Expr::FP_GT:
        return app("fp.gt");
    case Expr::FP_GEQ:
        return app("fp.geq");
    case Expr::EQ:
        return app("=");
    case Expr::IS_NAN:
        return app("fp.isNaN");
    case Expr::IS_INF:
        return app("fp.isInfinite");
    case Expr::IS_ZERO:
        return app("fp.isZero");
    case Expr::IS_SUBNORMAL:
        return app("fp.isSubnormal");
    case Expr::IS_NORMAL:
        return app("fp.isNormal");
    case Expr::IS_NEG:
        return app("fp.isSignMinus");
    // The guard keeps the conversion to arguments whose result fits the word; outside it the atom
    // holds whatever the solver chooses for fp.to_sbv. The width comes from the fifth argument's
    // value, so that argument must have it filled in.
    case Expr::TO_SBV_EQ:
        // args: low, high, rm, x, b: low <= x <= high implies to_sbv(rm, x) = b.
        return "(=> (and (fp.leq " + print(e.args[0], expand) + " " + print(e.args[3], expand) + ") (fp.leq " +
               print(e.args[3], expand) + " " + print(e.args[1], expand) + ")) (= ((_ fp.to_sbv " +
               std::to_string(e.args[4]->value.width) + ") " + print(e.args[2], expand) + " " +
               print(e.args[3], expand) + ") " + print(e.args[4], expand) + "))";
    case Expr::FIFTH_MODE:
        // The four names denote different modes, so the atom says just that the argument is none
        // of them, which leaves mode 4.
        return "(distinct " + print(e.args[0], expand) + " RNE RTZ RTP RTN)";
    case Expr::DECIMAL:
        return "(" + to_fp + " " + print(e.args[0], expand) + " " + e.name + ")";
    case Expr::TO_SBV:
        return "((_ fp.to_sbv " + std::to_string(e.value.width) + ") " + print(e.args[0], expand) + " " +
               print(e.args[1], expand) + ")";
    case Expr::NOT:
        return app("not");
    case Expr::AND:
        return app("and");
    case Expr::OR:
        return app("or");
    case Expr::IMPLIES:
        return app("=>");
    }
    return "?";
}

// The exact value q rounded into format f under mode rm, with mode 4
// rounding to nearest with ties away from zero: the neighbours below and
// above q, then the nearer one, or the one away from zero at a tie. For
// RNA an exact zero is rounded as to nearest even.
inline IEEEFloat round_rational(const QNumber& q, const Format& f, unsigned rm) {
    if (rm < 4) {
        return IEEEFloat::from_number(q, f.f(), static_cast<IEEEFloat::rounding_mode>(rm));
    }
    const IEEEFloat down = IEEEFloat::from_number(q, f.f(), IEEEFloat::RTN);
    const IEEEFloat up = IEEEFloat::from_number(q, f.f(), IEEEFloat::RTP);
    // Equal neighbours mean that q is a value of the format and nothing is rounded. Zero is tested
    // separately, as its two directed roundings may differ in the sign alone.
    if (bits_of(down) == bits_of(up) || q == 0) {
        return IEEEFloat::from_number(q, f.f(), IEEEFloat::RNE);
    }
    // Past the largest value the next one up is one unit beyond it.
    auto value = [&](const IEEEFloat& x) {
        if (!x.is_inf()) {
            return x.to_number();
        }
        // An infinity has no number to average, so it stands for 2^(2^(e-1)). In the format (3,2)
        // the largest value is 14 and top is 2^4 = 16, so mid is 15: 14.5 goes to 14, while 15 and
        // above go to infinity.
        QNumber top(1);
        for (unsigned i = 0; i < (1u << (f.e - 1)); ++i) {
            top = top * QNumber(2);
        }
        return x.get_sign() ? QNumber(0) - top : top;
    };
    // In the format (3,2), 4.5 lies between 4 and 5 and mid is 4.5 itself. Neither comparison
    // holds, so the tie rule below picks 5, where rounding to nearest even gives 4.
    const QNumber mid = (value(down) + value(up)) / QNumber(2);
    if (q < mid) {
        return down;
    }
    if (mid < q) {
        return up;
    }
    // Away from zero means the lower neighbour for a negative q and the upper one for a positive
    // q.
    return q < 0 ? down : up;
}

// An arithmetic result, a cast or a conversion from an integer under rm
// (0 to 4); exact only holds when the operands are finite.
inline IEEEFloat rounded_result(const IEEEFloat& at_rne, const IEEEFloat& at_rtn,
                                const IEEEFloat& at_rtp, bool finite, const QNumber& exact,
                                const Format& f) {
    // If rounding down and rounding up agree, nothing was rounded and the result is the same in
    // each mode. Taking it from the float also keeps the sign of a zero, which the rational exact
    // can't carry. Without finite operands exact is a mere placeholder and must not be read.
    if (bits_of(at_rtn) == bits_of(at_rtp) || at_rne.is_nan() || !finite) {
        return at_rne;
    }
    return round_rational(exact, f, 4);
}

// Rounds a double holding a value of a small format to an integer; mode 4
// rounds to nearest with ties away from zero.
inline double round_integral(double v, unsigned rm) {
    switch (rm) {
    case 4:
        // The negative side is mirrored, since floor(v + 0.5) would move a tie towards positive
        // infinity: -2.5 becomes -floor(3.0) = -3, while 2.5 becomes 3.
        return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    case 1:
        return std::trunc(v);
    case 2:
        return std::ceil(v);
    case 3:
        return std::floor(v);
    default: {
        // diff is never negative, as floor rounds down for negative values too. For 2.5 the floor
        // 2 is even and stays; for -2.5 the floor is -3, fmod gives -1, and the result is -2.
        const double f = std::floor(v);
        const double diff = v - f;
        if (diff < 0.5)
            return f;
        if (diff > 0.5)
            return f + 1;
        return std::fmod(f, 2.0) == 0 ? f : f + 1;
    }
    }
}

// Two's complement: with w = 4 the word 13 has its top bit set and gives 13 - 16 = -3. The shifts
// need w between 1 and 63.
inline std::int64_t signed_of(std::uint64_t v, unsigned w) {
    return (v >> (w - 1)) & 1 ? static_cast<std::int64_t>(v) - (std::int64_t(1) << w)
                              : static_cast<std::int64_t>(v);
}

// The value of x under the model; ok becomes false where the oracle can't
// tell (an uninterpreted function).
inline Value eval(const ExprP& x, const Model& m, bool& ok) {
    // Nothing here sets ok to true, so the caller must do that before the first call. Once it's
    // false, the returned value is a filler that says nothing about the formula.
    const Expr& e = *x;
    // Arguments are evaluated on demand. A branch that isn't needed is never visited, so a value
    // missing there doesn't clear ok.
    auto arg = [&](std::size_t i) { return eval(e.args[i], m, ok); };
    auto boolean = [](bool b) {
        Value v;
        v.b = b;
        return v;
    };
    auto arith = [&](char op) {
        const unsigned rm = static_cast<unsigned>(arg(0).bits);
        const IEEEFloat a = arg(1).fp();
        const IEEEFloat b = arg(2).fp();
        // The rounding mode travels in the left operand, so it's set on a fresh copy before the
        // operation. The copy lets the same operands be computed again under other modes.
        auto under = [&](unsigned mode) {
            IEEEFloat x = a;
            x.rm = mode;
            switch (op) {
            case '+':
                x += b;
                break;
            case '-':
                x -= b;
                break;
            case '*':
                x *= b;
                break;
            default:
                x /= b;
            }
            return x;
        };
        if (rm < 4) {
            return float_value(under(rm), e.format);
        }
        // The cases in which the exact result is a rational number. Division by zero is left out,
        // because the exact quotient below would have no value; such results come from the float
        // operation itself.
        const bool finite =
            !a.is_nan() && !a.is_inf() && !b.is_nan() && !b.is_inf() && !(op == '/' && b.is_zero());
        QNumber exact;
        if (finite) {
            const QNumber x = a.to_number();
            const QNumber y = b.to_number();
            exact = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y;
        }
        // IEEEFloat is asked for modes 0 to 3 here, and the fifth is derived: to nearest even,
        // down and up in the order that rounded_result expects, then a rounding of the exact value
        // if down and up differ.
        return float_value(rounded_result(under(0), under(3), under(2), finite, exact, e.format),
                           e.format);
    };
    // A value the oracle can't compute, as the solver's model gives it.
    auto opaque = [&](const Value& fallback) {
        // The key is the term's text with the lets expanded, so the model must hold the values of
        // function applications and of out-of-range conversions under exactly that text. A change
        // to print changes these keys as well.
        auto found = m.find(print(x, true));
        if (found == m.end()) {
            ok = false;
            return fallback;
        }
        return found->second;
    };
    switch (e.op) {
    case Expr::VAR: {
        auto found = m.find(e.name);
        if (found == m.end()) {
            // The declared sort's empty value is returned so that evaluation can go on; the
            // cleared ok marks the result as void.
            ok = false;
            return e.value;
        }
        return found->second;
    }
    case Expr::FCONST:
    case Expr::RMCONST:
    case Expr::BVCONST:
    case Expr::BOOL_CONST:
        return e.value;
    case Expr::ADD:
        return arith('+');
    case Expr::SUB:
        return arith('-');
    case Expr::MUL:
        return arith('*');
    case Expr::DIV:
        return arith('/');
    case Expr::NEG: {
        IEEEFloat a = arg(0).fp();
        a.self_neg();
        return float_value(a, e.format);
    }
    case Expr::ABS: {
        IEEEFloat a = arg(0).fp();
        // A NaN is passed through without asking for its sign.
        if (!a.is_nan() && a.get_sign()) {
            a.self_neg();
        }
        return float_value(a, e.format);
    }
    case Expr::MIN:
    case Expr::MAX: {
        const Value a = arg(0);
        const Value b = arg(1);
        // A single NaN operand yields the other operand; with two of them b is returned, which is
        // a NaN as well.
        if (a.nan())
            return b;
        if (b.nan())
            return a;
        // Equal operands give b. For two zeros of different sign that choice would show in the
        // bits, which is why the generator never makes the second operand a zero.
        const bool a_first = e.op == Expr::MIN ? a.d() < b.d() : a.d() > b.d();
        return a_first ? a : b;
    }
    case Expr::CAST: {
        const unsigned rm = static_cast<unsigned>(arg(0).bits);
        const IEEEFloat source = arg(1).fp();
        auto under = [&](unsigned mode) {
            IEEEFloat a = source;
            // The mode has to be in place before the format changes, because the change of format
            // is the step that rounds.
            a.rm = mode;
            a.set_format(e.format.f());
            return a;
        };
        if (rm < 4) {
            return float_value(under(rm), e.format);
        }
        // Infinities and NaN have no number; the zero passed in their place isn't read, since
        // rounded_result returns early for them.
        const bool finite = !source.is_nan() && !source.is_inf();
        return float_value(rounded_result(under(0), under(3), under(2), finite,
                                          finite ? source.to_number() : QNumber(0), e.format),
                           e.format);
    }
    case Expr::FROM_SBV:
    case Expr::FROM_UBV: {
        const Value r = arg(0);
        const Value b = arg(1);
        // The same word stands for different integers: with 4 bits, 1101 is -3 when signed and 13
        // when unsigned. Either way the integer is exact before the one rounding into the float
        // format.
        const long n = e.op == Expr::FROM_SBV ? static_cast<long>(signed_of(b.bits, b.width))
                                              : static_cast<long>(b.bits);
        return float_value(round_rational(QNumber(n), e.format, static_cast<unsigned>(r.bits)),
                           e.format);
    }
    case Expr::DECIMAL:
        // The rational is rounded directly, with no double in between that could round a first
        // time.
        return float_value(round_rational(e.number, e.format, static_cast<unsigned>(arg(0).bits)),
                           e.format);
    case Expr::TO_SBV: {
        const unsigned rm = static_cast<unsigned>(arg(0).bits);
        const double d = arg(1).d();
        Value out;
        out.kind = Value::BV;
        out.width = e.value.width;
        if (!std::isnan(d) && !std::isinf(d)) {
            // Rounding comes before the range check, as it can move a value across the limit. For
            // 4 bits the limit is 8: 7.5 under mode 1 gives 7 and fits, under mode 2 it gives 8
            // and doesn't.
            const double r = round_integral(d, rm);
            const double limit = std::ldexp(1.0, static_cast<int>(out.width) - 1);
            if (-limit <= r && r < limit) {
                // The detour over a signed integer gives two's complement: -3 in 4 bits becomes
                // 13.
                out.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(r)) &
                           ((std::uint64_t(1) << out.width) - 1);
                return out;
            }
        }
        // NaN, infinities and results out of range have no value fixed by the standard, so the
        // model's own choice is looked up.
        return opaque(out);
    }
    case Expr::FIFTH_MODE:
        return boolean(arg(0).bits == 4);
    case Expr::FROM_IEEEBV: {
        const Value b = arg(0);
        IEEEFloat v(e.format.f(), IEEEFloat::RNE);
        // Patterns that from_bits refuses are taken as the NaN. That loses nothing, as comparisons
        // and printing treat NaN as one value whatever its bits.
        try {
            v = IEEEFloat::from_bits(QNumber(static_cast<long>(b.bits)), e.format.f());
        } catch (const IEEEFloat::error&) {
            v.self_nan();
        }
        return float_value(v, e.format);
    }
    case Expr::ITE:
        // Just the chosen branch is evaluated, so an unknown value in the other one does no harm.
        return arg(0).b ? arg(1) : arg(2);
    case Expr::UF:
        // The argument serves as the fallback because the function maps the main format to itself,
        // so the filler has the right sort.
        return opaque(arg(0));
    case Expr::BVADD: {
        Value v = arg(0);
        // Wraps around at the width of the first argument: in 4 bits 13 + 5 = 18 gives 2.
        v.bits = (v.bits + arg(1).bits) & ((std::uint64_t(1) << v.width) - 1);
        return v;
    }
    case Expr::BVOR: {
        Value v = arg(0);
        v.bits |= arg(1).bits;
        return v;
    }
    case Expr::LET:
        // No environment for names is needed, since each BOUND node in the body leads straight to
        // its term.
        return arg(1);
    case Expr::BOUND:
        return arg(0);
    case Expr::FP_EQ:
        // IEEE equality, through doubles: the two zeros are equal, and a NaN equals nothing, not
        // even itself. The EQ case below differs on both counts.
        return boolean(arg(0).d() == arg(1).d());
    case Expr::FP_LT:
        return boolean(arg(0).d() < arg(1).d());
    case Expr::FP_LEQ:
        return boolean(arg(0).d() <= arg(1).d());
    case Expr::FP_GT:
        return boolean(arg(0).d() > arg(1).d());
    case Expr::FP_GEQ:
        return boolean(arg(0).d() >= arg(1).d());
    case Expr::EQ: {
        const Value a = arg(0);
        const Value b = arg(1);
        // SMT-LIB's = is identity of values. The single NaN equals itself here, while the two
        // zeros have different bits and so differ in the comparison below.
        if (a.kind == Value::FLOAT && a.nan() && b.nan()) {
            return boolean(true); // one NaN, whatever the bits
        }
        return boolean(a.kind == Value::BOOL ? a.b == b.b : a.bits == b.bits);
    }
    case Expr::IS_NAN:
        return boolean(arg(0).nan());
    case Expr::IS_INF:
        return boolean(std::isinf(arg(0).d()));
    case Expr::IS_ZERO:
        return boolean(arg(0).d() == 0);
    case Expr::IS_SUBNORMAL:
        return boolean(arg(0).fp().is_subnormal());
    case Expr::IS_NORMAL: {
        const Value a = arg(0);
        const double d = a.d();
        return boolean(!std::isnan(d) && !std::isinf(d) && d != 0 && !a.fp().is_subnormal());
    }
    case Expr::IS_NEG: {
        const Value a = arg(0);
        // The sign is read from the pattern, so a negative zero counts as negative, which a
        // comparison with 0 would miss. A NaN has no sign for this predicate.
        return boolean(!a.nan() && ((a.bits >> (a.format.e + a.format.s)) & 1));
    }
    case Expr::TO_SBV_EQ: {
        const double lo = arg(0).d();
        const double hi = arg(1).d();
        const Value xv = arg(3);
        // Written as a negated conjunction so that a NaN lands here as well: its comparisons are
        // false, the premise of the printed implication fails, and the atom holds.
        if (!(lo <= xv.d() && xv.d() <= hi)) {
            return boolean(true);
        }
        const Value b = arg(4);
        const double r = round_integral(xv.d(), static_cast<unsigned>(arg(2).bits));
        // Integers compared as doubles: for 4 bits the word 1101 counts as -3 and matches x = -2.5
        // under mode 3, but not under mode 1, which gives -2.
        return boolean(static_cast<double>(signed_of(b.bits, b.width)) == r);
    }
    case Expr::NOT:
        return boolean(!arg(0).b);
    case Expr::AND:
        // The second operand is skipped when the first one decides, as in the two cases that
        // follow; ok then depends on the visited part alone.
        return boolean(arg(0).b && arg(1).b);
    case Expr::OR:
        return boolean(arg(0).b || arg(1).b);
    case Expr::IMPLIES:
        return boolean(!arg(0).b || arg(1).b);
    }
    ok = false;
    return Value();
}

struct Declaration {
    std::string name;
    // "fp", "rm", "bv", "bool" or "uf".
    std::string kind;
    Format format{0, 0};
    unsigned width = 0;
    std::string sort_text;
};

struct Command {
    // PUSH and POP move by one level. formula is set for ASSERT and null for the rest, which
    // text() relies on by printing it in that case alone.
    enum Kind { ASSERT, PUSH, POP, CHECK } kind;
    ExprP formula;
};

struct Script {
    Format format{0, 0};
    std::vector<Declaration> declarations;
    std::vector<Command> commands;

    // The commands are printed in order without a check that they balance; the generator sees to
    // it that no pop comes without its push.
    std::string text(const std::string& logic) const {
        std::string s = "(set-logic " + logic + ")\n";
        for (const Declaration& d : declarations) {
            // An uninterpreted function takes one argument of the script's main format; the other
            // kinds are constants with an empty argument list.
            s += "(declare-fun " + d.name +
                 (d.kind == "uf" ? " (" + format.sort() + ") " : " () ") + d.sort_text + ")\n";
        }
        for (const Command& c : commands) {
            switch (c.kind) {
            case Command::ASSERT:
                s += "(assert " + print(c.formula) + ")\n";
                break;
            case Command::PUSH:
                s += "(push 1)\n";
                break;
            case Command::POP:
                s += "(pop 1)\n";
                break;
            case Command::CHECK:
                s += "(check-sat)\n";
                break;
            }
        }
        return s;
    }
};

// Scripts over one main format f, a second format for casts, rounding-mode
// constants and one rounding-mode variable; with mixed, bit-vector
// variables and the conversions; with uf, a function from f to f.
// What a generator may draw beyond the common operations. Draws for a
// feature happen only when it is on, so that the scripts of the others stay.
struct Features {
    bool mixed = false; // bit-vectors and the conversions
    bool uf = false;    // a function from floats to floats
    bool decimals = false;
    bool to_sbv = false; // conversions to an integer of any argument (with mixed)
    int rm_vars = 1;     // r0, and r1 with 2
    bool fifth = false;  // assertions that a mode is none of the four named ones
    // Words of NaN and infinity patterns reinterpreted as floats of both
    // formats (with mixed).
    bool nan_words = false;
    // 10 to 40 assertions of terms of depth 5 to 8, three scripts in five
    // incremental with up to three scopes, earlier terms used again and
    // terms bound by let.
    bool deep = false;
};

// Draws scripts from a seeded engine. Formulas and terms call each other with a falling depth, and
// each draw shifts all later ones, so an added, dropped or reordered draw changes the scripts of
// existing seeds. One object may produce several scripts in a row; the engine simply runs on.
class Generator {
public:
    Generator(unsigned seed, bool mixed, bool uf) : rng_(seed), mixed_(mixed), uf_(uf) {}
    Generator(unsigned seed, const Features& features)
        : rng_(seed), mixed_(features.mixed), uf_(features.uf), features_(features) {}

    Script script(const Format& f, const Format& other, int steps) {
        f_ = f;
        g_ = other;
        // One bit more than the exponent, so 4 bits with the range -8 to 7 for e = 3. The
        // conversions in both directions share this width.
        bv_width_ = f.e + 1;
        Script s;
        s.format = f;
        for (int i = 0; i < 3; ++i) {
            s.declarations.push_back({"x" + std::to_string(i), "fp", f, 0, f.sort()});
        }
        s.declarations.push_back({"r0", "rm", f, 0, "RoundingMode"});
        if (features_.rm_vars > 1) {
            s.declarations.push_back({"r1", "rm", f, 0, "RoundingMode"});
        }
        s.declarations.push_back({"p0", "bool", f, 0, "Bool"});
        if (mixed_) {
            const std::string bw = "(_ BitVec " + std::to_string(bv_width_) + ")";
            s.declarations.push_back({"b0", "bv", f, bv_width_, bw});
            s.declarations.push_back({"b1", "bv", f, bv_width_, bw});
            s.declarations.push_back(
                {"c0", "bv", f, f.width(), "(_ BitVec " + std::to_string(f.width()) + ")"});
            // c1 has the width of the second format, since its words are reinterpreted as floats
            // of that format.
            if (features_.nan_words) {
                s.declarations.push_back({"c1", "bv", other, other.width(),
                                          "(_ BitVec " + std::to_string(other.width()) + ")"});
            }
        }
        if (uf_) {
            s.declarations.push_back({"g", "uf", f, 0, f.sort()});
        }
        // var() takes sorts and widths from this copy, so it has to be made before the first
        // formula is drawn.
        decls_ = s.declarations;
        // Terms of an earlier script may have other formats or use variables that this one doesn't
        // declare.
        pool_.clear();
        if (features_.deep) {
            deep_commands(s);
            return s;
        }
        int depth = 0;
        for (int i = 0; i < steps; ++i) {
            const unsigned c = below(10);
            if (c < 5) {
                s.commands.push_back({Command::ASSERT, formula(2)});
            } else if (c < 6) {
                ++depth;
                s.commands.push_back({Command::PUSH, nullptr});
            } else if (c < 7 && depth > 0) {
                --depth;
                s.commands.push_back({Command::POP, nullptr});
            } else {
                s.commands.push_back({Command::CHECK, nullptr});
            }
        }
        s.commands.push_back({Command::CHECK, nullptr});
        return s;
    }

private:
    // Reduces one 32-bit draw; n must not be zero.
    unsigned below(unsigned n) { return rng_() % n; }

    void deep_commands(Script& s) {
        const int assertions = 10 + static_cast<int>(below(31));
        // A script that isn't incremental uses c = 0 without a draw, so it's a plain row of
        // assertions with one check at the end.
        const bool incremental = below(5) < 3;
        int asserted = 0;
        int scopes = 0;
        // Counts assertions, not commands, so pushes, pops and checks come on top of the 10 to 40.
        // Scopes still open at the end stay open for the last check.
        while (asserted < assertions) {
            const unsigned c = incremental ? below(10) : 0;
            if (c < 6) {
                ++asserted;
                const int depth = 5 + static_cast<int>(below(4));
                s.commands.push_back({Command::ASSERT, formula(depth)});
            } else if (c < 7 && scopes < 3) {
                ++scopes;
                s.commands.push_back({Command::PUSH, nullptr});
            } else if (c < 8 && scopes > 0) {
                --scopes;
                s.commands.push_back({Command::POP, nullptr});
            } else {
                s.commands.push_back({Command::CHECK, nullptr});
            }
        }
        s.commands.push_back({Command::CHECK, nullptr});
    }

    // A word of format f's width: the variable c, or a NaN or infinity
    // pattern, over c or constant.
    ExprP word(const Format& f, const std::string& c) {
        const unsigned w = f.width();
        // In the format (3,2) exponent is 28, sign 32 and fraction 3. A word or-ed with 28 has all
        // exponent bits set, so it's an infinity if its fraction is zero and a NaN otherwise,
        // whatever the variable holds.
        const std::uint64_t exponent = ((std::uint64_t(1) << f.e) - 1) << f.s;
        const std::uint64_t sign = std::uint64_t(1) << (w - 1);
        const std::uint64_t fraction = (std::uint64_t(1) << f.s) - 1;
        auto bv = [&](Expr::Op op, ExprP a, ExprP b) {
            auto e = std::make_shared<Expr>();
            e->op = op;
            e->args = {std::move(a), std::move(b)};
            e->value.kind = Value::BV;
            e->value.width = w;
            return ExprP(e);
        };
        switch (below(6)) {
        case 0:
            return var(c);
        case 1: {
            std::uint64_t mask = exponent;
            mask |= below(2) ? sign : 0;
            mask |= below(3) ? (rng_() & fraction) : 0;
            return bv(Expr::BVOR, var(c), bvconst(w, mask));
        }
        case 2: {
            std::uint64_t pattern = exponent;
            pattern |= below(2) ? sign : 0;
            pattern |= below(4) ? (rng_() & fraction) : 0;
            return bvconst(w, pattern);
        }
        case 3:
            // Adding a constant can carry into the exponent, so these words are of any class,
            // unlike the or-ed ones.
            return bv(Expr::BVADD, var(c), bvconst(w, rng_()));
        default:
            return bv(Expr::BVOR, var(c), bvconst(w, exponent));
        }
    }

    // Callers pass the arguments as a braced list, which C++ evaluates from left to right. That
    // keeps draws inside the list in a fixed order, which plain function arguments wouldn't.
    ExprP make(Expr::Op op, std::vector<ExprP> args, Format f = Format{0, 0}) {
        auto e = std::make_shared<Expr>();
        e->op = op;
        e->args = std::move(args);
        e->format = f;
        return e;
    }
    ExprP var(const std::string& name) {
        auto e = std::make_shared<Expr>();
        e->op = Expr::VAR;
        e->name = name;
        for (const Declaration& d : decls_) {
            if (d.name == name) {
                e->format = d.format;
                e->value.kind = d.kind == "fp"   ? Value::FLOAT
                                : d.kind == "rm" ? Value::RM
                                : d.kind == "bv" ? Value::BV
                                                 : Value::BOOL;
                e->value.format = d.format;
                e->value.width = d.width;
            }
        }
        return e;
    }
    ExprP fconst(const Format& f, bool allow_zero = true, bool allow_nan = true) {
        IEEEFloat v(f.f(), IEEEFloat::RNE);
        // Zero, infinity and NaN each get one draw in six, and half of the draws take a random
        // pattern. The loop repeats until the value is allowed, as a random pattern can also turn
        // out to be a zero or a NaN.
        for (;;) {
            switch (below(6)) {
            case 0:
                v.self_zero(below(2));
                break;
            case 1:
                v.self_inf(below(2));
                break;
            case 2:
                v.self_nan();
                break;
            default: {
                const std::uint64_t bits = rng_() & ((std::uint64_t(1) << f.width()) - 1);
                try {
                    v = IEEEFloat::from_bits(QNumber(static_cast<long>(bits)), f.f());
                } catch (const IEEEFloat::error&) {
                    v.self_nan();
                }
            }
            }
            if ((allow_zero || !v.is_zero()) && (allow_nan || !v.is_nan())) {
                break;
            }
        }
        auto e = std::make_shared<Expr>();
        e->op = Expr::FCONST;
        e->format = f;
        e->value = float_value(v, f);
        return e;
    }
    ExprP rm() {
        // One mode in four is a variable. Constants come from the four named modes, so the fifth
        // can enter a script just as the value of r0 or r1.
        if (below(4) == 0) {
            return var(features_.rm_vars > 1 && below(2) ? "r1" : "r0");
        }
        auto e = std::make_shared<Expr>();
        e->op = Expr::RMCONST;
        e->value.kind = Value::RM;
        e->value.bits = below(4);
        return e;
    }
    ExprP bvconst(unsigned w, std::uint64_t v) {
        auto e = std::make_shared<Expr>();
        e->op = Expr::BVCONST;
        e->value.kind = Value::BV;
        e->value.width = w;
        e->value.bits = v & ((std::uint64_t(1) << w) - 1);
        return e;
    }
    ExprP to_sbv(int depth) {
        auto e = std::make_shared<Expr>();
        e->op = Expr::TO_SBV;
        e->args = {rm(), term(depth)};
        e->value.kind = Value::BV;
        e->value.width = bv_width_;
        return e;
    }
    // A decimal near a value, a midpoint or a limit of the format, or of
    // any size, with up to six digits after the point, of either sign.
    ExprP decimal() {
        const IEEEFloat::format f = f_.f();
        QNumber q;
        switch (below(5)) {
        case 0: {
            IEEEFloat x = IEEEFloat::max_value(f);
            // Half the largest value, the value itself or one and a half times it: 7, 14 or 21 in
            // the format (3,2), the last of them beyond the range.
            q = x.to_number() * QNumber(static_cast<long>(below(3) + 1), 2);
            break;
        }
        case 1:
        case 2: {
            // A value or the midpoint of two neighbours, moved a millionth.
            const std::uint64_t inf = ((std::uint64_t(1) << f_.e) - 1) << f_.s;
            // p stays below the largest finite pattern, so p + 1 is finite too and both have a
            // number. In the format (3,2) inf is 28, p is at most 26, and p + 1 at most 27.
            const std::uint64_t p = rng_() % (inf - 1);
            const QNumber a = IEEEFloat::from_bits(QNumber(static_cast<long>(p)), f).to_number();
            const QNumber b =
                IEEEFloat::from_bits(QNumber(static_cast<long>(p + 1)), f).to_number();
            q = below(2) ? a : (a + b) / QNumber(2);
            // One of -1, 0 and 1, so a midpoint is hit exactly or missed by a hair on either side,
            // where a rounding through too few digits would go wrong.
            const long moved = static_cast<long>(below(3)) - 1;
            q = q + QNumber(moved, 1000000);
            break;
        }
        default:
            q = QNumber(static_cast<long>(rng_() % 100000000), 1000000);
        }
        if (below(2)) {
            q = QNumber(0) - q;
        }
        auto e = std::make_shared<Expr>();
        e->op = Expr::DECIMAL;
        e->format = f_;
        e->number = q;
        // eval uses the number and print the text, so both must denote the same rational.
        e->name = decimal_text(q);
        auto r = std::make_shared<Expr>();
        r->op = Expr::RMCONST;
        r->value.kind = Value::RM;
        r->value.bits = below(4);
        e->args = {r};
        return e;
    }
    // The text of a rational with a finite decimal expansion.
    static std::string decimal_text(const QNumber& q) {
        const bool negative = q < 0;
        QNumber a = negative ? QNumber(0) - q : q;
        std::string digits;
        int places = 0;
        // Ends because the rationals made by decimal() have denominators that divide a power of
        // ten: 1/16 becomes the integer 625 after four steps.
        while (!a.is_integer()) {
            a = a * QNumber(10);
            ++places;
        }
        digits = a.to_str();
        // Pads until a digit is left before the point. For -1/16, 625 with four places becomes
        // 00625 and the text (- 0.0625); SMT-LIB has no negative literals, hence the minus as an
        // application.
        while (static_cast<int>(digits.size()) <= places) {
            digits = "0" + digits;
        }
        std::string text = digits.substr(0, digits.size() - static_cast<std::size_t>(places)) +
                           "." + (places ? digits.substr(digits.size() - places) : "0");
        return negative ? "(- " + text + ")" : text;
    }

    ExprP bvterm() {
        if (features_.to_sbv && below(4) == 0) {
            // The depth is 1 whatever the caller had left, so a float inside an integer inside a
            // float can go deeper than the caller's depth.
            return to_sbv(1);
        }
        switch (below(4)) {
        case 0:
            return bvconst(bv_width_, rng_());
        case 1: {
            auto e = std::make_shared<Expr>();
            e->op = Expr::BVADD;
            // Either summand has bv_width_ bits, as SMT-LIB demands equal widths for bvadd.
            e->args = {var("b" + std::to_string(below(2))), bvconst(bv_width_, rng_())};
            e->value.kind = Value::BV;
            e->value.width = bv_width_;
            return e;
        }
        default:
            return var("b" + std::to_string(below(2)));
        }
    }

    ExprP term(int depth) {
        if (!features_.deep) {
            return new_term(depth);
        }
        if (depth > 0 && !pool_.empty() && below(6) == 0) {
            // Gives back the same node, so the script repeats the term word for word. It may be
            // deeper than the depth asked for, since the pool doesn't record depths.
            return pool_[below(static_cast<unsigned>(pool_.size()))];
        }
        ExprP made;
        // The body takes formulas and terms of depth - 2, hence the guard depth > 1.
        if (depth > 1 && below(8) == 0) {
            // A term bound once and used twice.
            auto bound = std::make_shared<Expr>();
            bound->op = Expr::BOUND;
            // lets_ is never reset, so no two lets of a generator share a name and nested ones
            // can't capture each other.
            bound->name = "t" + std::to_string(lets_++);
            bound->format = f_;
            bound->args = {term(depth - 1)};
            const ExprP inner = make(Expr::ITE, {formula(depth - 2), term(depth - 2), bound}, f_);
            // The name occurs in the first branch and again inside inner. The BOUND node itself
            // never enters the pool, just the finished let, so the name can't turn up outside its
            // scope.
            const ExprP body = make(Expr::ITE, {formula(depth - 2), bound, inner}, f_);
            auto let = std::make_shared<Expr>();
            let->op = Expr::LET;
            let->name = bound->name;
            let->format = f_;
            let->args = {bound->args[0], body};
            made = let;
        } else {
            made = new_term(depth);
        }
        if (depth > 0) {
            // The pool grows to 32 terms; after that a new term replaces a random one, which keeps
            // old and recent terms mixed.
            if (pool_.size() < 32) {
                pool_.push_back(made);
            } else {
                pool_[below(32)] = made;
            }
        }
        return made;
    }

    ExprP new_term(int depth) {
        if (depth == 0 || below(4) == 0) {
            return below(4) == 0 ? fconst(f_) : var("x" + std::to_string(below(3)));
        }
        // The numbers are case labels, not positions. Optional ones are appended only when their
        // feature is on, so the length of the list, and with it the meaning of a draw, stays the
        // same for generators without them.
        std::vector<unsigned> choices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        if (mixed_) {
            choices.insert(choices.end(), {10, 11, 12});
        }
        if (uf_) {
            choices.push_back(13);
        }
        if (features_.decimals) {
            choices.push_back(14);
        }
        if (mixed_ && features_.nan_words) {
            choices.insert(choices.end(), {15, 16});
        }
        switch (choices[below(static_cast<unsigned>(choices.size()))]) {
        case 0:
            return make(Expr::ADD, {rm(), term(depth - 1), term(depth - 1)}, f_);
        case 1:
            return make(Expr::SUB, {rm(), term(depth - 1), term(depth - 1)}, f_);
        case 2:
            return make(Expr::MUL, {rm(), term(depth - 1), term(depth - 1)}, f_);
        case 3:
            return make(Expr::DIV, {rm(), term(depth - 1), term(depth - 1)}, f_);
        case 4:
            return make(Expr::NEG, {term(depth - 1)}, f_);
        case 5:
            return make(Expr::ABS, {term(depth - 1)}, f_);
        case 6: {
            // Never two zeros: the sign of the result would be unspecified.
            const Expr::Op op = below(2) ? Expr::MIN : Expr::MAX;
            return make(op, {term(depth - 1), fconst(f_, false)}, f_);
        }
        case 7:
            // Through the second format and back, so the value is rounded twice, under two modes
            // drawn separately.
            return make(Expr::CAST, {rm(), make(Expr::CAST, {rm(), term(depth - 1)}, g_)}, f_);
        case 8:
            return make(Expr::ITE, {formula(depth - 1), term(depth - 1), term(depth - 1)}, f_);
        case 9:
            return make(Expr::CAST, {rm(), fconst(g_)}, f_);
        case 10:
            return make(Expr::FROM_SBV, {rm(), bvterm()}, f_);
        case 11:
            return make(Expr::FROM_UBV, {rm(), bvterm()}, f_);
        case 12:
            return make(Expr::FROM_IEEEBV, {var("c0")}, f_);
        case 14:
            return decimal();
        case 15:
            return make(Expr::FROM_IEEEBV, {word(f_, "c0")}, f_);
        case 16:
            return make(Expr::CAST, {rm(), make(Expr::FROM_IEEEBV, {word(g_, "c1")}, g_)}, f_);
        default: {
            auto e = std::make_shared<Expr>();
            e->op = Expr::UF;
            e->name = "g";
            e->format = f_;
            e->args = {term(depth - 1)};
            return e;
        }
        }
    }

    ExprP atom(int depth) {
        if (below(10) == 0) {
            return var("p0");
        }
        if (mixed_ && below(6) == 0) {
            // An in-range conversion to a signed word of the bit-vector width.
            const double bound = std::ldexp(1.0, static_cast<int>(bv_width_) - 1) - 1;
            // Rounded inwards, the lower limit up and the upper one down, so neither leaves the
            // range of the word. In the format (4,2) the bound is 15, which needs four significant
            // bits, and hi becomes 14. An argument between the limits also rounds to an integer
            // that fits.
            IEEEFloat lo =
                IEEEFloat::from_number(QNumber(static_cast<long>(-bound)), f_.f(), IEEEFloat::RTP);
            IEEEFloat hi =
                IEEEFloat::from_number(QNumber(static_cast<long>(bound)), f_.f(), IEEEFloat::RTN);
            auto lo_e = std::make_shared<Expr>();
            lo_e->op = Expr::FCONST;
            lo_e->value = float_value(lo, f_);
            auto hi_e = std::make_shared<Expr>();
            hi_e->op = Expr::FCONST;
            hi_e->value = float_value(hi, f_);
            return make(Expr::TO_SBV_EQ, {lo_e, hi_e, rm(), term(depth), bvterm()});
        }
        if (features_.mixed && features_.to_sbv && below(6) == 0) {
            const ExprP converted = to_sbv(depth);
            return make(Expr::EQ, {converted, bvterm()});
        }
        if (features_.fifth && below(20) == 0) {
            return make(Expr::FIFTH_MODE, {var(features_.rm_vars > 1 && below(2) ? "r1" : "r0")});
        }
        if (below(12) == 0) {
            return make(Expr::EQ, {var("r0"), rm()});
        }
        static const Expr::Op binary_ops[] = {Expr::FP_EQ, Expr::FP_LT,  Expr::FP_LEQ,
                                              Expr::FP_GT, Expr::FP_GEQ, Expr::EQ};
        static const Expr::Op unary_ops[] = {Expr::IS_NAN,       Expr::IS_INF,    Expr::IS_ZERO,
                                             Expr::IS_SUBNORMAL, Expr::IS_NORMAL, Expr::IS_NEG};
        // Each draw in its own statement: the order of a call's arguments
        // is the compiler's, and the scripts must not depend on it.
        if (below(3) == 0) {
            const Expr::Op op = unary_ops[below(6)];
            return make(op, {term(depth)});
        }
        const Expr::Op op = binary_ops[below(6)];
        return make(op, {term(depth), term(depth)});
    }

    // The depth left over at an atom is handed to its terms, so a formula that stops early gets
    // larger terms. An ite takes one level off before it asks for a formula again, which ends the
    // mutual recursion.
    ExprP formula(int depth) {
        if (depth == 0 || below(3) == 0) {
            return atom(depth);
        }
        switch (below(4)) {
        case 0:
            return make(Expr::NOT, {formula(depth - 1)});
        case 1:
            return make(Expr::AND, {formula(depth - 1), formula(depth - 1)});
        case 2:
            return make(Expr::OR, {formula(depth - 1), formula(depth - 1)});
        default:
            return make(Expr::IMPLIES, {formula(depth - 1), formula(depth - 1)});
        }
    }

    std::mt19937 rng_;
    bool mixed_;
    bool uf_;
    Features features_;
    Format f_{0, 0};
    Format g_{0, 0};
    unsigned bv_width_ = 4;
    std::vector<Declaration> decls_;
    std::vector<ExprP> pool_;
    int lets_ = 0;
};

} // namespace fpscripts

#endif
