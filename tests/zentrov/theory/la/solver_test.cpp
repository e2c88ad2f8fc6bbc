// The simplex solver on hand-made bounds and rows: pushes and pops, the
// repair loop, conflicts, implications, disequalities and models.
#include "tests/zentrov/theory/la/la_oracle.h"
#include "tests/zentrov/theory/la/la_testing.h"

#include "zentrov/theory/la/solver.h"
#include "zentrov/utils/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zent {
namespace la {
namespace {

using latesting::q;
using latesting::row;

DNumber dn(long r, long k = 0) {
    return DNumber(QNumber(r), QNumber(k));
}

std::vector<Solver::StackEntry> stack_of(const Solver& s) {
    return s.get_constraint_stack();
}

QNumber value_of(Solver& s, int var) {
    QNumber v;
    EXPECT_TRUE(s.get_value(var, v)) << "x" << var << " has no model value";
    return v;
}

TEST(SolverTest, EqualLowerBoundChangesNoBoundStack) {
    Solver s(false, 0);
    s.tell_lower_bound(1, 1, dn(2));
    s.tell_lower_bound(2, 1, dn(2));
    EXPECT_TRUE(s.push_constraint(1));
    std::size_t depth = s.get_bounds(1).size();
    EXPECT_TRUE(s.push_constraint(2));
    EXPECT_EQ(s.get_bounds(1).size(), depth);
    EXPECT_EQ(stack_of(s).back(), (Solver::StackEntry{2, -1}));
    EXPECT_EQ(s.pop_constraint(), 2);
    EXPECT_EQ(s.get_bounds(1).size(), depth);
    EXPECT_TRUE(s.check(false));
}

TEST(SolverTest, BoundPushConflicts) {
    Solver s(true, 0);
    s.tell_upper_bound(1, 1, dn(3));
    s.tell_lower_bound(2, 1, dn(5));
    s.tell_lower_bound(3, 1, dn(0));
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_FALSE(s.push_constraint(2));
    EXPECT_EQ(s.get_conflict_set(), (std::vector<int>{1, 2}));
    EXPECT_EQ(stack_of(s).back(), (Solver::StackEntry{2, -1}));
    proof::Proof* p = s.get_conflict_proof();
    auto* comb = dynamic_cast<LaComb*>(p);
    ASSERT_NE(comb, nullptr);
    EXPECT_EQ(dynamic_cast<LaHyp*>(comb->first)->constraint_id, 1);
    EXPECT_EQ(dynamic_cast<LaHyp*>(comb->second)->constraint_id, 2);
    p->unref();
    // Further pushes only record their entries.
    EXPECT_FALSE(s.push_constraint(3));
    EXPECT_EQ(stack_of(s).back(), (Solver::StackEntry{3, -1}));
    EXPECT_EQ(s.pop_constraint(), 3);
    EXPECT_FALSE(s.is_inconsistent());
    EXPECT_EQ(s.pop_constraint(), 2);
    EXPECT_TRUE(s.check(false));
    DNumber upper;
    EXPECT_EQ(s.get_upper_bound(1, &upper)->to_str(), "<3,0>");
}

TEST(SolverTest, EqualityTakesTwoEntriesWhateverHappens) {
    Solver s(false, 0);
    s.tell_upper_bound(1, 1, dn(3));
    s.tell_equal_bound(2, 1, dn(5));
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_FALSE(s.push_constraint(2));
    ASSERT_EQ(stack_of(s).size(), 3u);
    EXPECT_EQ(stack_of(s)[1], (Solver::StackEntry{2, -1}));
    EXPECT_EQ(stack_of(s)[2], (Solver::StackEntry{2, -1}));
    EXPECT_EQ(s.pop_constraint(), 2);
    EXPECT_EQ(stack_of(s).size(), 1u);
    // The iterator visits an equality once.
    s.tell_equal_bound(3, 1, dn(2));
    EXPECT_TRUE(s.push_constraint(3));
    std::vector<int> visited;
    for (auto it = s.constraint_stack_begin(); it != s.constraint_stack_end(); ++it) {
        visited.push_back(it->first);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 3}));
    EXPECT_EQ(s.get_constraints_on_stack(), (std::vector<int>{1, 3}));
}

TEST(SolverTest, StrictBounds) {
    struct Case {
        DNumber lower;
        DNumber upper;
        bool consistent;
    } cases[] = {
        {dn(3, 1), dn(3), false},
        {dn(3), dn(3), true},
        {dn(3), dn(3, -1), false},
        {dn(3, -1), dn(3, -1), true},
    };
    for (const Case& c : cases) {
        Solver s(false, 0);
        s.tell_lower_bound(1, 1, c.lower);
        s.tell_upper_bound(2, 1, c.upper);
        bool ok = s.push_constraint(1) && s.push_constraint(2) && s.check(false);
        EXPECT_EQ(ok, c.consistent) << c.lower << " " << c.upper;
    }
}

