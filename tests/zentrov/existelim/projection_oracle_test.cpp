// Existential elimination through the flat interface against the tests' own
// projection: every satisfying truth assignment of the atoms, eliminated
// Booleans dropped and eliminated Reals removed by a plain Fourier-Motzkin.
// Equivalence is checked by the solver and, independently, on a grid.
#include "zentrov/api/zentrov.h"

#include "tests/zentrov/existelim/existelim_testing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace existelim_testing;

namespace {

// Holds one environment with the constants the random formulas use. Positions in reals and bools
// match the variable numbers of Formula, kept variables first: x0, x1 and p are kept, while e0, e1
// and q may be eliminated. GoogleTest builds a new fixture for each test, so no assertion or term
// carries over.
class ProjectionOracle : public ::testing::Test {
protected:
    ProjectionOracle() {
        zent_config cfg = zent_create_config();
        env = zent_create_env(cfg);
        zent_destroy_config(cfg);
        const zent_type real = zent_get_rational_type(env);
        const zent_type boolean = zent_get_bool_type(env);
        for (const char* name : {"x0", "x1", "e0", "e1"}) {
            reals.push_back(zent_make_constant(env, zent_declare_function(env, name, real)));
        }
        for (const char* name : {"p", "q"}) {
            bools.push_back(zent_make_constant(env, zent_declare_function(env, name, boolean)));
        }
    }
    ~ProjectionOracle() override { zent_destroy_env(env); }

    // The text form is always a fraction, for example -2/1 for the integer -2.
    zent_term number(const Rat& r) {
        const std::string text = std::to_string(r.num) + "/" + std::to_string(r.den);
        return zent_make_number(env, text.c_str());
    }

    // The sum starts from 0 so that a row without variables still gives a term, such as 0 <= 3. LT
    // is built as the negation of k <= sum, which leaves <= and equality as the only arithmetic
    // relations.
    zent_term constraint_term(const Constraint& c) {
        zent_term sum = number(Rat(0));
        for (std::size_t i = 0; i < c.coeffs.size(); ++i) {
            if (c.coeffs[i].sign() != 0) {
                sum = zent_make_plus(env, sum, zent_make_times(env, number(c.coeffs[i]), reals[i]));
            }
        }
        const zent_term k = number(c.k);
        switch (c.rel) {
        case Rel::LE:
            return zent_make_leq(env, sum, k);
        case Rel::LT:
            return zent_make_not(env, zent_make_leq(env, k, sum));
        case Rel::EQ:
            return zent_make_equal(env, sum, k);
        case Rel::NE:
            return zent_make_not(env, zent_make_equal(env, sum, k));
        }
        return zent_error_term;
    }

    zent_term formula_term(const Formula& f, int i) {
        const Formula::Node& n = f.nodes[static_cast<std::size_t>(i)];
        switch (n.kind) {
        case Formula::Node::ATOM:
            return constraint_term(f.atoms[static_cast<std::size_t>(n.a)]);
        case Formula::Node::BOOL:
            return bools[static_cast<std::size_t>(n.a)];
        case Formula::Node::NOT:
            return zent_make_not(env, formula_term(f, n.a));
        case Formula::Node::AND:
            return zent_make_and(env, formula_term(f, n.a), formula_term(f, n.b));
        case Formula::Node::OR:
            return zent_make_or(env, formula_term(f, n.a), formula_term(f, n.b));
        }
        return zent_error_term;
    }

    // Mirrors eval_cubes as a term. The starting values are the neutral elements of or and and: no
    // cubes give false, and a cube without conditions gives true.
    zent_term cubes_term(const std::vector<Cube>& cubes) {
        zent_term q = zent_make_false(env);
        for (const Cube& c : cubes) {
            zent_term t = zent_make_true(env);
            for (const auto& b : c.bools) {
                const zent_term v = bools[static_cast<std::size_t>(b.first)];
                t = zent_make_and(env, t, b.second ? v : zent_make_not(env, v));
            }
            for (const Constraint& k : c.constraints) {
                t = zent_make_and(env, t, constraint_term(k));
            }
            q = zent_make_or(env, q, t);
        }
        return q;
    }

