#ifndef TARNWICK_BIP_KERNEL_NEW_BIP_KERNEL_NEW_H
#define TARNWICK_BIP_KERNEL_NEW_BIP_KERNEL_NEW_H

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/bip_conc_analysis/art_with_kernel.h"
#include "src/bip_conc_analysis/bucket_table.h"
#include "src/bip_conc_analysis/conc_abstract_state.h"
#include "src/bip_conc_analysis/reduced_sets.h"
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
// kernel represents it by an interaction of its own (see `internal_edge`). The reduced sets are
// those both programs share (`ReducedSets`): a candidate closure replaces the enabled set at a
// node only when the node's regions entail that one of its members can complete. Besides them
// the kernel may start a target closure (`ReducedSets::progress_set`): the closure of the steps
// that take a component still short of its target onto a target location. Every path to the
// target holds one of them, and its first step in the closure is enabled, so the closure needs
// neither the regions' rule nor invisibility, and a node expanded with it makes progress on every
// such path: it counts as fully expanded for the cycle proviso. Where it is no larger than the
// smallest candidate it is preferred. The interactions that complete the target start first.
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
    // The cycle proviso's expansion: one successor for every interaction of the node's target
    // closure (every enabled one when there is none) that labels no child of the node yet; the
    // node counts as fully expanded afterwards. A successor's sleep set is empty, or, while sleep
    // sets filter, holds the members of the node's expansion sleep set that neither interfere
    // with its interaction nor label a child of the node.
    states_t* complete(ARTWithKernel::ARTNode& node);
    // The target closure of the location (`ReducedSets::progress_set`), kept per location.
    // Null when there is none.
    const ReducedSets::members_t* progress_set(const ReducedSets::Location& location);
    // While sleep sets filter, a scheduling point `covering` covers a state with kernel state
    // `covered` only once it has started what its expansion sleep set held back and the
    // covered sleep set does not: the successors for those enabled interactions that label no
    // child of the node yet. The node's expansion sleep set becomes its meet with the covered
    // sleep set; a successor's sleep set holds the interactions of that meet and of the
    // successors made before it that do not interfere with its interaction.
    states_t* wake_up(ARTWithKernel::ARTNode& covering,
                      const BIPKernelStateNew::sleep_set_t& covered);
    // Whether the sleep set a state was expanded with (its own until then) is no larger than
    // `covered`'s: then it explored all `covered` would.
    static bool sleep_set_allows_cover(const BIPKernelStateNew& covering,
                                       const BIPKernelStateNew& covered);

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

    // The analysis whose transition builder and precision the rule reads; without one only
    // sets with an unguarded member are kept. The rule's expressions of another analysis are
    // freed: set no analysis before the expression library ends.
    void set_analysis(const ConcProgramAnalysis* analysis);

    const BIPKernelStat& stat() const { return stat_; }
    ReducedSets& reduced_sets() { return sets_; }
    // The builder and precision of the analysis the rule reads, when it has them.
    GuardContext guard_context() const;
    bool persistent_sets_enabled() const { return persistent_sets_enabled_; }
    bool sleep_sets_enabled() const { return sleep_sets_enabled_; }

private:
    // The location's steps as the kernel's interactions.
    void as_interactions(const ReducedSets::steps_t& steps, interactions_t& out);
    void as_interactions(const ReducedSets::Location& location,
                         const ReducedSets::members_t& members, interactions_t& out);
    // The target closure computed afresh (see `progress_set`), whether or not it reduces.
    // The set the reduction keeps at the state, or null for every enabled step; `progress` tells
    // whether it is the target closure.
    const ReducedSets::members_t* reduce(ReducedSets::Location& location,
                                         const ConcPredAbsStateWithKernel& state,
                                         const ReducedSets::members_t* target, bool& progress);
    ConcPredAbsStateWithKernel* successor(const ConcPredAbsStateWithKernel& state,
                                          BIPKernelStateNew* kernel,
                                          const BIPInteraction& interaction) const;
    bool labels_child(const ARTWithKernel::ARTNode& node, const BIPInteraction& interaction) const;
    // Moves the interactions that complete the target at the location to the front, order kept
    // otherwise: the search takes them first, as the interaction engine takes an error child
    // first (the kernel's child is an error only once the interaction's threads have moved).
    void put_target_completions_first(const ConcLoc& location, interactions_t& list) const;
    // The members of `sleeping` that do not interfere with `started`: the sleep set a successor
    // under `started` inherits. It shares the members of `sleeping`; the interactions that
    // interfere are looked up through the model index, so the cost follows what `started`
    // touches.
    BIPKernelStateNew::sleep_set_t
    inherited_sleep_set(const BIPKernelStateNew::sleep_set_t& sleeping,
                        const BIPInteraction& started) const;

    const BIPInterferenceRelation* interference_;
    bool persistent_sets_enabled_;
    bool sleep_sets_enabled_;
    // The enabled steps and candidate sets per location, and the rule with its cache.
    ReducedSets sets_;
    BIPKernelStat stat_;
    const ConcProgramAnalysis* analysis_ = nullptr;
    // The interactions standing for internal transitions, by edge id.
    BucketMap<std::uint64_t, std::unique_ptr<BIPInteraction>, std::hash<std::uint64_t>,
              std::equal_to<std::uint64_t>>
        internal_interactions_;
    BucketMap<std::uint64_t, const CFAEdge*, std::hash<std::uint64_t>, std::equal_to<std::uint64_t>>
        internal_edges_;
    // The interactions standing for internal transitions, by component.
    std::unordered_map<const Symbol*, std::vector<const BIPInteraction*>> internal_steps_;
    // The target closures of the cached locations; none where it would not reduce.
    std::unordered_map<const ReducedSets::Location*, std::optional<ReducedSets::members_t>>
        progress_sets_;
};

} // namespace tarnwick

#endif
