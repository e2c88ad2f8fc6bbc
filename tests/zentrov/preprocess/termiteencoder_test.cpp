/*
 * Tests how if-then-else terms are defined by constraints and how formulas containing them are
 * simplified. The constructor arguments after the manager choose minimization, its call limit and
 * simplification, and most tests fix one choice and compare the result with an expected term.
 * These comparisons are by pointer, so they demand the very same term and not just an equivalent
 * one. The last test compares by value instead: it simplifies random formulas under several
 * settings and evaluates them before and after.
 */
#include "tests/zentrov/preprocess/encodertesting.h"

#include "tests/zentrov/simplify/termeval.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using encodertesting::Encoding;
using zent::Term;
using zent::TermIteEncoder;

class TermIteEncoderTest : public Encoding {
protected:
    const Term* z = int_var("z");
    const Term* u = int_var("u");
    const Term* v = int_var("v");

    const Term* ite(const Term* cond, const Term* a, const Term* b) {
        return tm.make_term_ite(cond, a, b);
    }
    const Term* nc() { return tm.make_not(c); }
};

TEST_F(TermIteEncoderTest, DefiningConstraints) {
    TermIteEncoder ite_encoder(&tm, false, 0, false);
    const Term* t = ite(c, x, y);
    std::vector<const Term*> out;
    EXPECT_TRUE(ite_encoder(&tm, t, out));
    // Each branch is tied to t under its own condition: with c true the first constraint forces t
    // = x and the second already holds.
    EXPECT_EQ(texts(out),
              texts({tm.make_or(nc(), tm.make_equal(t, x)), tm.make_or(c, tm.make_equal(t, y))}));
}

TEST_F(TermIteEncoderTest, NestedIfThenElseOverOneCondition) {
    TermIteEncoder ite_encoder(&tm, false, 0, true);
    struct Case {
        const Term* input;
        const Term* expected;
    };
    // An inner test of c, or of its negation, is already decided by the outer branch: under c,
    // ite(not c, x, y) can only be y. The last row tests another condition inside and stays as it
    // is.
    const std::vector<Case> cases = {
        {ite(c, ite(c, x, y), z), ite(c, x, z)},
        {ite(c, ite(nc(), x, y), z), ite(c, y, z)},
        {ite(c, x, ite(nc(), y, z)), ite(c, x, y)},
        {ite(c, x, ite(c, y, z)), ite(c, x, z)},
        {ite(c, ite(c, x, y), ite(nc(), u, v)), ite(c, x, u)},
        {ite(c, ite(d, x, y), z), ite(c, ite(d, x, y), z)},
    };
    for (const Case& k : cases) {
        // simplify is given a formula, so the integer term is wrapped in a comparison.
        const Term* f = tm.make_leq(k.input, num(0));
        EXPECT_EQ(ite_encoder.simplify(f), tm.make_leq(k.expected, num(0))) << k.input->to_str();
    }
}

TEST_F(TermIteEncoderTest, ComparisonsOfValueTreesBecomeBooleanStructure) {
    TermIteEncoder ite_encoder(&tm, false, 0, true);
    struct Case {
        const char* what;
        const Term* atom;
        const Term* expected;
    };
    // The comparison is pushed down to the leaves and decided there. In the third row 1 ≤ 0 and 2
    // ≤ 0 fail while 1 ≤ 5 and 2 ≤ 5 hold, so both branches of c give not d and c drops out. In
    // the last row c leaves d and its negation leaves not d, which together make c iff d.
    const std::vector<Case> cases = {
        {"no leaf equal", tm.make_equal(ite(c, num(1), num(2)), num(3)), tm.make_false()},
        {"then leaf equal", tm.make_equal(ite(c, num(1), num(2)), num(1)), c},
        {"first argument split first", tm.make_leq(ite(c, num(1), num(2)), ite(d, num(0), num(5))),
         tm.make_not(d)},
        {"a leaf that is no value", tm.make_equal(ite(c, x, num(2)), num(3)),
         tm.make_equal(ite(c, x, num(2)), num(3))},
        {"complementary halves",
         tm.make_equal(ite(c, ite(d, num(1), num(2)), ite(d, num(2), num(1))), num(1)),
         tm.make_iff(c, d)},
    };
    for (const Case& k : cases) {
        // The special case is called directly and then through simplify, so that a later step
        // which changes its result shows up.
        EXPECT_EQ(ite_encoder.do_simplify_special_case(k.atom), k.expected) << k.what;
        EXPECT_EQ(ite_encoder.simplify(k.atom), k.expected) << k.what;
    }
}

TEST_F(TermIteEncoderTest, BooleanIfThenElseRules) {
    TermIteEncoder ite_encoder(&tm, false, 0, false);
    const Term* a = bool_var("a");
    const Term* b = bool_var("b");
    const Term* t = tm.make_true();
    const Term* f = tm.make_false();
    // Equal, constant and complementary branches have short forms; only the last call, with
    // unrelated branches, needs the full disjunction of two conjunctions.
    EXPECT_EQ(ite_encoder.make_bool_ite(c, a, a), a);
    EXPECT_EQ(ite_encoder.make_bool_ite(c, t, f), c);
    EXPECT_EQ(ite_encoder.make_bool_ite(c, f, t), nc());
    EXPECT_EQ(ite_encoder.make_bool_ite(c, a, tm.make_not(a)), tm.make_iff(c, a));
    EXPECT_EQ(ite_encoder.make_bool_ite(c, tm.make_not(a), a), tm.make_not(tm.make_iff(c, a)));
    EXPECT_EQ(ite_encoder.make_bool_ite(c, a, b),
              tm.make_or(tm.make_and(c, a), tm.make_and(nc(), b)));
}

