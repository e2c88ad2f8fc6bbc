/*
 * Runs the kernel-aware lazy abstraction engine against scripted collaborators, so that a test
 * decides which successors exist, what a counterexample turns out to be and whether refinement
 * succeeds. The fakes keep a reference to one shared Script and read it at call time, so a test
 * can replace a callback after the engine has been built and before it runs. A full run goes from
 * the root state through the scheduler and the transfer relation to the error check, and from an
 * error leaf to the counterexample builder and perhaps the refiner. Other tests call the tree
 * repairs or the work list functions directly on small hand-made trees.
 */
#include "src/bip_conc_analysis/lazy_abs_with_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/analysis/abstract_state.h"
#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"
#include "src/bip_kernel_new/bip_kernel_new.h"
#include "src/bip_type_system/scope.h"
#include "src/cfa/cfa.h"
#include "src/cfa/interaction.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/util.h"
#include "tests/expression_api/api_env.h"

namespace tarnwick {
namespace {

using ARTNode = ARTWithKernel::ARTNode;
using State = ConcPredAbsStateWithKernel;

// The engine's collaborators, each scripted by the test. A state without thread states is the
// bottom state; coverage is equal location and kernel state; an error is a state whose running
// interaction is named "bad".
struct Script {
    // Computes the successor for all three transfer overloads of FakeTransfer. It returns a fresh
    // state; one without thread states means that the edge has no successor.
    std::function<ConcAbstractState*(const ConcAbstractState&, const CFAEdge&)> step;
    // Returns a fresh list with one state per interaction started from the node. An empty list
    // means that nothing can start there.
    std::function<BIPKernelNew::states_t*(const ARTNode&)> schedule;
    // The call number counts from 0 within one builder, which lets a script answer the first
    // counterexample differently from later ones.
    std::function<CExWithKernel::Status(int call)> verdict;
    // Returns whether the refinement succeeded. On success the script is also responsible for
    // setting the backtrack point, as the fixture's default does.
    std::function<bool(CExWithKernel&, int call)> refine;
    // When false, no state with threads is covered by another, so a run cannot close through
    // coverage. Bottom states are still ordered as usual.
    bool cover = true;
};

bool is_bottom(const ConcAbstractState& s) {
    return s.thread_states().empty();
}

// Gives null both for a state of another type and for one whose kernel state is unset, so callers
// test the result before using it.
const BIPKernelStateNew* kernel_of(const ConcAbstractState& s) {
    const auto* with_kernel = dynamic_cast<const State*>(&s);
    return with_kernel != nullptr ? with_kernel->kernel_state() : nullptr;
}

class FakeOrder : public ConcAbstractDomain::AbstractStateOrder {
public:
    explicit FakeOrder(const Script& script) : script_(script) {}
    bool subseteq(const ConcAbstractState& a, const ConcAbstractState& b) const override {
        // Bottom has to be settled before locations and kernels are compared. With a bottom and b
        // not, the answer is true; with b bottom and a not, it is false; with both bottom, it is
        // true. The cover switch plays no part here.
        if (is_bottom(b) || is_bottom(a)) {
            return is_bottom(a);
        }
        const BIPKernelStateNew* ka = kernel_of(a);
        const BIPKernelStateNew* kb = kernel_of(b);
        // A missing kernel state on either side counts as not covered. The null tests stand before
        // equals because that call dereferences both pointers.
        return script_.cover && a.conc_location().equals(b.conc_location()) && ka != nullptr &&
               kb != nullptr && ka->equals(*kb);
    }

private:
    const Script& script_;
};

class FakeDomain : public ConcAbstractDomain {
public:
    explicit FakeDomain(const Script& script)
        : ConcAbstractDomain(new FakeOrder(script), nullptr) {}
    ConcAbstractState* top() const override { return new State(); }
    ConcAbstractState* bottom() const override { return new State(); }
};

class FakeTransfer : public ConcTransferRelation {
public:
    explicit FakeTransfer(const Script& script) : script_(script) {}
    ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge& edge,
                                bool) const override {
        return script_.step(state, edge);
    }
    // Both edge-list overloads reduce the list to its last edge, and the one below also ignores
    // its separate edge argument. The list must not be empty, since back() on an empty one is
    // undefined.
    ConcAbstractState* transfer(const ConcAbstractState& state, edge_list_t& edges) const override {
        return script_.step(state, *edges.back());
    }
    ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge&,
                                edge_list_t& edges) const override {
        return script_.step(state, *edges.back());
    }

private:
    const Script& script_;
};