TEST(SolverTest, UnconstrainedVariablesAreSetAside) {
    for (bool remove : {true, false}) {
        Solver s(false, 1);
        s.set_remove_unconstrained(remove);
        // s3 = x1 + x2 with x1 <= 1 and s3 >= 4; x2 has no bound.
        s.tell_upper_bound(1, 1, dn(1));
        s.tell_lower_bound(2, 3, dn(4));
        testing::internal::CaptureStdout();
        s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
        bool pushed = s.push_constraint(1) && s.push_constraint(2);
        bool checked = s.check(false);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(pushed && checked);
        EXPECT_EQ(out.find("LA - removing unconstrained var 2\n") != std::string::npos, remove);
        EXPECT_EQ(s.get_tableau().is_eliminated(2), remove);
        // A bound told later brings it back: x2 <= -10 contradicts the rest.
        s.tell_upper_bound(3, 2, dn(-10));
        EXPECT_FALSE(s.get_tableau().is_eliminated(2));
        testing::internal::CaptureStdout();
        pushed = s.push_constraint(3);
        checked = s.check(false);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(pushed);
        EXPECT_FALSE(checked);
        std::vector<int> conflict = s.get_conflict_set();
        EXPECT_EQ(std::set<int>(conflict.begin(), conflict.end()), (std::set<int>{1, 2, 3}));
    }
}

TEST(SolverTest, RetractingTheOnlyBoundZeroesTheVariable) {
    Solver s(false, 0);
    s.set_remove_unconstrained(false);
    s.tell_equation(-1, row(3, {{1, 2}, {2, 1}}));
    s.tell_lower_bound(1, 1, dn(5));
    s.tell_lower_bound(2, 2, dn(1));
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_TRUE(s.push_constraint(2));
    EXPECT_TRUE(s.check(false));
    EXPECT_EQ(s.get_current_value(3).to_str(), "<11,0>");
    s.pop_constraint();
    s.pop_constraint();
    s.retract_bound(1);
    EXPECT_EQ(s.get_current_value(1).to_str(), "<0,0>");
    EXPECT_EQ(s.get_current_value(3).to_str(), "<1,0>");
    EXPECT_EQ(s.get_constraint(1), nullptr);
    EXPECT_TRUE(s.check(false));
}

// The integer layer takes the model as integral on this flag alone, so a
// retraction that commits x3 = 1/2 must clear it.
TEST(SolverTest, RetractionCommittingAFractionClearsTheIntegralFlag) {
    Solver s(false, 0);
    s.set_remove_unconstrained(false);
    s.tell_equation(-1, row(3, {{1, q(1, 2)}, {2, q(1, 2)}}));
    s.tell_lower_bound(1, 1, dn(1));
    s.tell_lower_bound(2, 2, dn(1));
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_TRUE(s.push_constraint(2));
    EXPECT_TRUE(s.check(false));
    EXPECT_EQ(s.get_current_value(3).to_str(), "<1,0>");
    EXPECT_TRUE(s.is_beta_integral());
    s.pop_constraint();
    s.pop_constraint();
    s.retract_bound(2);
    EXPECT_EQ(s.get_current_value(3).to_str(), "<1/2,0>");
    EXPECT_FALSE(s.is_beta_integral());
}

// Row x = y - z (x = 3, y = 1, z = 2) with y <= 2, z >= 0 and x >= 3: the
// bound of the basic variable that could not be repaired first, then one
// bound per variable of its row in ascending order of the variable.
TEST(SolverTest, ConflictOrderOfARow) {
    for (bool proofs : {false, true}) {
        Solver s(proofs, 0);
        s.tell_equation(-1, row(3, {{1, 1}, {2, -1}}));
        s.tell_upper_bound(10, 1, dn(2));
        s.tell_lower_bound(13, 2, dn(0));
        s.tell_lower_bound(12, 3, dn(3));
        EXPECT_TRUE(s.push_constraint(10));
        EXPECT_TRUE(s.push_constraint(13));
        EXPECT_TRUE(s.push_constraint(12));
        EXPECT_FALSE(s.check(false));
        // x rises through y, which then sits above y <= 2 with x and z at
        // their lower bounds: y's bound, then z's, then x's.
        EXPECT_EQ(s.get_conflict_set(), (std::vector<int>{10, 13, 12}));
        if (proofs) {
            std::map<int, laoracle::Constraint> cs = {
                {10, {{{1, q(1)}}, LinearTerm::LE, q(2)}},
                {13, {{{2, q(1)}}, LinearTerm::GE, q(0)}},
                {12, {{{1, q(1)}, {2, q(-1)}}, LinearTerm::GE, q(3)}},
            };
            proof::Proof* p = s.get_conflict_proof();
            laoracle::Form f = laoracle::eval_proof(p, [&](int id) { return cs.at(id); });
            EXPECT_TRUE(laoracle::contradiction(f));
            auto* top = dynamic_cast<LaComb*>(p);
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(top->violation, 2);
            EXPECT_EQ(top->row_sign, 1);
            p->unref();
        }
    }
}

