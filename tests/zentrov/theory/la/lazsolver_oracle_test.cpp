// The engine with the theory manager and the integer layer against
// enumeration: integer variables boxed in [-B, B] by asserted bounds, random
// clauses over linear atoms with non-unit coefficients, equalities, strict
// relations and disequalities. The answer must agree with the enumeration of
// the box, every model must be integral and satisfy every clause, and every
// clause the theory hands the engine must hold at every point of the box.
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
using zent::QNumber;
using zent::Term;
using zent::la::LinearTerm;

using laproblem::Clauses;
using laproblem::Variant;

// Every atom is kept in two forms, a term for the engine and a Constraint that can be evaluated at
// a point, and the two must state the same relation. One test pushes, pops and adds clauses while
// mirroring the engine's scopes in a plain vector, and compares each answer with a search of all
// points. The other drops the bounds and builds its clauses around a known solution. Both run
// under each configuration listed at the end.
constexpr long B = 3;

class IntProblem : public laproblem::AtomProblem {
public:
    // The bounds go in before the caller can push a scope, so no later pop takes them away. They
    // also take the first atom indices, and callers read num_atoms() afterwards to find where
    // their own atoms start.
    IntProblem(unsigned seed, int vars, const std::function<void(zent::Configuration&)>& settings,
               bool boxed)
        : AtomProblem(seed, vars, "i", true, settings), boxed_(boxed) {
        if (boxed_) {
            for (int v = 0; v < vars; ++v) {
                box_unit(v, LinearTerm::LE,
                         e_.tm.make_leq(vars_[v], e_.tm.make_number(QNumber(B))));
                box_unit(v, LinearTerm::GE,
                         e_.tm.make_leq(e_.tm.make_number(QNumber(-B)), vars_[v]));
            }
        }
    }

    // Adds sum op k (op one of LE, GE, EQ) with coefficients in [-cmax, cmax].
    bool make_atom(int cmax, long kmax) {
        Constraint m;
        const Term* sum = random_sum(cmax, m);
        if (!sum) {
            return false;
        }
        // The right side lies in [-kmax, kmax]: with kmax = 6 the remainder is 0 to 12, and
        // subtracting 6 gives -6 to 6.
        m.k = QNumber(static_cast<long>(rng_() % (2 * kmax + 1)) - kmax);
        const unsigned kind = rng_() % 3;
        // Negated in clauses, these give disequalities and strict relations.
        m.op = kind == 0 ? LinearTerm::EQ : kind == 1 ? LinearTerm::LE : LinearTerm::GE;
        const Term* k = e_.tm.make_number(m.k);
        // There is no separate term for GE: sum >= k is written as k <= sum.
        const Term* atom = m.op == LinearTerm::EQ   ? e_.tm.make_equal(sum, k)
                           : m.op == LinearTerm::LE ? e_.tm.make_leq(sum, k)
                                                    : e_.tm.make_leq(k, sum);
        // Constants are no use as atoms, a negated term would have the opposite sense to the
        // Constraint, and a known term would be registered twice. Refusal comes before add_atom,
        // so the atom count stays as it was and callers can simply try again or move on.
        if (atom == e_.tm.make_true() || atom == e_.tm.make_false() ||
            atom->get_symbol() == e_.tm.get_not_symbol() || by_term_.count(atom) != 0) {
            return false;
        }
        add_atom(atom, m);
        return true;
    }

    // Some point of the box satisfies the clauses and units.
    bool expected(const Clauses& clauses, const std::vector<std::pair<int, bool>>& units) const {
        // The walk cannot be stopped early, but once a point is found the short circuit skips the
        // evaluation at the remaining ones.
        bool found = false;
        for_each_point([&](const std::map<int, QNumber>& p) {
            found = found || satisfied_at(clauses, units, p);
        });
        return found;
    }

    void check_model(const Clauses& clauses, const std::vector<std::pair<int, bool>>& units) {
        std::map<int, QNumber> values;
        if (!model_values(values)) {
            return;
        }
        for (const auto& v : values) {
            ASSERT_TRUE(v.second.is_integer()) << v.second.to_str();
            if (boxed_) {
                EXPECT_LE(zent::cmp(abs(v.second), QNumber(B)), 0);
            }
        }
        expect_satisfied(clauses, units, values);
    }