class FakeStop : public ConcStopOperator {
public:
    explicit FakeStop(const FakeOrder& order) : order_(order) {}
    // One covering state is enough, so the scan ends at the first hit. With an empty reached set
    // the answer is false.
    bool should_stop(const ConcAbstractState& state,
                     const abstract_states_t& reached) const override {
        for (const ConcAbstractState* other : reached) {
            if (should_stop(state, *other)) {
                return true;
            }
        }
        return false;
    }
    bool should_stop(const ConcAbstractState& state,
                     const ConcAbstractState& other) const override {
        return order_.subseteq(state, other);
    }

private:
    // The domain's own order, not a copy: stopping and domain comparisons thus agree, and the
    // domain's order has to outlive this operator.
    const FakeOrder& order_;
};

class FakeError : public ConcErrorCondition {
public:
    // Only the running interaction's name matters. A state with no kernel, or with no interaction
    // running, is not an error, so moving c1 out of an interaction also leaves the error.
    bool is_error(const ConcAbstractState& state) const override {
        const BIPKernelStateNew* kernel = kernel_of(state);
        return kernel != nullptr && kernel->running_interaction() != nullptr &&
               kernel->running_interaction()->name() == "bad";
    }
};

class NoStat : public ConcProgramAnalysisStat {
public:
    void reset() override {}
    void print(std::ostream&) const override {}
};

class FakeAnalysis : public ConcProgramAnalysis {
public:
    // Delegates so that the new domain has a name: the private constructor needs it twice, once
    // for the base class and once to fetch the order for the stop operator.
    explicit FakeAnalysis(const Script& script) : FakeAnalysis(script, new FakeDomain(script)) {}
    const ConcProgramAnalysisStat* stat() const override { return &stat_; }

private:
    // The downcast holds because FakeDomain hands a FakeOrder to its base in its only constructor.
    // Giving that domain another order type would make this cast undefined.
    FakeAnalysis(const Script& script, FakeDomain* domain)
        : ConcProgramAnalysis(domain, new ConcPrecision(), new FakeTransfer(script),
                              new FakeStop(static_cast<const FakeOrder&>(*domain->state_order())),
                              new FakeError()) {}
    NoStat stat_;
};

class FakeKernel : public BIPKernelNew {
public:
    // The null arguments are enough because run is overridden and answers from the script alone.
    explicit FakeKernel(const Script& script)
        : BIPKernelNew(nullptr, nullptr, false, false), script_(script) {}
    states_t* run(ARTNode& node) override { return script_.schedule(node); }

private:
    const Script& script_;
};

class FakeCexBuilder : public CExWithKernelBuilder {
public:
    // The transition builder is never asked.
    FakeCexBuilder(TransitionBuilder& unused, const Script& script)
        : CExWithKernelBuilder(unused, 3), script_(script) {}
    // The path itself comes from the base class, walking the real tree, and only the verdict is
    // scripted. A spurious result also gets pivot 0, the start of the path.
    CExWithKernel* build_cex(ARTNode& node) const override {
        CExWithKernel* cex = create_cex_path(node);
        cex->set_status(script_.verdict(calls++));
        if (cex->status() == CExWithKernel::SPURIOUS) {
            cex->set_pivot(0);
        }
        return cex;
    }
    // Mutable because build_cex is const. The post-increment hands the script 0 on the first call,
    // and afterwards the field holds the number of counterexamples built.
    mutable int calls = 0;

private:
    const Script& script_;
};

class FakeRefiner : public RefinerWithKernel {
public:
    explicit FakeRefiner(const Script& script) : script_(script) {}
    // The precision is left unchanged, so any difference after a refinement comes from the tree
    // repair and from the scripts.
    bool refine(CExWithKernel& cex, ConcPrecision&) const override {
        return script_.refine(cex, calls++);
    }
    const RefinerWithKernelStat& stat() const override { return stat_; }
    mutable int calls = 0;

private:
    const Script& script_;
    ItpRefinerWithKernelStat stat_;
};

