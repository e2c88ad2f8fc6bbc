/*
 * Checks operator encoders by trying values: expect_exact encodes a term, replaces its inputs by
 * concrete values and puts each candidate result in place of the term. The constraints must then
 * have a solution for the value that host arithmetic gives and for no other candidate. The search
 * over fresh constants is left to satisfiable, so too small a range makes a right value look
 * wrong. Further tests call encoders directly and compare the constraints written, their number or
 * the names of fresh constants.
 */
#include "zentrov/preprocess/operatorencoders.h"

#include "tests/zentrov/preprocess/encodertesting.h"
#include "tests/zentrov/simplify/termeval.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using encodertesting::Encoding;
using zent::QNumber;
using zent::Term;
using zent::TermManager;

class OperatorEncoderTest : public Encoding {
protected:
    const Term* boolean(bool b) { return b ? tm.make_true() : tm.make_false(); }

    // Whether, with the operator term and its inputs replaced as subst says
    // and the constraints folded, some values of the fresh constants in
    // [-range, range] satisfy every constraint.
    bool satisfiable(const std::vector<const Term*>& constraints, const TermManager::TermMap& subst,
                     int range) {
        std::vector<const Term*> folded;
        std::vector<const Term*> fresh;
        for (const Term* k : constraints) {
            TermManager::TermMap map = subst;
            const Term* g = tm.substitute(k, map, false, true);
            if (g == tm.make_true()) {
                continue;
            }
            if (g == tm.make_false()) {
                return false;
            }
            folded.push_back(g);
            const termeval::Program program(tm, g);
            // Variables left after the inputs are replaced count as fresh. One shared by several
            // constraints is entered once, so that all of them read the same value.
            for (const Term* v : program.variables()) {
                if (std::find(fresh.begin(), fresh.end(), v) == fresh.end()) {
                    fresh.push_back(v);
                }
            }
        }
        std::vector<termeval::Program> programs;
        for (const Term* g : folded) {
            programs.emplace_back(tm, g);
        }
        // The tuples are counted up with the first place turning fastest: for range 1 and two
        // constants (-1, -1), (0, -1), (1, -1), (-1, 0), up to (1, 1). Their number is 2 * range +
        // 1 to the power of the number of constants, so both must stay small.
        std::vector<long long> values(fresh.size(), -range);
        for (;;) {
            auto value_of = [&](const Term* v) {
                const auto at = std::find(fresh.begin(), fresh.end(), v) - fresh.begin();
                return termeval::Value::number(termeval::Rat(values[at]));
            };
            bool all = true;
            for (termeval::Program& p : programs) {
                if (!p.run(value_of).truth()) {
                    all = false;
                    break;
                }
            }
            if (all) {
                return true;
            }
            std::size_t k = 0;
            while (k < values.size() && values[k] == range) {
                values[k++] = -range;
            }
            // Every place has wrapped, so no tuple is left. Without fresh constants this holds
            // after the first pass.
            if (k == values.size()) {
                return false;
            }
            ++values[k];
        }
    }

    // The operator term takes exactly the value the host computes: every
    // candidate is satisfiable exactly when it is that value.
    void expect_exact(const Term* op, const std::vector<const Term*>& candidates,
                      const Term* expected, const TermManager::TermMap& inputs, int range,
                      const std::string& what) {
        std::vector<const Term*> constraints;
        // A Boolean operator is encoded as the formula it is; another one is placed below an
        // equality with a variable of its type.
        enc->encode(op->get_symbol()->get_output_type() == tm.get_bool_type()
                        ? op
                        : tm.make_equal(op, var(("result of type " +
                                                 op->get_symbol()->get_output_type()->to_str())
                                                    .c_str(),
                                                op->get_symbol()->get_output_type())),
                    &constraints);
        // Terms are compared by pointer, so equal terms must be one object. Without this check, an
        // expected value missing from the candidates would only require that nothing is
        // satisfiable.
        ASSERT_NE(std::find(candidates.begin(), candidates.end(), expected), candidates.end());
        for (const Term* v : candidates) {
            TermManager::TermMap subst = inputs;
            subst[op] = v;
            EXPECT_EQ(satisfiable(constraints, subst, range), v == expected)
                << what << " with the value " << v->to_str() << ", expected " << expected->to_str();
        }
    }

    std::vector<const Term*> numerals(long from, long to) {
        std::vector<const Term*> out;
        for (long k = from; k <= to; ++k) {
            out.push_back(num(k));
        }
        return out;
    }
    std::vector<const Term*> bv_numerals(unsigned long w) {
        std::vector<const Term*> out;
        for (long k = 0; k < (1L << w); ++k) {
            out.push_back(bv(k, w));
        }
        return out;
    }

    // The seed is fixed and googletest builds a new fixture for each test, so the draws of a test
    // do not depend on which tests ran before.
    std::mt19937 rng{99};
    // Both ends can be drawn, and from must not exceed to: pick(-3, 3) adds rng() modulo 7 to -3.
    long pick(long from, long to) {
        return from + static_cast<long>(rng() % static_cast<unsigned long>(to - from + 1));
    }
};

