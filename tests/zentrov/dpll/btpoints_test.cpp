// Backtrack points: labels on clauses, popping clauses and variables, the
// unsat level, level-0 literals of a falsified label, decision dependencies.
#include "tests/zentrov/dpll/dpll_testing.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace dplltesting;

class PointsTest : public ::testing::Test {
protected:
    Probe& s() { return e.get(); }
    Engine e;
};

TEST_F(PointsTest, PopRemovesTheClausesAndVariablesOfThePoint) {
    add_vars(s(), 2);
    const int label = s().push_backtrack_point();
    EXPECT_EQ(label, 2);
    EXPECT_EQ(s().decision_level(), 1);
    s().new_var();
    std::vector<Lit> x = {pos(0)};
    Clause* c = s().add_clause_inplace(x, false, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(clause_text(*c), "C0(0 ~2 S:A L:-1 lrnt:0)");
    EXPECT_FALSE(s().solve({neg(0)}));
    EXPECT_EQ(s().get_conflict(), (std::vector<Lit>{pos(0)}));
    EXPECT_EQ(s().pop_backtrack_point(), label);
    EXPECT_EQ(s().num_vars(), 2);
    EXPECT_TRUE(s().get_clauses().empty());
    EXPECT_TRUE(s().solve({neg(0)}));
    std::vector<int> points;
    s().get_backtrack_points(points);
    EXPECT_TRUE(points.empty());
}

// A clause added above the labels' level whose first literal is assigned
// waits for level 0; a pop that removes it first takes it off the waiting
// list, and the next search finds nothing freed there.
TEST_F(PointsTest, PopDropsAWaitingClauseItRemoves) {
    add_vars(s(), 2);
    s().push_backtrack_point();
    s().new_decision_level();
    s().unchecked_enqueue(pos(0), nullptr);
    std::vector<Lit> x = {neg(0), pos(1)};
    Clause* c = s().add_clause_inplace(x, true, true);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(s().pending_clauses_, (std::vector<Clause*>{c}));
    s().pop_backtrack_point();
    EXPECT_TRUE(s().pending_clauses_.empty());
    EXPECT_TRUE(s().solve({pos(0), neg(1)}));
}

TEST_F(PointsTest, ClausesCarryTheInnermostLabelOnly) {
    add_vars(s(), 2);
    std::vector<Lit> root = {pos(0), pos(1)};
    EXPECT_EQ(clause_text(*s().add_clause_inplace(root, false, true)), "C0(0 1 S:A L:-1 lrnt:0)");
    const int outer = s().push_backtrack_point();
    const int inner = s().push_backtrack_point();
    std::vector<Lit> under = {neg(0), neg(1)};
    Clause* c = s().add_clause_inplace(under, false, true);
    EXPECT_EQ(clause_text(*c), "C1(~0 ~1 ~3 S:A L:-1 lrnt:0)");
    std::vector<int> points;
    s().get_backtrack_points(points);
    EXPECT_EQ(points, (std::vector<int>{outer, inner}));
}

TEST_F(PointsTest, EmptyClauseUnderTwoPoints) {
    add_vars(s(), 1);
    s().push_backtrack_point();
    s().push_backtrack_point();
    std::vector<Lit> x = {pos(0)};
    std::vector<Lit> not_x = {neg(0)};
    s().add_clause_inplace(x, false, true);
    EXPECT_EQ(s().get_unsat_level(), -1);
    std::vector<Lit> empty;
    s().do_add_clause(empty);
    EXPECT_EQ(s().get_unsat_level(), 2);
    EXPECT_FALSE(s().solve());
    s().pop_backtrack_point();
    EXPECT_EQ(s().get_unsat_level(), -1);
    EXPECT_EQ(s().decision_level(), 1); // the remaining label is decided again
    s().add_clause_inplace(not_x, false, true);
    EXPECT_TRUE(s().solve());
}

TEST_F(PointsTest, UnsatLevelOfAConflictBetweenPoints) {
    add_vars(s(), 1);
    s().push_backtrack_point();
    std::vector<Lit> x = {pos(0)};
    s().add_clause_inplace(x, false, true);
    s().push_backtrack_point();
    std::vector<Lit> not_x = {neg(0)};
    s().add_clause_inplace(not_x, false, true);
    EXPECT_FALSE(s().solve());
    EXPECT_EQ(s().get_unsat_level(), 2);
    // Unsatisfiable under both labels: an assumption adds nothing.
    EXPECT_FALSE(s().solve({pos(0)}));
    s().pop_backtrack_point();
    EXPECT_EQ(s().get_unsat_level(), -1);
    EXPECT_TRUE(s().solve());
    EXPECT_EQ(s().get_model_value(0), zent::l_True);
}

// An assumption that fails because of the labels alone names no label.
TEST_F(PointsTest, FinalConflictLeavesLabelsOut) {
    add_vars(s(), 1);
    s().push_backtrack_point();
    std::vector<Lit> not_x = {neg(0)};
    s().add_clause_inplace(not_x, false, true);
    EXPECT_FALSE(s().solve({pos(0)}));
    EXPECT_EQ(s().get_conflict(), (std::vector<Lit>{neg(0)}));
    EXPECT_EQ(s().get_unsat_level(), -1);
}

TEST_F(PointsTest, DecisionDependenciesEndWithTheirPoint) {
    add_vars(s(), 3);
    s().push_backtrack_point();
    s().set_decision_var_dep(0, 1);
    s().set_decision_var(1, false);
    EXPECT_FALSE(s().is_decision_var(0));
    s().set_decision_var(1, true);
    EXPECT_TRUE(s().is_decision_var(0));
    s().pop_backtrack_point();
    s().set_decision_var(1, false);
    EXPECT_TRUE(s().is_decision_var(0));
    EXPECT_TRUE(s().decision_deps_.empty());
}

TEST_F(PointsTest, PopResetsTheVariableOrder) {
    add_vars(s(), 4 * 5);
    s().push_backtrack_point();
    add_cnf(s(), pigeonhole(4));
    EXPECT_FALSE(s().solve());
    s().pop_backtrack_point();
    for (int v = 0; v < s().num_vars(); ++v) {
        EXPECT_EQ(s().get_activity(v), 0.0);
    }
    EXPECT_TRUE(s().solve());
}

TEST_F(PointsTest, PushAfterASolveUndoesTheSearch) {
    add_vars(s(), 3);
    s().push_backtrack_point();
    add_cnf(s(), {{pos(0), pos(1)}});
    EXPECT_TRUE(s().solve());
    s().push_backtrack_point();
    EXPECT_EQ(s().decision_level(), 2);
    EXPECT_EQ(s().get_trail().size(), 2u); // the two labels
}

// A label falsified at level 0: popping it keeps the level-0 literals that
// still hold without it. Theory implications whose explanation may have
// gone are not kept.
TEST_F(PointsTest, PoppingALabelFalseAtTheRoot) {
    add_vars(s(), 4);
    const int a = 0, b = 1, c = 2, d = 3;
    const int label = s().push_backtrack_point();
    s().cancel_until(0);
    s().unchecked_enqueue(neg(label), nullptr); // as if learnt
    s().unchecked_enqueue(pos(a), s().lazy_reason_);
    s().unchecked_enqueue(pos(b), nullptr);
    Clause* needs_label = s().new_clause({pos(c), pos(label)}, false, false);
    s().clauses_.push_back(needs_label);
    s().attach_clause(needs_label);
    s().unchecked_enqueue(pos(c), needs_label);
    Clause* needs_b = s().new_clause({pos(d), neg(b)}, false, false);
    s().clauses_.push_back(needs_b);
    s().attach_clause(needs_b);
    s().unchecked_enqueue(pos(d), needs_b);

    s().pop_backtrack_point();
    EXPECT_EQ(s().num_vars(), 4);
    EXPECT_EQ(s().var_value(a), zent::l_Undef);
    EXPECT_EQ(s().var_value(b), zent::l_True);
    EXPECT_EQ(s().var_value(c), zent::l_Undef);
    EXPECT_EQ(s().var_value(d), zent::l_True);
    EXPECT_EQ(s().reason(d), needs_b);
    EXPECT_EQ(s().get_clauses(), (std::vector<Clause*>{needs_b}));
    EXPECT_TRUE(s().solve({neg(a)}));
}

// An older label already false when a point is pushed (a budgeted search can
// end right after learning its negation) is left to the search, which finds
// it false.
TEST_F(PointsTest, PushWithAnOlderLabelAlreadyFalse) {
    add_vars(s(), 1);
    const int first = s().push_backtrack_point();
    s().cancel_until(0);
    s().unchecked_enqueue(neg(first), nullptr);
    s().push_backtrack_point();
    std::set<int> vars;
    for (Lit l : s().get_trail()) {
        EXPECT_TRUE(vars.insert(lit_var(l)).second) << "assigned twice: " << lit_var(l);
    }
    EXPECT_EQ(s().decision_level(), 0);
    EXPECT_FALSE(s().solve());
    EXPECT_EQ(s().get_unsat_level(), 1);
    s().pop_backtrack_point();
    s().pop_backtrack_point();
    EXPECT_EQ(s().get_unsat_level(), -1);
    EXPECT_TRUE(s().solve());
}

} // namespace
