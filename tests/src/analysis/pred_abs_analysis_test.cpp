/*
 * Runs the parts of a predicate analysis on a two-node component and checks regions, counters, log
 * lines and printed statistics. The fixture builds the model, finds the nodes s and t and the two
 * edges from s to t, and links a new analysis to the builder. Tests first add predicates at nodes,
 * then make states whose regions are BDDs over the abstraction variables, and pass these to the
 * transfer relation or the stop operator. Counters add up over the life of an analysis, so a test
 * that needs a fresh count or an empty cache replaces the analysis and adds its predicates again.
 */
#include "src/analysis/pred_abs_analysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/analysis/pred_abs_state.h"
#include "src/analysis/predicate.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "tests/src/symexec/symexec_fixture.h"

namespace tarnwick::testing {
namespace {

using ExprPtr = std::unique_ptr<brannoc::Expression>;
using StatePtr = std::unique_ptr<AbstractState>;

// One component c: from s to t two steps with the same action and opposite guards, and back
// from t to s by an increment; t is the target.
const char* const kModel = "package P\n"
                           "port type E()\n"
                           "atom type A()\n"
                           "  data int x\n"
                           "  data int y\n"
                           "  export port E p()\n"
                           "  place s, t\n"
                           "  initial to s\n"
                           "  on p from s to t provided (x > 0) do { y = 1; }\n"
                           "  on p from s to t provided (x < 0) do { y = 1; }\n"
                           "  on p from t to s do { x = x + 1; }\n"
                           "end\n"
                           "connector type K(E e)\n"
                           "  define e\n"
                           "  on e provided (true)\n"
                           "end\n"
                           "compound type Top()\n"
                           "  component A c()\n"
                           "  connector K k(c.p)\n"
                           "end\n"
                           "end\n"
                           "BIPTARGET (c.t)\n";

// Keeps the analysis and pointers into the model's automaton for c. The nodes and edges belong to
// the model, so they stay valid when a test replaces the analysis.
class PredAbsAnalysisTest : public SymexecTest {
protected:
    void SetUp() override {
        SymexecTest::SetUp();
        vostrel::Options& options = vostrel::Options::get_instance();
        // The options are one instance for the whole process, so the option may be there from an
        // earlier test; it is added once and then set back to 0 for each test.
        if (!options.has_option("verbosity_level")) {
            options.add_option("verbosity_level", 0, "verbosity");
        }
        options.update_option("verbosity_level", 0);
        model = build_model(kModel);
        ASSERT_NE(model.scope, nullptr);
        builder = std::make_unique<TransitionBuilder>(*api, *model.scope);
        analysis = std::make_unique<PredAbsAnalysis>(*builder);
        // Predicates count only at the node they were added to. Without this, a predicate of s
        // could also turn up in the regions at t, and the expected regions and counts would
        // differ.
        precision().set_predicate_use_kind(PredAbsPrecision::LOCAL_PREDICATES);
        const CFA& cfa = model.cfa("c");
        s = node_named(cfa, "s");
        t = node_named(cfa, "t");
        ASSERT_NE(s, nullptr);
        ASSERT_NE(t, nullptr);
        // Edges keep the order of out_edges(): the tests take index 0 as the step with guard x > 0
        // and index 1 as the one with x < 0.
        for (const CFAEdge* edge : s->out_edges()) {
            from_s.push_back(edge);
        }
        ASSERT_EQ(from_s.size(), 2u);
    }
    void TearDown() override {
        vostrel::Options::get_instance().update_option("verbosity_level", 0);
        // The analysis was made from the builder of the base fixture, so it goes before the base
        // fixture is torn down.
        analysis.reset();
        SymexecTest::TearDown();
    }

    // Looks the part up through analysis at each call, so it is right again as soon as a test has
    // replaced the analysis. A part of another type would throw std::bad_cast.
    PredAbsPrecision& precision() {
        return dynamic_cast<PredAbsPrecision&>(*analysis->precision());
    }
    PredAbsTransferRelation& relation() {
        return dynamic_cast<PredAbsTransferRelation&>(*analysis->transfer_relation());
    }
    const PredAbsTransferRelationStat& relation_stat() { return *relation().stat(); }

