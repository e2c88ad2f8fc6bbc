// The floating-point encoder against IEEEFloat: every operand pair of small
// formats (a sample of the 8-bit ones) under every rounding mode, as a
// rounding constant and as a rounding variable, bit-blasted with its side
// constraints; numeral operands folded by the simplifier; casts between the
// formats and conversions from bit-vectors; sampled single and double
// precision through the search engine.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/theory/fp/fpbvencoder.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/ieeefloat.h"

#include <random>

namespace {

using namespace bvtesting;
using zent::IEEEFloat;
using zent::QNumber;
using zent::fp::FpBvEncoder;

struct Fmt {
    unsigned e, m;
    IEEEFloat::format f() const { return IEEEFloat::format(e, m); }
    unsigned bits() const { return e + m + 1; }
    std::string name() const { return "(" + std::to_string(e) + "," + std::to_string(m) + ")"; }
};

const Fmt small_formats[] = {{2, 2}, {3, 2}, {2, 3}, {3, 1}, {3, 4}, {2, 5}, {5, 2}};

std::uint64_t to_u64(const QNumber& q) {
    return std::stoull(q.to_str());
}

// A NaN pattern other than the canonical one.
bool stray_nan(std::uint64_t p, const Fmt& f) {
    const std::uint64_t ones = (std::uint64_t(1) << f.e) - 1;
    const std::uint64_t field = (p >> f.m) & ones;
    const std::uint64_t trailing = p & ((std::uint64_t(1) << f.m) - 1);
    const bool sign = (p >> (f.e + f.m)) & 1;
    return field == ones && trailing != 0 && !(sign && trailing == 1);
}

IEEEFloat value(std::uint64_t p, const Fmt& f, IEEEFloat::rounding_mode mode) {
    IEEEFloat v = IEEEFloat::from_bits(QNumber::from_str(std::to_string(p)), f.f());
    v.rm = mode;
    return v;
}

enum Op { ADD, SUB, MUL, DIV, NEG, LT, LE, FPEQ, EQ, ISNAN, ISINF, ISZERO, ISSUB };
const char* const op_names[] = {"add",   "sub", "mul",   "div",   "neg",    "lt",         "le",
                                "fp.eq", "=",   "isnan", "isinf", "iszero", "issubnormal"};

bool binary(Op op) {
    return op <= DIV || (op >= LT && op <= EQ);
}
bool boolean(Op op) {
    return op >= LT;
}
bool rounded(Op op) {
    return op <= DIV;
}

// IEEE's answer: a pattern, or 0/1 for an atom.
std::uint64_t expected(Op op, IEEEFloat::rounding_mode mode, std::uint64_t a, std::uint64_t b,
                       const Fmt& f) {
    IEEEFloat x = value(a, f, mode);
    const IEEEFloat y = value(b, f, mode);
    switch (op) {
    case ADD:
        x += y;
        return to_u64(x.get_bits());
    case SUB:
        x -= y;
        return to_u64(x.get_bits());
    case MUL:
        x *= y;
        return to_u64(x.get_bits());
    case DIV:
        x /= y;
        return to_u64(x.get_bits());
    case NEG:
        x.self_neg();
        return to_u64(x.get_bits());
    case LT:
        return x < y;
    case LE:
        return x <= y;
    case FPEQ:
        return x == y;
    case EQ:
        return a == b;
    case ISNAN:
        return x.is_nan();
    case ISINF:
        return x.is_inf();
    case ISZERO:
        return x.is_zero();
    default:
        return x.is_subnormal();
    }
}

const Term* make_op(TermManager& tm, Op op, const Term* rm, const Term* x, const Term* y) {
    switch (op) {
    case ADD:
        return tm.make_fp_add(rm, x, y);
    case SUB:
        return tm.make_fp_sub(rm, x, y);
    case MUL:
        return tm.make_fp_mul(rm, x, y);
    case DIV:
        return tm.make_fp_div(rm, x, y);
    case NEG:
        return tm.make_fp_neg(x);
    case LT:
        return tm.make_fp_lt(x, y);
    case LE:
        return tm.make_fp_le(x, y);
    case FPEQ:
        return tm.make_fp_equal(x, y);
    case EQ:
        return tm.make_equal(x, y);
    case ISNAN:
        return tm.make_fp_isnan(x);
    case ISINF:
        return tm.make_fp_isinf(x);
    case ISZERO:
        return tm.make_fp_iszero(x);
    default:
        return tm.make_fp_issubnormal(x);
    }
}

// A destination manager that folds numerals, and an encoder into it.
struct Encoding {
    Encoding() : simplifier(&dst), encoder(&src, &dst) {
        dst.set_simplifier(&simplifier);
        dst.enable_simplifications(true);
    }
    const Term* var(const std::string& name, const Fmt& f) {
        return src.make_constant(src.make_symbol(name, src.get_fp_type(f.e, f.m)));
    }
    const Term* rm_var() {
        return src.make_constant(src.make_symbol("rm", src.get_fprounding_type()));
    }
    TermManager src;
    TermManager dst;
    zent::StdTermSimplifier simplifier;
    FpBvEncoder encoder;
};

// An encoding bit-blasted with its side constraints asserted as unit clauses.
struct Blasted {
    Blasted(Encoding& en, const Term* t) : engine(en.dst) {
        std::vector<const Term*> side;
        const Term* out = en.encoder.get_bv_encoding(t, &side);
        const BvLit top = engine.clausifier->bit_blast(out, *engine.sink);
        if (out->get_symbol()->get_output_type() == en.dst.get_bool_type()) {
            result = {top};
        } else {
            result = engine.bits(out);
        }
        for (const Term* s : side) {
            const BvLit l = engine.clausifier->bit_blast(s, *engine.sink);
            engine.sink->current_clause = {l};
            engine.sink->add_clause();
        }
    }
    BvLitList input(Encoding& en, const Term* leaf) {
        const Term* k = en.encoder.get_cached(leaf);
        BvLitList out;
        if (k && !engine.clausifier->get_bits(k, out)) {
            engine.clausifier->bit_blast(k, *engine.sink);
            engine.clausifier->get_bits(k, out);
        }
        return out;
    }
    // The engine finds the value and nothing else.
    void check_engine(const BvLitList& assumed, std::uint64_t want) {
        ASSERT_TRUE(engine.solve(assumed));
        EXPECT_EQ(engine.model_value(result), want);
        const BvLit act = engine.sink->new_atom();
        engine.sink->current_clause = {-act};
        for (std::size_t i = 0; i < result.size(); ++i) {
            engine.sink->current_clause.push_back(((want >> i) & 1) ? -result[i] : result[i]);
        }
        engine.sink->add_clause();
        BvLitList with = assumed;
        with.push_back(act);
        EXPECT_FALSE(engine.solve(with));
    }
    EngineFixture engine;
    BvLitList result;
};

std::string mode_name(int kind) {
    static const char* const names[] = {"RNE", "RTZ", "RTP", "RTN", "variable"};
    return names[kind];
}

// Every pair (or every stride-th) of one operation in one format, with the
// rounding mode as constant kind (0..3) or as a variable (4) fixed to each.
void sweep(const Fmt& f, Op op, int kind, std::uint64_t stride) {
    SCOPED_TRACE(std::string(op_names[op]) + " " + f.name() + " " + mode_name(kind));
    Encoding en;
    const Term* x = en.var("x", f);
    const Term* y = en.var("y", f);
    const Term* rm = kind < 4 ? mode_term(en.src, all_modes[kind]) : en.rm_var();
    const Term* t = make_op(en.src, op, rm, x, y);
    Blasted b(en, t);
    const BvLitList xb = b.input(en, x);
    const BvLitList yb = b.input(en, y);
    const BvLitList rb = b.input(en, rm);
    ASSERT_EQ(xb.size(), f.bits());
    Propagator p(b.engine.sink->clauses);
    const std::uint64_t n = std::uint64_t(1) << f.bits();
    const std::uint64_t pairs = binary(op) ? n * n : n;
    int engine_checks = 0;
    for (int mode = 0; mode < 4; ++mode) {
        if (kind < 4 && mode != kind) {
            continue;
        }
        if (!rounded(op) && kind == 4) {
            continue;
        }
        for (std::uint64_t k = 0; k < pairs; k += stride) {
            const std::uint64_t a = k % n;
            const std::uint64_t c = binary(op) ? k / n : 0;
            BvLitList assumed;
            assume_value(assumed, xb, a);
            if (binary(op)) {
                assume_value(assumed, yb, c);
            }
            if (kind == 4) {
                assume_value(assumed, rb, static_cast<std::uint64_t>(mode));
            }
            if (stray_nan(a, f) || (binary(op) && stray_nan(c, f))) {
                // The side constraints leave the canonical NaN alone.
                ASSERT_FALSE(p.run(assumed)) << a << " " << c;
                continue;
            }
            ASSERT_TRUE(p.run(assumed)) << a << " " << c;
            const std::int64_t got = propagated_value(p, b.result);
            const std::uint64_t want = expected(op, all_modes[mode], a, c, f);
            ASSERT_EQ(got, static_cast<std::int64_t>(want))
                << "x " << a << " y " << c << " mode " << mode;
            if ((k / stride) % 97 == 7 && engine_checks < 2) {
                ++engine_checks;
                b.check_engine(assumed, want);
            }
        }
    }
}

// Sweeps sized to run in seconds: under the rounding variable every pair of
// the formats up to 5 bits, every 7th pair of 6 bits and every 199th of 8
// bits; under each rounding constant a sparser sample.
std::uint64_t stride_for(const Fmt& f, int kind) {
    const bool variable = kind == 4;
    if (f.bits() <= 5) {
        return variable ? 1 : 7;
    }
    if (f.bits() == 6) {
        return variable ? 7 : 29;
    }
    return variable ? 199 : 1021;
}

TEST(FpBvEncoderOracle, ArithmeticEveryModeAsConstantAndVariable) {
    for (const Fmt& f : small_formats) {
        for (Op op : {ADD, SUB, MUL, DIV}) {
            for (int kind = 0; kind <= 4; ++kind) {
                sweep(f, op, kind, stride_for(f, kind));
            }
        }
    }
}

TEST(FpBvEncoderOracle, NegationComparisonsEqualityAndClassification) {
    for (const Fmt& f : small_formats) {
        for (Op op : {NEG, LT, LE, FPEQ, EQ, ISNAN, ISINF, ISZERO, ISSUB}) {
            sweep(f, op, 0, binary(op) && f.bits() > 6 ? 7 : 1);
        }
    }
}

// Numeral operands fold to the numeral of IEEE's result without any side
// constraint.
TEST(FpBvEncoderOracle, NumeralOperandsFoldToIEEEResults) {
    for (const Fmt& f : small_formats) {
        SCOPED_TRACE(f.name());
        Encoding en;
        const std::uint64_t n = std::uint64_t(1) << f.bits();
        const std::uint64_t stride = f.bits() <= 5 ? 13 : (f.bits() == 6 ? 53 : 811);
        for (Op op : {ADD, SUB, MUL, DIV, NEG, LT, LE, FPEQ, EQ, ISNAN, ISINF, ISZERO, ISSUB}) {
            for (int mode = 0; mode < 4; ++mode) {
                if (!rounded(op) && mode > 0) {
                    continue;
                }
                for (std::uint64_t k = mode; k < n * n; k += stride) {
                    const std::uint64_t a = k % n;
                    const std::uint64_t c = k / n;
                    if (stray_nan(a, f) || stray_nan(c, f)) {
                        continue;
                    }
                    const Term* xa = en.src.make_fp_bits_number(QNumber(long(a)), f.e, f.m);
                    const Term* yc = en.src.make_fp_bits_number(QNumber(long(c)), f.e, f.m);
                    const Term* t = make_op(en.src, op, mode_term(en.src, all_modes[mode]), xa, yc);
                    std::vector<const Term*> side;
                    const Term* out = en.encoder.get_bv_encoding(t, &side);
                    EXPECT_TRUE(side.empty());
                    const std::uint64_t want = expected(op, all_modes[mode], a, c, f);
                    if (boolean(op)) {
                        ASSERT_EQ(out, want ? en.dst.make_true() : en.dst.make_false())
                            << op_names[op] << " " << a << " " << c;
                    } else {
                        QNumber got;
                        ASSERT_TRUE(en.dst.is_number(out->get_symbol(), &got)) << out->to_str();
                        ASSERT_EQ(to_u64(got), want)
                            << op_names[op] << " " << a << " " << c << " mode " << mode;
                    }
                }
            }
        }
    }
}

// Every value of every format cast to every other, each mode.
TEST(FpBvEncoderOracle, CastsBetweenEveryOrderedPairOfFormats) {
    for (const Fmt& from : small_formats) {
        for (const Fmt& to : small_formats) {
            if (from.e == to.e && from.m == to.m) {
                continue;
            }
            SCOPED_TRACE(from.name() + " to " + to.name());
            Encoding en;
            const Term* x = en.var("x", from);
            const Term* rm = en.rm_var();
            Blasted b(en, en.src.make_fp_cast(to.e, to.m, rm, x));
            const BvLitList xb = b.input(en, x);
            const BvLitList rb = b.input(en, rm);
            Propagator p(b.engine.sink->clauses);
            for (int mode = 0; mode < 4; ++mode) {
                for (std::uint64_t a = 0; a < (std::uint64_t(1) << from.bits()); ++a) {
                    if (stray_nan(a, from)) {
                        continue;
                    }
                    BvLitList assumed;
                    assume_value(assumed, xb, a);
                    assume_value(assumed, rb, static_cast<std::uint64_t>(mode));
                    ASSERT_TRUE(p.run(assumed));
                    IEEEFloat v = value(a, from, all_modes[mode]);
                    v.set_format(to.f());
                    ASSERT_EQ(propagated_value(p, b.result),
                              static_cast<std::int64_t>(to_u64(v.get_bits())))
                        << "value " << a << " mode " << mode;
                }
            }
        }
    }
}

// Every bit-vector of widths 1 to 6, unsigned and signed, into every format.
TEST(FpBvEncoderOracle, ConversionsFromBitVectors) {
    for (const Fmt& f : small_formats) {
        for (unsigned w = 1; w <= 6; ++w) {
            for (bool is_signed : {false, true}) {
                SCOPED_TRACE(f.name() + " width " + std::to_string(w) +
                             (is_signed ? " signed" : " unsigned"));
                Encoding en;
                const Term* bv =
                    en.src.make_constant(en.src.make_symbol("b", en.src.get_bv_type(w)));
                const Term* rm = en.rm_var();
                const Term* t = is_signed ? en.src.make_fp_from_sbv(f.e, f.m, rm, bv)
                                          : en.src.make_fp_from_ubv(f.e, f.m, rm, bv);
                Blasted b(en, t);
                const BvLitList bb = b.input(en, bv);
                const BvLitList rb = b.input(en, rm);
                ASSERT_EQ(bb.size(), w);
                Propagator p(b.engine.sink->clauses);
                for (int mode = 0; mode < 4; ++mode) {
                    for (std::uint64_t v = 0; v < (std::uint64_t(1) << w); ++v) {
                        BvLitList assumed;
                        assume_value(assumed, bb, v);
                        assume_value(assumed, rb, static_cast<std::uint64_t>(mode));
                        ASSERT_TRUE(p.run(assumed));
                        const long number =
                            is_signed ? static_cast<long>(to_signed(w, v)) : static_cast<long>(v);
                        const IEEEFloat want =
                            IEEEFloat::from_number(QNumber(number), f.f(), all_modes[mode]);
                        ASSERT_EQ(propagated_value(p, b.result),
                                  static_cast<std::int64_t>(to_u64(want.get_bits())))
                            << "value " << v << " mode " << mode;
                    }
                }
            }
        }
    }
}

// Formats where the usual word widths fall short: each case folded from
// numerals and solved through the engine, against IEEEFloat.
TEST(FpBvEncoderOracle, NarrowFormatsKeepTheirRoundingAndRange) {
    struct Case {
        const char* name;
        Fmt from, to;
        char kind; // 'u' unsigned conversion, 'c' cast, '*' product
        IEEEFloat::rounding_mode mode;
        std::uint64_t a, b;
    };
    const Case cases[] = {
        // An overflow without a rounding step still honours the mode.
        {"unsigned 15 toward zero", {0, 0}, {2, 5}, 'u', IEEEFloat::RTZ, 15, 0},
        {"unsigned 15 toward -inf", {0, 0}, {2, 5}, 'u', IEEEFloat::RTN, 15, 0},
        // A round and a sticky position below a narrowed exponent.
        {"1.25*2^-4 into (3,2)", {5, 2}, {3, 2}, 'c', IEEEFloat::RNE, (11u << 2) | 1, 0},
        {"2^-14 into (3,2)", {5, 2}, {3, 2}, 'c', IEEEFloat::RNE, 1u << 2, 0},
        {"2^-14 into (3,2) upward", {5, 2}, {3, 2}, 'c', IEEEFloat::RTP, 1u << 2, 0},
        // A subnormal that stays subnormal in a wider exponent.
        {"2^-7 into (4,5)", {3, 5}, {4, 5}, 'c', IEEEFloat::RNE, 1, 0},
        {"subnormal into (3,6)", {3, 5}, {3, 6}, 'c', IEEEFloat::RNE, 21, 0},
        // Products of subnormals do not wrap into infinity.
        {"largest subnormals squared", {2, 5}, {2, 5}, '*', IEEEFloat::RNE, 31, 31},
        {"subnormals upward", {2, 5}, {2, 5}, '*', IEEEFloat::RTP, 1, 17},
        {"(5,2) extremes", {5, 2}, {5, 2}, '*', IEEEFloat::RTZ, 0x7b, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IEEEFloat want;
        if (c.kind == 'u') {
            want = IEEEFloat::from_number(QNumber(static_cast<long>(c.a)), c.to.f(), c.mode);
        } else if (c.kind == 'c') {
            want = value(c.a, c.from, c.mode);
            want.set_format(c.to.f());
        } else {
            want = value(c.a, c.from, c.mode);
            want *= value(c.b, c.from, c.mode);
        }
        EXPECT_FALSE(want.is_inf());
        for (bool numerals : {true, false}) {
            Encoding en;
            const Term* rm = mode_term(en.src, c.mode);
            const Term* x =
                numerals && c.kind != 'u'
                    ? en.src.make_fp_bits_number(QNumber(long(c.a)), c.from.e, c.from.m)
                    : (c.kind == 'u'
                           ? en.src.make_constant(en.src.make_symbol("u", en.src.get_bv_type(4)))
                           : en.var("x", c.from));
            if (numerals && c.kind == 'u') {
                x = en.src.make_bv_number(static_cast<int>(c.a), 4);
            }
            const Term* y = numerals
                                ? en.src.make_fp_bits_number(QNumber(long(c.b)), c.from.e, c.from.m)
                                : en.var("y", c.from);
            const Term* t = c.kind == 'u'   ? en.src.make_fp_from_ubv(c.to.e, c.to.m, rm, x)
                            : c.kind == 'c' ? en.src.make_fp_cast(c.to.e, c.to.m, rm, x)
                                            : en.src.make_fp_mul(rm, x, y);
            if (numerals) {
                std::vector<const Term*> side;
                QNumber got;
                ASSERT_TRUE(
                    en.dst.is_number(en.encoder.get_bv_encoding(t, &side)->get_symbol(), &got));
                EXPECT_EQ(got.to_str(), want.get_bits().to_str());
                continue;
            }
            Blasted b(en, t);
            BvLitList assumed;
            assume_value(assumed, b.input(en, x), c.a);
            if (c.kind == '*') {
                assume_value(assumed, b.input(en, y), c.b);
            }
            b.check_engine(assumed, to_u64(want.get_bits()));
        }
    }
}

// Single and double precision: random operands (and some special ones)
// through the engine, against the host's arithmetic via IEEEFloat.
TEST(FpBvEncoderOracle, SampledSingleAndDoublePrecisionThroughTheEngine) {
    std::mt19937_64 rng(11);
    for (const Fmt& f : {Fmt{8, 23}, Fmt{11, 52}}) {
        for (Op op : {ADD, MUL, DIV}) {
            if (f.e == 11 && op == DIV) {
                continue; // the widest circuit; its single-precision twin runs
            }
            SCOPED_TRACE(f.name() + " " + op_names[op]);
            Encoding en;
            const Term* x = en.var("x", f);
            const Term* y = en.var("y", f);
            const Term* rm = en.rm_var();
            Blasted b(en, make_op(en.src, op, rm, x, y));
            const BvLitList xb = b.input(en, x);
            const BvLitList yb = b.input(en, y);
            const BvLitList rb = b.input(en, rm);
            const std::uint64_t mask_all =
                f.bits() == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << f.bits()) - 1;
            for (int sample = 0; sample < 3; ++sample) {
                std::uint64_t a = rng() & mask_all;
                std::uint64_t c = rng() & mask_all;
                if (sample == 1) {
                    // Two subnormals.
                    a &= (std::uint64_t(1) << f.m) - 1;
                    c &= (std::uint64_t(1) << f.m) - 1;
                }
                if (stray_nan(a, f) || stray_nan(c, f)) {
                    continue;
                }
                const int mode = sample % 4;
                BvLitList assumed;
                assume_value(assumed, xb, a);
                assume_value(assumed, yb, c);
                assume_value(assumed, rb, static_cast<std::uint64_t>(mode));
                b.check_engine(assumed, expected(op, all_modes[mode], a, c, f));
            }
        }
    }
}

} // namespace