// One component c1 on a small automaton: s -p-> t1, s -p-> t2 (alternatives on one port), and
// interactions "go" (port p) and "bad".
class EngineTest : public ApiEnv {
protected:
    // The order follows the references: the builder needs the transition builder, and the engine
    // needs the counterexample builder. The transition builder in turn dereferences api, so the
    // base set-up runs first.
    void SetUp() override {
        ApiEnv::SetUp();
        transitions = std::make_unique<TransitionBuilder>(*api, scope);
        cex_builder_ptr = std::make_unique<FakeCexBuilder>(*transitions, script);
        engine_ptr = std::make_unique<ConcLazyAbsWithKernel>(*cex_builder_ptr, refiner, kernel);
    }
    // Releases in the reverse order of SetUp, so that no object outlives one it refers to, and
    // does so before the base class tears down its environment.
    void TearDown() override {
        engine_ptr.reset();
        cex_builder_ptr.reset();
        transitions.reset();
        ApiEnv::TearDown();
    }

    // Both edges leave s on port p, so starting "go" at s gives two successors. The default script
    // finds each counterexample concrete, refines successfully back to position 0, starts no
    // interaction and moves c1 to the target of the edge.
    EngineTest() : c1(*Symbol::symbol("c1")) {
        cfa.set_entry(entry);
        entry->set_name("e");
        s->set_name("s");
        t1->set_name("t1");
        t2->set_name("t2");
        cfa.add_edge(s, new ASTIdExpression(new ASTName("p")), nullptr, nullptr, t1, false, false);
        cfa.add_edge(s, new ASTIdExpression(new ASTName("p")), nullptr, nullptr, t2, false, false);
        go.add_port("p", "c1");
        script.verdict = [](int) { return CExWithKernel::CONCRETE; };
        script.refine = [](CExWithKernel& cex, int) {
            cex.set_bt_point(0);
            return true;
        };
        script.schedule = [](const ARTNode&) { return new BIPKernelNew::states_t(); };
        // Captures the fixture, which owns the script, so the callback cannot outlive what it
        // uses.
        script.step = [this](const ConcAbstractState& from, const CFAEdge& edge) {
            return moved(from, edge.to());
        };
    }

    // c1 at the node; runnable when `running` names an interaction.
    State* state(const CFANode* node, const BIPInteraction* running) const {
        // The thread status and the running interaction are set together: status 1 with an
        // interaction, 0 with null. Each call allocates a new state with its own kernel state, so
        // two nodes do not share one.
        auto* result = new State();
        result->add_thread_state(c1, new AbstractState(node, nullptr));
        auto* kernel = new BIPKernelStateNew();
        kernel->update_thread_state(c1, new BIPThreadState(running != nullptr ? 1 : 0));
        kernel->set_running_interaction(running);
        result->set_kernel_state(kernel);
        return result;
    }
    // The state with c1 at the node, asleep, the interaction over.
    State* moved(const ConcAbstractState& from, const CFANode& node) const {
        (void)from;
        return state(&node, nullptr);
    }
    // A kernel that starts the interaction once, from the root only.
    void start_from_root(const BIPInteraction& interaction, const CFANode* at = nullptr) {
        // The interaction is captured by reference and must outlive the script; the tests pass
        // members of the fixture. A null parent identifies the root, and other nodes get an empty
        // list, which keeps the tree finite.
        script.schedule = [this, &interaction, at](const ARTNode& node) {
            auto* out = new BIPKernelNew::states_t();
            if (node.parent() == nullptr) {
                State* next = state(at != nullptr ? at : s, &interaction);
                // The helper has just set status 1 because an interaction is running. For "bad" it
                // goes back to 0, so the error state has no runnable component.
                if (interaction.name() == "bad") {
                    next->kernel_state()->get_thread_state(c1)->status = 0;
                }
                out->push_back(next);
            }
            return out;
        };
    }

