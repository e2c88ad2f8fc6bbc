// Every answer of the engine against brute force: random 3-CNF over up to 12
// variables and pigeonhole sets, under each restart policy, with and without
// random decisions, with and without assumptions and budgets.
#include "tests/zentrov/dpll/dpll_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace dplltesting;

struct Policy {
    int restart_strategy;
    double random_frequency;
};

class OracleTest : public ::testing::TestWithParam<Policy> {
protected:
    void configure(Engine& e) {
        e.config.dpll.restart_strategy = GetParam().restart_strategy;
        e.config.dpll.branching_random_frequency = GetParam().random_frequency;
        // Short runs, so that small sets restart too.
        e.config.dpll.restart_initial = 3;
    }
};

// A failed solve under assumptions: the final conflict names negated
// assumptions only, and those assumptions already contradict the clauses.
void check_final_conflict(const zent::DpllSolver& s, const Cnf& cnf, int vars,
                          const std::vector<Lit>& assumptions) {
    std::vector<Lit> culprits;
    for (Lit l : s.get_conflict()) {
        EXPECT_NE(std::find(assumptions.begin(), assumptions.end(), lit_neg(l)), assumptions.end())
            << "conflict literal " << l << " is no negated assumption";
        culprits.push_back(lit_neg(l));
    }
    EXPECT_FALSE(brute_force_sat(cnf, vars, culprits));
}

TEST_P(OracleTest, RandomThreeCnf) {
    std::mt19937 rng(1234 + 17 * GetParam().restart_strategy +
                     static_cast<unsigned>(GetParam().random_frequency * 10));
    for (int round = 0; round < 60; ++round) {
        const int vars = 1 + static_cast<int>(rng() % 12);
        const int clauses = 1 + static_cast<int>(rng() % (7 * vars));
        const Cnf cnf = random_cnf(rng, vars, clauses, 3);
        Engine e;
        configure(e);
        add_vars(*e, vars);
        add_cnf(*e, cnf);
        const bool expected = brute_force_sat(cnf, vars);
        ASSERT_EQ(e->solve(), expected) << "round " << round;
        if (expected) {
            EXPECT_TRUE(model_satisfies(*e, cnf));
        }

        for (int k = 0; k < 4; ++k) {
            std::vector<Lit> assumptions;
            const int count = static_cast<int>(rng() % 4);
            for (int i = 0; i < count; ++i) {
                assumptions.push_back(random_lit(rng, vars));
            }
            const bool sat = brute_force_sat(cnf, vars, assumptions);
            ASSERT_EQ(e->solve(assumptions), sat) << "round " << round << " try " << k;
            if (sat) {
                EXPECT_TRUE(model_satisfies(*e, cnf));
                for (Lit a : assumptions) {
                    EXPECT_EQ(e->get_model_value(lit_var(a)), zent::l_True ^ lit_sign(a));
                }
            } else {
                check_final_conflict(*e, cnf, vars, assumptions);
            }
        }

        // A budgeted call either runs out or answers right.
        const zent::lbool limited = e->solve_limited({}, 1 + rng() % 3, 0, 0);
        if (limited != zent::l_Undef) {
            EXPECT_EQ(limited == zent::l_True, expected);
        }
        EXPECT_EQ(e->decision_level(), 0);
    }
}

TEST_P(OracleTest, Pigeonhole) {
    for (int n = 1; n <= 5; ++n) {
        Engine e;
        configure(e);
        const Cnf cnf = pigeonhole(n);
        add_vars(*e, n * (n + 1));
        add_cnf(*e, cnf);
        EXPECT_FALSE(e->solve()) << n;
        EXPECT_EQ(e->get_unsat_level(), 0);
        // Unsatisfiable outright: answered at once from now on.
        const std::uint64_t checks = e->get_stats().checks;
        EXPECT_FALSE(e->solve({make_lit(0)}));
        EXPECT_TRUE(e->get_conflict().empty());
        EXPECT_EQ(e->get_stats().checks, checks);
    }
}

// Pigeonhole with one pigeon left out is satisfiable; assumptions that put
// two pigeons in one hole are not, and name exactly those two.
TEST_P(OracleTest, PigeonholeUnderAssumptions) {
    const int n = 3;
    Cnf cnf = pigeonhole(n);
    cnf.erase(cnf.begin()); // pigeon 0 needs no hole
    Engine e;
    configure(e);
    add_vars(*e, n * (n + 1));
    add_cnf(*e, cnf);
    EXPECT_TRUE(e->solve());
    EXPECT_TRUE(model_satisfies(*e, cnf));
    const std::vector<Lit> clash = {make_lit(1 * n + 2), make_lit(3 * n + 2)};
    EXPECT_FALSE(e->solve(clash));
    check_final_conflict(*e, cnf, n * (n + 1), clash);
    EXPECT_EQ(e->get_conflict().size(), 2u);
    EXPECT_TRUE(e->solve());
}

INSTANTIATE_TEST_SUITE_P(Policies, OracleTest,
                         ::testing::Values(Policy{0, 0.0}, Policy{0, 0.3}, Policy{1, 0.0},
                                           Policy{1, 0.3}, Policy{2, 0.0}, Policy{2, 0.3},
                                           Policy{3, 0.0}, Policy{3, 0.3}));

} // namespace
