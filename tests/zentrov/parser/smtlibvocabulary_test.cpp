// The interpreted symbols of SMT-LIB 2: every construction equals the term
// built directly through the term manager, and every refusal has its text.
#include "zentrov/parser/smtlib2parser.h"

#include "tests/zentrov/parser/parsertesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using parsertesting::constant;
using parsertesting::error_of;
using zent::QNumber;
using zent::Term;
using zent::TermManager;

namespace {

// Reads short SMT-LIB 2 terms through the real parser and checks either the term that comes back
// or the text of the refusal. The parser and the expected terms share one manager, so equal terms
// have equal addresses and a pointer comparison is enough. The constants are created in that
// manager beforehand, which is why the texts use them without declaring them. One test is a table
// of texts with functions that build the expected term, the other a table of texts with messages;
// each loops over its rows.
class SmtLib2Vocabulary : public ::testing::Test {
protected:
    SmtLib2Vocabulary() {
        const zent::DataType* boolean = tm.get_bool_type();
        const zent::DataType* integer = tm.get_integer_type();
        a = constant(tm, "a", boolean);
        b = constant(tm, "b", boolean);
        c = constant(tm, "c", boolean);
        x = constant(tm, "x", integer);
        y = constant(tm, "y", integer);
        z = constant(tm, "z", integer);
        // The manager's rational type is what SMT-LIB calls Real. r is the operand for to_int and
        // is_int, and also a non-literal that to_fp must refuse.
        r = constant(tm, "r", tm.get_rational_type());
        s = constant(tm, "s", tm.get_bv_type(8));
        t = constant(tm, "t", tm.get_bv_type(8));
        // 32 bits is 1 sign bit, 8 exponent bits and 23 fraction bits, the size of the format of
        // f. Reading w as a bit pattern with ((_ to_fp 8 24) w) needs that match.
        w = constant(tm, "w", tm.get_bv_type(32));
        // The manager counts the fraction bits only, while SMT-LIB also counts the hidden bit. The
        // format 8, 23 here is therefore written (8 24) in the texts, and 11, 52 is written (11
        // 53).
        f = constant(tm, "f", tm.get_fp_type(8, 23));
        g = constant(tm, "g", tm.get_fp_type(8, 23));
        d = constant(tm, "d", tm.get_fp_type(11, 52));
        arr = constant(tm, "arr", tm.get_array_type(integer, integer));
        rne = tm.make_fprounding_even();
        rtz = tm.make_fprounding_zero();
    }

    // The term of an SMT-LIB 2 term text over the declared constants.
    const Term* read(const std::string& text) {
        // The term is wrapped in an assert so that the parser has a whole command to read. It need
        // not be Boolean: rows also pass integers, bit-vectors, arrays and floating-point terms
        // this way.
        return parsertesting::read2(tm, "(assert " + text + ")");
    }

    const Term* num(long n) { return tm.make_number(n); }
    // Negation and subtraction are built as a product with -1, so (- x y z) is x + -1 * y + -1 *
    // z. A negated numeral is different: (- 5) is the number -5 itself.
    const Term* neg_one_times(const Term* u) { return tm.make_times(num(-1), u); }
    const Term* fp_sign_minus(const Term* u) {
        // All bits zero is +0 in the format 8, 23, so this helper fits f and g but not d.
        const Term* zero = tm.make_fp_bits_number(QNumber(), 8, 23);
        // Negative means at most +0 but not the same term value as +0. make_equal is used because
        // make_fp_equal follows fp.eq, under which -0 and +0 are equal, so -0 would be lost. A NaN
        // fails the first comparison and so does not count as negative.
        return tm.make_and(tm.make_fp_le(u, zero), tm.make_not(tm.make_equal(u, zero)));
    }