    // Draws a formula of two to six atoms and up to two Booleans. pick takes the raw output of
    // mt19937, which the C++ standard fixes, so a given seed yields the same formulas on every
    // run.
    Formula random_formula(std::mt19937& rng) {
        auto pick = [&](int lo, int hi) {
            // Both ends are included: pick(-2, 2) adds a remainder from 0 to 4 to -2.
            return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
        };
        Formula f;
        f.num_kept_reals = 2;
        f.num_reals = 2 + pick(0, 2);
        f.num_kept_bools = 1;
        f.num_bools = 1 + pick(0, 1);
        const int num_atoms = pick(2, 6);
        std::vector<int> items;
        for (int i = 0; i < num_atoms; ++i) {
            Constraint c;
            // Rows always have four entries, matching reals and the points of cubes_on_grid;
            // variables beyond num_reals get 0 without drawing a number.
            for (int v = 0; v < 4; ++v) {
                c.coeffs.push_back(Rat(v < f.num_reals ? pick(-2, 2) : 0));
            }
            c.rel = static_cast<Rel>(pick(0, 3));
            c.k = Rat(pick(-3, 3));
            f.atoms.push_back(c);
            f.nodes.push_back({Formula::Node::ATOM, i, -1});
            items.push_back(static_cast<int>(f.nodes.size()) - 1);
        }
        for (int b = 0; b < f.num_bools; ++b) {
            if (pick(0, 1) == 0) {
                f.nodes.push_back({Formula::Node::BOOL, b, -1});
                items.push_back(static_cast<int>(f.nodes.size()) - 1);
            }
        }
        // Joins two items at random until one is left. The first is erased before the second is
        // drawn, so the two differ, and each item is used once, which makes a tree. There are at
        // least two atoms, so the loop runs and the last node pushed is the root, as Formula
        // expects.
        while (items.size() > 1) {
            const std::size_t i =
                static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1));
            const int a = items[i];
            items.erase(items.begin() + static_cast<long>(i));
            const std::size_t j =
                static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1));
            const int b = items[j];
            f.nodes.push_back({pick(0, 1) ? Formula::Node::AND : Formula::Node::OR, a, b});
            int top = static_cast<int>(f.nodes.size()) - 1;
            if (pick(0, 3) == 0) {
                f.nodes.push_back({Formula::Node::NOT, top, -1});
                top = static_cast<int>(f.nodes.size()) - 1;
            }
            items[j] = top;
        }
        return f;
    }

    // Solves t between a push and a pop, so the assertion is gone before the next query. An
    // unknown answer fails the test and also returns false.
    bool unsat(zent_term t) {
        EXPECT_EQ(zent_push_backtrack_point(env), 0);
        EXPECT_EQ(zent_assert_formula(env, t), 0);
        const zent_result r = zent_solve(env);
        EXPECT_EQ(zent_pop_backtrack_point(env), 0);
        EXPECT_NE(r, ZENT_UNKNOWN) << zent_last_error_message(env);
        return r == ZENT_UNSAT;
    }

    // Two formulas are equivalent when neither can be true while the other is false. The second
    // query is skipped if the first does not come back unsatisfiable.
    bool equivalent(zent_term a, zent_term b) {
        return unsat(zent_make_and(env, a, zent_make_not(env, b))) &&
               unsat(zent_make_and(env, b, zent_make_not(env, a)));
    }

    // P against the cubes on a grid of step 1/6 over [-3, 3]^2, both values
    // of the kept Boolean.
    // The grid of step 1/6 over [-3, 3]^2, for both values of the kept
    // Boolean.
    template <class F> static void for_grid(F&& f) {
        // 37 steps each way and two Boolean values give 2738 points. The order is fixed, and
        // check_on_grid needs it to match its running index with the table from cubes_on_grid.
        for (int pv = 0; pv < 2; ++pv) {
            for (int i = -18; i <= 18; ++i) {
                for (int j = -18; j <= 18; ++j) {
                    f(pv, i, j);
                }
            }
        }
    }

    static std::vector<bool> cubes_on_grid(const std::vector<Cube>& cubes) {
        std::vector<bool> table;
        for_grid([&](int pv, int i, int j) {
            // The zeros stand for e0 and e1, whose coefficients are zero in projected cubes.
            table.push_back(eval_cubes(cubes, {Rat(i, 6), Rat(j, 6), Rat(0), Rat(0)}, {pv != 0}));
        });
        return table;
    }

    void check_on_grid(zent_term p, const std::vector<bool>& want, const std::string& what) {
        // The inputs list only kept constants, in the order used for eval below, so an eliminated
        // constant left in p is reported by CompiledTerm.
        CompiledTerm compiled(env, p, {reals[0], reals[1], bools[0]});
        std::size_t k = 0;
        bool failed = false;
        for_grid([&](int pv, int i, int j) {
            const bool got = compiled.eval({Rat(i, 6), Rat(j, 6), Rat(pv)}).num != 0;
            // Only the first mismatch is reported, but the walk goes on and k advances at every
            // point to stay in step with want.
            if (!failed && got != want[k]) {
                failed = true;
                ADD_FAILURE() << what << " at p=" << pv << " x0=" << i << "/6 x1=" << j << "/6";
            }
            ++k;
        });
    }

    zent_env env;
    std::vector<zent_term> reals;
    std::vector<zent_term> bools;
};

