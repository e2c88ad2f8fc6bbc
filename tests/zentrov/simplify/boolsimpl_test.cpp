// Boolean connectives, if-then-else, equalities and inequalities.
#include "zentrov/simplify/termsimplifications.h"

#include "tests/zentrov/simplify/simplifytesting.h"

namespace {

using namespace simplifytesting;

// Checks what the term manager tm returns when asked to build connectives, if-then-else terms,
// equalities and inequalities, and which terms count as values. The fixture makes the shared
// variables, and the tests build terms over them through tm, so a simplification shows up as a
// different returned term. Four tests hand expect_cases a table whose rows hold a label, a builder
// for the term under test and a builder for the expected term. The last test calls is_value
// directly.
class BoolSimpl : public Simplifying {
protected:
    BoolSimpl()
        : p(bool_var("p")), q(bool_var("q")), x(int_var("x")), y(int_var("y")), r(real_var("r")),
          s(real_var("s")) {}
    // k is a long, so this covers whole coefficients; rows with fractions such as (1/2)r call
    // make_times with num(1, 2) instead.
    const Term* times(long k, const Term* t) { return tm.make_times(num(k), t); }

    // C++ initialises members in the order declared here, so p is made before q and x before y.
    // The rows labelled "by id" expect that same order in the result although the operands are
    // given the other way round.
    const Term* p;
    const Term* q;
    const Term* x;
    const Term* y;
    const Term* r;
    const Term* s;
};

TEST_F(BoolSimpl, Connectives) {
    const Term* T = tm.make_true();
    const Term* F = tm.make_false();
    auto np = [&] { return tm.make_not(p); };
    // Complements and constants are tried in both positions where the side could matter: p and not
    // p as well as not p and p, p iff false as well as false iff p. The row for p ? x : y has
    // nothing to fold, so its two builders make the same call.
    expect_cases({
        {"not not p", [&] { return tm.make_not(np()); }, [&] { return p; }},
        {"not true", [&] { return tm.make_not(T); }, [&] { return F; }},
        {"not false", [&] { return tm.make_not(F); }, [&] { return T; }},
        {"true ? x : y", [&] { return tm.make_term_ite(T, x, y); }, [&] { return x; }},
        {"false ? x : y", [&] { return tm.make_term_ite(F, x, y); }, [&] { return y; }},
        {"p ? x : x", [&] { return tm.make_term_ite(p, x, x); }, [&] { return x; }},
        {"p ? x : y", [&] { return tm.make_term_ite(p, x, y); },
         [&] { return tm.make_term_ite(p, x, y); }},
        {"p and p", [&] { return tm.make_and(p, p); }, [&] { return p; }},
        {"p and true", [&] { return tm.make_and(p, T); }, [&] { return p; }},
        {"false and p", [&] { return tm.make_and(F, p); }, [&] { return F; }},
        {"p and not p", [&] { return tm.make_and(p, np()); }, [&] { return F; }},
        {"not p and p", [&] { return tm.make_and(np(), p); }, [&] { return F; }},
        {"q and p, by id", [&] { return tm.make_and(q, p); }, [&] { return tm.make_and(p, q); }},
        {"p or not p", [&] { return tm.make_or(p, np()); }, [&] { return T; }},
        {"p or false", [&] { return tm.make_or(p, F); }, [&] { return p; }},
        {"true or p", [&] { return tm.make_or(T, p); }, [&] { return T; }},
        {"q or p, by id", [&] { return tm.make_or(q, p); }, [&] { return tm.make_or(p, q); }},
        {"p iff p", [&] { return tm.make_iff(p, p); }, [&] { return T; }},
        {"p iff false", [&] { return tm.make_iff(p, F); }, [&] { return np(); }},
        {"false iff p", [&] { return tm.make_iff(F, p); }, [&] { return np(); }},
        {"true iff p", [&] { return tm.make_iff(T, p); }, [&] { return p; }},
        {"p iff not p", [&] { return tm.make_iff(p, np()); }, [&] { return F; }},
        {"q iff p, by id", [&] { return tm.make_iff(q, p); }, [&] { return tm.make_iff(p, q); }},
    });
}

TEST_F(BoolSimpl, ArithmeticRelations) {
    const Term* T = tm.make_true();
    const Term* F = tm.make_false();
    // Over the integers a common factor is divided out and the bound rounded inwards: 2x <= 1
    // gives x <= 1/2 and so x <= 0, 1 <= 2x gives 1 <= x, and 2x + 4y <= 6 gives x + 2y <= 3. An
    // equality cannot be rounded, so 2x = 1 is false. Terms common to both sides cancel, which
    // leaves 1 = 2 from x + 1 = x + 2. r is real, so r <= 1/2 keeps its bound.
    expect_cases({
        {"x = x", [&] { return tm.make_equal(x, x); }, [&] { return T; }},
        {"x <= x", [&] { return tm.make_leq(x, x); }, [&] { return T; }},
        {"3 = 3", [&] { return tm.make_equal(num(3), num(3)); }, [&] { return T; }},
        {"3 <= 2", [&] { return tm.make_leq(num(3), num(2)); }, [&] { return F; }},
        {"2 = x", [&] { return tm.make_equal(num(2), x); },
         [&] { return tm.make_equal(x, num(2)); }},
        {"y = x, by id", [&] { return tm.make_equal(y, x); }, [&] { return tm.make_equal(x, y); }},
        {"x = 1/2 over Int", [&] { return tm.make_equal(x, num(1, 2)); }, [&] { return F; }},
        {"2x = 1 over Int", [&] { return tm.make_equal(times(2, x), num(1)); }, [&] { return F; }},
        {"2x <= 1", [&] { return tm.make_leq(times(2, x), num(1)); },
         [&] { return tm.make_leq(x, num(0)); }},
        {"1 <= 2x", [&] { return tm.make_leq(num(1), times(2, x)); },
         [&] { return tm.make_leq(num(1), x); }},
        {"2x + 4y <= 6",
         [&] { return tm.make_leq(tm.make_plus(times(2, x), times(4, y)), num(6)); },
         [&] { return tm.make_leq(tm.make_plus(x, times(2, y)), num(3)); }},
        {"x + y <= x + 3", [&] { return tm.make_leq(tm.make_plus(x, y), tm.make_plus(x, num(3))); },
         [&] { return tm.make_leq(y, num(3)); }},
        {"x + (-1)y = 0", [&] { return tm.make_equal(tm.make_plus(x, times(-1, y)), num(0)); },
         [&] { return tm.make_equal(x, y); }},
        {"x + 1 = x + 2",
         [&] { return tm.make_equal(tm.make_plus(x, num(1)), tm.make_plus(x, num(2))); },
         [&] { return F; }},
        {"x <= x + 1", [&] { return tm.make_leq(x, tm.make_plus(x, num(1))); }, [&] { return T; }},
        {"(1/2)r = (1/3)s",
         [&] { return tm.make_equal(tm.make_times(num(1, 2), r), tm.make_times(num(1, 3), s)); },
         [&] {
             // Multiplying by 6, the least common multiple of 2 and 3, clears the fractions: 3r =
             // 2s, which is 3r + (-2)s = 0 with both terms on the left.
             return tm.make_equal(tm.make_plus(tm.make_times(num(3), r), tm.make_times(num(-2), s)),
                                  num(0));
         }},
        {"r <= 1/2 stays", [&] { return tm.make_leq(r, num(1, 2)); },
         [&] { return tm.make_leq(r, num(1, 2)); }},
    });
}

TEST_F(BoolSimpl, EqualitiesOfOtherTypes) {
    const DataType* I = tm.get_integer_type();
    const DataType* U = tm.get_simple_type("U", false);
    const DataType* AI = tm.get_array_type(I, I);
    const DataType* AU = tm.get_array_type(I, U);
    const Term* u1 = var("@1", U);
    const Term* u2 = var("@2", U);
    const Term* u0 = var("@0", U);
    const Term* bx = bv_var("bx", 4);
    auto c = [&](long v) { return tm.make_array_const(AI, num(v)); };
    // wa and wb share the default and the written index and differ just in the element, @1 against
    // @2. The last row expects their equality to stay, since these elements do not compare as
    // distinct numerals do.
    const Term* wa = tm.make_array_write(tm.make_array_const(AU, u0), num(1), u1);
    const Term* wb = tm.make_array_write(tm.make_array_const(AU, u0), num(1), u2);
    auto w = [&](const Term* a, long i, long v) { return tm.make_array_write(a, num(i), num(v)); };
    const Term* T = tm.make_true();
    const Term* F = tm.make_false();
    // Finitely many writes cannot cover the integer indices, so different defaults settle const(1)
    // = const(2) as false. Writing 0 at index 2 over the default 0 changes nothing, so in the row
    // through the default both sides map 1 to 2 and the rest to 0.
    expect_cases({
        {"distinct bit-vector numerals", [&] { return tm.make_equal(bv(3, 4), bv(5, 4)); },
         [&] { return F; }},
        {"numeral second", [&] { return tm.make_equal(bv(3, 4), bx); },
         [&] { return tm.make_equal(bx, bv(3, 4)); }},
        {"const(1) = const(2)", [&] { return tm.make_equal(c(1), c(2)); }, [&] { return F; }},
        {"values differing at one index", [&] { return tm.make_equal(w(c(0), 1, 2), c(0)); },
         [&] { return F; }},
        {"values equal through the default",
         [&] { return tm.make_equal(w(w(c(0), 1, 2), 2, 0), w(c(0), 1, 2)); }, [&] { return T; }},
        {"values whose elements do not compare", [&] { return tm.make_equal(wa, wb); },
         [&] { return tm.make_equal(wa, wb); }},
    });
}

// Over a finite index type the writes can cover every index, and then the
// defaults tell nothing; over an uninterpreted index type the values may
// coincide.
TEST_F(BoolSimpl, ArrayValuesOverFiniteOrUnknownIndexTypes) {
    const DataType* B1 = tm.get_bv_type(1);
    const DataType* B2 = tm.get_bv_type(2);
    const DataType* U = tm.get_simple_type("V", false);
    const DataType* A1 = tm.get_array_type(B1, B2);
    const DataType* AU = tm.get_array_type(U, B2);
    const Term* T = tm.make_true();
    const Term* F = tm.make_false();
    // The default 0 can still be read only if some index equals neither i0 nor i1.
    auto full = [&](const DataType* a, const Term* i0, const Term* i1) {
        return tm.make_array_write(
            tm.make_array_write(tm.make_array_const(a, bv(0, 2)), i0, bv(3, 2)), i1, bv(3, 2));
    };
    const Term* v1 = var("@v1", U);
    const Term* v2 = var("@v2", U);
    // It is not known whether @v1 and @v2 make up the whole index type, so neither true nor false
    // follows.
    const Term* full_u = full(AU, v1, v2);
    const Term* const_u = tm.make_array_const(AU, bv(3, 2));
    expect_cases({
        {"both 1-bit indices written",
         [&] {
             // Indices 0 and 1 exhaust a 1-bit type, so the default 0 is out of reach and both
             // arrays give 3 everywhere.
             return tm.make_equal(full(A1, bv(0, 1), bv(1, 1)), tm.make_array_const(A1, bv(3, 2)));
         },
         [&] { return T; }},
        {"one 1-bit index left at the default",
         [&] {
             // Both writes land on index 0, so index 1 reads 0 on the left and 3 on the right.
             return tm.make_equal(full(A1, bv(0, 1), bv(0, 1)), tm.make_array_const(A1, bv(3, 2)));
         },
         [&] { return F; }},
        {"uninterpreted indices", [&] { return tm.make_equal(full_u, const_u); },
         [&] { return tm.make_equal(full_u, const_u); }},
    });
}

TEST_F(BoolSimpl, Values) {
    const DataType* I = tm.get_integer_type();
    const DataType* U = tm.get_simple_type("W", false);
    const Term* c0 = tm.make_array_const(tm.get_array_type(I, I), num(0));
    const Term* at = var("@3", U);
    const Term* plain = var("w", U);
    // named goes to is_value as its third argument. The two rows for @3 differ just in that flag:
    // the constant is a value with it and not without it.
    struct Row {
        const char* what;
        const Term* t;
        bool named;
        bool expected;
    };
    // An array is a value only if its parts are: writing at numeral 1 over const(0) qualifies,
    // while a write at x or a constant array of x does not, even with named set.
    const Row rows[] = {
        {"true", tm.make_true(), false, true},
        {"p", p, true, false},
        {"numeral", num(3, 4), false, true},
        {"variable", x, true, false},
        {"bit-vector numeral", bv(5, 4), false, true},
        {"rounding mode", tm.make_fprounding_zero(), false, true},
        {"write at a numeral", tm.make_array_write(c0, num(1), num(5)), false, true},
        {"write at a variable", tm.make_array_write(c0, x, num(5)), true, false},
        {"constant array of a variable", tm.make_array_const(tm.get_array_type(I, I), x), true,
         false},
        {"@ constant, named", at, true, true},
        {"@ constant, not named", at, false, false},
        {"other constant", plain, true, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(zent::termsimpl::is_value(&tm, row.t, row.named), row.expected) << row.what;
    }
}

} // namespace
