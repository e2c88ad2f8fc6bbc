#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_TRANSFER_RELATION_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_TRANSFER_RELATION_H

#include <cstdint>
#include <iosfwd>
#include <unordered_map>

#include "src/analysis/abstract_post_cache.h"
#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/pred_abs_transfer_util.h"
#include "src/bip_type_system/symbol.h"
#include "src/utils/stat.h"

namespace brannoc {
class Environment;
class Expression;
} // namespace brannoc

namespace tarnwick {

class AbstractDataState;
class AbstractState;
class BIPKernelStateNew;
class CFAEdge;
class ConcPredAbsStateWithKernel;
class PredAbsState;
class Transition;
class TransitionBuilder;

class ConcPredAbsWithKernelTransferRelationStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t num_posts = 0;
    std::uint64_t num_cache_hits = 0;
    double total_post_time = 0;
    double max_post_time = 0;
    std::uint64_t num_component_transfers = 0;
    std::uint64_t num_global_transfers = 0;
    std::uint64_t num_reductions = 0;
    double total_reduction = 0;
    double max_reduction = 0;
    double total_filtration = 0;
    double total_successful_filtration = 0;
    std::uint64_t num_filtrations = 0;
    std::uint64_t num_successful_filtrations = 0;
    double max_filtration = 0;
};

// Abstract successors of the kernel analysis: component, wait, interaction, simultaneous and
// message-passing steps, each abstract post computed by the engine of the abstraction kind and
// cached.
class ConcPredAbsWithKernelTransferRelation : public ConcTransferRelation {
public:
    // 0 all-SMT, 1 Cartesian, 2 simple structural, 3 low-level structural, 4 hybrid (5 as 0).
    using PredAbsKind = std::int32_t;
    using pred_map_t = PredAbsTransferUtil::pred_map_t;

    // The builder must outlive the relation.
    explicit ConcPredAbsWithKernelTransferRelation(TransitionBuilder& builder);
    ConcPredAbsWithKernelTransferRelation(const ConcPredAbsWithKernelTransferRelation&) = delete;
    ConcPredAbsWithKernelTransferRelation&
    operator=(const ConcPredAbsWithKernelTransferRelation&) = delete;

    // A wait or component step when `in_component`, else an interaction step on the global
    // region. After the running interaction's data transfer a component step applies the edge's
    // update alone: its guard was checked over the values before the transfer.
    ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge& edge,
                                bool in_component) const override;
    // A simultaneous step, or a wait step of several components.
    ConcAbstractState* transfer(const ConcAbstractState& state, edge_list_t& edges) const override;
    // Message passing: the connector's edge under every guard of the components' edges; the
    // components stay where they are, each committed to its edge.
    ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge& edge,
                                edge_list_t& edges) const override;
    ~ConcPredAbsWithKernelTransferRelation() override;

    // The component of the automaton that owns the edge's source.
    const Symbol* find_running_thread(const CFAEdge& edge) const;
    PredAbsKind kind(const Symbol& component) const;
    void set_default_kind(PredAbsKind kind) { default_kind_ = kind; }
    PredAbsKind default_kind() const { return default_kind_; }

    // A new PredAbsState, or the component analysis's bottom state.
    AbstractState* thread_predicate_abstraction(const Symbol& component, const PredAbsState& state,
                                                const AbstractDataState& global,
                                                const Transition& transition, const CFAEdge& edge,
                                                bool to_target) const;
    // A new data state; its emptiness is tested by the caller.
    AbstractDataState* global_predicate_abstraction(const Symbol& component,
                                                    const AbstractDataState& global,
                                                    const PredAbsState& state,
                                                    const Transition& transition,
                                                    bool in_component) const;
    // The abstract post of first and second under the transition onto the post predicates,
    // cached; takes the two sets over; a new expression owned by the caller.
    brannoc::Expression* and_post_image(const brannoc::Expression& first,
                                        const brannoc::Expression& second, const pred_map_t& pre,
                                        const Transition& transition, const pred_map_t& post,
                                        PredAbsKind kind, HashableExprVector* pre_set,
                                        HashableExprVector* post_set) const;

    const ConcPredAbsWithKernelTransferRelationStat& stat() const { return stat_; }
    TransitionBuilder& transition_builder() const { return transition_builder_; }

private:
    brannoc::Environment& environment() const;
    // Constant false, or proved unsatisfiable.
    bool is_empty(const brannoc::Expression& region) const;
    ConcAbstractState* bottom() const;
    // Status 0 for the component; the running interaction ends with the last runnable thread.
    static void put_to_sleep(BIPKernelStateNew& kernel, const Symbol& component);
    ConcAbstractState* wait_step(const ConcPredAbsStateWithKernel& state,
                                 const CFAEdge& edge) const;
    ConcAbstractState* component_step(const ConcPredAbsStateWithKernel& state,
                                      const CFAEdge& edge) const;
    ConcAbstractState* interaction_step(const ConcPredAbsStateWithKernel& state,
                                        const CFAEdge& edge) const;

    TransitionBuilder& transition_builder_;
    std::unordered_map<const Symbol*, PredAbsKind, HashSymbol, EqSymbol> kinds_;
    PredAbsKind default_kind_ = 0;
    mutable AbstractPostCache cache_;
    mutable ConcPredAbsWithKernelTransferRelationStat stat_;
};

} // namespace tarnwick

#endif
