// The floating-point encoder against IEEEFloat. Every operand pair of the
// small formats under every rounding mode, two ways: numeral operands folded
// by the simplifier, and variables bit-blasted with their side constraints
// through the direct word clausifier, propagated from the inputs (64
// assignments at a time) and sampled through the search engine. Casts between
// every ordered pair of the formats, conversions from bit-vectors, the cases
// of the narrow formats, and sampled single and double precision through the
// engine.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/theory/fp/fpbvencoder.h"
#include "zentrov/utils/bvnumber.h"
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
    std::uint64_t count() const { return std::uint64_t(1) << bits(); }
    std::string name() const { return "(" + std::to_string(e) + "," + std::to_string(m) + ")"; }
};

void PrintTo(const Fmt& f, std::ostream* out) {
    *out << f.name();
}

// The formats swept whole: the narrowest one accepted, two with a one-bit
// significand, and formats where the usual word widths of the circuits fall
// short (exponent wider than the significand, a two-bit exponent).
const Fmt small_formats[] = {{2, 1}, {2, 2}, {3, 1}, {3, 2}, {2, 3}, {3, 4}, {2, 5}, {5, 2}};

std::uint64_t to_u64(const QNumber& q) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < 64; ++i) {
        if (zent::BVNumber::test_bit(q, i)) {
            v |= std::uint64_t(1) << i;
        }
    }
    return v;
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
    const QNumber bits = p >> 62 ? QNumber::from_str(std::to_string(p)) : QNumber(long(p));
    IEEEFloat v = IEEEFloat::from_bits(bits, f.f());
    v.rm = mode;
    return v;
}

enum Op { ADD, SUB, MUL, DIV, NEG, LT, LE, FPEQ, EQ, ISNAN, ISINF, ISZERO, ISSUB };
const char* const op_names[] = {"add",   "sub", "mul",   "div",   "neg",    "lt",         "le",
                                "fp.eq", "=",   "isnan", "isinf", "iszero", "issubnormal"};
const Op rounded_ops[] = {ADD, SUB, MUL, DIV};
const Op exact_ops[] = {NEG, LT, LE, FPEQ, EQ, ISNAN, ISINF, ISZERO, ISSUB};

bool binary(Op op) {
    return op <= DIV || (op >= LT && op <= EQ);
}
bool rounded(Op op) {
    return op <= DIV;
}

