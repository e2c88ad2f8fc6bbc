// Integer linear arithmetic through the flat interface, against enumeration
// of the box every variable is bounded in, under each setting of the
// integer layer.
#include "tests/zentrov/api/flatapi_arith.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace flatapi_testing;

// Checks the solver's verdicts and models on random integer constraints, solving each instance
// under every entry of configs(). The first test bounds all variables, so that trying each point
// of the box decides the instance, and then solves it three times: as built, with one more atom on
// a pushed level, and after the pop. The second test plants a solution and the third a
// divisibility conflict, so neither needs enumeration. The generators are seeded again for each
// setting, which gives all settings the same instances and lets a failure be pinned to one of
// them.
const long box = 3;

// The list is a function-local static, built on the first call and handed out by reference. An
// entry added here is picked up by all three tests.
const std::vector<NamedOptions>& configs() {
    static const std::vector<NamedOptions> all = {
        {"default", {}},
        {"internal branch and bound", {{"theory.la.laz_internal_branch_and_bound", "true"}}},
        {"no internal branch and bound", {{"theory.la.laz_internal_branch_and_bound", "false"}}},
        {"cuts mode 0", {{"theory.la.laz_cuts_from_proofs_mode", "0"}}},
        {"cuts mode 1",
         {{"theory.la.laz_cuts_from_proofs_mode", "1"},
          {"theory.la.laz_internal_branch_and_bound", "true"}}},
        {"cuts mode 2", {{"theory.la.laz_cuts_from_proofs_mode", "2"}}},
        {"no equality elimination", {{"theory.la.laz_equality_elimination", "false"}}},
        {"proofs", {{"proof_generation", "true"}}},
        {"internal branch and bound with proofs",
         {{"proof_generation", "true"}, {"theory.la.laz_internal_branch_and_bound", "true"}}},
        {"unlimited internal branches",
         {{"theory.la.laz_internal_branch_and_bound_limit", "0"},
          {"theory.la.laz_internal_branch_and_bound", "true"}}},
    };
    return all;
}

LinAtom random_atom(std::mt19937& rng, int n) {
    std::uniform_int_distribution<int> op(0, 5);
    std::uniform_int_distribution<long> k(-6, 6);
    LinAtom a;
    a.op = op(rng);
    a.coeffs = random_coeffs(rng, n, 3);
    if (a.op == 2 && rng() % 2 == 0) {
        // Equalities with non-unit coefficients exercise the elimination.
        for (long& c : a.coeffs) {
            // Only the coefficients are doubled; the constant is drawn separately below. An odd
            // constant then leaves an equality such as 2x + 4y = 3, which has rational solutions
            // but no integer one.
            c *= 2;
        }
    }
    a.k = k(rng);
    return a;
}

using Instance = LinInstance;

// Every point of the box, each checked against the roots.
bool box_satisfiable(const Instance& in, const std::vector<int>& roots, const LinAtom* extra) {
    // The point starts with all coordinates at -box and is advanced like an odometer. With box 3
    // and the at most four variables used here that is 7^4 = 2401 points. The answer is exact only
    // for a problem that also holds the bounds from assert_box.
    std::vector<long> p(static_cast<std::size_t>(in.n), -box);
    std::vector<Rat> x(static_cast<std::size_t>(in.n));
    for (;;) {
        for (int i = 0; i < in.n; ++i) {
            mpq_set_si(x[static_cast<std::size_t>(i)].q, p[static_cast<std::size_t>(i)], 1);
        }
        // Formula leaves refer to atoms by position, so the truth values must stay in the order of
        // in.atoms.
        std::vector<bool> truth;
        for (const LinAtom& a : in.atoms) {
            truth.push_back(atom_holds(a, x));
        }
        // A null extra adds no constraint, which is how the unpushed problem is decided.
        bool all = !extra || atom_holds(*extra, x);
        for (int r : roots) {
            all = all && formula_holds(in.f, r, truth);
        }
        if (all) {
            return true;
        }
        // Coordinates already at box wrap to -box and carry into the next one. For two variables
        // (3, -3) is followed by (-3, -2).
        int i = 0;
        while (i < in.n && p[static_cast<std::size_t>(i)] == box) {
            p[static_cast<std::size_t>(i)] = -box;
            ++i;
        }
        // A carry out of the last coordinate means that (3, ..., 3) was just tried, so the whole
        // box has been visited without a hit.
        if (i == in.n) {
            return false;
        }
        ++p[static_cast<std::size_t>(i)];
    }
}