TEST_F(ProjectionOracle, BothAlgorithmsAndEveryFlagSettingMatchFourierMotzkin) {
    std::mt19937 rng(20261217);
    for (int round = 0; round < 6; ++round) {
        const Formula f = random_formula(rng);
        const zent_term phi = formula_term(f, static_cast<int>(f.nodes.size()) - 1);
        ASSERT_FALSE(ZENT_ERROR_TERM(phi));
        std::vector<zent_term> elim;
        for (int v = f.num_kept_reals; v < f.num_reals; ++v) {
            elim.push_back(reals[static_cast<std::size_t>(v)]);
        }
        // A Boolean can be listed here without occurring in the formula, since random_formula
        // leaves some out; the quantifier over it is then vacuous.
        for (int b = f.num_kept_bools; b < f.num_bools; ++b) {
            elim.push_back(bools[static_cast<std::size_t>(b)]);
        }
        // The expected result is computed once per round and compared with all sixteen runs, two
        // algorithms times eight flag settings.
        const std::vector<Cube> cubes = f.project();
        const zent_term q = cubes_term(cubes);
        const std::vector<bool> q_grid = cubes_on_grid(cubes);
        for (int algorithm = 0; algorithm < 2; ++algorithm) {
            for (int flags = 0; flags < 8; ++flags) {
                // Each bit of flags sets one option: 5 gives 1, 0, 1.
                const zent_exist_elim_options opts{flags & 1, (flags >> 1) & 1, (flags >> 2) & 1};
                const std::string what = "round " + std::to_string(round) + " algorithm " +
                                         std::to_string(algorithm) + " flags " +
                                         std::to_string(flags);
                const zent_term p =
                    zent_exist_elim(env, phi, elim.data(), elim.size(), algorithm, opts);
                ASSERT_FALSE(ZENT_ERROR_TERM(p)) << what;
                for (zent_term v : elim) {
                    EXPECT_FALSE(mentions(p, v)) << what;
                }
                // The solver query covers all points; the grid check evaluates p directly and
                // names a point where it differs.
                EXPECT_TRUE(equivalent(p, q)) << what;
                check_on_grid(p, q_grid, what);
            }
        }
    }
}

// The simplifiers keep the meaning; negation normal form negates atoms only.
TEST_F(ProjectionOracle, SimplifiersKeepTheFormula) {
    std::mt19937 rng(7);
    for (int round = 0; round < 24; ++round) {
        const Formula f = random_formula(rng);
        const zent_term phi = formula_term(f, static_cast<int>(f.nodes.size()) - 1);
        const zent_term nnf = zent_to_nnf(env, phi);
        ASSERT_FALSE(ZENT_ERROR_TERM(nnf));
        std::vector<zent_term> stack{nnf};
        while (!stack.empty()) {
            const zent_term t = stack.back();
            stack.pop_back();
            // A negation must sit directly on an atom, so its argument is inspected and not
            // descended into.
            if (zent_term_is_not(env, t)) {
                const zent_term a = zent_term_get_arg(t, 0);
                EXPECT_FALSE(zent_term_is_and(env, a) || zent_term_is_or(env, a) ||
                             zent_term_is_not(env, a) || zent_term_is_iff(env, a));
                continue;
            }
            if (zent_term_is_and(env, t) || zent_term_is_or(env, t)) {
                stack.push_back(zent_term_get_arg(t, 0));
                stack.push_back(zent_term_get_arg(t, 1));
            }
            EXPECT_FALSE(zent_term_is_iff(env, t));
        }
        // The walk above checks the shape only; the solver queries check the meaning.
        EXPECT_TRUE(equivalent(phi, nnf)) << round;
        const zent_term aig = zent_aig_simplify(env, phi);
        ASSERT_FALSE(ZENT_ERROR_TERM(aig));
        EXPECT_TRUE(equivalent(phi, aig)) << round;
        const zent_term lra = zent_lra_simplify(env, phi);
        ASSERT_FALSE(ZENT_ERROR_TERM(lra)) << round;
        EXPECT_TRUE(equivalent(phi, lra)) << round;
    }
}

TEST_F(ProjectionOracle, NegationNormalFormOfAVeryDeepFormula) {
    const zent_term a = bools[0];
    const zent_term b = bools[1];
    zent_term t = a;
    // Each round wraps t in one more connective and a negation, 100000 times over. The first two
    // rounds show the pattern: not (a or a) amounts to not a, and not (b and not a) to (not b) or
    // a.
    for (int i = 0; i < 100000; ++i) {
        t = zent_make_not(env, (i % 2) ? zent_make_and(env, b, t) : zent_make_or(env, a, t));
        ASSERT_FALSE(ZENT_ERROR_TERM(t));
    }
    const zent_term nnf = zent_to_nnf(env, t);
    ASSERT_FALSE(ZENT_ERROR_TERM(nnf));
    // The walk keeps its own stack, since recursion over so deep a term could exhaust the call
    // stack.
    std::vector<zent_term> stack{nnf};
    std::size_t nots = 0;
    while (!stack.empty()) {
        const zent_term u = stack.back();
        stack.pop_back();
        if (zent_term_is_not(env, u)) {
            ++nots;
            const zent_term c = zent_term_get_arg(u, 0);
            ASSERT_TRUE(c.repr == a.repr || c.repr == b.repr);
        } else if (zent_term_is_and(env, u) || zent_term_is_or(env, u)) {
            stack.push_back(zent_term_get_arg(u, 0));
            stack.push_back(zent_term_get_arg(u, 1));
        }
    }
    // Without this check the loop would also pass on a result that has no negation at all.
    EXPECT_GT(nots, 0u);
}

} // namespace
