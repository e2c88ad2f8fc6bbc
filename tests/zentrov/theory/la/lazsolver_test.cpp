// The integer layer over a simplex of its own: branch-and-bound clauses,
// the fallbacks of the cuts, equation caching, models, conflicts and texts.
#include "tests/zentrov/dpll/dpll_testing.h"

#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/lazproof.h"
#include "zentrov/theory/la/lazsolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using zent::QNumber;
using zent::Term;

class LazSolverTest : public ::testing::Test {
protected:
    LazSolverTest() : simplex(true, 0), mapper(tm()), cmap(mapper) {
        engine.config.proof_generation = true;
        laz.reset(new zent::laz::Solver(&engine.config.theory.la, &tm(), &logger, &simplex, &mapper,
                                        &cmap));
    }

    zent::TermManager& tm() { return engine.tm; }
    const Term* integer(const std::string& n) {
        return tm().make_constant(tm().make_symbol(n, tm().get_integer_type()));
    }
    const Term* num(long n) { return tm().make_number(QNumber(n)); }
    const Term* times(long c, const Term* t) { return tm().make_times(num(c), t); }

    // Maps, tells and pushes the atom; the constraint id.
    int assert_atom(const Term* atom) {
        zent::la::LinearTerm lt;
        const int c = mapper.map_term(atom, false, &lt, true);
        cmap.tell_constraint(simplex, c, lt, true);
        EXPECT_TRUE(simplex.push_constraint(c));
        laz->notify_pushed_constraint(c);
        return c;
    }

    std::string clause_text(const std::vector<const Term*>& clause) {
        std::string s;
        for (const Term* t : clause) {
            s += (s.empty() ? "" : " | ") + t->to_str();
        }
        return s;
    }

    dplltesting::Engine engine;
    zent::Logger logger;
    zent::la::Solver simplex;
    zent::la::LinearTermMapper mapper;
    zent::la::ConstraintMapper cmap;
    std::unique_ptr<zent::laz::Solver> laz;
};

TEST_F(LazSolverTest, PlainClauseSplitsANonIntegralValue) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    // 2x - 2y = 7 alone is infeasible as an equation, so the cut attempt
    // of the first call falls back to the plain clause.
    assert_atom(tm().make_equal(tm().make_plus(times(2, x), times(-2, y)), num(7)));
    ASSERT_TRUE(simplex.check(false));
    EXPECT_FALSE(laz->model_is_integral());
    ASSERT_TRUE(laz->branch_and_bound({}, nullptr));
    std::vector<const Term*> clause;
    bool extended = true;
    ASSERT_TRUE(laz->get_branch_and_bound_clause(clause, &extended));
    EXPECT_FALSE(extended);
    ASSERT_EQ(clause.size(), 2u);
    QNumber value;
    simplex.get_value(mapper.variable(x, true), value);
    const Term* var = value.is_integer() ? y : x;
    simplex.get_value(mapper.variable(var, true), value);
    const QNumber f = value.floor();
    const std::vector<const Term*> expected{tm().make_leq(var, tm().make_number(f)),
                                            tm().make_leq(tm().make_number(f + QNumber(1L)), var)};
    EXPECT_TRUE((clause == expected) ||
                (clause == std::vector<const Term*>{expected[1], expected[0]}))
        << clause_text(clause);
    EXPECT_FALSE(laz->get_branch_and_bound_clause(clause, &extended));

    zent::laz::Solver::Stats stats;
    laz->get_stats(stats);
    const std::vector<std::string> names{"num equational conflicts",
                                         "num equality elimination + tightening conflicts",
                                         "num internal branch and bound calls",
                                         "num internal branch and bound timeouts",
                                         "num internal branch and bound conflicts",
                                         "num internal branch and bound branches",
                                         "num normal branch and bound lemmas",
                                         "num extended branch and bound lemmas"};
    ASSERT_EQ(stats.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(stats[i].first, names[i]);
    }
    EXPECT_EQ(stats[6].second, "1");
}

// x + y = 1 and x = y: the cut is 2y = 1; when the classifier refuses it
// and every defining constraint is an equality there is nothing to choose
// from, and the plain clause is given instead.
TEST_F(LazSolverTest, CutWithOnlyEqualitiesFallsBackToThePlainClause) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    assert_atom(tm().make_equal(tm().make_plus(x, y), num(1)));
    assert_atom(tm().make_equal(x, y));
    ASSERT_TRUE(simplex.check(false));
    zent::itp::AtomClassifier atoms;
    atoms.set_dpll_solver(&engine.get());
    ASSERT_TRUE(laz->branch_and_bound({}, &atoms));
    EXPECT_EQ(laz->get_alpha(), QNumber(200L));
    EXPECT_EQ(laz->get_cut_gcd() * laz->get_alpha(), QNumber(400L));
    std::vector<const Term*> clause;
    bool extended = false;
    ASSERT_TRUE(laz->get_branch_and_bound_clause(clause, &extended));
    EXPECT_EQ(clause.size(), 2u) << clause_text(clause);
}

