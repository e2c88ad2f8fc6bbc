// Constant folding of floating-point operators: every fold equals the
// IEEEFloat operation applied directly.
#include "zentrov/utils/ieeefloat.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <cmath>
#include <random>
#include <string>

namespace {

using namespace simplifytesting;
using zent::IEEEFloat;
using Mode = IEEEFloat::rounding_mode;

// Compares folded floating-point terms with IEEEFloat computing on the same bit patterns, under
// the four rounding modes listed here. Numerals are made from patterns by fp, folded through the
// term manager tm and read back by bits_of, while direct gives the expected arithmetic result. An
// 8-bit format is small enough to run through exhaustively, single and double precision are
// sampled at random, and a table of hand-worked cases covers special values and terms with
// variables.
const Mode MODES[] = {IEEEFloat::RNE, IEEEFloat::RTZ, IEEEFloat::RTP, IEEEFloat::RTN};

class FpSimpl : public Simplifying {
protected:
    // The default branch stands for RTN, the one entry of MODES without its own case; a mode added
    // to MODES needs a case here, or it would be taken as rounding down.
    const Term* rounding(Mode m) {
        switch (m) {
        case IEEEFloat::RNE:
            return tm.make_fprounding_even();
        case IEEEFloat::RTZ:
            return tm.make_fprounding_zero();
        case IEEEFloat::RTP:
            return tm.make_fprounding_plus_inf();
        default:
            return tm.make_fprounding_minus_inf();
        }
    }
    const Term* fp(const QNumber& bits, unsigned long e, unsigned long s) {
        return tm.make_fp_bits_number(bits, e, s);
    }
    // Going through decimal text keeps 64-bit patterns with the sign bit set, which do not fit a
    // signed 64-bit integer.
    const Term* fp(unsigned long long bits, unsigned long e, unsigned long s) {
        return fp(QNumber::from_str(std::to_string(bits)), e, s);
    }
    // Serves floating-point and bit-vector results alike. If t is not a numeral, the expectation
    // fails with the term's text but the function still returns, with v as is_number left it.
    QNumber bits_of(const Term* t) {
        QNumber v;
        EXPECT_TRUE(tm.is_number(t->get_symbol(), &v)) << text(t);
        return v;
    }
    // The patterns the numerals admit: every non-NaN pattern and the one NaN.
    std::vector<QNumber> patterns(unsigned long e, unsigned long s) {
        std::vector<QNumber> out;
        // A pattern has e exponent bits, s fraction bits and a sign bit. The loop visits 2^(e + s
        // + 1) of them, so it suits small formats only: (3, 4) takes 256 steps.
        for (long p = 0; p < (1L << (e + s + 1)); ++p) {
            try {
                // Called just for its exception: a pattern that from_bits rejects is skipped, and
                // one that it accepts is kept.
                IEEEFloat::from_bits(QNumber(p), IEEEFloat::format(e, s));
                out.emplace_back(p);
            } catch (const zent::Exception&) {
            }
        }
        return out;
    }
    const Term* truth(bool b) { return b ? tm.make_true() : tm.make_false(); }
};

using Maker = const Term* (TermManager::*)(const Term*, const Term*, const Term*);

// IEEEFloat's own operation, for the oracle.
QNumber direct(char op, const QNumber& a, const QNumber& b, const IEEEFloat::format& f, Mode m) {
    IEEEFloat x = IEEEFloat::from_bits(a, f);
    IEEEFloat y = IEEEFloat::from_bits(b, f);
    // The mode goes on x alone, the operand that the compound assignments below update.
    x.rm = m;
    switch (op) {
    case '+':
        x += y;
        break;
    case '-':
        x -= y;
        break;
    case '*':
        x *= y;
        break;
    default:
        x /= y;
        break;
    }
    // Patterns are returned rather than floats because comparing floats would miss a wrong zero
    // sign, as +0 == -0, and would reject a correct NaN, as NaN is not equal to itself.
    return x.get_bits();
}

// Ties the character that direct switches on to the manager's function for the same operation, so
// the two fields must agree.
struct ArithOp {
    char op;
    Maker make;
};
const ArithOp ARITH[] = {{'+', &TermManager::make_fp_add},
                         {'-', &TermManager::make_fp_sub},
                         {'*', &TermManager::make_fp_mul},
                         {'/', &TermManager::make_fp_div}};

TEST_F(FpSimpl, ArithmeticOfEveryPairOfASmallFormat) {
    const IEEEFloat::format f(3, 4);
    std::vector<QNumber> all = patterns(3, 4);
    // An exponent field of 7 with a nonzero fraction is a NaN: 15 fractions times 2 signs make 30
    // patterns, of which one is admitted, leaving 227.
    ASSERT_EQ(all.size(), 256u - 30u + 1u);
    std::vector<const Term*> numerals;
    // Built once and kept in step with all, so numerals[i] is the term for the pattern all[i]
    // throughout the loops.
    for (const QNumber& p : all) {
        numerals.push_back(fp(p, 3, 4));
    }
    for (Mode m : MODES) {
        const Term* rm = rounding(m);
        for (const ArithOp& a : ARITH) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                for (std::size_t j = 0; j < all.size(); ++j) {
                    const Term* folded = (tm.*a.make)(rm, numerals[i], numerals[j]);
                    QNumber expected = direct(a.op, all[i], all[j], f, m);
                    ASSERT_EQ(bits_of(folded), expected)
                        << a.op << " mode " << m << " on " << all[i] << ", " << all[j];
                }
            }
        }
    }
}