TEST(SolverTest, TrivialImplications) {
    for (bool proofs : {false, true}) {
        Solver s(proofs, 0);
        s.set_range_implication_level(2);
        s.tell_lower_bound(1, 1, dn(3));
        s.tell_upper_bound(2, 1, dn(10));
        s.tell_diseq_bound(3, 1, dn(4));
        s.tell_lower_bound(4, 1, dn(5));
        EXPECT_TRUE(s.push_constraint(4));
        std::vector<int> implied;
        for (std::size_t i = 0; i < s.num_implications(); ++i) {
            implied.push_back(s.get_implications()[i].first);
        }
        EXPECT_EQ(implied, proofs ? std::vector<int>{1} : (std::vector<int>{1, 3}));
        s.next_implication() = s.num_implications();
        std::vector<int> reason;
        s.get_explanation(reason, -1);
        EXPECT_EQ(reason, std::vector<int>{4});
        if (proofs) {
            proof::Proof* p = s.get_implication_proof(1);
            auto* imp = dynamic_cast<LaCombImp*>(p);
            ASSERT_NE(imp, nullptr);
            EXPECT_EQ(imp->implied_id, 1);
            EXPECT_EQ(dynamic_cast<LaHyp*>(imp->premise)->constraint_id, 4);
            p->unref();
        }
        // Popping the cause lets the implication be made again.
        s.pop_constraint();
        EXPECT_EQ(s.num_implications(), 0u);
        EXPECT_EQ(s.next_implication(), 0u);
        EXPECT_TRUE(s.push_constraint(4));
        EXPECT_GE(s.num_implications(), 1u);
        EXPECT_EQ(s.get_implications()[0].first, 1);
    }
}

TEST(SolverTest, RangeImplications) {
    // x3 = y1 + z2 with y, z in [0, 1]: x <= 2 follows, x >= 3 does not.
    Solver s(false, 0);
    s.set_range_implication_level(2);
    s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
    s.tell_lower_bound(1, 1, dn(0));
    s.tell_upper_bound(2, 1, dn(1));
    s.tell_lower_bound(3, 2, dn(0));
    s.tell_upper_bound(4, 2, dn(1));
    s.tell_upper_bound(5, 3, dn(2));
    s.tell_lower_bound(6, 3, dn(3));
    for (int id : {1, 2, 3, 4}) {
        EXPECT_TRUE(s.push_constraint(id));
    }
    // Moving y puts x among the candidates examined after the check.
    s.tell_lower_bound(7, 1, dn(1, -1));
    EXPECT_TRUE(s.push_constraint(7));
    EXPECT_TRUE(s.check(false));
    std::vector<int> implied;
    for (std::size_t i = 0; i < s.num_implications(); ++i) {
        implied.push_back(s.get_implications()[i].first);
    }
    EXPECT_EQ(implied, std::vector<int>{5});
    s.next_implication() = 1;
    std::vector<int> reason;
    s.get_explanation(reason, 5);
    EXPECT_EQ(reason, (std::vector<int>{2, 4}));
}

TEST(SolverTest, DisequalityConflictIsTheUnionOfBothSides) {
    for (bool proofs : {false, true}) {
        Solver s(proofs, 0);
        s.tell_lower_bound(1, 1, dn(0));
        s.tell_upper_bound(2, 1, dn(0));
        s.tell_diseq_bound(3, 1, dn(0));
        for (int id : {1, 2, 3}) {
            EXPECT_TRUE(s.push_constraint(id));
        }
        EXPECT_TRUE(s.check(true));
        EXPECT_FALSE(s.check(false));
        EXPECT_EQ(s.get_conflict_set(), (std::vector<int>{1, 2, 3}));
        if (proofs) {
            proof::Proof* p = s.get_conflict_proof();
            auto* neq = dynamic_cast<LaNeq*>(p);
            ASSERT_NE(neq, nullptr);
            EXPECT_EQ(neq->diseq_id, 3);
            std::map<int, laoracle::Constraint> cs = {
                {1, {{{1, q(1)}}, LinearTerm::GE, q(0)}},
                {2, {{{1, q(1)}}, LinearTerm::LE, q(0)}},
                {3, {{{1, q(1)}}, LinearTerm::NE, q(0)}},
            };
            EXPECT_TRUE(laoracle::contradiction(
                laoracle::eval_proof(p, [&](int id) { return cs.at(id); })));
            p->unref();
        }
        // Each side is tried alone: the bounds are as pushed afterwards.
        EXPECT_EQ(s.get_bounds(1).size(), 3u);
    }
}

