// Floating-point words in the word clausifier: opaque IEEE patterns,
// fp.as_ieee_bv as wiring, and fp.to_bv against IEEEFloat::to_integer over
// every pattern of small formats, every rounding mode and every result width
// up to 8; single precision against the table of known conversions and the
// host's rounding.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/theory/bv/wordclausifierinterface.h"
#include "zentrov/utils/ieeefloat.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

namespace {

using namespace bvtesting;
using zent::IEEEFloat;
using zent::QNumber;
using zent::bv::WordClausifier;

// The term manager lives as long as one test, and the tests build several clausifiers over it.
// Terms are shared between those clausifiers, bits are not.
struct FpConversion : ::testing::Test {
    // A format with e exponent and m stored fraction bits makes a word of e + m + 1 bits, the
    // extra one being the sign; (8, 23) is the 32-bit single format.
    const Term* fp_var(const std::string& name, unsigned e, unsigned m) {
        return tm.make_constant(tm.make_symbol(name, tm.get_fp_type(e, m)));
    }
    TermManager tm;
};

// Every pattern, through the engine, with the rounding mode as a constant
// and as a variable fixed by assumptions. The outputs of NaNs and
// infinities are left open, but they too are forced.
TEST_F(FpConversion, EveryPatternOfSmallFormatsMatchesIEEEFloat) {
    // Exponent and fraction bits. With the sign these are words of 5, 6, 6 and 8 bits, so 32, 64,
    // 64 and 256 patterns, few enough to try them all.
    const unsigned formats[][2] = {{2, 2}, {3, 2}, {2, 3}, {4, 3}};
    const Term* rm = tm.make_constant(tm.make_symbol("rm", tm.get_fprounding_type()));
    for (const auto& format : formats) {
        const unsigned e = format[0];
        const unsigned m = format[1];
        const Term* x = fp_var("x" + std::to_string(e) + std::to_string(m), e, m);
        for (unsigned width = 1; width <= 8; ++width) {
            // Kinds 0 to 3 index all_modes and put the mode into the term as a constant; kind 4
            // uses the variable rm.
            for (int kind = 0; kind <= 4; ++kind) {
                SCOPED_TRACE("format (" + std::to_string(e) + "," + std::to_string(m) + ") width " +
                             std::to_string(width) + " mode " + std::to_string(kind));
                // A new engine for each circuit keeps the clauses down to those of one conversion.
                EngineFixture f(tm);
                // This has to come before bit-blasting: with the combination off, fp.to_bv is an
                // opaque word with no relation to x.
                f.clausifier->set_fp_combination(true);
                const Term* rounding = kind < 4 ? mode_term(tm, all_modes[kind]) : rm;
                const Term* t = tm.make_fp_to_bv(width, rounding, x);
                f.clausifier->bit_blast(t, *f.sink);
                const BvLitList out = f.bits(t);
                const BvLitList xb = f.bits(x);
                ASSERT_EQ(xb.size(), e + m + 1);
                const BvLitList rb = f.bits(rounding);
                // Built after the whole circuit is written and reused for every pattern, as the
                // assumptions are all that changes.
                Propagator p(f.sink->clauses);
                for (IEEEFloat::rounding_mode mode : all_modes) {
                    // A constant mode is compared under that mode alone, while the variable one
                    // runs through all four.
                    if (kind < 4 && mode != all_modes[kind]) {
                        continue;
                    }
                    for (std::uint64_t pattern = 0; pattern < (1u << (e + m + 1)); ++pattern) {
                        BvLitList assumed;
                        assume_value(assumed, xb, pattern);
                        if (kind == 4) {
                            // The mode's number in binary is its bit pattern, low bit first, so
                            // RTP, which is 2, assumes the bits false and true.
                            assume_value(assumed, rb, mode);
                        }
                        ASSERT_TRUE(p.run(assumed));
                        const std::int64_t got = propagated_value(p, out);
                        // Checked before the skip below, so that the output must be determined for
                        // NaNs and infinities too, even though their value is not compared.
                        ASSERT_GE(got, 0) << pattern;
                        std::uint64_t expected = 0;
                        // False means that the pattern has no defined conversion, as for a NaN or
                        // an infinity. A finite value too large for the width does have one,
                        // reduced modulo 2^width.
                        if (!expected_conversion(pattern, e, m, width, mode, expected)) {
                            continue;
                        }
                        EXPECT_EQ(got, static_cast<std::int64_t>(expected))
                            << "pattern " << pattern << " mode " << mode;
                        if (kind == 4 && (width == 1 || width == 8)) {
                            // The engine agrees; at the extreme widths is enough.
                            ASSERT_TRUE(f.solve(assumed));
                            EXPECT_EQ(f.model_value(out), expected) << "pattern " << pattern;
                        }
                    }
                }
            }
        }
    }
}

// Copying the bytes is the well-defined way to read a float's pattern. It also keeps the sign of
// -0.0f, which a numeric conversion would lose.
std::uint32_t float_bits(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

float from_float_bits(std::uint32_t bits) {
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// One conversion from single precision to a 32-bit word, bit-blasted once and then asked for many
// values. With a constant rounding mode the caller passes just the value; with a variable mode
// each call must fix it as well, or the output may stay open.
struct SinglePrecision {
    SinglePrecision(TermManager& tm, const Term* rounding)
        : x(tm.make_constant(tm.make_symbol("s", tm.get_fp_type(8, 23)))),
          t(tm.make_fp_to_bv(32, rounding, x)), clausifier(&tm) {
        // The handlers must be switched on before the term is bit-blasted in the next step, as x
        // and the rounding mode get their bits through it.
        clausifier.set_fp_combination(true);
        clausifier.bit_blast(t, sink);
        clausifier.get_bits(x, xb);
        clausifier.get_bits(t, out);
        clausifier.get_bits(rounding, rb);
    }
    // The converted word of v; rm_value fixes a variable rounding mode.
    std::int64_t convert(float v, int rm_value = -1) {
        // Made on the first conversion and kept for the later ones. The clauses are complete by
        // then, because the constructor does all the bit-blasting.
        if (!propagator) {
            propagator.reset(new Propagator(sink.clauses));
        }
        BvLitList assumed;
        assume_value(assumed, xb, float_bits(v));
        if (rm_value >= 0) {
            assume_value(assumed, rb, static_cast<std::uint64_t>(rm_value));
        }
        EXPECT_TRUE(propagator->run(assumed));
        return propagated_value(*propagator, out);
    }

    const Term* x;
    const Term* t;
    RecordingSink sink;
    WordClausifier clausifier;
    BvLitList xb, out, rb;
    std::unique_ptr<Propagator> propagator;
};

// The low 32 bits as a non-negative number, the form in which convert returns its word: -3 becomes
// 4294967293. Without it no negative expectation would match.
std::int64_t word32(std::int64_t v) {
    return v & 0xffffffff;
}

TEST_F(FpConversion, SinglePrecisionTable) {
    // The results are written as signed integers and go through word32 before they are compared.
    struct Row {
        float value;
        IEEEFloat::rounding_mode mode;
        std::int64_t result;
    };
    // Pattern 1 is 2^-149. It is not zero, so rounding toward the infinity of its sign must still
    // give 1 or -1, however far the exponent lies below that of one.
    const float tiny = from_float_bits(1);      // the smallest subnormal
    const float below = std::ldexp(1.0f, -110); // a normal far below one
    // Ties go to the even neighbour under RNE, so 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Large
    // values wrap: 2^40 is a multiple of 2^32 and gives 0, while 2^31 keeps just the top bit of
    // the word.
    const Row rows[] = {
        {2.5f, IEEEFloat::RNE, 2},
        {3.5f, IEEEFloat::RNE, 4},
        {2.5f, IEEEFloat::RTP, 3},
        {-2.5f, IEEEFloat::RTN, -3},
        {-2.5f, IEEEFloat::RTZ, -2},
        {0.75f, IEEEFloat::RTP, 1},
        {0.75f, IEEEFloat::RTZ, 0},
        {0.75f, IEEEFloat::RNE, 1},
        {0.5f, IEEEFloat::RNE, 0},
        {1.5f, IEEEFloat::RNE, 2},
        {-0.75f, IEEEFloat::RTN, -1},
        {std::ldexp(1.0f, 40), IEEEFloat::RNE, 0},
        {std::ldexp(1.0f, 31), IEEEFloat::RTZ, std::int64_t(1) << 31},
        {123456.0f, IEEEFloat::RTN, 123456},
        // Values the exponent arithmetic must not wrap: subnormals and tiny
        // normals round to 1 or -1 toward the infinity of their sign.
        {tiny, IEEEFloat::RTP, 1},
        {-tiny, IEEEFloat::RTN, -1},
        {tiny, IEEEFloat::RTN, 0},
        {tiny, IEEEFloat::RNE, 0},
        {below, IEEEFloat::RTP, 1},
        {-below, IEEEFloat::RTN, -1},
        {-below, IEEEFloat::RTZ, 0},
    };
    // Indexed by row.mode below, so the entries must stand in the order of the mode numbers: RNE
    // 0, RTZ 1, RTP 2, RTN 3.
    SinglePrecision by_mode[4] = {
        SinglePrecision(tm, mode_term(tm, IEEEFloat::RNE)),
        SinglePrecision(tm, mode_term(tm, IEEEFloat::RTZ)),
        SinglePrecision(tm, mode_term(tm, IEEEFloat::RTP)),
        SinglePrecision(tm, mode_term(tm, IEEEFloat::RTN)),
    };
    const Term* rm = tm.make_constant(tm.make_symbol("rm", tm.get_fprounding_type()));
    SinglePrecision variable(tm, rm);
    for (const Row& row : rows) {
        EXPECT_EQ(by_mode[row.mode].convert(row.value), word32(row.result))
            << row.value << " mode " << row.mode;
        // The same row through the circuit whose mode is an input; it must agree with the one
        // built for that mode.
        EXPECT_EQ(variable.convert(row.value, row.mode), word32(row.result))
            << row.value << " mode " << row.mode;
    }
    // Over a numeral the whole circuit folds to the constant result.
    for (const Row& row : rows) {
        RecordingSink sink;
        WordClausifier c(&tm);
        c.set_fp_combination(true);
        // The numeral is given by its bit pattern and not by its value, so subnormals and signs
        // arrive unchanged.
        const Term* k =
            tm.make_fp_bits_number(QNumber(static_cast<long>(float_bits(row.value))), 8, 23);
        const Term* t = tm.make_fp_to_bv(32, mode_term(tm, row.mode), k);
        c.bit_blast(t, sink);
        BvLitList bits;
        ASSERT_TRUE(c.get_bits(t, bits));
        // With all inputs constant every gate has to fold, so not a single atom may be made.
        EXPECT_EQ(sink.num_atoms(), 0) << row.value;
        Propagator p(sink.clauses);
        // There is nothing to assume: the result must follow from the constant literals on their
        // own.
        ASSERT_TRUE(p.run({}));
        EXPECT_EQ(propagated_value(p, bits), word32(row.result))
            << row.value << " mode " << row.mode;
    }
    // Both zeros give 0 in every mode.
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_EQ(by_mode[mode].convert(0.0f), 0);
        // Negative zero differs from zero in the sign bit, and negating a zero result must leave
        // it zero.
        EXPECT_EQ(by_mode[mode].convert(-0.0f), 0);
        EXPECT_EQ(variable.convert(-0.0f, mode), 0);
    }
}

// Random single-precision values: the circuit gives IEEEFloat's conversion,
// and that is the host's rounding where the value fits a 32-bit integer.
TEST_F(FpConversion, SinglePrecisionAgainstTheHost) {
    const Term* rm = tm.make_constant(tm.make_symbol("rm", tm.get_fprounding_type()));
    SinglePrecision variable(tm, rm);
    // Indexed by the mode number like the constants above, so the order has to match RNE, RTZ,
    // RTP, RTN.
    const int host_modes[] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    // A fixed seed gives the same patterns on every run, so a failure can be repeated.
    std::mt19937 rng(32);
    const int saved = std::fegetround();
    for (int k = 0; k < 120; ++k) {
        // Exponents around the interesting range: subnormal to beyond 2^32.
        const std::uint32_t sign = rng() & 1;
        // Every third pattern takes an exponent field from 0 to 254, the others from 100 to 169,
        // which is 2^-27 to 2^42 once the bias of 127 is taken off. The field 255 is left out
        // because it encodes infinities and NaNs, for which the assertion on expected_conversion
        // below would fail.
        const std::uint32_t exponent = k % 3 == 0 ? rng() % 255 : 100 + rng() % 70;
        const std::uint32_t pattern = (sign << 31) | (exponent << 23) | (rng() & 0x7fffff);
        const float v = from_float_bits(pattern);
        const int mode = static_cast<int>(rng() % 4);
        std::uint64_t expected = 0;
        ASSERT_TRUE(
            expected_conversion(pattern, 8, 23, 32, IEEEFloat::rounding_mode(mode), expected));
        EXPECT_EQ(variable.convert(v, mode), static_cast<std::int64_t>(expected))
            << v << " mode " << mode;
        // Below 2^31 in magnitude the rounded value fits a signed 32-bit integer. Rounding cannot
        // push it over the limit, as floats that close to 2^31 are already integers.
        if (std::fabs(v) < 2147483648.0f) {
            // The host's mode is changed for the one rounding and put back before anything else
            // computes or prints a float.
            std::fesetround(host_modes[mode]);
            const float rounded = std::nearbyint(v);
            std::fesetround(saved);
            EXPECT_EQ(static_cast<std::int64_t>(expected),
                      word32(static_cast<std::int64_t>(rounded)))
                << v << " mode " << mode;
        }
    }
    std::fesetround(saved);
}

TEST_F(FpConversion, RoundingModeVariableFixedToNearestEvenIsTheConstant) {
    const Term* rm = tm.make_constant(tm.make_symbol("rm", tm.get_fprounding_type()));
    SinglePrecision variable(tm, rm);
    SinglePrecision constant(tm, tm.make_fprounding_even());
    std::mt19937 rng(5);
    for (int k = 0; k < 40; ++k) {
        // Dividing by 7 leaves fractions to round, and the scaling by 2^-10 to 2^9 varies how
        // many. The largest value is about 7.3 million, so nothing wraps.
        const float v = std::ldexp(static_cast<float>(rng() % 100000) / 7.0f,
                                   static_cast<int>(rng() % 20) - 10);
        // The variable circuit gets its mode as an assumption; the constant one has it in its term
        // and needs none.
        EXPECT_EQ(variable.convert(v, IEEEFloat::RNE), constant.convert(v)) << v;
    }
}

TEST(FpWords, RoundingModeBits) {
    // Low bit first, the two bits spell the mode's number, which is why the tests above can assume
    // a mode as a plain value.
    EXPECT_EQ(WordClausifier::fp_rounding(IEEEFloat::RNE), (BvLitList{l_false, l_false}));
    EXPECT_EQ(WordClausifier::fp_rounding(IEEEFloat::RTZ), (BvLitList{l_true, l_false}));
    EXPECT_EQ(WordClausifier::fp_rounding(IEEEFloat::RTP), (BvLitList{l_false, l_true}));
    EXPECT_EQ(WordClausifier::fp_rounding(IEEEFloat::RTN), (BvLitList{l_true, l_true}));
    // A number outside the four modes gives undefined literals instead of the bits of some other
    // mode.
    EXPECT_EQ(WordClausifier::fp_rounding(IEEEFloat::rounding_mode(4)),
              (BvLitList{l_undef, l_undef}));
    TermManager tm;
    RecordingSink sink;
    WordClausifier c(&tm);
    c.set_fp_combination(true);
    for (IEEEFloat::rounding_mode mode : all_modes) {
        const Term* t = mode_term(tm, mode);
        c.bit_blast(t, sink);
        BvLitList bits;
        ASSERT_TRUE(c.get_bits(t, bits));
        EXPECT_EQ(bits, WordClausifier::fp_rounding(mode));
    }
    const Term* rm = tm.make_constant(tm.make_symbol("rm", tm.get_fprounding_type()));
    c.bit_blast(rm, sink);
    BvLitList bits;
    ASSERT_TRUE(c.get_bits(rm, bits));
    // A variable mode gets two fresh atoms, numbered from 2. The total of 2 below shows that the
    // four constants took none.
    EXPECT_GE(bits[0], 2);
    EXPECT_GE(bits[1], 2);
    EXPECT_EQ(sink.num_atoms(), 2);
    // The variable's two bits are shared with floating point, the
    // constants' are not.
    std::vector<const Term*> fresh;
    EXPECT_TRUE(c.get_new_fp_terms(fresh));
    EXPECT_EQ(fresh, std::vector<const Term*>{rm});
}

TEST(FpWords, CombinationSwitchesTheHandlersAndListsNewTerms) {
    TermManager tm;
    RecordingSink sink;
    WordClausifier c(&tm);
    const Term* a = tm.make_constant(tm.make_symbol("a", tm.get_fp_type(3, 4)));
    const Term* b = tm.make_constant(tm.make_symbol("b", tm.get_fp_type(3, 4)));
    // 0x55 is 01010101 in binary, so its bits alternate, starting with true at the low end.
    const Term* k = tm.make_fp_bits_number(QNumber(0x55L), 3, 4);
    c.set_fp_combination(true);
    // Switching on what is already on must do no harm, so the call is made twice.
    c.set_fp_combination(true);
    EXPECT_TRUE(c.has_hook(zent::SymbolTag::FP_TO_BV));
    EXPECT_TRUE(c.has_hook(zent::SymbolTag::FP_AS_IEEEBV));
    const Term* as_bv = tm.make_fp_as_ieeebv(a);
    // The first equality gives a and b their words; the second brings in the numeral k and the
    // reinterpretation of a.
    const Term* atom =
        tm.make_and(tm.make_equal(a, b), tm.make_equal(as_bv, tm.make_fp_as_ieeebv(k)));
    const int atoms_before = sink.num_atoms();
    c.bit_blast(atom, sink);
    BvLitList ab, as_bits, kb;
    ASSERT_TRUE(c.get_bits(a, ab));
    ASSERT_TRUE(c.get_bits(as_bv, as_bits));
    ASSERT_TRUE(c.get_bits(k, kb));
    // Reinterpreting a float as its pattern is wiring: the same literals, not copies tied to them
    // by clauses.
    EXPECT_EQ(as_bits, ab);
    EXPECT_EQ(ab.size(), 8u);
    EXPECT_EQ(kb, (BvLitList{l_true, l_false, l_true, l_false, l_true, l_false, l_true, l_false}));
    EXPECT_GT(sink.num_atoms(), atoms_before);
    // Starts with an entry to show that a successful call replaces the contents. k is then missing
    // from the result because a numeral, though it has bits, is not handed over.
    std::vector<const Term*> fresh = {k};
    ASSERT_TRUE(c.get_new_fp_terms(fresh));
    EXPECT_EQ(fresh, (std::vector<const Term*>{a, b}));
    std::vector<const Term*> again = {k};
    // Each term is handed over once. With nothing new the call answers false and leaves the vector
    // as it was.
    EXPECT_FALSE(c.get_new_fp_terms(again));
    EXPECT_EQ(again, std::vector<const Term*>{k});

    // Off again: fp.to_bv is an opaque word, and its operand gets no bits.
    c.set_fp_combination(false);
    EXPECT_FALSE(c.has_hook(zent::SymbolTag::FP_TO_BV));
    EXPECT_FALSE(c.has_hook(zent::SymbolTag::FP_AS_IEEEBV));
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_fp_type(3, 4)));
    const Term* conv = tm.make_fp_to_bv(5, tm.make_fprounding_zero(), x);
    c.bit_blast(conv, sink);
    // As the conversion is now opaque, its five bits have no link to x, and x is not visited.
    EXPECT_FALSE(c.is_cached(x));
    BvLitList conv_bits;
    ASSERT_TRUE(c.get_bits(conv, conv_bits));
    EXPECT_EQ(conv_bits.size(), 5u);
    EXPECT_FALSE(c.get_new_fp_terms(again));
    // A floating-point numeral still gets its pattern.
    const Term* k2 = tm.make_fp_bits_number(QNumber(3L), 3, 4);
    c.bit_blast(k2, sink);
    EXPECT_TRUE(c.is_cached(k2));
}