TEST_F(FpSimpl, ComparisonsAndClassesOfEveryPatternOfASmallFormat) {
    const IEEEFloat::format f(3, 4);
    std::vector<QNumber> all = patterns(3, 4);
    for (const QNumber& a : all) {
        IEEEFloat x = IEEEFloat::from_bits(a, f);
        const Term* ta = fp(a, 3, 4);
        ASSERT_EQ(tm.make_fp_isnan(ta), truth(x.is_nan()));
        ASSERT_EQ(tm.make_fp_isinf(ta), truth(x.is_inf()));
        ASSERT_EQ(tm.make_fp_iszero(ta), truth(x.is_zero()));
        ASSERT_EQ(tm.make_fp_issubnormal(ta), truth(x.is_subnormal()));
        // self_neg works in place, so a copy is negated; x itself is still needed for the
        // comparisons with each b below.
        IEEEFloat negated = x;
        negated.self_neg();
        ASSERT_EQ(bits_of(tm.make_fp_neg(ta)), negated.get_bits());
        ASSERT_EQ(bits_of(tm.make_fp_as_ieeebv(ta)), a);
        for (const QNumber& b : all) {
            IEEEFloat y = IEEEFloat::from_bits(b, f);
            const Term* tb = fp(b, 3, 4);
            ASSERT_EQ(tm.make_fp_equal(ta, tb), truth(x == y));
            ASSERT_EQ(tm.make_fp_lt(ta, tb), truth(x < y));
            ASSERT_EQ(tm.make_fp_le(ta, tb), truth(x <= y));
        }
    }
}

TEST_F(FpSimpl, ConversionsOfEveryPatternOfASmallFormat) {
    const IEEEFloat::format f(3, 4);
    std::vector<QNumber> all = patterns(3, 4);
    for (Mode m : MODES) {
        const Term* rm = rounding(m);
        for (const QNumber& a : all) {
            const Term* ta = fp(a, 3, 4);
            // (2, 2) has less range and precision than (3, 4), so the mode affects the result
            // there; the two larger formats hold the source values exactly.
            for (IEEEFloat::format g :
                 {IEEEFloat::format(2, 2), IEEEFloat::format(4, 6), IEEEFloat::format(8, 23)}) {
                // set_format changes x, so each target starts from a fresh value, with the mode
                // set before the conversion that rounds by it.
                IEEEFloat x = IEEEFloat::from_bits(a, f);
                x.rm = m;
                x.set_format(g);
                ASSERT_EQ(bits_of(tm.make_fp_cast(g.e, g.s, rm, ta)), x.get_bits());
            }
            // To an integer by the host's rounding of the exact double; NaN,
            // infinities and values out of range are left unfolded.
            for (unsigned long w : {3ul, 8ul}) {
                const IEEEFloat x = IEEEFloat::from_bits(a, f);
                const Term* folded = tm.make_fp_to_bv(w, rm, ta);
                if (x.is_nan() || x.is_inf()) {
                    ASSERT_FALSE(tm.is_number(folded->get_symbol(), nullptr)) << text(folded);
                    continue;
                }
                const double d = std::stod(x.to_float_str());
                // nearbyint follows the host's current mode, by default to nearest with ties to
                // even, which matches RNE: 2.5 gives 2.
                const double r = m == IEEEFloat::RTZ   ? std::trunc(d)
                                 : m == IEEEFloat::RTP ? std::ceil(d)
                                 : m == IEEEFloat::RTN ? std::floor(d)
                                                       : std::nearbyint(d);
                const double limit = static_cast<double>(1L << (w - 1));
                // The range is tested after rounding: at width 3, 3.5 is in range toward zero, as
                // 3, but out of range upward, as 4. The test is lopsided because -4 has a 3-bit
                // pattern and 4 has none.
                if (r < -limit || r >= limit) {
                    ASSERT_FALSE(tm.is_number(folded->get_symbol(), nullptr)) << text(folded);
                    continue;
                }
                const long n = static_cast<long>(r);
                // A negative result is turned into its two's complement pattern: -1 at width 3 is
                // -1 + 8 = 7.
                ASSERT_EQ(bits_of(folded), QNumber(n < 0 ? n + (1L << w) : n)) << d << " " << m;
            }
        }
        for (long v = 0; v < 256; ++v) {
            const Term* b = bv(v, 8);
            // The signed reading of the byte: 255 stands for -1. Inputs such as 200 exceed 15.5,
            // so overflow under each mode is compared as well.
            QNumber s = v >= 128 ? QNumber(v - 256) : QNumber(v);
            ASSERT_EQ(bits_of(tm.make_fp_from_sbv(3, 4, rm, b)),
                      IEEEFloat::from_number(s, f, m).get_bits());
            ASSERT_EQ(bits_of(tm.make_fp_from_ubv(3, 4, rm, b)),
                      IEEEFloat::from_number(QNumber(v), f, m).get_bits());
        }
    }
}