// x + y = 1 and x = y make the cut 2y = 1 on the first call; the same
// rows as pairs of inequalities refute it as well, but a refutation of
// inequalities alone makes no cut, and the plain clause comes instead.
TEST_F(LazSolverTest, CutsComeOfRefutationsThroughAnEquality) {
    for (const bool equalities : {true, false}) {
        SCOPED_TRACE(equalities);
        zent::la::Solver fresh(true, 0);
        zent::laz::Solver layer(&engine.config.theory.la, &tm(), &logger, &fresh, &mapper, &cmap);
        const Term* x = integer("x");
        const Term* y = integer("y");
        const Term* sum = tm().make_plus(x, y);
        const Term* difference = tm().make_plus(x, times(-1, y));
        std::vector<const Term*> atoms;
        if (equalities) {
            atoms = {tm().make_equal(sum, num(1)), tm().make_equal(difference, num(0))};
        } else {
            atoms = {tm().make_leq(sum, num(1)), tm().make_leq(num(1), sum),
                     tm().make_leq(difference, num(0)), tm().make_leq(num(0), difference)};
        }
        for (const Term* atom : atoms) {
            zent::la::LinearTerm lt;
            const int c = mapper.map_term(atom, false, &lt, true);
            cmap.tell_constraint(fresh, c, lt, true);
            ASSERT_TRUE(fresh.push_constraint(c));
            layer.notify_pushed_constraint(c);
        }
        ASSERT_TRUE(fresh.check(false));
        ASSERT_TRUE(layer.branch_and_bound({}, nullptr));
        std::vector<const Term*> clause;
        bool extended = !equalities;
        ASSERT_TRUE(layer.get_branch_and_bound_clause(clause, &extended));
        EXPECT_EQ(extended, equalities) << clause_text(clause);
        EXPECT_EQ(clause.size(), 2u) << clause_text(clause);
    }
}

TEST_F(LazSolverTest, EquationsOfConstraints) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    const int c1 = assert_atom(tm().make_leq(tm().make_plus(times(2, x), times(3, y)), num(5)));
    const zent::laz::Equation* e = laz->get_equation(c1);
    ASSERT_NE(e, nullptr);
    const int vx = mapper.variable(x, true);
    const int vy = mapper.variable(y, true);
    const std::string tx = "2*x" + std::to_string(vx);
    const std::string ty = "3*x" + std::to_string(vy);
    EXPECT_EQ(e->to_str(), (vx < vy ? tx + " + " + ty : ty + " + " + tx) + " + -5 = 0");
    EXPECT_EQ(laz->get_equation(c1), e);
    const Term* r = tm().make_constant(tm().make_symbol("r", tm().get_rational_type()));
    zent::la::LinearTerm lt;
    const int c2 = mapper.map_term(tm().make_leq(tm().make_plus(x, r), num(1)), false, &lt, true);
    EXPECT_EQ(laz->get_equation(c2), nullptr);
    EXPECT_TRUE(laz->constr_is_int(c1));
    EXPECT_FALSE(laz->constr_is_int(c2));
}

TEST_F(LazSolverTest, ConflictsModelsAndTheirErrors) {
    const Term* x = integer("x");
    const Term* y = integer("y");
    EXPECT_THROW(laz->build_model({}), zent::Exception);
    try {
        laz->build_model({});
    } catch (const zent::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "unexpected call to laz::Solver::build_model()");
    }
    // 2x + 4y = 3 has no integer solution.
    const int c = assert_atom(tm().make_equal(tm().make_plus(times(2, x), times(4, y)), num(3)));
    ASSERT_TRUE(simplex.check(false));
    EXPECT_FALSE(laz->check_equalities());
    std::vector<int> conflict;
    ASSERT_TRUE(laz->get_conflict(conflict));
    EXPECT_EQ(conflict, std::vector<int>{c});
    zent::proof::Proof* p = laz->get_conflict_proof();
    auto eqs = dynamic_cast<zent::laz::LaZEqSubProof*>(p);
    ASSERT_NE(eqs, nullptr);
    EXPECT_EQ(eqs->ids, std::vector<int>{c});
    EXPECT_EQ(eqs->multipliers, std::vector<QNumber>{QNumber(1L)});
    p->unref();
    EXPECT_FALSE(laz->get_conflict(conflict));
}