TEST(SolverTest, DisequalityModel) {
    Solver s(false, 0);
    s.tell_lower_bound(1, 1, dn(0));
    s.tell_upper_bound(2, 1, dn(1));
    s.tell_diseq_bound(3, 1, dn(0));
    QNumber v;
    EXPECT_FALSE(s.get_value(1, v));
    for (int id : {1, 2, 3}) {
        EXPECT_TRUE(s.push_constraint(id));
    }
    EXPECT_TRUE(s.check(false));
    s.build_model({});
    QNumber x = value_of(s, 1);
    EXPECT_GT(x, q(0));
    EXPECT_LE(x, q(1));
    EXPECT_EQ(s.get_bounds(1).size(), 3u);
}

TEST(SolverTest, ConcreteDelta) {
    // x > 0 sits at delta; with x <= 1 the candidate (1 - 0) / (1 - 0) = 1.
    Solver s(false, 0);
    s.tell_lower_bound(1, 1, dn(0, 1));
    s.tell_upper_bound(2, 1, dn(1));
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_TRUE(s.push_constraint(2));
    EXPECT_TRUE(s.check(false));
    EXPECT_EQ(s.get_current_value(1).to_str(), "<0,1>");
    s.build_model({});
    EXPECT_EQ(value_of(s, 1), q(1));
}

TEST(SolverTest, ModelSeparatesDifferentValues) {
    // x1 = 1 + delta and x2 = 2 collide for delta = 1 and are told apart
    // by halving it.
    Solver s(false, 0);
    s.tell_lower_bound(1, 1, dn(1, 1));
    s.tell_upper_bound(2, 1, dn(3, -1));
    s.tell_lower_bound(3, 2, dn(2));
    for (int id : {1, 2, 3}) {
        EXPECT_TRUE(s.push_constraint(id));
    }
    EXPECT_TRUE(s.check(false));
    s.build_model({});
    EXPECT_NE(value_of(s, 1), value_of(s, 2));
    EXPECT_GT(value_of(s, 1), q(1));
    EXPECT_LT(value_of(s, 1), q(3));
}

TEST(SolverTest, FloorValues) {
    struct Case {
        DNumber bound;
        QNumber floor;
    } cases[] = {{dn(3, -1), q(2)}, {dn(3, 1), q(3)}, {DNumber(q(5, 2), 0), q(2)}};
    for (const Case& c : cases) {
        Solver s(false, 0);
        s.tell_equal_bound(1, 1, c.bound);
        EXPECT_TRUE(s.push_constraint(1));
        EXPECT_TRUE(s.check(false));
        QNumber f;
        EXPECT_TRUE(s.get_floor_value(1, f));
        EXPECT_EQ(f, c.floor) << c.bound;
    }
}

// Rows s3 = x1 + x2 and s4 = x1 - x2, all starting at 0.
std::unique_ptr<Solver> two_rows(std::size_t greedy) {
    auto s = std::make_unique<Solver>(false, 0);
    s->set_greedy_threshold(greedy);
    s->set_remove_unconstrained(false);
    s->tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
    s->tell_equation(-2, row(4, {{1, 1}, {2, -1}}));
    return s;
}

TEST(SolverTest, GreedyLeavingVariable) {
    struct Case {
        long s3;
        long s4;
        bool s4_basic;
        int pivots;
    } cases[] = {
        // Equal rows: the larger violation (s3) leaves first, and the pivot
        // repairs s4 too.
        {5, 2, true, 1},
        // Equal violations: the smaller variable leaves.
        {3, 3, true, 1},
    };
    for (const Case& c : cases) {
        auto s = two_rows(0);
        s->tell_lower_bound(1, 3, dn(c.s3));
        s->tell_lower_bound(2, 4, dn(c.s4));
        EXPECT_TRUE(s->push_constraint(1));
        EXPECT_TRUE(s->push_constraint(2));
        EXPECT_TRUE(s->check(false));
        EXPECT_EQ(s->get_tableau().is_basic(4), c.s4_basic);
        EXPECT_EQ(s->get_num_pivots(), c.pivots);
    }
    // Bland's rule from the first iteration: the first violated variable.
    auto s = two_rows(1);
    s->tell_lower_bound(1, 3, dn(5));
    s->tell_lower_bound(2, 4, dn(2));
    EXPECT_TRUE(s->push_constraint(1));
    EXPECT_TRUE(s->push_constraint(2));
    EXPECT_TRUE(s->check(false));
    EXPECT_TRUE(s->get_tableau().is_basic(4));
    EXPECT_EQ(s->get_num_pivots(), 1);
}

TEST(SolverTest, GreedyEnteringVariableHasTheShortestColumn) {
    // s3 = x1 + x2, s4 = x1 + x5 and s6 = x1 + x2 + x5: x2 has the shorter
    // column.
    Solver s(false, 0);
    s.set_remove_unconstrained(false);
    s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
    s.tell_equation(-2, row(4, {{1, 1}, {5, 1}}));
    s.tell_equation(-3, row(6, {{1, 1}, {2, 1}, {5, 1}}));
    s.tell_lower_bound(1, 3, dn(1));
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_TRUE(s.check(false));
    EXPECT_TRUE(s.get_tableau().is_basic(2));
    EXPECT_FALSE(s.get_tableau().is_basic(1));
}

