// Clause addition and removal, watch lists, variables, decision flags and
// proxies.
#include "tests/zentrov/dpll/dpll_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace dplltesting;

// One scenario: `before` is added first, then `lits` as the clause under test. An empty `stored`
// means the resulting clause is not inspected, so the cases that make none leave it empty.
struct AddCase {
    const char* name;
    std::vector<std::vector<Lit>> before;
    std::vector<Lit> lits;
    bool consistent;
    std::size_t clauses_after; // problem clauses once the clause is added
    std::vector<Lit> stored;   // literals of the last problem clause, if one was made
};

TEST(Clauses, AddingAtTheRoot) {
    const AddCase cases[] = {
        {"tautology", {}, {pos(0), pos(1), neg(0)}, true, 0, {}},
        {"duplicates", {}, {pos(1), pos(0), pos(1)}, true, 1, {pos(0), pos(1)}},
        {"satisfied", {{pos(0)}}, {pos(0), pos(1)}, true, 0, {}},
        {"false literal dropped", {{neg(0)}}, {pos(0), pos(2), pos(1)}, true, 1, {pos(1), pos(2)}},
        {"empty", {}, {}, false, 0, {}},
        {"unit false", {{neg(0)}}, {pos(0)}, false, 0, {}},
        {"unit propagates to a conflict",
         {{neg(0), pos(1)}, {neg(0), neg(1)}},
         {pos(0)},
         false,
         2,
         {}},
    };
    for (const AddCase& c : cases) {
        Engine e;
        add_vars(*e, 3);
        add_cnf(*e, c.before);
        std::vector<Lit> lits = c.lits;
        Clause* made = nullptr;
        EXPECT_EQ(e->do_add_clause(lits, made, true), c.consistent) << c.name;
        // The level is -1 while no contradiction is known. No backtrack point is open here, so a
        // contradiction is reported at level 0.
        EXPECT_EQ(e->get_unsat_level(), c.consistent ? -1 : 0) << c.name;
        // Units do not count as problem clauses. In "satisfied" the unit added before leaves the
        // count at 0, and in "unit propagates to a conflict" the 2 are the two binary clauses from
        // `before`.
        EXPECT_EQ(e->get_clauses().size(), c.clauses_after) << c.name;
        if (!c.stored.empty()) {
            ASSERT_NE(made, nullptr) << c.name;
            // The comparison is ordered, so it also pins the normal form: {1, 0, 1} becomes {0,
            // 1}, and {0, 2, 1} with 0 false at the root becomes {1, 2}.
            EXPECT_EQ(std::vector<Lit>(made->lits(), made->lits() + made->size()), c.stored)
                << c.name;
        }
        // Once unsatisfiable, nothing more is added.
        if (!c.consistent) {
            std::vector<Lit> more = {pos(2)};
            EXPECT_FALSE(e->do_add_clause(more));
            EXPECT_FALSE(e->solve());
        }
    }
}

// Theory clauses keep their false literals; a clause that is unit under the
// trail asserts its literal with itself as reason.
TEST(Clauses, TheoryClausesKeepFalseLiterals) {
    Engine e;
    add_vars(*e, 3);
    add_cnf(*e, {{neg(0)}});
    // pos(0) is already false through the unit above, which leaves pos(2) as the one literal that
    // can satisfy the clause.
    std::vector<Lit> lits = {pos(0), pos(2)};
    Clause* c = e->add_clause_inplace(lits, true, true);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->theory_lemma());
    EXPECT_FALSE(c->learnt());
    // The open literal 2 now stands before the false 0, although `lits` named 0 first. The id is
    // still 0, so the unit added before did not use one up.
    EXPECT_EQ(clause_text(*c), "C0T(2 0 S:A L:-1 lrnt:0)");
    EXPECT_EQ(e->value(pos(2)), zent::l_True);
    EXPECT_EQ(e->reason(2), c);
    EXPECT_TRUE(e->locked(c));
}

// All three clauses contain pos(0), so they meet in one watch list and the effect of detaching the
// middle one on its neighbours can be seen.
TEST(Clauses, WatchersOfOtherClausesKeepTheirOrder) {
    Engine e;
    add_vars(*e, 5);
    add_cnf(*e, {{pos(0), pos(1)}, {pos(0), pos(2), pos(3)}, {pos(0), pos(4)}});
    const std::vector<Clause*> cs = e->get_clauses();
    auto watched = [&](Lit l) {
        std::vector<Clause*> out;
        for (const zent::DpllSolver::Watch& w : e->watches_[l]) {
            out.push_back(w.clause());
        }
        return out;
    };
    // A watch on pos(0) is filed under neg(0), the literal whose truth makes the watched one
    // false.
    EXPECT_EQ(watched(neg(0)), cs);
    EXPECT_TRUE(e->watches_[neg(0)][0].binary());
    EXPECT_FALSE(e->watches_[neg(0)][1].binary());
    // Both watches of the clause have to go, the one under neg(0) and the one under neg(2). A
    // leftover in either list would show in the two checks below.
    e->detach_clause(cs[1]);
    EXPECT_EQ(watched(neg(0)), (std::vector<Clause*>{cs[0], cs[2]}));
    EXPECT_TRUE(watched(neg(2)).empty());
    e->attach_clause(cs[1]);
}

