/*
 * Computes the successors of a concurrent state one interaction at a time: it takes the steps
 * enabled at the state's location, shrinks them to a reduced set, filters them by sleep sets, and
 * makes one state per remaining step with the participants set runnable. An edge internal to a
 * component is wrapped in an interaction of its own, so both kinds of step follow one path.
 * Expansion records in the node's kernel state what it chose and what it slept on; later
 * completions and wake-ups add successors that were left out. Steps are told apart by address, so
 * each needs one lasting object.
 */
#include "src/bip_kernel_new/bip_kernel_new.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <memory>
#include <ostream>

#include "src/analysis/conc_program_analysis.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_analysis.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_error_condition.h"
#include "src/cfa/cfa.h"
#include "src/cfa/interference.h"
#include "src/utils/logger.h"
#include "src/utils/time_limit.h"

namespace tarnwick {

namespace {

using vostrel::Logger;

// The port of the kernel's internal steps: a keyword of the language, so no port has its name.
const char* const internal_port = "internal";

// The function-local static gives an edge without a named port a string that outlives the call, so
// both paths can return a reference.
const std::string& port_name(const CFAEdge& edge) {
    static const std::string none;
    return edge.port() != nullptr && edge.port()->name() != nullptr ? edge.port()->name()->name()
                                                                    : none;
}

void log_reduction(std::size_t before, std::size_t after) {
    Logger::log << Logger::level(2) << "LazyAbs: Partial order reduction is enabled."
                << Logger::end;
    Logger::log << Logger::level(2) << "LazyAbs: Number of interactions before reduction " << before
                << Logger::end;
    Logger::log << Logger::level(2) << "LazyAbs: Number of interactions after reduction " << after
                << Logger::end;
}

// The reference is const even though the node's state can be changed; callers that must write to
// the kernel state go through node_kernel_state, or cast as wake_up does.
const ConcPredAbsStateWithKernel& kernel_state_of(const ARTWithKernel::ARTNode& node) {
    const auto* abs_state = dynamic_cast<const ConcPredAbsStateWithKernel*>(node.state());
    assert(abs_state != nullptr && "abs_state != 0");
    return *abs_state;
}

} // namespace

void BIPKernelStat::reset() {
    attempts = 0;
    reductions = 0;
}

void BIPKernelStat::print(std::ostream& out) const {
    // With 3 reductions in 4 attempts this is 75; without attempts it is 0, which avoids a
    // division by zero. The casts come before the division, since an integer quotient would drop
    // the fraction.
    const double average =
        attempts == 0 ? 0.0 : static_cast<double>(reductions) / static_cast<double>(attempts) * 100;
    out << "  PO-reduction : " << std::endl;
    out << "    Number of reduction attempts : " << attempts << std::endl;
    out << "    Number of successful reductions : " << reductions << std::endl;
    out << "    Average percentage of reductions : " << average << "%" << std::endl;
}

// The interference relation may be null. Interference is then decided by shared components, both
// in interferes and in inherited_sleep_set.
BIPKernelNew::BIPKernelNew(const InteractionModel* model,
                           const BIPInterferenceRelation* interference,
                           bool persistent_sets_enabled, bool sleep_sets_enabled)
    : interference_(interference), persistent_sets_enabled_(persistent_sets_enabled),
      sleep_sets_enabled_(sleep_sets_enabled), sets_(model, interference) {}

namespace {

// The successors of a run, freed with the states made so far when a stop (the time limit) cuts
// the run short.
struct FreeStates {
    // The container holds plain pointers, so deleting it alone would leak the states. After
    // release() the caller owns both the container and the states.
    void operator()(BIPKernelNew::states_t* states) const {
        for (ConcPredAbsStateWithKernel* state : *states) {
            delete state;
        }
        delete states;
    }
};
using owned_states_t = std::unique_ptr<BIPKernelNew::states_t, FreeStates>;

} // namespace

BIPKernelNew::~BIPKernelNew() = default;

void BIPKernelNew::set_analysis(const ConcProgramAnalysis* analysis) {
    // Setting the same analysis again keeps what was remembered. The progress sets are kept even
    // on a change, since they are computed from the location alone, without a guard context.
    if (analysis != analysis_) {
        sets_.forget_expressions();
    }
    analysis_ = analysis;
}

bool BIPKernelNew::exists_runnable_thread(const ConcPredAbsStateWithKernel& state) const {
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    return kernel_state->exists_runnable_threads();
}

// A step with ports interferes with itself. For two different steps the relation is asked only
// when neither is internal, because it speaks of the model's interactions; an internal step
// interferes with whatever shares its component.
bool BIPKernelNew::interferes(const BIPInteraction& a, const BIPInteraction& b) const {
    if (&a == &b) {
        return !a.ports().empty();
    }
    if (interference_ != nullptr && internal_edge(a) == nullptr && internal_edge(b) == nullptr) {
        return interference_->has_interference(a, b);
    }
    return BIPInterferenceBuilder::has_same_thread(a, b);
}

// The sleep set of a successor is the given set minus the steps that interfere with the started
// one. Instead of calling interferes for each sleeper, it gathers the interfering steps from
// indexes and removes them in one go; the outcome must agree with interferes, or a step would stay
// asleep after something it depends on has moved.
BIPKernelStateNew::sleep_set_t
BIPKernelNew::inherited_sleep_set(const BIPKernelStateNew::sleep_set_t& sleeping,
                                  const BIPInteraction& started) const {
    // What interferes with the started interaction: through the relation the model's
    // interactions (sharing a component without one, or for an internal step), and the
    // internal steps sharing a component.
    std::vector<const BIPInteraction*> woken;
    // Matches interferes for a step compared with itself: having started, it does not stay asleep
    // in its own successor.
    if (!started.ports().empty()) {
        woken.push_back(&started);
    }
    // This is true only when the relation supplied the interfering model interactions. In the
    // other cases the loop below collects them by component, and one that shares two components
    // with the started step is then listed twice.
    const bool related = interference_ != nullptr && internal_edge(started) == nullptr &&
                         sets_.interfering_sleepers(started, woken);
    const ReducedSets::ModelIndex& index = sets_.model_index();
    for (const auto& pair : started.ports()) {
        const Symbol* component = Symbol::symbol(pair->component_name());
        if (!related) {
            const auto sharing = index.by_component.find(component);
            if (sharing != index.by_component.end()) {
                for (const std::size_t position : sharing->second) {
                    woken.push_back(index.interactions[position]);
                }
            }
        }
        // Internal steps are collected by component in both cases. The table holds those made so
        // far, which is enough: a step without an interaction object cannot be in a sleep set.
        const auto internal = internal_steps_.find(component);
        if (internal != internal_steps_.end()) {
            woken.insert(woken.end(), internal->second.begin(), internal->second.end());
        }
    }
    return BIPKernelStateNew::sleep_set_t::without(sleeping, woken);
}

void BIPKernelNew::interact_with_interaction(const BIPInteraction& interaction,
                                             std::vector<const BIPInteraction*>& out) const {
    // The callee fills a vector of non-const pointers, so the result is gathered here and appended
    // to the caller's list, whose earlier content stays.
    std::vector<BIPInteraction*> interfering;
    sets_.interact_with_interaction(interaction, interfering);
    out.insert(out.end(), interfering.begin(), interfering.end());
}

// A null result is how the rest of the kernel recognises an interaction of the model, as opposed
// to one made by internal_interaction.
const CFAEdge* BIPKernelNew::internal_edge(const BIPInteraction& interaction) const {
    auto found = internal_edges_.find(interaction.id());
    return found != internal_edges_.end() ? found->second : nullptr;
}

// Makes the interaction for an internal edge on first use and returns the same object from then
// on. Sleep sets, expansion steps and labels_child compare addresses, so a second object for the
// same edge would count as a different step.
const BIPInteraction* BIPKernelNew::internal_interaction(const CFAEdge& edge) {
    auto found = internal_interactions_.find(edge.id());
    if (found != internal_interactions_.end()) {
        return found->second.get();
    }
    const CFANode& from = edge.from();
    const CFA& cfa = from.cfa();
    // A wait location is named after the location in front of it.
    std::string place = from.name();
    // The name then comes from the source of the first incoming edge. For a wait location behind p
    // and an edge to q in component C, the interaction is called C.internal(p -> q).
    if (from.wait_location() && !from.in_edges().empty()) {
        place = (*from.in_edges().begin())->from().name();
    }
    auto interaction = std::make_unique<BIPInteraction>(cfa.name() + ".internal(" + place + " -> " +
                                                        edge.to().name() + ")");
    // The single port names the component, so the code that walks ports, such as successor and
    // inherited_sleep_set, handles an internal step like an interaction with one participant.
    interaction->add_port(internal_port, cfa.name());
    interaction->set_target_port_count(cfa.has_target() ? 1 : 0);
    // The plain pointer is taken before the move below. Moving the unique_ptr does not move the
    // interaction, so the pointers in the other two tables stay valid as long as
    // internal_interactions_ owns it.
    const BIPInteraction* made = interaction.get();
    internal_edges_.insert({made->id(), &edge});
    internal_steps_[Symbol::symbol(cfa.name())].push_back(made);
    internal_interactions_.insert({edge.id(), std::move(interaction)});
    return made;
}

// Appends in step order. A step without an interaction must carry an internal edge, which is
// dereferenced here.
void BIPKernelNew::as_interactions(const ReducedSets::steps_t& steps, interactions_t& out) {
    for (const ReductionStep& step : steps) {
        out.push_back(step.interaction != nullptr ? step.interaction
                                                  : internal_interaction(*step.internal_edge));
    }
}

// The context points into the analysis, so it must not outlive it. It stays empty when no analysis
// is set or when the analysis is of another type, since the cast gives null in both cases.
GuardContext BIPKernelNew::guard_context() const {
    const auto* analysis = dynamic_cast<const ConcPredAbsWithKernelAnalysis*>(analysis_);
    if (analysis == nullptr) {
        return GuardContext();
    }
    return GuardContext{&analysis->transition_builder(), &analysis->conc_precision()};
}

// Each list appended to the output is one way to pick edges for the interaction at the state's
// location. An internal step has exactly one way, its own edge.
void BIPKernelNew::interaction_edge_lists(const ConcPredAbsStateWithKernel& state,
                                          const BIPInteraction& interaction,
                                          std::vector<edge_list_t>& out) const {
    if (const CFAEdge* edge = internal_edge(interaction)) {
        out.push_back(edge_list_t{edge});
        return;
    }
    for (auto& choice : ReducedSets::interaction_edge_choices(interaction, state.conc_location())) {
        out.push_back(std::move(choice));
    }
}

// The members are positions in the location's enabled steps, so they are valid for that location
// only. With members {0, 2} the first and third enabled steps are appended.
void BIPKernelNew::as_interactions(const ReducedSets::Location& location,
                                   const ReducedSets::members_t& members, interactions_t& out) {
    ReducedSets::steps_t steps;
    for (const std::size_t index : members) {
        steps.push_back(location.enabled()[index]);
    }
    as_interactions(steps, out);
}

// Remembers the result by the address of the location, including the result that there is no such
// set, so a failed computation is not repeated. The location must therefore be one that sets_
// keeps: the address of a temporary one could later belong to another location and bring back the
// wrong set.
const ReducedSets::members_t* BIPKernelNew::progress_set(const ReducedSets::Location& location) {
    auto found = progress_sets_.find(&location);
    if (found == progress_sets_.end()) {
        std::optional<ReducedSets::members_t> members = sets_.progress_set(location);
        found = progress_sets_.emplace(&location, std::move(members)).first;
    }
    return found->second.has_value() ? &*found->second : nullptr;
}

// Picks the smaller of the target closure and the set the persistent set rule chooses; null means
// that no reduction applies. progress is true exactly when the target closure is returned. A tie
// goes to the target: with a closure of 3 and a chosen set of 3 the closure wins, with a chosen
// set of 2 the chosen set does.
const ReducedSets::members_t* BIPKernelNew::reduce(ReducedSets::Location& location,
                                                   const ConcPredAbsStateWithKernel& state,
                                                   const ReducedSets::members_t* target,
                                                   bool& progress) {
    progress = false;
    // The candidates come smallest first: none can beat a target closure no larger than the
    // first, and the rule's solver calls are saved.
    if (target != nullptr &&
        (location.candidates().empty() || target->size() <= location.candidates().front().size())) {
        progress = true;
        return target;
    }
    const ReducedSets::members_t* kept = sets_.choose(location, state, guard_context());
    if (target != nullptr && (kept == nullptr || target->size() <= kept->size())) {
        progress = true;
        return target;
    }
    return kept;
}

// Reorders the list so that steps completing a target at this location come first, keeping the
// order within both groups. With t1 and t2 completing, a, t1, b, t2 becomes t1, t2, a, b.
void BIPKernelNew::put_target_completions_first(const ConcLoc& location,
                                                interactions_t& list) const {
    const auto completes = [&](const BIPInteraction* interaction) {
        const CFAEdge* edge = internal_edge(*interaction);
        return edge != nullptr ? ReducedSets::completes_target(*edge, location)
                               : ReducedSets::completes_target(*interaction, location);
    };
    interactions_t rest;
    for (auto it = list.begin(); it != list.end();) {
        // The successor is taken before the splice, because a spliced element belongs to the other
        // list and stepping on from it would walk there.
        auto next = std::next(it);
        if (!completes(*it)) {
            rest.splice(rest.end(), list, it);
        }
        it = next;
    }
    list.splice(list.end(), rest);
}

// The expansion of a tree node works on the location kept in sets_, so the candidates and the
// progress set are reused when another node reaches the same location.
void BIPKernelNew::compute_interactions(ARTWithKernel::ARTNode& node, interactions_t& out) {
    const ConcPredAbsStateWithKernel& state = kernel_state_of(node);
    bool computed = false;
    ReducedSets::Location& entry = sets_.at(state.conc_location(), &computed);
    const std::size_t n = entry.enabled().size();
    const ReducedSets::members_t* kept = nullptr;
    bool progress = false;
    // With fewer than two enabled steps there is nothing to leave out, so neither the rule nor the
    // log is needed.
    if (persistent_sets_enabled_ && n >= 2) {
        kept = reduce(entry, state, progress_set(entry), progress);
        log_reduction(n, kept != nullptr ? kept->size() : n);
    }
    // A location met before counts an attempt whatever the switches.
    if (!computed || (persistent_sets_enabled_ && n >= 2)) {
        ++stat_.attempts;
    }
    if (kept == nullptr) {
        as_interactions(entry.enabled(), out);
        return;
    }
    ++stat_.reductions;
    // A set that came from the target closure leaves the node marked as fully expanded; a set from
    // the persistent set rule clears the mark.
    if (!progress) {
        node.set_fully_expanded(false);
    }
    as_interactions(entry, *kept, out);
}

// The variant for a state without a tree node computes the location afresh and drops it at the
// end. It asks sets_ for the progress set directly, since the table of progress_set is keyed by
// addresses that must last.
void BIPKernelNew::compute_interactions(const ConcPredAbsStateWithKernel& state,
                                        interactions_t& out) {
    std::unique_ptr<ReducedSets::Location> entry = sets_.compute(state.conc_location());
    const std::size_t n = entry->enabled().size();
    const ReducedSets::members_t* kept = nullptr;
    // Declared outside the branch because kept may point into it and is still read at the end of
    // the function.
    std::optional<ReducedSets::members_t> target;
    if (persistent_sets_enabled_ && n >= 2) {
        ++stat_.attempts;
        target = sets_.progress_set(*entry);
        bool progress = false;
        kept = reduce(*entry, state, target.has_value() ? &*target : nullptr, progress);
        log_reduction(n, kept != nullptr ? kept->size() : n);
    }
    if (kept == nullptr) {
        as_interactions(entry->enabled(), out);
        return;
    }
    ++stat_.reductions;
    as_interactions(*entry, *kept, out);
}

// Builds the state after starting the interaction and hands it the given kernel state, which must
// be a fresh copy belonging to no other state. Each component with a port in the interaction
// becomes runnable; the others keep the thread state they had.
ConcPredAbsStateWithKernel* BIPKernelNew::successor(const ConcPredAbsStateWithKernel& state,
                                                    BIPKernelStateNew* kernel,
                                                    const BIPInteraction& interaction) const {
    const BIPKernelStateNew* source = state.kernel_state();
    // The kernel state is a copy of the source's, so the transfer flag, the running interaction
    // and the chosen edges still describe the previous step and must be replaced.
    kernel->set_data_transfer_done(false);
    kernel->set_running_interaction(&interaction);
    kernel->clear_chosen_edges();
    for (const auto& port : interaction.ports()) {
        const Symbol* component = Symbol::symbol(port->component_name());
        // This lookup serves the assertion alone: each participant must already have a thread
        // state in the source.
        const BIPThreadState* thread_val = source->get_thread_state(*component);
        assert(thread_val != nullptr && "thread_val != 0");
        (void)thread_val;
        kernel->update_thread_state(*component, new BIPThreadState(BIPThreadState::RUNNABLE));
    }
    ConcPredAbsStateWithKernel* result = state.sharing_copy();
    result->set_kernel_state(kernel);
    return result;
}

// Expands a node. The order matters: the chosen steps are recorded before sleep sets filter them,
// the sleep set of the expansion is saved before the loop below adds the started steps to the
// node's sleep set, and the successors are made last.
BIPKernelNew::states_t* BIPKernelNew::run(ARTWithKernel::ARTNode& node) {
    auto* abs_state = dynamic_cast<ConcPredAbsStateWithKernel*>(node.state());
    assert(abs_state != nullptr && "abs_state != 0");
    BIPKernelStateNew* kernel_state = abs_state->kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    if (node.children().empty()) {
        // Expanded anew after a repair: nothing of an earlier reduction is left.
        node.set_fully_expanded(true);
    }
    interactions_t list;
    compute_interactions(node, list);
    put_target_completions_first(abs_state->conc_location(), list);
    // The record starts afresh for this expansion and takes the whole reduced set, including steps
    // that sleep. wake_up later starts only recorded steps, so one missing here could not be
    // woken.
    kernel_state->clear_expansion_steps();
    for (const BIPInteraction* interaction : list) {
        kernel_state->add_expansion_step(interaction);
    }
    // What the sleep set may leave out: the members whose earlier branch explored what they
    // stand for (see sleep_deferral.h).
    BIPKernelStateNew::sleep_set_t held;
    if (sleep_sets_enabled_) {
        for (const BIPInteraction* sleeping : kernel_state->sleep_set()) {
            if (node.sleep_settled(*sleeping)) {
                held.insert(sleeping);
            }
        }
        // The search takes the children in list order (targets first). Only the steps after
        // every awake one are left out: the awake siblings' subtrees are then explored before
        // the step's would have been, as without sleep sets, where a step left out before them
        // would take from them the nodes its subtree offers as covers (and a later cover may
        // wake it up all the same). Leaving a step in is always sound.
        bool trailing = true;
        // Walks from the back until the first awake step. With the list a, b, c, d and b and d
        // held, d stays held, c ends the run, and b is released, so a, b and c are expanded.
        // Sleepers that are not in the list are untouched.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (!held.contains(*it)) {
                trailing = false;
            } else if (!trailing) {
                held.erase(*it);
            }
        }
        // The comparison with the old size tells whether sleeping removed a step, so a reduction
        // is counted only when it did.
        const std::size_t before = list.size();
        interactions_t awake = list;
        awake.remove_if(
            [&](const BIPInteraction* interaction) { return held.contains(interaction); });
        ++stat_.attempts;
        // What the sleep set holds back is explored from an earlier sibling (and woken up
        // where coverage needs it): the node's expansion stays as full as its reduced set. A
        // set wholly asleep would leave the node without successors, and the steps it left out
        // with no node to wait at: the node is then expanded as without sleep sets.
        if (!awake.empty() && awake.size() < before) {
            ++stat_.reductions;
            list = std::move(awake);
        }
    }
    // Coverage compares the sleep set the node is expanded with, not the one it ends with.
    if (sleep_sets_enabled_) {
        // When the whole set was asleep, held still names steps that are started below. wake_up
        // does not start them twice, because it skips steps that already label a child.
        kernel_state->save_expansion_sleep_set(std::move(held));
    } else {
        kernel_state->save_expansion_sleep_set();
    }
    // Owned from here on, so that a stop thrown by the deadline poll frees the successors made so
    // far.
    owned_states_t result(new states_t);
    if (list.empty()) {
        Logger::log << Logger::level(2) << "BIPKernel: There are no new interactions."
                    << Logger::end;
        return result.release();
    }
    Logger::log << Logger::level(2) << "BIPKernel: There are new interactions." << Logger::end;
    for (const BIPInteraction* interaction : list) {
        // Each successor inherits a sleep set as large as the node's: many take long.
        vostrel::poll_deadline();
        auto* kernel = new BIPKernelStateNew(*kernel_state);
        kernel->clear_sleep_set();
        // Sleep sets are kept only while they filter: unused, they would cost every pair of
        // successors.
        if (sleep_sets_enabled_) {
            // The node's sleep set grows as the loop runs, so a later successor sleeps on earlier
            // siblings it does not interfere with. From an empty set and the independent steps a
            // and b, the successor by a sleeps on nothing and the one by b sleeps on a. Inserting
            // the step before computing its own successor's set would break this order.
            kernel->set_sleep_set(inherited_sleep_set(kernel_state->sleep_set(), *interaction));
            kernel_state->insert_sleep_set(interaction);
        }
        result->push_back(successor(*abs_state, kernel, *interaction));
    }
    return result.release();
}

