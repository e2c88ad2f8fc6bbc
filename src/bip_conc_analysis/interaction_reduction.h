#ifndef TARNWICK_BIP_CONC_ANALYSIS_INTERACTION_REDUCTION_H
#define TARNWICK_BIP_CONC_ANALYSIS_INTERACTION_REDUCTION_H

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/bip_conc_analysis/art.h"
#include "src/bip_conc_analysis/bucket_table.h"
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

// Which interactions a tree node of the interaction engine expands: the interactions enabled by
// ports at the node's location, reduced to a persistent set, filtered by the node's sleep set,
// and the cycle proviso that keeps the reduction sound on cycles. Per-location results are
// cached for the life of the object.
//
// The reduction is sound for reachability of the target locations:
//  - internal edges are steps of their component alone: the internal edges at the location are
//    members of every reduced set (they are always expanded), they interfere with every
//    interaction of their component, and an internal edge leading to a location that offers a
//    missing port enables the interaction waiting for it;
//  - a reduced set holding a visible step (an interaction with a target component, or an
//    internal edge of a component with target locations) is the full set;
//  - interactions count as enabled by their ports alone, so the engine completes the expansion
//    (`complete_reduced_set`) when every member of a reduced set gives bottom;
//  - while sleep sets filter, coverage and the cycle proviso respect them
//    (`ART::ARTNode::sleep_set_allows_cover`).
class InteractionReduction {
public:
    using interaction_list = std::list<BIPInteraction*>;
    using edge_set_t = std::set<const CFAEdge*, LtCFAEdgeAddress>;
    // Component name to the names of the ports its location offers.
    using offered_ports_t = std::map<std::string, std::set<std::string>>;

    // Neither the model nor the relation is owned.
    InteractionReduction(const InteractionModel& model,
                         const BIPInterferenceRelation& interference);
    InteractionReduction(const InteractionReduction&) = delete;
    InteractionReduction& operator=(const InteractionReduction&) = delete;
    ~InteractionReduction();

    bool por_enabled = false;
    bool sleep_sets_enabled = false;
    bool guided_search = false;

    // Appends the interactions to expand at the node and inserts every internal edge of its
    // location into `internal_edges`. Counts attempts, reductions and computations; clears the
    // node's fully_expanded when the list is shorter than the enabled set.
    void persistent_set(ART::ARTNode& node, interaction_list& out, edge_set_t& internal_edges,
                        ReductionCounters counters) const;
    // Every interaction of the model (the interaction itself included) that interferes with it,
    // in model order.
    void interact_with_interaction(const BIPInteraction& interaction,
                                   std::vector<BIPInteraction*>& out) const;

    // The candidates not in the node's sleep set, in order, when sleep sets filter (counting one
    // attempt, and a reduction when something was left out); otherwise all candidates.
    void filter_sleep_set(ART::ARTNode& node, const interaction_list& candidates,
                          interaction_list& out, ReductionCounters counters) const;
    // After a child under `interaction`: the child inherits the node's sleeping interactions
    // that do not interfere with it, and the interaction joins the node's sleep set.
    void propagate_sleep_set(ART::ARTNode& node, ART::ARTNode& child,
                             BIPInteraction& interaction) const;

    // When every interaction of a reduced set gave bottom: appends the enabled interactions of
    // the node's location not in `tried` (nor, when sleep sets filter, in the node's sleep set)
    // and takes the node's reduction back (fully_expanded set again, one reduction less).
    // False, appending nothing, when the node's set was not reduced.
    bool complete_reduced_set(ART::ARTNode& node, const interaction_list& tried,
                              interaction_list& out, ReductionCounters counters) const;

    // The node closes a cycle with an expanded ancestor that covers it, and the cycle holds no
    // fully expanded node and no unexplored branch.
    bool is_po_reduce_cycle_detected(const ART::ARTNode& node,
                                     const ConcProgramAnalysis& analysis) const;
    // The interactions enabled by ports at the node's location that label no child of it yet,
    // in model order (ranked with guided search); no cache and no statistics.
    void fully_expand_candidates(const ART::ARTNode& node, interaction_list& out) const;
    // After a full expansion: the node is fully expanded and one reduction is taken back.
    void note_full_expansion(ART::ARTNode& node, ReductionCounters counters) const;

    // The ports each component offers at the location; internal edges go to `internal_edges`
    // when it is given.
    static void offered_ports(const ConcLoc& location, offered_ports_t& ports,
                              edge_set_t* internal_edges);
    // The possible interactions at the location in the closure of the seed (with the internal
    // edges of the location as members), in model order: enabled members add every step that
    // interferes with them, disabled ones the steps that bring a blocked component to a place
    // offering the missing port. False when the set holds a visible step.
    bool seeded_set(const ConcLoc& location, const BIPInteraction& seed,
                    interaction_list& out) const;
    // Every interaction of the model whose pairs are all offered, in model order.
    void possible_interactions(const offered_ports_t& ports, interaction_list& out) const;

    const InteractionModel& model() const { return model_; }
    const BIPInterferenceRelation& interference() const { return interference_; }

private:
    struct CacheEntry {
        interaction_list enabled;
        interaction_list reduced;
        edge_set_t internal_edges;
    };
    using cache_t = BucketMap<const ConcLoc*, CacheEntry*, HashConcLoc, EqConcLoc>;

    // The reduced set of the possible interactions at the location (at least two of them): the
    // smallest closure, seeded by one possible interaction, that holds no visible step.
    void reduce(const ConcLoc& location, const offered_ports_t& ports,
                const interaction_list& possible, const edge_set_t& internal_edges,
                interaction_list& out) const;
    // As the public one; false too when the set reaches `limit` possible interactions before its
    // closure ends.
    bool seeded_set(const ConcLoc& location, const offered_ports_t& ports,
                    const interaction_list& possible, const edge_set_t& internal_edges,
                    const BIPInteraction& seed, std::size_t limit, interaction_list& out) const;
    // Whether the step is seen by the error condition.
    static bool visible(const BIPInteraction& interaction);
    static bool visible(const CFAEdge& internal_edge);
    void rank(interaction_list& list) const;

    const InteractionModel& model_;
    const BIPInterferenceRelation& interference_;
    mutable cache_t cache_;
    mutable std::vector<ConcLoc*> cached_locations_;
};

} // namespace tarnwick

#endif
