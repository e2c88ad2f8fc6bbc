#ifndef TARNWICK_ANALYSIS_PRED_ABS_ANALYSIS_H
#define TARNWICK_ANALYSIS_PRED_ABS_ANALYSIS_H

#include <cstdint>
#include <iosfwd>

#include "src/analysis/abstract_post_cache.h"
#include "src/analysis/pred_abs_domain.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/pred_abs_transfer_util.h"
#include "src/analysis/program_analysis.h"
#include "src/utils/stat.h"

namespace brannoc {
class Environment;
}

namespace tarnwick {

class PredAbsAnalysis;
class TransitionBuilder;

class PredAbsTransferRelationStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    // Abstract post computations with their CPU seconds.
    SolvingTimes posts;
    std::uint64_t cache_hits = 0;
    // Satisfiability tests of successor regions; counted, not printed.
    SolvingTimes satisfiability_tests;
    // Percentages of post predicates left out by the filter.
    double total_reduction = 0;
    std::uint64_t reductions = 0;
    double max_reduction = 0;

    void record_reduction(double percent);
    // Total reduction over the reductions recorded, 0 without one.
    double average_reduction() const;
};

// Successors along control-flow edges by abstract post, with a cache of the posts computed.
class PredAbsTransferRelation : public TransferRelation {
public:
    // The builder must outlive the relation.
    explicit PredAbsTransferRelation(TransitionBuilder& builder);
    ~PredAbsTransferRelation() override = default;

    // The successor along the edge, or the domain's bottom when the successor region is proved
    // empty; owned by the caller. The relation must serve a PredAbsAnalysis and the state must
    // have a region.
    AbstractState* transfer(const AbstractState& state, const CFAEdge& edge) const override;

    const PredAbsTransferRelationStat* stat() const { return &stat_; }

    // Selects the engine of every computation (see make_abstractor); 0 at construction.
    std::int32_t abstraction_type() const { return abstraction_type_; }
    void set_abstraction_type(std::int32_t type) { abstraction_type_ = type; }
    TransitionBuilder& transition_builder() const { return builder_; }
    std::size_t cache_size() const { return cache_.size(); }

private:
    TransitionBuilder& builder_;
    std::int32_t abstraction_type_ = 0;
    mutable AbstractPostCache cache_;
    mutable PredAbsTransferRelationStat stat_;
};

class PredAbsStopOperatorStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    SolvingTimes coverage_checks;
};

// Stops a state that a reached state covers, by the domain's state order.
class PredAbsStopOperator : public StopOperator {
public:
    PredAbsStopOperator() = default;
    ~PredAbsStopOperator() override = default;

    bool should_stop(const AbstractState& state, const abstract_states_t& reached) const override;

    const PredAbsStopOperatorStat* stat() const { return &stat_; }

private:
    mutable PredAbsStopOperatorStat stat_;
};

// A state at a target node is an error; top and bottom states have no node.
class PredAbsErrorCondition : public ErrorCondition {
public:
    PredAbsErrorCondition() = default;
    ~PredAbsErrorCondition() override = default;

    bool is_error(const AbstractState& state) const override;
};

class PredAbsAnalysisStat : public ProgramAnalysisStat {
public:
    void reset() override;
    // The four records with an empty line between two of them.
    void print(std::ostream& out) const override;

    PredAbsTransferRelationStat transfer_relation;
    PredAbsStopOperatorStat stop_operator;
    PredAbsStateOrderStat state_order;
    PredAbsPrecisionStat precision;
};

// Predicate abstraction of one component: its domain, precision, transfer relation, stop
// operator and error condition over the environment of the transition builder.
class PredAbsAnalysis : public ProgramAnalysis {
public:
    // The builder must outlive the analysis.
    explicit PredAbsAnalysis(TransitionBuilder& builder);
    ~PredAbsAnalysis() override = default;

    // The current statistics of the parts, copied into the analysis's own record.
    const ProgramAnalysisStat* stat() const override;

    TransitionBuilder& transition_builder() const { return builder_; }
    brannoc::Environment& environment() const;

private:
    struct Parts;
    PredAbsAnalysis(const Parts& parts, TransitionBuilder& builder);

    TransitionBuilder& builder_;
    mutable PredAbsAnalysisStat stat_;
};

} // namespace tarnwick

#endif
