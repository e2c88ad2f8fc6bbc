#ifndef TARNWICK_BIP_CONC_ANALYSIS_LAZY_ABS_WITH_KERNEL_H
#define TARNWICK_BIP_CONC_ANALYSIS_LAZY_ABS_WITH_KERNEL_H

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "src/bip_conc_analysis/lazy_cegar_with_kernel.h"
#include "src/bip_kernel_new/bip_kernel_state_new.h"

namespace tarnwick {

class BIPKernelNew;
class BIPKernelStateNew;
class Symbol;

class ConcLazyAbsWithKernelStat : public ConcCEGARWithKernelStat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t refinement_count = 0;
    double refinement_time = 0.0;
    std::uint64_t cex_count = 0;
    double cex_time = 0.0;
    std::uint64_t transfer_count = 0;
    double transfer_time = 0.0;
    std::uint64_t scheduler_count = 0;
    double scheduler_time = 0.0;
};

// Lazy abstraction over a tree of kernel states: the threads of the running interaction advance
// edge by edge; at a scheduling point the kernel starts the interactions. Spurious
// counterexamples refine the precision and the tree is repaired.
class ConcLazyAbsWithKernel : public ConcLazyCEGARWithKernel {
public:
    enum RefinementHeuristics : std::int32_t {
        KEEP_SUBTREE = 0,
        REMOVE_SUBTREE = 1,
        RESTART_TREE = 2,
    };
    enum InteractionExecution : std::int32_t { SERIALIZATION = 0, CONCURRENT = 1 };

    struct ARTRefinement {
        std::int32_t heuristics;
    };

    // Nothing given is owned.
    ConcLazyAbsWithKernel(CExWithKernelBuilder& cex_builder, RefinerWithKernel& refiner,
                          BIPKernelNew& kernel);
    // Unlinks the kernel from the analysis of the last `reach`.
    ~ConcLazyAbsWithKernel() override;

    // Status 0 "Not safe.", 1 "Safe." or 2 "Unknown."; the caller owns the result, its tree and
    // its counterexample.
    ConcCEGARWithKernelResult* reach(ConcProgramAnalysis& analysis,
                                     ConcAbstractState* initial_state) const override;
    const ConcCEGARWithKernelStat& stat() const override { return stat_; }

    void expand_node(ARTWithKernel::ARTNode& node, const ConcProgramAnalysis& analysis,
                     work_list_t& work_list) const override;
    virtual void uncover_leaves(ARTWithKernel& art, const ARTWithKernel::ARTNode& node,
                                work_list_t& work_list) const;
    // While sleep sets filter, a node that covers another without a sleep set at least as large
    // as its own first has its sleep set narrowed to the other's (`narrow_sleep_set`).
    virtual bool is_covered(const ARTWithKernel::ARTNode& node, const ConcProgramAnalysis& analysis,
                            const ARTWithKernel& art, work_list_t& work_list) const;
    virtual void refine_art(ARTWithKernel& art, const ARTRefinement& refinement,
                            const ConcProgramAnalysis& analysis, CExWithKernel& cex,
                            work_list_t& work_list) const;
    virtual void refine_keep_subtree(ARTWithKernel& art, const ConcProgramAnalysis& analysis,
                                     CExWithKernel& cex, work_list_t& work_list) const;
    virtual void refine_remove_subtree(ARTWithKernel& art, const ConcProgramAnalysis& analysis,
                                       CExWithKernel& cex, work_list_t& work_list) const;
    virtual void refine_restart_tree(ARTWithKernel& art, work_list_t& work_list) const;
    // Deletes the node's children and puts it, unmarked and with an empty sleep set, back into
    // the work list to be expanded anew.
    void reopen(ARTWithKernel::ARTNode& node, work_list_t& work_list) const;
    virtual bool is_po_reduce_cycle_detected(const ARTWithKernel::ARTNode& node,
                                             const ConcProgramAnalysis& analysis) const;
    virtual void enforce_cycle_requirement(ARTWithKernel::ARTNode& node,
                                           ConcProgramAnalysis& analysis,
                                           work_list_t& work_list) const;
    virtual void fully_expand_node(ARTWithKernel::ARTNode& node,
                                   const ConcProgramAnalysis& analysis,
                                   work_list_t& work_list) const;

