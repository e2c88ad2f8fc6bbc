// What the generated rules make of terms built with the standard
// simplifier on, and of formulas in the preprocessing normaliser.
#include "zentrov/simplify/normalizer.h"

#include "tests/zentrov/simplify/simplifytesting.h"

namespace {

using namespace simplifytesting;

// Holds the free variables that the examples are built from. The byte-wide ones suit most cases,
// while the 4-bit and 3-bit ones make small shift and rotation amounts go past the width.
class RuleExamples : public Simplifying {
protected:
    RuleExamples()
        : x(bv_var("x", 8)), y(bv_var("y", 8)), z(bv_var("z", 8)), t4(bv_var("t4", 4)),
          t3(bv_var("t3", 3)), a(bv_var("a", 8)), b(bv_var("b", 8)), c(bool_var("c")) {}

    const Term* x;
    const Term* y;
    const Term* z;
    const Term* t4;
    const Term* t3;
    const Term* a;
    const Term* b;
    const Term* c;
};

// Each case passes lambdas, so no term is built until expect_cases calls them. Multiplying by 8
// becomes a shift by 3 because 8 is 2^3, while 6 is no power of two and stays. Rotation amounts
// are taken modulo the width: 10 mod 4 is 2, 1000003 mod 4 is 3 and 4000000 mod 4 is 0, which
// leaves the operand itself.
TEST_F(RuleExamples, ConstructionTime) {
    // Captured by reference in the lambdas below, so they must outlive the call to expect_cases.
    const Term* T = tm.make_true();
    const Term* F = tm.make_false();
    // Nested arithmetic shifts may add their amounts only if the sum fits the width. At 4 bits 5 +
    // 4 = 9 fits, but 9 + 8 = 17 would wrap to 1, and at 3 bits 9 would also wrap to 1, so a shift
    // that fills with the sign would become a shift by one. An equality is false when bits clash:
    // 12 sets bit 3, which 5 lacks, and a 4-bit value extended with zeros is at most 15, never
    // 255.
    expect_cases({
        {"bvmul(x, 8)", [&] { return tm.make_bv_mul(x, bv(8, 8)); },
         [&] { return tm.make_bv_lshl(x, bv(3, 8)); }},
        {"bvmul(6, x) stays", [&] { return tm.make_bv_mul(bv(6, 8), x); },
         [&] { return tm.make_bv_mul(bv(6, 8), x); }},
        {"bvmul(0, x)", [&] { return tm.make_bv_mul(bv(0, 8), x); }, [&] { return bv(0, 8); }},
        {"bvmul(1, x)", [&] { return tm.make_bv_mul(bv(1, 8), x); }, [&] { return x; }},
        {"bvrol(10, t)", [&] { return tm.make_bv_rotate_left(10, t4); },
         [&] { return tm.make_bv_rotate_left(2, t4); }},
        {"bvrol(8, t)", [&] { return tm.make_bv_rotate_left(8, t4); }, [&] { return t4; }},
        // Large amounts are reduced at once, not one width per construction.
        {"bvrol(1000003, t)", [&] { return tm.make_bv_rotate_left(1000003, t4); },
         [&] { return tm.make_bv_rotate_left(3, t4); }},
        {"bvror(4000000, t)", [&] { return tm.make_bv_rotate_right(4000000, t4); },
         [&] { return t4; }},
        {"bvashr(bvashr(t, 2), 3)",
         [&] { return tm.make_bv_ashr(tm.make_bv_ashr(x, bv(2, 8)), bv(3, 8)); },
         [&] { return tm.make_bv_ashr(x, bv(5, 8)); }},
        {"bvashr(bvashr(t, 5), 4), 3 bits",
         [&] { return tm.make_bv_ashr(tm.make_bv_ashr(t3, bv(5, 3)), bv(4, 3)); },
         [&] { return tm.make_bv_ashr(tm.make_bv_ashr(t3, bv(5, 3)), bv(4, 3)); }},
        {"bvashr(bvashr(t, 5), 4), 4 bits: 9 fits",
         [&] { return tm.make_bv_ashr(tm.make_bv_ashr(t4, bv(5, 4)), bv(4, 4)); },
         [&] { return tm.make_bv_ashr(t4, bv(9, 4)); }},
        {"bvashr(bvashr(t, 9), 8), 4 bits: 17 does not",
         [&] { return tm.make_bv_ashr(tm.make_bv_ashr(t4, bv(9, 4)), bv(8, 4)); },
         [&] { return tm.make_bv_ashr(tm.make_bv_ashr(t4, bv(9, 4)), bv(8, 4)); }},
        {"zext(4, t) == 255",
         [&] { return tm.make_equal(tm.make_bv_zero_extend(4, t4), bv(255, 8)); },
         [&] { return F; }},
        {"bvor(12, t) == 5", [&] { return tm.make_equal(tm.make_bv_or(bv(12, 8), x), bv(5, 8)); },
         [&] { return F; }},
        {"5 == bvor(12, t)", [&] { return tm.make_equal(bv(5, 8), tm.make_bv_or(bv(12, 8), x)); },
         [&] { return F; }},
        {"x(yz) == z(xy)",
         [&] {
             // Built in a statement of its own, so this product exists before the other one
             // whatever order the compiler evaluates arguments in.
             const Term* left = tm.make_bv_mul(x, tm.make_bv_mul(y, z));
             // Both sides multiply the same three factors, so they agree for every value, but the
             // nesting and order differ. The case passes only if that difference is seen through.
             return tm.make_equal(left, tm.make_bv_mul(z, tm.make_bv_mul(x, y)));
         },
         [&] { return T; }},
        {"bvnot(x) == 5", [&] { return tm.make_equal(tm.make_bv_not(x), bv(5, 8)); },
         [&] { return tm.make_equal(x, bv(250, 8)); }},
        {"bvsub(x, x)", [&] { return tm.make_bv_sub(x, x); }, [&] { return bv(0, 8); }},
        {"bvsub(x, y)", [&] { return tm.make_bv_sub(x, y); },
         [&] { return tm.make_bv_add(x, tm.make_bv_neg(y)); }},
        {"bvule(x, x)", [&] { return tm.make_bv_ule(x, x); }, [&] { return T; }},
        {"bvule(x, y)", [&] { return tm.make_bv_ule(x, y); },
         [&] { return tm.make_not(tm.make_bv_ult(y, x)); }},
        {"bvult(x, 0)", [&] { return tm.make_bv_ult(x, bv(0, 8)); }, [&] { return F; }},
        {"bvult(0, x)", [&] { return tm.make_bv_ult(bv(0, 8), x); },
         [&] { return tm.make_not(tm.make_equal(x, bv(0, 8))); }},
        {"bvult(x, 1)", [&] { return tm.make_bv_ult(x, bv(1, 8)); },
         [&] { return tm.make_equal(x, bv(0, 8)); }},
        {"bvult(x, 255)", [&] { return tm.make_bv_ult(x, bv(255, 8)); },
         [&] { return tm.make_not(tm.make_equal(x, bv(255, 8))); }},
        {"bvadd(x, 5)", [&] { return tm.make_bv_add(x, bv(5, 8)); },
         [&] { return tm.make_bv_add(bv(5, 8), x); }},
        {"bvadd(y, x)", [&] { return tm.make_bv_add(y, x); }, [&] { return tm.make_bv_add(x, y); }},
        {"extract(7, 0, x)", [&] { return tm.make_bv_extract(7, 0, x); }, [&] { return x; }},
        {"extract(3, 0, concat(a, b))",
         [&] { return tm.make_bv_extract(3, 0, tm.make_bv_concat(a, b)); },
         [&] { return tm.make_bv_extract(3, 0, b); }},
        {"extract(11, 4, concat(a, b))",
         [&] { return tm.make_bv_extract(11, 4, tm.make_bv_concat(a, b)); },
         [&] {
             // In the concatenation b holds bits 0 to 7 and a holds bits 8 to 15. Bits 4 to 7
             // therefore come from the top of b, and bits 8 to 11 are bits 0 to 3 of a. The next
             // case stays because x may be 0, where the quotient is not 1.
             return tm.make_bv_concat(tm.make_bv_extract(3, 0, a), tm.make_bv_extract(7, 4, b));
         }},
        {"bvsdiv(x, x) stays", [&] { return tm.make_bv_sdiv(x, x); },
         [&] { return tm.make_bv_sdiv(x, x); }},
    });
}

// Runs a separate normaliser over whole formulas. Inputs come from raw so that they reach it in
// the shape written, not already simplified.
TEST_F(RuleExamples, Preprocessing) {
    zent::TermNormalizer norm(&tm);
    zent::register_preprocessing_normalizations(&norm, true, false, nullptr);
    const Term* x4 = bv_var("x4", 4);
    const Term* y4 = bv_var("y4", 4);
    const Term* v = bv_var("v", 8);
    // Unlike the construction cases, these hold finished terms, because building and normalising
    // are separate steps here.
    struct Case {
        const char* what;
        const Term* input;
        const Term* expected;
    };
    // Wraps the quotient in an equality with v, so that the normaliser is given a formula and not
    // a bare bit-vector term.
    auto quotient = [&](const Term* dividend) {
        return raw([&] { return tm.make_equal(tm.make_bv_udiv(dividend, bv(2, 8)), v); });
    };
    // Both branches are numerals, so the division can be done in each: 4 / 2 = 2 and 6 / 2 = 3.
    const Term* constant_branches = raw([&] { return tm.make_term_ite(c, bv(4, 8), bv(6, 8)); });
    // With x in one branch the division could not be computed there, so the term is expected back
    // unchanged.
    const Term* variable_branch = raw([&] { return tm.make_term_ite(c, x, bv(6, 8)); });
    // 0x5A splits at the boundary between the operands: the high four bits give x4 = 5 and the low
    // four give y4 = 10. The split is expected only with the numeral on the right.
    const Case cases[] = {
        {"bvudiv(ite(c, 4, 6), 2)", quotient(constant_branches),
         tm.make_equal(tm.make_term_ite(c, bv(2, 8), bv(3, 8)), v)},
        {"bvudiv(ite(c, x, 6), 2) stays", quotient(variable_branch), quotient(variable_branch)},
        {"concat(x, y) == 0x5A",
         raw([&] { return tm.make_equal(tm.make_bv_concat(x4, y4), bv(0x5A, 8)); }),
         tm.make_and(tm.make_equal(x4, bv(5, 4)), tm.make_equal(y4, bv(10, 4)))},
        {"0x5A == concat(x, y) stays",
         raw([&] { return tm.make_equal(bv(0x5A, 8), tm.make_bv_concat(x4, y4)); }),
         raw([&] { return tm.make_equal(bv(0x5A, 8), tm.make_bv_concat(x4, y4)); })},
    };
    for (const Case& cs : cases) {
        const Term* got = norm(cs.input);
        // Compares addresses, so the result must be the very term expected and not merely an
        // equivalent one.
        EXPECT_EQ(got, cs.expected) << cs.what << ": got " << text(got);
    }
}

// zext(0, t) is t itself, which may be all ones.
TEST_F(RuleExamples, ZeroExtensionByNothingIsNotDecided) {
    // 15 is all ones at 4 bits, and t4 can take that value. With no added zero bits there is
    // nothing to contradict the numeral, unlike extending by 4 and comparing with 255.
    const Term* eq = raw([&] { return tm.make_equal(tm.make_bv_zero_extend(0, t4), bv(15, 4)); });
    EXPECT_EQ(simplifier->get_normalizer().normalize(eq), eq);
    const Term* mirrored =
        raw([&] { return tm.make_equal(bv(15, 4), tm.make_bv_zero_extend(0, t4)); });
    // The numeral on the left is a separate pattern, so the mirrored equality is checked as well.
    EXPECT_EQ(simplifier->get_normalizer().normalize(mirrored), mirrored);
    // Rebuilt with simplification, the extension goes and the equality stays.
    zent::TermNormalizer norm(&tm);
    zent::register_preprocessing_normalizations(&norm, true, true, nullptr);
    // Rules out only the wrong answer false and leaves the exact form of the result open.
    EXPECT_NE(norm(eq), tm.make_false());
}

} // namespace