// The variant without a tree node uses no sleep sets and records nothing. No thread may be
// runnable at this point: the kernel starts an interaction after the previous one has finished.
BIPKernelNew::states_t* BIPKernelNew::run(const ConcPredAbsStateWithKernel& state) {
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    if (exists_runnable_thread(state)) {
        assert(false && "false");
    }
    interactions_t list;
    compute_interactions(state, list);
    auto* result = new states_t;
    if (list.empty()) {
        Logger::log << Logger::level(2) << "BIPKernel: There are no new interactions."
                    << Logger::end;
        return result;
    }
    Logger::log << Logger::level(2) << "BIPKernel: There are new interactions." << Logger::end;
    for (const BIPInteraction* interaction : list) {
        result->push_back(successor(state, new BIPKernelStateNew(*kernel_state), *interaction));
    }
    return result;
}

// Compares addresses, which works for internal steps because internal_interaction returns one
// object per edge. A child whose label has no interaction matches nothing.
bool BIPKernelNew::labels_child(const ARTWithKernel::ARTNode& node,
                                const BIPInteraction& interaction) const {
    for (const auto& child : node.children()) {
        if (child.first->interaction == &interaction) {
            return true;
        }
    }
    return false;
}

namespace {

// Gives write access to the node's kernel state and returns null, where kernel_state_of asserts,
// when the node holds another type of state.
BIPKernelStateNew* node_kernel_state(ARTWithKernel::ARTNode& node) {
    auto* state = dynamic_cast<ConcPredAbsStateWithKernel*>(node.state());
    return state != nullptr ? state->kernel_state() : nullptr;
}

} // namespace

