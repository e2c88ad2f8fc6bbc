// Real linear arithmetic through the flat interface against a second method:
// every truth assignment of the atoms that satisfies the Boolean structure,
// its conjunction decided by Fourier-Motzkin elimination. Models must
// satisfy every assertion exactly.
#include "tests/zentrov/api/flatapi_arith.h"
#include "tests/zentrov/theory/la/la_oracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace flatapi_testing;

using Instance = LinInstance;

// Compares the solver on random real constraints with an exact decision made by enumeration.
// make_rounds builds the instances and works out three expected verdicts for each through
// satisfiable, which turns a truth assignment into constraints with meaning and asks the oracle
// whether they are feasible. The test then replays each instance under several settings: base
// formula, pushed formula with an assumption, pushed formula alone, and base again after the pop.
// Each satisfiable answer also has its model evaluated.
laoracle::Constraint meaning(const LinAtom& a, bool value) {
    laoracle::Constraint c;
    for (std::size_t i = 0; i < a.coeffs.size(); ++i) {
        // Zero coefficients are left out and variables are numbered from 1, so {2, 0, -1} becomes
        // the entries 1 -> 2 and 3 -> -1.
        if (a.coeffs[i] != 0) {
            c.sum[static_cast<int>(i) + 1] = zent::QNumber(a.coeffs[i]);
        }
    }
    // The operator code is passed on unchanged, so LinAtom and the oracle must number the
    // operators alike.
    c.op = a.op;
    c.k = zent::QNumber(a.k);
    // An atom assigned false is not dropped; its negation constrains the point just as much.
    return value ? c : laoracle::negation(c);
}

// Some truth values of the atoms make the roots true, the atoms in units
// (index, value) as given, and are feasible together.
bool satisfiable(const Instance& in, const std::vector<std::pair<int, bool>>& units) {
    const std::size_t m = in.atoms.size();
    // Bit i of the mask is the value of atom i. make_rounds produces at most 8 atoms, hence at
    // most 256 masks; the shift needs m to stay below 32.
    for (std::uint32_t mask = 0; mask < (1u << m); ++mask) {
        std::vector<bool> truth(m);
        for (std::size_t i = 0; i < m; ++i) {
            truth[i] = ((mask >> i) & 1) != 0;
        }
        bool ok = true;
        // The cheap Boolean filters run first, so that elimination is spent only on assignments
        // that satisfy the roots and the units.
        for (const auto& u : units) {
            ok = ok && truth[static_cast<std::size_t>(u.first)] == u.second;
        }
        for (int r : in.roots) {
            ok = ok && formula_holds(in.f, r, truth);
        }
        if (!ok) {
            continue;
        }
        std::vector<laoracle::Constraint> cs;
        // All atoms take part, even ones whose value does not affect the roots. No solution is
        // lost, because every real point gives each atom some value and so belongs to one of the
        // masks.
        for (std::size_t i = 0; i < m; ++i) {
            cs.push_back(meaning(in.atoms[i], truth[i]));
        }
        if (laoracle::feasible(cs)) {
            return true;
        }
    }
    return false;
}

void check_real_model(const LinBuilder& b, const Instance& in,
                      const std::vector<std::pair<int, bool>>& units, const std::string& where) {
    std::vector<Rat> x;
    ASSERT_EQ(b.model(x), "") << where;
    std::vector<bool> truth;
    for (const LinAtom& a : in.atoms) {
        truth.push_back(atom_holds(a, x));
    }
    for (int r : in.roots) {
        EXPECT_TRUE(formula_holds(in.f, r, truth)) << where << ": a formula is false";
    }
    // The assumed literal is no part of in.roots, so it needs a check of its own.
    for (const auto& u : units) {
        EXPECT_EQ(truth[static_cast<std::size_t>(u.first)], u.second) << where << ": assumption";
    }
}

// One instance with the oracle's answers, shared by every setting.
struct Round {
    Instance in;
    // Index of the second formula within in.f. It is kept out of in.roots because it belongs to
    // the problem only while the level is pushed.
    int pushed_root;
    int assumed;
    bool value;
    // Expected verdicts: base for the first formula alone, with for both formulas plus the
    // assumption that atom assumed has the given value, both for the two formulas without it.
    bool base;
    bool with;
    bool both;
};