std::size_t longest_row(const Solver& s) {
    std::vector<std::pair<std::string, std::string>> stats;
    s.get_stats(stats);
    for (const auto& stat : stats) {
        if (stat.first == "max tableau row length") {
            return std::stoul(stat.second);
        }
    }
    return 0;
}

// A variable that only the violated row holds moves in place of a pivot,
// when its own bounds let it: a chain of equalities x1 = x2 = ... told one
// by one after x1 = 5 keeps its rows at three entries.
TEST(SolverTest, VariableOfOneRowMovesInsteadOfEntering) {
    const int n = 40;
    Solver s(false, 0);
    s.set_remove_unconstrained(false);
    s.tell_equal_bound(1, 1, dn(5));
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_TRUE(s.check(false));
    for (int i = 1; i < n; ++i) {
        // Slack 100 + i = x(i + 1) - x(i), held at 0.
        const int slack = 100 + i;
        s.tell_equation(-i, row(slack, {{i, -1}, {i + 1, 1}}));
        s.tell_equal_bound(1 + i, slack, dn(0));
        EXPECT_TRUE(s.push_constraint(1 + i));
        ASSERT_TRUE(s.check(false)) << "link " << i;
    }
    EXPECT_EQ(s.get_num_pivots(), 0);
    EXPECT_EQ(longest_row(s), 3u);
    s.build_model({});
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(value_of(s, i), q(5)) << "x" << i;
    }
    // Cut at x(n) <= 4: the chain is inconsistent, and a pop makes it
    // consistent again with x(n) = 5.
    s.tell_upper_bound(1 + n, n, dn(4));
    EXPECT_FALSE(s.push_constraint(1 + n) && s.check(false));
    EXPECT_EQ(s.pop_constraint(), 1 + n);
    EXPECT_TRUE(s.check(false));
    s.build_model({});
    EXPECT_EQ(value_of(s, n), q(5));
}

// The move stays within the moved variable's bounds; past them the
// variable enters the basis as usual.
TEST(SolverTest, VariableOfOneRowEntersWhenItsBoundStopsTheMove) {
    struct Case {
        long x2_upper;
        int pivots;
    } cases[] = {{10, 0}, {3, 2}};
    for (const Case& c : cases) {
        // s3 = x1 + x2 and s4 = x1 + x5; x2 only in s3.
        Solver s(false, 0);
        s.set_remove_unconstrained(false);
        s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
        s.tell_equation(-2, row(4, {{1, 1}, {5, 1}}));
        s.tell_upper_bound(1, 2, dn(c.x2_upper));
        s.tell_lower_bound(2, 3, dn(4));
        EXPECT_TRUE(s.push_constraint(1));
        EXPECT_TRUE(s.push_constraint(2));
        ASSERT_TRUE(s.check(false));
        EXPECT_EQ(s.get_num_pivots(), c.pivots) << c.x2_upper;
        s.build_model({});
        const QNumber x1 = value_of(s, 1);
        const QNumber x2 = value_of(s, 2);
        const QNumber x5 = value_of(s, 5);
        EXPECT_LE(x2, q(c.x2_upper));
        EXPECT_GE(x1 + x2, q(4));
        EXPECT_EQ(value_of(s, 3), x1 + x2);
        EXPECT_EQ(value_of(s, 4), x1 + x5);
    }
}

class StopAfter : public TerminationTest {
public:
    explicit StopAfter(int calls) : calls_(calls) {}
    void operator()() const override {
        if (--calls_ < 0) {
            throw terminated("user-requested termination");
        }
    }

private:
    mutable int calls_;
};

TEST(SolverTest, TerminationLeavesTheCheckUncommitted) {
    // s3 >= 5 first; the pivot that repairs it breaks s4 <= -2.
    auto s = two_rows(0);
    s->tell_lower_bound(1, 3, dn(5));
    s->tell_upper_bound(2, 4, dn(-2));
    EXPECT_TRUE(s->push_constraint(1));
    EXPECT_TRUE(s->push_constraint(2));
    StopAfter stop(1);
    s->set_termination_test(&stop);
    EXPECT_THROW(s->check(false), TerminationTest::terminated);
    EXPECT_FALSE(s->is_inconsistent());
    EXPECT_EQ(s->get_num_pivots(), 1);
    s->set_termination_test(nullptr);
    EXPECT_TRUE(s->check(false));
    EXPECT_EQ(s->get_num_pivots(), 2);
}

TEST(SolverTest, StatisticsWithoutRows) {
    Solver empty(false, 0);
    std::vector<std::pair<std::string, std::string>> stats;
    empty.get_stats(stats);
    ASSERT_EQ(stats.size(), 2u);
    std::ostringstream out;
    empty.print_stats(out);
    EXPECT_EQ(out.str(), "Num of rows in the tableau: 0\nNum of variables: 0\n");
}

