/*
 * Checks two containers for concurrent analysis: the precision, which holds global predicates and
 * one precision per component, and the state, which adds a global region to the thread states. The
 * precision tests add predicates and compare the printed text and the statistics with expected
 * values. They also show who owns an object after an add: the precision when the call returns
 * true, the caller when it returns false. The state tests check that a clone copies the global
 * region and that replacing the region deletes the old one, using expressions that count their
 * live instances.
 */
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_pred_abs_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/analysis/pred_abs_domain.h"
#include "src/analysis/pred_abs_state.h"
#include "tests/src/analysis/counted_expression.h"
#include "tests/src/analysis/predicate_fixture.h"

namespace tarnwick {
namespace {

using testing::CountedExpression;
using testing::PrecisionLine;
using testing::PredicateTest;
using testing::split_precision_text;

std::string printed(const ConcPredAbsPrecision& precision) {
    std::ostringstream out;
    out << precision;
    return out.str();
}

// Asks for the statistics again at each call, so the text reflects the predicates present at that
// moment.
std::string stat_text(const ConcPredAbsPrecision& precision) {
    std::ostringstream out;
    out << *precision.stat();
    return out.str();
}

// The average is expected as a whole number, such as 6 predicates over 3 locations giving 2.
std::string stat_lines(std::uint64_t global, std::uint64_t local, std::uint64_t average,
                       std::uint64_t max) {
    return "Precision : \n"
           "  Number of discovered global predicates : " +
           std::to_string(global) +
           "\n"
           "  Number of discovered local predicates : " +
           std::to_string(local) +
           "\n"
           "  Average number of predicates per location : " +
           std::to_string(average) +
           "\n"
           "  Max number of predicates in a location : " +
           std::to_string(max) + "\n";
}

class ConcPredAbsPrecisionTest : public PredicateTest {};

TEST_F(ConcPredAbsPrecisionTest, EmptyPrecisionPrintsNothing) {
    ConcPredAbsPrecision precision;
    EXPECT_EQ(printed(precision), "");
    EXPECT_EQ(stat_text(precision), stat_lines(0, 0, 0, 0));
    // A component precision without predicates adds nothing either.
    precision.add_thread_precision(*Symbol::symbol("c1"), new PredAbsPrecision());
    EXPECT_EQ(printed(precision), "");
    EXPECT_EQ(stat_text(precision), stat_lines(0, 0, 0, 0));
}

// Component c1 with seven predicates at node 7, none at a second node, and two global
// predicates: two lines for node 7, one global line without a newline after it.
TEST_F(ConcPredAbsPrecisionTest, PrecisionText) {
    const Symbol& c1 = *Symbol::symbol("c1");
    ConcPredAbsPrecision precision;
    auto* component = new PredAbsPrecision();
    // Starts with the local kind; the loop at the end of the test switches to the other two.
    component->set_predicate_use_kind(PredAbsPrecision::LOCAL_PREDICATES);
    ASSERT_TRUE(precision.add_thread_precision(c1, component));
    // The id counter is saved because the test asks for a node with a fixed id; the last line of
    // the test uses the saved value.
    const std::uint64_t saved_id = CFANode::fresh_id;
    CFANode& seven = node(7);
    // Takes an id of at least 8, so it cannot be node 7: a saved value of 3 gives 8, and a saved
    // value of 20 gives 20.
    CFANode& bare = node(std::max<std::uint64_t>(saved_id, 8));
    ASSERT_EQ(seven.id(), 7u);
    // The empty entry of a node asked for its predicates.
    component->begin(bare);
    // Multisets, so that the order within the text does not matter but a predicate printed twice
    // does.
    std::multiset<std::string> locals, globals;
    for (int i = 1; i <= 7; ++i) {
        ASSERT_TRUE(precision.add_thread_predicate(c1, seven, pred(i)));
        locals.insert(text(i));
    }
    for (int i : {101, 102}) {
        ASSERT_TRUE(precision.add_global_predicate(pred(i, "y")));
        globals.insert(text(i, "y"));
    }

    // From here on this variable hides the fixture's helper text(i), so the expected items had to
    // be collected above.
    const std::string text = printed(precision);
    // Starts as true, so that the false expected below must have been set by the call.
    bool newline = true;
    std::vector<PrecisionLine> lines = split_precision_text(text, newline);
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_FALSE(newline) << text;
    EXPECT_EQ(lines[0].prefix, "PRED{c1}[7] : ");
    EXPECT_EQ(lines[1].prefix, "PRED{c1}[7] : ");
    EXPECT_EQ(lines[2].prefix, "PRED : ");
    // A line holds up to five predicates, so seven are split into 5 and 2 under the same prefix.
    EXPECT_EQ(lines[0].items.size(), 5u);
    EXPECT_EQ(lines[1].items.size(), 2u);
    EXPECT_EQ(testing::items_of(lines, 0, 2), locals);
    EXPECT_EQ(testing::items_of(lines, 2, 1), globals);
    // Nothing else is written: the text is exactly the lines found.
    EXPECT_EQ(testing::join_precision_lines(lines, false), text);
    // The bare node is not counted as a location: 7 predicates over 1 location average 7, whereas
    // 2 locations would give 3.
    EXPECT_EQ(stat_text(precision), stat_lines(2, 7, 7, 7));

    // The component's kind and its own global set change nothing in the text.
    for (auto kind : {PredAbsPrecision::GLOBAL_PREDICATES, PredAbsPrecision::GLOCAL_PREDICATES}) {
        component->set_predicate_use_kind(kind);
        EXPECT_EQ(printed(precision), text);
        EXPECT_EQ(stat_text(precision), stat_lines(2, 7, 7, 7));
    }
    // The counter ends no lower than it began, so ids given out before this test do not come up
    // again for later nodes.
    CFANode::fresh_id = std::max<std::uint64_t>(saved_id, CFANode::fresh_id);
}

TEST_F(ConcPredAbsPrecisionTest, GlobalPredicatesOnly) {
    ConcPredAbsPrecision precision;
    std::multiset<std::string> globals;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(precision.add_global_predicate(pred(i)));
        globals.insert(text(i));
    }
    // A second object with the same content is refused, so duplicates are found by content and not
    // by address. It remains in the unique_ptr, which deletes it.
    std::unique_ptr<Predicate> again(pred(0));
    EXPECT_FALSE(precision.add_global_predicate(again.get()));
    const std::string text = printed(precision);
    bool newline = true;
    std::vector<PrecisionLine> lines = split_precision_text(text, newline);
    EXPECT_FALSE(newline);
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[0].prefix, "PRED : ");
    EXPECT_EQ(lines[1].prefix, "PRED : ");
    // Six predicates fill one line of five and leave one for the second.
    EXPECT_EQ(lines[0].items.size(), 5u);
    EXPECT_EQ(testing::items_of(lines, 0, 2), globals);
    EXPECT_EQ(text.find("PRED{"), std::string::npos);
    // Without local predicates there is no location to divide by, and the average and the maximum
    // are 0.
    EXPECT_EQ(stat_text(precision), stat_lines(6, 0, 0, 0));
}