    // The kernel's successors of a scheduling point, each under its interaction.
    void run_kernel(ARTWithKernel::ARTNode& node, work_list_t& work_list,
                    const ConcProgramAnalysis& analysis) const;
    // The first runnable thread in thread-set order, or null.
    const Symbol* find_running_thread(const BIPKernelStateNew& kernel_state) const;

    double time_limit() const { return time_limit_; }
    void set_time_limit(double seconds) { time_limit_ = seconds; }
    std::int32_t refinement_heuristics() const { return refinement_heuristics_; }
    void set_refinement_heuristics(std::int32_t value) { refinement_heuristics_ = value; }
    std::int32_t interaction_execution() const { return interaction_execution_; }
    void set_interaction_execution(std::int32_t value) { interaction_execution_ = value; }
    bool por_enabled() const { return por_enabled_; }
    void set_por_enabled(bool enabled) { por_enabled_ = enabled; }
    BIPKernelNew& kernel() const { return *kernel_; }

private:
    // The expanded node that covers the node (see `is_covered`), or null.
    const ARTWithKernel::ARTNode* covering_node(const ARTWithKernel::ARTNode& node,
                                                const ConcProgramAnalysis& analysis,
                                                const ARTWithKernel& art,
                                                work_list_t& work_list) const;
    // The cycle proviso for every way a branch is closed. Stamps grow along the tree's edges, so
    // every cycle of tree steps and cover links (which end at scheduling points) holds a link
    // from a node's parent to a node expanded no later than that parent; the scheduling point
    // that started the parent's interaction then starts every interaction the target may
    // depend on that its reduced set left out.
    void keep_cover_acyclic(const ARTWithKernel::ARTNode& node,
                            const ARTWithKernel::ARTNode& covering,
                            const ConcProgramAnalysis& analysis, work_list_t& work_list) const;
    // Whether the scheduling point's expansion left out an interaction enabled at its location
    // that the target may depend on and that its regions do not prove unable to complete.
    bool ignores_relevant(const ARTWithKernel::ARTNode& point) const;
    bool relevant(const BIPInteraction& interaction, const ConcLoc& location) const;
    // The successors of the scheduling point for the enabled interactions that start no child
    // yet (with `relevant_only`, those the target may depend on); the point counts as fully
    // expanded afterwards.
    void expand_missing(ARTWithKernel::ARTNode& node, const ConcProgramAnalysis& analysis,
                        work_list_t& work_list, bool relevant_only) const;
    // The nearest expanded ancestor at the node's location that covers it when no fully
    // expanded scheduling point lies on the way; null otherwise.
    ARTWithKernel::ARTNode* unguarded_cycle(const ARTWithKernel::ARTNode& node,
                                            const ConcProgramAnalysis& analysis) const;
    // Makes the node explore what it would with its sleep set narrowed to the given one: an
    // expanded scheduling point starts what its sleep set held back (`BIPKernelNew::wake_up`);
    // any other node takes the smaller sleep set, a covered one is checked again and the steps
    // of a running interaction pass the narrowing on to their children.
    void narrow_sleep_set(ARTWithKernel::ARTNode& node,
                          const BIPKernelStateNew::sleep_set_t& sleep_set, work_list_t& work_list,
                          const ConcProgramAnalysis& analysis) const;
    // The successor's state recomputed from its parent's present state over the label.
    ConcAbstractState* recompute(const ARTWithKernel::ARTNode& parent,
                                 const ARTWithKernel::ARTNode& successor, const Label& label,
                                 const ConcProgramAnalysis& analysis) const;

    double time_limit_ = -1.0;
    std::int32_t refinement_heuristics_ = REMOVE_SUBTREE;
    std::int32_t interaction_execution_ = SERIALIZATION;
    bool por_enabled_ = false;
    BIPKernelNew* kernel_;
    mutable ConcLazyAbsWithKernelStat stat_;
};

} // namespace tarnwick

#endif