// A failed check puts back committed values; a non-basic variable moved by
// a push that survives the backtrack must be brought back within its bound
// before the next check, or that check answers with the bound broken.
TEST(SolverTest, FailedCheckLeavesNoBoundBroken) {
    Solver s(false, 0);
    s.set_remove_unconstrained(false);
    s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
    s.tell_lower_bound(1, 1, dn(5)); // x1 >= 5
    s.tell_upper_bound(2, 3, dn(2)); // s3 <= 2
    s.tell_lower_bound(3, 2, dn(0)); // x2 >= 0
    s.tell_upper_bound(4, 3, dn(3)); // s3 <= 3
    EXPECT_TRUE(s.check(false));
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_TRUE(s.push_constraint(3));
    EXPECT_TRUE(s.push_constraint(2));
    EXPECT_FALSE(s.check(false));
    EXPECT_EQ(s.pop_constraint(), 2);
    // x1 >= 5, x2 >= 0 and x1 + x2 <= 3 are inconsistent.
    EXPECT_TRUE(s.push_constraint(4));
    EXPECT_FALSE(s.check(false));
    EXPECT_EQ(s.pop_constraint(), 4);
    EXPECT_TRUE(s.check(false));
    EXPECT_GE(s.get_current_value(1), dn(5));
    s.build_model({});
    EXPECT_GE(value_of(s, 1), q(5));
}

// An equation told while a conflict is pending must not be dropped: its
// slack would be a free variable and its bounds would constrain nothing.
TEST(SolverTest, EquationToldWhileInconsistent) {
    Solver s(false, 0);
    s.tell_lower_bound(1, 1, dn(1));
    s.tell_upper_bound(2, 1, dn(0));
    EXPECT_TRUE(s.push_constraint(1));
    EXPECT_FALSE(s.push_constraint(2));
    s.tell_equation(-1, row(3, {{1, 1}}));
    s.tell_upper_bound(3, 3, dn(0));
    EXPECT_EQ(s.pop_constraint(), 2);
    EXPECT_TRUE(s.push_constraint(3));
    EXPECT_FALSE(s.check(false));
}

// Two disequalities moved by one multiple of delta: x1 > 0 sits at delta,
// x2 at 0, both kept from 0, and x1 - x2 must stay non-zero. The first search
// puts both at delta; each retry draws a separation for each disequality.
TEST(SolverTest, DisequalityRetriesSeparateEachDisequalityOnItsOwn) {
    Solver s(false, 0);
    s.tell_lower_bound(1, 1, dn(0, 1));
    s.tell_lower_bound(2, 2, dn(-1));
    s.tell_diseq_bound(3, 1, dn(0));
    s.tell_diseq_bound(4, 2, dn(0));
    for (int id : {1, 2, 3, 4}) {
        EXPECT_TRUE(s.push_constraint(id));
    }
    EXPECT_TRUE(s.check(false));
    Equation diff;
    diff.add_var(q(1), 1);
    diff.add_var(q(-1), 2);
    s.build_model({diff});
    const QNumber x1 = value_of(s, 1);
    const QNumber x2 = value_of(s, 2);
    EXPECT_GT(x1, QNumber(0L));
    EXPECT_GE(x2, QNumber(-1L));
    EXPECT_NE(x2, QNumber(0L));
    EXPECT_NE(x1, x2);
}

// x2 is set aside as unconstrained (x2 = s3 - x1) and must stay non-zero;
// s3 is fixed at delta and x1 >= 0 is kept from 0. The side x1 >= delta
// zeroes x2 through its equation, which the repair reads as the model does.
TEST(SolverTest, DisequalityRepairReadsEliminatedVariablesThroughTheirEquations) {
    Solver s(false, 0);
    s.set_remove_unconstrained(true);
    s.tell_lower_bound(1, 1, dn(0));
    s.tell_lower_bound(2, 3, dn(0, 1));
    s.tell_upper_bound(3, 3, dn(0, 1));
    s.tell_diseq_bound(4, 1, dn(0));
    s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
    for (int id : {1, 2, 3, 4}) {
        EXPECT_TRUE(s.push_constraint(id));
    }
    EXPECT_TRUE(s.check(false));
    ASSERT_TRUE(s.get_tableau().is_eliminated(2));
    Equation x2;
    x2.add_var(q(1), 2);
    s.build_model({x2});
    const QNumber x1 = value_of(s, 1);
    EXPECT_GT(x1, QNumber(0L));
    EXPECT_EQ(value_of(s, 3), x1 + value_of(s, 2));
    EXPECT_NE(value_of(s, 2), QNumber(0L));
}