// Adds a successor for each enabled step that labels no child yet, ignoring reduced sets. If a and
// b are enabled and a already has a child, only the successor by b is returned, though both are
// recorded as expansion steps.
BIPKernelNew::states_t* BIPKernelNew::run_fully(ARTWithKernel::ARTNode& node) {
    const ConcPredAbsStateWithKernel& state = kernel_state_of(node);
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    interactions_t list;
    as_interactions(sets_.at(state.conc_location()).enabled(), list);
    // A completion adds to what the node's expansion chose.
    if (BIPKernelStateNew* own = node_kernel_state(node)) {
        for (const BIPInteraction* interaction : list) {
            own->add_expansion_step(interaction);
        }
    }
    auto* result = new states_t;
    if (list.empty()) {
        Logger::log << Logger::level(2) << "BIPKernel: There are no new interactions."
                    << Logger::end;
    }
    for (const BIPInteraction* interaction : list) {
        if (labels_child(node, *interaction)) {
            continue;
        }
        auto* kernel = new BIPKernelStateNew(*kernel_state);
        // These successors start with an empty sleep set, so nothing is left out below them on
        // account of the node's other children.
        kernel->clear_sleep_set();
        result->push_back(successor(state, kernel, *interaction));
    }
    // The node no longer counts as reduced, so its reduction is taken back. The test keeps the
    // counter from going below zero.
    if (stat_.reductions > 0) {
        --stat_.reductions;
    }
    node.set_fully_expanded(true);
    return result;
}

