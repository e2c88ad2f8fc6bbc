/*
 * Runs a counterexample-guided lazy abstraction search over a tree of abstract states, each
 * pairing data regions with a kernel state. `reach` drains a work list: a node is reported as an
 * error, covered by another node, or expanded, by thread steps while a thread is runnable and by
 * the kernel otherwise. A spurious counterexample refines the predicates, and the tree is then
 * repaired in one of three ways, which puts nodes back on the list. With partial order reduction
 * on, cycles that postpone interactions are completed before the tree counts as closed. The
 * methods share the tree with its marks and stamps, the work list and the kernel, which `reach`
 * sets up before the first node is taken.
 */
#include "src/bip_conc_analysis/lazy_abs_with_kernel.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <new>
#include <ostream>
#include <unordered_map>
#include <utility>

#include "core/utils/error_mgr.h"
#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/search_deadline.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_domain.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_stop_operator.h"
#include "src/bip_conc_analysis/conc_shared_cegar.h"
#include "src/bip_conc_analysis/conc_shared_stat.h"
#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"
#include "src/bip_conc_analysis/sleep_deferral.h"
#include "src/bip_conc_analysis/tree_walk.h"
#include "src/bip_kernel_new/bip_kernel_new.h"
#include "src/bip_kernel_new/bip_kernel_state_new.h"
#include "src/cfa/cfa.h"
#include "src/cfa/interaction.h"
#include "src/utils/logger.h"
#include "src/utils/time_limit.h"
#include "src/utils/util.h"