TEST(SolverTest, DisequalityRetriesRunOutCleanly) {
    // x2 is fixed at delta and x1 in [0, delta] is kept from 0: every side
    // of x1 but x1 = delta breaks a bound, and that one zeroes x1 - x2.
    Solver s(false, 0);
    s.set_range_implication_level(2);
    s.tell_lower_bound(1, 1, dn(0));
    s.tell_upper_bound(2, 1, dn(0, 1));
    s.tell_lower_bound(3, 2, dn(0, 1));
    s.tell_upper_bound(4, 2, dn(0, 1));
    s.tell_diseq_bound(5, 1, dn(0));
    for (int id : {1, 2, 3, 4, 5}) {
        EXPECT_TRUE(s.push_constraint(id));
    }
    EXPECT_TRUE(s.check(false));
    std::size_t depth1 = s.get_bounds(1).size();
    std::size_t depth2 = s.get_bounds(2).size();
    Equation diff;
    diff.add_var(q(1), 1);
    diff.add_var(q(-1), 2);
    std::string msg;
    try {
        s.build_model({diff});
    } catch (const Exception& e) {
        msg = e.get_msg();
    }
    EXPECT_EQ(msg, "adjust_model_for_disequalities: too many iterations");
    EXPECT_EQ(s.get_bounds(1).size(), depth1);
    EXPECT_EQ(s.get_bounds(2).size(), depth2);
    EXPECT_EQ(s.get_range_implication_level(), 2);
    EXPECT_TRUE(s.check(false));
}

// The same failing build over x1 in [0, delta], x1 != 0 and x2 = delta,
// with x3 = x1 + x4 beside them: the sides it tried moved x1 to delta and
// x3 with it. The values it started from come back, those a failing check
// returns to too, so that the build the arithmetic solver tries next
// without some of its forms starts where this one did.
TEST(SolverTest, FailedModelBuildPutsBackItsStartingValues) {
    Solver s(false, 0);
    s.set_remove_unconstrained(false);
    s.tell_equation(-1, row(3, {{1, 1}, {4, 1}}));
    s.tell_lower_bound(1, 1, dn(0));
    s.tell_upper_bound(2, 1, dn(0, 1));
    s.tell_lower_bound(3, 2, dn(0, 1));
    s.tell_upper_bound(4, 2, dn(0, 1));
    s.tell_diseq_bound(5, 1, dn(0));
    s.tell_lower_bound(6, 4, dn(1));
    s.tell_upper_bound(7, 3, dn(0));
    for (int id : {1, 2, 3, 4, 5}) {
        EXPECT_TRUE(s.push_constraint(id));
    }
    EXPECT_TRUE(s.check(false));
    auto values = [&s]() {
        std::vector<std::string> out;
        for (int v : {1, 2, 3, 4}) {
            out.push_back(s.get_current_value(v).to_str());
        }
        return out;
    };
    const std::vector<std::string> before = values();
    Equation diff;
    diff.add_var(q(1), 1);
    diff.add_var(q(-1), 2);
    EXPECT_THROW(s.build_model({diff}), Exception);
    EXPECT_EQ(values(), before);
    // x4 >= 1 with x3 <= 0 and x1 >= 0 fails: the check goes back to the
    // committed values.
    EXPECT_TRUE(s.push_constraint(6));
    EXPECT_TRUE(s.push_constraint(7));
    EXPECT_FALSE(s.check(true));
    s.pop_constraint();
    s.pop_constraint();
    EXPECT_EQ(values(), before);
}

TEST(SolverTest, SideSearchThatFailsPopsEverything) {
    // With a separation of 1, x in [0, 1/2] has no side away from 0.
    Solver s(false, 0);
    s.set_range_implication_level(2);
    s.tell_lower_bound(1, 1, dn(0));
    s.tell_upper_bound(2, 1, DNumber(q(1, 2), 0));
    s.tell_diseq_bound(3, 1, dn(0));
    for (int id : {1, 2, 3}) {
        EXPECT_TRUE(s.push_constraint(id));
    }
    EXPECT_TRUE(s.check(false));
    std::size_t depth = s.get_bounds(1).size();
    std::vector<int> out;
    EXPECT_FALSE(s.adjust_model_for_disequalities(out, dn(1)));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(s.get_bounds(1).size(), depth);
    EXPECT_EQ(s.get_range_implication_level(), 2);
    EXPECT_FALSE(s.is_inconsistent());
    EXPECT_TRUE(s.adjust_model_for_disequalities(out, dn(0, 1)));
    EXPECT_EQ(out, std::vector<int>{1});
}

