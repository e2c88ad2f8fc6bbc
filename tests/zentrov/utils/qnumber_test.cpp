/*
 * Checks rational numbers that live in one of two forms, a small one in machine words and a big
 * one held by GMP. Fixed cases pin down values, text, hashes, errors and the form of a result,
 * which matters because some integer operations round differently in the two forms. A differential
 * part then draws random operands, carries out each operation both here and in GMP, and compares
 * the outcomes. Helpers build big numbers from values that would also fit the small form, so both
 * sets of code paths see the same values.
 */
#include "zentrov/utils/exception.h"
#include "zentrov/utils/qnumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>
#include <string>

using zent::QNumber;

namespace {

// An owned GMP rational, the oracle of these tests.
struct Mpq {
    Mpq() { mpq_init(q); }
    // The target must be initialised before to_mpq writes to it.
    explicit Mpq(const QNumber& x) {
        mpq_init(q);
        x.to_mpq(q);
    }
    // Copying the mpq_t member by member would share its limbs, and both destructors would then
    // clear them.
    Mpq(const Mpq& o) {
        mpq_init(q);
        mpq_set(q, o.q);
    }
    Mpq& operator=(const Mpq&) = delete;
    ~Mpq() { mpq_clear(q); }
    // With a null buffer GMP allocates the string through its current allocator, so the matching
    // free function has to release it. That function wants the allocated size, which is the length
    // plus one for the terminator.
    std::string str() const {
        char* s = mpq_get_str(nullptr, 10, q);
        std::string r(s);
        void (*free_fn)(void*, size_t);
        mp_get_memory_functions(nullptr, nullptr, &free_fn);
        free_fn(s, r.size() + 1);
        return r;
    }
    mpq_t q;
};

// Forces the big form even for values such as 5 that would fit the small one, so tests can reach
// the big code with readable numbers.
QNumber big_q(const char* text) {
    QNumber x = QNumber::from_str(text);
    x.make_big();
    return x;
}

// Builds 2^n by setting bit n of a zero; the last constructor argument asks for the big form
// whatever the size. The GMP integers are cleared before the return, so the number must not depend
// on them.
QNumber pow2_big(unsigned long n) {
    mpz_t num;
    mpz_t one;
    mpz_init(num);
    mpz_init_set_ui(one, 1);
    mpz_setbit(num, n);
    QNumber r(num, one, true);
    mpz_clear(num);
    mpz_clear(one);
    return r;
}

// The value is in lowest terms with a positive denominator, and a small
// value never holds LONG_MIN.
::testing::AssertionResult canonical(const QNumber& x) {
    Mpq m(x);
    mpz_t g;
    mpz_init(g);
    mpz_gcd(g, mpq_numref(m.q), mpq_denref(m.q));
    // For zero the gcd equals the denominator, so zero passes only as 0/1.
    bool ok = mpz_cmp_ui(g, 1) == 0 && mpz_sgn(mpq_denref(m.q)) > 0;
    mpz_clear(g);
    if (!ok) {
        return ::testing::AssertionFailure() << x << " is not in lowest terms";
    }
    // The small form leaves LONG_MIN out because its negation does not fit a long. The search
    // looks at the text, so it tests the numerator, the one part that carries a sign.
    if (x.is_small() && x.to_str().find("-9223372036854775808") != std::string::npos) {
        return ::testing::AssertionFailure() << x << " holds LONG_MIN in the small form";
    }
    return ::testing::AssertionSuccess();
}

TEST(QNumberArithmetic, SmallResultsStayReduced) {
    QNumber half(1, 2);
    QNumber sum = half + QNumber(-1, 2);
    EXPECT_TRUE(sum.is_small());
    EXPECT_EQ(sum.to_str(), "0");
    // A sum of zero must come out as 0/1; a leftover denominator of 2 would break equality and
    // hashing.
    EXPECT_EQ(sum.get_den(), 1);
    QNumber s2 = QNumber(1, 6) + QNumber(1, 3);
    EXPECT_TRUE(s2.is_small());
    EXPECT_EQ(s2.to_str(), "1/2");
}

TEST(QNumberArithmetic, OverflowSwitchesToBigForm) {
    QNumber up = QNumber(LONG_MAX) + QNumber(1);
    EXPECT_FALSE(up.is_small());
    EXPECT_EQ(up.to_str(), "9223372036854775808");
    // The result would fit a long, but it is LONG_MIN, which belongs to the big form.
    QNumber down = QNumber(-LONG_MAX) - QNumber(1);
    EXPECT_FALSE(down.is_small());
    EXPECT_EQ(down.to_str(), "-9223372036854775808");
    // x - 1 leaves the small form at -2^63 + 1 already.
    QNumber m = QNumber(-LONG_MAX) - 1L;
    EXPECT_FALSE(m.is_small());
    EXPECT_EQ(m.to_str(), "-9223372036854775808");
    QNumber p = QNumber(LONG_MAX - 1) + 1L;
    EXPECT_TRUE(p.is_small());
    EXPECT_EQ(p, LONG_MAX);
}

TEST(QNumberArithmetic, LeastMachineValueIsNeverSmall) {
    EXPECT_FALSE(QNumber(LONG_MIN).is_small());
    // The reduced value -2^62 would fit a word, yet a number built from LONG_MIN stays big.
    QNumber half(LONG_MIN, 2);
    EXPECT_FALSE(half.is_small());
    EXPECT_EQ(half.to_str(), "-4611686018427387904");
    // The sign moves to the numerator, leaving the denominator 2^63, one more than a long can
    // hold.
    QNumber r(3, LONG_MIN);
    EXPECT_EQ(r.to_str(), "-3/9223372036854775808");
    QNumber x(5);
    x = LONG_MIN;
    EXPECT_FALSE(x.is_small());
    EXPECT_EQ(QNumber(LONG_MIN).neg().to_str(), "9223372036854775808");
    EXPECT_EQ(QNumber(LONG_MAX).neg(), QNumber(-LONG_MAX));
    EXPECT_TRUE(QNumber(LONG_MAX).neg().is_small());
}

TEST(QNumberArithmetic, AssignmentKeepsBigTargetBig) {
    // Assignment of a small value keeps the target's big form, so is_small() being false does not
    // mean that the value is large.
    QNumber target = big_q("12345678901234567890123");
    target = QNumber(3);
    EXPECT_FALSE(target.is_small());
    EXPECT_EQ(target, QNumber(3));
    EXPECT_EQ(target, 3);
    // Equal numbers hash equally in either form.
    EXPECT_EQ(target.hash(), QNumber(3).hash());
    target = 7L;
    EXPECT_FALSE(target.is_small());
    EXPECT_EQ(target, 7);

    QNumber small(1);
    // The target takes over the big form of its source, although 5 would fit the small one.
    small = big_q("5");
    EXPECT_FALSE(small.is_small());
    EXPECT_EQ(small, 5);
}

TEST(QNumberArithmetic, ProductWithZero) {
    // A zero factor brings the result back to the small form with denominator 1, whether the big
    // operand was a fraction or an integer.
    QNumber frac = big_q("1/3");
    frac *= QNumber(0);
    EXPECT_TRUE(frac.is_small());
    EXPECT_EQ(frac.to_str(), "0");
    QNumber whole = big_q("3");
    whole *= QNumber(0);
    EXPECT_TRUE(whole.is_small());
    EXPECT_EQ(whole, 0);
}

// Big operands whose result fits come back to the small form; results
// beyond it, and LONG_MIN, stay big.
TEST(QNumberArithmetic, ResultsThatFitReturnToTheSmallForm) {
    QNumber sum = big_q("12345678901234567890123");
    sum -= big_q("12345678901234567890000");
    EXPECT_TRUE(sum.is_small());
    EXPECT_EQ(sum, 123);
    // The sevens cancel and 12345678901234567890 / 1234567890123456789 leaves 10, so the fit can
    // be judged only after reduction.
    QNumber product = big_q("12345678901234567890/7");
    product *= big_q("7/1234567890123456789");
    EXPECT_TRUE(product.is_small());
    EXPECT_EQ(product, 10);
    QNumber addmul(1);
    // 1 + 10^20 / 10^17 = 1001: one factor is big, the other small, and the result fits again.
    addmul.self_addmul(big_q("100000000000000000000"), QNumber(1, 100000000000000000L));
    EXPECT_TRUE(addmul.is_small());
    EXPECT_EQ(addmul, 1001);
    QNumber still = QNumber(LONG_MAX) + QNumber(LONG_MAX);
    EXPECT_FALSE(still.is_small());
    QNumber least = big_q("-9223372036854775807");
    least -= QNumber(1);
    EXPECT_FALSE(least.is_small());
    EXPECT_EQ(least.to_str(), "-9223372036854775808");
}

TEST(QNumberArithmetic, Division) {
    EXPECT_EQ((QNumber(1, 2) / QNumber(-3, 4)).to_str(), "-2/3");
    EXPECT_EQ((QNumber(3) / QNumber(-6)).to_str(), "-1/2");
    EXPECT_EQ((6L / QNumber(4)).to_str(), "3/2");
    EXPECT_EQ((LONG_MIN / QNumber(2)).to_str(), "-4611686018427387904");
    EXPECT_EQ(QNumber(-2, 3).inv().to_str(), "-3/2");
    // The inverse of a big number stays big even when it would fit, and the sign stays with the
    // numerator.
    QNumber b = big_q("-2/3").inv();
    EXPECT_FALSE(b.is_small());
    EXPECT_EQ(b.to_str(), "-3/2");
}

TEST(QNumberArithmetic, DivisionByZeroThrows) {
    QNumber x(5);
    EXPECT_THROW(x /= QNumber(0), zent::Exception);
    // The failed division must leave its target unchanged.
    EXPECT_EQ(x, 5);
    EXPECT_THROW(x / big_q("0"), zent::Exception);
    EXPECT_THROW(3L / QNumber(0), zent::Exception);
    EXPECT_THROW(QNumber(0).inv(), zent::Exception);
    QNumber q;
    QNumber r;
    EXPECT_THROW(x.divmod(QNumber(0), q, r), zent::Exception);
    EXPECT_THROW(big_q("7").divmod(big_q("0"), q, r), zent::Exception);
    // Asking whether zero divides something is an error, not a plain false.
    EXPECT_THROW(QNumber(0).divides(QNumber(4)), zent::Exception);
    EXPECT_THROW(big_q("0").divides(pow2_big(70)), zent::Exception);
    EXPECT_THROW(QNumber(1, 0), zent::Exception);
    try {
        QNumber(1) / QNumber(0);
    } catch (const zent::Exception& e) {
        EXPECT_STREQ(e.what(), "division by zero");
    }
}

TEST(QNumberArithmetic, AliasedOperands) {
    QNumber x(LONG_MAX);
    // The target is also the operand, so its old parts must be read before they are overwritten.
    // The sum 2 * (2^63 - 1) overflows as well, which makes the form change in the middle of the
    // aliased call.
    x += x;
    EXPECT_EQ(x.to_str(), "18446744073709551614");
    QNumber y(3, 7);
    y *= y;
    EXPECT_EQ(y.to_str(), "9/49");
    QNumber z(5, 3);
    // An operand that is also the target, on purpose.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wself-assign-overloaded"
#endif
    z /= z;
    EXPECT_EQ(z, 1);
    QNumber w = big_q("10");
    w -= w;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    EXPECT_EQ(w, 0);
    QNumber q(-7);
    QNumber r;
    // The number is both dividend and quotient target: -7 = 2 * -3 - 1 holds only if the dividend
    // is read before the quotient is stored.
    q.divmod(QNumber(2), q, r);
    EXPECT_EQ(q, -3);
    EXPECT_EQ(r, -1);
}

TEST(QNumberIntegers, FloorAndDecompose) {
    // Floor rounds down, so -3.5 gives -4, where truncation would give -3.
    EXPECT_EQ(QNumber(-7, 2).floor(), -4);
    EXPECT_EQ(QNumber(7, 2).floor(), 3);
    EXPECT_EQ(big_q("-7/2").floor(), -4);
    EXPECT_EQ(QNumber(-4).floor(), -4);

    struct Case {
        bool make_big;
        const char* value;
        long quotient;
        const char* rest;
    };
    // self_decompose returns the whole part and leaves the rest in the number, so the two add up
    // to the old value. The small form truncates, splitting -7/2 into -3 and -1/2; the big form
    // rounds down, giving -4 and 1/2.
    const Case cases[] = {
        {false, "-7/2", -3, "-1/2"}, {true, "-7/2", -4, "1/2"}, {false, "7/2", 3, "1/2"},
        {true, "7/2", 3, "1/2"},     {false, "6", 6, "0"},      {true, "-6", -6, "0"},
    };
    for (const Case& c : cases) {
        QNumber x = c.make_big ? big_q(c.value) : QNumber::from_str(c.value);
        QNumber q = x.self_decompose();
        EXPECT_EQ(q, c.quotient) << c.value;
        EXPECT_EQ(x.to_str(), c.rest) << c.value;
        EXPECT_TRUE(canonical(x));
        // The whole part comes back in the form of the number it was taken from.
        EXPECT_EQ(q.is_small(), !c.make_big);
    }
}

TEST(QNumberIntegers, DivmodConventions) {
    QNumber q;
    QNumber r;
    // Two small operands truncate towards zero, so the remainder takes the sign of the dividend.
    QNumber(-7).divmod(QNumber(2), q, r);
    EXPECT_EQ(q, -3);
    EXPECT_EQ(r, -1);
    // One big operand is enough to switch to rounding down: -7 = 2 * -4 + 1, with a remainder that
    // is not negative for this positive divisor.
    big_q("-7").divmod(QNumber(2), q, r);
    EXPECT_EQ(q, -4);
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(q.is_small());
    EXPECT_FALSE(r.is_small());
    // A big target keeps its form under the small convention.
    QNumber(7).divmod(QNumber(2), q, r);
    EXPECT_EQ(q, 3);
    EXPECT_FALSE(q.is_small());
}

TEST(QNumberIntegers, Divides) {
    // The receiver is the divisor: this asks whether 3 divides -9. Signs play no part.
    EXPECT_TRUE(QNumber(3).divides(QNumber(-9)));
    EXPECT_TRUE(QNumber(-2).divides(pow2_big(70)));
    EXPECT_FALSE(QNumber(2).divides(QNumber(7)));
    EXPECT_TRUE(pow2_big(70).divides(pow2_big(71)));
    EXPECT_FALSE(pow2_big(70).divides(QNumber(8)));
    EXPECT_TRUE(big_q("4").divides(QNumber(8)));
}

TEST(QNumberIntegers, GcdAndLcm) {
    EXPECT_EQ(zent::gcd(0L, 0L), 0);
    EXPECT_EQ(zent::gcd(0L, -6L), 6);
    EXPECT_EQ(zent::gcd(12L, 18L), 6);
    // The table holds the result under both orders of the arguments.
    EXPECT_EQ(zent::gcd_cache[12][18], 6);
    EXPECT_EQ(zent::gcd_cache[18][12], 6);
    // 2^63 - 1 is a multiple of 7, because 2^3 leaves remainder 1 on division by 7 and 63 is a
    // multiple of 3.
    EXPECT_EQ(zent::gcd(LONG_MAX, 7L), 7);

    EXPECT_EQ(zent::gcd(QNumber(-12), QNumber(18)), 6);
    // The gcd with zero is the absolute value of the other operand, here still in its big form.
    QNumber g = zent::gcd(QNumber(0), big_q("-15"));
    EXPECT_FALSE(g.is_small());
    EXPECT_EQ(g, 15);
    // A big operand does not force a big result: the common divisor 2 comes back small, while 2^65
    // below cannot.
    QNumber g2 = zent::gcd(QNumber(6), pow2_big(70));
    EXPECT_TRUE(g2.is_small());
    EXPECT_EQ(g2, 2);
    QNumber g3 = zent::gcd(pow2_big(70), pow2_big(65));
    EXPECT_FALSE(g3.is_small());
    EXPECT_EQ(g3, pow2_big(65));

    EXPECT_EQ(zent::lcm(QNumber(4), QNumber(6)), 12);
    EXPECT_TRUE(zent::lcm(QNumber(4), QNumber(6)).is_small());
    // 3 * 2^62 exceeds LONG_MAX, so the product has to move to the big form instead of wrapping.
    QNumber l = zent::lcm(QNumber(1L << 62), QNumber(3));
    EXPECT_FALSE(l.is_small());
    EXPECT_EQ(l.to_str(), "13835058055282163712");
}

TEST(QNumberIntegers, DenominatorNumeratorAndFits) {
    EXPECT_EQ(QNumber(5, 7).get_den(), 7);
    mpz_t n;
    mpz_t d;
    mpz_init_set_ui(n, 3);
    mpz_init(d);
    mpz_setbit(d, 40);
    QNumber x(n, d);
    // 3/2^40 would fit in machine words, but construction from GMP integers goes to the big form
    // well before that limit.
    EXPECT_FALSE(x.is_small());
    QNumber den = x.get_den();
    EXPECT_FALSE(den.is_small());
    EXPECT_EQ(den, QNumber(1L << 40));
    EXPECT_TRUE(x.get_num().is_small());
    EXPECT_EQ(x.get_num(), 3);
    mpz_clear(n);
    mpz_clear(d);

    // fits(n) asks whether the value can be written in n bits without a sign: 255 needs 8 bits and
    // 256 needs 9.
    EXPECT_TRUE(QNumber(255).fits(8));
    EXPECT_FALSE(QNumber(256).fits(8));
    EXPECT_TRUE(QNumber(LONG_MAX).fits(64));
    EXPECT_TRUE(QNumber(LONG_MAX).fits(63));
    EXPECT_FALSE(QNumber(LONG_MAX).fits(62));
    EXPECT_TRUE(big_q("255").fits(8));
    EXPECT_FALSE(big_q("256").fits(8));
    // 2^70 has its single one at bit 70 and so needs 71 bits.
    EXPECT_TRUE(pow2_big(70).fits(71));
    EXPECT_FALSE(pow2_big(70).fits(70));
    EXPECT_TRUE(QNumber(3).is_integer());
    EXPECT_FALSE(QNumber(3, 2).is_integer());
    EXPECT_TRUE(big_q("3").is_integer());
    EXPECT_FALSE(big_q("3/2").is_integer());
}

TEST(QNumberCompare, CmpTable) {
    struct Case {
        QNumber a;
        QNumber b;
        int expected;
    };
    // The rows with numerators and denominators near LONG_MAX overflow 64 bits when
    // cross-multiplied. Since n/(n-1) falls as n grows, the row starting with LONG_MAX expects -1,
    // and its negated twin expects 1.
    const Case cases[] = {
        {QNumber(1, 3), QNumber(2, 6), 0},
        {QNumber(-1, 2), QNumber(0), -1},
        {QNumber(0), QNumber(-1, 2), 1},
        {pow2_big(70), QNumber(5), 1},
        {QNumber(LONG_MAX), pow2_big(63), -1},
        {pow2_big(63), QNumber(LONG_MAX), 1},
        {QNumber(-LONG_MAX), QNumber(LONG_MIN), 1},
        {QNumber(LONG_MIN), QNumber(-LONG_MAX), -1},
        {QNumber(LONG_MAX, LONG_MAX - 1), QNumber(LONG_MAX - 1, LONG_MAX - 2), -1},
        {QNumber(-LONG_MAX, LONG_MAX - 1), QNumber(-(LONG_MAX - 1), LONG_MAX - 2), 1},
        {big_q("7/3"), QNumber(7, 3), 0},
        {big_q("-7/3"), QNumber(-7, 3), 0},
        {QNumber(0), big_q("0"), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zent::cmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(c.a < c.b, c.expected < 0) << c.a << " vs " << c.b;
        EXPECT_EQ(c.a == c.b, c.expected == 0) << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign, which also runs each mixed pair with its forms
        // exchanged.
        EXPECT_EQ(zent::cmp(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
    EXPECT_TRUE(QNumber(-1) < 0L);
    EXPECT_FALSE(QNumber(0) < 0L);
    EXPECT_TRUE(LONG_MIN < QNumber(-LONG_MAX));
    // LONG_MIN + 2 equals -LONG_MAX + 1, just above the left side.
    EXPECT_TRUE(QNumber(-LONG_MAX) < LONG_MIN + 2);
}

TEST(QNumberCompare, SignAndAbs) {
    EXPECT_EQ(zent::sgn(QNumber(-3, 4)), -1);
    EXPECT_EQ(zent::sgn(QNumber(0)), 0);
    EXPECT_EQ(zent::sgn(pow2_big(70)), 1);
    // Taking the absolute value keeps the form of the operand.
    QNumber a = zent::abs(big_q("-5/3"));
    EXPECT_FALSE(a.is_small());
    EXPECT_EQ(a.to_str(), "5/3");
    EXPECT_EQ(zent::abs(QNumber(-5, 3)).to_str(), "5/3");
}

TEST(QNumberHash, FormulaAndFormIndependence) {
    // numerator rotated by 32 bits plus twice the denominator
    EXPECT_EQ(QNumber(3, 4).hash(), (3ULL << 32) + 8);
    // The numerator -1 is all ones, so the rotation leaves it unchanged; adding twice the
    // denominator wraps round to 1.
    EXPECT_EQ(QNumber(-1).hash(), 0xFFFFFFFFFFFFFFFFULL + 2);
    // All of these fit the small form, the last two at its edges, so each can be hashed in both
    // forms.
    const char* texts[] = {"0", "7", "-7/3", "9223372036854775807", "-9223372036854775807/2"};
    for (const char* t : texts) {
        EXPECT_EQ(QNumber::from_str(t).hash(), big_q(t).hash()) << t;
    }
    // Values only the big form holds use the limb hash.
    QNumber p = pow2_big(64);
    std::uint64_t h = 0;
    // The limbs of 2^64 from the lowest up are 0 and 1, followed by the denominator's single limb
    // 1. The mixing depends on their order.
    for (std::uint64_t limb : {0ULL, 1ULL, 1ULL}) {
        h ^= limb + (h >> 2) + (h << 6);
    }
    EXPECT_EQ(p.hash(), h);
}

TEST(QNumberText, FromStr) {
    struct Case {
        const char* text;
        const char* value;
        bool small;
    };
    // Empty text and a lone minus read as zero. A decimal becomes a reduced fraction, as -1.25 =
    // -125/100 = -5/4. The last column shows that the form can depend on the spelling:
    // "3000000000" is small, "3000000000.0" is big.
    const Case cases[] = {
        {"", "0", true},
        {"-", "0", true},
        {"42", "42", true},
        {"-0", "0", true},
        {"-9223372036854775808", "-9223372036854775808", false},
        {"9223372036854775808", "9223372036854775808", false},
        {"9223372036854775807", "9223372036854775807", true},
        {"-9223372036854775807", "-9223372036854775807", true},
        {"0.5", "1/2", true},
        {"-1.25", "-5/4", true},
        {"3/6", "1/2", true},
        {"-3/6", "-1/2", true},
        {"5.", "5", true},
        {"3000000000", "3000000000", true},
        {"3000000000.0", "3000000000", false},
        {"-92233720368547758085", "-92233720368547758085", false},
        {"12345678901234567890", "12345678901234567890", false},
    };
    for (const Case& c : cases) {
        QNumber x = QNumber::from_str(c.text);
        EXPECT_EQ(x.to_str(), c.value) << '"' << c.text << '"';
        EXPECT_EQ(x.is_small(), c.small) << '"' << c.text << '"';
        EXPECT_TRUE(canonical(x));
    }
    // The two spellings differ in form but must still compare equal.
    EXPECT_EQ(QNumber::from_str("3000000000"), QNumber::from_str("3000000000.0"));
}

TEST(QNumberText, FromStrRejects) {
    // Besides plain garbage and a zero denominator, a leading plus, any blank and a missing side
    // of the slash are refused.
    for (const char* text : {"1/0", "abc", "1.2.3", "+5", "1/", "/2", "--1", "1 2", " 5", "3/ 4"}) {
        try {
            QNumber::from_str(text);
            ADD_FAILURE() << '"' << text << "\" accepted";
        } catch (const zent::Exception& e) {
            // The message ends with the whole rejected text, not just the part that could not be
            // read.
            EXPECT_EQ(std::string(e.what()),
                      std::string("invalid argument to Number::from_str: ") + text);
        }
    }
}

TEST(QNumberText, ToStrBothForms) {
    EXPECT_EQ(QNumber(-3, 4).to_str(), "-3/4");
    EXPECT_EQ(big_q("-3/4").to_str(), "-3/4");
    EXPECT_EQ(QNumber(5).to_str(), "5");
    EXPECT_EQ(big_q("5").to_str(), "5");
    std::ostringstream out;
    out << QNumber(-7, 2) << ' ' << big_q("7");
    EXPECT_EQ(out.str(), "-7/2 7");
}

TEST(QNumberConstruct, FromGmpIntegers) {
    mpz_t n;
    mpz_t d;
    mpz_init_set_si(n, 4);
    mpz_init_set_si(d, -6);
    QNumber s(n, d);
    EXPECT_TRUE(s.is_small());
    // 4/-6 is reduced and its sign moved to the numerator.
    EXPECT_EQ(s.to_str(), "-2/3");
    QNumber b(n, d, true);
    EXPECT_FALSE(b.is_small());
    EXPECT_EQ(b.to_str(), "-2/3");
    mpz_set_si(n, 0);
    QNumber z(n, d, true);
    // 0/-6 must become 0/1, or the zero would not count as an integer.
    EXPECT_EQ(z.to_str(), "0");
    EXPECT_TRUE(z.is_integer());
    // 2^31, the first value past a signed 32-bit integer, already goes to the big form here,
    // although it fits a long.
    mpz_set_ui(n, 1UL << 31);
    mpz_set_ui(d, 1);
    EXPECT_FALSE(QNumber(n, d).is_small());
    mpz_set_ui(d, 0);
    EXPECT_THROW(QNumber(n, d), zent::Exception);
    mpz_clear(n);
    mpz_clear(d);
}

// ---------------------------------------------------------------------------
// Differential test against GMP over mixed small and big values.

class QNumberDifferential : public ::testing::Test {
protected:
    // The fixed seed and a fresh fixture per test make each test draw the same operands on every
    // run, so a failure can be repeated.
    std::mt19937_64 rng{20240611};

    // A random integer drawn from ranges around the form boundaries.
    void random_integer(mpz_ptr z, bool positive) {
        // Small values give many zeros, equal operands and common factors; the other ranges lie
        // around 2^31, 2^62 and 2^63 or fill a whole word.
        switch (rng() % 6) {
        case 0:
            mpz_set_si(z, static_cast<long>(rng() % 2001) - 1000);
            break;
        case 1: { // near +-2^63 and 2^62
            mpz_set_ui(z, 0);
            mpz_setbit(z, rng() % 2 ? 63 : 62);
            // From 2^63 this reaches LONG_MAX and its neighbours, and the later negation can turn
            // 2^63 itself into LONG_MIN.
            mpz_sub_ui(z, z, rng() % 4);
            mpz_add_ui(z, z, rng() % 2);
            break;
        }
        case 2:
            mpz_set_si(z, static_cast<long>(rng()));
            break;
        case 3:
            mpz_set_si(z, static_cast<long>(rng() % (1UL << 32)) - (1L << 31));
            break;
        case 4: {
            mpz_set_ui(z, rng());
            // Joins two random words into up to 128 bits, then shifts right by 0 to 63 so that the
            // lengths vary.
            mpz_mul_2exp(z, z, 64);
            mpz_add_ui(z, z, rng());
            mpz_fdiv_q_2exp(z, z, rng() % 64);
            break;
        }
        default:
            mpz_set_si(z, static_cast<long>(rng() % 64) - 32);
            break;
        }
        if (rng() % 2) {
            mpz_neg(z, z);
        }
        // Used for denominators: the sign is removed after the random negation, and zero is
        // replaced by 1.
        if (positive) {
            mpz_abs(z, z);
            if (mpz_sgn(z) == 0) {
                mpz_set_ui(z, 1);
            }
        }
    }

    // A random rational, built the way callers build them, sometimes
    // forced into the big form.
    QNumber random_number(Mpq& oracle, bool integral) {
        mpz_t n;
        mpz_t d;
        mpz_init(n);
        mpz_init(d);
        random_integer(n, false);
        if (integral || rng() % 3 == 0) {
            mpz_set_ui(d, 1);
        } else {
            random_integer(d, true);
        }
        mpq_set_num(oracle.q, n);
        mpq_set_den(oracle.q, d);
        // The setters store the parts as given, and GMP's rational functions expect lowest terms.
        mpq_canonicalize(oracle.q);
        QNumber x;
        // Parts that both fit a long go through the machine-word constructor, LONG_MIN included;
        // otherwise the GMP constructor is used.
        if (mpz_fits_slong_p(n) && mpz_fits_slong_p(d)) {
            x = QNumber(mpz_get_si(n), mpz_get_si(d));
        } else {
            x = QNumber(n, d);
        }
        // One number in four is made big whatever its size, so small values also run through the
        // big code and mixed pairs occur.
        if (rng() % 4 == 0) {
            x.make_big();
        }
        mpz_clear(n);
        mpz_clear(d);
        return x;
    }

    // mpq_equal relies on operands in lowest terms, so the canonical check covers what it cannot.
    // The text comparison adds the number's own conversion, apart from to_mpq.
    void expect_same(const QNumber& x, const Mpq& oracle, const char* what) {
        Mpq got(x);
        EXPECT_TRUE(mpq_equal(got.q, oracle.q))
            << what << ": got " << x << ", GMP says " << oracle.str();
        EXPECT_TRUE(canonical(x)) << what;
        EXPECT_EQ(x.to_str(), oracle.str()) << what;
    }
};

TEST_F(QNumberDifferential, ArithmeticAndComparison) {
    for (int i = 0; i < 20000; ++i) {
        Mpq ma;
        Mpq mb;
        QNumber a = random_number(ma, false);
        QNumber b = random_number(mb, false);
        SCOPED_TRACE(a.to_str() + " and " + b.to_str());
        Mpq r;

        mpq_add(r.q, ma.q, mb.q);
        expect_same(a + b, r, "sum");
        // The compound form works on a copy, since a is needed again as an operand below.
        QNumber s(a);
        s += b;
        expect_same(s, r, "+=");
        mpq_sub(r.q, ma.q, mb.q);
        expect_same(a - b, r, "difference");
        mpq_mul(r.q, ma.q, mb.q);
        expect_same(a * b, r, "product");
        // GMP raises a division-by-zero error that would end the program, so zero divisors are
        // left out here.
        if (mpq_sgn(mb.q) != 0) {
            mpq_div(r.q, ma.q, mb.q);
            expect_same(a / b, r, "quotient");
            mpq_inv(r.q, mb.q);
            expect_same(b.inv(), r, "inverse");
        }
        mpq_neg(r.q, ma.q);
        expect_same(a.neg(), r, "negation");
        QNumber n(a);
        n.self_neg();
        expect_same(n, r, "self_neg");
        mpq_abs(r.q, ma.q);
        expect_same(zent::abs(a), r, "abs");
        QNumber am(a);
        // Adds b * b to the copy, with the same object passed as both factors.
        am.self_addmul(b, b);
        mpq_mul(r.q, mb.q, mb.q);
        mpq_add(r.q, r.q, ma.q);
        expect_same(am, r, "addmul");

        int c = mpq_cmp(ma.q, mb.q);
        // GMP promises only the sign of its result, while cmp is expected to return exactly -1, 0
        // or 1.
        c = (c > 0) - (c < 0);
        EXPECT_EQ(zent::cmp(a, b), c);
        EXPECT_EQ(a < b, c < 0);
        EXPECT_EQ(a == b, c == 0);
        EXPECT_EQ(zent::sgn(a), mpq_sgn(ma.q));

        mpz_t f;
        mpz_init(f);
        mpz_fdiv_q(f, mpq_numref(ma.q), mpq_denref(ma.q));
        // Sets the denominator to 1 as well, replacing the one left from the sum above.
        mpq_set_z(r.q, f);
        mpz_clear(f);
        expect_same(a.floor(), r, "floor");

        QNumber copy(a);
        // Changing the form must change neither equality nor the hash, or lookups in hashed
        // containers would miss equal numbers.
        copy.make_big();
        EXPECT_EQ(copy, a);
        EXPECT_EQ(copy.hash(), a.hash());
    }
}

// Words beyond the memo with common factors, equal words, powers of two
// and the largest word: the binary gcd against GMP's.
TEST_F(QNumberDifferential, GcdOfLongWords) {
    std::vector<std::pair<long, long>> pairs = {
        {LONG_MAX, LONG_MAX}, {LONG_MAX, 1024}, {1L << 62, 3L << 40},       {1L << 62, 1L << 62},
        {1025, 1025},         {-4096, 6144},    {LONG_MAX, -(LONG_MAX / 7)}};
    for (int i = 0; i < 10000; ++i) {
        const long g = static_cast<long>(rng() % 100000) + 1;
        // Keeps a * g and b * g within LONG_MAX: a factor of 100000, for example, leaves about 9.2
        // * 10^13 for the other one.
        const long limit = LONG_MAX / g;
        const long a = static_cast<long>(rng() % static_cast<unsigned long>(limit)) + 1;
        const long b = static_cast<long>(rng() % static_cast<unsigned long>(limit)) + 1;
        // Every second pair has a negative word; the expected gcd stays positive.
        pairs.emplace_back(a * g, i % 2 ? -(b * g) : b * g);
    }
    mpz_t x;
    mpz_t y;
    mpz_t r;
    mpz_init(x);
    mpz_init(y);
    mpz_init(r);
    for (const auto& [a, b] : pairs) {
        mpz_set_si(x, a);
        mpz_set_si(y, b);
        mpz_gcd(r, x, y);
        EXPECT_EQ(zent::gcd(a, b), mpz_get_si(r)) << a << " and " << b;
    }
    mpz_clear(x);
    mpz_clear(y);
    mpz_clear(r);
}

TEST_F(QNumberDifferential, IntegerOperations) {
    for (int i = 0; i < 10000; ++i) {
        Mpq ma;
        Mpq mb;
        QNumber a = random_number(ma, true);
        QNumber b = random_number(mb, true);
        SCOPED_TRACE(a.to_str() + " and " + b.to_str());
        mpz_srcptr x = mpq_numref(ma.q);
        mpz_srcptr y = mpq_numref(mb.q);
        Mpq r;

        // A fresh rational has denominator 1, so writing just the numerator gives a valid integer
        // value. The quotient and remainder below rely on this too.
        mpz_gcd(mpq_numref(r.q), x, y);
        expect_same(zent::gcd(a, b), r, "gcd");
        if (mpz_sgn(x) != 0 && mpz_sgn(y) != 0) {
            mpz_lcm(mpq_numref(r.q), x, y);
            // lcm is given absolute values, matching GMP's result, which is not negative.
            expect_same(zent::lcm(zent::abs(a), zent::abs(b)), r, "lcm");
        }
        if (mpz_sgn(y) == 0) {
            continue;
        }
        // The order is turned round: b.divides(a) asks whether a is a multiple of b.
        EXPECT_EQ(b.divides(a), mpz_divisible_p(x, y) != 0);
        QNumber q;
        QNumber rem;
        a.divmod(b, q, rem);
        Mpq eq;
        Mpq er;
        // The form and not the value picks the rounding, so a small number forced into the big
        // form is expected to round down.
        if (a.is_small() && b.is_small()) {
            mpz_tdiv_qr(mpq_numref(eq.q), mpq_numref(er.q), x, y);
        } else {
            mpz_fdiv_qr(mpq_numref(eq.q), mpq_numref(er.q), x, y);
        }
        expect_same(q, eq, "quotient");
        expect_same(rem, er, "remainder");
    }
}

TEST_F(QNumberDifferential, TextRoundTrip) {
    for (int i = 0; i < 5000; ++i) {
        Mpq ma;
        QNumber a = random_number(ma, false);
        QNumber back = QNumber::from_str(a.to_str());
        // The text does not carry the form, so the number read back may differ in it; value and
        // hash are compared instead.
        expect_same(back, ma, "from_str(to_str)");
        EXPECT_EQ(back.hash(), a.hash());
    }
}

} // namespace
