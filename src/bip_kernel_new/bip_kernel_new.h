#ifndef TARNWICK_BIP_KERNEL_NEW_BIP_KERNEL_NEW_H
#define TARNWICK_BIP_KERNEL_NEW_BIP_KERNEL_NEW_H

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "src/bip_conc_analysis/art_with_kernel.h"
#include "src/bip_conc_analysis/bucket_table.h"
#include "src/bip_conc_analysis/conc_abstract_state.h"
#include "src/bip_kernel_new/bip_kernel_state_new.h"
#include "src/utils/stat.h"

namespace tarnwick {

class BIPInterferenceRelation;
class CFAEdge;
class CFANode;
class ConcPredAbsStateWithKernel;
class ConcProgramAnalysis;
class InteractionModel;

class BIPKernelStat : public vostrel::Stat {
public:
    void reset() override;
    // "  PO-reduction : ", then attempts, successful reductions and their percentage.
    void print(std::ostream& out) const override;

    std::uint64_t attempts = 0;
    std::uint64_t reductions = 0;
};

// The scheduler of the kernel analysis. At a scheduling point (no runnable thread) it starts the
// interactions whose ports every component offers, each in a successor of its own, reduced by
// persistent sets and sleep sets behind their switches. An internal transition of a component
// waiting at the transition's source is offered too, as a step of that component alone: the
// kernel represents it by an interaction of its own (see `internal_edge`).
class BIPKernelNew {
public:
    using interactions_t = std::list<const BIPInteraction*>;
    using states_t = std::vector<ConcPredAbsStateWithKernel*>;
    using edge_list_t = std::vector<const CFAEdge*>;

    // Neither the model nor the relation is owned.
    BIPKernelNew(const InteractionModel* model, const BIPInterferenceRelation* interference,
                 bool persistent_sets_enabled, bool sleep_sets_enabled);
    BIPKernelNew(const BIPKernelNew&) = delete;
    BIPKernelNew& operator=(const BIPKernelNew&) = delete;

    // The successors of a node without runnable thread, reduced; new, owned by the caller.
    // Adds the started interactions to the node's sleep set and clears the node's
    // `fully_expanded` when a reduction dropped one.
    virtual states_t* run(ARTWithKernel::ARTNode& node);
    // The same for a bare state: no cache, no sleep set.
    virtual states_t* run(const ConcPredAbsStateWithKernel& state);
    virtual ~BIPKernelNew();

    // One successor for every enabled interaction that labels no child of the node yet.
    states_t* run_fully(ARTWithKernel::ARTNode& node);

    void compute_interactions(ARTWithKernel::ARTNode& node, interactions_t& out);
    void compute_interactions(const ConcPredAbsStateWithKernel& state, interactions_t& out);
    bool exists_runnable_thread(const ConcPredAbsStateWithKernel& state) const;
    // Appends, in model order, the model's interactions that interfere with the given one.
    void interact_with_interaction(const BIPInteraction& interaction,
                                   std::vector<const BIPInteraction*>& out) const;
    void make_one_thread_running(const ConcPredAbsStateWithKernel& state, states_t& out) const;

    // Whether two interactions (the kernel's internal steps included) share a component.
    bool interferes(const BIPInteraction& a, const BIPInteraction& b) const;

    // The internal transition that an interaction made by this kernel stands for; null for the
    // model's interactions.
    const CFAEdge* internal_edge(const BIPInteraction& interaction) const;
    // The kernel's interaction for an internal transition, made on first request.
    const BIPInteraction* internal_interaction(const CFAEdge& edge);

    // The edges a runnable thread may take next, in its location's edge order: the wait step
    // alone; at the entry, the initialisation; in an internal step, that transition; after the
    // data transfer, the edge the transfer checked; otherwise the edges on the port the running
    // interaction synchronises. Two or more edges are alternatives.
    void thread_step_edges(const ConcPredAbsStateWithKernel& state, const Symbol& thread,
                           edge_list_t& out) const;
    // Every choice of one port edge per component of an interaction at the state's location
    // (components in port order), each preceded by the connector's edge when it has one.
    void interaction_edge_lists(const ConcPredAbsStateWithKernel& state,
                                const BIPInteraction& interaction,
                                std::vector<edge_list_t>& out) const;

    // With an analysis, a reduced set is kept only when one of its interactions can complete
    // from the node's state by the analysis's list step; without one, only when one of them has
    // a choice of edges without any guard.
    void set_analysis(const ConcProgramAnalysis* analysis) { analysis_ = analysis; }

    const BIPKernelStat& stat() const { return stat_; }
    bool persistent_sets_enabled() const { return persistent_sets_enabled_; }
    bool sleep_sets_enabled() const { return sleep_sets_enabled_; }

private:
    using offered_ports_t =
        BucketMap<const Symbol*, std::vector<std::string>, HashSymbol, EqSymbol>;
    using cache_t = BucketMap<const ConcLoc*, interactions_t*, HashConcLoc, EqConcLoc>;
    using interaction_set_t =
        BucketSet<const BIPInteraction*, HashBIPInteraction, EqBIPInteraction>;

    void enabled_interactions(const ConcLoc& location, offered_ports_t& offered,
                              interactions_t& out);
    // Replaces the list by its persistent subset; true when something was removed.
    bool reduce(const ConcLoc& location, const offered_ports_t& offered, interactions_t& list);
    void push_enablers(const std::string& component, const CFANode& wait_location,
                       const interaction_set_t& visited, std::vector<const BIPInteraction*>& work);
    bool can_complete(const ConcPredAbsStateWithKernel& state,
                      const BIPInteraction& interaction) const;
    bool visible(const BIPInteraction& interaction) const;
    ConcPredAbsStateWithKernel* successor(const ConcPredAbsStateWithKernel& state,
                                          BIPKernelStateNew* kernel,
                                          const BIPInteraction& interaction) const;

    const InteractionModel* model_;
    const BIPInterferenceRelation* interference_;
    bool persistent_sets_enabled_;
    bool sleep_sets_enabled_;
    cache_t reduced_set_cache_;
    cache_t enabling_set_cache_;
    std::vector<std::unique_ptr<ConcLoc>> cached_locations_;
    BIPKernelStat stat_;
    const ConcProgramAnalysis* analysis_ = nullptr;
    // The interactions standing for internal transitions, by edge id.
    BucketMap<std::uint64_t, std::unique_ptr<BIPInteraction>, std::hash<std::uint64_t>,
              std::equal_to<std::uint64_t>>
        internal_interactions_;
    BucketMap<std::uint64_t, const CFAEdge*, std::hash<std::uint64_t>, std::equal_to<std::uint64_t>>
        internal_edges_;
};

} // namespace tarnwick

#endif