// Every pattern, each NaN pattern included, reads as a floating-point
// numeral; the NaNs all as the one NaN.
TEST_F(FpSimpl, EveryBitPatternReadsAsANumeral) {
    const Term* nan = tm.make_fp_nan(3, 4);
    for (long v = 0; v < 256; ++v) {
        long exponent = (v >> 4) & 7;
        long fraction = v & 15;
        // For v = 0x71 the exponent is 7 and the fraction 1, so the NaN term is expected; 0x70 has
        // fraction 0 and is plus infinity, which fp builds directly.
        const Term* expected = exponent == 7 && fraction != 0 ? nan : fp(QNumber(v), 3, 4);
        ASSERT_EQ(tm.make_fp_from_ieeebv(3, 4, bv(v, 8)), expected) << v;
    }
    for (unsigned long long pattern : {0x7FC00000ULL, 0x7FC00001ULL, 0xFFFFFFFFULL}) {
        EXPECT_EQ(tm.make_fp_from_ieeebv(
                      8, 23, tm.make_bv_number(QNumber(static_cast<long>(pattern)), 32)),
                  tm.make_fp_nan(8, 23));
    }
}

TEST_F(FpSimpl, RandomSingleAndDoublePrecisionOperands) {
    // The fixed seed gives the same operands on each run, so a failure can be repeated.
    std::mt19937_64 rng(11);
    for (IEEEFloat::format f : {IEEEFloat::format(8, 23), IEEEFloat::format(11, 52)}) {
        unsigned long bits = f.e + f.s + 1;
        auto random_numeral = [&](QNumber& pattern) {
            for (;;) {
                unsigned long long p = rng();
                // Single precision keeps the low 32 bits. Double precision uses all 64, and the
                // guard avoids a shift by 64, which is undefined for a 64-bit type.
                if (bits < 64) {
                    p &= (1ULL << bits) - 1;
                }
                pattern = QNumber::from_str(std::to_string(p));
                try {
                    // Draws that from_bits rejects throw, and the loop tries again. On return,
                    // pattern holds the bits behind the returned term, so term and oracle start
                    // from the same operand.
                    IEEEFloat::from_bits(pattern, f);
                    return fp(pattern, f.e, f.s);
                } catch (const zent::Exception&) {
                }
            }
        };
        for (int round = 0; round < 400; ++round) {
            QNumber a;
            QNumber b;
            const Term* ta = random_numeral(a);
            const Term* tb = random_numeral(b);
            for (Mode m : MODES) {
                for (const ArithOp& op : ARITH) {
                    ASSERT_EQ(bits_of((tm.*op.make)(rounding(m), ta, tb)),
                              direct(op.op, a, b, f, m));
                }
            }
        }
    }
}