    // Starts with c1 at s and nothing running, so the first step is up to the scheduler. The
    // caller has to free the result, which the tests do by wrapping it in Owned.
    ConcCEGARWithKernelResult* run(ConcLazyAbsWithKernel& engine) {
        return engine.reach(analysis, state(s, nullptr));
    }
    // A hand-built path in the tree: root -go-> middle -(s to t1)-> leaf, the first two
    // expanded; a counterexample over it with the root as backtrack point.
    struct Path {
        ARTNode* root;
        ARTNode* middle;
        ARTNode* leaf;
        ARTWithKernel::work_list_t* work_list; // owned by the tree
        // Points at nodes and labels of the tree, so it is usable only while those nodes exist.
        std::unique_ptr<CExWithKernel> cex;
    };
    // The labels are listed in path order: the first leads from root to middle, the second from
    // middle to leaf. Backtrack point 0 is the root, so a repair begins with middle.
    Path path_in(ARTWithKernel& art) {
        Path path;
        path.root = art.create_node(state(s, nullptr));
        art.set_root(path.root);
        path.root->mark_stamped(ARTNode::EXPANDED);
        auto* started = new Label();
        started->interaction = &go;
        path.middle = path.root->add_child(started, state(s, &go));
        path.middle->mark_stamped(ARTNode::EXPANDED);
        auto* step = new Label();
        step->edge = *s->out_edges().begin();
        path.leaf = path.middle->add_child(step, state(t1, nullptr));
        path.work_list = new ARTWithKernel::work_list_t();
        // Hands the list over to the tree, which is why nothing here deletes it.
        art.register_work_list(path.work_list);
        path.cex = std::make_unique<CExWithKernel>(path.root, path.leaf);
        path.cex->labels = {started, step};
        path.cex->set_bt_point(0);
        return path;
    }
    struct Owned {
        explicit Owned(ConcCEGARWithKernelResult* r) : result(r) {}
        // The counterexample goes first because it points into the tree. It may be null, as after
        // a safe run, and deleting null does nothing.
        ~Owned() {
            delete result->cex;
            delete result->art;
            delete result;
        }
        ConcCEGARWithKernelResult* result;
    };

    const Symbol& c1;
    // Declaration order matters from here on: the node initialisers below call into this
    // automaton, so it must be constructed before them.
    CFA cfa{"c1"};
    CFANode* entry = cfa.create_node();
    CFANode* s = cfa.create_node();
    CFANode* t1 = cfa.create_node();
    CFANode* t2 = cfa.create_node();
    BIPInteraction go{"go"};
    BIPInteraction bad{"bad"};
    // Stands before the fakes that refer to it, so it is constructed before them and destroyed
    // after them.
    Script script;
    FakeAnalysis analysis{script};
    FakeKernel kernel{script};
    FakeRefiner refiner{script};
    Scope scope;
    std::unique_ptr<TransitionBuilder> transitions;
    std::unique_ptr<FakeCexBuilder> cex_builder_ptr;
    std::unique_ptr<ConcLazyAbsWithKernel> engine_ptr;
};

TEST_F(EngineTest, EmptyWorkListIsSafe) {
    start_from_root(go);
    Owned owned(run(*engine_ptr));
    const ConcCEGARWithKernelResult& result = *owned.result;
    EXPECT_EQ(result.status, ConcCEGARWithKernelResult::SAFE);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.cex, nullptr);
    // Root, the started interaction, and one child per alternative edge on the port.
    EXPECT_EQ(result.art->size(), 4u);
    const auto& stat = static_cast<const ConcLazyAbsWithKernelStat&>(engine_ptr->stat());
    EXPECT_EQ(stat.transfer_count, 2u);
    // The scheduler is asked where c1 sleeps: at the root and at the two leaves t1 and t2, which
    // makes 3. At the middle node c1 is runnable, so the two edges are followed there instead,
    // which gives the 2 transfers.
    EXPECT_EQ(stat.scheduler_count, 3u);
    std::ostringstream out;
    out << result;
    EXPECT_EQ(out.str(), "Status : Safe.\nART size : 4\nTotal number of nodes being created: 4\n"
                         "Total number of nodes being remvoed: 0\nSearch completeness : yes\n");
}

// An answer the solver could not give on the way leaves the verdict open.
TEST_F(EngineTest, UndecidedAnswersForbidSafe) {
    start_from_root(go);
    // The init-capture copies the old callback before the assignment replaces it, so the wrapper
    // calls the original and not itself. The tree stays that of the safe run; the note taken at
    // the root is the sole difference.
    script.schedule = [inner = script.schedule](const ARTNode& node) {
        if (node.parent() == nullptr) {
            note_undecided_answer();
        }
        return inner(node);
    };
    Owned owned(run(*engine_ptr));
    EXPECT_EQ(owned.result->status, ConcCEGARWithKernelResult::UNKNOWN);
    EXPECT_FALSE(owned.result->complete);
    std::ostringstream out;
    out << *owned.result;
    EXPECT_NE(out.str().find("Status : Unknown."), std::string::npos);
    EXPECT_NE(out.str().find("Search completeness : no"), std::string::npos);
}