TEST_F(OperatorEncoderTest, IfThenElseAndProductsTakeTheirHostValues) {
    encoder();
    const Term* ite = tm.make_term_ite(c, x, y);
    const Term* product =
        tm.make_times(tm.make_term_ite(c, num(2), tm.make_term_ite(d, num(-1), num(3))), y);
    const Term* both =
        tm.make_times(tm.make_term_ite(c, num(2), num(5)), tm.make_term_ite(d, num(1), num(-2)));
    for (int round = 0; round < 12; ++round) {
        const bool vc = rng() % 2;
        const bool vd = rng() % 2;
        const long vx = pick(-3, 3);
        const long vy = pick(-3, 3);
        TermManager::TermMap inputs;
        inputs[c] = boolean(vc);
        inputs[d] = boolean(vd);
        inputs[x] = num(vx);
        inputs[y] = num(vy);
        expect_exact(ite, numerals(-3, 3), num(vc ? vx : vy), inputs, 0, "ite");
        // No product exceeds 3 * 3 = 9 in size, so the candidates hold every result. With c false,
        // d true and y = 3 the expected value is -3.
        expect_exact(product, numerals(-10, 10),
                     num((vc   ? 2
                          : vd ? -1
                               : 3) *
                         vy),
                     inputs, 0, "product");
        expect_exact(both, numerals(-10, 10), num((vc ? 2 : 5) * (vd ? 1 : -2)), inputs, 0,
                     "product of two if-then-else");
    }
}

TEST_F(OperatorEncoderTest, CongruencesHoldExactlyForMultiplesOfTheModulus) {
    encoder();
    for (long m = 1; m <= 5; ++m) {
        // Built as written: simplification would fold a congruence of
        // modulus 1.
        const Term* t = raw([&] { return tm.make_int_modular_congruence(QNumber(m), x, y); });
        for (int round = 0; round < 6; ++round) {
            const long vx = pick(-6, 6);
            const long vy = pick(-6, 6);
            TermManager::TermMap inputs;
            inputs[x] = num(vx);
            inputs[y] = num(vy);
            // The sign of the C++ remainder does not matter, as it is only compared with zero: -7
            // % 3 is -1. The difference is at most 12 in size, so even a multiplier for modulus 1
            // fits the range.
            expect_exact(t, {tm.make_true(), tm.make_false()}, boolean((vx - vy) % m == 0), inputs,
                         13, "modulus " + std::to_string(m));
        }
    }
}

TEST_F(OperatorEncoderTest, FloorIsTheLargestIntegerBelow) {
    encoder();
    const Term* r = real_var("r");
    const Term* t = tm.make_floor(r);
    for (long den = 1; den <= 3; ++den) {
        for (long n = -7; n <= 7; n += 3) {
            TermManager::TermMap inputs;
            inputs[r] = num(n, den);
            // C++ division rounds toward zero, so a negative numerator is negated, rounded up and
            // negated back: -7/2 gives -((7 + 1) / 2) = -4, not -3.
            const long fl = n >= 0 ? n / den : -((-n + den - 1) / den);
            expect_exact(t, numerals(-8, 8), num(fl), inputs, 0,
                         "floor of " + num(n, den)->to_str());
        }
    }
}

TEST_F(OperatorEncoderTest, ConversionsBetweenIntegersAndBitVectors) {
    encoder();
    for (unsigned long w = 1; w <= 4; ++w) {
        const Term* b = bv_var(("b" + std::to_string(w)).c_str(), w);
        const Term* to_bv = tm.make_int_to_bv(w, x);
        const Term* from_u = tm.make_int_from_ubv(b);
        const Term* from_s = tm.make_int_from_sbv(b);
        const long size = 1L << w;
        for (int round = 0; round < 5; ++round) {
            const long vx = pick(-20, 20);
            const long vb = pick(0, size - 1);
            TermManager::TermMap inputs;
            inputs[x] = num(vx);
            inputs[b] = bv(vb, w);
            const std::string width = " at width " + std::to_string(w);
            // Adding size before the second remainder makes negative inputs wrap: at width 2, -5
            // gives -1 and then 3. Quotients reach 10 in size, at width 1, which the range 12
            // covers.
            expect_exact(to_bv, bv_numerals(w), bv(((vx % size) + size) % size, w), inputs, 12,
                         "int_to_bv of " + std::to_string(vx) + width);
            expect_exact(from_u, numerals(-9, 16), num(vb), inputs, 0, "unsigned" + width);
            // The upper half stands for negative numbers: at width 3, 5 becomes 5 - 8 = -3. The
            // candidates go one past the results of width 4, which run from -8 to 15 over both
            // readings.
            expect_exact(from_s, numerals(-9, 16), num(vb >= size / 2 ? vb - size : vb), inputs, 0,
                         "signed" + width);
        }
    }
}