    // Every theory clause holds at every integer point of the box.
    void check_theory_clauses() {
        if (!boxed_) {
            return;
        }
        for (const auto& c : theory_clauses()) {
            for_each_point([&](const std::map<int, QNumber>& p) {
                bool some = false;
                for (const auto& l : c.second) {
                    // A literal is true when its constraint's truth differs from its negation
                    // flag: x <= 2 negated, at x = 3, gives false != true. An empty clause would
                    // fail at every point.
                    some = some || laoracle::holds(l.first, p) != l.second;
                }
                EXPECT_TRUE(some) << clause_text(*c.first);
            });
        }
    }

private:
    // Variables count from 0 in vars_ but from 1 in constraints and points, hence v + 1. For GE
    // the limit is -3, matching the term -3 <= x.
    void box_unit(int v, int op, const Term* atom) {
        Constraint m;
        m.sum[v + 1] = QNumber(1L);
        m.op = op;
        m.k = QNumber(op == LinearTerm::LE ? B : -B);
        const int a = add_atom(atom, m);
        add({{a, false}});
    }

    // Calls f at each of the 7^n points, starting with every coordinate at -3. The keys run from 1
    // to n, as the constraints expect.
    void for_each_point(const std::function<void(const std::map<int, QNumber>&)>& f) const {
        const int n = static_cast<int>(vars_.size());
        std::vector<long> x(static_cast<std::size_t>(n), -B);
        while (true) {
            std::map<int, QNumber> p;
            for (int i = 0; i < n; ++i) {
                p[i + 1] = QNumber(x[static_cast<std::size_t>(i)]);
            }
            f(p);
            // Moves to the next point by carrying: (3, 3, -3) becomes (-3, -3, -2). A carry out of
            // the last coordinate ends the walk.
            int i = 0;
            while (i < n && x[static_cast<std::size_t>(i)] == B) {
                x[static_cast<std::size_t>(i)] = -B;
                ++i;
            }
            if (i == n) {
                return;
            }
            ++x[static_cast<std::size_t>(i)];
        }
    }

    bool boxed_;
};

class LazOracleTest : public ::testing::TestWithParam<Variant> {};

TEST_P(LazOracleTest, AnswersAsEnumerationOfTheBox) {
    int sat = 0;
    int unsat = 0;
    for (unsigned round = 0; round < 20; ++round) {
        std::mt19937 sizes(round);
        const int vars = 1 + static_cast<int>(sizes() % 4);
        const int atoms = 2 + static_cast<int>(sizes() % 6);
        IntProblem pb(7919 * round + 3, vars, GetParam().settings, true);
        // Clauses draw only from indices at or above this one, so the bound atoms never appear in
        // them.
        const int first = pb.num_atoms();
        // make_atom may refuse a draw, so the loop counts the atoms registered, not the attempts.
        while (pb.num_atoms() - first < atoms) {
            pb.make_atom(4, 6);
        }
        std::mt19937& rng = pb.rng();
        // One entry for each engine scope, the first being the base level. Pushes and pops must be
        // made on both sides together, or the enumeration would judge a different clause set. A
        // push at three entries or a pop at one turns into a new clause.
        std::vector<Clauses> scopes(1);
        for (int step = 0; step < 8; ++step) {
            const unsigned op = rng() % 8;
            if (op == 0 && scopes.size() < 3) {
                pb.engine().push_backtrack_point();
                scopes.emplace_back();
            } else if (op == 1 && scopes.size() > 1) {
                pb.engine().pop_backtrack_point();
                scopes.pop_back();
            } else {
                std::vector<std::pair<int, bool>> clause;
                const int width = 1 + static_cast<int>(rng() % 3);
                for (int k = 0; k < width; ++k) {
                    // Literals are drawn independently, so a clause can repeat one or hold an atom
                    // together with its negation.
                    clause.emplace_back(first + static_cast<int>(rng() % atoms), rng() % 2 == 1);
                }
                pb.add(clause);
                scopes.back().push_back(clause);
            }
            Clauses all;
            for (const Clauses& s : scopes) {
                all.insert(all.end(), s.begin(), s.end());
            }
            std::vector<std::pair<int, bool>> units;
            std::vector<Lit> assumptions;
            // About a third of the steps add one assumption. It counts for this solve alone, so it
            // goes into units and not into the scopes.
            if (rng() % 3 == 0) {
                units.emplace_back(first + static_cast<int>(rng() % atoms), rng() % 2 == 1);
                assumptions.push_back(pb.lit(units[0].first, units[0].second));
            }
            // The bounds are not in the clause list, and need not be, since the enumeration visits
            // only points inside the box.
            const bool expected = pb.expected(all, units);
            ASSERT_EQ(pb.engine().solve(assumptions), expected)
                << "round " << round << " step " << step;
            if (expected) {
                ++sat;
                pb.check_model(all, units);
            } else {
                ++unsat;
            }
        }
        pb.check_theory_clauses();
    }
    // Both answers must occur, or half of the comparison would go untested.
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
}