    // x > 0 (or another comparison with a number) over a variable of c.
    ExprPtr compare(const std::string& name, const char* op, int value) {
        ExprPtr v = variable(name);
        ExprPtr n = own(eb().expression_number(*api, std::to_string(value)));
        // Turned into a string so that == compares characters and not pointers. Anything other
        // than > and < falls through to equality.
        const std::string o = op;
        if (o == ">") {
            return own(eb().expression_gt(*api, *v, *n));
        }
        if (o == "<") {
            return own(eb().expression_lt(*api, *v, *n));
        }
        return own(eb().expression_equal(*api, *v, *n));
    }
    // Adds the predicate at the node; returns its abstraction variable as a BDD.
    ExprPtr add(const CFANode& node, ExprPtr predicate) {
        // The variable is converted to a BDD before the precision receives the predicate. A second
        // predicate that the precision turns down, for instance, would make the check below fail.
        auto* p = new Predicate(*api, predicate.release());
        ExprPtr variable_bdd =
            own(brannoc::ScalarExpressionImpl::get(*p->abstraction_variable()).to_bdd(*api));
        EXPECT_TRUE(precision().add_predicate(node, p));
        return variable_bdd;
    }
    ExprPtr bdd_true() { return own(eb().bdd_expression_true(*api)); }
    ExprPtr conj(const ExprPtr& a, const ExprPtr& b) {
        return own(eb().expression_and(*api, *a, *b));
    }
    ExprPtr neg(const ExprPtr& a) { return own(eb().expression_not(*api, *a)); }
    // The region is cloned, so the caller can go on using its own, and several states can be built
    // from one region without sharing an object.
    StatePtr state_at(const CFANode& node, const ExprPtr& region) {
        return StatePtr(new PredAbsState(&node, region->clone()));
    }
    // Refers into the state, which has to stay alive as long as the result is used.
    const brannoc::Expression& region_of(const AbstractState& state) {
        return *state.data_state()->expression();
    }