TEST_F(TermIteEncoderTest, MinimisationDropsConditionsAssumedOnThePath) {
    const zent::Symbol* fs =
        tm.make_symbol("f", tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type()));
    auto app = [&](const Term* arg) { return tm.make_uninterpreted_function(fs, {arg}); };
    TermIteEncoder unlimited(&tm, true, 0, false);
    const Term* f = tm.make_leq(ite(c, app(ite(c, x, y)), z), num(0));
    // The inner test sits below f, not directly in a branch, and is still dropped because c is
    // assumed on the path to it. A limit of 0 does not restrict the calls.
    EXPECT_EQ(unlimited.simplify(f), tm.make_leq(ite(c, app(x), z), num(0)));

    // With one call only the root is looked at.
    TermIteEncoder one_call(&tm, true, 1, false);
    EXPECT_EQ(one_call.simplify(f), f);
    const Term* g = ite(c, ite(c, x, y), z);
    EXPECT_EQ(one_call.simplify(tm.make_leq(g, num(0))), tm.make_leq(g, num(0)));
}

// Random formulas over nested if-then-else of small integers and Boolean
// conditions: every way of simplifying keeps the value under every
// assignment.
TEST_F(TermIteEncoderTest, SimplificationKeepsTheMeaning) {
    std::mt19937 rng(2024);
    const std::vector<const Term*> conds = {c, d, bool_var("e")};
    const std::vector<const Term*> ints = {x, y};
    // The lambda calls itself, so it needs a declared std::function type. Of six draws, 0 gives a
    // variable, 1 a numeral from 0 to 3, 5 a sum and the others an if-then-else; depth 0 forces a
    // leaf, which ends the recursion.
    std::function<const Term*(int)> term = [&](int depth) -> const Term* {
        const unsigned pick = rng() % 6;
        if (depth == 0 || pick < 2) {
            return pick == 0 ? ints[rng() % ints.size()] : num(static_cast<long>(rng() % 4));
        }
        if (pick == 5) {
            return tm.make_plus(term(depth - 1), term(depth - 1));
        }
        const Term* cond = conds[rng() % conds.size()];
        if (rng() % 3 == 0) {
            cond = tm.make_not(cond);
        }
        return ite(cond, term(depth - 1), term(depth - 1));
    };
    std::function<const Term*(int)> formula = [&](int depth) -> const Term* {
        const unsigned pick = rng() % 5;
        // Depth 0 always ends in a comparison, whose two sides are terms of depth 3 whatever the
        // depth of the formula.
        if (depth == 0 || pick == 0) {
            const Term* a = term(3);
            const Term* b = term(3);
            return rng() % 2 ? tm.make_leq(a, b) : tm.make_equal(a, b);
        }
        if (pick == 1) {
            return tm.make_not(formula(depth - 1));
        }
        if (pick == 2) {
            return conds[rng() % conds.size()];
        }
        const Term* a = formula(depth - 1);
        const Term* b = formula(depth - 1);
        return pick == 3 ? tm.make_and(a, b) : tm.make_or(a, b);
    };
    struct Setting {
        bool minimization;
        int limit;
        bool simplification;
    };
    // Limits 1 and 5 may stop minimization early, and what it returns then must still be
    // equivalent to the input.
    const std::vector<Setting> settings = {
        {true, 0, false}, {true, 1, false}, {true, 5, true}, {false, 0, true}, {true, 0, true}};
    // The encoders are kept for all rounds, so anything one of them remembers from earlier
    // formulas is tested too.
    std::vector<std::unique_ptr<TermIteEncoder>> encoders;
    for (const Setting& s : settings) {
        encoders.push_back(
            std::make_unique<TermIteEncoder>(&tm, s.minimization, s.limit, s.simplification));
    }
    for (int round = 0; round < 150; ++round) {
        const Term* f = formula(3);
        termeval::Program original(tm, f);
        for (std::size_t k = 0; k < encoders.size(); ++k) {
            const Term* g = encoders[k]->simplify(f);
            termeval::Program simplified(tm, g);
            // Every assignment of the conditions and of x, y in [-1, 2].
            for (unsigned bits = 0; bits < 8 * 16; ++bits) {
                // Bits 0 to 2 hold c, d and e, bits 3 and 4 hold x, bits 5 and 6 hold y. For
                // example, 77 makes c and e true and d false, with x = 1 - 1 = 0 and y = 2 - 1 =
                // 1.
                auto value_of = [&](const Term* t) {
                    for (std::size_t i = 0; i < conds.size(); ++i) {
                        if (t == conds[i]) {
                            return termeval::Value::boolean((bits >> i) & 1);
                        }
                    }
                    // A term that is neither a condition nor x is taken for y, so a further
                    // variable in the generator needs bits of its own here and a higher loop
                    // bound.
                    const unsigned shift = t == x ? 3 : 5;
                    return termeval::Value::number(
                        termeval::Rat(static_cast<long long>((bits >> shift) & 3) - 1));
                };
                // The setting in the message is an index into settings, counted from 0.
                ASSERT_EQ(original.run(value_of).truth(), simplified.run(value_of).truth())
                    << f->to_str() << " became " << g->to_str() << " with setting " << k;
            }
        }
    }
}

} // namespace
