// Circuits of wide words against big-number arithmetic on random values.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include <functional>
#include <random>
#include <string>

namespace {

using namespace bvtesting;
using zent::BVNumber;
using zent::QNumber;

// Picks one of six shapes with about equal chance, so the edge values 0, 1, all ones and the lone
// sign bit turn up even in a handful of samples. The result has to lie in 0 to 2^w - 1; the
// small-number case reaches w + 2, which fits from w = 3 up.
QNumber random_word(std::mt19937_64& rng, unsigned long w) {
    QNumber v(0L);
    switch (rng() % 6) {
    case 0:
        return v;
    case 1:
        return QNumber(1L);
    case 2:
        return big_mask(w);
    case 3:
        // Only the sign bit is set: the most negative value when read as signed, the one whose
        // magnitude has no positive counterpart at this width.
        return BVNumber::pow2(w - 1);
    case 4:
        // A small shift amount or divisor.
        return QNumber(static_cast<long>(rng() % (w + 3)));
    default:
        // Each bit is drawn on its own, so a word of any width can be built without going through
        // a machine integer.
        for (unsigned long i = 0; i < w; ++i) {
            if (rng() & 1) {
                BVNumber::set_bit(v, i, true);
            }
        }
        return v;
    }
}

// Reads an unsigned word as two's complement. At w = 4, 13 has bit 3 set and becomes 13 - 16 = -3,
// while 5 stays 5. The argument must already be below 2^w.
QNumber to_signed_big(const QNumber& a, unsigned long w) {
    return BVNumber::test_bit(a, w - 1) ? a - BVNumber::pow2(w) : a;
}

// Inverse of to_signed_big: at w = 4, -3 becomes -3 + 16 = 13. A result of +8, which no signed
// 4-bit word holds, stays 8, the pattern of -8.
QNumber from_signed_big(const QNumber& a, unsigned long w) {
    return big_trim(sgn(a) < 0 ? a + BVNumber::pow2(w) : a, w);
}

// Truncating quotient and the remainder with the dividend's sign.
void signed_divmod(const QNumber& a, const QNumber& b, QNumber& q, QNumber& r) {
    QNumber qa, ra;
    big_divmod(abs(a), abs(b), qa, ra);
    // Dividing magnitudes first makes the quotient round toward zero: -7 by 2 gives 3 and 1, then
    // q = -3 and r = -1; 7 by -2 gives q = -3 and r = 1. Callers deal with a zero divisor before
    // they get here.
    q = (sgn(a) < 0) != (sgn(b) < 0) ? qa.neg() : qa;
    r = sgn(a) < 0 ? ra.neg() : ra;
}

// A value known to be below 2^63.
unsigned long small(const QNumber& q) {
    unsigned long v = 0;
    // Bits from 63 up are not read, so a larger value would be silently cut down. Callers check
    // amount_below first.
    for (unsigned i = 0; i < 63; ++i) {
        if (BVNumber::test_bit(q, i)) {
            v |= 1ul << i;
        }
    }
    return v;
}

// Compares as big numbers, before any narrowing. At w = 72 an amount of 2^71 would come out of
// small() as 0 and look like no shift at all.
bool amount_below(const QNumber& b, unsigned long w) {
    return b < QNumber(static_cast<long>(w));
}

// Pairs the term under test with its reference: eval gets the width and both operands as unsigned
// words and returns the expected unsigned word, or 0 or 1 for a predicate. Operators with divides
// set are skipped above 64 bits.
struct WideOp {
    const char* name;
    bool divides;
    std::function<const Term*(TermManager&, const Term*, const Term*)> make;
    std::function<QNumber(unsigned long, const QNumber&, const QNumber&)> eval;
};

std::vector<WideOp> wide_operators() {
    using T = const Term*;
    using Q = const QNumber&;
    return {
        {"bvadd", false, [](TermManager& tm, T x, T y) { return tm.make_bv_add(x, y); },
         [](unsigned long w, Q a, Q b) { return big_trim(a + b, w); }},
        {"bvsub", false, [](TermManager& tm, T x, T y) { return tm.make_bv_sub(x, y); },
         [](unsigned long w, Q a, Q b) { return big_trim(a + BVNumber::pow2(w) - b, w); }},
        {"bvneg", false, [](TermManager& tm, T x, T) { return tm.make_bv_neg(x); },
         [](unsigned long w, Q a, Q) { return big_trim(BVNumber::pow2(w) - a, w); }},
        {"bvmul", false, [](TermManager& tm, T x, T y) { return tm.make_bv_mul(x, y); },
         [](unsigned long w, Q a, Q b) { return big_trim(a * b, w); }},
        {"bvudiv", true, [](TermManager& tm, T x, T y) { return tm.make_bv_udiv(x, y); },
         [](unsigned long w, Q a, Q b) {
             QNumber q, r;
             if (sgn(b) == 0) {
                 // SMT-LIB defines unsigned division by zero as the all-ones word.
                 return big_mask(w);
             }
             big_divmod(a, b, q, r);
             return q;
         }},
        {"bvurem", true, [](TermManager& tm, T x, T y) { return tm.make_bv_urem(x, y); },
         [](unsigned long, Q a, Q b) {
             QNumber q, r;
             if (sgn(b) == 0) {
                 return a;
             }
             big_divmod(a, b, q, r);
             return r;
         }},
        {"bvsdiv", true, [](TermManager& tm, T x, T y) { return tm.make_bv_sdiv(x, y); },
         [](unsigned long w, Q a, Q b) {
             const QNumber sa = to_signed_big(a, w);
             if (sgn(b) == 0) {
                 // bvsdiv divides magnitudes with bvudiv and then fixes the sign, so a zero
                 // divisor gives all ones (-1) for a non-negative dividend, and its negation, 1,
                 // for a negative one.
                 return sgn(sa) < 0 ? QNumber(1L) : big_mask(w);
             }
             QNumber q, r;
             signed_divmod(sa, to_signed_big(b, w), q, r);
             // The most negative value divided by -1 gives +2^(w-1), which converts back to the
             // dividend's own pattern, the wrapped result SMT-LIB asks for.
             return from_signed_big(q, w);
         }},
        {"bvsrem", true, [](TermManager& tm, T x, T y) { return tm.make_bv_srem(x, y); },
         [](unsigned long w, Q a, Q b) {
             if (sgn(b) == 0) {
                 return a;
             }
             QNumber q, r;
             signed_divmod(to_signed_big(a, w), to_signed_big(b, w), q, r);
             return from_signed_big(r, w);
         }},
        {"bvshl", false, [](TermManager& tm, T x, T y) { return tm.make_bv_lshl(x, y); },
         [](unsigned long w, Q a, Q b) {
             return amount_below(b, w) ? big_trim(a * BVNumber::pow2(small(b)), w) : QNumber(0L);
         }},
        {"bvlshr", false, [](TermManager& tm, T x, T y) { return tm.make_bv_lshr(x, y); },
         [](unsigned long w, Q a, Q b) {
             // The division is exact, and floor then drops the bits shifted out: 13 by 2 is 13/4,
             // giving 3.
             return amount_below(b, w) ? (a / BVNumber::pow2(small(b))).floor() : QNumber(0L);
         }},
        {"bvashr", false, [](TermManager& tm, T x, T y) { return tm.make_bv_ashr(x, y); },
         [](unsigned long w, Q a, Q b) {
             const QNumber sa = to_signed_big(a, w);
             // Amounts of w or more are all treated as w: a signed value over 2^w floors to 0 or
             // -1, a word filled with the sign bit.
             const unsigned long k = amount_below(b, w) ? small(b) : w;
             // Floor rather than truncation matches an arithmetic shift: at w = 4, -3 shifted by 1
             // is -1.5, giving -2 (1101 to 1110).
             return from_signed_big((sa / BVNumber::pow2(k)).floor(), w);
         }},
        {"bvult", false, [](TermManager& tm, T x, T y) { return tm.make_bv_ult(x, y); },
         [](unsigned long, Q a, Q b) { return QNumber(a < b ? 1L : 0L); }},
        {"bvule", false, [](TermManager& tm, T x, T y) { return tm.make_bv_ule(x, y); },
         [](unsigned long, Q a, Q b) { return QNumber(a <= b ? 1L : 0L); }},
        {"bvslt", false, [](TermManager& tm, T x, T y) { return tm.make_bv_slt(x, y); },
         [](unsigned long w, Q a, Q b) {
             return QNumber(to_signed_big(a, w) < to_signed_big(b, w) ? 1L : 0L);
         }},
        {"bvsle", false, [](TermManager& tm, T x, T y) { return tm.make_bv_sle(x, y); },
         [](unsigned long w, Q a, Q b) {
             return QNumber(to_signed_big(a, w) <= to_signed_big(b, w) ? 1L : 0L);
         }},
        {"=", false, [](TermManager& tm, T x, T y) { return tm.make_equal(x, y); },
         [](unsigned long, Q a, Q b) { return QNumber(a == b ? 1L : 0L); }},
    };
}

// Every operator of wide_operators at a few widths, the 64-bit boundary and
// beyond it included, over random values and the special ones.
TEST(WideWords, CircuitsAgreeWithBigNumberArithmetic) {
    // The fixed seed makes failures repeatable. One stream serves all widths and operators, so
    // adding or reordering an operator changes the samples of those after it.
    std::mt19937_64 rng(6064);
    TermManager tm;
    for (unsigned long w : {13ul, 64ul, 72ul}) {
        const Term* x =
            tm.make_constant(tm.make_symbol("wx" + std::to_string(w), tm.get_bv_type(w)));
        const Term* y =
            tm.make_constant(tm.make_symbol("wy" + std::to_string(w), tm.get_bv_type(w)));
        for (const WideOp& op : wide_operators()) {
            if (w > 64 && op.divides) {
                continue;
            }
            SCOPED_TRACE(std::string(op.name) + " at width " + std::to_string(w));
            RecordingSink sink;
            zent::bv::WordClausifier c(&tm);
            const Term* t = op.make(tm, x, y);
            c.bit_blast(t, sink);
            // bvneg ignores y, so blasting t alone need not reach it, yet the bits of y are read
            // below for every operator.
            c.notify_interface_term(y, sink);
            BvLitList out, xb, yb;
            ASSERT_TRUE(c.get_bits(t, out));
            ASSERT_TRUE(c.get_bits(x, xb));
            ASSERT_TRUE(c.get_bits(y, yb));
            Propagator p(sink.clauses);
            const int samples = w > 64 ? 4 : 6;
            for (int k = 0; k < samples; ++k) {
                // Separate statements fix the order of the two draws, which function arguments
                // would leave open.
                const QNumber a = random_word(rng, w);
                const QNumber b = random_word(rng, w);
                BvLitList assumed;
                assume_number(assumed, xb, a);
                assume_number(assumed, yb, b);
                // With every input bit assumed, unit propagation alone must run without conflict
                // and settle the whole output; no search is involved.
                ASSERT_TRUE(p.run(assumed));
                QNumber got;
                ASSERT_TRUE(propagated_number(p, out, got));
                EXPECT_EQ(got, op.eval(w, a, b)) << a << " " << b;
            }
        }
    }
}

// Multiplication by a constant: one adder per set bit, at widths beyond 64
// bits with constants of the big-number form.
TEST(WideWords, MultiplicationByWideConstants) {
    std::mt19937_64 rng(17);
    TermManager tm;
    for (unsigned long w : {40ul, 80ul}) {
        const Term* x =
            tm.make_constant(tm.make_symbol("cx" + std::to_string(w), tm.get_bv_type(w)));
        for (int round = 0; round < 3; ++round) {
            // The constant can also be 0, 1, all ones or a single top bit, from no set bits to w
            // of them.
            const QNumber c = random_word(rng, w);
            RecordingSink sink;
            zent::bv::WordClausifier clausifier(&tm);
            const Term* t = tm.make_bv_mul(tm.make_bv_number(c, w), x);
            clausifier.bit_blast(t, sink);
            BvLitList out, xb;
            ASSERT_TRUE(clausifier.get_bits(t, out));
            ASSERT_TRUE(clausifier.get_bits(x, xb));
            Propagator p(sink.clauses);
            // One circuit per constant is checked against several multiplicands.
            for (int k = 0; k < 3; ++k) {
                const QNumber a = random_word(rng, w);
                BvLitList assumed;
                assume_number(assumed, xb, a);
                ASSERT_TRUE(p.run(assumed));
                QNumber got;
                ASSERT_TRUE(propagated_number(p, out, got));
                EXPECT_EQ(got, big_trim(a * c, w)) << c << " * " << a;
            }
        }
    }
}

} // namespace