// An undecided path is neither proof of an error nor a reason to refine: the refiner stays at 0
// calls, while the result still carries the path of one step from the root to the error leaf.
TEST_F(EngineTest, UndecidedCounterexampleIsNoVerdict) {
    start_from_root(bad);
    script.verdict = [](int) { return CExWithKernel::UNDECIDED; };
    Owned owned(run(*engine_ptr));
    EXPECT_EQ(owned.result->status, ConcCEGARWithKernelResult::UNKNOWN);
    EXPECT_FALSE(owned.result->complete);
    ASSERT_NE(owned.result->cex, nullptr);
    EXPECT_EQ(owned.result->cex->length(), 1);
    EXPECT_EQ(refiner.calls, 0);
}

TEST_F(EngineTest, ConcreteCounterexampleIsNotSafe) {
    start_from_root(bad);
    Owned owned(run(*engine_ptr));
    EXPECT_EQ(owned.result->status, ConcCEGARWithKernelResult::NOT_SAFE);
    EXPECT_TRUE(owned.result->complete);
    ASSERT_NE(owned.result->cex, nullptr);
    // The label of the end node is the step that led into it, here the start of "bad".
    EXPECT_EQ(owned.result->cex->end->label()->interaction, &bad);
}

// After keep_subtree re-states the error leaf it is explored again: here its second
// counterexample is concrete, so the run must not end "Safe.".
TEST_F(EngineTest, KeepSubtreeRequeuesTheRestatedErrorLeaf) {
    start_from_root(bad);
    // Call 0 sends the run through one refinement; call 1 belongs to the same leaf after it was
    // queued again. That accounts for one refiner call and two builder calls.
    script.verdict = [](int call) {
        return call == 0 ? CExWithKernel::SPURIOUS : CExWithKernel::CONCRETE;
    };
    engine_ptr->set_refinement_heuristics(ConcLazyAbsWithKernel::KEEP_SUBTREE);
    Owned owned(run(*engine_ptr));
    EXPECT_EQ(refiner.calls, 1);
    EXPECT_EQ(cex_builder_ptr->calls, 2);
    EXPECT_EQ(owned.result->status, ConcCEGARWithKernelResult::NOT_SAFE);
}

TEST_F(EngineTest, KeepSubtreeDropsAnEmptyLeaf) {
    ARTWithKernel art;
    Path path = path_in(art);
    // The leaf is re-stated: it goes back into the work list, unmarked.
    engine_ptr->refine_keep_subtree(art, analysis, *path.cex, *path.work_list);
    // The list holds the leaf alone: middle keeps its expansion, so it is not queued again. All
    // three nodes of the path survive.
    EXPECT_EQ(*path.work_list, ARTWithKernel::work_list_t{path.leaf});
    EXPECT_EQ(path.leaf->mark(), ARTNode::UNMARKED);
    EXPECT_EQ(art.size(), 3u);

    // An empty recomputed leaf is deleted and nothing is queued.
    path.work_list->clear();
    // A state without threads is bottom, so the step from middle now has no successor. Of the
    // three nodes, root and middle remain.
    script.step = [](const ConcAbstractState&, const CFAEdge&) { return new State(); };
    engine_ptr->refine_keep_subtree(art, analysis, *path.cex, *path.work_list);
    EXPECT_TRUE(path.work_list->empty());
    EXPECT_EQ(art.size(), 2u);
    EXPECT_TRUE(path.middle->children().empty());
}

