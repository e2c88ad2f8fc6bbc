// Sums, products, floor, integer congruences and arithmetic arguments of
// functions.
#include "tests/zentrov/simplify/simplifytesting.h"

namespace {

using namespace simplifytesting;

class ArithSimpl : public Simplifying {
protected:
    ArithSimpl() : x(int_var("x")), y(int_var("y")), r(real_var("r")) {
        const DataType* I = tm.get_integer_type();
        f = tm.make_symbol("f", tm.get_function_type({I}, I));
        // g takes bit-vectors, for the case where a function's arguments are not arithmetic.
        g = tm.make_symbol("g", tm.get_function_type({tm.get_bv_type(4), tm.get_bv_type(4)}, I));
    }
    const Term* times(long k, const Term* t) { return tm.make_times(num(k), t); }
    const Term* apply(const Symbol* h, std::vector<const Term*> args) {
        return tm.make_uninterpreted_function(h, args);
    }
    const Term* congruent(long m, const Term* a, const Term* b) {
        return tm.make_int_modular_congruence(QNumber(m), a, b);
    }

    // Members are initialised in the order they are declared, so x is made before y; the cases
    // marked "by id" expect x first.
    const Term* x;
    const Term* y;
    const Term* r;
    const Symbol* f;
    const Symbol* g;
};

TEST_F(ArithSimpl, SumsAndProducts) {
    // Each case gives its input and its expected term as functions, so the terms are built when
    // expect_cases calls them and not while the table is being filled. Constants fold exactly, 2 *
    // 3/4 to 3/2, and a whole result is an integer even if its parts were not.
    expect_cases({
        {"x + 0", [&] { return tm.make_plus(x, num(0)); }, [&] { return x; }},
        {"0 + x", [&] { return tm.make_plus(num(0), x); }, [&] { return x; }},
        {"2 + 3", [&] { return tm.make_plus(num(2), num(3)); }, [&] { return num(5); }},
        {"1/2 + 1/2 is the integer 1", [&] { return tm.make_plus(num(1, 2), num(1, 2)); },
         [&] { return num(1); }},
        {"y + x, by id", [&] { return tm.make_plus(y, x); }, [&] { return tm.make_plus(x, y); }},
        {"x * 1", [&] { return tm.make_times(x, num(1)); }, [&] { return x; }},
        {"0 * x", [&] { return tm.make_times(num(0), x); }, [&] { return num(0); }},
        {"0 * r is the integer 0", [&] { return tm.make_times(num(0), r); },
         [&] { return num(0); }},
        {"x * 3", [&] { return tm.make_times(x, num(3)); }, [&] { return times(3, x); }},
        {"y * x, by id", [&] { return tm.make_times(y, x); }, [&] { return tm.make_times(x, y); }},
        {"2 * 3/4", [&] { return tm.make_times(num(2), num(3, 4)); }, [&] { return num(3, 2); }},
    });
}

TEST_F(ArithSimpl, Floor) {
    // A second real, so that two summands can be left under one floor.
    const Term* u = real_var("u");
    // Integer summands move out of the floor and the others stay under it. A constant gives up its
    // own floor: 5/2 leaves 2 and nothing remains inside. Rounding goes down, not towards zero, so
    // -7/2 gives -4.
    expect_cases({
        {"floor of an integer term", [&] { return tm.make_floor(x); }, [&] { return x; }},
        {"floor(7/2)", [&] { return tm.make_floor(num(7, 2)); }, [&] { return num(3); }},
        {"floor(-7/2)", [&] { return tm.make_floor(num(-7, 2)); }, [&] { return num(-4); }},
        {"floor(x + r)", [&] { return tm.make_floor(tm.make_plus(x, r)); },
         [&] { return tm.make_plus(x, tm.make_floor(r)); }},
        {"floor(x + 5/2)", [&] { return tm.make_floor(tm.make_plus(x, num(5, 2))); },
         [&] { return tm.make_plus(x, num(2)); }},
        {"floor((r + x) + (u + y))",
         [&] { return tm.make_floor(tm.make_plus(tm.make_plus(r, x), tm.make_plus(u, y))); },
         [&] { return tm.make_plus(tm.make_plus(x, y), tm.make_floor(tm.make_plus(r, u))); }},
        {"floor(r + u) stays", [&] { return tm.make_floor(tm.make_plus(r, u)); },
         [&] { return tm.make_floor(tm.make_plus(r, u)); }},
        // A rational sum of integers only: the sum is its own floor.
        {"floor of a rational sum of integers",
         [&] {
             // Built from the rational sum symbol directly, so that the sum of x and y is rational
             // although both are integers.
             return tm.make_floor(tm.make_term(tm.get_rational_sum_symbol(), {x, y}));
         },
         [&] { return tm.make_plus(x, y); }},
    });
}

TEST_F(ArithSimpl, Congruences) {
    const Term* T = tm.make_true();
    const Term* F = tm.make_false();
    // Two sides are congruent when the modulus divides their difference: 4 - 1 = 3 is a multiple
    // of 3, 4 - 2 = 2 is not, and x cancels in x - (x + 6) = -6. From 3 - x = 1 mod 5 follows x =
    // 2. In 2x = 7 mod 4 only the 7 shrinks, to 3, as 2 has no inverse modulo 4 to divide by.
    expect_cases({
        {"x = x + 6 mod 3", [&] { return congruent(3, x, tm.make_plus(x, num(6))); },
         [&] { return T; }},
        {"4 = 1 mod 3", [&] { return congruent(3, num(4), num(1)); }, [&] { return T; }},
        {"4 = 2 mod 3", [&] { return congruent(3, num(4), num(2)); }, [&] { return F; }},
        {"3 + (-1)x = 1 mod 5",
         [&] { return congruent(5, tm.make_plus(num(3), times(-1, x)), num(1)); },
         [&] { return congruent(5, x, num(2)); }},
        {"2x = 7 mod 4", [&] { return congruent(4, times(2, x), num(7)); },
         [&] { return congruent(4, times(2, x), num(3)); }},
    });
}

TEST_F(ArithSimpl, ArgumentsOfFunctions) {
    const Term* b = bv_var("b", 4);
    const Term* b1 = tm.make_bv_add(b, bv(0, 4));
    // Inside an argument of f, a sum is brought to one form: nested sums open out to the left, the
    // constant goes last, a factor is spread over the summands, and equal terms add up, so x +
    // (-1)x becomes 0. Thus arguments that differ only in grouping give the same application of f.
    expect_cases({
        {"x + (y + 1)", [&] { return apply(f, {tm.make_plus(x, tm.make_plus(y, num(1)))}); },
         [&] { return apply(f, {tm.make_plus(tm.make_plus(x, y), num(1))}); }},
        {"(x + 1) + y", [&] { return apply(f, {tm.make_plus(tm.make_plus(x, num(1)), y)}); },
         [&] { return apply(f, {tm.make_plus(tm.make_plus(x, y), num(1))}); }},
        {"2(x + y)", [&] { return apply(f, {times(2, tm.make_plus(x, y))}); },
         [&] { return apply(f, {tm.make_plus(times(2, x), times(2, y))}); }},
        {"x + (-1)x", [&] { return apply(f, {tm.make_plus(x, times(-1, x))}); },
         [&] { return apply(f, {num(0)}); }},
        {"other arguments untouched",
         [&] {
             return apply(g, {b, b1});
         },
         [&] {
             return apply(g, {b, b1});
         }},
    });
}

} // namespace