TEST_F(OperatorEncoderTest, FloorAndProductConstraints) {
    zent::FloorEncoder floor_encoder;
    const Term* r = real_var("r");
    const Term* t = tm.make_floor(r);
    std::vector<const Term*> out;
    floor_encoder(&tm, t, out);
    // The two bounds leave one integer: for r = 5/2, t = 3 breaks the first, and t = 1 breaks the
    // second because 2 is still below r.
    EXPECT_EQ(texts(out),
              texts({tm.make_leq(t, r), tm.make_not(tm.make_leq(tm.make_plus(t, num(1)), r))}));

    zent::TimesIteEncoder times;
    out.clear();
    // A product without an if-then-else is turned down, and so is one with a single leaf that is
    // no numeral; neither leaves anything in out.
    EXPECT_FALSE(times(&tm, tm.make_times(num(3), x), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(times(&tm, tm.make_times(tm.make_term_ite(c, num(2), x), y), out));
    EXPECT_TRUE(out.empty());

    const Term* p = tm.make_times(tm.make_term_ite(c, num(2), num(5)), y);
    EXPECT_TRUE(times(&tm, p, out));
    // p is captured by reference, so the lambda speaks of the second product once p is reassigned.
    auto axiom = [&](const Term* guard, long leaf, const Term* other) {
        return tm.make_or(tm.make_not(guard), tm.make_equal(p, tm.make_times(num(leaf), other)));
    };
    EXPECT_EQ(texts(out), texts({axiom(tm.make_not(c), 5, y), axiom(c, 2, y)}));

    const Term* ite_c = tm.make_term_ite(c, num(2), num(5));
    const Term* ite_d = tm.make_term_ite(d, num(1), num(3));
    p = tm.make_times(ite_c, ite_d);
    out.clear();
    times(&tm, p, out);
    // Each factor is split on its own and its leaves are multiplied by the other factor as a
    // whole, so no guard combines c with d.
    EXPECT_EQ(texts(out), texts({axiom(tm.make_not(c), 5, ite_d), axiom(c, 2, ite_d),
                                 axiom(tm.make_not(d), 3, ite_c), axiom(d, 1, ite_c)}));
}

TEST_F(OperatorEncoderTest, NestedLeavesComeElseFirstWithTheirGuards) {
    zent::TimesIteEncoder times;
    const Term* tree = tm.make_term_ite(c, num(1), tm.make_term_ite(d, num(2), num(3)));
    std::vector<const Term*> guards;
    std::vector<const Term*> leaves;
    // The two vectors run in parallel: a guard is the conjunction of the conditions on the path to
    // the leaf at the same index.
    ASSERT_TRUE(times.collect_terminals(&tm, tree, guards, leaves));
    const Term* nc = tm.make_not(c);
    EXPECT_EQ(texts(leaves), texts({num(3), num(2), num(1)}));
    EXPECT_EQ(texts(guards), texts({tm.make_and(nc, tm.make_not(d)), tm.make_and(nc, d), c}));

    // One nested if-then-else reached from both branches.
    const Term* shared = tm.make_term_ite(d, num(2), num(3));
    guards.clear();
    leaves.clear();
    // The answer is false although all leaves are numerals, because shared is reached under c and
    // again under e with c false.
    EXPECT_FALSE(times.collect_terminals(
        &tm, tm.make_term_ite(c, shared, tm.make_term_ite(bool_var("e"), shared, num(1))), guards,
        leaves));
}

TEST_F(OperatorEncoderTest, FreshConstantsOfASecondCallTakeASuffix) {
    encoder();
    const Term* t = tm.make_int_modular_congruence(QNumber(3), x, y);
    const std::string id = std::to_string(t->get_id());
    (*enc)(t);
    (*enc)(t);
    for (const std::string& name : {".int_mod_x_" + id, ".int_mod_y_" + id,
                                    ".int_mod_x_" + id + "_0", ".int_mod_y_" + id + "_0"}) {
        EXPECT_NE(tm.get_signature()->get_symbol(name.c_str()), nullptr) << name;
    }
    // The first call takes the plain names and the second the suffix _0; a suffix _1 would mean
    // that a call made more than one such constant.
    EXPECT_EQ(tm.get_signature()->get_symbol((".int_mod_x_" + id + "_1").c_str()), nullptr);
}

TEST_F(OperatorEncoderTest, ASignKnownAtOnceDropsTheOtherCase) {
    zent::IntToBvEncoder to_bv;
    auto count = [&](const Term* arg) {
        // Without raw, the conversion of a numeral could be folded to a value before the encoder
        // sees it.
        const Term* t = raw([&] { return tm.make_int_to_bv(2, arg); });
        std::vector<const Term*> out;
        to_bv(&tm, t, out);
        return out.size();
    };
    // (0 ≤ k), two constraints per bit for each of the two sums, then the
    // cases of the sign.
    EXPECT_EQ(count(x), 1u + 8u + 2u);
    // The sign of a numeral is settled at once, which leaves 10 constraints at width 2 against 11
    // for x.
    EXPECT_EQ(count(num(3)), 1u + 8u + 1u);
    EXPECT_EQ(count(num(-3)), 1u + 8u + 1u);
}

} // namespace