// The model is integral, in the box, and makes every root true.
void check_model(const LinBuilder& b, const Instance& in, const LinAtom* extra, bool boxed,
                 const std::string& where) {
    std::vector<Rat> x;
    // A failed ASSERT leaves only this helper, not the calling test, so the test goes on to its
    // next step after reporting.
    ASSERT_EQ(b.model(x), "") << where;
    for (const Rat& v : x) {
        // The denominator is tested first because the bound below looks at the numerator alone,
        // which is the value only when the denominator is one.
        ASSERT_EQ(mpz_cmp_ui(mpq_denref(v.q), 1), 0) << where << ": non-integral value";
        if (boxed) {
            ASSERT_LE(mpz_cmpabs_ui(mpq_numref(v.q), box), 0) << where << ": outside the box";
        }
    }
    std::vector<bool> truth;
    // The atoms are evaluated at the model's point by the tests' own arithmetic, so the solver's
    // opinion of an atom's truth value plays no part.
    for (const LinAtom& a : in.atoms) {
        truth.push_back(atom_holds(a, x));
    }
    for (int r : in.roots) {
        EXPECT_TRUE(formula_holds(in.f, r, truth)) << where << ": a formula is false";
    }
    if (extra) {
        EXPECT_TRUE(atom_holds(*extra, x)) << where << ": the pushed atom is false";
    }
}

// Gives each variable the two bounds -box <= v and v <= box. These must be asserted before the
// push, since the pop would otherwise remove them and the last solve would range over points the
// enumeration never tried.
void assert_box(zent_env env, const LinBuilder& b) {
    for (zent_term v : b.vars) {
        zent_assert_formula(env, zent_make_leq(env, b.num(-box), v));
        zent_assert_formula(env, zent_make_leq(env, v, b.num(box)));
    }
}

TEST(FlatApiLia, AgreesWithEnumerationOfTheBox) {
    for (const NamedOptions& cfg : configs()) {
        std::mt19937 rng(20261217);
        for (int round = 0; round < 20; ++round) {
            Instance in;
            in.n = 1 + static_cast<int>(rng() % 4);
            // Between 3 and 6 atoms, so m - 1 is at least 2 and the split below falls in 1..m-1.
            // Both formulas therefore get at least one atom: with m = 5 and split = 2 they are
            // built over atoms 0..1 and 2..4.
            const int m = 3 + static_cast<int>(rng() % 4);
            for (int i = 0; i < m; ++i) {
                in.atoms.push_back(random_atom(rng, in.n));
            }
            const int split = 1 + static_cast<int>(rng() % static_cast<unsigned>(m - 1));
            in.roots.push_back(random_formula(in.f, rng, 0, split));
            in.roots.push_back(random_formula(in.f, rng, split, m - split));
            // Drawn before anything is solved, so the sequence of random numbers does not depend
            // on the setting or on a verdict.
            const LinAtom extra = random_atom(rng, in.n);

            zent_env env = make_model_env(cfg.options);
            LinBuilder b(env, in.n, true);
            const std::vector<zent_term> atoms = b.atoms(in.atoms);
            assert_box(env, b);
            for (int r : in.roots) {
                zent_assert_formula(env, b.formula(in.f, r, atoms));
            }
            const std::string where = std::string(cfg.name) + ", round " + std::to_string(round);

            const bool sat = box_satisfiable(in, in.roots, nullptr);
            ASSERT_EQ(zent_solve(env), sat ? ZENT_SAT : ZENT_UNSAT) << where;
            if (sat) {
                check_model(b, in, nullptr, true, where);
            }
            // One more atom in a pushed level, then the level popped again.
            ASSERT_EQ(zent_push_backtrack_point(env), 0);
            zent_assert_formula(env, b.atom(extra));
            const bool sat_extra = box_satisfiable(in, in.roots, &extra);
            ASSERT_EQ(zent_solve(env), sat_extra ? ZENT_SAT : ZENT_UNSAT) << where << ", pushed";
            if (sat_extra) {
                check_model(b, in, &extra, true, where + ", pushed");
            }
            ASSERT_EQ(zent_pop_backtrack_point(env), 0);
            // The pushed atom must leave no trace: the verdict has to be the one from before the
            // push, so the first enumeration's answer is used again.
            ASSERT_EQ(zent_solve(env), sat ? ZENT_SAT : ZENT_UNSAT) << where << ", popped";
            if (sat) {
                check_model(b, in, nullptr, true, where + ", popped");
            }
            zent_destroy_env(env);
        }
    }
}