// Not the path alone: every node below the backtrack point's successor is re-stated, so that no
// node keeps a state that is no post image of its parent's new one; a covered one is checked
// again, and an empty one goes.
TEST_F(EngineTest, KeepSubtreeRestatesTheNodesOffThePath) {
    ARTWithKernel art;
    Path path = path_in(art);
    auto* other_step = new Label();
    other_step->edge = *std::next(s->out_edges().begin());
    ARTNode* other = path.middle->add_child(other_step, state(t2, nullptr));
    // Marked covered beforehand to show that the mark does not survive: coverage was decided for
    // the old state and says nothing about the new one.
    other->mark_stamped(ARTNode::COVERED);
    auto* below_step = new Label();
    below_step->edge = other_step->edge;
    path.leaf->add_child(below_step, state(t2, nullptr));
    const ConcAbstractState* other_before = other->state();

    std::size_t recomputed = 0;
    // The leaf's state is looked up at each call, so the empty answer is given only if the repair
    // has already installed the leaf's new state and passes that very object on. This checks that
    // parents are re-stated before their children.
    script.step = [&](const ConcAbstractState& from, const CFAEdge& e) {
        ++recomputed;
        // The step below the path's leaf comes out empty.
        return &from == path.leaf->state() ? new State() : moved(from, e.to());
    };
    engine_ptr->refine_keep_subtree(art, analysis, *path.cex, *path.work_list);
    // The three steps are middle to leaf, middle to the sibling, and leaf to its child. The edge
    // from root to middle starts an interaction and does not pass through the step callback.
    EXPECT_EQ(recomputed, 3u);
    EXPECT_NE(other->state(), other_before);
    EXPECT_EQ(other->mark(), ARTNode::UNMARKED);
    const auto& queued = *path.work_list;
    EXPECT_EQ(std::count(queued.begin(), queued.end(), other), 1);
    EXPECT_EQ(std::count(queued.begin(), queued.end(), path.leaf), 1);
    EXPECT_TRUE(path.leaf->children().empty());
    // Five nodes existed before the repair, and the one with the empty state is gone. Its parent
    // is a leaf again and therefore back in the list.
    EXPECT_EQ(art.size(), 4u);
}

TEST_F(EngineTest, TwoFailedRefinementsGiveUp) {
    start_from_root(bad);
    script.verdict = [](int) { return CExWithKernel::SPURIOUS; };
    script.refine = [](CExWithKernel&, int) { return false; };
    Owned owned(run(*engine_ptr));
    EXPECT_EQ(refiner.calls, 2);
    EXPECT_EQ(owned.result->status, ConcCEGARWithKernelResult::UNKNOWN);
    EXPECT_FALSE(owned.result->complete);
    ASSERT_NE(owned.result->cex, nullptr);
    // The first failure restarted the tree from the root.
    EXPECT_EQ(owned.result->art->created(), 3u);
    EXPECT_EQ(owned.result->art->removed(), 1u);
}

TEST_F(EngineTest, RemoveSubtreeReopensTheFirstNodeAfterTheBacktrackPoint) {
    start_from_root(go);
    // The tree of the safe run, then a repair from the root over the started interaction.
    Owned owned(run(*engine_ptr));
    ARTWithKernel& art = *owned.result->art;
    ARTNode* root = art.root();
    ASSERT_EQ(root->children().size(), 1u);
    ARTNode* started = root->children().begin()->second;
    ASSERT_EQ(started->children().size(), 2u);
    ARTNode* leaf = started->children().begin()->second;
    // The engine's own list, registered with the tree during the run and still reachable after it.
    auto* work_list = art.work_lists().front();

    CExWithKernel cex(root, leaf);
    cex.labels = {started->label(), leaf->label()};
    cex.set_bt_point(0);
    engine_ptr->refine_remove_subtree(art, analysis, cex, *work_list);
    // Both leaves below the started node go, the one beside the path included, so 4 nodes become
    // 2. The pointer to the leaf must not be used after this.
    EXPECT_EQ(art.size(), 2u);
    EXPECT_EQ(started->mark(), ARTNode::UNMARKED);
    EXPECT_EQ(*work_list, ARTWithKernel::work_list_t{started});

    engine_ptr->refine_restart_tree(art, *work_list);
    EXPECT_EQ(art.size(), 1u);
    // The restart removes the started node, so its earlier entry in the list has to disappear with
    // it; the root alone is left to explore.
    EXPECT_EQ(*work_list, ARTWithKernel::work_list_t{root});
}

TEST_F(EngineTest, TimeLimitEndsUnknown) {
    // An endless run: every scheduling point starts the interaction again, nothing is covered.
    script.cover = false;
    // Waits in a busy loop because a sleeping process hardly uses CPU time, which is what this
    // clock measures. Each call costs at least 0.002, so 25 calls add up to the limit of 0.05, and
    // the tree stays small although each start adds two more leaves.
    script.schedule = [this](const ARTNode&) {
        const double start = vostrel::get_cpu_time();
        while (vostrel::get_cpu_time() - start < 0.002) {
        }
        return new BIPKernelNew::states_t{state(s, &go)};
    };
    engine_ptr->set_time_limit(0.05);
    Owned owned(run(*engine_ptr));
    EXPECT_EQ(owned.result->status, ConcCEGARWithKernelResult::UNKNOWN);
    EXPECT_FALSE(owned.result->complete);
    // The list is empty although work was left, so an empty list alone does not prove the search
    // finished; the status and completeness have to say so.
    EXPECT_TRUE(owned.result->art->work_lists().front()->empty());
}