    std::unique_ptr<PredAbsAnalysis> analysis;
    const CFANode* s = nullptr;
    const CFANode* t = nullptr;
    std::vector<const CFAEdge*> from_s;
};

// x > 0 at s; x > 0 and y = 1 at t. The guards decide x > 0 and the action y = 1.
TEST_F(PredAbsAnalysisTest, SameUpdateOtherGuardMissesAndSameEdgeHits) {
    // The start region is true, so whatever the successors know of x comes from the guard alone;
    // the action sets y and leaves x as it was.
    ExprPtr positive_s = add(*s, compare("x$c", ">", 0));
    ExprPtr positive_t = add(*t, compare("x$c", ">", 0));
    ExprPtr one_t = add(*t, compare("y$c", "=", 1));
    StatePtr start = state_at(*s, bdd_true());

    StatePtr first(relation().transfer(*start, *from_s[0]));
    StatePtr second(relation().transfer(*start, *from_s[1]));
    // Both steps share start region, target and action and differ only in the guard. A cache that
    // left the edge or its guard out of the key would answer the second step with the region of
    // the first, and count one solving and one hit.
    EXPECT_EQ(relation_stat().posts.solvings, 2u);
    EXPECT_EQ(relation_stat().cache_hits, 0u);
    ASSERT_EQ(first->node(), t);
    ASSERT_EQ(second->node(), t);
    // Each successor from its own guard; the first edge is the one of x > 0.
    EXPECT_TRUE(region_of(*first).equals(*conj(positive_t, one_t))) << region_of(*first);
    EXPECT_TRUE(region_of(*second).equals(*conj(neg(positive_t), one_t))) << region_of(*second);

    // An equal region along the same edge is answered from the cache.
    StatePtr again = state_at(*s, bdd_true());
    // The state is a new object with an equal region, so the hit shows that the region is compared
    // by value. The answer is still a state of its own with a new id; only the region comes from
    // the cache, and the cache keeps its two entries.
    StatePtr third(relation().transfer(*again, *from_s[0]));
    EXPECT_EQ(relation_stat().posts.solvings, 2u);
    EXPECT_EQ(relation_stat().cache_hits, 1u);
    EXPECT_TRUE(region_of(*third).equals(region_of(*first)));
    EXPECT_NE(third->id(), first->id());
    EXPECT_EQ(relation().cache_size(), 2u);
    // Every successor region that is neither true nor false is tested, the cached one too.
    EXPECT_EQ(relation_stat().satisfiability_tests.solvings, 3u);

    // A predicate added since is part of the key: computed anew.
    add(*s, compare("y$c", "=", 1));
    // The region is still true and the edge is the same, but s now has two predicates instead of
    // one. The old entry was computed for the smaller set, so the count of solvings goes from 2 to
    // 3.
    StatePtr fourth(relation().transfer(*again, *from_s[0]));
    EXPECT_EQ(relation_stat().posts.solvings, 3u);
}

TEST_F(PredAbsAnalysisTest, TrueAndFalseSuccessors) {
    // No predicate at t: the post map is empty, nothing is left out and the successor region is
    // true without a satisfiability test.
    ExprPtr positive_s = add(*s, compare("x$c", ">", 0));
    StatePtr start = state_at(*s, positive_s);
    // The guard x > 0 agrees with the region, so the step is possible, and with nothing to track
    // at t no more than "reachable" is left to say.
    StatePtr next(relation().transfer(*start, *from_s[0]));
    ASSERT_FALSE(PredAbsDomain::is_bottom(*next));
    EXPECT_EQ(next->node(), t);
    EXPECT_TRUE(eb().is_expression_true(*api, region_of(*next)));
    EXPECT_EQ(relation_stat().satisfiability_tests.solvings, 0u);
    // One reduction is recorded with the value 0: the single pre predicate at s was kept.
    EXPECT_EQ(relation_stat().reductions, 1u);
    EXPECT_EQ(relation_stat().total_reduction, 0);

    // Region x <= 0 against the guard x > 0: the successor region is false, the state bottom.
    StatePtr blocked = state_at(*s, neg(positive_s));
    // Bottom carries no node, so callers have to test is_bottom before they use node().
    StatePtr none(relation().transfer(*blocked, *from_s[0]));
    EXPECT_TRUE(PredAbsDomain::is_bottom(*none));
    EXPECT_EQ(none->node(), nullptr);
}

// Every engine the abstraction type names gives the exact region here; 5 counts as 0.
TEST_F(PredAbsAnalysisTest, AbstractionTypeChoosesTheEngine) {
    add(*s, compare("x$c", ">", 0));
    ExprPtr positive_t = add(*t, compare("x$c", ">", 0));
    ExprPtr one_t = add(*t, compare("y$c", "=", 1));
    // The expected region is one cube, x > 0 false and y = 1 true. Valuing each predicate on its
    // own loses nothing there, so even the Cartesian engine, type 1, has to match exactly. The
    // cube is built from the first analysis's variables and compared with regions of later ones,
    // which relies on equal predicates getting equal abstraction variables.
    ExprPtr expected = conj(neg(positive_t), one_t);
    for (std::int32_t type : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(type);
        // A fresh analysis each time, so that the cache answers nothing.
        analysis = std::make_unique<PredAbsAnalysis>(*builder);
        precision().set_predicate_use_kind(PredAbsPrecision::LOCAL_PREDICATES);
        add(*s, compare("x$c", ">", 0));
        add(*t, compare("x$c", ">", 0));
        add(*t, compare("y$c", "=", 1));
        // Set before the first transfer, since a region already cached would hide the choice of
        // engine.
        relation().set_abstraction_type(type);
        StatePtr start = state_at(*s, bdd_true());
        StatePtr next(relation().transfer(*start, *from_s[1]));
        EXPECT_TRUE(region_of(*next).equals(*expected)) << region_of(*next);
        // One solving shows that the region was computed by this engine and not taken over from an
        // earlier round.
        EXPECT_EQ(relation_stat().posts.solvings, 1u);
    }
#ifndef NDEBUG
    // An unknown type is an assertion, checked in builds that keep them.
    analysis = std::make_unique<PredAbsAnalysis>(*builder);
    // Setting the type is accepted; the abort is expected only when the transfer needs an engine
    // for it.
    relation().set_abstraction_type(6);
    StatePtr start = state_at(*s, bdd_true());
    EXPECT_DEATH(relation().transfer(*start, *from_s[1]), "false");
#endif
}

// The scalar forms of the regions are logged, and made, only when the verbosity option asks for
// them; a negative level asks for nothing.
TEST_F(PredAbsAnalysisTest, NegativeVerbosityLogsNoRegion) {
    add(*s, compare("x$c", ">", 0));
    add(*t, compare("y$c", "=", 1));
    // The logger's own level is raised so that it does not hold back the lines looked for, and
    // only the option decides between the rows. It is global, hence saved here and restored after
    // the loop.
    const std::int32_t saved = vostrel::Logger::log.get_verbosity();
    vostrel::Logger::log.set_verbosity(5);
    // An option level and whether the region lines and the transfer relation's line are expected
    // at it.
    struct Row {
        int level;
        bool regions;
        bool formula;
    };
    // The rows sit on both sides of each threshold: regions appear from 3 on, the transfer
    // relation from 4 on.
    for (const Row& row : std::vector<Row>{
             {-1, false, false}, {2, false, false}, {3, true, false}, {4, true, true}}) {
        SCOPED_TRACE(row.level);
        vostrel::Options::get_instance().update_option("verbosity_level", row.level);
        // Every row uses the same region and edge, so a kept analysis could answer the later rows
        // from its cache instead of computing a post.
        analysis = std::make_unique<PredAbsAnalysis>(*builder);
        precision().set_predicate_use_kind(PredAbsPrecision::LOCAL_PREDICATES);
        ExprPtr positive = add(*s, compare("x$c", ">", 0));
        add(*t, compare("y$c", "=", 1));
        StatePtr start = state_at(*s, positive);
        ::testing::internal::CaptureStdout();
        StatePtr next(relation().transfer(*start, *from_s[0]));
        // Ends the capture, so messages of failed checks below reach the real output.
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("PredAbsTransferRelation: Important (or relevant) pre predicates are "),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("PredAbsTransferRelation: Perform abstract post.\n"), std::string::npos);
        // Each check compares "was found" with the row's flag, so an unwanted line fails as well
        // as a missing one. The prefix keeps this search from matching the line of the successor
        // region.
        EXPECT_EQ(out.find("PredAbsTransferRelation: Region expression ") != std::string::npos,
                  row.regions)
            << out;
        EXPECT_EQ(out.find("PredAbsTransferRelation: Successor region expression ") !=
                      std::string::npos,
                  row.regions);
        EXPECT_EQ(out.find("PredAbsTransferRelation: Transfer relation ") != std::string::npos,
                  row.formula);
    }
    vostrel::Logger::log.set_verbosity(saved);