// Without a box: atoms chosen to hold at a planted integer point are
// satisfiable, whatever the setting.
TEST(FlatApiLia, UnboundedInstancesWithAPlantedSolutionAreSat) {
    for (const NamedOptions& cfg : configs()) {
        std::mt19937 rng(7);
        for (int round = 0; round < 15; ++round) {
            Instance in;
            in.n = 2 + static_cast<int>(rng() % 3);
            std::vector<Rat> p(static_cast<std::size_t>(in.n));
            for (Rat& v : p) {
                // Planted coordinates lie in -20..20, well beyond the box of the first test.
                mpq_set_si(v.q, static_cast<long>(rng() % 41) - 20, 1);
            }
            const int m = 3 + static_cast<int>(rng() % 4);
            for (int i = 0; i < m; ++i) {
                LinAtom a = random_atom(rng, in.n);
                long sum = 0;
                for (int j = 0; j < in.n; ++j) {
                    sum += a.coeffs[static_cast<std::size_t>(j)] *
                           mpz_get_si(mpq_numref(p[static_cast<std::size_t>(j)].q));
                }
                const long slack = static_cast<long>(rng() % 3);
                // Offsets from the atom's value at the planted point, indexed by op. With sum 5
                // and slack 2 the constants for ops 0 to 5 are 8, 7, 5, 8, 3 and 2. The entries
                // with an extra one keep the constant off the sum even when slack is 0.
                const long shift[] = {1 + slack, slack, 0, 1 + slack, -slack, -1 - slack};
                a.k = sum + shift[a.op];
                // Guards the table above: if the numbering of op changed, this would fail here and
                // not show up as a wrong verdict of the solver.
                ASSERT_TRUE(atom_holds(a, p));
                in.atoms.push_back(a);
                // Each atom becomes a root of its own, so check_model demands all of them,
                // matching the separate assertions below.
                in.roots.push_back(in.f.add(LinFormula::LEAF, i));
            }
            zent_env env = make_model_env(cfg.options);
            LinBuilder b(env, in.n, true);
            for (const LinAtom& a : in.atoms) {
                zent_assert_formula(env, b.atom(a));
            }
            const std::string where = std::string(cfg.name) + ", round " + std::to_string(round);
            ASSERT_EQ(zent_solve(env), ZENT_SAT) << where;
            // No box is demanded, because the solver may return any solution and not just the
            // planted one.
            check_model(b, in, nullptr, false, where);
            zent_destroy_env(env);
        }
    }
}

// An equality whose coefficients share a divisor that its constant lacks
// has no integer solution, even with room for rational ones.
TEST(FlatApiLia, EqualitiesWhoseGcdDoesNotDivideTheConstantAreUnsat) {
    for (const NamedOptions& cfg : configs()) {
        std::mt19937 rng(11);
        for (int round = 0; round < 12; ++round) {
            const int n = 1 + static_cast<int>(rng() % 4);
            const long g = 2 + static_cast<long>(rng() % 3);
            LinAtom eq;
            eq.op = 2;
            for (int i = 0; i < n; ++i) {
                // Every coefficient is a multiple of g, though their gcd may be larger: g = 2 with
                // multipliers 3 and -3 gives 6 and -6. That does no harm, since a constant that g
                // does not divide is not divisible by a multiple of g either.
                eq.coeffs.push_back(g * (1 + static_cast<long>(rng() % 3)) * (rng() % 2 ? 1 : -1));
            }
            // The constant leaves a remainder of 1 to g - 1 modulo g. For g = 4 it can be 4 * -3 +
            // 1 + 2 = -9, which no sum of multiples of 4 reaches. For g = 2 the last draw is taken
            // modulo 1 and the remainder is 1.
            eq.k = g * (static_cast<long>(rng() % 7) - 3) + 1 + static_cast<long>(rng() % (g - 1));
            zent_env env = make_env(cfg.options);
            LinBuilder b(env, n, true);
            zent_assert_formula(env, b.atom(eq));
            // A side condition that the rational relaxation satisfies.
            LinAtom side = eq;
            side.op = 1;
            // Any rational point on the equality has the sum eq.k, which is below eq.k + 5, so the
            // conflict comes from integrality alone.
            side.k = eq.k + 5;
            zent_assert_formula(env, b.atom(side));
            EXPECT_EQ(zent_solve(env), ZENT_UNSAT)
                << cfg.name << ", round " << round << ", gcd " << g << ", k " << eq.k;
            zent_destroy_env(env);
        }
    }
}

} // namespace