// Error children first, then by label id: taken from the back under DFS, from the front
// under BFS.
TEST_F(EngineTest, WorkListOrder) {
    // A strategy other than 0 is depth first, 0 is breadth first. The root is in the list
    // beforehand, which shows on which side new children are put in relation to older entries.
    for (int strategy : {1, 0}) {
        SCOPED_TRACE(strategy);
        ARTWithKernel art;
        ARTNode* root = art.create_node(state(s, nullptr));
        art.set_root(root);
        std::vector<ARTNode*> children;
        // "bad" sits in the middle so that creation order and expected order differ, and the two
        // "go" children can be told apart only by their label ids.
        for (const BIPInteraction* interaction : {&go, &bad, &go}) {
            auto* label = new Label();
            label->interaction = interaction;
            children.push_back(root->add_child(label, state(s, interaction)));
        }
        ARTWithKernel::work_list_t list{root};
        engine_ptr->set_node_expansion_strategy(strategy);
        engine_ptr->add_children_to_work_list(*root, list, analysis);
        std::vector<ARTNode*> order;
        // An empty list yields null, which ends the loop; the last check confirms that asking
        // again still gives null.
        while (ARTNode* node = engine_ptr->choose_node(list)) {
            order.push_back(node);
        }
        // Under depth first the list must read root, children 2, 0, 1, so that taking from the
        // back gives 1, 0, 2 and then the root. Under breadth first it reads root, 1, 0, 2 and is
        // taken from the front.
        const std::vector<ARTNode*> expected =
            strategy != 0 ? std::vector<ARTNode*>{children[1], children[0], children[2], root}
                          : std::vector<ARTNode*>{root, children[1], children[0], children[2]};
        EXPECT_EQ(order, expected);
        EXPECT_EQ(engine_ptr->choose_node(list), nullptr);
    }
}

TEST_F(EngineTest, ResultAndStatisticsTexts) {
    ConcCEGARWithKernelResult result;
    const std::vector<std::string> texts = {"Not safe.",    "Safe.",          "Unknown.",
                                            "Out of time.", "Out of memory.", ""};
    // Status 5 lies beyond the named values and gives an empty text. Only the status changes in
    // the loop, so the expected "no" for 2, 3 and 4 must follow from the status. The result has no
    // tree, hence no lines about its size.
    for (int status = 0; status < 6; ++status) {
        result.status = status;
        EXPECT_EQ(result.str_status(), texts[static_cast<std::size_t>(status)]);
        std::ostringstream out;
        out << result;
        EXPECT_EQ(out.str(), "Status : " + texts[static_cast<std::size_t>(status)] +
                                 "\nSearch completeness : " +
                                 (status < 2 || status == 5 ? "yes" : "no") + "\n");
    }
    ConcLazyAbsWithKernelStat stat;
    std::ostringstream out;
    out << stat;
    // With all counts at zero the averages must print as 0s, so the output has to cope with an
    // empty count instead of dividing by it.
    EXPECT_EQ(out.str(), "Lazy Abstraction with (or without) POR : \n"
                         "  Transfer : \n"
                         "    Number of transfers : 0\n"
                         "    Total time for transfers : 0s\n"
                         "    Average time for transfer : 0s\n"
                         "  Counter-example (cex) building : \n"
                         "    Number of cex building : 0\n"
                         "    Total time for cex building : 0s\n"
                         "    Average time for cex building : 0s\n"
                         "  Refinments : \n"
                         "    Number of refinements : 0\n"
                         "    Total time for refinements : 0s\n"
                         "    Average time for refinements : 0s\n"
                         "  Scheduler Computation: \n"
                         "    Number of Scheduler computation: 0\n"
                         "    Total time for scheduler computation: 0s\n"
                         "    Average time for computation: 0s\n");
}

} // namespace
} // namespace tarnwick
