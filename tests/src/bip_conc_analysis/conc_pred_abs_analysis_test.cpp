/*
 * Runs the whole predicate analysis for concurrent components on a small fixture model and checks
 * its parts: coverage between states, the stop operator, the error condition, the printed
 * statistics and the abstract successor of a step. A test first calls load, which builds the model
 * and then the analysis on it, and may then add predicates to the precision. It makes states from
 * regions, passes them to the analysis and looks at the result. Many checks read counters as well,
 * because these show which way an answer was found: by a shortcut, the solver, or the cache.
 */
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/analysis/pred_abs_state.h"
#include "src/analysis/predicate.h"
#include "src/bip_conc_analysis/conc_pred_abs_state.h"
#include "tests/src/symexec/symexec_fixture.h"

namespace tarnwick {
namespace {

using testing::ModelText;

// The analysis over the model of the symbolic-execution fixture: c1 (x exported, y local) and
// c2 (u exported, v local), each with one step at place s, and the connector k(c1.p, c2.q);
// the target is c1 at s.
class ConcAnalysisTest : public testing::SymexecTest {
protected:
    using ExprPtr = std::unique_ptr<brannoc::Expression>;

    // The analysis was built on the fixture's builder, so it is destroyed before the fixture's own
    // teardown runs.
    void TearDown() override {
        analysis.reset();
        SymexecTest::TearDown();
    }

    // Must come first in a test: analysis is null until then, and the accessors below dereference
    // it. Both components get an empty precision here, because add_thread_predicate refuses a
    // component that has none.
    void load(const ModelText& text) {
        SymexecTest::load(text);
        analysis = std::make_unique<ConcPredAbsAnalysis>(*builder);
        for (const char* component : {"c1", "c2"}) {
            precision().add_thread_precision(*Symbol::symbol(component), new PredAbsPrecision());
        }
    }

    ConcPredAbsPrecision& precision() { return analysis->pred_abs_precision(); }
    ConcPredAbsTransferRelation& relation() { return analysis->pred_abs_transfer_relation(); }
    const ConcPredAbsStateOrderStat& order_stat() {
        return analysis->pred_abs_domain().pred_abs_state_order().stat();
    }
    bool subseteq(const ConcAbstractState& a, const ConcAbstractState& b) {
        return analysis->domain()->state_order()->subseteq(a, b);
    }

    const CFANode* s_of(const std::string& component) {
        return testing::node_named(model.cfa(component), "s");
    }

    ExprPtr bdd_true() { return own(eb().bdd_expression_true(*api)); }
    ExprPtr bdd_false() { return own(eb().bdd_expression_false(*api)); }
    ExprPtr bdd(const brannoc::Expression& scalar) { return own(scalar.to_bdd(*api)); }
    ExprPtr bdd_not(const brannoc::Expression& region) {
        return own(eb().expression_not(*api, region));
    }

    // The predicate `variable > bound` (its expression and abstraction variable cloned).
    Predicate* greater(const std::string& variable_name, int bound) {
        ExprPtr v = variable(variable_name);
        ExprPtr n(eb().build_expression(*api, std::to_string(bound)));
        return new Predicate(*api, eb().expression_gt(*api, *v, *n));
    }
    // Makes a new expression at each call, so the result can be moved into a state while the
    // predicate stays usable.
    ExprPtr region_of(const Predicate& p) { return bdd(*p.abstraction_variable()); }

    // Both components at their place s (or the entry) with the given regions.
    std::unique_ptr<ConcPredAbsState> state(ExprPtr global, ExprPtr c1, ExprPtr c2,
                                            bool c1_at_entry = false) {
        auto result = std::make_unique<ConcPredAbsState>();
        result->add_thread_state(
            *Symbol::symbol("c1"),
            new PredAbsState(c1_at_entry ? model.cfa("c1").entry() : s_of("c1"), c1.release()));
        result->add_thread_state(*Symbol::symbol("c2"), new PredAbsState(s_of("c2"), c2.release()));
        result->set_global_state(new AbstractDataState(global.release()));
        return result;
    }
    std::unique_ptr<ConcPredAbsState> plain_state() {
        return state(bdd_true(), bdd_true(), bdd_true());
    }