// Completes a reduced node with less than run_fully where it can: when the location has a progress
// set, that set is enough, and only without one are all enabled steps added. Steps that already
// label a child are recorded but get no second successor.
BIPKernelNew::states_t* BIPKernelNew::complete(ARTWithKernel::ARTNode& node) {
    const ConcPredAbsStateWithKernel& state = kernel_state_of(node);
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    ReducedSets::Location& entry = sets_.at(state.conc_location());
    interactions_t list;
    if (const ReducedSets::members_t* target = progress_set(entry)) {
        as_interactions(entry, *target, list);
    } else {
        as_interactions(entry.enabled(), list);
    }
    // A completion adds to what the node's expansion chose.
    if (BIPKernelStateNew* own = node_kernel_state(node)) {
        for (const BIPInteraction* interaction : list) {
            own->add_expansion_step(interaction);
        }
    }
    owned_states_t result(new states_t);
    if (list.empty()) {
        Logger::log << Logger::level(2) << "BIPKernel: There are no new interactions."
                    << Logger::end;
    }
    // While sleep sets filter, a new successor sleeps, like one of the node's expansion, on what
    // the node was expanded without (met with the sleep sets of the nodes it covers), but never
    // on the node's other successors: their reduced exploration left out what the completion
    // starts.
    std::vector<const BIPInteraction*> children;
    if (sleep_sets_enabled_) {
        for (const auto& child : node.children()) {
            if (child.first->interaction != nullptr) {
                children.push_back(child.first->interaction);
            }
        }
    }
    for (const BIPInteraction* interaction : list) {
        // Each successor inherits a sleep set as large as the node's: many take long.
        vostrel::poll_deadline();
        if (labels_child(node, *interaction)) {
            continue;
        }
        auto* kernel = new BIPKernelStateNew(*kernel_state);
        kernel->clear_sleep_set();
        if (sleep_sets_enabled_) {
            // Starts from the sleep set saved at expansion, because the node's current one has
            // since gained the steps it started. With x and a saved, a child by a, and a new step
            // c that interferes with neither, the new successor sleeps on x alone.
            kernel->set_sleep_set(BIPKernelStateNew::sleep_set_t::without(
                inherited_sleep_set(kernel_state->expansion_sleep_set(), *interaction), children));
        }
        result->push_back(successor(state, kernel, *interaction));
    }
    if (stat_.reductions > 0) {
        --stat_.reductions;
    }
    node.set_fully_expanded(true);
    return result.release();
}