TEST(Clauses, RemovingClausesOfAVariable) {
    Engine e;
    add_vars(*e, 4);
    add_cnf(*e, {{pos(0), pos(1)}, {pos(2), pos(3)}, {neg(1), pos(3)}, {pos(1), neg(2)}});
    EXPECT_TRUE(e->solve());
    // Variable 1 occurs in three of the four clauses, once negated. Both signs count, so just {2,
    // 3} is left, and it keeps the id 1 it got as the second clause.
    e->remove_clauses_containing(1);
    ASSERT_EQ(e->get_clauses().size(), 1u);
    EXPECT_EQ(clause_text(*e->get_clauses()[0]), "C1(2 3 S:A L:-1 lrnt:0)");
    EXPECT_TRUE(e->solve());
}

TEST(Clauses, LockedClausesStay) {
    Engine e;
    add_vars(*e, 4);
    add_cnf(*e, {{pos(0), pos(1)}, {pos(2), pos(3)}});
    const std::vector<Clause*> cs = e->get_clauses();
    std::vector<Lit> unit = {neg(0)};
    // With 0 false, {0, 1} becomes unit and implies 1, which makes that clause a reason and
    // thereby locked. {2, 3} implies nothing and stays free to go.
    e->add_clause_inplace(unit, false, true);
    // 1 is implied by the first clause at the root.
    EXPECT_EQ(e->reason(1), cs[0]);
    EXPECT_TRUE(e->locked(cs[0]));
    EXPECT_FALSE(e->locked(cs[1]));
    zent::hsh::HashSet<Clause*> both;
    both.insert(cs[0]);
    both.insert(cs[1]);
    // The result counts the clauses really removed. Both were asked for, but the locked one is
    // passed over, since the trail still refers to it as the reason of 1.
    EXPECT_EQ(e->remove_clauses(both), 1);
    EXPECT_EQ(e->get_clauses(), (std::vector<Clause*>{cs[0]}));
}

TEST(Clauses, RemovingLearntClausesLeavesNoDanglingReason) {
    Engine e;
    EXPECT_EQ(e->remove_learnt_clauses(), 0);
    add_vars(*e, 3);
    // The learnt clause is planted by hand instead of by a search, so it has to be listed in
    // `learnts_` and attached separately.
    Clause* l = e->new_clause({pos(1), pos(0)}, true, false);
    e->learnts_.push_back(l);
    e->attach_clause(l);
    std::vector<Lit> unit = {neg(0)};
    e->add_clause_inplace(unit, false, true);
    ASSERT_EQ(e->reason(1), l);
    // Being the reason of 1 does not protect a learnt clause here, unlike a problem clause given
    // to remove_clauses above.
    EXPECT_EQ(e->remove_learnt_clauses(), 1);
    EXPECT_TRUE(e->get_learnts().empty());
    // The reason is cleared while the value stays. Otherwise the variable would keep pointing at a
    // clause that has been removed.
    EXPECT_EQ(e->reason(1), nullptr);
    EXPECT_EQ(e->value(pos(1)), zent::l_True);
    EXPECT_TRUE(e->solve());
}

TEST(Clauses, DecisionFlagsFollowTheirMasters) {
    Engine e;
    add_vars(*e, 4);
    // The first argument follows the second: 0 follows 1, and 2 follows 0. Switching 1 off
    // therefore has to reach 2 by way of 0.
    e->set_decision_var_dep(0, 1);
    e->set_decision_var_dep(2, 0);
    e->set_decision_var(1, false);
    EXPECT_FALSE(e->is_decision_var(0));
    EXPECT_FALSE(e->is_decision_var(2));
    EXPECT_TRUE(e->is_decision_var(3));
    // A cycle of dependencies ends too.
    e->set_decision_var_dep(1, 2);
    // The links now form a ring, so the new flag passes from 0 to 2 to 1 and has to stop on coming
    // back to 0.
    e->set_decision_var(0, true);
    EXPECT_TRUE(e->is_decision_var(1));
    EXPECT_TRUE(e->is_decision_var(2));
    // A variable that becomes a decision variable again must also be back in the order heap, or
    // the search could not pick it.
    EXPECT_TRUE(e->order_heap_.in_heap(1));
}

