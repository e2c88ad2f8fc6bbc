/*
 * Exercises predicate abstraction with kernel states at three points: the error condition, the
 * ordering and coverage of states, and single transfer steps. In the fixture tests, load turns
 * model text into automata, a transition builder and an analysis, and state_at puts components
 * directly at chosen places. The states are then passed by hand to the state order, the stop
 * operator, the transfer relation or the kernel, and the result is inspected. load has to run
 * before state_at, edge_from and transfer, since these read what it sets up.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "expression_api/expression_builder.h"
#include "src/analysis/pred_abs_domain.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/pred_abs_state.h"
#include "src/analysis/predicate.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_analysis.h"
#include "src/bip_kernel_new/bip_kernel_new.h"
#include "src/cfa/cfa_transformer.h"
#include "src/cfa/interference.h"
#include "src/symexec/transition_builder.h"
#include "tests/expression_api/api_env.h"
#include "tests/src/cfa/cfa_helpers.h"

namespace tarnwick {
namespace kernel_analysis_test {
namespace {

using Places = std::vector<std::pair<std::string, std::string>>;
using StatePtr = std::unique_ptr<ConcAbstractState>;

// A file that cannot be opened gives an empty string here, so the trouble shows only when the
// model is built.
std::string read_model(const std::string& name) {
    std::ifstream in(TARNWICK_TEST_DATA "/src/models/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "entry" is reserved for the entry node, which is taken without a name lookup. An unknown name
// records a failure but does not end the test, and null is returned.
const CFANode* place_of(const testing::BuiltModel& built, const std::string& component,
                        const std::string& name) {
    if (name == "entry") {
        return built.cfa(component).entry();
    }
    const CFANode* node = testing::node_named(built.cfa(component), name);
    EXPECT_NE(node, nullptr) << component << "." << name;
    return node;
}

// A component waiting behind a target place is at the target for the error condition.
TEST(KernelErrorCondition, WaitLocationsCountAsTheirPlace) {
    testing::BuiltModel built = testing::build_model(read_model("visibility.bip"));
    CFATransformer().transform_cfa(built.cfas);
    const ConcPredAbsWithKernelErrorCondition condition;
    struct Case {
        Places places;
        bool error;
    };
    // The rows show a conjunction over components: a1 and b1 must both be reached, with or without
    // the I_ prefix. I_a1 with b2 is no error although a is at its target, and neither is a2 with
    // b1.
    const Case cases[] = {
        {{{"a", "I_a1"}, {"b", "I_b1"}}, true},  {{{"a", "a1"}, {"b", "I_b1"}}, true},
        {{{"a", "I_a0"}, {"b", "I_b1"}}, false}, {{{"a", "I_a1"}, {"b", "b2"}}, false},
        {{{"a", "a2"}, {"b", "b1"}}, false},
    };
    for (const Case& c : cases) {
        ConcPredAbsStateWithKernel state;
        for (const auto& entry : c.places) {
            state.add_thread_state(*Symbol::symbol(entry.first),
                                   new PredAbsState(place_of(built, entry.first, entry.second)));
        }
        EXPECT_EQ(condition.is_error(state), c.error)
            << c.places[0].second << " " << c.places[1].second;
    }
    ConcPredAbsStateWithKernel nothing;
    // With no component to contradict the target the condition holds vacuously, so an empty state
    // counts as an error.
    EXPECT_TRUE(condition.is_error(nothing));
}

class KernelAnalysisTest : public ApiEnv {
protected:
    // Undoes load in reverse: the analysis was made from the builder, and the builder from the api
    // and the model's scope, so each goes before what it was made from. States local to a test
    // body are already destroyed by now.
    void TearDown() override {
        analysis.reset();
        builder.reset();
        built = testing::BuiltModel();
        ApiEnv::TearDown();
    }

    // Transforms the automata before the builder and the analysis are made, so both work on the
    // final nodes and edges. Each component then gets its own default precision under its name.
    void load(const std::string& text) {
        built = testing::build_model(text);
        CFATransformer().transform_cfa(built.cfas);
        builder = std::make_unique<TransitionBuilder>(*api, *built.scope);
        analysis = std::make_unique<ConcPredAbsWithKernelAnalysis>(*builder);
        for (const auto& cfa : built.cfas) {
            analysis->conc_precision().add_thread_precision(*Symbol::symbol(cfa->name()),
                                                            new PredAbsPrecision());
        }
    }

    const brannoc::ExpressionBuilder& eb() const {
        return brannoc::ExpressionBuilder::get_instance();
    }
    // Reuses the declaration if the api already knows the name, so two calls with one name yield
    // expressions over one variable; otherwise declares it as an integer.
    std::unique_ptr<brannoc::Expression> variable(const std::string& name) {
        std::unique_ptr<brannoc::Type> type(brannoc::Type::new_integer_type(*api));
        std::unique_ptr<brannoc::Declaration> d(api->declaration(name));
        if (d == nullptr) {
            d.reset(api->declare_variable(name, *type));
        }
        return std::unique_ptr<brannoc::Expression>(eb().expression_variable(*api, *d));
    }
    std::unique_ptr<brannoc::Expression> number(int value) {
        return std::unique_ptr<brannoc::Expression>(
            eb().expression_number(*api, std::to_string(value)));
    }
    void add_global(brannoc::Expression* predicate) {
        analysis->conc_precision().add_global_predicate(new Predicate(*api, predicate));
    }

    // Components at their places with true regions; global region true.
    ConcPredAbsStateWithKernel* state_at(const Places& places,
                                         const std::set<std::string>& runnable = {}) {
        auto* state = new ConcPredAbsStateWithKernel;
        auto* kernel_state = new BIPKernelStateNew;
        for (const auto& entry : places) {
            const Symbol& component = *Symbol::symbol(entry.first);
            state->add_thread_state(component,
                                    new PredAbsState(place_of(built, entry.first, entry.second),
                                                     eb().bdd_expression_true(*api)));
            // Status 1 marks a runnable thread and 0 a sleeping one. With the default empty set
            // every component is asleep; the caller owns the finished state.
            kernel_state->update_thread_state(
                component, new BIPThreadState(runnable.count(entry.first) != 0 ? 1 : 0));
        }
        state->set_kernel_state(kernel_state);
        state->set_global_state(new AbstractDataState(eb().bdd_expression_true(*api)));
        return state;
    }

    ConcPredAbsWithKernelTransferRelation& transfer() const {
        return analysis->kernel_transfer_relation();
    }
    bool is_bottom(const ConcAbstractState& state) const {
        StatePtr bottom(analysis->domain()->bottom());
        return analysis->domain()->state_order()->subseteq(state, *bottom);
    }
    static const ConcPredAbsStateWithKernel& with_kernel(const ConcAbstractState& state) {
        return dynamic_cast<const ConcPredAbsStateWithKernel&>(state);
    }
    static const CFANode* location(const ConcAbstractState& state, const std::string& component) {
        return state.thread_state(*Symbol::symbol(component))->node();
    }
    // The only outgoing edge of a component's place that is not internal, or the only edge.
    const CFAEdge& edge_from(const std::string& component, const std::string& place) {
        const CFANode* node = place_of(built, component, place);
        // Returning the first edge is only meaningful if there is exactly one, hence the check.
        // The reference points into built and lasts until TearDown or another load.
        EXPECT_EQ(node->out_degree(), 1u) << component << "." << place;
        return **node->out_edges().begin();
    }

    testing::BuiltModel built;
    std::unique_ptr<TransitionBuilder> builder;
    std::unique_ptr<ConcPredAbsWithKernelAnalysis> analysis;
};

// Two instances of a one-step atom, each on its own single-port connector. The two interactions
// thus share no component, which gives the sleep set test two distinct interactions to combine.
const char* const handshake_model = "package P\n"
                                    "  port type S_t()\n"
                                    "  atom type A()\n"
                                    "    export port S_t p()\n"
                                    "    place a0, a1\n"
                                    "    initial to a0\n"
                                    "    on p from a0 to a1\n"
                                    "  end\n"
                                    "  connector type Solo_t(S_t x)\n"
                                    "    define x\n"
                                    "  end\n"
                                    "  compound type Top()\n"
                                    "    component A a()\n"
                                    "    component A b()\n"
                                    "    connector Solo_t ap(a.p)\n"
                                    "    connector Solo_t bp(b.p)\n"
                                    "  end\n"
                                    "end\n"
                                    "BIPTARGET (a.a1)\n";

TEST_F(KernelAnalysisTest, TopAndBottomAreDecidedByClassAlone) {
    load(handshake_model);
    auto& order = *analysis->domain()->state_order();
    StatePtr top(analysis->domain()->top());
    StatePtr bottom(analysis->domain()->bottom());
    StatePtr x(state_at({{"a", "I_a0"}, {"b", "I_a0"}}));
    EXPECT_TRUE(order.subseteq(*bottom, *top));
    EXPECT_TRUE(order.subseteq(*bottom, *x));
    EXPECT_TRUE(order.subseteq(*x, *top));
    EXPECT_FALSE(order.subseteq(*top, *x));
    EXPECT_TRUE(order.subseteq(*top, *top));
    EXPECT_FALSE(order.subseteq(*x, *bottom));
    const auto& stat = dynamic_cast<const ConcPredAbsWithKernelDomain&>(*analysis->domain())
                           .kernel_state_order()
                           .stat();
    // One count for each of the six subseteq calls above. Each of them has top or bottom on at
    // least one side, so none may need the solver; another comparison above would change the first
    // number.
    EXPECT_EQ(stat.num_subsumptions, 6u);
    EXPECT_EQ(stat.num_solving, 0u);
    // A clone of the bottom state is a plain state.
    StatePtr clone(bottom->clone());
    EXPECT_FALSE(ConcPredAbsWithKernelDomain::is_bottom(*clone));
}

// A node explored only what its sleep set let through: while sleep sets filter, it covers
// another outright only when its sleep set is a subset of the other's (the engine weighs this;
// the state order leaves sleep sets aside).
TEST_F(KernelAnalysisTest, CoverageComparesSleepSetsWhileTheyFilter) {
    load(handshake_model);
    const BIPInteraction& ap = *built.interactions->interactions().at(0);
    const BIPInteraction& bp = *built.interactions->interactions().at(1);
    auto& order = *analysis->domain()->state_order();
    struct Case {
        std::vector<const BIPInteraction*> covered_sleep, covering_sleep;
        bool allowed;
    };
    // Each row gives the covered state's sleep set, then the covering one's, and cover needs the
    // second to lie within the first. {ap, bp} against {bp} passes, as bp is in both; {} against
    // {ap} fails, since the covering node skipped ap while the covered one would still explore it.
    const Case cases[] = {
        {{}, {}, true},        {{&ap}, {}, true}, {{}, {&ap}, false}, {{&ap, &bp}, {&bp}, true},
        {{&ap}, {&bp}, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ConcPredAbsStateWithKernel> a(state_at({{"a", "I_a0"}, {"b", "I_a0"}}));
        std::unique_ptr<ConcPredAbsStateWithKernel> b(state_at({{"a", "I_a0"}, {"b", "I_a0"}}));
        for (const BIPInteraction* i : c.covered_sleep) {
            a->kernel_state()->insert_sleep_set(i);
        }
        for (const BIPInteraction* i : c.covering_sleep) {
            b->kernel_state()->insert_sleep_set(i);
        }
        // Has to come before the two inserts below, as the cover check goes by this saved set. The
        // live set ends up as {ap, bp} in every row, and judged by that even the first row, {}
        // against {}, would be refused.
        b->kernel_state()->save_expansion_sleep_set();
        // What the kernel adds while expanding does not count.
        b->kernel_state()->insert_sleep_set(&ap);
        b->kernel_state()->insert_sleep_set(&bp);
        EXPECT_EQ(BIPKernelNew::sleep_set_allows_cover(*b->kernel_state(), *a->kernel_state()),
                  c.allowed)
            << c.covered_sleep.size() << " " << c.covering_sleep.size();
        // Holds even in the two rows refused above, because places, thread status and regions are
        // equal.
        EXPECT_TRUE(order.subseteq(*a, *b));
    }
}

TEST_F(KernelAnalysisTest, KernelStatesAndLocationsMustAgree) {
    load(handshake_model);
    auto& stop = *analysis->stop_operator();
    StatePtr a(state_at({{"a", "I_a0"}, {"b", "I_a0"}}));
    std::unique_ptr<ConcPredAbsStateWithKernel> transferred(
        state_at({{"a", "I_a0"}, {"b", "I_a0"}}));
    // transferred differs from a in this kernel flag alone, and moved in one location alone, so
    // each refusal below has a single cause.
    transferred->kernel_state()->set_data_transfer_done(true);
    StatePtr moved(state_at({{"a", "a1"}, {"b", "I_a0"}}));
    EXPECT_TRUE(stop.should_stop(*a, *a));
    EXPECT_FALSE(stop.should_stop(*a, *transferred));
    EXPECT_FALSE(stop.should_stop(*a, *moved));
    EXPECT_FALSE(stop.should_stop(*a, ConcStopOperator::abstract_states_t{}));
    EXPECT_TRUE(stop.should_stop(*a, ConcStopOperator::abstract_states_t{moved.get(), a.get()}));
    const auto& stat = dynamic_cast<const ConcPredAbsWithKernelStopOperator&>(stop).stat();
    // Five calls were made, one of them without candidates; the lower bound leaves open whether
    // that one counts as a check.
    EXPECT_GE(stat.num_checks, 4u);
    std::ostringstream printed;
    analysis->stat()->print(printed);
    EXPECT_NE(printed.str().find("Stop operator : \n  Number of coverage checks : "),
              std::string::npos);
    EXPECT_NE(printed.str().find("Component state order : \n"), std::string::npos);
}

// Component b steps from a0 to the wait location I_a0 while an interaction is running and a is
// still awake. Only the location and the thread status change, so no abstraction may be computed.
TEST_F(KernelAnalysisTest, WaitStepPutsTheThreadToSleepWithoutAbstraction) {
    load(handshake_model);
    std::unique_ptr<ConcPredAbsStateWithKernel> state(
        state_at({{"a", "a1"}, {"b", "a0"}}, {"a", "b"}));
    state->kernel_state()->set_running_interaction(built.interactions->interactions().at(0).get());
    StatePtr after(transfer().transfer(*state, edge_from("b", "a0"), true));
    EXPECT_EQ(location(*after, "b")->name(), "I_a0");
    // b gets a new thread state, while a's is carried over under its old id.
    EXPECT_NE(after->thread_state(*Symbol::symbol("b"))->id(),
              state->thread_state(*Symbol::symbol("b"))->id());
    EXPECT_EQ(after->thread_state(*Symbol::symbol("a"))->id(),
              state->thread_state(*Symbol::symbol("a"))->id());
    const BIPKernelStateNew& kernel = *with_kernel(*after).kernel_state();
    EXPECT_EQ(kernel.get_thread_state(*Symbol::symbol("b"))->status, 0);
    EXPECT_NE(kernel.running_interaction(), nullptr);
    EXPECT_EQ(transfer().stat().num_posts, 0u);

    // The last runnable thread ends the interaction.
    StatePtr last(transfer().transfer(*after, edge_from("a", "I_a0"), true));
    EXPECT_EQ(with_kernel(*last).kernel_state()->running_interaction(), nullptr);
}

// After the data transfer, a receiver takes its edge with the update alone: its guard was
// checked over the values before the transfer and fails over those after it.
TEST_F(KernelAnalysisTest, AfterTheTransferAComponentAppliesItsUpdateAlone) {
    load(read_model("transfer_guard.bip"));
    BIPKernelNew kernel(built.interactions.get(), nullptr, false, false);
    const CFAEdge& receive = edge_from("rcv", "I_wait");
    const CFAEdge& send = edge_from("snd", "I_full");
    const CFAEdge& message =
        **built.interactions->interactions().at(0)->cfa()->entry()->out_edges().begin();
    std::unique_ptr<Transition> declares(builder->build_transition(message));
    std::unique_ptr<Transition> guard(builder->build_transition(receive));
    // y < 5 (the receiver's guard), x > 4, x > y.
    add_global(guard->guard()->clone());
    // Over integers, x > 4 excludes y < 5 as soon as y equals x, so these predicates can tell that
    // the guard fails on the transferred value.
    add_global(eb().expression_gt(*api, *variable("x_global_snd"), *number(4)));
    add_global(eb().expression_gt(*api, *variable("x_global_snd"), *variable("y_global_rcv")));

    // From the entries through the initialisations and wait steps to the scheduling point.
    StatePtr state(state_at({{"snd", "entry"}, {"rcv", "entry"}}, {"snd", "rcv"}));
    // Each component leaves its entry before it takes its wait step, and both are asleep before
    // the kernel runs. reset deletes the old state only after the transfer has read it and
    // returned the new one.
    for (const auto& step : std::vector<std::pair<std::string, std::string>>{
             {"snd", "entry"}, {"rcv", "entry"}, {"snd", "full"}, {"rcv", "wait"}}) {
        state.reset(transfer().transfer(*state, edge_from(step.first, step.second), true));
        ASSERT_FALSE(is_bottom(*state)) << step.first << " " << step.second;
    }
    std::unique_ptr<BIPKernelNew::states_t> started(kernel.run(with_kernel(*state)));
    // Must hold before front() is called; the single successor is then taken over by running.
    ASSERT_EQ(started->size(), 1u);
    StatePtr running(started->front());

    // The edges the participants are to take. The transfer records the receiver's as chosen but
    // does not move it yet, so rcv is still at I_wait afterwards.
    BIPKernelNew::edge_list_t edges{&send, &receive};
    StatePtr passed(transfer().transfer(*running, message, edges));
    ASSERT_FALSE(is_bottom(*passed));
    const BIPKernelStateNew& after_transfer = *with_kernel(*passed).kernel_state();
    EXPECT_TRUE(after_transfer.data_transfer_done());
    EXPECT_EQ(after_transfer.chosen_edge(*Symbol::symbol("rcv")), &receive);
    EXPECT_EQ(location(*passed, "rcv")->name(), "I_wait");

    StatePtr received(transfer().transfer(*passed, receive, true));
    ASSERT_FALSE(is_bottom(*received));
    EXPECT_EQ(location(*received, "rcv")->name(), "got");
    EXPECT_EQ(with_kernel(*received).kernel_state()->chosen_edge(*Symbol::symbol("rcv")), nullptr);

    // Read after the transfer, the guard fails.
    std::unique_ptr<ConcPredAbsStateWithKernel> reread(
        dynamic_cast<ConcPredAbsStateWithKernel*>(passed->clone()));
    // This flag is the only thing changed from the step that reached got. Without it the same edge
    // has its guard evaluated again, now over values that include the transfer, and the result is
    // bottom.
    reread->kernel_state()->set_data_transfer_done(false);
    StatePtr blocked(transfer().transfer(*reread, receive, true));
    EXPECT_TRUE(is_bottom(*blocked));
}

} // namespace
} // namespace kernel_analysis_test
} // namespace tarnwick