// IEEE's answer: a pattern, or 0/1 for an atom.
std::uint64_t expected(Op op, IEEEFloat x, const IEEEFloat& y, std::uint64_t a, std::uint64_t b) {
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

std::uint64_t expected(Op op, IEEEFloat::rounding_mode mode, std::uint64_t a, std::uint64_t b,
                       const Fmt& f) {
    return expected(op, value(a, f, mode), value(b, f, mode), a, b);
}

// IEEE's answers for every operand pair of a format (x the low index), one
// table per rounding mode; 0xff for a pair with a stray NaN.
struct Table {
    Table(const Fmt& f, Op op) : f(f), op(op) {
        const std::uint64_t n = f.count();
        const std::uint64_t rows = binary(op) ? n : 1;
        std::vector<IEEEFloat> values;
        for (std::uint64_t p = 0; p < n; ++p) {
            values.push_back(stray_nan(p, f) ? IEEEFloat(f.f(), IEEEFloat::RNE)
                                             : value(p, f, IEEEFloat::RNE));
        }
        for (int mode = 0; mode < (rounded(op) ? 4 : 1); ++mode) {
            std::vector<std::uint8_t>& t = results[mode];
            t.resize(n * rows);
            for (std::uint64_t c = 0; c < rows; ++c) {
                for (std::uint64_t a = 0; a < n; ++a) {
                    if (stray_nan(a, f) || stray_nan(c, f)) {
                        t[a + c * n] = 0xff;
                        continue;
                    }
                    IEEEFloat x = values[a];
                    x.rm = all_modes[mode];
                    t[a + c * n] = static_cast<std::uint8_t>(expected(op, x, values[c], a, c));
                }
            }
        }
    }
    std::size_t pairs() const { return results[0].size(); }
    Fmt f;
    Op op;
    std::vector<std::uint8_t> results[4];
};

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
    const Term* numeral(std::uint64_t p, const Fmt& f) {
        return src.make_fp_bits_number(QNumber(static_cast<long>(p)), f.e, f.m);
    }
    // The encoding of a term over numerals: its numeral (0/1 for an atom),
    // or -1 when it is not folded or comes with side constraints.
    std::int64_t folded(const Term* t) {
        std::vector<const Term*> side;
        const Term* out = encoder.get_bv_encoding(t, &side);
        QNumber got;
        if (!side.empty()) {
            return -1;
        }
        if (out == dst.make_true() || out == dst.make_false()) {
            return out == dst.make_true();
        }
        return dst.is_number(out->get_symbol(), &got) ? static_cast<std::int64_t>(to_u64(got)) : -1;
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

// Rows of input values (one per input word) with the expected result, -1
// for inputs that the side constraints exclude. Each row is propagated from
// its inputs alone: an excluded one must conflict; any other must end in a
// model (every clause satisfied) whose result is forced to the expected
// value. Every stride-th row also goes through the search engine, which
// must find the value and refute every other.
void check_rows(Blasted& b, const std::vector<BvLitList>& inputs, std::size_t rows,
                const std::function<void(std::size_t, std::uint64_t*)>& row,
                const std::function<std::int64_t(std::size_t)>& want, std::size_t engine_stride) {
    // The clauses given to the engine so far, before any of its own checks.
    LanePropagator lanes(b.engine.sink->clauses);
    std::vector<std::vector<std::uint64_t>> values(inputs.size(), std::vector<std::uint64_t>(64));
    std::uint64_t in[3] = {0, 0, 0};
    std::vector<std::int64_t> wants(64);
    int failures = 0;
    for (std::size_t first = 0; first < rows && failures < 5; first += 64) {
        const unsigned count = static_cast<unsigned>(std::min<std::size_t>(64, rows - first));
        const std::uint64_t used =
            count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
        for (unsigned j = 0; j < count; ++j) {
            row(first + j, in);
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                values[i][j] = in[i];
            }
            wants[j] = want(first + j);
        }
        lanes.clear();
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            lanes.assume_word(inputs[i], values[i], used);
        }
        const std::uint64_t conflicts = lanes.run();
        const std::uint64_t open = lanes.unsatisfied() & ~conflicts;
        for (unsigned j = 0; j < count && failures < 5; ++j) {
            const bool conflict = (conflicts >> j) & 1;
            const std::int64_t got = conflict ? -1 : lanes.value(b.result, j);
            const bool model = !conflict && !((open >> j) & 1);
            if (wants[j] < 0 ? !conflict : !model || got != wants[j]) {
                ++failures;
                std::ostringstream where;
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    where << " " << values[i][j];
                }
                ADD_FAILURE() << "row " << first + j << ", inputs" << where.str()
                              << (conflict ? ": conflict"
                                  : model  ? ""
                                           : ": no model")
                              << ", value " << got << ", IEEE " << wants[j];
            }
        }
    }
    // The engine's checks add clauses: after the propagation above.
    for (std::size_t k = engine_stride / 2; k < rows && failures == 0; k += engine_stride) {
        if (want(k) < 0) {
            continue;
        }
        row(k, in);
        BvLitList assumed;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            assume_value(assumed, inputs[i], in[i]);
        }
        SCOPED_TRACE("engine on row " + std::to_string(k));
        b.check_engine(assumed, static_cast<std::uint64_t>(want(k)));
    }
}

std::string mode_name(int kind) {
    static const char* const names[] = {"RNE", "RTZ", "RTP", "RTN", "variable"};
    return names[kind];
}