TEST(Clauses, ResetVarOrderZeroesActivities) {
    Engine e;
    // Seven pigeons times six holes give 42 variables.
    add_vars(*e, 6 * 7);
    add_cnf(*e, pigeonhole(6));
    e->set_decision_var(3, false);
    // The search runs first so that the zeroes checked below come from the reset and not from a
    // fresh engine.
    EXPECT_FALSE(e->solve());
    e->reset_var_order();
    for (int v = 0; v < e->num_vars(); ++v) {
        EXPECT_EQ(e->get_activity(v), 0.0);
        EXPECT_TRUE(e->order_heap_.in_heap(v)); // decision variable or not
    }
}

TEST(Clauses, PoppedVariablesComeBackFresh) {
    Engine e;
    add_vars(*e, 3);
    // Both flags are moved away from what a new variable starts with, so that state left over from
    // the old variable 2 would show after it is made again.
    e->set_problem_var(2, true);
    e->set_decision_var(2, false);
    std::vector<Lit> c = {pos(2), pos(1)};
    e->add_clause_inplace(c, false, true);
    // The clause over variable 2 has to go before the pop, so that no clause names a variable that
    // is gone.
    e->remove_clauses_containing(2);
    EXPECT_EQ(e->pop_var(), 2);
    EXPECT_EQ(e->num_vars(), 2);
    EXPECT_EQ(e->new_var(), 2);
    EXPECT_FALSE(e->is_problem_var(2));
    EXPECT_TRUE(e->is_decision_var(2));
    EXPECT_EQ(e->var_value(2), zent::l_Undef);
    EXPECT_TRUE(e->solve());
}

TEST(Clauses, Proxies) {
    Engine e;
    const zent::Term* x = e.tm.make_constant(e.tm.make_symbol("x", e.tm.get_bool_type()));
    const zent::Term* y = e.tm.make_constant(e.tm.make_symbol("y", e.tm.get_bool_type()));
    int vx = -1;
    int again = -1;
    EXPECT_TRUE(e->make_proxy(x, vx));
    // A second request for the same term makes no variable. It returns false and writes the
    // existing one to `again`.
    EXPECT_FALSE(e->make_proxy(x, again));
    EXPECT_EQ(again, vx);
    EXPECT_EQ(e->proxy_for_term(x), vx);
    EXPECT_EQ(e->proxy_for_term(y), -1);
    EXPECT_EQ(e->get_var_terms()[vx], x);
    e->unproxy(vx);
    // An index beyond the variables in use is tolerated and changes nothing.
    e->unproxy(vx + 10);
    EXPECT_EQ(e->proxy_for_term(x), -1);
    EXPECT_EQ(e->get_var_terms()[vx], nullptr);
}

TEST(Clauses, LiteralOrderOfSearchClauses) {
    Engine e;
    // The order of these units matters: they put 0, 1 and 2 on the trail in that sequence, so 2 is
    // a more recent assignment than 0.
    add_vars(*e, 6);
    add_cnf(*e, {{neg(0)}, {pos(1)}, {neg(2)}});
    const zent::DpllSolver::TheoryClauseLitLess less(&*e, &e->trail_pos_);
    EXPECT_TRUE(less(pos(4), pos(0))); // undefined before defined
    EXPECT_FALSE(less(pos(0), pos(4)));
    EXPECT_TRUE(less(pos(3), neg(4)));  // undefined: smaller code first
    EXPECT_TRUE(less(pos(2), pos(0)));  // both false: most recent first
    EXPECT_FALSE(less(pos(0), pos(1))); // true and false: no order
    EXPECT_FALSE(less(pos(1), pos(0)));
    // No literal comes before itself, as sorting with this order requires.
    EXPECT_FALSE(less(pos(5), pos(5)));
}

} // namespace

namespace {

TEST(IntSet, StampedMembership) {
    zent::dpll::IntSet s;
    EXPECT_EQ(s.stamp(), 1u);
    EXPECT_TRUE(s.insert(5));
    EXPECT_FALSE(s.insert(5));
    EXPECT_TRUE(s.insert(0));
    EXPECT_TRUE(s.insert(100));
    EXPECT_EQ(s.size(), 3u);
    // After clearing, 5 and 100 must count as new again, so nothing inserted earlier may still
    // look like a member.
    s.clear();
    EXPECT_EQ(s.size(), 0u);
    EXPECT_TRUE(s.insert(5));
    EXPECT_TRUE(s.insert(100));
}

} // namespace
