#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/art_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_kernel_new/bip_kernel_new.h"
#include "src/cfa/cfa_transformer.h"
#include "src/cfa/interference.h"
#include "tests/src/bip_conc_analysis/growth_models.h"
#include "tests/src/cfa/cfa_helpers.h"

namespace tarnwick {
namespace kernel_test {
namespace {

using testing::BuiltModel;
using Places = std::vector<std::pair<std::string, std::string>>;

std::string read_model(const std::string& name) {
    std::ifstream in(TARNWICK_TEST_DATA "/src/models/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Atoms A (port p), B (port q) and C (ports q and r), each stepping from its first place; D holds
// the target unless the model names another.
std::string model(const std::string& a_body, const std::string& connectors,
                  const std::string& target = "d.d0") {
    return "package P\n"
           "  port type S_t()\n"
           "  atom type A()\n"
           "    data int x\n"
           "    export port S_t p()\n"
           "    place a0, a1, a2\n"
           "    initial to a0\n" +
           a_body +
           "  end\n"
           "  atom type B()\n"
           "    export port S_t q()\n"
           "    place b0, b1\n"
           "    initial to b0\n"
           "    on q from b0 to b1\n"
           "  end\n"
           "  atom type C()\n"
           "    export port S_t r()\n"
           "    export port S_t s()\n"
           "    place c0, c1\n"
           "    initial to c0\n"
           "    on r from c0 to c1\n"
           "    on s from c0 to c1\n"
           "  end\n"
           "  atom type D()\n"
           "    export port S_t t()\n"
           "    place d0, d1\n"
           "    initial to d0\n"
           "    on t from d1 to d0\n"
           "  end\n"
           "  connector type Solo_t(S_t x)\n"
           "    define x\n"
           "  end\n"
           "  connector type Pair_t(S_t x, S_t y)\n"
           "    define x y\n"
           "  end\n"
           "  compound type Top()\n"
           "    component A a()\n"
           "    component B b()\n"
           "    component C c()\n"
           "    component D d()\n" +
           connectors +
           "  end\n"
           "end\n"
           "BIPTARGET (" +
           target + ")\n";
}

const std::string plain_a = "    on p from a0 to a1\n";

class KernelTest : public ::testing::Test {
protected:
    // Trees of an earlier model go first: their states point into its automata.
    void load(const std::string& text) {
        art.reset();
        built = testing::build_model(text);
        CFATransformer().transform_cfa(built.cfas);
        BIPInterferenceBuilder builder(*built.interactions);
        builder.build_interferences();
        interference = builder.take_relation();
    }

    std::unique_ptr<BIPKernelNew> kernel(bool por, bool sleep) {
        return std::make_unique<BIPKernelNew>(built.interactions.get(), interference.get(), por,
                                              sleep);
    }

    const BIPInteraction& interaction(const std::string& name) const {
        for (const auto& i : built.interactions->interactions()) {
            if (i->name() == name) {
                return *i;
            }
        }
        ADD_FAILURE() << "no interaction " << name;
        return *built.interactions->interactions().front();
    }

    const CFANode* place(const std::string& component, const std::string& name) const {
        const CFANode* node = testing::node_named(built.cfa(component), name);
        EXPECT_NE(node, nullptr) << component << "." << name;
        return node;
    }

    // Every component at its place, asleep (a scheduling point); the runnable ones awake.
    ConcPredAbsStateWithKernel* state_at(const Places& places,
                                         const std::set<std::string>& runnable = {}) const {
        auto* state = new ConcPredAbsStateWithKernel;
        auto* kernel_state = new BIPKernelStateNew;
        for (const auto& entry : places) {
            const Symbol& component = *Symbol::symbol(entry.first);
            state->add_thread_state(component, new PredAbsState(place(entry.first, entry.second)));
            kernel_state->update_thread_state(
                component, new BIPThreadState(runnable.count(entry.first) != 0 ? 1 : 0));
        }
        state->set_kernel_state(kernel_state);
        return state;
    }

    ARTWithKernel::ARTNode& root_at(const Places& places) {
        art = std::make_unique<ARTWithKernel>();
        art->set_root(art->create_node(state_at(places)));
        return *art->root();
    }

    ARTWithKernel::ARTNode& child_at(ARTWithKernel::ARTNode& parent, const Places& places,
                                     const BIPInteraction* label_interaction = nullptr) {
        auto* label = new Label;
        label->interaction = label_interaction;
        return *parent.add_child(label, state_at(places));
    }

    static const BIPKernelStateNew& kernel_of(const ConcAbstractState& state) {
        return *dynamic_cast<const ConcPredAbsStateWithKernel&>(state).kernel_state();
    }

    static const BIPKernelStateNew& kernel_of(const ARTWithKernel::ARTNode& node) {
        return kernel_of(*node.state());
    }

    // The names of the running interactions of the successors, in order; frees them.
    static std::vector<std::string> started(BIPKernelNew::states_t* successors) {
        std::vector<std::string> names;
        for (ConcPredAbsStateWithKernel* state : *successors) {
            names.push_back(state->kernel_state()->running_interaction()->name());
            delete state;
        }
        delete successors;
        return names;
    }

    using Names = std::vector<std::string>;

    BuiltModel built;
    std::unique_ptr<BIPInterferenceRelation> interference;
    std::unique_ptr<ARTWithKernel> art;
};

const Places all_waiting = {{"a", "I_a0"}, {"b", "I_b0"}, {"c", "I_c0"}, {"d", "d0"}};

TEST_F(KernelTest, SuccessorsStartEachEnabledInteractionWithItsThreadsRunnable) {
    load(model(plain_a, "    connector Solo_t ap(a.p)\n"
                        "    connector Pair_t bc(b.q, c.r)\n"
                        "    connector Solo_t dt(d.t)\n"));
    auto k = kernel(false, false);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    BIPKernelNew::states_t* successors = k->run(root);
    ASSERT_EQ(successors->size(), 2u);
    const BIPKernelStateNew& second = *successors->at(1)->kernel_state();
    EXPECT_EQ(second.running_interaction(), &interaction("bc"));
    EXPECT_FALSE(second.data_transfer_done());
    EXPECT_EQ(second.get_thread_state(*Symbol::symbol("a"))->status, 0);
    EXPECT_EQ(second.get_thread_state(*Symbol::symbol("b"))->status, 1);
    EXPECT_EQ(second.get_thread_state(*Symbol::symbol("c"))->status, 1);
    EXPECT_EQ(started(successors), (Names{"ap", "bc"}));
    EXPECT_TRUE(root.fully_expanded());
    EXPECT_EQ(k->stat().attempts, 0u);

    // A bare state: the same list, no statistics.
    std::unique_ptr<ConcPredAbsStateWithKernel> bare(state_at(all_waiting));
    EXPECT_EQ(started(k->run(*bare)), (Names{"ap", "bc"}));
}

TEST_F(KernelTest, OneEnabledInteractionIsNoAttemptUntilTheCacheAnswers) {
    load(model(plain_a, "    connector Solo_t ap(a.p)\n"));
    auto k = kernel(true, false);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    EXPECT_EQ(started(k->run(root)), (Names{"ap"}));
    EXPECT_EQ(k->stat().attempts, 0u);
    ARTWithKernel::ARTNode& again = child_at(root, all_waiting);
    EXPECT_EQ(started(k->run(again)), (Names{"ap"}));
    EXPECT_EQ(k->stat().attempts, 1u);
    EXPECT_EQ(k->stat().reductions, 0u);
}

TEST_F(KernelTest, PersistentSetsStartOneOfTwoIndependentInteractions) {
    load(model(plain_a, "    connector Solo_t ap(a.p)\n"
                        "    connector Solo_t bq(b.q)\n"));
    auto k = kernel(true, false);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    EXPECT_EQ(started(k->run(root)), (Names{"ap"}));
    EXPECT_EQ(k->stat().attempts, 1u);
    EXPECT_EQ(k->stat().reductions, 1u);
    EXPECT_FALSE(root.fully_expanded());

    // The cycle proviso's full expansion adds what the reduction left out.
    child_at(root, {{"a", "a1"}, {"b", "I_b0"}, {"c", "I_c0"}, {"d", "d0"}}, &interaction("ap"));
    EXPECT_EQ(started(k->run_fully(root)), (Names{"bq"}));
    EXPECT_TRUE(root.fully_expanded());
    EXPECT_EQ(k->stat().reductions, 0u);
    EXPECT_EQ(started(k->run_fully(root)), (Names{"bq"}));
    EXPECT_EQ(k->stat().reductions, 0u);
}

TEST_F(KernelTest, InterferingInteractionsStayTogether) {
    load(model(plain_a, "    connector Pair_t bc(b.q, c.r)\n"
                        "    connector Solo_t cs(c.s)\n"
                        "    connector Solo_t ap(a.p)\n"));
    auto k = kernel(true, false);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    std::unique_ptr<ReducedSets::Location> at =
        k->reduced_sets().compute(root.state()->conc_location());
    ASSERT_EQ(at->candidates().size(), 2u);
    EXPECT_EQ(at->candidates()[1], (ReducedSets::members_t{0, 1})) << "bc and cs";
    // The smallest set wins.
    EXPECT_EQ(started(k->run(root)), (Names{"ap"}));
    EXPECT_EQ(k->stat().reductions, 1u);
}

// A component short of its target must move on every path to it, first by a step of its target
// closure: that closure is started alone, needs no rule and leaves the node fully expanded.
// Both components of visibility.bip walk on their own and the target needs both after their
// first step: a's closure goes first; once a is at its target, b's would.
TEST_F(KernelTest, TheTargetClosureOfAComponentShortOfItsTargetIsStartedAlone) {
    load(read_model("visibility.bip"));
    auto k = kernel(true, false);
    ARTWithKernel::ARTNode& visibility = root_at({{"a", "I_a0"}, {"b", "I_b0"}});
    EXPECT_EQ(started(k->run(visibility)), (Names{"cp"}));
    EXPECT_EQ(k->stat().reductions, 1u);
    EXPECT_TRUE(visibility.fully_expanded());
    EXPECT_EQ(started(k->run(root_at({{"a", "I_a1"}, {"b", "I_b0"}}))), (Names{"cq"}));

    // With the target on a, ap's closure beats bq's invisible one of the same size.
    load(model(plain_a,
               "    connector Solo_t ap(a.p)\n"
               "    connector Solo_t bq(b.q)\n",
               "a.a1"));
    auto visible = kernel(true, false);
    EXPECT_EQ(started(visible->run(root_at(all_waiting))), (Names{"ap"}));

    // A smaller invisible candidate wins, under the rule; the cycle proviso then completes the
    // target closure (ap and ac), not every enabled interaction.
    load(model(plain_a,
               "    connector Solo_t ap(a.p)\n"
               "    connector Pair_t ac(a.p, c.s)\n"
               "    connector Solo_t bq(b.q)\n"
               "    connector Solo_t cr(c.r)\n",
               "a.a1"));
    auto smaller = kernel(true, false);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    EXPECT_EQ(started(smaller->run(root)), (Names{"bq"}));
    EXPECT_FALSE(root.fully_expanded());
    child_at(root, {{"a", "I_a0"}, {"b", "b1"}, {"c", "I_c0"}, {"d", "d0"}}, &interaction("bq"));
    EXPECT_EQ(started(smaller->complete(root)), (Names{"ap", "ac", "cr"}));
    EXPECT_TRUE(root.fully_expanded());
}

// An interaction that takes every component short of its target onto one starts first, as the
// interaction engine explores an error child first; the others keep their order.
TEST_F(KernelTest, InteractionsThatCompleteTheTargetStartFirst) {
    const std::string connectors = "    connector Solo_t bq(b.q)\n"
                                   "    connector Solo_t cr(c.r)\n"
                                   "    connector Solo_t ap(a.p)\n";
    load(model(plain_a, connectors, "a.a1"));
    auto k = kernel(false, false);
    EXPECT_EQ(started(k->run(root_at(all_waiting))), (Names{"ap", "bq", "cr"}));
    // With two target components, a step of one completes nothing until the other is there.
    load(model(plain_a, connectors, "a.a1, c.c1"));
    auto both = kernel(false, false);
    EXPECT_EQ(started(both->run(root_at(all_waiting))), (Names{"bq", "cr", "ap"}));
    EXPECT_EQ(started(both->run(root_at({{"a", "a1"}, {"b", "I_b0"}, {"c", "I_c0"}, {"d", "d0"}}))),
              (Names{"cr", "bq"}));
}

// The monitor's det needs every philosopher stuck: at a location where p0 and p2 are not, its
// target closure may go through p0's left fork, held by p3, which brings in p3's right step, or
// through p2's left fork, which only p1 waits for: the smaller closure is kept.
TEST_F(KernelTest, ADisabledTargetStepTakesTheMissingPortWhoseEnablersCloseSmallest) {
    load(testing::philosophers_with_monitor(4));
    auto k = kernel(true, false);
    std::unique_ptr<ConcPredAbsStateWithKernel> state(state_at({{"p0", "I_THINK"},
                                                                {"p1", "I_HAS1"},
                                                                {"p2", "I_THINK"},
                                                                {"p3", "I_HAS1"},
                                                                {"f0", "I_USED"},
                                                                {"f1", "I_USED"},
                                                                {"f2", "I_FREE"},
                                                                {"f3", "I_FREE"},
                                                                {"mon", "I_WATCH"}}));
    ReducedSets& sets = k->reduced_sets();
    ReducedSets::Location& at = sets.at(state->conc_location());
    const std::optional<ReducedSets::members_t> closure = sets.progress_set(at);
    ASSERT_TRUE(closure.has_value());
    Names members;
    for (const std::size_t i : *closure) {
        members.push_back(at.enabled()[i].interaction->name());
    }
    EXPECT_EQ(members, (Names{"tr1", "tl2"}));
}

// Enabled by ports alone, a guarded interaction may not complete: without an analysis to show
// that it can, its set is passed over for the next seed's.
TEST_F(KernelTest, EverySeedIsTriedForASetThatCanComplete) {
    load(model("    on p from a0 to a1 provided (x > 0)\n", "    connector Solo_t ap(a.p)\n"
                                                            "    connector Solo_t bq(b.q)\n"));
    auto k = kernel(true, false);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    EXPECT_EQ(started(k->run(root)), (Names{"bq"}));
    EXPECT_EQ(k->stat().attempts, 1u);
    EXPECT_EQ(k->stat().reductions, 1u);
    EXPECT_FALSE(root.fully_expanded());
}

TEST_F(KernelTest, SleepSetsAreInheritedByIndependentSiblingsAndFilterWhenOn) {
    load(model(plain_a, "    connector Solo_t ap(a.p)\n"
                        "    connector Solo_t bq(b.q)\n"
                        "    connector Pair_t bc(b.q, c.r)\n"));
    for (bool filter : {false, true}) {
        auto k = kernel(false, filter);
        ARTWithKernel::ARTNode& root = root_at(all_waiting);
        BIPKernelNew::states_t* successors = k->run(root);
        ASSERT_EQ(successors->size(), 3u);
        EXPECT_TRUE(successors->at(0)->kernel_state()->sleep_set().empty());
        // Sleep sets are kept only while they filter.
        EXPECT_EQ(successors->at(1)->kernel_state()->in_sleep_set(&interaction("ap")), filter);
        // bc interferes with bq, not with ap.
        EXPECT_EQ(successors->at(2)->kernel_state()->in_sleep_set(&interaction("ap")), filter);
        EXPECT_FALSE(successors->at(2)->kernel_state()->in_sleep_set(&interaction("bq")));
        EXPECT_EQ(started(successors), (Names{"ap", "bq", "bc"}));
        EXPECT_EQ(kernel_of(root).sleep_set().size(), filter ? 3u : 0u);
        EXPECT_EQ(kernel_of(root).expansion_sleep_set().size(), 0u);
        EXPECT_EQ(k->stat().attempts, filter ? 1u : 0u);

        // A node whose sleep set holds bc.
        ARTWithKernel::ARTNode& child = child_at(root, all_waiting);
        dynamic_cast<ConcPredAbsStateWithKernel&>(*child.state())
            .kernel_state()
            ->insert_sleep_set(&interaction("bc"));
        EXPECT_EQ(started(k->run(child)), filter ? (Names{"ap", "bq"}) : (Names{"ap", "bq", "bc"}));
        EXPECT_EQ(k->stat().reductions, filter ? 1u : 0u);
        // What sleeps was explored from a sibling: the cycle proviso has nothing to add.
        EXPECT_TRUE(child.fully_expanded());
        EXPECT_EQ(kernel_of(child).expansion_sleep_set().size(), 1u);
    }
}

// The expansion takes ap, bq, bc in that order. It leaves out only the sleeping interactions that
// come after every awake one: a sleeping interaction before an awake one is started, so that the
// awake ones' subtrees are explored as without sleep sets.
TEST_F(KernelTest, OnlySleepingInteractionsAfterEveryAwakeOneAreLeftOut) {
    load(model(plain_a, "    connector Solo_t ap(a.p)\n"
                        "    connector Solo_t bq(b.q)\n"
                        "    connector Pair_t bc(b.q, c.r)\n"));
    struct Case {
        std::vector<std::string> sleeping;
        Names started;
        Names held;
    };
    const std::vector<Case> cases = {
        {{}, {"ap", "bq", "bc"}, {}},         {{"ap"}, {"ap", "bq", "bc"}, {}},
        {{"bq"}, {"ap", "bq", "bc"}, {}},     {{"bc"}, {"ap", "bq"}, {"bc"}},
        {{"ap", "bc"}, {"ap", "bq"}, {"bc"}}, {{"bq", "bc"}, {"ap"}, {"bc", "bq"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sleeping " << c.sleeping.size() << ", first "
                                          << (c.sleeping.empty() ? "" : c.sleeping.front()));
        auto k = kernel(false, true);
        ARTWithKernel::ARTNode& root = root_at(all_waiting);
        ARTWithKernel::ARTNode& node = child_at(root, all_waiting);
        auto& kernel_state =
            *dynamic_cast<ConcPredAbsStateWithKernel&>(*node.state()).kernel_state();
        for (const std::string& name : c.sleeping) {
            kernel_state.insert_sleep_set(&interaction(name));
        }
        EXPECT_EQ(started(k->run(node)), c.started);
        Names held;
        for (const BIPInteraction* interaction : kernel_of(node).expansion_sleep_set()) {
            held.push_back(interaction->name());
        }
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(k->stat().reductions, c.held.empty() ? 0u : 1u);
    }
}

// A component waiting at the source of an internal transition takes it alone, as a step the
// kernel offers; a thread started on a port takes only that port's edges.
TEST_F(KernelTest, InternalTransitionsAreStepsOfTheirComponentAlone) {
    load(model("    internal from a0 to a1\n"
               "    on p from a0 to a2\n"
               "    on p from a1 to a2\n",
               "    connector Solo_t ap(a.p)\n"));
    auto k = kernel(false, false);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    BIPKernelNew::states_t* successors = k->run(root);
    ASSERT_EQ(successors->size(), 2u);
    const ConcPredAbsStateWithKernel& by_port = *successors->at(0);
    const ConcPredAbsStateWithKernel& alone = *successors->at(1);
    const BIPInteraction* internal = alone.kernel_state()->running_interaction();
    ASSERT_NE(internal, nullptr);
    const CFAEdge* edge = k->internal_edge(*internal);
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->internal());
    EXPECT_EQ(edge->to().name(), "a1");
    EXPECT_EQ(k->internal_edge(interaction("ap")), nullptr);
    EXPECT_EQ(k->internal_interaction(*edge), internal);
    EXPECT_EQ(alone.kernel_state()->get_thread_state(*Symbol::symbol("a"))->status, 1);
    EXPECT_EQ(alone.kernel_state()->get_thread_state(*Symbol::symbol("b"))->status, 0);

    BIPKernelNew::edge_list_t steps;
    k->thread_step_edges(alone, *Symbol::symbol("a"), steps);
    EXPECT_EQ(steps, BIPKernelNew::edge_list_t{edge});
    steps.clear();
    k->thread_step_edges(by_port, *Symbol::symbol("a"), steps);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_FALSE(steps[0]->internal());
    EXPECT_EQ(steps[0]->to().name(), "a2");
    started(successors);

    // With the internal transition alone enabled, it still runs.
    load(model("    internal from a0 to a1\n"
               "    on p from a1 to a2\n",
               "    connector Pair_t ab(a.p, b.q)\n"));
    auto only = kernel(false, false);
    std::unique_ptr<ConcPredAbsStateWithKernel> waiting(state_at(all_waiting));
    BIPKernelNew::states_t* one = only->run(*waiting);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_NE(only->internal_edge(*one->front()->kernel_state()->running_interaction()), nullptr);
    started(one);
}

TEST_F(KernelTest, ThreadStepEdgesOutsideInteractions) {
    load(model(plain_a, "    connector Solo_t ap(a.p)\n"));
    auto k = kernel(false, false);
    // At the entry: the initialisation.
    std::unique_ptr<ConcPredAbsStateWithKernel> initial(new ConcPredAbsStateWithKernel);
    auto* kernel_state = new BIPKernelStateNew;
    initial->add_thread_state(*Symbol::symbol("a"), new PredAbsState(built.cfa("a").entry()));
    kernel_state->update_thread_state(*Symbol::symbol("a"), new BIPThreadState(1));
    initial->set_kernel_state(kernel_state);
    BIPKernelNew::edge_list_t steps;
    k->thread_step_edges(*initial, *Symbol::symbol("a"), steps);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0]->internal());
    EXPECT_EQ(steps[0]->to().name(), "a0");
    // In front of a wait location: the wait step.
    std::unique_ptr<ConcPredAbsStateWithKernel> at_a0(state_at({{"a", "a0"}}, {"a"}));
    steps.clear();
    k->thread_step_edges(*at_a0, *Symbol::symbol("a"), steps);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0]->wait());
}

// Two transitions on the started port from one place are alternatives; after the data
// transfer a thread takes the edge whose guard the transfer checked.
TEST_F(KernelTest, EdgesOnTheStartedPortAreAlternatives) {
    load(read_model("alternatives.bip"));
    auto k = kernel(false, false);
    std::unique_ptr<ConcPredAbsStateWithKernel> waiting(state_at({{"l", "I_a0"}, {"r", "I_b0"}}));
    BIPKernelNew::states_t* successors = k->run(*waiting);
    ASSERT_EQ(successors->size(), 1u);
    ConcPredAbsStateWithKernel& running = *successors->front();
    BIPKernelNew::edge_list_t steps;
    k->thread_step_edges(running, *Symbol::symbol("l"), steps);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NE(steps[0], steps[1]);

    std::vector<BIPKernelNew::edge_list_t> lists;
    k->interaction_edge_lists(running, interaction("both"), lists);
    ASSERT_EQ(lists.size(), 4u);
    std::set<std::pair<std::string, std::string>> targets;
    for (const auto& list : lists) {
        ASSERT_GE(list.size(), 2u);
        const CFAEdge* left = list[list.size() - 2];
        const CFAEdge* right = list.back();
        targets.insert({left->to().name(), right->to().name()});
    }
    EXPECT_EQ(targets.size(), 4u);

    running.kernel_state()->set_chosen_edge(*Symbol::symbol("l"), steps[1]);
    const CFAEdge* chosen = steps[1];
    steps.clear();
    k->thread_step_edges(running, *Symbol::symbol("l"), steps);
    EXPECT_EQ(steps, BIPKernelNew::edge_list_t{chosen});
    started(successors);
}

// An internal transition that leads a component to a place offering a port that a disabled
// interaction of the closure misses enables it, so the closure holds it; it seeds a set of its
// own, and the smallest set is started.
TEST_F(KernelTest, InternalTransitionsEnableAndInterfereInTheClosure) {
    load(model("    internal from a0 to a1\n"
               "    on p from a1 to a2\n",
               "    connector Solo_t bq(b.q)\n"
               "    connector Pair_t ab(a.p, b.q)\n"
               "    connector Solo_t cr(c.r)\n"));
    auto k = kernel(true, false);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    std::unique_ptr<ReducedSets::Location> at =
        k->reduced_sets().compute(root.state()->conc_location());
    std::vector<std::vector<std::string>> candidates;
    for (const ReducedSets::members_t& members : at->candidates()) {
        candidates.emplace_back();
        for (const std::size_t index : members) {
            const ReductionStep& step = at->enabled()[index];
            candidates.back().push_back(step.interaction != nullptr
                                            ? step.interaction->name()
                                            : k->internal_interaction(*step.internal_edge)->name());
        }
    }
    EXPECT_EQ(candidates, (std::vector<std::vector<std::string>>{
                              {"cr"}, {"a.internal(a0 -> a1)"}, {"bq", "a.internal(a0 -> a1)"}}));
    EXPECT_EQ(started(k->run(root)), (Names{"cr"}));
    EXPECT_EQ(k->stat().reductions, 1u);
}

// A scheduling point expanded while bq and cr slept covers a node whose sleep set does not hold
// bq only after starting bq: the new successor sleeps on what the meet of the two sleep sets and
// the successors woken before it hold and does not interfere with bq.
TEST_F(KernelTest, WakeUpStartsWhatTheSleepSetHeldBack) {
    load(model(plain_a, "    connector Solo_t ap(a.p)\n"
                        "    connector Solo_t bq(b.q)\n"
                        "    connector Solo_t cr(c.r)\n"));
    auto k = kernel(false, true);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    auto& kernel_state = *dynamic_cast<ConcPredAbsStateWithKernel&>(*root.state()).kernel_state();
    kernel_state.insert_sleep_set(&interaction("bq"));
    kernel_state.insert_sleep_set(&interaction("cr"));
    EXPECT_EQ(started(k->run(root)), (Names{"ap"}));
    for (const auto& name : {"bq", "cr"}) {
        EXPECT_TRUE(kernel_of(root).expansion_sleep_set().contains(&interaction(name)));
    }
    BIPKernelStateNew::sleep_set_t covered;
    covered.insert(&interaction("cr"));
    BIPKernelNew::states_t* woken = k->wake_up(root, covered);
    ASSERT_EQ(woken->size(), 1u);
    const BIPKernelStateNew& started_bq = *woken->front()->kernel_state();
    EXPECT_EQ(started_bq.running_interaction(), &interaction("bq"));
    EXPECT_EQ(started_bq.sleep_set().size(), 1u);
    EXPECT_TRUE(started_bq.in_sleep_set(&interaction("cr")));
    EXPECT_EQ(started(woken), (Names{"bq"}));
    EXPECT_EQ(kernel_of(root).expansion_sleep_set().size(), 1u);
    // Nothing more is held back for that sleep set.
    EXPECT_TRUE(started(k->wake_up(root, covered)).empty());
}

// With persistent sets the root starts {ap} alone. A sleep set holding ap would leave the root
// without successors: ap is started anyway. A covered node that sleeps on nothing is owed only
// what the root's expansions chose (ap, which labels a child already; not bq); after the cycle
// proviso's full expansion, bq is part of the choice.
TEST_F(KernelTest, AReducedSetWhollyAsleepIsStartedAndWakeUpOwesOnlyTheChoice) {
    load(model(plain_a, "    connector Solo_t ap(a.p)\n"
                        "    connector Solo_t bq(b.q)\n"));
    auto k = kernel(true, true);
    ARTWithKernel::ARTNode& root = root_at(all_waiting);
    auto& kernel_state = *dynamic_cast<ConcPredAbsStateWithKernel&>(*root.state()).kernel_state();
    kernel_state.insert_sleep_set(&interaction("ap"));
    kernel_state.insert_sleep_set(&interaction("bq"));
    EXPECT_EQ(started(k->run(root)), (Names{"ap"}));
    EXPECT_TRUE(kernel_of(root).in_expansion_steps(&interaction("ap")));
    EXPECT_FALSE(kernel_of(root).in_expansion_steps(&interaction("bq")));
    child_at(root, {{"a", "a1"}, {"b", "I_b0"}, {"c", "I_c0"}, {"d", "d0"}}, &interaction("ap"));
    const BIPKernelStateNew::sleep_set_t nothing;
    EXPECT_TRUE(started(k->wake_up(root, nothing)).empty());
    EXPECT_EQ(started(k->run_fully(root)), (Names{"bq"}));
    EXPECT_TRUE(kernel_of(root).in_expansion_steps(&interaction("bq")));
}

// The cycle proviso completes a scheduling point expanded while bq, ab and cs slept (in one case
// narrowed by a covered node that sleeps on bq and cs alone, which woke ab; in another with a
// child under bq already). While sleep sets filter, each new successor sleeps on the members of
// the node's expansion sleep set that do not interfere with its interaction, never on the
// node's other successors; without the filter it sleeps on nothing.
TEST_F(KernelTest, CompletionSuccessorsSleepOnTheExpansionSleepSet) {
    using Sleeping = std::map<std::string, std::set<std::string>>;
    struct Case {
        bool sleep;
        std::vector<std::string> covered;
        Names children;
        Sleeping completed;
    };
    const std::vector<Case> cases = {
        {true, {}, {"ap", "cr"}, {{"bq", {"cs"}}, {"ab", {"cs"}}, {"cs", {"bq", "ab"}}}},
        {false, {}, {"ap", "cr"}, {{"bq", {}}, {"ab", {}}, {"cs", {}}}},
        {true, {"bq", "cs"}, {"ap", "cr", "ab"}, {{"bq", {"cs"}}, {"cs", {"bq"}}}},
        {true, {}, {"ap", "cr", "bq"}, {{"ab", {"cs"}}, {"cs", {"ab"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "sleep " << c.sleep << ", covered " << c.covered.size());
        // The sleeping interactions come last: the expansion holds all three back.
        load(model(plain_a, "    connector Solo_t ap(a.p)\n"
                            "    connector Solo_t cr(c.r)\n"
                            "    connector Solo_t bq(b.q)\n"
                            "    connector Pair_t ab(a.p, b.q)\n"
                            "    connector Solo_t cs(c.s)\n"));
        auto k = kernel(false, c.sleep);
        ARTWithKernel::ARTNode& root = root_at(all_waiting);
        auto& kernel_state =
            *dynamic_cast<ConcPredAbsStateWithKernel&>(*root.state()).kernel_state();
        for (const auto& name : {"bq", "ab", "cs"}) {
            kernel_state.insert_sleep_set(&interaction(name));
        }
        started(k->run(root));
        if (!c.covered.empty()) {
            BIPKernelStateNew::sleep_set_t covered;
            for (const std::string& name : c.covered) {
                covered.insert(&interaction(name));
            }
            EXPECT_EQ(started(k->wake_up(root, covered)), (Names{"ab"}));
        }
        for (const std::string& name : c.children) {
            child_at(root, all_waiting, &interaction(name));
        }
        Sleeping completed;
        BIPKernelNew::states_t* successors = k->complete(root);
        for (const ConcPredAbsStateWithKernel* successor : *successors) {
            std::set<std::string>& names =
                completed[successor->kernel_state()->running_interaction()->name()];
            for (const BIPInteraction* sleeping : successor->kernel_state()->sleep_set()) {
                names.insert(sleeping->name());
            }
        }
        started(successors);
        EXPECT_EQ(completed, c.completed);
        EXPECT_TRUE(root.fully_expanded());
    }
}

TEST(BIPKernelStat, PrintsThePercentageOfSuccessfulReductions) {
    BIPKernelStat stat;
    std::ostringstream none;
    stat.print(none);
    EXPECT_EQ(none.str(), "  PO-reduction : \n    Number of reduction attempts : 0\n"
                          "    Number of successful reductions : 0\n"
                          "    Average percentage of reductions : 0%\n");
    stat.attempts = 4;
    stat.reductions = 1;
    std::ostringstream some;
    stat.print(some);
    EXPECT_NE(some.str().find("    Average percentage of reductions : 25%\n"), std::string::npos);
    stat.reset();
    EXPECT_EQ(stat.attempts, 0u);
}

} // namespace
} // namespace kernel_test
} // namespace tarnwick
