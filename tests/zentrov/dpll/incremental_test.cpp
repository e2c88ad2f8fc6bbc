// Incremental use against brute force: random sequences of push, clause
// additions, solves under random assumptions, clause-database reductions and
// pops. With proof logging every refutation is replayed by the proof checker.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/dpll/proof_checking.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace dplltesting;

// One engine configuration under test. The name becomes the suffix of the generated test name, so
// GoogleTest needs it unique and made of letters, digits and underscores.
struct Settings {
    const char* name;
    bool proofs;
    bool ghost_filtering;
    bool store_tlemmas;
    int restart_strategy;
};

class IncrementalTest : public ::testing::TestWithParam<Settings> {};

// The clauses of the open points, with the base level first.
Cnf open_clauses(const std::vector<Cnf>& levels, std::size_t upto) {
    // The bound is inclusive and clamped: with a base and two points, upto 1 gives the base and
    // the first point, while upto 3, the vector's size, simply gives everything.
    Cnf all;
    for (std::size_t i = 0; i <= upto && i < levels.size(); ++i) {
        all.insert(all.end(), levels[i].begin(), levels[i].end());
    }
    return all;
}

TEST_P(IncrementalTest, AgreesWithBruteForce) {
    const Settings& set = GetParam();
    // The seed depends only on the settings, so a failing round and step can be replayed: "plain"
    // draws from 777, "proofs_lbd" from 777 + 3 + 10 = 790.
    std::mt19937 rng(777 + set.restart_strategy + 10 * set.proofs + 100 * set.ghost_filtering);
    int refutations = 0;
    for (int round = 0; round < 40; ++round) {
        Engine e;
        e.config.proof_generation = set.proofs;
        e.config.dpll.ghost_filtering = set.ghost_filtering;
        e.config.dpll.store_tlemmas = set.store_tlemmas;
        e.config.dpll.restart_strategy = set.restart_strategy;
        e.config.dpll.restart_initial = 2;
        // One to ten variables keep the brute-force side within 1024 assignments a query.
        const int vars = 1 + static_cast<int>(rng() % 10);
        add_vars(*e, vars);
        // Index 0 is the base level, which is never popped, so levels always has one entry more
        // than labels.
        std::vector<Cnf> levels(1);
        std::vector<int> labels;
        ProofChecker checker;

        for (int step = 0; step < 40; ++step) {
            const int op = static_cast<int>(rng() % 10);
            // With four points already open this draw falls through to adding a clause, as does a
            // pop with none open.
            if (op == 0 && labels.size() < 4) {
                labels.push_back(e->push_backtrack_point());
                levels.emplace_back();
                // Each point is guarded by a label, a variable of its own. The checker has to
                // accept the label's literal as an input, since a refutation may rest on the point
                // being open.
                checker.allow({make_lit(labels.back())});
                ASSERT_EQ(e->num_vars(), vars + static_cast<int>(labels.size()));
            } else if (op == 1 && !labels.empty()) {
                EXPECT_EQ(e->pop_backtrack_point(), labels.back());
                labels.pop_back();
                levels.pop_back();
                ASSERT_EQ(e->num_vars(), vars + static_cast<int>(labels.size()));
                EXPECT_LE(e->get_unsat_level(), static_cast<int>(labels.size()));
            } else if (op == 2) {
                if (rng() % 2 == 0) {
                    e->reduce_db();
                } else {
                    // A budget may end a call anywhere, even right after a
                    // label became false at the root.
                    const zent::lbool r = e->solve_limited({}, 1 + rng() % 3, 0, 0);
                    if (r != zent::l_Undef) {
                        // An exhausted budget yields l_Undef, which claims nothing and is not
                        // compared.
                        EXPECT_EQ(r == zent::l_True,
                                  brute_force_sat(open_clauses(levels, levels.size()), vars));
                    }
                }
            } else if (op < 7) {
                std::vector<Lit> c;
                int width = 1 + static_cast<int>(rng() % 3);
                if (rng() % 40 == 0) {
                    width = 0; // the empty clause, now and then
                }
                for (int k = 0; k < width; ++k) {
                    // Draws are independent, so a clause may repeat a literal or hold both signs
                    // of a variable.
                    c.push_back(random_lit(rng, vars));
                }
                levels.back().push_back(c);
                std::vector<Lit> stored = c;
                if (!labels.empty()) {
                    // The checker gets the clause as guarded by the innermost label: {a, b} is
                    // allowed as {a, b, not label}. The brute-force copy in levels stays
                    // unguarded, because popping the level drops it anyway.
                    stored.push_back(make_lit(labels.back(), true));
                }
                checker.allow(lit_set(stored));
                std::vector<Lit> lits = c;
                e->add_clause_inplace(lits, false, true);
            } else {
                std::vector<Lit> assumptions;
                // Up to two assumptions; they may contradict each other, and then unsatisfiable is
                // expected even if the clauses have a model.
                const int count = static_cast<int>(rng() % 3);
                for (int i = 0; i < count; ++i) {
                    assumptions.push_back(random_lit(rng, vars));
                    checker.allow({assumptions.back()});
                }
                const Cnf all = open_clauses(levels, levels.size());
                const bool expected = brute_force_sat(all, vars, assumptions);
                const bool sat = e->solve(assumptions);
                ASSERT_EQ(sat, expected) << "round " << round << " step " << step;
                if (sat) {
                    EXPECT_TRUE(model_satisfies(*e, all));

                } else {
                    std::vector<Lit> culprits;
                    for (Lit l : e->get_conflict()) {
                        // The conflict holds negated assumptions, so negating them again gives the
                        // ones to blame. These alone must refute the open clauses: for assumptions
                        // a and b and the conflict {not a}, a has to be enough.
                        culprits.push_back(lit_neg(l));
                    }
                    EXPECT_FALSE(brute_force_sat(all, vars, culprits));
                    if (set.proofs) {
                        std::string fault;
                        EXPECT_TRUE(checker.check_refutation(e->get_unsat_proof(), &fault))
                            << fault << " (round " << round << " step " << step << ")";
                        ++refutations;
                    }
                }
                const int level = e->get_unsat_level();
                EXPECT_LE(level, static_cast<int>(labels.size()));
                if (level >= 0) {
                    // A level of zero or more claims that the base and that many points are
                    // unsatisfiable without any assumptions. Level 1 with three points open is
                    // checked against the base and the first point only.
                    EXPECT_FALSE(brute_force_sat(open_clauses(levels, level), vars));
                } else if (assumptions.empty()) {
                    // With neither assumptions nor an unsatisfiable level, nothing is left that
                    // could justify a negative answer.
                    EXPECT_TRUE(sat);
                }
            }
        }
        // Between calls at most the labels are decided.
        EXPECT_LE(e->decision_level(), static_cast<int>(labels.size()));
    }
    if (set.proofs) {
        // Guards against a run that passes because hardly any proof was checked; the count covers
        // all 40 rounds.
        EXPECT_GT(refutations, 20);
    }
}

// The rows cover restart strategies 0 to 3, and none combines proof logging with ghost filtering.
INSTANTIATE_TEST_SUITE_P(Settings, IncrementalTest,
                         ::testing::Values(Settings{"plain", false, false, false, 0},
                                           Settings{"luby", false, false, false, 1},
                                           Settings{"proofs", true, false, false, 0},
                                           Settings{"proofs_lbd", true, false, true, 3},
                                           Settings{"ghosts", false, true, false, 2}),
                         [](const ::testing::TestParamInfo<Settings>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