// Local predicates count once across nodes and components; locations and maxima per node set.
TEST_F(ConcPredAbsPrecisionTest, StatisticsOverComponents) {
    const Symbol& c1 = *Symbol::symbol("c1");
    const Symbol& c2 = *Symbol::symbol("c2");
    ConcPredAbsPrecision precision;
    precision.add_thread_precision(c1, new PredAbsPrecision());
    precision.add_thread_precision(c2, new PredAbsPrecision());
    CFANode& a = node();
    CFANode& b = node();
    // c1: a {1, 2, 3}; c2: a {1}, b {1, 4}. Union {1, 2, 3, 4}; 3 locations, sum 6, max 3.
    for (int i : {1, 2, 3}) {
        precision.add_thread_predicate(c1, a, pred(i));
    }
    // Node a under c2 is a location apart from a under c1, but predicate 1 is the same local
    // predicate in both. That is why the sum is 6 while the number of local predicates is 4.
    precision.add_thread_predicate(c2, a, pred(1));
    precision.add_thread_predicate(c2, b, pred(1));
    precision.add_thread_predicate(c2, b, pred(4));
    // The component precisions' own global sets are not counted.
    precision.thread_precision(c2)->add_global_predicate(pred(9));
    EXPECT_EQ(stat_text(precision), stat_lines(0, 4, 2, 3));
    // The same object holds the record of the last computation.
    EXPECT_EQ(precision.stat(), precision.stat());
}

