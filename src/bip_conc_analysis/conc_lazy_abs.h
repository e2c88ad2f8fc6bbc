#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_LAZY_ABS_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_LAZY_ABS_H

#include <cstdint>
#include <list>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "src/bip_conc_analysis/conc_abstract_state.h"
#include "src/bip_conc_analysis/conc_lazy_cegar.h"
#include "src/bip_conc_analysis/interaction_reduction.h"
#include "src/bip_conc_analysis/pred_abs_refiner.h"
#include "src/cfa/cfa.h"

namespace tarnwick {

class BIPInteraction;
class BIPInterferenceRelation;
class InteractionModel;

class ConcLazyAbsStat : public ConcCEGARStat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t refinement_count = 0;
    double refinement_time = 0;
    std::uint64_t cex_count = 0;
    double cex_time = 0;
    std::uint64_t transfer_count = 0;
    double transfer_time = 0;
    std::uint64_t computation_count = 0;
    double computation_time = 0;
    std::uint64_t attempts = 0;
    std::uint64_t reductions = 0;
};

// Lazy abstraction over a tree whose steps are whole interactions, with persistent sets, sleep
// sets, the cycle proviso and guided search.
class ConcLazyAbs : public ConcLazyCEGAR {
public:
    struct ARTRefinement {
        // 0 keep_subtree, 1 remove_subtree, 2 restart_tree.
        std::int32_t heuristics;
    };
    using interaction_list = InteractionReduction::interaction_list;
    using edge_set_t = InteractionReduction::edge_set_t;
    using edge_list_t = std::vector<const CFAEdge*>;

    // None of the four is owned.
    ConcLazyAbs(CExBuilder& cex_builder, Refiner& refiner, const InteractionModel& model,
                const BIPInterferenceRelation& interference);
    ~ConcLazyAbs() override;

    ConcCEGARResult* reach(ConcProgramAnalysis& analysis,
                           ConcAbstractState* initial_state) const override;
    const vostrel::Stat& stat() const override { return stat_; }
    void expand_node(ART::ARTNode& node, const ConcProgramAnalysis& analysis,
                     work_list_t& work_list) const override;
    virtual void uncover_leaves(ART& art, const ART::ARTNode& node, work_list_t& work_list) const;
    // While sleep sets filter, a node that covers another without a sleep set at least as large
    // as its own first expands what its sleep set held back and the other's does not
    // (`wake_up`), whose new children join the work list.
    virtual bool is_covered(const ART::ARTNode& node, const ConcProgramAnalysis& analysis,
                            const ART& art, work_list_t& work_list) const;
    virtual void refine_art(ART& art, const ARTRefinement& refinement,
                            const ConcProgramAnalysis& analysis, CEx& cex,
                            work_list_t& work_list) const;
    virtual void refine_keep_subtree(ART& art, const ConcProgramAnalysis& analysis, CEx& cex,
                                     work_list_t& work_list) const;
    virtual void refine_remove_subtree(ART& art, const ConcProgramAnalysis& analysis, CEx& cex,
                                       work_list_t& work_list) const;
    virtual void refine_restart_tree(ART& art, work_list_t& work_list) const;
    // Deletes the node's children and puts it back in the work list, unmarked and with an empty
    // sleep set, to be expanded anew from its present state.
    void reopen(ART::ARTNode& node, work_list_t& work_list) const;
    // The partial-order reduction: the cycle proviso, full expansion, persistent sets.
    virtual bool is_po_reduce_cycle_detected(const ART::ARTNode& node,
                                             const ConcProgramAnalysis& analysis) const;
    virtual void enforce_cycle_requirement(ART::ARTNode& node, ConcProgramAnalysis& analysis,
                                           work_list_t& work_list) const;
    virtual void fully_expand_node(ART::ARTNode& node, const ConcProgramAnalysis& analysis,
                                   work_list_t& work_list) const;

    // The interactions and internal edges to expand at the node.
    void persistent_set(ART::ARTNode& node, interaction_list& out, edge_set_t& internal_edges,
                        const ConcProgramAnalysis& analysis) const;
    // Every interaction of the model that interferes with the given one, itself included.
    void interact_with_interaction(const BIPInteraction& interaction,
                                   std::vector<BIPInteraction*>& out) const;

    // Every choice of edges by which the interaction can leave the node's location: one list
    // per choice of one edge on the port for each (port, component) pair, the message edge of
    // a data-transfer connector first. Empty when some component does not offer its port.
    std::vector<edge_list_t> interaction_edge_choices(const BIPInteraction& interaction,
                                                      const ConcLoc& location) const;

