#ifndef TARNWICK_BIP_CONC_ANALYSIS_INTERACTION_REDUCTION_H
#define TARNWICK_BIP_CONC_ANALYSIS_INTERACTION_REDUCTION_H

#include <cstdint>
#include <list>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "src/bip_conc_analysis/art.h"
#include "src/bip_conc_analysis/reduced_sets.h"
#include "src/cfa/cfa.h"
#include "src/cfa/interaction.h"
#include "src/cfa/interference.h"

namespace tarnwick {

class ConcProgramAnalysis;

// Guided-search order: higher rank first, then more (port, component) pairs first.
struct RankBIPInteraction {
    bool operator()(const BIPInteraction* a, const BIPInteraction* b) const;
};

// Internal edges by identity.
struct LtCFAEdgeAddress {
    bool operator()(const CFAEdge* a, const CFAEdge* b) const { return a < b; }
};

// The engine's reduction counters, lent for one call.
struct ReductionCounters {
    std::uint64_t& computation_count;
    double& computation_time;
    std::uint64_t& attempts;
    std::uint64_t& reductions;
};

// Which steps a tree node of the interaction engine expands: the interactions and internal
// transitions enabled by ports at the node's location, reduced by the reduced sets both programs
// share (`ReducedSets`: persistent closures without a visible step, kept at a node only when its
// regions entail that some member can complete, or the location's target closure, which needs no
// rule and counts as a full expansion for the cycle proviso), filtered by the node's sleep set, and
// the cycle proviso that keeps the reduction sound on cycles. The initialisation edges of a
// location are always expanded, as one step.
class InteractionReduction {
public:
    using interaction_list = std::list<BIPInteraction*>;
    using edge_set_t = std::set<const CFAEdge*, LtCFAEdgeAddress>;

    // Neither the model nor the relation is owned.
    InteractionReduction(const InteractionModel& model,
                         const BIPInterferenceRelation& interference);
    InteractionReduction(const InteractionReduction&) = delete;
    InteractionReduction& operator=(const InteractionReduction&) = delete;

    bool por_enabled = false;
    bool sleep_sets_enabled = false;
    bool guided_search = false;

    // Appends the interactions to expand at the node and inserts the internal edges to expand
    // (the initialisation edges of its location and the internal steps of the kept set) into
    // `internal_edges`. Counts attempts, reductions and computations; clears the node's
    // fully_expanded when the set is smaller than the enabled one and no target closure. The rule
    // reads the analysis's builder and precision when it is a predicate-abstraction analysis.
    void persistent_set(ART::ARTNode& node, interaction_list& out, edge_set_t& internal_edges,
                        ReductionCounters counters, const ConcProgramAnalysis* analysis) const;
    // Every interaction of the model (the interaction itself included) that interferes with it,
    // in model order.
    void interact_with_interaction(const BIPInteraction& interaction,
                                   std::vector<BIPInteraction*>& out) const;

    // Whether the node's candidates (interactions and internal steps, before the sleep-set
    // filter) leave out a step enabled at its location that the target may depend on and that
    // the node's regions do not prove unable to complete.
    bool ignores_relevant(const ART::ARTNode& node, const interaction_list& candidates,
                          const edge_set_t& internal_edges,
                          const ConcProgramAnalysis* analysis) const;
    // The members of the node's sleep set that its expansion may leave out, while sleep sets
    // filter (`ART::ARTNode::sleep_settled`); empty otherwise.
    ART::sleep_set_t held_back(const ART::ARTNode& node) const;
    // The candidates not held back, in order, when sleep sets filter (counting one attempt, and a
    // reduction when something was left out); otherwise all candidates. Held back is the
    // expansion sleep set once recorded, the sleep set before.
    void filter_sleep_set(ART::ARTNode& node, const interaction_list& candidates,
                          interaction_list& out, ReductionCounters counters) const;
    // After a child under `interaction`: the child inherits the node's sleeping interactions
    // that do not interfere with it, and the interaction joins the node's sleep set.
    void propagate_sleep_set(ART::ARTNode& node, ART::ARTNode& child,
                             BIPInteraction& interaction) const;

    // While sleep sets filter, `covering` (expanded, at the location of `covered`) covers
    // `covered` only once it has explored what its sleep set held back and `covered`'s does
    // not: the enabled interactions of that difference without a child of `covering`, in
    // model order. `covering`'s expansion sleep set becomes its meet with `covered`'s sleep set.
    void wake_up(ART::ARTNode& covering, const ART::ARTNode& covered, interaction_list& out) const;
    // The sleep set a child woken under `interaction` starts with: the interactions of
    // `covering`'s expansion sleep set and of `woken_before` that do not interfere with it.
    void woken_sleep_set(const ART::ARTNode& covering, const interaction_list& woken_before,
                         const BIPInteraction& interaction, ART::ARTNode& child) const;

    // The nearest expanded ancestor at the node's location that covers it (whatever the sleep
    // sets: it must then wake up what its sleep set held back) when no fully expanded node and
    // no unexplored branch lie on the way; null otherwise.
    ART::ARTNode* unguarded_cycle(const ART::ARTNode& node,
                                  const ConcProgramAnalysis& analysis) const;
    // The node closes a cycle with an expanded ancestor that covers it, and the cycle holds no
    // fully expanded node and no unexplored branch.
    bool is_po_reduce_cycle_detected(const ART::ARTNode& node,
                                     const ConcProgramAnalysis& analysis) const;
    // The interactions enabled by ports at the node's location that label no child of it yet,
    // in model order (ranked with guided search), and the internal steps of the location
    // without a child; no cache and no statistics.
    void fully_expand_candidates(const ART::ARTNode& node, interaction_list& out,
                                 edge_set_t& internal_edges) const;
    // Those of `fully_expand_candidates` that the target may depend on.
    void relevant_candidates(const ART::ARTNode& node, interaction_list& out,
                             edge_set_t& internal_edges) const;
    // After a full expansion: the node is fully expanded and one reduction is taken back.
    void note_full_expansion(ART::ARTNode& node, ReductionCounters counters) const;

    const InteractionModel& model() const { return model_; }
    const BIPInterferenceRelation& interference() const { return interference_; }
    ReducedSets& reduced_sets() const { return sets_; }

    // The context of the rule for an analysis: its builder and precision, when it has them.
    static GuardContext guard_context(const ConcProgramAnalysis* analysis);

private:
    void rank(interaction_list& list) const;
    // The location's target closure (`ReducedSets::progress_set`), kept per location.
    const ReducedSets::members_t* progress_set(const ReducedSets::Location& location) const;

    const InteractionModel& model_;
    const BIPInterferenceRelation& interference_;
    mutable ReducedSets sets_;
    mutable std::unordered_map<const ReducedSets::Location*, std::optional<ReducedSets::members_t>>
        progress_sets_;
};

} // namespace tarnwick

#endif