// Random pushes and pops of bounds on two variables: after every push the
// new implications are exactly those a walk over the told constraints of the
// variable finds (in telling order), and the stack's count of constraints is
// the iterator's.
TEST(SolverTest, TrivialImplicationsAgreeWithAWalkOverTheToldConstraints) {
    using Kind = Solver::Kind;
    // Few constraints per variable are walked, many are looked up by bound.
    for (const std::pair<bool, int>& run :
         {std::pair{false, 40}, {true, 40}, {false, 160}, {true, 160}}) {
        const bool proofs = run.first;
        const int told_count = run.second;
        std::uint64_t x = 20261229 + (proofs ? 1 : 0);
        auto below = [&x](unsigned n) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<unsigned>((x >> 33) % n);
        };
        Solver s(proofs, 0);
        s.set_range_implication_level(1);
        struct Told {
            int id;
            int var;
            Kind kind;
            DNumber bound;
        };
        std::vector<Told> told;
        for (int id = 1; id <= told_count; ++id) {
            const int var = 1 + static_cast<int>(below(2));
            const Kind kind = static_cast<Kind>(1 + below(4));
            const long k = kind == Solver::DISEQ ? 0 : static_cast<long>(below(3)) - 1;
            const DNumber b =
                dn(static_cast<long>(below(static_cast<unsigned>(told_count / 4))), k);
            told.push_back(Told{id, var, kind, b});
            switch (kind) {
            case Solver::LOWER:
                s.tell_lower_bound(id, var, b);
                break;
            case Solver::UPPER:
                s.tell_upper_bound(id, var, b);
                break;
            case Solver::EQUAL:
                s.tell_equal_bound(id, var, b);
                break;
            default:
                s.tell_diseq_bound(id, var, b);
                break;
            }
        }
        // The implications of one half of `by` over the flags in `implied`
        // and `active` (by id), in telling order.
        std::map<int, bool> implied;
        std::map<int, bool> active;
        auto walk = [&](const Told& by, bool as_upper) {
            std::vector<int> out;
            for (const Told& t : told) {
                if (t.id == by.id || t.var != by.var || active[t.id] || implied[t.id]) {
                    continue;
                }
                const int c = cmp(by.bound, t.bound, true);
                bool yes = false;
                if (by.kind == Solver::EQUAL) {
                    yes = proofs ? (as_upper ? t.kind == Solver::LOWER && c >= 0
                                             : t.kind == Solver::UPPER && c <= 0)
                                 : (t.kind == Solver::LOWER && c >= 0) ||
                                       (t.kind == Solver::EQUAL && c == 0) ||
                                       (t.kind == Solver::UPPER && c <= 0) ||
                                       (t.kind == Solver::DISEQ && c != 0);
                } else if (by.kind == Solver::LOWER) {
                    yes = (t.kind == Solver::LOWER && c >= 0) ||
                          (!proofs && t.kind == Solver::DISEQ && c > 0);
                } else if (by.kind == Solver::UPPER) {
                    yes = (t.kind == Solver::UPPER && c <= 0) ||
                          (!proofs && t.kind == Solver::DISEQ && c < 0);
                }
                if (yes) {
                    out.push_back(t.id);
                }
            }
            return out;
        };
        std::vector<int> pushed;
        bool inconsistent = false;
        int checked = 0;
        for (int step = 0; step < 3000; ++step) {
            if (!pushed.empty() && (below(2) == 0 || pushed.size() > 6)) {
                s.pop_constraint();
                pushed.pop_back();
                inconsistent = false;
            } else {
                const Told& t = told[below(static_cast<unsigned>(told.size()))];
                if (std::find(pushed.begin(), pushed.end(), t.id) != pushed.end()) {
                    continue;
                }
                for (const Told& u : told) {
                    const RangeConstraint* r = s.get_constraint(u.id);
                    implied[u.id] = r->implied();
                    active[u.id] = !r->inactive();
                }
                DNumber lower;
                DNumber upper;
                s.get_lower_bound(t.var, &lower);
                s.get_upper_bound(t.var, &upper);
                // The pushed halves, as the solver takes them.
                std::vector<int> expected;
                bool ok = !inconsistent;
                if (ok && !implied[t.id] && t.kind != Solver::DISEQ) {
                    active[t.id] = true;
                    if (t.kind != Solver::UPPER && cmp(t.bound, lower, true) > 0) {
                        ok = cmp(t.bound, upper, true) <= 0;
                        if (ok) {
                            lower = t.bound;
                            for (int id : walk(t, false)) {
                                expected.push_back(id);
                                implied[id] = true;
                            }
                        }
                    }
                    if (ok && t.kind != Solver::LOWER && cmp(t.bound, upper, true) < 0) {
                        ok = cmp(t.bound, lower, true) >= 0;
                        if (ok) {
                            for (int id : walk(t, true)) {
                                expected.push_back(id);
                            }
                        }
                    }
                }
                const std::size_t before = s.num_implications();
                EXPECT_EQ(s.push_constraint(t.id), ok) << "push of " << t.id;
                pushed.push_back(t.id);
                inconsistent = !ok;
                std::vector<int> got;
                for (std::size_t i = before; i < s.num_implications(); ++i) {
                    got.push_back(s.get_implications()[i].first);
                }
                EXPECT_EQ(got, expected) << "push of " << t.id;
                checked += expected.empty() ? 0 : 1;
            }
            std::size_t count = 0;
            for (auto it = s.constraint_stack_begin(); it != s.constraint_stack_end(); ++it) {
                ++count;
            }
            ASSERT_EQ(s.constraint_stack_count(), count);
        }
        EXPECT_GT(checked, 5);
    }
}

} // namespace
} // namespace la
} // namespace zent