TEST_F(ConcPredAbsPrecisionTest, RefusedPrecisionsAndPredicatesStayWithTheCaller) {
    const Symbol& c1 = *Symbol::symbol("c1");
    const Symbol& c2 = *Symbol::symbol("c2");
    ConcPredAbsPrecision precision;
    CFANode& n = node();
    // Kept in a unique_ptr because the call is expected to refuse it; c1 has no precision yet.
    std::unique_ptr<Predicate> orphan(pred(1));
    EXPECT_FALSE(precision.add_thread_predicate(c1, n, orphan.get()));
    // The refused call must not leave an entry for c1 behind.
    EXPECT_EQ(precision.thread_precision(c1), nullptr);

    auto* first = new PredAbsPrecision();
    EXPECT_TRUE(precision.add_thread_precision(c1, first));
    std::unique_ptr<PredAbsPrecision> second(new PredAbsPrecision());
    EXPECT_FALSE(precision.add_thread_precision(c1, second.get()));
    // The first precision stays in place; a second one does not replace it.
    EXPECT_EQ(precision.thread_precision(c1), first);
    EXPECT_EQ(precision.thread_precision(c2), nullptr);

    EXPECT_TRUE(precision.add_thread_predicate(c1, n, pred(1)));
    std::unique_ptr<Predicate> duplicate(pred(1));
    EXPECT_FALSE(precision.add_thread_predicate(c1, n, duplicate.get()));
    // The refused duplicate is not printed, and this local line ends with a newline, unlike the
    // global line in the tests above.
    EXPECT_EQ(printed(precision), "PRED{c1}[" + std::to_string(n.id()) + "] : " + text(1) + "; \n");
}

class ConcPredAbsStateTest : public PredicateTest {};

TEST_F(ConcPredAbsStateTest, CloneCopiesThreadStatesAndTheGlobalRegion) {
    const Symbol& c1 = *Symbol::symbol("c1");
    CFANode& n = node();
    ConcPredAbsState state;
    EXPECT_EQ(state.global_state(), nullptr);
    EXPECT_EQ(state.thread_states().size(), 0u);
    // The state owns the thread state after the next call; the raw pointer is kept to compare with
    // the copies.
    auto* thread = new PredAbsState(&n, atom(1).release());
    state.add_thread_state(c1, thread);

    // Cloned while no global state is set, so the copy has to carry the null over instead of
    // reading through it.
    std::unique_ptr<ConcAbstractState> bare(state.clone());
    // clone returns the base type, so the cast checks that the copy is of the derived class and
    // has a place for the global state.
    auto* bare_copy = dynamic_cast<ConcPredAbsState*>(bare.get());
    ASSERT_NE(bare_copy, nullptr);
    EXPECT_EQ(bare_copy->global_state(), nullptr);
    EXPECT_EQ(bare_copy->global_region(), nullptr);

    state.set_global_state(new AbstractDataState(atom(2).release()));
    std::unique_ptr<ConcAbstractState> copy(state.clone());
    auto* full = dynamic_cast<ConcPredAbsState*>(copy.get());
    ASSERT_NE(full, nullptr);
    ASSERT_NE(full->global_state(), nullptr);
    EXPECT_NE(full->global_state(), state.global_state());
    // The region is another object with equal content, so either state can be destroyed without
    // touching the other's region.
    EXPECT_NE(full->global_region(), state.global_region());
    EXPECT_TRUE(full->global_region()->equals(*atom(2)));
    const AbstractState* copied = full->thread_state(c1);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, thread);
    EXPECT_NE(dynamic_cast<const PredAbsState*>(copied), nullptr);
    // The copied thread state keeps its id, although it is a new object.
    EXPECT_EQ(copied->id(), thread->id());
    EXPECT_EQ(copied->node(), &n);
    EXPECT_TRUE(copied->data_state()->expression()->equals(*atom(1)));
}

TEST_F(ConcPredAbsStateTest, SettingTheGlobalStateDeletesTheOldRegion) {
    // Declared outside the inner block because the expressions refer to it until the states there
    // are destroyed.
    int live = 0;
    {
        ConcPredAbsState state;
        state.set_global_state(new AbstractDataState(new CountedExpression(live, "g1")));
        EXPECT_EQ(live, 1);
        state.set_global_state(new AbstractDataState(new CountedExpression(live, "g2")));
        // Still 1 and not 2: g1 was deleted when g2 took its place.
        EXPECT_EQ(live, 1);
        EXPECT_EQ(state.global_region()->to_string(), "g2");
        std::unique_ptr<ConcAbstractState> copy(state.clone());
        // One instance belongs to the state and one to its clone.
        EXPECT_EQ(live, 2);
        state.set_global_state(nullptr);
        // Setting null deletes the state's own region; the instance left is the clone's.
        EXPECT_EQ(live, 1);
        EXPECT_EQ(state.global_state(), nullptr);
    }
    // The block has ended, so the clone and its region are gone as well.
    EXPECT_EQ(live, 0);
}

} // namespace
} // namespace tarnwick