    // A region that is not a BDD can only be logged in scalar form at levels above 2.
    ExprPtr scalar_region = compare("x$c", ">", 0);
    StatePtr scalar_state(new PredAbsState(s, scalar_region->clone()));
    vostrel::Options::get_instance().update_option("verbosity_level", -1);
    // At level -1 the scalar region must pass without an exception; the result itself is not
    // looked at. The next call takes the other edge, so it cannot be answered from the entry of
    // this one.
    StatePtr quiet(relation().transfer(*scalar_state, *from_s[1]));
    vostrel::Options::get_instance().update_option("verbosity_level", 3);
    // At level 3 the region is to be written in scalar form, and the conversion from a BDD fails
    // on an expression that is none.
    EXPECT_THROW(relation().transfer(*scalar_state, *from_s[0]), std::bad_cast);
}

TEST_F(PredAbsAnalysisTest, StopOperatorCountsCoverageChecks) {
    ExprPtr positive = add(*s, compare("x$c", ">", 0));
    const auto& stop = dynamic_cast<const PredAbsStopOperator&>(*analysis->stop_operator());
    StatePtr state = state_at(*s, positive);
    StopOperator::abstract_states_t reached;
    // With nothing reached there is nothing to compare: the answer is false and no check is
    // counted.
    EXPECT_FALSE(stop.should_stop(*state, reached));
    EXPECT_EQ(stop.stat()->coverage_checks.solvings, 0u);

    // The set's order is by id: the first covering state ends the search.
    StatePtr wide = state_at(*s, bdd_true());
    StatePtr wider = state_at(*s, bdd_true());
    // The set holds plain pointers, so the states stay owned by the variables above. Both regions
    // are true and cover x > 0, so one check is enough whichever comes first.
    reached = {wide.get(), wider.get()};
    EXPECT_TRUE(stop.should_stop(*state, reached));
    EXPECT_EQ(stop.stat()->coverage_checks.solvings, 1u);

    StatePtr other_node = state_at(*t, bdd_true());
    StatePtr opposite = state_at(*s, neg(positive));
    // Neither state covers: one is at another node, the other has the opposite region. Both have
    // to be tried before the answer is false, so the running count goes from 1 to 3.
    reached = {other_node.get(), opposite.get()};
    EXPECT_FALSE(stop.should_stop(*state, reached));
    EXPECT_EQ(stop.stat()->coverage_checks.solvings, 3u);
}

TEST_F(PredAbsAnalysisTest, ErrorsAreStatesAtTargetNodes) {
    const ErrorCondition& error = *analysis->error_condition();
    // Node t is the target that the model's last line names; the region plays no part in the
    // difference, as it is true at both nodes.
    EXPECT_TRUE(error.is_error(*state_at(*t, bdd_true())));
    EXPECT_FALSE(error.is_error(*state_at(*s, bdd_true())));
    // Top and bottom are made by the domain without naming a node, and neither may be reported as
    // an error.
    EXPECT_FALSE(error.is_error(*StatePtr(analysis->domain()->top())));
    EXPECT_FALSE(error.is_error(*StatePtr(analysis->domain()->bottom())));
}

TEST_F(PredAbsAnalysisTest, BrokenInvariantsAbort) {
#ifdef NDEBUG
    // The skip returns from the test, so with NDEBUG none of the death checks below is run; they
    // match the text of failed assertions.
    GTEST_SKIP() << "assertions are off";
#endif
    StatePtr top(analysis->domain()->top());
    // Top has no region to start from, so a transfer from it has to stop at once.
    EXPECT_DEATH(relation().transfer(*top, *from_s[0]), "region != 0");
    // Made directly and not through an analysis, so it has no link to one, although its state and
    // edge are fine.
    PredAbsTransferRelation alone(*builder);
    StatePtr start = state_at(*s, bdd_true());
    EXPECT_DEATH(alone.transfer(*start, *from_s[0]), "analysis != 0");
    PredAbsStopOperator no_analysis;
    // The set is empty, yet the call must abort: the link to the analysis is checked before the
    // search, which would otherwise just return false.
    EXPECT_DEATH(no_analysis.should_stop(*start, {}), "pa != 0");
}

TEST_F(PredAbsAnalysisTest, PartsAreLinkedToTheAnalysis) {
    // Each part needs this link back to work; the relation and the stop operator abort without it.
    EXPECT_EQ(analysis->domain()->analysis(), analysis.get());
    EXPECT_EQ(analysis->precision()->analysis(), analysis.get());
    EXPECT_EQ(analysis->transfer_relation()->analysis(), analysis.get());
    EXPECT_EQ(analysis->stop_operator()->analysis(), analysis.get());
    EXPECT_EQ(analysis->error_condition()->analysis(), analysis.get());
    EXPECT_EQ(&analysis->environment(), api);
    // Type 0 is the default, so tests that set no type use the all-SMT engine.
    EXPECT_EQ(relation().abstraction_type(), 0);
}

// Takes the base class, so one helper prints single records and the aggregate alike.
std::string printed(const vostrel::Stat& stat) {
    std::ostringstream out;
    stat.print(out);
    return out.str();
}

TEST(PredAbsAnalysisStat, RecordsPrintTheirLines) {
    PredAbsTransferRelationStat relation;
    // With no samples the averages must print as 0, which a plain division by the count would not
    // give.
    EXPECT_EQ(printed(relation), "Transfer relation : \n"
                                 "  Number of abstract post computation : 0\n"
                                 "  Total time for abstract post computation : 0s\n"
                                 "  Average time for abstract post computation : 0s\n"
                                 "  Max time for abstract post computation : 0s\n"
                                 "  Number of cache hits : 0\n"
                                 "  Average predicate reduction : 0%\n"
                                 "  Max predicate reduction : 0%\n");
    // Samples of 0.5 and 1.5 give a total of 2, an average of 1 and a maximum of 1.5. Reductions
    // of 50 and 0 give an average of 25, so a reduction of 0 counts as a sample too.
    relation.posts.record(0.5);
    relation.posts.record(1.5);
    relation.cache_hits = 3;
    relation.record_reduction(50);
    relation.record_reduction(0);
    // Not part of the printed lines: the 7 must leave the total at 2s and the maximum at 1.5s. The
    // reset below still has to clear it.
    relation.satisfiability_tests.record(7);
    EXPECT_EQ(printed(relation), "Transfer relation : \n"
                                 "  Number of abstract post computation : 2\n"
                                 "  Total time for abstract post computation : 2s\n"
                                 "  Average time for abstract post computation : 1s\n"
                                 "  Max time for abstract post computation : 1.5s\n"
                                 "  Number of cache hits : 3\n"
                                 "  Average predicate reduction : 25%\n"
                                 "  Max predicate reduction : 50%\n");
    relation.reset();
    EXPECT_EQ(relation.posts.solvings, 0u);
    EXPECT_EQ(relation.satisfiability_tests.solvings, 0u);
    EXPECT_EQ(relation.reductions, 0u);

    PredAbsStopOperatorStat stop;
    stop.coverage_checks.record(0.25);
    EXPECT_EQ(printed(stop), "Stop operator : \n"
                             "  Number of coverage checks : 1\n"
                             "  Total time for coverage checks : 0.25s\n"
                             "  Average time for coverage checks : 0.25s\n"
                             "  Max time for coverage checks : 0.25s\n");

    // The aggregate: an empty line between two records, none after the last.
    PredAbsAnalysisStat all;
    all.stop_operator = stop;
    // Fixes the order of the records as well: transfer relation, stop operator, state order,
    // precision. Each ends its last line itself, so one more newline makes the empty line between
    // two.
    EXPECT_EQ(printed(all), printed(PredAbsTransferRelationStat()) + "\n" + printed(stop) + "\n" +
                                printed(PredAbsStateOrderStat()) + "\n" +
                                printed(PredAbsPrecisionStat()));
    // The first 20 characters are the whole heading, so no empty line comes before the first
    // record.
    EXPECT_EQ(printed(all).substr(0, 20), "Transfer relation : ");
    all.reset();
    EXPECT_EQ(all.stop_operator.coverage_checks.solvings, 0u);
}

// The analysis's record is a copy of its parts' current statistics.
TEST_F(PredAbsAnalysisTest, AnalysisStatisticsCopyTheParts) {
    ExprPtr positive = add(*s, compare("x$c", ">", 0));
    add(*t, compare("y$c", "=", 1));
    StatePtr start = state_at(*s, positive);
    StatePtr next(relation().transfer(*start, *from_s[0]));
    StopOperator::abstract_states_t reached = {start.get()};
    // The state is compared with itself, which gives exactly one coverage check and one
    // subsumption.
    analysis->stop_operator()->should_stop(*start, reached);
    // Fetched after the transfer and the coverage check, so that the copy includes their counts.
    const auto& stat = dynamic_cast<const PredAbsAnalysisStat&>(*analysis->stat());
    EXPECT_EQ(stat.transfer_relation.posts.solvings, 1u);
    EXPECT_EQ(stat.stop_operator.coverage_checks.solvings, 1u);
    EXPECT_EQ(stat.state_order.subsumptions, 1u);
    // One predicate at s and one at t add up to 2.
    EXPECT_EQ(stat.precision.predicates, 2u);
    const std::string text = printed(stat);
    EXPECT_NE(text.find("  Number of abstract post computation : 1\n"), std::string::npos);
    // Three newlines in a row would be two empty lines, a sign of a doubled separator.
    EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
    // The last four characters are a value and its newline, so nothing follows the last record.
    EXPECT_EQ(text.substr(text.size() - 4), ": 1\n");
}

} // namespace
} // namespace tarnwick::testing