// A float given its word inside a backtrack point is shared on bits of that
// point: after the pop it is handed over again, in every bit-blast mode,
// whether its word stayed or is made again; one popped with its word is not.
TEST(FpWords, AFloatSharedInsideAPoppedPointIsHandedOverAgain) {
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE("bit-blast mode " + std::to_string(mode));
        TermManager tm;
        RecordingSink sink;
        std::unique_ptr<zent::bv::WordClausifierInterface> c =
            zent::bv::make_word_clausifier(&tm, mode);
        c->set_fp_combination(true);
        const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_fp_type(3, 4)));
        const Term* y = tm.make_constant(tm.make_symbol("y", tm.get_fp_type(3, 4)));
        const Term* b = tm.make_constant(tm.make_symbol("b", tm.get_bv_type(4)));
        const Term* atom = tm.make_equal(tm.make_fp_to_bv(4, tm.make_fprounding_zero(), x), b);
        const Term* other = tm.make_equal(tm.make_fp_to_bv(4, tm.make_fprounding_zero(), y), b);
        // Set before any bit-blasting, so both floats get their words and are handed over inside
        // the point.
        c->push_backtrack_point();
        c->bit_blast(atom, sink);
        c->bit_blast(other, sink);
        std::vector<const Term*> fresh;
        ASSERT_TRUE(c->get_new_fp_terms(fresh));
        EXPECT_EQ(fresh, (std::vector<const Term*>{x, y}));
        // Takes back other and the word of y with it, while x keeps its word until the pop.
        c->retract_upto(other);
        c->pop_backtrack_point();
        // Needed in every mode: it makes the word of x again if the pop removed it, and otherwise
        // finds it in the cache.
        c->bit_blast(atom, sink);
        std::vector<const Term*> again;
        ASSERT_TRUE(c->get_new_fp_terms(again));
        // y is absent because its word was retracted and nothing bit-blasted since mentions it.
        EXPECT_EQ(again, std::vector<const Term*>{x});
        std::vector<const Term*> none;
        // Handing x over again counts as done, so a further call has nothing to report.
        EXPECT_FALSE(c->get_new_fp_terms(none));
    }
}

} // namespace