std::vector<Round> make_rounds(int count) {
    std::mt19937 rng(424242);
    std::vector<Round> rounds;
    for (int round = 0; round < count; ++round) {
        Round r;
        Instance& in = r.in;
        in.n = 1 + static_cast<int>(rng() % 4);
        const int m = 2 + static_cast<int>(rng() % 7);
        for (int i = 0; i < m; ++i) {
            LinAtom a;
            a.coeffs = random_coeffs(rng, in.n, 3);
            a.op = static_cast<int>(rng() % 6);
            a.k = static_cast<long>(rng() % 9) - 4;
            in.atoms.push_back(a);
        }
        // The atoms from split on go into a pushed level.
        const int split = 1 + static_cast<int>(rng() % static_cast<unsigned>(m - 1));
        in.roots.push_back(random_formula(in.f, rng, 0, split));
        r.pushed_root = random_formula(in.f, rng, split, m - split);
        r.assumed = static_cast<int>(rng() % static_cast<unsigned>(m));
        r.value = rng() % 2 == 0;
        // The order matters here: satisfiable reads in.roots, so base must be computed before the
        // second root is added.
        r.base = satisfiable(in, {});
        in.roots.push_back(r.pushed_root);
        r.with = satisfiable(in, {{r.assumed, r.value}});
        r.both = satisfiable(in, {});
        // Removed again before the round is stored, so that the test starts from the base formula
        // alone.
        in.roots.pop_back();
        rounds.push_back(r);
    }
    return rounds;
}

TEST(FlatApiLra, AgreesWithFourierMotzkinOverTheAtomValues) {
    const std::vector<NamedOptions> configs = {
        {"default", {}},
        {"no rational split", {{"theory.la.split_rat_eq", "false"}}},
        {"euf fragment", {{"theory.la.detect_euf_fragment", "true"}}},
        {"delay alien", {{"theory.la.delay_alien", "true"}}},
        {"no deduction", {{"theory.la.deduction_enabled", "false"}}},
    };
    const std::vector<Round> rounds = make_rounds(24);
    for (const NamedOptions& cfg : configs) {
        int sat = 0;
        int unsat = 0;
        for (std::size_t round = 0; round < rounds.size(); ++round) {
            const Round& r = rounds[round];
            // A private copy, because the roots change along with the solver's levels while the
            // rounds are shared by all settings.
            Instance in = r.in;
            zent_env env = make_model_env(cfg.options);
            LinBuilder b(env, in.n, false);
            const std::vector<zent_term> atoms = b.atoms(in.atoms);
            zent_assert_formula(env, b.formula(in.f, in.roots[0], atoms));
            const std::string where = std::string(cfg.name) + ", round " + std::to_string(round);
            ASSERT_EQ(zent_solve(env), r.base ? ZENT_SAT : ZENT_UNSAT) << where;
            if (r.base) {
                check_real_model(b, in, {}, where);
            }
            ASSERT_EQ(zent_push_backtrack_point(env), 0);
            zent_assert_formula(env, b.formula(in.f, r.pushed_root, atoms));
            // Keeps the instance in step with the assertions, so the model checks below cover the
            // pushed formula as well.
            in.roots.push_back(r.pushed_root);
            // An assumption on one atom, of either value.
            const zent_term atom = atoms[static_cast<std::size_t>(r.assumed)];
            zent_term lit = r.value ? atom : zent_make_not(env, atom);
            ASSERT_EQ(zent_solve_with_assumptions(env, &lit, 1), r.with ? ZENT_SAT : ZENT_UNSAT)
                << where << ", assumption";
            if (r.with) {
                check_real_model(b, in, {{r.assumed, r.value}}, where + ", assumption");
            }
            // The assumption holds for a single call only. This solve must give the verdict
            // without it, which can be satisfiable even when the previous one was not.
            ASSERT_EQ(zent_solve(env), r.both ? ZENT_SAT : ZENT_UNSAT) << where << ", pushed";
            if (r.both) {
                check_real_model(b, in, {}, where + ", pushed");
            }
            in.roots.pop_back();
            ASSERT_EQ(zent_pop_backtrack_point(env), 0);
            ASSERT_EQ(zent_solve(env), r.base ? ZENT_SAT : ZENT_UNSAT) << where << ", popped";
            if (r.base) {
                check_real_model(b, in, {}, where + ", popped");
            }
            (r.both ? sat : unsat) += 1;
            zent_destroy_env(env);
        }
        // Both verdicts must occur among the pushed problems; otherwise a solver that gave one
        // constant answer there could agree with every round.
        EXPECT_GT(sat, 0) << cfg.name;
        EXPECT_GT(unsat, 0) << cfg.name;
    }
}

} // namespace