    // The expansion loop of `expand_node` and `fully_expand_node`: makes the children of the
    // node for the interactions, one per choice of edges, and appends them to `made`; with
    // `sleep_sets` the children inherit the node's sleep set and every interaction with a child
    // joins it.
    void expand_interactions(ART::ARTNode& node, const interaction_list& interactions,
                             const ConcProgramAnalysis& analysis, bool sleep_sets,
                             std::vector<ART::ARTNode*>& made) const;

    double time_limit() const { return time_limit_; }
    void set_time_limit(double seconds) { time_limit_ = seconds; }
    std::int32_t refinement_heuristics() const { return refinement_heuristics_; }
    void set_refinement_heuristics(std::int32_t heuristics) { refinement_heuristics_ = heuristics; }
    bool por_enabled() const { return reduction_.por_enabled; }
    void set_por_enabled(bool on) { reduction_.por_enabled = on; }
    bool sleep_sets_enabled() const { return reduction_.sleep_sets_enabled; }
    void set_sleep_sets_enabled(bool on) { reduction_.sleep_sets_enabled = on; }
    bool guided_search() const { return reduction_.guided_search; }
    void set_guided_search(bool on) { reduction_.guided_search = on; }
    const InteractionModel& model() const { return reduction_.model(); }
    const BIPInterferenceRelation& interference() const { return reduction_.interference(); }
    const ConcLazyAbsStat& lazy_abs_stat() const { return stat_; }
    const InteractionReduction& reduction() const { return reduction_; }

private:
    // The expanded node that covers the node (see `is_covered`), or null.
    const ART::ARTNode* covering_node(const ART::ARTNode& node, const ConcProgramAnalysis& analysis,
                                      const ART& art, work_list_t& work_list) const;
    // The cycle proviso for every way a branch is closed. Stamps grow along the tree's edges, so
    // every cycle of tree steps and cover links holds a link from a node's parent to a node
    // expanded no later than that parent; when the parent's reduced expansion left out a step
    // the target may depend on, the parent takes every such step, so that every such cycle
    // holds a node that takes them all (steps linked to no target component never matter).
    void keep_cover_acyclic(const ART::ARTNode& node, const ART::ARTNode& covering,
                            const ConcProgramAnalysis& analysis, work_list_t& work_list) const;
    // Expands at `covering` the interactions its sleep set held back that `covered`'s does not.
    void wake_up(ART::ARTNode& covering, const ART::ARTNode& covered,
                 const ConcProgramAnalysis& analysis, work_list_t& work_list) const;
    // The internal steps of the node: the joint initialisation step, and one step per other
    // internal edge.
    std::vector<ART::ARTNode*> expand_internal_edges(ART::ARTNode& node,
                                                     const edge_set_t& internal_edges,
                                                     const ConcProgramAnalysis& analysis) const;
    // The state over the recorded edges of the step from the parent; counted as a transfer.
    ConcAbstractState* recompute_state(const ART::ARTNode& child,
                                       const ConcProgramAnalysis& analysis) const;
    ConcAbstractState* timed_transfer(const ConcAbstractState& state, edge_list_t& edges,
                                      const ConcProgramAnalysis& analysis) const;
    ReductionCounters counters() const {
        return ReductionCounters{stat_.computation_count, stat_.computation_time, stat_.attempts,
                                 stat_.reductions};
    }
    // The state after the edges, or null (logging the message) when it is bottom.
    ConcAbstractState* successor(const ART::ARTNode& node, edge_list_t& edges,
                                 const ConcAbstractState& bottom,
                                 const ConcProgramAnalysis& analysis,
                                 const char* bottom_message) const;
    // A child for the state under the key, with the step's edges recorded.
    static ART::ARTNode* add_step_child(ART::ARTNode& node, const ART::ChildKey& key,
                                        ConcAbstractState* post, const edge_list_t& edges);
    bool is_bottom(const ConcAbstractState& state, const ConcAbstractState& bottom,
                   const ConcProgramAnalysis& analysis) const;

    double time_limit_ = -1.0;
    std::int32_t refinement_heuristics_ = 1;
    // The switches, the per-location caches of enabled and reduced interactions and the cycle
    // proviso.
    InteractionReduction reduction_;
    mutable ConcLazyAbsStat stat_;
};

} // namespace tarnwick

#endif
