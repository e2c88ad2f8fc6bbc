// The engine with the theory manager and the linear-arithmetic solver against
// a second method: enumerate the atom values that satisfy the Boolean
// structure and decide each conjunction by Fourier-Motzkin. Every model must
// satisfy every clause exactly, and every clause the theory gives the engine
// must be valid.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/theory/la/la_oracle.h"
#include "tests/zentrov/theory/la/la_problem.h"

#include "zentrov/dpll/theorymanager.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dplltesting;
using laoracle::Constraint;
using laproblem::Clauses;
using laproblem::Variant;
using zent::QNumber;
using zent::Term;
using zent::la::LinearTerm;

class Problem : public laproblem::AtomProblem {
public:
    // Rational variables x0, x1 and so on. make_atom may add nothing, so the loop counts atoms,
    // not attempts; with no variables it would never end.
    Problem(unsigned seed, int vars, int atoms,
            const std::function<void(zent::Configuration&)>& settings)
        : AtomProblem(seed, vars, "x", false, settings) {
        while (num_atoms() < atoms) {
            make_atom();
        }
    }

    // Some truth values of the atoms satisfy the clauses and the units and
    // are feasible together.
    bool expected(const Clauses& clauses, const std::vector<std::pair<int, bool>>& units) const {
        const int n = num_atoms();
        // Bit i of a is the truth value of atom i. The shift needs fewer than 32 atoms; the test
        // uses at most 8, so at most 256 assignments.
        for (std::uint32_t a = 0; a < (1u << n); ++a) {
            auto value = [a](int atom) { return ((a >> atom) & 1) != 0; };
            bool ok = true;
            for (const auto& u : units) {
                // A literal is true when the atom's value differs from its negation flag.
                ok = ok && value(u.first) != u.second;
            }
            for (std::size_t c = 0; c < clauses.size() && ok; ++c) {
                bool some = false;
                for (const auto& l : clauses[c]) {
                    some = some || value(l.first) != l.second;
                }
                ok = some;
            }
            if (!ok) {
                continue;
            }
            std::vector<Constraint> cs;
            // Atoms that occur in no clause are constrained as well. This loses no solution: any
            // point gives every atom one truth value, so it belongs to exactly one assignment.
            for (int i = 0; i < n; ++i) {
                cs.push_back(value(i) ? meaning_[static_cast<std::size_t>(i)]
                                      : laoracle::negation(meaning_[static_cast<std::size_t>(i)]));
            }
            if (laoracle::feasible(cs)) {
                return true;
            }
        }
        return false;
    }

    // The model's values satisfy every clause and unit exactly.
    void check_model(const Clauses& clauses, const std::vector<std::pair<int, bool>>& units) {
        // Meant for use after solve has answered true. model_values reports its own failure, so
        // nothing is added when it returns false.
        std::map<int, QNumber> values;
        if (model_values(values)) {
            expect_satisfied(clauses, units, values);
        }
    }

    // Every clause that came from the theory is valid: the negations of its
    // literals are infeasible together.
    void check_theory_clauses() {
        for (const auto& c : theory_clauses()) {
            std::vector<Constraint> negations;
            for (const auto& l : c.second) {
                // A negated literal has the plain meaning as its negation. For the clause (x <= 1
                // or not x <= 3) the conjunction is x > 1 and x <= 3, which is feasible, so such a
                // clause would fail.
                negations.push_back(l.second ? l.first : laoracle::negation(l.first));
            }
            EXPECT_FALSE(laoracle::feasible(negations)) << clause_text(*c.first);
        }
    }

private:
    void make_atom() {
        Constraint m;
        const Term* sum = random_sum(3, m);
        if (!sum) {
            return;
        }
        // The bound lies in [-4, 4].
        m.k = QNumber(static_cast<long>(rng_() % 9) - 4);
        const bool eq = rng_() % 3 == 0;
        m.op = eq ? LinearTerm::EQ : LinearTerm::LE;
        const Term* k = e_.tm.make_number(m.k);
        const Term* atom = eq ? e_.tm.make_equal(sum, k) : e_.tm.make_leq(sum, k);
        // The term manager may simplify the atom to a constant or a negation. Such a result is
        // dropped and the constructor tries again.
        if (atom == e_.tm.make_true() || atom == e_.tm.make_false() ||
            atom->get_symbol() == e_.tm.get_not_symbol()) {
            return;
        }
        add_atom(atom, m);
    }
};