namespace tarnwick {

using vostrel::Logger;
using ARTNode = ARTWithKernel::ARTNode;
using edge_list_t = std::vector<const CFAEdge*>;

// `reach` calls this first, so the figures describe one run and not the lifetime of the object.
void ConcLazyAbsWithKernelStat::reset() {
    refinement_count = 0;
    refinement_time = 0.0;
    cex_count = 0;
    cex_time = 0.0;
    transfer_count = 0;
    transfer_time = 0.0;
    scheduler_count = 0;
    scheduler_time = 0.0;
}

void ConcLazyAbsWithKernelStat::print(std::ostream& out) const {
    print_lazy_abs_common(*this, out);
    out << "  Scheduler Computation: " << std::endl;
    out << "    Number of Scheduler computation: " << scheduler_count << std::endl;
    out << "    Total time for scheduler computation: " << scheduler_time << "s" << std::endl;
    out << "    Average time for computation: " << average_of(scheduler_time, scheduler_count)
        << "s" << std::endl;
}

namespace {

// Adds the CPU time of its lifetime and one call to a pair of statistics.
class Timed {
public:
    // Holds references, so the two statistics must outlive the object. The clock is read on
    // construction, which makes the enclosing block the measured region.
    Timed(std::uint64_t& count, double& time)
        : count_(count), time_(time), started_(vostrel::get_cpu_time()) {}
    // Also runs while an exception unwinds, so a transfer or kernel step stopped halfway is still
    // counted with the time it took. Started at 2.0 and ended at 2.5, it adds 0.5 to the time and
    // 1 to the count.
    ~Timed() {
        count_ += 1;
        time_ += vostrel::get_cpu_time() - started_;
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    std::uint64_t& count_;
    double& time_;
    double started_;
};

// Precondition: the node's state is a `ConcPredAbsStateWithKernel` with a kernel state set. Only
// the asserts check this, so a caller that is not sure must do its own `dynamic_cast`, as
// `recompute` and `reopen` do.
const ConcPredAbsStateWithKernel& kernel_state_of(const ARTNode& node) {
    const auto* state_with_kernel = dynamic_cast<const ConcPredAbsStateWithKernel*>(node.state());
    assert(state_with_kernel != nullptr && "state_with_kernel != 0");
    assert(state_with_kernel->kernel_state() != nullptr && "kernel_state != 0");
    return *state_with_kernel;
}

// The message edge of an interaction whose connector transfers data (a connector automaton of
// two locations); null for other interactions.
const CFAEdge* message_edge(const BIPInteraction* interaction) {
    // Null is accepted so that callers can pass a label's interaction or the running interaction
    // without testing it first.
    if (interaction == nullptr || interaction->cfa() == nullptr ||
        interaction->cfa()->nodes().size() != 2) {
        return nullptr;
    }
    const CFANode& entry_node = *interaction->cfa()->entry();
    assert(entry_node.out_degree() == 1 && "entry_node.out_degree() == 1");
    const CFAEdge* entry_edge =
        entry_node.out_edges().empty() ? nullptr : *entry_node.out_edges().begin();
    assert(entry_edge != nullptr && "entry_edge != 0");
    return entry_edge;
}

// Used for log text; an edge without a port, or a port without a name, gives an empty string.
std::string port_text(const CFAEdge& edge) {
    const ASTIdExpression* port = edge.port();
    return port != nullptr && port->name() != nullptr ? port->name()->name() : std::string();
}

std::string location_text(const ARTNode& node) {
    const ConcLoc* location = ARTWithKernel::location_of(node.state());
    return location != nullptr ? location->to_string() : std::string();
}

// Written when the child is created. The caller hands the child to the work list afterwards,
// together with its siblings.
void log_added(const ARTNode& child) {
    Logger::log << Logger::level(1) << "KernelMixedLazyAbs: Added ART node " << child.id()
                << " into the worklist." << Logger::end;
}

// Every choice of one edge from each non-empty list, in list order: one list per thread, the
// thread's alternatives.
std::vector<edge_list_t> combinations(const std::vector<edge_list_t>& choices) {
    // Starts from one empty combination, the neutral element of the product. With no lists, or
    // only empty ones, the result is therefore one empty combination, and the caller still
    // computes one step.
    std::vector<edge_list_t> result(1);
    for (const edge_list_t& alternatives : choices) {
        // Multiplying by an empty list would wipe out the whole product, so a thread without edges
        // is passed over: the lists {a, b}, {} and {c} give {a, c} and {b, c}.
        if (alternatives.empty()) {
            continue;
        }
        std::vector<edge_list_t> extended;
        for (const edge_list_t& prefix : result) {
            for (const CFAEdge* edge : alternatives) {
                // The prefix loop is the outer one, so the last list varies fastest: {a, b} and
                // {c, d} give ac, ad, bc, bd.
                extended.push_back(prefix);
                extended.back().push_back(edge);
            }
        }
        result.swap(extended);
    }
    return result;
}

} // namespace

// The kernel is borrowed, not owned. It must outlive this object, because the destructor still
// calls it.
ConcLazyAbsWithKernel::ConcLazyAbsWithKernel(CExWithKernelBuilder& cex_builder,
                                             RefinerWithKernel& refiner, BIPKernelNew& kernel)
    : ConcLazyCEGARWithKernel(cex_builder, refiner), kernel_(&kernel) {}

// `reach` leaves the kernel holding a pointer to the caller's analysis; it is withdrawn here so
// that the kernel does not keep it once this object is gone.
ConcLazyAbsWithKernel::~ConcLazyAbsWithKernel() {
    kernel_->set_analysis(nullptr);
}

// Null means that no thread can move. The other methods take this as the definition of a
// scheduling point, where the kernel and not a thread makes the next step.
const Symbol*
ConcLazyAbsWithKernel::find_running_thread(const BIPKernelStateNew& kernel_state) const {
    return kernel_state.first_runnable_thread();
}

// Returns SAFE when the tree closes with no undecided solver answer and NOT_SAFE with a
// counterexample that is not spurious. A timeout, an undecided counterexample or a failed last
// refinement clears `complete` and leaves the status as it was. The result carries the tree in
// every case; running out of memory is passed on as an exception instead.
ConcCEGARWithKernelResult* ConcLazyAbsWithKernel::reach(ConcProgramAnalysis& analysis,
                                                        ConcAbstractState* initial_state) const {
    // A local copy, since the first failed refinement switches it to RESTART_TREE for the rest of
    // this run while the configured value stays for the next one.
    std::int32_t heuristics = refinement_heuristics_;
    const double start = vostrel::get_cpu_time();
    stat_.reset();
    // Compared again at the end: a different count means that some check during this run was left
    // undecided.
    const std::uint64_t undecided_at_start = undecided_answers();

    kernel_->set_analysis(&analysis);
    auto* art = new ARTWithKernel();
    // The key is computed from the kernel state and suits the order of this stop operator alone.
    // `covering_node` makes the same test before it relies on keys.
    if (dynamic_cast<const ConcPredAbsWithKernelStopOperator*>(analysis.stop_operator()) !=
        nullptr) {
        art->set_coverage_key(
            &ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelStateOrder::kernel_key);
    }
    ARTNode* root = art->create_node(initial_state);
    art->set_root(root);
    auto* result = new ConcCEGARWithKernelResult();
    result->art = art;
    assert(root->mark() == ARTNode::UNMARKED && "root.mark() == ARTWithKernel::ARTNode::UNMARKED");

    auto* work_list = new work_list_t();
    // The registration lets `remove_from_work_lists` reach this list; the repair methods use it to
    // take a node out before pushing it again, so that the node is not queued twice.
    art->register_work_list(work_list);
    work_list->push_back(root);

    // Until the run ends, an error of the library frees the result with its tree and the
    // counterexample in hand.
    UnfinishedSearch<ConcCEGARWithKernelResult, CExWithKernel> unfinished(result);
    // Each normal return from here on passes through this lambda, which ends the guard's hold on
    // the result. A new return path must do the same, or the guard would free what the caller
    // receives.
    auto disarm = [&unfinished](ConcCEGARWithKernelResult* done) {
        return unfinished.finish(done);
    };

    // Ends the run without a verdict. A counterexample passed in becomes the property of the
    // result and replaces the one there; with null the result keeps what it has.
    auto give_up = [&](CExWithKernel* cex) {
        result->complete = false;
        work_list->clear();
        if (cex != nullptr) {
            delete result->cex;
            result->cex = cex;
        }
        return disarm(result);
    };
    auto time_out = [&]() {
        Logger::log << "KernelMixedLazyAbs: Timeout." << Logger::end;
        // An exception may arrive while a counterexample is being checked or refined. It is freed
        // here, and the pointer is cleared so that the guard does not free it again.
        delete unfinished.in_hand;
        unfinished.in_hand = nullptr;
        return give_up(nullptr);
    };

    // An abstraction or a kernel step stopped by the time limit ends the search as the poll
    // does: whatever it left undone, the tree proves nothing.
    SearchDeadline deadline(start, time_limit_);
    try {
        // The tree is closed once the work list is empty and no cycle through coverage escapes the
        // proviso.
        for (;;) {
            // The inner loop drains the list; the outer one exists because closing cycles can put
            // new nodes on it.
            while (!work_list->empty()) {
                // The search's deadline (none without a limit), less what ending the run will cost.
                if (vostrel::deadline_passed()) {
                    return time_out();
                }
                ARTNode* node = choose_node(*work_list);
                assert(node != nullptr && "node != 0");
                const ConcPredAbsStateWithKernel& state = kernel_state_of(*node);

                // An error state counts only at a scheduling point; inside an interaction the
                // search goes on until no thread is runnable. The test comes before coverage, so
                // an error node is neither covered nor expanded while its counterexample is open.
                if (analysis.error_condition()->is_error(state) &&
                    find_running_thread(*state.kernel_state()) == nullptr) {
                    Logger::log << Logger::level(1)
                                << "KernelMixedLazyAbs: Build a counter example." << Logger::end;
                    CExWithKernel* cex;
                    {
                        Timed timed(stat_.cex_count, stat_.cex_time);
                        cex = build_counter_example(*node);
                        // Handed to the guard at once, so that an exception in the checks, the
                        // logging or the refinement below still frees it.
                        unfinished.in_hand = cex;
                    }
                    if (cex->status() == CExWithKernel::UNDECIDED) {
                        // Neither a proof of the path nor of its infeasibility: the reason for
                        // "Unknown." is shown whatever the verbosity.
                        Logger::log << "KernelMixedLazyAbs: The solver decides neither the "
                                       "feasibility nor the infeasibility of the counter example "
                                       "(a constraint beyond its arithmetic): the search stops."
                                    << Logger::end;
                        return give_up(cex);
                    }
                    // UNDECIDED was dealt with above, so whatever is not SPURIOUS here is taken as
                    // a real error path.
                    if (cex->status() != CExWithKernel::SPURIOUS) {
                        Logger::log
                            << Logger::level(1)
                            << "KernelMixedLazyAbs: Counter-example is concrete (not spurious)."
                            << Logger::end;
                        result->status = ConcCEGARWithKernelResult::NOT_SAFE;
                        work_list->clear();
                        delete result->cex;
                        result->cex = cex;
                        return disarm(result);
                    }
                    Logger::log << Logger::level(1)
                                << "KernelMixedLazyAbs: Counter example is abstract (spurious)."
                                << Logger::end;
                    Logger::log << Logger::level(3)
                                << "KernelMixedLazyAbs: Print counter-example \n"
                                << *cex << Logger::end;
                    Logger::log << Logger::level(1) << "KernelMixedLazyAbs: Do refinement."
                                << Logger::end;
                    bool ok;
                    {
                        // A failed refinement restarts the tree first; only then do the path's
                        // predicates become global ones.
                        refiner().set_global_last_resort(heuristics == RESTART_TREE);
                        Timed timed(stat_.refinement_count, stat_.refinement_time);
                        ok = do_refinement(analysis, *cex);
                    }
                    if (ok) {
                        Logger::log << Logger::level(1) << "KernelMixedLazyAbs: Refinement succeeds"
                                    << Logger::end;
                        Logger::log << Logger::level(1) << "KernelMixedLazyAbs: Refine ART."
                                    << Logger::end;
                    } else {
                        Logger::log << Logger::level(1) << "KernelMixedLazyAbs: Refinement fails."
                                    << Logger::end;
                        // A run configured with RESTART_TREE from the start gives up at its first
                        // failed refinement, since there is no stronger repair to fall back on.
                        if (heuristics == RESTART_TREE) {
                            Logger::log << Logger::level(1)
                                        << "KernelMixedLazyAbs: Quit due to failed refinement."
                                        << Logger::end;
                            // The reason for "Unknown.", whatever the verbosity.
                            Logger::log << "KernelMixedLazyAbs: No predicate refutes the spurious "
                                           "counter example twice in a row: the search stops."
                                        << Logger::end;
                            return give_up(cex);
                        }
                        Logger::log << Logger::level(1) << "KernelMixedLazyAbs: Refine ART."
                                    << Logger::end;
                        heuristics = RESTART_TREE;
                    }
                    // Comes after the refinement, so that states are recomputed with the new
                    // predicates, and before the counterexample is deleted, because the repair
                    // reads its backtrack point and labels.
                    refine_art(*art, ARTRefinement{heuristics}, analysis, *cex, *work_list);
                    delete cex;
                    unfinished.in_hand = nullptr;
                    // The repair may have deleted `node` and its state, so nothing after it may
                    // touch them; the next round chooses afresh.
                    continue;
                }

                // Serves as flag and log level at once: -1 means not covered, 1 covered by some
                // node of the tree, 2 covered by an ancestor that closes a cycle.
                std::int32_t covered_level = -1;
                // Asked before ordinary coverage, because `covering_node` could return the same
                // ancestor. The node would then be covered with nothing completed on the cycle,
                // and interactions left out by the reduction could be postponed for ever.
                ARTNode* covering = por_enabled_ ? unguarded_cycle(*node, analysis) : nullptr;
                if (covering != nullptr) {
                    Logger::log << Logger::level(2) << "KernelMixedLazyAbs: ART node " << node->id()
                                << " forms a cycle, enforce cycle requirement." << Logger::end;
                    enforce_cycle(*node, *covering, analysis, *work_list);
                    covered_level = 2;
                } else if ((covering = covering_node(*node, analysis, *art, *work_list)) !=
                           nullptr) {
                    covered_level = 1;
                }
                if (covered_level >= 0) {
                    Logger::log << Logger::level(covered_level) << "KernelMixedLazyAbs: ART node "
                                << node->id() << " is covered." << Logger::end;
                    node->cover_by(*covering);
                    if (kernel_->sleep_sets_enabled()) {
                        note_cover_deferral(*node, *covering);
                    }
                } else {
                    // The verbosity is tested first to spare building the location text for every
                    // expanded node when nothing is logged.
                    if (Logger::log.get_verbosity() >= 1) {
                        Logger::log << Logger::level(1) << "KernelMixedLazyAbs: Expand node "
                                    << node->id() << " " << location_text(*node) << Logger::end;
                    }
                    expand_node(*node, analysis, *work_list);
                }
            }
            // The list is empty here, yet coverage between branches may have closed a cycle that
            // the check along ancestors does not see. True means that the tree or its marks
            // changed, so draining starts again.
            if (por_enabled_ && close_reduced_cycles(*art, analysis, *work_list)) {
                continue;
            }
            break;
        }
    } catch (const BrannocError& error) {
        // Control gets to the timeout result only if `caught` returns; an exception it throws
        // leaves `reach`.
        deadline.caught(error);
        return time_out();
    } catch (const vostrel::TimeLimitReached&) {
        return time_out();
    } catch (const std::bad_alloc&) {
        unfinished.abandon();
        throw;
    }
    // Still UNKNOWN here means that the list ran empty, the cycles are closed and no real error
    // path turned up. That is a proof only if the solver decided each check on the way.
    if (result->status == ConcCEGARWithKernelResult::UNKNOWN) {
        if (undecided_answers() != undecided_at_start) {
            // Some answer on the way was no proof: the explored tree may miss states.
            Logger::log << "KernelMixedLazyAbs: A solver check on the way was undecided (a "
                           "constraint beyond its arithmetic): the tree proves nothing."
                        << Logger::end;
            result->complete = false;
        } else {
            result->status = ConcCEGARWithKernelResult::SAFE;
        }
    }
    return disarm(result);
}

// Adds the successors of a node by one of four routes: a kernel step when no thread is runnable,
// one joint step of all threads in concurrent mode or during initialisation, a message step right
// after an interaction with data transfer starts, or a step of a single thread. What is set on the
// child's label records the route, and `recompute` later repeats the step from it.
void ConcLazyAbsWithKernel::expand_node(ARTNode& node, const ConcProgramAnalysis& analysis,
                                        work_list_t& work_list) const {
    const ConcPredAbsStateWithKernel& state = kernel_state_of(node);
    const BIPKernelStateNew& kernel_state = *state.kernel_state();
    std::unique_ptr<ConcAbstractState> bottom(analysis.domain()->bottom());
    const ConcAbstractDomain::AbstractStateOrder& order = *analysis.domain()->state_order();
    ConcTransferRelation& transfer = *analysis.transfer_relation();
    const Symbol* running = find_running_thread(kernel_state);

    // Adds the successor as a child under the label unless it is empty.
    auto add_successor = [&](ConcAbstractState* post, Label* label) {
        // Both objects are owned before the test, so an empty successor frees its state and label
        // on return. Otherwise the child node takes them over.
        std::unique_ptr<ConcAbstractState> owned_post(post);
        std::unique_ptr<Label> owned_label(label);
        if (order.subseteq(*owned_post, *bottom)) {
            Logger::log << Logger::level(1)
                        << "KernelMixedLazyAbs: Successor abstract state is a bottom."
                        << Logger::end;
            return;
        }
        log_added(*node.add_child(owned_label.release(), owned_post.release()));
    };
    // The alternatives of every runnable thread, threads in thread-set order.
    auto runnable_choices = [&]() {
        std::vector<edge_list_t> choices;
        // A runnable thread without edges leaves an empty list here, which `combinations` passes
        // over instead of dropping the joint step.
        for (const Symbol* thread : kernel_state.runnable_threads()) {
            choices.emplace_back();
            kernel_->thread_step_edges(state, *thread, choices.back());
        }
        return combinations(choices);
    };
    // The methods that add kernel steps store the interaction on the label. The connector's
    // message is thus found in the node right after the start and not passed again in the steps
    // that follow. The root has no label and so no interaction.
    const BIPInteraction* started = node.label() != nullptr ? node.label()->interaction : nullptr;

    if (running == nullptr) {
        Logger::log << Logger::level(1)
                    << "KernelMixedLazyAbs: No runnable thread, and gives control back to the "
                       "kernel."
                    << Logger::end;
        run_kernel(node, work_list, analysis);
    } else if (interaction_execution_ == CONCURRENT ||
               kernel_state.running_interaction() == nullptr) {
        // Without a running interaction the threads initialise: each edge is internal to its
        // thread and touches its own data alone, so all threads take theirs in one step.
        const CFAEdge* message = message_edge(started);
        for (const edge_list_t& threads_edges : runnable_choices()) {
            // Owned here until a label takes it: a stopped transfer leaves it behind.
            std::unique_ptr<edge_list_t> edges(new edge_list_t());
            // With message m and thread edges a and b the joint step holds m, a, b; without a
            // message it holds a, b.
            if (message != nullptr) {
                edges->push_back(message);
            }
            edges->insert(edges->end(), threads_edges.begin(), threads_edges.end());
            Logger::log << Logger::level(1)
                        << "KernelMixedLazyAbs: Compute post image of transitions "
                           "simultaneously "
                        << (started != nullptr ? started->name() : std::string("wait_primitive"))
                        << Logger::end;
            ConcAbstractState* post;
            {
                Timed timed(stat_.transfer_count, stat_.transfer_time);
                post = transfer.transfer(state, *edges);
            }
            auto* label = new Label();
            label->edges = edges.release();
            add_successor(post, label);
        }
        add_children_to_work_list(node, work_list, analysis);
    } else if (const CFAEdge* message = message_edge(started)) {
        // Sequential mode, first node of an interaction that transfers data: the message and one
        // edge of each runnable thread form one step, with a child for each combination of
        // alternatives.
        Logger::log << Logger::level(1) << "KernelMixedLazyAbs: Executing message passing in  "
                    << started->name() << "." << Logger::end;
        for (const edge_list_t& threads_edges : runnable_choices()) {
            std::unique_ptr<edge_list_t> edges(new edge_list_t(threads_edges));
            ConcAbstractState* post;
            {
                Timed timed(stat_.transfer_count, stat_.transfer_time);
                post = transfer.transfer(state, *message, *edges);
            }
            auto* label = new Label();
            // Setting both `edge` and `edges` marks a message step; a joint step sets `edges`
            // alone and a single thread's step `edge` alone. `recompute` tells the three apart by
            // this.
            label->edge = message;
            label->edges = edges.release();
            add_successor(post, label);
        }
        add_children_to_work_list(node, work_list, analysis);
    } else {
        Logger::log << Logger::level(1) << "KernelMixedLazyAbs: Running thread is "
                    << running->name() << "." << Logger::end;
        edge_list_t edges;
        // Only the first runnable thread moves. The others take their turn in the nodes below, so
        // one order of the threads is explored and not every interleaving.
        kernel_->thread_step_edges(state, *running, edges);
        // Asks the running interaction, not the label, so the flag is set for every single-thread
        // step of such an interaction, including those well after its message was passed.
        const bool transferred = message_edge(kernel_state.running_interaction()) != nullptr;
        // Two or more edges are alternatives: one child each.
        for (const CFAEdge* edge : edges) {
            Logger::log << Logger::level(1)
                        << "KernelMixedLazyAbs: Compute post image of transition "
                        << port_text(*edge) << Logger::end;
            ConcAbstractState* post;
            {
                Timed timed(stat_.transfer_count, stat_.transfer_time);
                post = transfer.transfer(state, *edge, true);
            }
            auto* label = new Label();
            label->edge = edge;
            label->ignore_guard = transferred;
            add_successor(post, label);
        }
        add_children_to_work_list(node, work_list, analysis);
    }
    // Marked last: only EXPANDED nodes may cover others, so a node whose expansion was cut short
    // by an exception is not taken for complete. The stamp places this moment in the order that
    // `uncover_leaves` compares.
    node.mark_stamped(ARTNode::EXPANDED);
}

// Turns each state the kernel returns into a child whose label names the interaction started. The
// time spent goes to the scheduler statistics, not to the transfers.
void ConcLazyAbsWithKernel::run_kernel(ARTNode& node, work_list_t& work_list,
                                       const ConcProgramAnalysis& analysis) const {
    std::unique_ptr<BIPKernelNew::states_t> successors;
    {
        Timed timed(stat_.scheduler_count, stat_.scheduler_time);
        successors.reset(kernel_->run(node));
    }
    // No list is treated like an empty one: the node gets no child and ends its branch.
    if (successors != nullptr) {
        for (ConcPredAbsStateWithKernel* successor : *successors) {
            auto* label = new Label();
            // A successor without a running interaction gets a label with nothing set, which
            // `is_kernel_step` still recognises as a step of the kernel.
            label->interaction = successor->kernel_state() != nullptr
                                     ? successor->kernel_state()->running_interaction()
                                     : nullptr;
            log_added(*node.add_child(label, successor));
        }
    }
    add_children_to_work_list(node, work_list, analysis);
}

// Adds to a scheduling point the successors its first, reduced expansion left out. The children it
// already has stay in place with their subtrees.
void ConcLazyAbsWithKernel::fully_expand_node(ARTNode& node, const ConcProgramAnalysis& analysis,
                                              work_list_t& work_list) const {
    std::unique_ptr<BIPKernelNew::states_t> successors;
    {
        Timed timed(stat_.scheduler_count, stat_.scheduler_time);
        successors.reset(kernel_->complete(node));
    }
    // As after `run_kernel`: the child of a started interaction keeps the kernel's state, and
    // its expansion passes the connector's message. Passing it here too would run the down
    // action twice.
    std::vector<ARTNode*> added;
    if (successors != nullptr) {
        for (ConcPredAbsStateWithKernel* successor : *successors) {
            auto* label = new Label();
            label->interaction = successor->kernel_state() != nullptr
                                     ? successor->kernel_state()->running_interaction()
                                     : nullptr;
            ARTNode* child = node.add_child(label, successor);
            log_added(*child);
            added.push_back(child);
        }
        successors->clear();
    }
    // Hands over the new children alone; the earlier ones may be expanded, covered or queued
    // already.
    add_nodes_to_work_list(added, work_list, analysis);
}

// Not a pure query: `covering_node` may narrow the sleep set of the node it finds and queue new
// work.
bool ConcLazyAbsWithKernel::is_covered(const ARTNode& node, const ConcProgramAnalysis& analysis,
                                       const ARTWithKernel& art, work_list_t& work_list) const {
    return covering_node(node, analysis, art, work_list) != nullptr;
}

// Looks among the expanded nodes at the same location for one whose state includes this node's,
// and returns the first. Marking the node as covered is left to the caller. There are two routes,
// a lookup by key and a plain scan, and both keep the same count of refused candidates.
ARTNode* ConcLazyAbsWithKernel::covering_node(const ARTNode& node,
                                              const ConcProgramAnalysis& analysis,
                                              const ARTWithKernel& art,
                                              work_list_t& work_list) const {
    const ConcLoc* location = ARTWithKernel::location_of(node.state());
    if (location == nullptr) {
        return nullptr;
    }
    Logger::log << Logger::level(2) << "KernelMixedLazyAbs: Check coverage ART node " << node.id()
                << "." << Logger::end;
    const auto found = art.loc_nodes().find(location);
    if (found == art.loc_nodes().end()) {
        return nullptr;
    }
    const ConcStopOperator& stop = *analysis.stop_operator();
    const BIPKernelStateNew& kernel_state = *kernel_state_of(node).kernel_state();
    // Candidates whose kernel states differ from the node's are refused by the state order's
    // first test: they are counted as checked without asking.
    using StateOrder = ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelStateOrder;
    const auto* kernel_stop = dynamic_cast<const ConcPredAbsWithKernelStopOperator*>(&stop);
    std::uint64_t key = 0;
    const bool keyed = kernel_stop != nullptr && node.coverage_key(key, &StateOrder::kernel_key);
    std::uint64_t refused = 0;
    // Reports the count on each way out, an exception included. It holds a reference, so it sees
    // the value `refused` has at that moment, and it is declared after that variable so that it is
    // destroyed first.
    struct Refusals {
        const ConcPredAbsWithKernelStopOperator* stop;
        const std::uint64_t& count;
        ~Refusals() {
            if (stop != nullptr) {
                stop->count_kernel_refusals(count);
            }
        }
    } refusals{kernel_stop, refused};
    // Covers the node unless the sleep sets forbid it, after narrowing them.
    const auto covered_by = [&](ARTNode* other) {
        // If the other node sleeps {a, b} and this one {b}, then a, held back below the other,
        // could still be started from here. The other node must give up a before it can stand for
        // this one.
        if (kernel_->sleep_sets_enabled() &&
            !BIPKernelNew::sleep_set_allows_cover(*kernel_state_of(*other).kernel_state(),
                                                  kernel_state)) {
            Logger::log << Logger::level(2) << "KernelMixedLazyAbs: ART node " << other->id()
                        << " covers ART node " << node.id()
                        << " once its sleep set is narrowed to that node's." << Logger::end;
            narrow_sleep_set(*other, kernel_state.sleep_set(), work_list, analysis);
        }
        return other;
    };
    // The tree keeps the EXPANDED nodes of a location by key: only those that may cover are
    // asked, the others are counted as refused (unless every check is to be logged).
    std::vector<ARTNode*> candidates;
    if (keyed && Logger::log.get_verbosity() < 3 && art.coverage_candidates(node, candidates)) {
        std::uint64_t asked = 0;
        for (ARTNode* other : candidates) {
            bool stops;
            try {
                stops = stop.should_stop(*node.state(), *other->state());
            } catch (...) {
                // Set before the exception travels on, since the destructor of `refusals` reads it
                // during unwinding.
                refused = art.expanded_before(node, *other) - asked;
                throw;
            }
            if (stops) {
                // Gives the number the scan below would have reached. With 5 expanded nodes before
                // the match and 2 candidates asked in vain, 3 were refused by key; the match
                // itself is in neither number.
                refused = art.expanded_before(node, *other) - asked;
                return covered_by(other);
            }
            ++asked;
        }
        // No candidate covers the node, so each other expanded node that was not asked counts as
        // refused.
        refused = art.expanded_others(node) - asked;
        return nullptr;
    }
    for (ARTNode* other : *found->second) {
        // A covered node has no subtree of its own to stand for another, and an unexpanded one has
        // none yet, so both are passed over, as is the node itself.
        if (other == &node || other->mark() != ARTNode::EXPANDED) {
            continue;
        }
        Logger::log << Logger::level(3)
                    << "KernelMixedLazyAbs: - Check entailment against ART node " << other->id()
                    << Logger::end;
        std::uint64_t other_key = 0;
        // Unequal keys prove unequal kernel states. If either node has no key, nothing is proved
        // and the full check decides.
        if (keyed && other->coverage_key(other_key, &StateOrder::kernel_key) && other_key != key) {
            ++refused;
            continue;
        }
        if (stop.should_stop(*node.state(), *other->state())) {
            // Returns at once, which matters: narrowing may add nodes to the tree, so the walk
            // over this location's nodes must not go on afterwards.
            return covered_by(other);
        }
    }
    return nullptr;
}

// Makes a node hold back fewer interactions, so that it can cover one with a smaller sleep set. An
// expanded scheduling point starts what wakes up, a covered node is queued for a new check, and a
// node inside an interaction passes the change down. A scheduling point not yet expanded just
// keeps the smaller set for its own expansion.
void ConcLazyAbsWithKernel::narrow_sleep_set(ARTNode& node,
                                             const BIPKernelStateNew::sleep_set_t& sleep_set,
                                             work_list_t& work_list,
                                             const ConcProgramAnalysis& analysis) const {
    // `kernel_state_of` gives a const view, but the node is held by a non-const reference and its
    // kernel state is changed below.
    auto& state = const_cast<ConcPredAbsStateWithKernel&>(kernel_state_of(node));
    BIPKernelStateNew& kernel_state = *state.kernel_state();
    const bool scheduling_point = find_running_thread(kernel_state) == nullptr;
    if (scheduling_point && node.mark() == ARTNode::EXPANDED) {
        // The kernel expanded the node: it starts what its sleep set held back.
        std::unique_ptr<BIPKernelNew::states_t> successors;
        {
            Timed timed(stat_.scheduler_count, stat_.scheduler_time);
            successors.reset(kernel_->wake_up(node, sleep_set));
        }
        std::vector<ARTNode*> added;
        for (ConcPredAbsStateWithKernel* successor : *successors) {
            auto* label = new Label();
            label->interaction = successor->kernel_state()->running_interaction();
            ARTNode* child = node.add_child(label, successor);
            log_added(*child);
            added.push_back(child);
        }
        // Older children keep their place and marks; only those just started need exploring.
        add_nodes_to_work_list(added, work_list, analysis);
        return;
    }
    kernel_state.narrow_sleep_set(sleep_set);
    if (node.mark() == ARTNode::COVERED) {
        // What covered it may not cover it with the smaller sleep set: it is checked again.
        node.unmark();
        // Taken out first so that the node has a single entry, even if it was waiting already.
        node.art().remove_from_work_lists(node);
        work_list.push_back(&node);
        return;
    }
    if (!scheduling_point) {
        // Inside an interaction the steps carry the sleep set on to the next scheduling point.
        std::vector<ARTNode*> children;
        for (const auto& entry : node.children()) {
            children.push_back(entry.second);
        }
        // The recursion ends on each path at the next scheduling point, or earlier at a covered
        // node or one without children.
        for (ARTNode* child : children) {
            narrow_sleep_set(*child, sleep_set, work_list, analysis);
        }
    }
}

// After a repair, a covered leaf may have lost the node that covered it, or that node's state may
// have shrunk. Leaves covered later than the given node was stamped are therefore put back for a
// new check.
void ConcLazyAbsWithKernel::uncover_leaves(ARTWithKernel& art, const ARTNode& node,
                                           work_list_t& work_list) const {
    for (ARTNode* leaf : art.leaves()) {
        // A node can cover only once it is expanded, so coverage older than the stamp cannot rest
        // on that expansion. With a stamp of 7, a leaf covered at 9 is reopened and one covered at
        // 5 stays.
        if (leaf->mark() == ARTNode::COVERED && leaf->stamp() > node.stamp()) {
            leaf->unmark();
            work_list.push_back(leaf);
        }
    }
}

// Climbs from the parent towards the root and returns the nearest expanded ancestor at the same
// location whose state includes this node's. Null means no such ancestor, or a fully expanded
// scheduling point met on the way.
ARTNode* ConcLazyAbsWithKernel::unguarded_cycle(const ARTNode& node,
                                                const ConcProgramAnalysis& analysis) const {
    const ConcLoc* location = ARTWithKernel::location_of(node.state());
    // A branch that leaves the cycle unexplored does not excuse it: the interaction the kernel
    // started there may turn out disabled by the data, and what the reduced sets on the cycle
    // left out is then never taken. A fully expanded scheduling point does: the walk ends there.
    for (ARTNode* ancestor = node.parent(); ancestor != nullptr; ancestor = ancestor->parent()) {
        // Tested before the match on the same ancestor. A fully expanded scheduling point that
        // would itself close the cycle thus gives null, and the node is left to ordinary coverage.
        if (ancestor->fully_expanded() &&
            find_running_thread(*kernel_state_of(*ancestor).kernel_state()) == nullptr) {
            return nullptr;
        }
        const ConcLoc* ancestor_location = ARTWithKernel::location_of(ancestor->state());
        // The comparisons of location and mark come before `should_stop`, so the entailment check
        // is made only for ancestors that could close a cycle.
        if (location != nullptr && ancestor_location != nullptr &&
            location->locations().size() == ancestor_location->locations().size() &&
            location->equals(*ancestor_location) && ancestor->mark() == ARTNode::EXPANDED &&
            analysis.stop_operator()->should_stop(*node.state(), *ancestor->state())) {
            return ancestor;
        }
    }
    return nullptr;
}

bool ConcLazyAbsWithKernel::is_po_reduce_cycle_detected(const ARTNode& node,
                                                        const ConcProgramAnalysis& analysis) const {
    return unguarded_cycle(node, analysis) != nullptr;
}

// Completes the cycle but does not mark the node as covered. `reach` makes the two calls itself,
// because it also needs the ancestor for the covering.
void ConcLazyAbsWithKernel::enforce_cycle_requirement(ARTNode& node, ConcProgramAnalysis& analysis,
                                                      work_list_t& work_list) const {
    // Found before the expansion below, which excuses the cycle.
    if (ARTNode* closing = unguarded_cycle(node, analysis)) {
        enforce_cycle(node, *closing, analysis, work_list);
    }
}

void ConcLazyAbsWithKernel::enforce_cycle(ARTNode& node, ARTNode& closing,
                                          const ConcProgramAnalysis& analysis,
                                          work_list_t& work_list) const {
    // Completes the nearest reduced scheduling point above the node, and only that one.
    // `unguarded_cycle` met no fully expanded one up to the closing ancestor, so a scheduling
    // point on that stretch is still reduced, and a run round the cycle passes through the one
    // completed here.
    for (ARTNode* ancestor = node.parent(); ancestor != nullptr; ancestor = ancestor->parent()) {
        const ConcPredAbsStateWithKernel& state = kernel_state_of(*ancestor);
        if (find_running_thread(*state.kernel_state()) == nullptr && !ancestor->fully_expanded()) {
            fully_expand_node(*ancestor, analysis, work_list);
            break;
        }
    }
    // The node is covered by the ancestor that closes the cycle, whose sleep set (with the
    // subtree's down to the scheduling points) is narrowed to the node's.
    const BIPKernelStateNew& kernel_state = *kernel_state_of(node).kernel_state();
    if (kernel_->sleep_sets_enabled() &&
        !BIPKernelNew::sleep_set_allows_cover(*kernel_state_of(closing).kernel_state(),
                                              kernel_state)) {
        narrow_sleep_set(closing, kernel_state.sleep_set(), work_list, analysis);
    }
}

// Finds cycles that lead through coverage across branches, which a walk along ancestors misses: a
// leaf below x is covered by y while a leaf below y is covered by x. One reduced scheduling point
// of such a cycle is completed. Returns true if anything changed, and the caller then has to drain
// the list and ask again.
bool ConcLazyAbsWithKernel::close_reduced_cycles(ARTWithKernel& art,
                                                 const ConcProgramAnalysis& analysis,
                                                 work_list_t& work_list) const {
    // The nodes, parents first.
    std::vector<ARTNode*> nodes;
    // Maps a node to its position in `nodes`; the graph and the component search below work on
    // these positions alone.
    std::unordered_map<const ARTNode*, std::size_t> index_of;
    std::vector<ARTNode*> pending{art.root()};
    while (!pending.empty()) {
        // A child is pushed only when its parent is taken out, so an ancestor has a smaller index
        // than its descendants. The choice of the scheduling point below uses this.
        ARTNode* node = pending.back();
        pending.pop_back();
        index_of.emplace(node, nodes.size());
        nodes.push_back(node);
        for (const auto& entry : node->children()) {
            pending.push_back(entry.second);
        }
    }
    const auto scheduling_point = [&](const ARTNode& node) {
        return find_running_thread(*kernel_state_of(node).kernel_state()) == nullptr;
    };
    // A concrete run through the tree goes from a node to a child, or from a covered node on to
    // the node covering it; at a fully expanded scheduling point it makes progress.
    bool changed = false;
    std::vector<std::vector<std::size_t>> successors(nodes.size());
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        ARTNode& node = *nodes[v];
        // Without outgoing edges the node cannot lie on a cycle of the graph, so cycles broken by
        // a completed scheduling point drop out here.
        if (node.mark() == ARTNode::EXPANDED && node.fully_expanded() && scheduling_point(node)) {
            continue;
        }
        for (const auto& entry : node.children()) {
            successors[v].push_back(index_of.at(entry.second));
        }
        if (node.mark() != ARTNode::COVERED) {
            continue;
        }
        ARTNode* covering = node.covering();
        // A covering node may have been deleted, or unmarked by a repair. Its coverage proves
        // nothing then, and no edge is entered for it.
        if (covering == nullptr || covering->mark() != ARTNode::EXPANDED) {
            // What covered it has gone: it is explored again.
            node.unmark();
            art.remove_from_work_lists(node);
            work_list.push_back(&node);
            changed = true;
            continue;
        }
        successors[v].push_back(index_of.at(covering));
    }
    // Strongly connected components (Tarjan's algorithm without recursion); each that holds a
    // cycle gets one of its scheduling points completed.
    const std::size_t none = nodes.size();
    // The number of nodes is neither a valid index nor a visit number, so it can stand for "not
    // visited" here and for "no choice" below.
    std::vector<std::size_t> order(nodes.size(), none);
    // The smallest visit number known to be reachable from the node while staying on the component
    // stack.
    std::vector<std::size_t> low(nodes.size(), 0);
    std::vector<bool> on_stack(nodes.size(), false);
    std::vector<std::size_t> stack;
    // Stands in for the call stack: a node and the position of its next successor. A deep tree
    // then costs heap memory instead of recursion depth.
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    std::size_t counter = 0;
    std::vector<ARTNode*> to_complete;
    for (std::size_t start = 0; start < nodes.size(); ++start) {
        if (order[start] != none) {
            continue;
        }
        calls.emplace_back(start, 0);
        order[start] = low[start] = counter++;
        stack.push_back(start);
        on_stack[start] = true;
        while (!calls.empty()) {
            auto& [v, next] = calls.back();
            if (next < successors[v].size()) {
                // `v` and `next` refer into `calls`, and the `emplace_back` below may move its
                // storage. The position is advanced here, and neither name is used after a push.
                const std::size_t w = successors[v][next++];
                if (order[w] == none) {
                    order[w] = low[w] = counter++;
                    stack.push_back(w);
                    on_stack[w] = true;
                    calls.emplace_back(w, 0);
                } else if (on_stack[w]) {
                    // A visited node no longer on the stack belongs to a finished component and
                    // must not lower the number.
                    low[v] = std::min(low[v], order[w]);
                }
                continue;
            }
            // Copied because `pop_back` ends the element `v` refers to.
            const std::size_t done = v;
            calls.pop_back();
            if (!calls.empty()) {
                // The step a recursive version would make after its call returns: the caller
                // inherits the smallest number its successor could reach.
                low[calls.back().first] = std::min(low[calls.back().first], low[done]);
            }
            // Only the first visited node of a component keeps its own number. Take the path 0, 1,
            // 2 with node 2 covered by 1: low[2] becomes 1, so 2 is left on the stack; node 1 has
            // low 1 and order 1 and takes off the component {2, 1}; node 0 remains alone.
            if (low[done] != order[done]) {
                continue;
            }
            std::vector<std::size_t> component;
            std::size_t w;
            do {
                w = stack.back();
                stack.pop_back();
                on_stack[w] = false;
                component.push_back(w);
            } while (w != done);
            // A single node is no cycle here: a tree node is not its own child, and a cover edge
            // runs from a COVERED node to an EXPANDED one, so no edge leads back to its source.
            if (component.size() < 2) {
                continue;
            }
            // The shallowest reduced scheduling point of the cycle (parents come first).
            std::size_t chosen = none;
            for (const std::size_t u : component) {
                const ARTNode& node = *nodes[u];
                if (node.mark() == ARTNode::EXPANDED && !node.fully_expanded() &&
                    scheduling_point(node) && (chosen == none || u < chosen)) {
                    chosen = u;
                }
            }
            // A cycle without a reduced scheduling point is left as it is, since there is no
            // expansion to complete on it.
            if (chosen != none) {
                to_complete.push_back(nodes[chosen]);
            }
        }
    }
    // Done after the search, because completing a node adds children to the tree, while the
    // indices and edges above describe it as it was.
    for (ARTNode* node : to_complete) {
        Logger::log << Logger::level(2) << "KernelMixedLazyAbs: ART node " << node->id()
                    << " lies on a cycle through coverage, enforce cycle requirement."
                    << Logger::end;
        fully_expand_node(*node, analysis, work_list);
        // Set even if the kernel returned no new successor; the caller then runs the check again
        // on the tree as it now stands.
        changed = true;
    }
    return changed;
}

// Picks the repair that follows a refinement. Each one must leave at least the changed part of the
// tree on the work list, or the search could end on outdated states.
void ConcLazyAbsWithKernel::refine_art(ARTWithKernel& art, const ARTRefinement& refinement,
                                       const ConcProgramAnalysis& analysis, CExWithKernel& cex,
                                       work_list_t& work_list) const {
    switch (refinement.heuristics) {
    case KEEP_SUBTREE:
        refine_keep_subtree(art, analysis, cex, work_list);
        break;
    case REMOVE_SUBTREE:
        refine_remove_subtree(art, analysis, cex, work_list);
        break;
    // Takes RESTART_TREE and any other value. This repair needs no backtrack point, so it also
    // works after a refinement that failed.
    default:
        refine_restart_tree(art, work_list);
        break;
    }
}

namespace {

// The second test catches kernel steps that started no interaction. A joint step is not mistaken
// for one even when its list is empty, since the list itself is set.
bool is_kernel_step(const Label& label) {
    return label.interaction != nullptr || (label.edge == nullptr && label.edges == nullptr);
}

} // namespace

// Repeats the step recorded on the label from the parent's present state, which gives a more
// precise result once predicates were added. The caller owns the state returned. Kernel steps are
// counted among the transfers here as well.
ConcAbstractState* ConcLazyAbsWithKernel::recompute(const ARTNode& parent, const ARTNode& successor,
                                                    const Label& label,
                                                    const ConcProgramAnalysis& analysis) const {
    Timed timed(stat_.transfer_count, stat_.transfer_time);
    ConcTransferRelation& transfer = *analysis.transfer_relation();
    if (is_kernel_step(label)) {
        // A kernel step changes no data: the parent's present regions under the successor's
        // kernel state.
        const auto* from = dynamic_cast<const ConcPredAbsStateWithKernel*>(parent.state());
        const auto* to = dynamic_cast<const ConcPredAbsStateWithKernel*>(successor.state());
        // Without a kernel state on the successor there is nothing to combine, so its state is
        // returned as a copy.
        if (from == nullptr || to == nullptr || to->kernel_state() == nullptr) {
            return successor.state()->clone();
        }
        // The data must come from the parent, whose regions may just have been refined, while the
        // kernel part is kept from the successor, as the scheduler's step is not run again.
        auto* state = new ConcPredAbsStateWithKernel(*from);
        state->set_kernel_state(new BIPKernelStateNew(*to->kernel_state()));
        return state;
    }
    // Mirrors the labels made in `expand_node`: `edge` alone is a step of one thread, both fields
    // are a message step, `edges` alone is a joint step.
    if (label.edges == nullptr) {
        return transfer.transfer(*parent.state(), *label.edge, true);
    }
    if (label.edge != nullptr) {
        return transfer.transfer(*parent.state(), *label.edge, *label.edges);
    }
    return transfer.transfer(*parent.state(), *label.edges);
}

// The repair that keeps most of the tree: states below the backtrack point are recomputed in
// place, and the callbacks tell the walk how to reopen a node or queue it again. It costs more
// transfers than a removal but spares exploring unchanged parts anew.
void ConcLazyAbsWithKernel::refine_keep_subtree(ARTWithKernel& art,
                                                const ConcProgramAnalysis& analysis,
                                                CExWithKernel& cex, work_list_t& work_list) const {
    Logger::log << Logger::level(2) << "LazyAbs: Keep subtrees of ART." << Logger::end;
    ARTNode* bt_point = cex.bt_point();
    assert(bt_point != nullptr && "bt_point != 0");
    Logger::log << Logger::level(2) << "LazyAbs: Backtrack point is ART node " << bt_point->id()
                << "." << Logger::end;
    std::unique_ptr<ConcAbstractState> bottom(analysis.domain()->bottom());
    const ConcAbstractDomain::AbstractStateOrder& order = *analysis.domain()->state_order();
    // The node's state recomputed from its parent's, or null when it is empty.
    const auto restated = [&](const ARTNode& node) -> ConcAbstractState* {
        Logger::log << Logger::level(2) << "LazyAbs: Compute post image of transition "
                    << Logger::end;
        ConcAbstractState* state = recompute(*node.parent(), node, *node.label(), analysis);
        // An empty state is freed here, so the walk receives either a state it can use or null.
        if (order.subseteq(*state, *bottom)) {
            delete state;
            return nullptr;
        }
        return state;
    };
    // The label at the backtrack point selects the child on the error path. The end of the list or
    // a null label gives no child.
    const auto lit = cex.bt_point_begin();
    ARTNode* first = lit != cex.labels.end() && *lit != nullptr ? bt_point->child(**lit) : nullptr;
    assert(first != nullptr && "succ_cex_node != 0");
    const ARTNode* uncover_from = bt_point;
    const bool end_kept = restate_subtree(
        *bt_point, first, cex.end, uncover_from, restated,
        [&](ARTNode& node) { reopen(node, work_list); },
        [&](ARTNode& node) {
            art.remove_from_work_lists(node);
            work_list.push_back(&node);
        });
    // Runs once the walk is over, since until then the states that coverage rests on are still
    // changing.
    uncover_leaves(art, *uncover_from, work_list);
    if (end_kept) {
        // The error leaf left the work list when it was chosen; with its new state it is
        // explored again.
        cex.end->unmark();
        art.remove_from_work_lists(*cex.end);
        work_list.push_back(cex.end);
    }
}

// Turns a node back into an unexplored leaf with its present state: the subtree goes, the mark and
// the sleep set are cleared, and the node is queued.
void ConcLazyAbsWithKernel::reopen(ARTNode& node, work_list_t& work_list) const {
    std::vector<ARTNode*> doomed;
    // Collected first, so that the walk over `children()` has ended before a child is deleted.
    for (const auto& entry : node.children()) {
        doomed.push_back(entry.second);
    }
    for (ARTNode* child : doomed) {
        Logger::log << Logger::level(2) << "LazyAbs: Deleting ART starting from ART node "
                    << child->id() << "." << Logger::end;
        delete_subtree_in_time(child);
    }
    node.unmark();
    if (auto* with_kernel = dynamic_cast<ConcPredAbsStateWithKernel*>(node.state());
        with_kernel != nullptr && with_kernel->kernel_state() != nullptr) {
        // The sleep set also holds what the kernel started from this node. Kept, it would hold
        // those interactions back in the next expansion although their subtrees have just been
        // deleted. An empty set can only lead to more exploration, not less.
        with_kernel->kernel_state()->clear_sleep_set();
    }
    node.art().remove_from_work_lists(node);
    work_list.push_back(&node);
}

// Recomputes just the first state after the backtrack point. If it is empty, that child is deleted
// with all below it; if not, the child stays with the new state, loses its subtree and is expanded
// again.
void ConcLazyAbsWithKernel::refine_remove_subtree(ARTWithKernel& art,
                                                  const ConcProgramAnalysis& analysis,
                                                  CExWithKernel& cex,
                                                  work_list_t& work_list) const {
    Logger::log << Logger::level(2) << "KernelMixedLazyAbs: Remove subtrees of ART." << Logger::end;
    ARTNode* bt_point = cex.bt_point();
    assert(bt_point != nullptr && "bt_point != 0");
    Logger::log << Logger::level(2) << "KernelMixedLazyAbs: Backtrack point is ART node "
                << bt_point->id() << " " << location_text(*bt_point) << "." << Logger::end;
    auto lit = cex.bt_point_begin();
    assert(lit != cex.labels.end() && *lit && "*lit");
    if (lit == cex.labels.end() || *lit == nullptr) {
        return;
    }
    // Refers to a label owned by the counterexample, which therefore has to stay alive until this
    // method returns.
    const Label& label = **lit;
    ARTNode* succ_cex_node = bt_point->child(label);
    assert(succ_cex_node != nullptr && "succ_cex_node != 0");
    if (succ_cex_node == nullptr) {
        return;
    }
    if (is_kernel_step(label)) {
        // A kernel step can leave only a node without a runnable thread; this is checked in builds
        // with assertions.
        const bool has_no_runnable =
            find_running_thread(*kernel_state_of(*bt_point).kernel_state()) == nullptr;
        assert(has_no_runnable && "has_no_runnable");
        (void)has_no_runnable;
    } else {
        Logger::log << Logger::level(2) << "KernelMixedLazyAbs: Compute post image of transition "
                    << label.to_string() << Logger::end;
    }
    std::unique_ptr<ConcAbstractState> bottom(analysis.domain()->bottom());
    // Ownership splits below: an empty state is deleted, any other passes to the child node.
    ConcAbstractState* state = recompute(*bt_point, *succ_cex_node, label, analysis);

    std::vector<ARTNode*> doomed;
    const ARTNode* uncover_from;
    const bool stays = !analysis.domain()->state_order()->subseteq(*state, *bottom);
    if (!stays) {
        delete state;
        doomed.push_back(succ_cex_node);
        // The child is about to be deleted and its stamp could not be read afterwards, so the
        // backtrack point serves as the reference.
        uncover_from = bt_point;
    } else {
        succ_cex_node->set_abstract_state(state);
        for (const auto& entry : succ_cex_node->children()) {
            doomed.push_back(entry.second);
        }
        uncover_from = succ_cex_node;
    }
    for (ARTNode* node : doomed) {
        Logger::log << Logger::level(2)
                    << "KernelMixedLazyAbs: Deleting ART starting from ART node " << node->id()
                    << "." << Logger::end;
        delete_subtree_in_time(node);
    }
    if (stays) {
        // The same steps as in `reopen`, and for the same reasons: the sleep set still names
        // interactions whose subtrees are gone.
        succ_cex_node->unmark();
        if (auto* with_kernel = dynamic_cast<ConcPredAbsStateWithKernel*>(succ_cex_node->state());
            with_kernel != nullptr && with_kernel->kernel_state() != nullptr) {
            with_kernel->kernel_state()->clear_sleep_set();
        }
        Logger::log << Logger::level(2) << "KernelMixedLazyAbs: Adding ART node "
                    << succ_cex_node->id() << " into worklist." << Logger::end;
        art.remove_from_work_lists(*succ_cex_node);
        work_list.push_back(succ_cex_node);
    }
    // Comes after the deletions, so the leaves visited are those that remain, and the reference
    // node is one that survived.
    uncover_leaves(art, *uncover_from, work_list);
}

// Drops everything below the root and queues the root with its state unchanged; the predicates
// found so far act when the tree is built anew. No leaves need uncovering, because no other node
// is left.
void ConcLazyAbsWithKernel::refine_restart_tree(ARTWithKernel& art, work_list_t& work_list) const {
    Logger::log << Logger::level(2) << "LazyAbs: Restart ART." << Logger::end;
    ARTNode* root = art.root();
    std::vector<ARTNode*> doomed;
    for (const auto& entry : root->children()) {
        doomed.push_back(entry.second);
    }
    for (ARTNode* node : doomed) {
        Logger::log << Logger::level(2) << "LazyAbs: Deleting ART starting from ART node "
                    << node->id() << "." << Logger::end;
        delete_subtree_in_time(node);
    }
    root->unmark();
    if (auto* with_kernel = dynamic_cast<ConcPredAbsStateWithKernel*>(root->state());
        with_kernel != nullptr && with_kernel->kernel_state() != nullptr) {
        // The kernel put what it started into the sleep set; the new expansion starts afresh.
        with_kernel->kernel_state()->clear_sleep_set();
    }
    // The root may be waiting already; taking it out first leaves a single entry.
    art.remove_from_work_lists(*root);
    work_list.push_back(root);
}

} // namespace tarnwick