    // The names select the edges that move together: {"c1"} moves c1 alone, while {"k", "c1",
    // "c2"} takes the connector and both components. The successor is a new state, owned by the
    // caller.
    std::unique_ptr<ConcAbstractState> step(const ConcAbstractState& from,
                                            const std::vector<std::string>& edges) {
        ConcTransferRelation::edge_list_t list = edges_named(edges);
        return std::unique_ptr<ConcAbstractState>(relation().transfer(from, list));
    }

    // The state must have the component, since thread_state gives null for one it lacks and the
    // result is dereferenced. A thread state of another class makes the reference cast throw
    // std::bad_cast.
    const PredAbsState& thread(const ConcAbstractState& s, const std::string& component) {
        return dynamic_cast<const PredAbsState&>(*s.thread_state(*Symbol::symbol(component)));
    }

    std::unique_ptr<ConcPredAbsAnalysis> analysis;
};

// Class tests decide without the solver; every call counts one subsumption.
TEST_F(ConcAnalysisTest, CoverageOfTopAndBottom) {
    load(ModelText());
    std::unique_ptr<ConcAbstractState> top(analysis->domain()->top());
    std::unique_ptr<ConcAbstractState> bottom(analysis->domain()->bottom());
    auto x = plain_state();
    struct Case {
        const ConcAbstractState* a;
        const ConcAbstractState* b;
        bool covered;
    };
    // Bottom is covered by each of the three states and top covers each of them; the false cases
    // are those pairs turned round.
    const std::vector<Case> cases = {
        {bottom.get(), top.get(), true},  {bottom.get(), x.get(), true},
        {top.get(), top.get(), true},     {bottom.get(), bottom.get(), true},
        {top.get(), x.get(), false},      {x.get(), bottom.get(), false},
        {top.get(), bottom.get(), false}, {x.get(), top.get(), true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(subseteq(*cases[i].a, *cases[i].b), cases[i].covered) << i;
    }
    EXPECT_EQ(order_stat().num_subsumptions, cases.size());
    EXPECT_EQ(order_stat().num_solving, 0u);
    // Zero component subsumptions show that none of the eight comparisons got as far as the
    // threads.
    EXPECT_EQ(order_stat().component_stat.subsumptions, 0u);
    // The clone of a top state is a plain state.
    std::unique_ptr<ConcAbstractState> copy(top->clone());
    EXPECT_FALSE(ConcPredAbsDomain::is_top(*copy));
}

TEST_F(ConcAnalysisTest, CoverageOfOrdinaryStates) {
    load(ModelText());
    std::unique_ptr<Predicate> g1(greater("x_global_c1", 0));
    std::unique_ptr<Predicate> g2(greater("u_global_c2", 0));
    std::unique_ptr<Predicate> l1(greater("y$c1", 0));
    // x > 0 and u > 0 together: a stronger region than g1's, for the entailment further down.
    ExprPtr both = own(eb().expression_and(*api, *region_of(*g1), *region_of(*g2)));

    // Global true on the right: no solver call, threads compared.
    auto a = state(region_of(*g1), bdd_true(), bdd_true());
    auto b = plain_state();
    EXPECT_TRUE(subseteq(*a, *b));
    EXPECT_EQ(order_stat().num_solving, 0u);
    // One subsumption for c1 and one for c2.
    EXPECT_EQ(order_stat().component_stat.subsumptions, 2u);

    // Global false on the left: no solver call, yet the threads decide.
    auto f = state(bdd_false(), bdd_true(), bdd_true());
    auto g = state(region_of(*g1), region_of(*l1), bdd_true());
    // The false global region would be covered by anything, but c1's region true is not covered by
    // y > 0, so the answer is no.
    EXPECT_FALSE(subseteq(*f, *g));
    EXPECT_EQ(order_stat().num_solving, 0u);

    // An entailment between global regions asks the solver once.
    auto strong = state(both->clone(), region_of(*l1), bdd_true());
    auto weak = state(region_of(*g1), bdd_true(), bdd_true());
    // x > 0 and u > 0 entails x > 0, and the threads agree. The reverse fails, as x > 0 leaves u
    // open. Each direction costs one solver call, which brings the count from 0 to 2.
    EXPECT_TRUE(subseteq(*strong, *weak));
    EXPECT_FALSE(subseteq(*weak, *strong));
    EXPECT_EQ(order_stat().num_solving, 2u);

    // Equal regions, different places: never covered.
    auto here = state(bdd_true(), bdd_true(), bdd_true());
    auto there = state(bdd_true(), bdd_true(), bdd_true(), true);
    EXPECT_FALSE(subseteq(*here, *there));
    EXPECT_FALSE(subseteq(*there, *here));
}

TEST_F(ConcAnalysisTest, StopOperatorAndErrorCondition) {
    load(ModelText());
    const ConcStopOperator& stop = *analysis->stop_operator();
    auto s = plain_state();
    // With no reached states there is nothing to compare, so the answer is no and no check is
    // counted.
    EXPECT_FALSE(stop.should_stop(*s, ConcStopOperator::abstract_states_t{}));
    EXPECT_EQ(analysis->pred_abs_stop_operator().stat().num_checks, 0u);
    auto covering = plain_state();
    // The covering state is a separate object with equal places and regions, so the answer cannot
    // rest on identity.
    EXPECT_TRUE(stop.should_stop(*s, ConcStopOperator::abstract_states_t{covering.get()}));
    EXPECT_EQ(analysis->pred_abs_stop_operator().stat().num_checks, 1u);
    // The form that takes a single state counts as one check too.
    EXPECT_TRUE(stop.should_stop(*s, *covering));
    EXPECT_EQ(analysis->pred_abs_stop_operator().stat().num_checks, 2u);

    // c1 has the target place s; c2 has no target and is ignored.
    const ConcErrorCondition& error = *analysis->error_condition();
    EXPECT_TRUE(error.is_error(*s));
    auto away = state(bdd_true(), bdd_true(), bdd_true(), true);
    EXPECT_FALSE(error.is_error(*away));
    // A state without components is an error state.
    ConcPredAbsState empty;
    EXPECT_TRUE(error.is_error(empty));
}

TEST_F(ConcAnalysisTest, StatisticsText) {
    load(ModelText());
    std::ostringstream out;
    analysis->stat()->print(out);
    const std::string text = out.str();
    // Position 0, and not merely found: the text has to begin with this section.
    EXPECT_EQ(text.find("Transfer relation : \n  Number of abstract post computation : 0\n"
                        "  Total time for abstract post computation : 0s\n"),
              0u)
        << text;
    // No step has run, so averages with nothing to divide by must still print as 0%. Several
    // fragments reach from the last line of one section to the heading of the next, which also
    // fixes the order of those sections and the blank line between them.
    for (const char* line : {"  Average predicate reduction : 0%\n",
                             "    Max predicate filtration : 0%\n\n"
                             "Stop operator : \n"
                             "  Number of coverage checks : 0\n",
                             "  Max time for coverage checks : 0s\n\nState order : \n"
                             "  Number of subsumptions : 0\n",
                             "\nComponent state order : \n  Number of thread subsumptions : 0\n",
                             "  Max time for constraint solving : 0s\n\nPrecision : \n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    }
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    // Printing twice must give the same text, so that print does not alter what it reports.
    std::ostringstream again;
    analysis->stat()->print(again);
    EXPECT_EQ(again.str(), text);
}

// Steps without guard or action copy every region, build no engine, and give the moved
// components new ids at their edges' targets.
TEST_F(ConcAnalysisTest, TrivialInteractionCopiesRegions) {
    load(ModelText());
    std::unique_ptr<Predicate> l1(greater("y$c1", 0));
    auto from = state(bdd_true(), region_of(*l1), bdd_true());
    auto to = step(*from, {"c1", "c2"});
    ASSERT_FALSE(ConcPredAbsDomain::is_bottom(*to));
    // Compared by structure, without the solver, since the region is expected to be a plain copy.
    EXPECT_TRUE(thread(*to, "c1").region()->equals(*region_of(*l1)));
    EXPECT_EQ(thread(*to, "c1").node(), s_of("c1"));
    EXPECT_NE(thread(*to, "c1").id(), thread(*from, "c1").id());
    // Copied regions still count as transfers, two for the components and one for the global
    // state, but not as posts.
    EXPECT_EQ(relation().stat().num_posts, 0u);
    EXPECT_EQ(relation().stat().num_component_transfers, 2u);
    EXPECT_EQ(relation().stat().num_global_transfers, 1u);

    // A component outside the step keeps its place, region and id.
    auto only = step(*from, {"c2"});
    EXPECT_EQ(thread(*only, "c1").id(), thread(*from, "c1").id());
    EXPECT_TRUE(thread(*only, "c1").region()->equals(*region_of(*l1)));
}

// y > 0 stays true under y = y + 1; the same step again comes from the cache.
TEST_F(ConcAnalysisTest, AbstractPostsAndTheirCache) {
    ModelText text;
    text.a_action = "y = y + 1;";
    load(text);
    Predicate* l1 = greater("y$c1", 0);
    ExprPtr l1_region = region_of(*l1);
    // c1's step starts and ends at s, so the predicate is attached to that place.
    ASSERT_TRUE(precision().add_thread_predicate(*Symbol::symbol("c1"), *s_of("c1"), l1));
    auto from = state(bdd_true(), l1_region->clone(), bdd_true());
    auto to = step(*from, {"c1"});
    ASSERT_FALSE(ConcPredAbsDomain::is_bottom(*to));
    // The check is an implication, so the new region may be written differently as long as it
    // still entails y > 0.
    EXPECT_TRUE(eb().is_expression_true(
        *api, *own(eb().expression_implies(*api, *thread(*to, "c1").region(), *l1_region))));
    const std::uint64_t posts = relation().stat().num_posts;
    EXPECT_GE(posts, 1u);
    const std::uint64_t hits = relation().stat().num_cache_hits;
    auto again = step(*from, {"c1"});
    EXPECT_EQ(relation().stat().num_posts, posts);
    // The post count stands still while the hits grow by two. c2 did not move, so it adds none.
    EXPECT_EQ(relation().stat().num_cache_hits, hits + 2) << "the global post and c1's";

    // From y <= 0 nothing is known after the step.
    auto low = state(bdd_true(), bdd_not(*l1_region), bdd_true());
    auto unknown = step(*low, {"c1"});
    // y = 0 becomes 1, where y > 0 holds, but y = -5 becomes -4, where it does not. Neither the
    // predicate nor its negation holds for all successors, so the region has to be true.
    EXPECT_TRUE(eb().is_expression_true(*api, *thread(*unknown, "c1").region()));
}

// A false component post or a false global post gives the domain's bottom; a false global
// post makes no component post.
TEST_F(ConcAnalysisTest, EmptySuccessorsAreBottom) {
    ModelText text;
    text.a_guard = "y > 0";
    text.k_guard = "f1.w > 0";
    load(text);
    Predicate* l1 = greater("y$c1", 0);
    ExprPtr l1_region = region_of(*l1);
    ASSERT_TRUE(precision().add_thread_predicate(*Symbol::symbol("c1"), *s_of("c1"), l1));
    Predicate* g1 = greater("x_global_c1", 0);
    ExprPtr g1_region = region_of(*g1);
    ASSERT_TRUE(precision().add_global_predicate(g1));

    // The region y <= 0 contradicts the guard y > 0 on c1's step, so there is no successor.
    auto blocked = state(bdd_true(), bdd_not(*l1_region), bdd_true());
    std::unique_ptr<ConcAbstractState> to = step(*blocked, {"c1"});
    EXPECT_TRUE(ConcPredAbsDomain::is_bottom(*to));
    std::unique_ptr<ConcAbstractState> bottom(analysis->domain()->bottom());
    EXPECT_TRUE(subseteq(*to, *bottom));

    // Saved because the step above may already have counted; the comparison below is about the
    // next step alone.
    const std::uint64_t component_posts = relation().stat().num_component_transfers;
    auto global_blocked = state(bdd_not(*g1_region), l1_region->clone(), bdd_true());
    // x <= 0 rules out the connector's guard. c1's region would allow its own guard, so bottom
    // comes from the global post, which is therefore made before those of the components.
    auto none = step(*global_blocked, {"k", "c1", "c2"});
    EXPECT_TRUE(ConcPredAbsDomain::is_bottom(*none));
    EXPECT_EQ(relation().stat().num_component_transfers, component_posts);

    // With x > 0 and y > 0 both guards can hold, and the same edges give a successor: the bottom
    // above was due to the region.
    auto open = state(g1_region->clone(), l1_region->clone(), bdd_true());
    auto moved = step(*open, {"k", "c1", "c2"});
    EXPECT_FALSE(ConcPredAbsDomain::is_bottom(*moved));
}

} // namespace
} // namespace tarnwick