class LaOracleTest : public ::testing::TestWithParam<Variant> {};

TEST_P(LaOracleTest, AnswersAsEnumerationWithFourierMotzkin) {
    int sat = 0;
    int unsat = 0;
    for (unsigned round = 0; round < 50; ++round) {
        // The sizes need a generator of their own, because the problem's generator exists only
        // after construction. Fixed seeds make a failing round repeatable, and every setting
        // starts from the same ones.
        std::mt19937 sizes(round);
        const int vars = 1 + static_cast<int>(sizes() % 4);
        const int atoms = 2 + static_cast<int>(sizes() % 7);
        Problem pb(977 * round + 5, vars, atoms, GetParam().settings);
        std::mt19937& rng = pb.rng();
        // Mirrors the engine's backtrack points: one clause list per open scope, the first for the
        // base level. Both must be pushed and popped together, or the oracle would judge other
        // clauses than the engine holds.
        std::vector<Clauses> scopes(1);
        for (int step = 0; step < 10; ++step) {
            const unsigned op = rng() % 8;
            if (op == 0 && scopes.size() < 3) {
                pb.engine().push_backtrack_point();
                scopes.emplace_back();
            } else if (op == 1 && scopes.size() > 1) {
                pb.engine().pop_backtrack_point();
                scopes.pop_back();
            } else {
                // Also reached when a push would exceed three scopes or a pop would remove the
                // base one. A clause may repeat a literal or hold both signs of an atom.
                const int n = 1 + static_cast<int>(rng() % 2);
                for (int c = 0; c < n; ++c) {
                    std::vector<std::pair<int, bool>> clause;
                    const int width = 1 + static_cast<int>(rng() % 3);
                    for (int k = 0; k < width; ++k) {
                        clause.emplace_back(static_cast<int>(rng() % pb.num_atoms()),
                                            rng() % 2 == 1);
                    }
                    pb.add(clause);
                    scopes.back().push_back(clause);
                }
            }
            Clauses all;
            for (const Clauses& s : scopes) {
                all.insert(all.end(), s.begin(), s.end());
            }
            std::vector<std::pair<int, bool>> units;
            std::vector<Lit> assumptions;
            // In about a third of the steps one literal is assumed. It holds for this solve only,
            // so it goes to the oracle as a unit and is not recorded in a scope.
            if (rng() % 3 == 0) {
                units.emplace_back(static_cast<int>(rng() % pb.num_atoms()), rng() % 2 == 1);
                assumptions.push_back(pb.lit(units[0].first, units[0].second));
            }
            const bool expected = pb.expected(all, units);
            // A wrong answer ends the test at once; the message names the round and step to
            // replay.
            ASSERT_EQ(pb.engine().solve(assumptions), expected)
                << "round " << round << " step " << step;
            if (expected) {
                ++sat;
                pb.check_model(all, units);
            } else {
                ++unsat;
            }
            // Runs after either answer, since theory clauses must be valid regardless of the
            // problem's own clauses.
            pb.check_theory_clauses();
        }
    }
    // Guards against a generator that yields only one kind of answer, which would leave half of
    // the comparison untested.
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
}

// Each setting may change how the solver searches, but the expected answers come from the oracle,
// which does not depend on it.
INSTANTIATE_TEST_SUITE_P(
    Settings, LaOracleTest,
    ::testing::Values(
        Variant{"default", [](zent::Configuration&) {}},
        Variant{"no_rational_split",
                [](zent::Configuration& c) { c.theory.la.split_rat_eq = false; }},
        Variant{"euf_fragment",
                [](zent::Configuration& c) { c.theory.la.detect_euf_fragment = true; }},
        Variant{"delay_alien", [](zent::Configuration& c) { c.theory.la.delay_alien = true; }},
        Variant{"no_deduction",
                [](zent::Configuration& c) { c.theory.la.deduction_enabled = false; }},
        Variant{"proofs", [](zent::Configuration& c) { c.proof_generation = true; }}),
    laproblem::variant_name);

} // namespace