// Cover is allowed when each step the covering node was expanded without is also asleep in the
// covered state. A covering set {a} allows a covered {a, b}, but {a, b} does not allow a covered
// {a}, where b would be explored from neither. An empty covering set allows any covered state.
bool BIPKernelNew::sleep_set_allows_cover(const BIPKernelStateNew& covering,
                                          const BIPKernelStateNew& covered) {
    for (const BIPInteraction* interaction : covering.expansion_sleep_set()) {
        if (!covered.in_sleep_set(interaction)) {
            return false;
        }
    }
    return true;
}

// Makes the successors a covering node still owes a covered state: enabled steps that its
// expansion slept on, that the covered state does not sleep on, and that label no child. The
// result is empty when nothing is owed.
BIPKernelNew::states_t* BIPKernelNew::wake_up(ARTWithKernel::ARTNode& covering,
                                              const BIPKernelStateNew::sleep_set_t& covered) {
    // The state is changed in place, since both its saved and its current sleep set are updated
    // below.
    auto& state = const_cast<ConcPredAbsStateWithKernel&>(kernel_state_of(covering));
    BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    interactions_t enabled;
    as_interactions(sets_.at(state.conc_location()).enabled(), enabled);
    std::vector<const BIPInteraction*> woken;
    for (const BIPInteraction* interaction : enabled) {
        // The node owes the covered state only what its expansions chose to start: any such
        // choice is a reduced set for the covered state's location too.
        if (kernel_state->expansion_steps_saved() &&
            !kernel_state->in_expansion_steps(interaction)) {
            continue;
        }
        if (kernel_state->expansion_sleep_set().contains(interaction) &&
            !covered.contains(interaction) && !labels_child(covering, *interaction)) {
            woken.push_back(interaction);
        }
    }
    // Must follow the selection above, which reads the set as it was: narrowed earlier, it would
    // no longer contain the steps to wake and none would be found. The successors below inherit
    // from the narrowed set.
    kernel_state->narrow_expansion_sleep_set(covered);
    owned_states_t result(new states_t);
    for (std::size_t i = 0; i < woken.size(); ++i) {
        // Each successor inherits a sleep set as large as the node's: many take long.
        vostrel::poll_deadline();
        auto* kernel = new BIPKernelStateNew(*kernel_state);
        kernel->clear_sleep_set();
        kernel->set_sleep_set(inherited_sleep_set(kernel_state->expansion_sleep_set(), *woken[i]));
        // Earlier woken steps act as earlier siblings, as in run. With a, b and c woken and a
        // interfering with c alone, b sleeps on a and c sleeps on b, each in addition to what it
        // inherits.
        for (std::size_t j = 0; j < i; ++j) {
            if (!interferes(*woken[j], *woken[i])) {
                kernel->insert_sleep_set(woken[j]);
            }
        }
        kernel_state->insert_sleep_set(woken[i]);
        result->push_back(successor(state, kernel, *woken[i]));
    }
    return result.release();
}