// The second way for one operation: variables, with the rounding mode as
// constant kind (0..3) or as a variable (4) fixed to each; every stride-th
// operand pair.
void sweep_variables(const Table& table, int kind, std::size_t stride) {
    const Fmt& f = table.f;
    const Op op = table.op;
    SCOPED_TRACE(std::string(op_names[op]) + " " + f.name() + " " + mode_name(kind));
    Encoding en;
    const Term* x = en.var("x", f);
    const Term* y = en.var("y", f);
    const Term* rm = kind < 4 ? mode_term(en.src, all_modes[kind]) : en.rm_var();
    Blasted b(en, make_op(en.src, op, rm, x, y));
    std::vector<BvLitList> inputs{b.input(en, x)};
    ASSERT_EQ(inputs[0].size(), f.bits());
    if (binary(op)) {
        inputs.push_back(b.input(en, y));
    }
    if (kind == 4) {
        inputs.push_back(b.input(en, rm));
        ASSERT_EQ(inputs.back().size(), 2u);
    }
    const std::size_t n = f.count();
    const std::size_t pairs = table.pairs();
    const std::size_t rows = (pairs + stride - 1) / stride;
    const int modes = kind == 4 ? 4 : 1;
    const int fixed = kind == 4 || !rounded(op) ? 0 : kind;
    check_rows(
        b, inputs, rows * modes,
        [&](std::size_t k, std::uint64_t* in) {
            const std::size_t pair = k % rows * stride;
            in[0] = pair % n;
            in[1] = pair / n;
            in[binary(op) ? 2 : 1] = k / rows;
        },
        [&](std::size_t k) {
            const std::uint8_t r = table.results[fixed + k / rows][k % rows * stride];
            return r == 0xff ? std::int64_t(-1) : std::int64_t(r);
        },
        std::max<std::size_t>(rows * modes / 3, 1));
}

// The first way: numeral operands fold to the numeral of IEEE's result (or
// true or false) without any side constraint. One encoder for every pair:
// the numerals' encodings are shared, the operations' are fresh.
void sweep_numerals(const Table& table, std::size_t stride) {
    const Fmt& f = table.f;
    const Op op = table.op;
    SCOPED_TRACE(std::string(op_names[op]) + " " + f.name() + " numerals");
    Encoding en;
    const std::size_t n = f.count();
    int failures = 0;
    for (int mode = 0; mode < (rounded(op) ? 4 : 1); ++mode) {
        const Term* rm = mode_term(en.src, all_modes[mode]);
        for (std::size_t k = static_cast<std::size_t>(mode) % stride;
             k < table.pairs() && failures < 5; k += stride) {
            const std::uint8_t want = table.results[mode][k];
            if (want == 0xff) {
                continue;
            }
            const std::int64_t got =
                en.folded(make_op(en.src, op, rm, en.numeral(k % n, f), en.numeral(k / n, f)));
            if (got != want) {
                ++failures;
                ADD_FAILURE() << "x " << k % n << " y " << k / n << " mode " << mode << ": " << got
                              << ", IEEE " << int(want);
            }
        }
    }
}

// Sweeps sized to run in seconds under the sanitizers. Under the rounding
// variable every pair of every format goes through the clauses; under each
// rounding constant the 8-bit formats are sampled (every 16th pair). The
// numeral way folds a fresh circuit per pair (a few hundred terms): every
// pair of the 4-bit format, a sample of the others.
std::size_t constant_mode_stride(const Fmt& f) {
    return f.bits() <= 6 ? 1 : 16;
}
std::size_t numeral_stride(const Fmt& f, Op op) {
    const std::size_t stride = f.bits() <= 4 ? 1 : f.bits() == 5 ? 7 : f.bits() == 6 ? 29 : 509;
    // A quarter as many operations per pair: a quarter of the stride.
    return rounded(op) || stride == 1 ? stride : (stride + 3) / 4;
}

struct EveryPair : ::testing::TestWithParam<Fmt> {};

std::string format_label(const ::testing::TestParamInfo<Fmt>& info) {
    return "e" + std::to_string(info.param.e) + "m" + std::to_string(info.param.m);
}

INSTANTIATE_TEST_SUITE_P(EncoderFormats, EveryPair, ::testing::ValuesIn(small_formats),
                         format_label);

TEST_P(EveryPair, RoundedOperationsBothWaysEveryMode) {
    for (Op op : rounded_ops) {
        const Table table(GetParam(), op);
        sweep_numerals(table, numeral_stride(GetParam(), op));
        for (int kind = 0; kind < 4; ++kind) {
            sweep_variables(table, kind, constant_mode_stride(GetParam()));
        }
        sweep_variables(table, 4, 1);
    }
}