// Without a box: a planted integer point makes every instance satisfiable.
TEST_P(LazOracleTest, UnboundedInstancesWithAPlantedSolutionAreSat) {
    for (unsigned round = 0; round < 25; ++round) {
        IntProblem pb(31 * round + 1, 3, GetParam().settings, false);
        std::mt19937& rng = pb.rng();
        std::map<int, QNumber> planted;
        for (int v = 1; v <= 3; ++v) {
            planted[v] = QNumber(static_cast<long>(rng() % 41) - 20);
        }
        Clauses all;
        for (int k = 0; k < 4; ++k) {
            // The index the next atom will get. If make_atom refuses, nothing takes it and the
            // round goes on with fewer clauses.
            const int before = pb.num_atoms();
            if (!pb.make_atom(5, 30)) {
                continue;
            }
            // Keep the literal the planted point satisfies.
            const bool negated = !pb.holds_at({before, false}, planted);
            // With x planted at 20, the atom x <= 5 is false there, so it is added negated, as x >
            // 5.
            all.push_back({{before, negated}});
            pb.add(all.back());
        }
        // No enumeration is needed: the planted point satisfies every unit clause, so only a
        // satisfiable answer is right. The model may be a different point.
        ASSERT_TRUE(pb.engine().solve({})) << "round " << round;
        pb.check_model(all, {});
    }
}

// Each entry names a function that edits the configuration and is handed to IntProblem, so another
// setting needs just another entry.
INSTANTIATE_TEST_SUITE_P(
    Settings, LazOracleTest,
    ::testing::Values(
        Variant{"default", [](zent::Configuration&) {}},
        Variant{"internal_bb",
                [](zent::Configuration& c) { c.theory.la.laz_internal_branch_and_bound = true; }},
        Variant{"no_internal_bb",
                [](zent::Configuration& c) { c.theory.la.laz_internal_branch_and_bound = false; }},
        Variant{"cuts_0",
                [](zent::Configuration& c) { c.theory.la.laz_cuts_from_proofs_mode = 0; }},
        Variant{"cuts_1",
                [](zent::Configuration& c) {
                    c.theory.la.laz_cuts_from_proofs_mode = 1;
                    c.theory.la.laz_internal_branch_and_bound = true;
                }},
        Variant{"cuts_2",
                [](zent::Configuration& c) { c.theory.la.laz_cuts_from_proofs_mode = 2; }},
        Variant{"no_equality_elimination",
                [](zent::Configuration& c) { c.theory.la.laz_equality_elimination = false; }},
        Variant{"proofs", [](zent::Configuration& c) { c.proof_generation = true; }},
        Variant{"internal_bb_proofs",
                [](zent::Configuration& c) {
                    c.proof_generation = true;
                    c.theory.la.laz_internal_branch_and_bound = true;
                }}),
    laproblem::variant_name);

} // namespace
