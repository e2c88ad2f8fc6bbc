#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_TRANSFER_RELATION_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_TRANSFER_RELATION_H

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
class CFAEdge;
class ConcPredAbsAnalysis;
class ConcPredAbsState;
class PredAbsState;
class Transition;
class TransitionBuilder;

// The abstraction engine: 0 all-SMT, 1 Cartesian, 2 simple structural, 3 low-level structural,
// 4 hybrid; 5 is read as 0.
using PredAbsKind = std::int32_t;

class ConcPredAbsTransferRelationStat : public vostrel::Stat {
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

// Abstract successors of the interaction analysis's states: one step applies a whole
// interaction (a list of edges executed together) by one post of the global region and one post
// per moving component, each a cached abstract post.
class ConcPredAbsTransferRelation : public ConcTransferRelation {
public:
    using pred_map_t = PredAbsTransferUtil::pred_map_t;

    // The builder must outlive the relation.
    explicit ConcPredAbsTransferRelation(TransitionBuilder& builder);
    ~ConcPredAbsTransferRelation() override = default;

    // A component step when `in_component`, else a step of the global region alone.
    ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge& edge,
                                bool in_component) const override;
    // The interaction step: the edges executed together, each moving component along the first
    // edge of the list that is its own.
    ConcAbstractState* transfer(const ConcAbstractState& state, edge_list_t& edges) const override;
    // The interaction step with `edge` executed first.
    ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge& edge,
                                edge_list_t& edges) const override;

    // The component of the automaton that owns the edge's source.
    static const Symbol& find_running_thread(const CFAEdge& edge);
    PredAbsKind kind(const Symbol& component) const;
    void set_kind(const Symbol& component, PredAbsKind kind) { kinds_[&component] = kind; }
    PredAbsKind default_kind() const { return default_kind_; }
    void set_default_kind(PredAbsKind kind) { default_kind_ = kind; }

    // A new PredAbsState at the edge's target, or the component domain's bottom when the new
    // region is proved empty.
    PredAbsState* thread_predicate_abstraction(const Symbol& component, const PredAbsState& state,
                                               const AbstractDataState& global,
                                               const Transition& transition,
                                               const CFAEdge& edge) const;
    // The new global data state; its emptiness is the caller's to test.
    AbstractDataState* global_predicate_abstraction(const Symbol& component,
                                                    const AbstractDataState& global,
                                                    const PredAbsState& state,
                                                    const Transition& transition,
                                                    bool in_component) const;
    // The cached abstract post of first ∧ second under the transition onto the post
    // predicates; takes both sets over; a new expression owned by the caller.
    brannoc::Expression* and_post_image(const brannoc::Expression& first,
                                        const brannoc::Expression& second, const pred_map_t& pre,
                                        const Transition& transition, const pred_map_t& post,
                                        PredAbsKind kind, HashableExprVector* pre_set,
                                        HashableExprVector* post_set) const;

    const ConcPredAbsTransferRelationStat& stat() const { return stat_; }
    TransitionBuilder& transition_builder() const { return transition_builder_; }
    std::size_t cache_size() const { return cache_.size(); }

private:
    ConcPredAbsAnalysis& pred_abs_analysis() const;
    // Empty: the constant false, or proved unsatisfiable.
    bool is_empty_region(const brannoc::Expression& region) const;
    ConcAbstractState* bottom() const;
    // The step of the global region alone, with the placeholder for a component and the all-SMT
    // engine: a new state holding only the new global region, or null when it is empty.
    ConcPredAbsState* global_step(const AbstractDataState& global,
                                  const Transition& transition) const;

    TransitionBuilder& transition_builder_;
    std::unordered_map<const Symbol*, PredAbsKind, HashSymbol, EqSymbol> kinds_;
    PredAbsKind default_kind_ = 0;
    mutable AbstractPostCache cache_;
    mutable ConcPredAbsTransferRelationStat stat_;
};

} // namespace tarnwick

#endif