TEST_P(EveryPair, NegationComparisonsEqualityAndClassificationBothWays) {
    for (Op op : exact_ops) {
        const Table table(GetParam(), op);
        sweep_numerals(table, binary(op) ? numeral_stride(GetParam(), op) : 1);
        sweep_variables(table, 0, 1);
    }
}

// Every value cast to every other format, each mode: as numerals under the
// rounding constants, as a variable under a rounding variable fixed to each.
TEST_P(EveryPair, CastsToEveryOtherFormatBothWays) {
    const Fmt& from = GetParam();
    for (const Fmt& to : small_formats) {
        if (from.e == to.e && from.m == to.m) {
            continue;
        }
        SCOPED_TRACE(from.name() + " to " + to.name());
        std::vector<std::int64_t> want(from.count() * 4);
        for (std::uint64_t k = 0; k < want.size(); ++k) {
            const std::uint64_t a = k % from.count();
            want[k] = -1;
            if (!stray_nan(a, from)) {
                IEEEFloat v = value(a, from, all_modes[k / from.count()]);
                v.set_format(to.f());
                want[k] = static_cast<std::int64_t>(to_u64(v.get_bits()));
            }
        }
        Encoding numerals;
        for (std::uint64_t k = 0; k < want.size(); ++k) {
            if (want[k] >= 0) {
                const Term* rm = mode_term(numerals.src, all_modes[k / from.count()]);
                ASSERT_EQ(numerals.folded(numerals.src.make_fp_cast(
                              to.e, to.m, rm, numerals.numeral(k % from.count(), from))),
                          want[k])
                    << "numeral " << k % from.count() << " mode " << k / from.count();
            }
        }
        Encoding en;
        const Term* x = en.var("x", from);
        const Term* rm = en.rm_var();
        Blasted b(en, en.src.make_fp_cast(to.e, to.m, rm, x));
        check_rows(
            b, {b.input(en, x), b.input(en, rm)}, want.size(),
            [&](std::size_t k, std::uint64_t* in) {
                in[0] = k % from.count();
                in[1] = k / from.count();
            },
            [&](std::size_t k) { return want[k]; }, want.size() / 2);
    }
}

// Every bit-vector of widths 1 to 6, unsigned and signed, into the format,
// both ways.
TEST_P(EveryPair, ConversionsFromBitVectorsBothWays) {
    const Fmt& f = GetParam();
    for (unsigned w = 1; w <= 6; ++w) {
        for (bool is_signed : {false, true}) {
            SCOPED_TRACE(f.name() + " width " + std::to_string(w) +
                         (is_signed ? " signed" : " unsigned"));
            const std::uint64_t n = std::uint64_t(1) << w;
            std::vector<std::int64_t> want(n * 4);
            for (std::uint64_t k = 0; k < want.size(); ++k) {
                const std::uint64_t v = k % n;
                const long number =
                    is_signed ? static_cast<long>(to_signed(w, v)) : static_cast<long>(v);
                want[k] = static_cast<std::int64_t>(to_u64(
                    IEEEFloat::from_number(QNumber(number), f.f(), all_modes[k / n]).get_bits()));
            }
            auto convert = [&](Encoding& en, const Term* rm, const Term* bv) {
                return is_signed ? en.src.make_fp_from_sbv(f.e, f.m, rm, bv)
                                 : en.src.make_fp_from_ubv(f.e, f.m, rm, bv);
            };
            Encoding numerals;
            for (std::uint64_t k = 0; k < want.size(); ++k) {
                ASSERT_EQ(
                    numerals.folded(convert(numerals, mode_term(numerals.src, all_modes[k / n]),
                                            numerals.src.make_bv_number(int(k % n), w))),
                    want[k])
                    << "numeral " << k % n << " mode " << k / n;
            }
            Encoding en;
            const Term* bv = en.src.make_constant(en.src.make_symbol("b", en.src.get_bv_type(w)));
            const Term* rm = en.rm_var();
            Blasted b(en, convert(en, rm, bv));
            const BvLitList bb = b.input(en, bv);
            ASSERT_EQ(bb.size(), w);
            check_rows(
                b, {bb, b.input(en, rm)}, want.size(),
                [&](std::size_t k, std::uint64_t* in) {
                    in[0] = k % n;
                    in[1] = k / n;
                },
                [&](std::size_t k) { return want[k]; }, want.size() / 2);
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