// Appends at most one state, for the first runnable thread in the order of the thread states. When
// no thread is runnable the output is left as it is.
void BIPKernelNew::make_one_thread_running(const ConcPredAbsStateWithKernel& state,
                                           states_t& out) const {
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    for (const auto& entry : kernel_state->thread_states()) {
        assert(entry.second != nullptr && "thread_value != 0");
        if (entry.second->status != BIPThreadState::RUNNABLE) {
            continue;
        }
        auto* kernel = new BIPKernelStateNew(*kernel_state);
        kernel->update_thread_state(*entry.first, new BIPThreadState(entry.second->status));
        auto* copy = new ConcPredAbsStateWithKernel(state);
        copy->set_kernel_state(kernel);
        out.push_back(copy);
        Logger::log << Logger::level(3) << "BIPKernel: Thread " << entry.first->name()
                    << " is set to run." << Logger::end;
        return;
    }
}

// Collects the edges the thread may take next, and the order of the cases decides: a lone wait
// edge comes first, then the internal edges of the entry location, then what the running
// interaction prescribes. The output stays unchanged when the thread has no step to take.
void BIPKernelNew::thread_step_edges(const ConcPredAbsStateWithKernel& state, const Symbol& thread,
                                     edge_list_t& out) const {
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    const CFANode* location = state.conc_location().location(thread);
    assert(location != nullptr && "location != 0");
    // A wait step is the only edge of its location: a location of many edges (internal
    // transitions, say) is not scanned for one at every step.
    assert((location->out_degree() == 1 ||
            std::none_of(location->out_edges().begin(), location->out_edges().end(),
                         [](const CFAEdge* edge) { return edge->wait(); })) &&
           "location->out_degree() == 1");
    if (location->out_degree() == 1 && (*location->out_edges().begin())->wait()) {
        out.push_back(*location->out_edges().begin());
        return;
    }
    // At the entry location the running interaction is not consulted, so internal edges are
    // offered even when none is set.
    if (location == location->cfa().entry()) {
        for (const CFAEdge* edge : location->out_edges()) {
            if (edge->internal()) {
                out.push_back(edge);
            }
        }
        return;
    }
    const BIPInteraction* running = kernel_state->running_interaction();
    if (running == nullptr) {
        return;
    }
    if (const CFAEdge* edge = internal_edge(*running)) {
        // The edge is offered only while the thread still stands at its source. Once the thread
        // has moved on, or for a thread elsewhere, the internal step gives nothing.
        if (&edge->from() == location) {
            out.push_back(edge);
        }
        return;
    }
    // An edge already chosen for this thread replaces the search by port, so other edges with the
    // same port are not offered, and nothing is offered after the thread has left the edge's
    // source.
    if (const CFAEdge* edge = kernel_state->chosen_edge(thread)) {
        if (&edge->from() == location) {
            out.push_back(edge);
        }
        return;
    }
    const std::string* port = running->port_of(thread.name());
    // A thread without a port in the running interaction takes no part in it and has no step.
    if (port == nullptr) {
        return;
    }
    // Several edges may carry the port, and each is appended. With two outgoing edges on port p
    // and one on port r, an interaction through p yields the first two.
    for (const CFAEdge* edge : location->out_edges()) {
        if (!edge->internal() && port_name(*edge) == *port) {
            out.push_back(edge);
        }
    }
}

} // namespace tarnwick
