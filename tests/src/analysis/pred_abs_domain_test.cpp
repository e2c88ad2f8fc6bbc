/*
 * Tests how predicate abstraction states are compared, intersected, copied and counted. The
 * fixture builds an analysis over three Boolean variables and borrows its domain; the tests then
 * make states from a node and a region formula and hand them to the order or to the meet operator.
 * Results are checked together with the operators' counters, which tell whether a case was settled
 * by a shortcut or by the solver. The counters grow during a test, so a check compares them with a
 * value read before the call or with the total due at that point. A truth-table oracle covers
 * diagram regions.
 */
#include "src/analysis/pred_abs_domain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "src/analysis/pred_abs_analysis.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_type_system/scope.h"
#include "src/symexec/transition_builder.h"
#include "tests/src/analysis/predicate_fixture.h"

namespace tarnwick {
namespace {

// The dynamic type of an object reached through a call (a pointer's target).
template <class T> const std::type_info& dynamic_type(const T& object) {
    // For a reference to a class with virtual functions typeid reads the run-time type, which is
    // how the tests tell an ordinary PredAbsState from the top and bottom states.
    return typeid(object);
}

using StatePtr = std::unique_ptr<AbstractState>;

class PredAbsDomainTest : public testing::PredicateTest {
protected:
    // The builder refers to the fixture's api and scope, and the analysis refers to the builder,
    // so they are created in that order, after the base fixture is up and the Booleans are
    // declared.
    void SetUp() override {
        PredicateTest::SetUp();
        for (const char* name : {"a", "b", "c"}) {
            declare_boolean(name);
        }
        builder = std::make_unique<TransitionBuilder>(*api, scope);
        analysis = std::make_unique<PredAbsAnalysis>(*builder);
        // The domain is borrowed from the analysis: it is never deleted here and must not be used
        // once the analysis is reset. The cast needs the concrete class for its typed order and
        // meet accessors, and a failed cast gives null, which the assertion below catches.
        domain = dynamic_cast<PredAbsDomain*>(analysis->domain());
        ASSERT_NE(domain, nullptr);
        // Two calls give two different nodes. States at different nodes must never cover each
        // other or share a meet, and many cases below rest on that difference.
        here = &node();
        there = &node();
    }
    // Users go before what they use: the analysis holds a reference to the builder, and the
    // builder one to the api, so reversing these steps would leave a destructor with a dangling
    // reference.
    void TearDown() override {
        analysis.reset();
        builder.reset();
        PredicateTest::TearDown();
    }

    const PredAbsDomain::PredAbsStateOrder& order() const {
        return *domain->pred_abs_state_order();
    }
    const PredAbsDomain::PredAbsMeetOperator& meet() const {
        return *domain->pred_abs_meet_operator();
    }
    // Ownership of the region moves into the state through release(), so a caller that wants to
    // keep its expression has to pass a clone.
    StatePtr at(const CFANode* n, ExprPtr region) {
        return std::make_unique<PredAbsState>(n, region.release());
    }
    ExprPtr lt(int bound) { return op(LT, v("x"), n(bound)); }
    ExprPtr bdd_true() { return ExprPtr(b.bdd_expression_true(*api)); }
    ExprPtr bdd_false() { return ExprPtr(b.bdd_expression_false(*api)); }

    // The region over a, b, c whose truth table is the mask: bit i set when the assignment
    // a = i & 1, b = i & 2, c = i & 4 satisfies it.
    ExprPtr region_of(unsigned mask) {
        // Builds a disjunction of minterms, starting from false so that mask 0 gives the empty
        // region. Mask 5 has bits 0 and 2 set: i = 0 adds "not a, not b, not c" and i = 2 adds
        // "not a, b, not c", which together mean "neither a nor c". Mask 255 adds all eight
        // minterms and gives true.
        ExprPtr region = bdd_false();
        for (unsigned i = 0; i < 8; ++i) {
            if ((mask >> i & 1) == 0) {
                continue;
            }
            ExprPtr minterm = bdd_true();
            const char* names[] = {"a", "b", "c"};
            for (unsigned bit = 0; bit < 3; ++bit) {
                ExprPtr variable = bdd(v(names[bit]));
                // The variable is used once on either branch: moved in as it is when its bit of i
                // is set, negated otherwise. For i = 6 the bits are 0, 1, 1, so the minterm is
                // "not a, b, c".
                minterm = land(minterm, (i >> bit & 1) != 0 ? std::move(variable) : lnot(variable));
            }
            region = lor(region, minterm);
        }
        return region;
    }