TEST_F(LazSolverTest, BoundsMeetingOnARowAreAnEquality) {
    engine.config.proof_generation = false;
    laz.reset(new zent::laz::Solver(&engine.config.theory.la, &tm(), &logger, &simplex, &mapper,
                                    &cmap));
    const Term* x = integer("x");
    const Term* y = integer("y");
    const Term* sum = tm().make_plus(x, y);
    const Term* diff = tm().make_plus(x, times(-1, y));
    // x + y = 1 and x - y = 0, each as two bounds: x = y = 1/2 is the only
    // rational point, and the rows go on without end under plain branching.
    std::vector<int> ids = {assert_atom(tm().make_leq(sum, num(1))),
                            assert_atom(tm().make_leq(diff, num(0)))};
    ASSERT_TRUE(simplex.check(false));
    EXPECT_TRUE(laz->check_equalities());
    ids.push_back(assert_atom(tm().make_leq(num(1), sum)));
    ASSERT_TRUE(simplex.check(false));
    EXPECT_TRUE(laz->check_equalities());
    EXPECT_EQ(laz->get_dioph().size(), 1u);
    ids.push_back(assert_atom(tm().make_leq(num(0), diff)));
    ASSERT_TRUE(simplex.check(false));
    EXPECT_FALSE(laz->check_equalities());
    std::vector<int> conflict;
    ASSERT_TRUE(laz->get_conflict(conflict));
    std::sort(conflict.begin(), conflict.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(conflict, ids);
    // Popping the bound that closed a pair takes its equality away.
    const int top = simplex.pop_constraint();
    laz->pop_constraint(top);
    EXPECT_EQ(laz->get_dioph().size(), 1u);
    EXPECT_TRUE(laz->check_equalities());
}

TEST_F(LazSolverTest, RowsPinnedAfterTheSubstitutionAreAnEquality) {
    engine.config.proof_generation = false;
    laz.reset(new zent::laz::Solver(&engine.config.theory.la, &tm(), &logger, &simplex, &mapper,
                                    &cmap));
    const Term* x = integer("x");
    const Term* y = integer("y");
    // 3x + 5y = 7 has the integer points x = 4 - 5s, y = 3s - 1. x <= -1
    // gives s >= 1 and y <= 3 gives s <= 4/3, so s = 1 once tightened,
    // though the rational points y in [2, 3] remain.
    const int eq = assert_atom(tm().make_equal(tm().make_plus(times(3, x), times(5, y)), num(7)));
    const int x_upper = assert_atom(tm().make_leq(x, num(-1)));
    const int y_upper = assert_atom(tm().make_leq(y, num(3)));
    ASSERT_TRUE(simplex.check(false));
    ASSERT_TRUE(laz->check_equalities());
    EXPECT_EQ(laz->check_substitute_equalities({}, false), zent::l_Undef);
    EXPECT_TRUE(laz->get_dioph().has_equation(y_upper));
    // y >= 3 keeps a rational point (y = 3, x = -8/3) but needs s = 4/3:
    // the conflict rests on the pin's two bounds and the equality.
    const int y_lower = assert_atom(tm().make_leq(num(3), y));
    ASSERT_TRUE(simplex.check(false));
    ASSERT_TRUE(laz->check_equalities());
    EXPECT_EQ(laz->check_substitute_equalities({}, false), zent::l_False);
    std::vector<int> conflict;
    ASSERT_TRUE(laz->get_conflict(conflict));
    std::sort(conflict.begin(), conflict.end());
    std::vector<int> expected = {eq, x_upper, y_upper, y_lower};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(conflict, expected);
    // Popping the pin's later bound takes its equality away.
    for (int k = 0; k < 2; ++k) {
        laz->pop_constraint(simplex.pop_constraint());
    }
    EXPECT_FALSE(laz->get_dioph().has_equation(y_upper));
    ASSERT_TRUE(simplex.check(false));
    EXPECT_TRUE(laz->check_equalities());
}

TEST_F(LazSolverTest, IntegralModelIsTakenFromTheSimplex) {
    const Term* x = integer("x");
    assert_atom(tm().make_leq(num(2), x));
    ASSERT_TRUE(simplex.check(false));
    ASSERT_TRUE(laz->model_is_integral());
    laz->build_model({});
    QNumber v;
    ASSERT_TRUE(laz->get_model_value(mapper.variable(x, true), v));
    EXPECT_TRUE(v.is_integer());
    EXPECT_GE(zent::cmp(v, QNumber(2L)), 0);
    // Nothing was pushed since: the answer stands.
    EXPECT_TRUE(laz->check_equalities());
}

} // namespace