TEST_F(FpSimpl, PartExamples) {
    const unsigned long E = 8;
    const unsigned long S = 23;
    auto single = [&](unsigned long long bits) { return fp(bits, E, S); };
    const Term* one = single(0x3F800000);
    const Term* two = single(0x40000000);
    const Term* pzero = single(0);
    const Term* nzero = single(0x80000000);
    const Term* nan = tm.make_fp_nan(E, S);
    const Term* x = var("x", tm.get_fp_type(E, S));
    const Term* y = var("y", tm.get_fp_type(E, S));
    // A mode variable blocks folding, yet the sum under it is still expected to put its operands
    // in order.
    const Term* mode = var("mode", tm.get_fprounding_type());
    const Term* rne = tm.make_fprounding_even();
    const Term* T = tm.make_true();
    const Term* F = tm.make_false();
    // Addition, multiplication and equality may swap x and y; subtraction and less-than may not.
    // The byte 255 converts to -1 when read as signed and to 255 when unsigned. Converting 2.5 to
    // an integer gives 2 toward zero, 3 upward and 2 to nearest, where the tie goes to the even
    // neighbour.
    expect_cases({
        {"1 + 2", [&] { return tm.make_fp_add(rne, one, two); },
         [&] { return single(0x40400000); }},
        {"x + y under a mode variable", [&] { return tm.make_fp_add(mode, y, x); },
         [&] { return tm.make_fp_add(mode, x, y); }},
        {"y - x keeps its order", [&] { return tm.make_fp_sub(rne, y, x); },
         [&] { return tm.make_fp_sub(rne, y, x); }},
        {"y * x swaps", [&] { return tm.make_fp_mul(rne, y, x); },
         [&] { return tm.make_fp_mul(rne, x, y); }},
        {"1 / +0", [&] { return tm.make_fp_div(rne, one, pzero); },
         [&] { return tm.make_fp_plus_inf(E, S); }},
        {"0 / 0", [&] { return tm.make_fp_div(rne, pzero, pzero); }, [&] { return nan; }},
        {"isNaN NaN", [&] { return tm.make_fp_isnan(nan); }, [&] { return T; }},
        {"NaN == NaN", [&] { return tm.make_fp_equal(nan, nan); }, [&] { return F; }},
        {"+0 == -0", [&] { return tm.make_fp_equal(pzero, nzero); }, [&] { return T; }},
        {"-0 < +0", [&] { return tm.make_fp_lt(nzero, pzero); }, [&] { return F; }},
        {"-0 <= +0", [&] { return tm.make_fp_le(nzero, pzero); }, [&] { return T; }},
        {"NaN < 1", [&] { return tm.make_fp_lt(nan, one); }, [&] { return F; }},
        {"y == x, by id", [&] { return tm.make_fp_equal(y, x); },
         [&] { return tm.make_fp_equal(x, y); }},
        {"y < x stays", [&] { return tm.make_fp_lt(y, x); }, [&] { return tm.make_fp_lt(y, x); }},
        {"neg +0", [&] { return tm.make_fp_neg(pzero); }, [&] { return nzero; }},
        {"neg NaN", [&] { return tm.make_fp_neg(nan); }, [&] { return nan; }},
        {"as_ieee_bv 1", [&] { return tm.make_fp_as_ieeebv(one); },
         [&] { return tm.make_bv_number(QNumber(0x3F800000L), 32); }},
        {"from_ieee_bv 0x3F800000",
         [&] { return tm.make_fp_from_ieeebv(E, S, tm.make_bv_number(QNumber(0x3F800000L), 32)); },
         [&] { return one; }},
        {"from_sbv 255", [&] { return tm.make_fp_from_sbv(E, S, rne, bv(255, 8)); },
         [&] { return single(0xBF800000); }},
        {"from_ubv 255", [&] { return tm.make_fp_from_ubv(E, S, rne, bv(255, 8)); },
         [&] { return single(0x437F0000); }},
        {"to_bv 8 of -1", [&] { return tm.make_fp_to_bv(8, rne, single(0xBF800000)); },
         [&] { return bv(255, 8); }},
        {"to_bv 8 of 2.5 toward zero",
         [&] { return tm.make_fp_to_bv(8, tm.make_fprounding_zero(), single(0x40200000)); },
         [&] { return bv(2, 8); }},
        {"to_bv 8 of 2.5 upward",
         [&] { return tm.make_fp_to_bv(8, tm.make_fprounding_plus_inf(), single(0x40200000)); },
         [&] { return bv(3, 8); }},
        {"to_bv 8 of 2.5 to nearest", [&] { return tm.make_fp_to_bv(8, rne, single(0x40200000)); },
         [&] { return bv(2, 8); }},
        {"isSubnormal of the least subnormal", [&] { return tm.make_fp_issubnormal(single(1)); },
         [&] { return T; }},
        {"isZero -0", [&] { return tm.make_fp_iszero(nzero); }, [&] { return T; }},
        {"isInf -inf", [&] { return tm.make_fp_isinf(tm.make_fp_minus_inf(E, S)); },
         [&] { return T; }},
        {"cast 0.1 toward zero",
         [&] {
             // Narrowing drops 29 fraction bits worth about 0.8 of the last kept place, so
             // rounding toward zero leaves the pattern ending in CC, and rounding to nearest goes
             // one up to CD.
             return tm.make_fp_cast(E, S, tm.make_fprounding_zero(),
                                    fp(0x3FB999999999999AULL, 11, 52));
         },
         [&] { return single(0x3DCCCCCC); }},
        {"cast 0.1 to nearest",
         [&] { return tm.make_fp_cast(E, S, rne, fp(0x3FB999999999999AULL, 11, 52)); },
         [&] { return single(0x3DCCCCCD); }},
    });
}

} // namespace
