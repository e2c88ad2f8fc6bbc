/*
 * Picks the steps a tree node expands at its location, then supplies the missing ones when a cycle
 * or a covering shows that the pick was too small. Candidates come from the reduced sets, pass
 * through the sleep-set filter, and each child made from them inherits what may stay asleep. The
 * cycle walk and the relevance test tell a caller that steps were postponed, and the expansion and
 * wake-up methods list what is still owed. The methods are const yet change state: the location
 * entries and target closures are mutable caches, and results go into the nodes and the lent
 * counters.
 */
#include "src/bip_conc_analysis/interaction_reduction.h"

#include <algorithm>
#include <cassert>

#include "src/analysis/conc_program_analysis.h"
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/utils/logger.h"
#include "src/utils/util.h"

namespace tarnwick {

using vostrel::Logger;

// Strict order for sorting: two interactions equal in both keys compare false either way. With
// ranks 3 and 1 the first goes in front however few ports it has; the port count decides between
// equal ranks.
bool RankBIPInteraction::operator()(const BIPInteraction* a, const BIPInteraction* b) const {
    if (a->rank() != b->rank()) {
        return a->rank() > b->rank();
    }
    return a->ports().size() > b->ports().size();
}

// Both references are stored as they are, so the model and the relation must outlive this object.
InteractionReduction::InteractionReduction(const InteractionModel& model,
                                           const BIPInterferenceRelation& interference)
    : model_(model), interference_(interference), sets_(&model, &interference) {}

// A null analysis, or one of another type, fails the cast and gives the empty context. Otherwise
// the context holds pointers into the analysis, which must stay alive while the context is in use.
GuardContext InteractionReduction::guard_context(const ConcProgramAnalysis* analysis) {
    const auto* pred_abs = dynamic_cast<const ConcPredAbsAnalysis*>(analysis);
    if (pred_abs == nullptr) {
        return GuardContext();
    }
    return GuardContext{&pred_abs->transition_builder(), &pred_abs->pred_abs_precision()};
}

void InteractionReduction::rank(interaction_list& list) const {
    // std::list::sort is stable: equal interactions keep their order.
    list.sort(RankBIPInteraction());
}

void InteractionReduction::interact_with_interaction(const BIPInteraction& interaction,
                                                     std::vector<BIPInteraction*>& out) const {
    sets_.interact_with_interaction(interaction, out);
}

// The candidates are taken from the target closure, else from a set chosen for this node's state,
// else from the whole enabled list. The counters come by value, but the struct holds references,
// so increments reach the caller's numbers. A state without a location leaves the outputs and the
// counters untouched.
void InteractionReduction::persistent_set(ART::ARTNode& node, interaction_list& out,
                                          edge_set_t& internal_edges, ReductionCounters counters,
                                          const ConcProgramAnalysis* analysis) const {
    const ConcLoc* location = ART::location_of(node.state());
    if (location == nullptr) {
        return;
    }
    const double start = vostrel::get_cpu_time();
    bool computed = false;
    // The flag reports whether this call built the entry. Time and the computation count are added
    // just for that first visit; later calls at the location reuse the entry.
    ReducedSets::Location& entry = sets_.at(*location, &computed);
    const ReducedSets::steps_t& enabled = entry.enabled();
    const std::size_t n = enabled.size();
    if (computed) {
        ++counters.computation_count;
        counters.computation_time += vostrel::get_cpu_time() - start;
        std::size_t interactions = 0;
        for (const ReductionStep& step : enabled) {
            interactions += step.interaction != nullptr ? 1 : 0;
        }
        Logger::log << Logger::level(2)
                    << "LazyAbs: Compute possible interactions: " << interactions << Logger::end;
    }

    const ReducedSets::members_t* kept = nullptr;
    bool progress = false;
    // With fewer than two enabled steps nothing can be left out, so no set is looked up.
    if (por_enabled && n >= 2) {
        // A target closure is preferred to any candidate: it needs no rule, and the cycle
        // proviso never completes its node.
        const ReducedSets::members_t* target = progress_set(entry);
        kept = target != nullptr ? target
                                 : sets_.choose(entry, *node.state(), guard_context(analysis));
        // Comparing pointers tells which source won: a set from the rule leaves this false, and so
        // does a null `kept`, even when `target` is null too.
        progress = kept != nullptr && kept == target;
        Logger::log << Logger::level(2) << "LazyAbs: Partial order reduction is enabled."
                    << Logger::end;
        Logger::log << Logger::level(2) << "LazyAbs: Number of interactions before reduction " << n
                    << Logger::end;
        Logger::log << Logger::level(2) << "LazyAbs: Number of interactions after reduction "
                    << (kept != nullptr ? kept->size() : n) << Logger::end;
    }
    // A location met before counts an attempt whatever the switches.
    if (!computed || (por_enabled && n >= 2)) {
        ++counters.attempts;
    }
    if (kept != nullptr) {
        ++counters.reductions;
        // A target closure makes progress on every path to the target: the cycle proviso
        // counts its node as fully expanded.
        if (!progress) {
            node.set_fully_expanded(false);
        }
    }

    interaction_list interactions;
    // A step carries either an interaction or an internal edge; the null interaction marks the
    // second kind.
    const auto take = [&](const ReductionStep& step) {
        if (step.interaction != nullptr) {
            interactions.push_back(step.interaction);
        } else {
            internal_edges.insert(step.internal_edge);
        }
    };
    if (kept != nullptr) {
        // `kept` holds indices into `enabled`, not steps. With `enabled` as s0, s1, s2 and `kept`
        // as 0, 2, the node expands s0 and s2.
        for (const std::size_t index : *kept) {
            take(enabled[index]);
        }
    } else {
        for (const ReductionStep& step : enabled) {
            take(step);
        }
    }
    internal_edges.insert(entry.initializations().begin(), entry.initializations().end());
    if (guided_search) {
        rank(interactions);
    }
    // Ranking was done on the local list, so entries the caller already had in `out` stay in front
    // in their old order.
    out.splice(out.end(), interactions);
}

// Asks the reduced sets once per location and remembers a missing closure too, as an empty
// optional, so that answer is not computed again. The key is the entry's address, which therefore
// must not change between calls. The returned pointer stays valid while other locations are added,
// because an unordered_map does not move its elements on rehash.
const ReducedSets::members_t*
InteractionReduction::progress_set(const ReducedSets::Location& location) const {
    auto found = progress_sets_.find(&location);
    if (found == progress_sets_.end()) {
        found = progress_sets_.emplace(&location, sets_.progress_set(location)).first;
    }
    return found->second.has_value() ? &*found->second : nullptr;
}

// Looks for one enabled step that is left out, relevant to the target and not refuted by the
// node's state. The tests run in that order, so the refutation is asked just for steps that the
// first two could not dismiss. Pass the candidates as they were before the sleep-set filter, or
// sleeping interactions look ignored.
bool InteractionReduction::ignores_relevant(const ART::ARTNode& node,
                                            const interaction_list& candidates,
                                            const edge_set_t& internal_edges,
                                            const ConcProgramAnalysis* analysis) const {
    const ConcLoc* location = ART::location_of(node.state());
    if (location == nullptr) {
        return false;
    }
    ReducedSets::Location& entry = sets_.at(*location);
    for (std::size_t i = 0; i < entry.enabled().size(); ++i) {
        const ReductionStep& step = entry.enabled()[i];
        const bool kept = step.interaction != nullptr
                              ? std::find(candidates.begin(), candidates.end(), step.interaction) !=
                                    candidates.end()
                              : internal_edges.count(step.internal_edge) != 0;
        // A step no concrete state of the node can take stays so along steps independent of it.
        if (!kept && sets_.relevant(step, *location) &&
            !sets_.refuted(entry, i, *node.state(), guard_context(analysis))) {
            return true;
        }
    }
    return false;
}

// Gives a copy, so later changes to the node's sleep set do not reach it. Members that are not
// settled are left out of the result.
ART::sleep_set_t InteractionReduction::held_back(const ART::ARTNode& node) const {
    ART::sleep_set_t held;
    if (sleep_sets_enabled) {
        for (const BIPInteraction* sleeping : node.sleep_set()) {
            if (node.sleep_settled(*sleeping)) {
                held.insert(sleeping);
            }
        }
    }
    return held;
}

// Splits the candidates by membership in the held-back set. From a, b, c with b held back, `out`
// gains a and c in that order. The reduction count rises by one however many are dropped.
void InteractionReduction::filter_sleep_set(ART::ARTNode& node, const interaction_list& candidates,
                                            interaction_list& out,
                                            ReductionCounters counters) const {
    if (!sleep_sets_enabled) {
        out.insert(out.end(), candidates.begin(), candidates.end());
        return;
    }
    const ART::sleep_set_t& held =
        node.has_expansion_sleep_set() ? node.expansion_sleep_set() : node.sleep_set();
    bool removed = false;
    for (BIPInteraction* interaction : candidates) {
        if (held.contains(interaction)) {
            removed = true;
        } else {
            out.push_back(interaction);
        }
    }
    ++counters.attempts;
    // What the sleep set holds back was explored from an earlier branch: the node stays as
    // fully expanded as its reduced set.
    if (removed) {
        ++counters.reductions;
    }
}

// The child is served first and the interaction joins the node's sleep set last, so that siblings
// made later inherit it. If the node sleeps on a and b, and c interferes with b alone, the child
// under c inherits a and the node ends with a, b and c.
void InteractionReduction::propagate_sleep_set(ART::ARTNode& node, ART::ARTNode& child,
                                               BIPInteraction& interaction) const {
    // What the step wakes: the interaction itself (an interaction with several choices of edges
    // conflicts with itself: the child of one choice still takes the others) and those that
    // interfere with it, found through the model index; the relation is asked member by member
    // only for an interaction outside the model.
    std::vector<const BIPInteraction*> woken{&interaction};
    if (!sets_.interfering_sleepers(interaction, woken)) {
        for (const BIPInteraction* sleeping : node.sleep_set()) {
            if (interference_.has_interference(*sleeping, interaction)) {
                woken.push_back(sleeping);
            }
        }
    }
    ART::sleep_set_t inherited = ART::sleep_set_t::without(node.sleep_set(), woken);
    // A child that already has sleeping interactions keeps them and gains the inherited ones.
    if (child.sleep_set().empty()) {
        child.sleep_set() = std::move(inherited);
    } else {
        for (const BIPInteraction* sleeping : inherited) {
            child.sleep_set().insert(sleeping);
        }
    }
    node.sleep_set().insert(&interaction);
}

// If `covering` held back a, b and c and `covered` sleeps on b, then a and c are owed, provided
// they are enabled and have no child yet.
void InteractionReduction::wake_up(ART::ARTNode& covering, const ART::ARTNode& covered,
                                   interaction_list& out) const {
    const ConcLoc* location = ART::location_of(covering.state());
    if (location == nullptr) {
        return;
    }
    const ReducedSets::Location& entry = sets_.at(*location);
    const ART::sleep_set_t& held = covering.expansion_sleep_set();
    // A node expanded with the target closure owes the covered node only the closure's steps.
    const ReducedSets::members_t* target =
        por_enabled && covering.fully_expanded() ? progress_set(entry) : nullptr;
    for (std::size_t i = 0; i < entry.enabled().size(); ++i) {
        BIPInteraction* interaction = entry.enabled()[i].interaction;
        // `i` is an index into the enabled list, as are the closure's members, which must be
        // sorted for the binary search.
        if (interaction != nullptr &&
            (target == nullptr || std::binary_search(target->begin(), target->end(), i)) &&
            held.contains(interaction) && !covered.sleep_set().contains(interaction) &&
            covering.child(interaction) == nullptr) {
            out.push_back(interaction);
        }
    }
    // This has to follow the loop: `held` refers to the very set narrowed here, and narrowing
    // first would remove the interactions the loop looks for.
    covering.narrow_expansion_sleep_set(covered.sleep_set());
}

// Call it after `wake_up`, when the narrowed expansion set no longer holds the woken interactions.
// `woken_before` should list just the siblings woken earlier: if a and then b are woken and do not
// interfere, the child under b sleeps on a, while the child under a must not sleep on b.
void InteractionReduction::woken_sleep_set(const ART::ARTNode& covering,
                                           const interaction_list& woken_before,
                                           const BIPInteraction& interaction,
                                           ART::ARTNode& child) const {
    for (const BIPInteraction* sleeping : covering.expansion_sleep_set()) {
        if (!interference_.has_interference(*sleeping, interaction)) {
            child.sleep_set().insert(sleeping);
        }
    }
    for (BIPInteraction* before : woken_before) {
        if (!interference_.has_interference(*before, interaction)) {
            child.sleep_set().insert(before);
        }
    }
}

// Climbs from the parent towards the root. `on_path` trails one node behind, so the branch just
// climbed is not mistaken for an unexplored sibling. Excuses are tested before the match, so a
// fully expanded ancestor ends the walk even if it would cover the node.
ART::ARTNode* InteractionReduction::unguarded_cycle(const ART::ARTNode& node,
                                                    const ConcProgramAnalysis& analysis) const {
    const ConcLoc* location = ART::location_of(node.state());
    const ART::ARTNode* on_path = &node;
    // A fully expanded node or an unexplored branch on the way excuses the cycle: the walk ends.
    for (ART::ARTNode* ancestor = node.parent(); ancestor != nullptr;
         on_path = ancestor, ancestor = ancestor->parent()) {
        if (ancestor->fully_expanded()) {
            return nullptr;
        }
        for (const auto& entry : ancestor->children()) {
            if (entry.second != on_path && entry.second->mark() == ART::ARTNode::UNMARKED) {
                return nullptr;
            }
        }
        const ConcLoc* ancestor_location = ART::location_of(ancestor->state());
        // The sizes must agree because the loop below checks just the node's own entries: an
        // ancestor with the same two entries and a third would otherwise pass as equal. Skipping
        // here still advances `on_path`.
        if (location == nullptr || ancestor_location == nullptr ||
            ancestor->mark() != ART::ARTNode::EXPANDED ||
            location->locations().size() != ancestor_location->locations().size()) {
            continue;
        }
        bool same = true;
        for (const auto& entry : *location) {
            if (ancestor_location->location(*entry.first) != entry.second) {
                same = false;
                break;
            }
        }
        // The stop operator is asked last, for ancestors whose locations already match.
        if (same && analysis.stop_operator()->should_stop(*node.state(), *ancestor->state())) {
            return ancestor;
        }
    }
    return nullptr;
}

bool InteractionReduction::is_po_reduce_cycle_detected(const ART::ARTNode& node,
                                                       const ConcProgramAnalysis& analysis) const {
    return unguarded_cycle(node, analysis) != nullptr;
}

// Filters the full list, so the order of the interactions, ranked or not, carries over to `out`.
void InteractionReduction::relevant_candidates(const ART::ARTNode& node, interaction_list& out,
                                               edge_set_t& internal_edges) const {
    const ConcLoc* location = ART::location_of(node.state());
    if (location == nullptr) {
        return;
    }
    interaction_list all;
    edge_set_t all_internal;
    fully_expand_candidates(node, all, all_internal);
    // Each temporary step sets one field and leaves the other null, the form `persistent_set` uses
    // to tell the two kinds apart.
    for (BIPInteraction* interaction : all) {
        if (sets_.relevant(ReductionStep{interaction, nullptr}, *location)) {
            out.push_back(interaction);
        }
    }
    for (const CFAEdge* edge : all_internal) {
        if (sets_.relevant(ReductionStep{nullptr, edge}, *location)) {
            internal_edges.insert(edge);
        }
    }
}

// Lists what a node still lacks after a reduced expansion. An interaction counts as done once it
// labels a child; internal steps share one interaction name, so they are told apart by the edges
// recorded for those children. Initialisation edges are not added here.
void InteractionReduction::fully_expand_candidates(const ART::ARTNode& node, interaction_list& out,
                                                   edge_set_t& internal_edges) const {
    const ConcLoc* location = ART::location_of(node.state());
    if (location == nullptr) {
        return;
    }
    // The internal steps that made children already.
    std::set<const CFAEdge*> taken;
    for (const auto& entry : node.children()) {
        if (entry.first.interaction->name() != ART::internal_interaction_name) {
            continue;
        }
        if (const ART::edges_t* edges = node.transitions_of(entry.first)) {
            taken.insert(edges->begin(), edges->end());
        }
    }
    interaction_list candidates;
    for (const ReductionStep& step : sets_.at(*location).enabled()) {
        if (step.interaction != nullptr) {
            if (node.child(step.interaction) == nullptr) {
                candidates.push_back(step.interaction);
            }
        } else if (taken.count(step.internal_edge) == 0) {
            internal_edges.insert(step.internal_edge);
        }
    }
    if (guided_search) {
        rank(candidates);
    }
    out.splice(out.end(), candidates);
}

// Takes back the reduction counted when the node was first expanded. The test keeps the unsigned
// counter from wrapping round at zero.
void InteractionReduction::note_full_expansion(ART::ARTNode& node,
                                               ReductionCounters counters) const {
    node.set_fully_expanded(true);
    if (counters.reductions > 0) {
        --counters.reductions;
    }
}

} // namespace tarnwick