    Scope scope;
    std::unique_ptr<TransitionBuilder> builder;
    std::unique_ptr<PredAbsAnalysis> analysis;
    PredAbsDomain* domain = nullptr;
    const CFANode* here = nullptr;
    const CFANode* there = nullptr;
};

// The enumerators index the text table in name_of, so a new kind needs its text at the same
// position there and a case in the make lambda of CoverageTable.
enum class Kind { TOP, BOTTOM, STRONG, WEAK, ELSEWHERE, NO_DATA, TRUE_REGION, FALSE_REGION };

const char* name_of(Kind kind) {
    const char* names[] = {"top",       "bottom",  "x>3 here",  "x>0 here",
                           "x>3 there", "no data", "true here", "false here"};
    return names[static_cast<int>(kind)];
}

// Every row counts one subsumption test; solvings only where the solver decides.
TEST_F(PredAbsDomainTest, CoverageTable) {
    // Makes a fresh state on each call, so the two sides of a row are separate objects even when
    // their kinds are the same. Coverage of bottom by bottom or of top by top therefore cannot
    // come from comparing addresses.
    auto make = [&](Kind kind) -> StatePtr {
        switch (kind) {
        case Kind::TOP:
            return StatePtr(domain->top());
        case Kind::BOTTOM:
            return StatePtr(domain->bottom());
        case Kind::STRONG:
            return at(here, atom(3));
        case Kind::WEAK:
            return at(here, atom(0));
        case Kind::ELSEWHERE:
            return at(there, atom(3));
        case Kind::NO_DATA:
            return std::make_unique<PredAbsState>(here, nullptr);
        case Kind::TRUE_REGION:
            return at(here, bdd_true());
        case Kind::FALSE_REGION:
            return at(here, bdd_false());
        }
        // Reached only if a kind has no case above; the null result would then be dereferenced by
        // the row loop.
        return nullptr;
    };
    struct Row {
        Kind s1, s2;
        bool covered;
        std::uint64_t solvings;
    };
    // The rows show which test wins. A false region at one node is not covered by a region at
    // another, so nodes are compared before regions. Missing data is covered by top but by no
    // ordinary state. A true region on the right or a false one on the left costs no solving,
    // whereas "x > 3 in x > 0" and its reverse need one each.
    const std::vector<Row> rows = {
        {Kind::BOTTOM, Kind::TOP, true, 0},
        {Kind::BOTTOM, Kind::STRONG, true, 0},
        {Kind::BOTTOM, Kind::BOTTOM, true, 0},
        {Kind::STRONG, Kind::TOP, true, 0},
        {Kind::NO_DATA, Kind::TOP, true, 0},
        {Kind::TOP, Kind::TOP, true, 0},
        {Kind::TOP, Kind::BOTTOM, false, 0},
        {Kind::TOP, Kind::STRONG, false, 0},
        {Kind::STRONG, Kind::BOTTOM, false, 0},
        {Kind::STRONG, Kind::ELSEWHERE, false, 0},
        {Kind::FALSE_REGION, Kind::ELSEWHERE, false, 0},
        {Kind::STRONG, Kind::NO_DATA, false, 0},
        {Kind::NO_DATA, Kind::STRONG, false, 0},
        {Kind::STRONG, Kind::TRUE_REGION, true, 0},
        {Kind::FALSE_REGION, Kind::STRONG, true, 0},
        {Kind::STRONG, Kind::WEAK, true, 1},
        {Kind::WEAK, Kind::STRONG, false, 1},
        {Kind::TRUE_REGION, Kind::WEAK, false, 1},
    };
    for (const Row& row : rows) {
        // This has to be a copy: stat() gives access to the live counters, and a kept pointer
        // would show the increased values on both sides of the comparisons below.
        const PredAbsStateOrderStat before = *order().stat();
        StatePtr s1 = make(row.s1);
        StatePtr s2 = make(row.s2);
        EXPECT_EQ(order().subseteq(*s1, *s2), row.covered)
            << name_of(row.s1) << " in " << name_of(row.s2);
        EXPECT_EQ(order().stat()->subsumptions, before.subsumptions + 1);
        EXPECT_EQ(order().stat()->solving.solvings, before.solving.solvings + row.solvings)
            << name_of(row.s1) << " in " << name_of(row.s2);
    }
    // Another class of state is a programming error.
    AbstractState plain(here, nullptr);
    // The plain base state is tried on each side, since a check of the first operand alone would
    // let the second through. Pairing it with top shows that the shortcut for top does not skip
    // the class check.
    StatePtr top(domain->top());
    EXPECT_THROW(order().subseteq(plain, *top), std::bad_cast);
    EXPECT_THROW(order().subseteq(*top, plain), std::bad_cast);
}

// The cases decided before the solver need no analysis; the solver's cases do.
TEST_F(PredAbsDomainTest, WithoutAnAnalysisOnlyTheShortcutsWork) {
    // The threadsafe style runs the death test in a newly started process instead of only forking,
    // so the child does not depend on the threads of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Built without an analysis, unlike the fixture's domain. The states can still use the
    // fixture's nodes and expressions, because they are made independently of any domain.
    PredAbsDomain alone;
    const AbstractDomain::AbstractStateOrder& bare = *alone.state_order();
    StatePtr top(alone.top());
    StatePtr bottom(alone.bottom());
    StatePtr strong = at(here, atom(3));
    StatePtr elsewhere = at(there, atom(3));
    EXPECT_TRUE(bare.subseteq(*bottom, *strong));
    EXPECT_TRUE(bare.subseteq(*strong, *top));
    EXPECT_FALSE(bare.subseteq(*strong, *elsewhere));
    // The nodes differ, so the meet is bottom before the regions are looked at, and no solver is
    // needed.
    StatePtr met(alone.meet_operator()->meet(*strong, *elsewhere));
    EXPECT_TRUE(PredAbsDomain::is_bottom(*met));
#ifndef NDEBUG
    // Anything more needs the analysis: an assertion, checked in builds that keep them.
    StatePtr weak = at(here, atom(0));
    // Both states sit at the same node with ordinary regions, so no shortcut applies. The expected
    // texts are matched against the failed assertion's message and change with the asserted
    // condition. The delete expressions take care of the result should a call return after all.
    EXPECT_DEATH(bare.subseteq(*strong, *weak), "pa_analysis != 0");
    EXPECT_DEATH(delete alone.meet_operator()->meet(*strong, *weak), "pa_analysis != 0");
    EXPECT_DEATH(delete alone.join_operator()->join(*strong, *weak), "false");
#endif
}

// Cloning follows two rules. An ordinary state keeps its id and node and gets its own copy of the
// data state; top and bottom have neither node nor data, and their clones take a new, larger id.
// Code that identifies states by id therefore sees a cloned ordinary state as the same one, but a
// cloned top as another.
TEST_F(PredAbsDomainTest, ClonesAndIds) {
    StatePtr state = at(here, atom(3));
    StatePtr copy(state->clone());
    EXPECT_EQ(copy->id(), state->id());
    EXPECT_EQ(copy->node(), here);
    EXPECT_NE(copy->data_state(), state->data_state());
    EXPECT_TRUE(copy->data_state()->expression()->equals(*atom(3)));
    EXPECT_EQ(dynamic_type(*copy), typeid(PredAbsState));

    StatePtr top(domain->top());
    StatePtr bottom(domain->bottom());
    EXPECT_GT(bottom->id(), top->id());
    for (const StatePtr* source : {&top, &bottom}) {
        StatePtr clone((*source)->clone());
        EXPECT_EQ(dynamic_type(*clone), dynamic_type(**source));
        EXPECT_GT(clone->id(), (*source)->id());
        EXPECT_EQ(clone->node(), nullptr);
        EXPECT_EQ(clone->data_state(), nullptr);
    }
    EXPECT_TRUE(PredAbsDomain::is_top(*top));
    EXPECT_FALSE(PredAbsDomain::is_top(*bottom));
    EXPECT_TRUE(PredAbsDomain::is_bottom(*bottom));
    EXPECT_FALSE(PredAbsDomain::is_bottom(*state));
}

TEST_F(PredAbsDomainTest, MeetRules) {
    StatePtr top(domain->top());
    StatePtr strong = at(here, atom(3));
    // Running total for the test. It may start at 0 because SetUp builds a new analysis, and with
    // it new statistics, for each test. Calls that bypass check_meet do not raise it, so they
    // belong after the last use of the helper.
    std::uint64_t meets = 0;
    auto check_meet = [&](const AbstractState& s1, const AbstractState& s2,
                          std::uint64_t solvings) {
        const std::uint64_t before = meet().stat()->solving.solvings;
        StatePtr result(meet().meet(s1, s2));
        EXPECT_EQ(meet().stat()->meets, ++meets);
        EXPECT_EQ(meet().stat()->solving.solvings, before + solvings);
        return result;
    };

    // A top operand gives a clone of the other one: the ordinary state keeps its id.
    for (bool top_first : {false, true}) {
        StatePtr result = top_first ? check_meet(*top, *strong, 0) : check_meet(*strong, *top, 0);
        EXPECT_EQ(dynamic_type(*result), typeid(PredAbsState));
        EXPECT_EQ(result->id(), strong->id());
        EXPECT_TRUE(result->data_state()->expression()->equals(*atom(3)));
    }
    StatePtr tops = check_meet(*top, *top, 0);
    EXPECT_TRUE(PredAbsDomain::is_top(*tops));
    EXPECT_GT(tops->id(), top->id());

    // Bottom without the solver: a bottom operand, other nodes, a missing data state.
    StatePtr bottom(domain->bottom());
    StatePtr elsewhere = at(there, atom(3));
    StatePtr no_data = std::make_unique<PredAbsState>(here, nullptr);
    const std::vector<std::pair<const AbstractState*, const AbstractState*>> empty_pairs = {
        {bottom.get(), strong.get()},
        {strong.get(), bottom.get()},
        {strong.get(), elsewhere.get()},
        {no_data.get(), strong.get()},
        {strong.get(), no_data.get()}};
    for (const auto& pair : empty_pairs) {
        // Read before the meet: a result with an id above this value was numbered during the call,
        // so it is neither an operand nor a clone that kept its id.
        const std::int64_t last = AbstractState::fresh_id;
        StatePtr result = check_meet(*pair.first, *pair.second, 0);
        EXPECT_TRUE(PredAbsDomain::is_bottom(*result));
        EXPECT_GT(result->id(), last);
    }

    // Contradicting regions: bottom after one solving, with a fresh id.
    StatePtr below = at(here, lt(2));
    std::int64_t last = AbstractState::fresh_id;
    StatePtr contradiction = check_meet(*strong, *below, 1);
    EXPECT_TRUE(PredAbsDomain::is_bottom(*contradiction));
    EXPECT_GT(contradiction->id(), last);

    // Compatible regions: their conjunction at the first state's node, with a fresh id.
    StatePtr above = at(here, lt(9));
    last = AbstractState::fresh_id;
    StatePtr both = check_meet(*strong, *above, 1);
    ASSERT_EQ(dynamic_type(*both), typeid(PredAbsState));
    EXPECT_EQ(both->node(), here);
    EXPECT_GT(both->id(), last);
    EXPECT_TRUE(both->data_state()->expression()->equals(*land(atom(3), lt(9))));

    // Another class of state or a join is refused.
    AbstractState plain(here, nullptr);
    EXPECT_THROW(meet().meet(plain, *strong), std::bad_cast);
}

// Oracle: over regions on three Boolean variables, coverage is inclusion of the truth tables and
// the meet is their intersection, bottom exactly when it is empty.
TEST_F(PredAbsDomainTest, OrderAndMeetAgreeWithTruthTables) {
    std::vector<ExprPtr> regions;
    for (unsigned mask = 0; mask < 256; ++mask) {
        // All 256 regions are built in advance because the expected meet is looked up at m1 & m2,
        // an index that need not be a multiple of 3 or 7.
        regions.push_back(region_of(mask));
    }
    // The steps 3 and 7 thin the 65536 pairs down to 86 * 37 = 3182. Take m1 = 9 and m2 = 14: 9 &
    // ~14 is 1, so assignment 0 lies outside the second region and there is no coverage, while 9 &
    // 14 is 8, so the meet holds exactly assignment 7's predecessor in bit order, number 3.
    for (unsigned m1 = 0; m1 < 256; m1 += 3) {
        for (unsigned m2 = 0; m2 < 256; m2 += 7) {
            StatePtr s1 = at(here, ExprPtr(regions[m1]->clone()));
            StatePtr s2 = at(here, ExprPtr(regions[m2]->clone()));
            ASSERT_EQ(order().subseteq(*s1, *s2), (m1 & ~m2) == 0) << m1 << " in " << m2;
            StatePtr met(meet().meet(*s1, *s2));
            if ((m1 & m2) == 0) {
                ASSERT_TRUE(PredAbsDomain::is_bottom(*met)) << m1 << " and " << m2;
            } else {
                ASSERT_EQ(dynamic_type(*met), typeid(PredAbsState));
                // The met region and the table's region were built in different ways. They can be
                // compared with equals because diagrams of the same function over the same
                // variable order have one form.
                ASSERT_TRUE(met->data_state()->expression()->equals(*regions[m1 & m2]))
                    << m1 << " and " << m2;
            }
        }
    }
}

// An undecided answer is neither coverage nor an empty region, and it is counted.
TEST_F(PredAbsDomainTest, UndecidedAnswersAreNoProof) {
    // The counter is reached through free functions and not through the domain, so it is shared
    // beyond this test: it is cleared first and again at the end.
    reset_undecided_answers();
    StatePtr strong = at(here, atom(3));
    StatePtr weak = at(here, atom(0));
    StatePtr below = at(here, lt(2));
    ASSERT_TRUE(order().subseteq(*strong, *weak));
    ASSERT_TRUE(PredAbsDomain::is_bottom(*StatePtr(meet().meet(*strong, *below))));
    EXPECT_EQ(undecided_answers(), 0u);

    make_checks_undecided();
    EXPECT_FALSE(order().subseteq(*strong, *weak));
    EXPECT_EQ(undecided_answers(), 1u);
    // x > 3 and x < 2 contradict each other, but with no answer from the solver the meet must keep
    // the conjunction. Calling it bottom would drop states without proof; keeping an empty region
    // only loses precision.
    StatePtr kept(meet().meet(*strong, *below));
    ASSERT_EQ(dynamic_type(*kept), typeid(PredAbsState));
    EXPECT_TRUE(kept->data_state()->expression()->equals(*land(atom(3), lt(2))));
    EXPECT_EQ(undecided_answers(), 2u);
    // Undecided calls count as solvings too: one decided and one undecided for the order, and the
    // same for the meet.
    EXPECT_EQ(order().stat()->solving.solvings, 2u);
    EXPECT_EQ(meet().stat()->solving.solvings, 2u);
    // Diagram regions are decided without the solver.
    StatePtr a = at(here, bdd(v("a")));
    StatePtr a_or_b = at(here, lor(bdd(v("a")), bdd(v("b"))));
    EXPECT_TRUE(order().subseteq(*a, *a_or_b));
    EXPECT_EQ(undecided_answers(), 2u);

    // Once answers are decided again the same query succeeds, so the earlier undecided result was
    // not remembered.
    stop_undecided();
    EXPECT_TRUE(order().subseteq(*strong, *weak));
    reset_undecided_answers();
    EXPECT_EQ(undecided_answers(), 0u);
}

TEST_F(PredAbsDomainTest, StatisticsText) {
    PredAbsStateOrderStat order_stat;
    PredAbsMeetOperatorStat meet_stat;
    std::ostringstream zero;
    zero << order_stat << meet_stat;
    // With no solving recorded the average is printed as 0 and not as the result of dividing by
    // zero.
    EXPECT_EQ(zero.str(), "State order : \n"
                          "  Number of subsumptions : 0\n"
                          "  Number of constraint solving : 0\n"
                          "  Total time for constraint solving : 0s\n"
                          "  Average time for constraint solving : 0s\n"
                          "  Max time for constraint solving : 0s\n"
                          "Meet operator : \n"
                          "  Number of meets : 0\n"
                          "  Number of constraint solving : 0\n"
                          "  Total time for constraint solving : 0s\n"
                          "  Average time for constraint solving : 0s\n"
                          "  Max time for constraint solving : 0s\n");
    // Set apart from the number of solvings on purpose of the averages: 0.5 + 1.25 = 1.75 over 2
    // solvings gives 0.875, not 1.75 over 4 subsumptions.
    order_stat.subsumptions = 4;
    meet_stat.meets = 3;
    for (PredAbsStateOrderStat* s : {&order_stat}) {
        s->solving.record(0.5);
        s->solving.record(1.25);
    }
    // One third has no short decimal form, so it shows the stream's default of six significant
    // digits.
    meet_stat.solving.record(1.0 / 3);
    std::ostringstream counted;
    counted << order_stat << meet_stat;
    EXPECT_EQ(counted.str(), "State order : \n"
                             "  Number of subsumptions : 4\n"
                             "  Number of constraint solving : 2\n"
                             "  Total time for constraint solving : 1.75s\n"
                             "  Average time for constraint solving : 0.875s\n"
                             "  Max time for constraint solving : 1.25s\n"
                             "Meet operator : \n"
                             "  Number of meets : 3\n"
                             "  Number of constraint solving : 1\n"
                             "  Total time for constraint solving : 0.333333s\n"
                             "  Average time for constraint solving : 0.333333s\n"
                             "  Max time for constraint solving : 0.333333s\n");
    order_stat.reset();
    meet_stat.reset();
    std::ostringstream again;
    again << order_stat << meet_stat;
    EXPECT_EQ(again.str(), zero.str());
}

} // namespace
} // namespace tarnwick