    TermManager tm;
    const Term *a, *b, *c, *x, *y, *z, *r, *s, *t, *w, *f, *g, *d, *arr, *rne, *rtz;
};

TEST_F(SmtLib2Vocabulary, ConstructionsEqualDirectlyBuiltTerms) {
    // expected is a function and not a ready term, so the direct construction runs only after the
    // parser has built its own version of the row.
    struct Row {
        const char* text;
        std::function<const Term*()> expected;
    };
    TermManager& m = tm;
    // With more than two operands, or, xor, +, - and bvand nest to the left, => nests to the
    // right, and =, <= and < become a conjunction over neighbours. A strict comparison is a
    // negated <= with the operands swapped: (< x y) is not (y <= x). Dividing by a constant
    // multiplies by its inverse, so (/ x (- 4)) is -1/4 * x. The parts of an fp literal are joined
    // as bits: sign 0, exponent 10000000 and 23 zeros give 0x40000000.
    const Row rows[] = {
        // Core and Boolean.
        {"(and a)", [&] { return a; }},
        {"(or a b c)", [&] { return m.make_or(m.make_or(a, b), c); }},
        {"(not a)", [&] { return m.make_not(a); }},
        {"(=> a b c)", [&] { return m.make_or(m.make_not(a), m.make_or(m.make_not(b), c)); }},
        {"(xor a b c)", [&] { return m.make_not(m.make_iff(m.make_not(m.make_iff(a, b)), c)); }},
        {"(nand a b)", [&] { return m.make_not(m.make_and(a, b)); }},
        {"(= a b c)", [&] { return m.make_and(m.make_iff(a, b), m.make_iff(b, c)); }},
        {"(= x y z)", [&] { return m.make_and(m.make_equal(x, y), m.make_equal(y, z)); }},
        {"(ite a b c)", [&] { return m.make_and(m.make_or(m.make_not(a), b), m.make_or(a, c)); }},
        {"(ite a x y)", [&] { return m.make_term_ite(a, x, y); }},
        {"(distinct x y z)",
         [&] {
             // distinct compares all pairs and not just neighbours: for x, y, z these are x-y, x-z
             // and y-z, joined in that order. Leaving out x-z would accept x = z.
             return m.make_and(
                 m.make_and(m.make_not(m.make_equal(x, y)), m.make_not(m.make_equal(x, z))),
                 m.make_not(m.make_equal(y, z)));
         }},
        {"(distinct a b)", [&] { return m.make_not(m.make_iff(a, b)); }},
        // Arithmetic.
        {"(+ x y z)", [&] { return m.make_plus(m.make_plus(x, y), z); }},
        {"(* x y)", [&] { return m.make_times(x, y); }},
        {"(- 5)", [&] { return num(-5); }},
        {"(- x)", [&] { return neg_one_times(x); }},
        {"(- x y z)",
         [&] { return m.make_plus(m.make_plus(x, neg_one_times(y)), neg_one_times(z)); }},
        {"(~ 2.5)", [&] { return m.make_number(QNumber(-5, 2)); }},
        {"(/ 1 3)", [&] { return m.make_number(QNumber(1, 3)); }},
        {"(/ 4 2)", [&] { return num(2); }},
        {"(/ x 2)", [&] { return m.make_times(m.make_number(QNumber(1, 2)), x); }},
        {"(/ x (- 4))", [&] { return m.make_times(m.make_number(QNumber(-1, 4)), x); }},
        {"(<= x y z)", [&] { return m.make_and(m.make_leq(x, y), m.make_leq(y, z)); }},
        {"(< x y z)",
         [&] { return m.make_and(m.make_not(m.make_leq(y, x)), m.make_not(m.make_leq(z, y))); }},
        {"(> x y)", [&] { return m.make_not(m.make_leq(x, y)); }},
        {"(>= x y)", [&] { return m.make_leq(y, x); }},
        {"(to_int r)", [&] { return m.make_floor(r); }},
        {"(to_real x)", [&] { return x; }},
        {"(is_int r)", [&] { return m.make_equal(r, m.make_floor(r)); }},
        {"((_ divisible 3) x)",
         [&] { return m.make_int_modular_congruence(QNumber(3), x, num(0)); }},
        // Bit-vectors.
        {"(concat s t)", [&] { return m.make_bv_concat(s, t); }},
        {"((_ extract 7 2) s)", [&] { return m.make_bv_extract(7, 2, s); }},
        {"(bvand s t s)", [&] { return m.make_bv_and(m.make_bv_and(s, t), s); }},
        {"(bvor s)", [&] { return s; }},
        {"(bvnand s t)", [&] { return m.make_bv_not(m.make_bv_and(s, t)); }},
        {"(bvnor s t)", [&] { return m.make_bv_not(m.make_bv_or(s, t)); }},
        {"(bvxnor s t)", [&] { return m.make_bv_not(m.make_bv_xor(s, t)); }},
        {"(bvxor s t)", [&] { return m.make_bv_xor(s, t); }},
        {"(bvneg s)", [&] { return m.make_bv_neg(s); }},
        {"(bvnot s)", [&] { return m.make_bv_not(s); }},
        {"(bvadd s t)", [&] { return m.make_bv_add(s, t); }},
        {"(bvsub s t)", [&] { return m.make_bv_sub(s, t); }},
        {"(bvmul s t)", [&] { return m.make_bv_mul(s, t); }},
        {"(bvudiv s t)", [&] { return m.make_bv_udiv(s, t); }},
        {"(bvsdiv s t)", [&] { return m.make_bv_sdiv(s, t); }},
        {"(bvurem s t)", [&] { return m.make_bv_urem(s, t); }},
        {"(bvsrem s t)", [&] { return m.make_bv_srem(s, t); }},
        {"(bvshl s t)", [&] { return m.make_bv_lshl(s, t); }},
        {"(bvlshr s t)", [&] { return m.make_bv_lshr(s, t); }},
        {"(bvashr s t)", [&] { return m.make_bv_ashr(s, t); }},
        {"(bvult s t)", [&] { return m.make_bv_ult(s, t); }},
        {"(bvule s t)", [&] { return m.make_bv_ule(s, t); }},
        {"(bvslt s t)", [&] { return m.make_bv_slt(s, t); }},
        {"(bvsle s t)", [&] { return m.make_bv_sle(s, t); }},
        {"(bvugt s t)", [&] { return m.make_bv_ult(t, s); }},
        {"(bvuge s t)", [&] { return m.make_bv_ule(t, s); }},
        {"(bvsgt s t)", [&] { return m.make_bv_slt(t, s); }},
        {"(bvsge s t)", [&] { return m.make_bv_sle(t, s); }},
        {"(bvcomp s t)", [&] { return m.make_bv_comp(s, t); }},
        {"((_ repeat 0) s)", [&] { return s; }},
        {"((_ repeat 1) s)", [&] { return s; }},
        {"((_ repeat 3) s)", [&] { return m.make_bv_concat(m.make_bv_concat(s, s), s); }},
        {"((_ zero_extend 4) s)", [&] { return m.make_bv_zero_extend(4, s); }},
        {"((_ sign_extend 4) s)", [&] { return m.make_bv_sign_extend(4, s); }},
        {"((_ rotate_left 3) s)", [&] { return m.make_bv_rotate_left(3, s); }},
        {"((_ rotate_right 3) s)", [&] { return m.make_bv_rotate_right(3, s); }},
        {"(bvredor s)", [&] { return m.make_bv_not(m.make_bv_comp(s, m.make_bv_number(0, 8))); }},
        {"(bvredand s)", [&] { return m.make_bv_comp(s, m.make_bv_not(m.make_bv_number(0, 8))); }},
        {"(bvsmod s t)",
         [&] {
             // A single zero bit, against which the sign bits of both operands are compared.
             const Term* zero1 = m.make_bv_number(0, 1);
             // Bit 7 is the sign bit of an 8-bit value, so ps holds when s is not negative, and pt
             // likewise for t.
             const Term* ps = m.make_equal(m.make_bv_extract(7, 7, s), zero1);
             const Term* pt = m.make_equal(m.make_bv_extract(7, 7, t), zero1);
             // The unsigned remainder of the absolute values. For s = -7 and t = 3 that is 7 urem
             // 3 = 1.
             const Term* u = m.make_bv_urem(m.make_term_ite(ps, s, m.make_bv_neg(s)),
                                            m.make_term_ite(pt, t, m.make_bv_neg(t)));
             // The result takes the sign of t. With u = 1 as above, s is negative and t is not,
             // giving -1 + 3 = 2; for s = 7 and t = -3 it is 1 + -3 = -2; with both negative it is
             // -u. The test for u = 0 has to come first, since otherwise -0 + t would return t
             // itself.
             return m.make_term_ite(
                 m.make_or(m.make_equal(u, m.make_bv_number(0, 8)), m.make_and(ps, pt)), u,
                 m.make_term_ite(m.make_and(m.make_not(ps), pt), m.make_bv_add(m.make_bv_neg(u), t),
                                 m.make_term_ite(m.make_and(ps, m.make_not(pt)),
                                                 m.make_bv_add(u, t), m.make_bv_neg(u))));
         }},
        {"(_ bv5 8)", [&] { return m.make_bv_number(5, 8); }},
        {"#x0F", [&] { return m.make_bv_number(15, 8); }},
        {"#b101", [&] { return m.make_bv_number(5, 3); }},
        {"((_ to_bv 8) x)", [&] { return m.make_int_to_bv(8, x); }},
        {"(ubv_to_int s)", [&] { return m.make_int_from_ubv(s); }},
        {"(sbv_to_int s)", [&] { return m.make_int_from_sbv(s); }},
        // Arrays.
        {"(select arr x)", [&] { return m.make_array_read(arr, x); }},
        {"(store arr x y)", [&] { return m.make_array_write(arr, x, y); }},
        {"((as const (Array Int Int)) 0)",
         [&] { return m.make_array_const(arr->get_symbol()->get_output_type(), num(0)); }},
        // Floating point.
        {"(fp.add RNE f g)", [&] { return m.make_fp_add(rne, f, g); }},
        {"(fp.sub RTZ f g)", [&] { return m.make_fp_sub(rtz, f, g); }},
        {"(fp.mul roundTowardZero f g)", [&] { return m.make_fp_mul(rtz, f, g); }},
        {"(fp.div RNE f g)", [&] { return m.make_fp_div(rne, f, g); }},
        {"(fp.neg f)", [&] { return m.make_fp_neg(f); }},
        {"(fp.eq f g)", [&] { return m.make_fp_equal(f, g); }},
        {"(fp.lt f g)", [&] { return m.make_fp_lt(f, g); }},
        {"(fp.leq f g)", [&] { return m.make_fp_le(f, g); }},
        {"(fp.gt f g)", [&] { return m.make_fp_lt(g, f); }},
        {"(fp.geq f g)", [&] { return m.make_fp_le(g, f); }},
        {"(fp.isNaN f)", [&] { return m.make_fp_isnan(f); }},
        {"(fp.isInfinite f)", [&] { return m.make_fp_isinf(f); }},
        {"(fp.isZero f)", [&] { return m.make_fp_iszero(f); }},
        {"(fp.isSubnormal f)", [&] { return m.make_fp_issubnormal(f); }},
        {"(fp.isNormal f)",
         [&] {
             // The manager is given no direct construction for a normal number here. Normal is
             // spelled out as being none of NaN, infinite, subnormal and zero.
             const Term* n =
                 m.make_and(m.make_not(m.make_fp_isnan(f)), m.make_not(m.make_fp_isinf(f)));
             // The conjunction grows to the left, one excluded class at a time, as the chain of an
             // and does.
             n = m.make_and(n, m.make_not(m.make_fp_issubnormal(f)));
             return m.make_and(n, m.make_not(m.make_fp_iszero(f)));
         }},
        {"(fp.isSignMinus f)", [&] { return fp_sign_minus(f); }},
        {"(fp.abs f)", [&] { return m.make_term_ite(fp_sign_minus(f), m.make_fp_neg(f), f); }},
        {"(fp.min f g)",
         [&] {
             // The first two tests settle ordered, unequal values. If one operand is NaN the other
             // is returned, and if both are, g is, which is NaN too. What remains are equal
             // values, where only the sign of a zero can differ: for f = +0 and g = -0 the last
             // test fails and g is chosen, so the minimum is -0.
             return m.make_term_ite(
                 m.make_fp_lt(f, g), f,
                 m.make_term_ite(m.make_fp_lt(g, f), g,
                                 m.make_term_ite(m.make_fp_isnan(f), g,
                                                 m.make_term_ite(m.make_fp_isnan(g), f,
                                                                 m.make_term_ite(fp_sign_minus(f),
                                                                                 f, g)))));
         }},
        {"(fp.max f g)",
         [&] {
             // The mirror image of fp.min: the comparisons are swapped and the last choice is
             // reversed. For f = -0 and g = +0, f is negative, so g is returned and the maximum is
             // +0. The NaN tests stay as they were, because NaN gives way to the other operand in
             // both functions.
             return m.make_term_ite(
                 m.make_fp_lt(g, f), f,
                 m.make_term_ite(m.make_fp_lt(f, g), g,
                                 m.make_term_ite(m.make_fp_isnan(f), g,
                                                 m.make_term_ite(m.make_fp_isnan(g), f,
                                                                 m.make_term_ite(fp_sign_minus(f),
                                                                                 g, f)))));
         }},
        {"(_ NaN 8 24)", [&] { return m.make_fp_nan(8, 23); }},
        {"(_ +oo 8 24)", [&] { return m.make_fp_plus_inf(8, 23); }},
        {"(_ -oo 11 53)", [&] { return m.make_fp_minus_inf(11, 52); }},
        {"(fp #b0 #b10000000 #b00000000000000000000000)",
         [&] { return m.make_fp_bits_number(QNumber(0x40000000L), 8, 23); }},
        {"(fp #b1 #x80 #b00000000000000000000001)",
         [&] { return m.make_fp_bits_number(QNumber(0xC0000001L), 8, 23); }},
        {"((_ to_fp 8 24) RNE 0.5)",
         [&] { return m.make_fp_rat_number(QNumber(1, 2), 8, 23, rne); }},
        {"((_ to_fp 8 24) RTZ (- (/ 1 3)))",
         [&] { return m.make_fp_rat_number(QNumber(-1, 3), 8, 23, rtz); }},
        {"((_ to_fp 8 24) w)", [&] { return m.make_fp_from_ieeebv(8, 23, w); }},
        {"((_ to_fp 8 24) RNE w)", [&] { return m.make_fp_from_sbv(8, 23, rne, w); }},
        {"((_ to_fp 8 24) RNE d)", [&] { return m.make_fp_cast(8, 23, rne, d); }},
        {"((_ to_fp_unsigned 11 53) RNE w)", [&] { return m.make_fp_from_ubv(11, 52, rne, w); }},
        {"((_ fp.to_sbv 16) RTZ f)", [&] { return m.make_fp_to_bv(16, rtz, f); }},
    };
    for (const Row& row : rows) {
        // Starts as null for each row, so a term left over from an earlier row cannot pass for
        // this one.
        const Term* built = nullptr;
        std::string error = error_of([&] { built = read(row.text); });
        // A refusal ends the whole test at this row, because there is no built term to compare. A
        // wrong term, in the next line, is only recorded and the loop goes on.
        ASSERT_EQ("(no error)", error) << row.text;
        EXPECT_EQ(row.expected(), built) << row.text;
    }
}

TEST_F(SmtLib2Vocabulary, RefusalsOfTheHandlers) {
    struct Row {
        const char* text;
        const char* message;
    };
    // The messages show which step refuses. A wrong number of operands is mostly reported by the
    // handler, but (distinct a) finds no matching symbol at all, and (and) already fails in the
    // grammar. Operands are counted from 1 and index values from 0, so 5000000000, too large for a
    // 32-bit int, is the 0-th index. In the format (8 1) the hidden bit would leave no fraction
    // bits. The last row reaches the manager, since a bit-vector literal is not folded like (- 5)
    // but multiplied by -1.
    const Row rows[] = {
        {"(+ x)", "ERROR: + takes at least 2 arguments (1 given)"},
        {"(not a b)", "ERROR: not takes exactly 1 arguments (2 given)"},
        {"(=> a)", "ERROR: => takes at least 2 arguments (1 given)"},
        {"(and)", "syntax error, unexpected ')' (line: 1)"},
        {"(distinct a)", "unknown symbol: distinct"},
        {"(/ x y)", "division between two non-constant arguments unsupported"},
        {"(/ 2 y)", "division between two non-constant arguments unsupported"},
        {"(/ 2 0)", "division by zero"},
        {"(/ x 0.0)", "division by zero"},
        {"((_ extract 7) s)", "ERROR: extract takes exactly 2 index arguments (1 given)"},
        {"((_ extract 5000000000 0) s)",
         "ERROR: 0-th index value of extract must be a native integer (5000000000 given)"},
        {"(_ NaN 8 24 1)", "ERROR: NaN takes exactly 2 index arguments (3 given)"},
        {"((_ NaN 8 24) x)", "ERROR: NaN takes exactly 0 arguments (1 given)"},
        {"(_ NaN 8 1)", "ERROR: invalid floating-point format for NaN (8 1)"},
        {"((_ to_fp 1 24) RNE 0.5)", "ERROR: invalid floating-point format for to_fp (1 24)"},
        {"(fp #b01 #b10000000 #b00000000000000000000000)",
         "ERROR: fp argument 1 must have width 1"},
        {"(fp #b0 s #b00000000000000000000000)",
         "ERROR: fp argument 2 must be a bit-vector number (s given)"},
        {"((_ to_fp 8 24) RNE r)",
         "ERROR: fprat argument 2 must be a positive rational literal (r given)"},
        {"((_ to_fp 8 24) a b c)", "wrong arguments for to_fp"},
        {"((_ to_fp 8 24) RNE a)", "wrong arguments for to_fp"},
        {"(const 0)", "unqualified const identifier, please use (as const sort)"},
        {"((as const Int) 0)", "qualifier for const identifier must be an Array sort"},
        {"(fp.isSignMinus x)", "ERROR: FP term expected"},
        {"(fp.sqrt RNE f)", "unknown symbol: fp.sqrt"},
        {"(_ +zero 8 24)", "unknown indexed symbol: +zero"},
        {"((_ and 1) a b)", "unknown indexed symbol: and"},
        {"(extract s)", "unknown symbol: extract"},
        {"(RNA)", "syntax error, unexpected ')' (line: 1)"},
        {"(bit0 a)", "unknown symbol: bit0"},
        // Only arithmetic numerals are negated or divided as numbers.
        {"(- #b101)",
         "type error. term 5_3 has type <BitVec, 3, >, but Real was expected. (make_times)"},
    };
    for (const Row& row : rows) {
        // error_of gives "(no error)" when the text is accepted, so a construction that should be
        // refused but is not fails here with its text shown.
        EXPECT_EQ(row.message, error_of([&] { read(row.text); })) << row.text;
    }
    // The operand error of bvsmod is the term manager's, hyphenated.
    try {
        // Written with its own try so that the exception type is checked as well as the text. x is
        // an Int in the place of the first bit-vector operand, and the handler leaves it to the
        // manager to object.
        read("(bvsmod x s)");
        // Reached only if nothing was thrown; without it an accepted term would let the test pass
        // unnoticed.
        ADD_FAILURE() << "bvsmod of an Int";
    } catch (const TermManager::error& e) {
        EXPECT_EQ("type error. term x is not a bit-vector", e.get_msg());
    }
}

} // namespace
