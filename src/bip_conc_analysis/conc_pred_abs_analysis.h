#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_ANALYSIS_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_ANALYSIS_H

#include <cstdint>
#include <iosfwd>

#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/pred_abs_analysis.h"
#include "src/analysis/pred_abs_domain.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_pred_abs_state.h"
#include "src/bip_conc_analysis/conc_pred_abs_transfer_relation.h"
#include "src/utils/stat.h"

namespace brannoc {
class Environment;
}

namespace tarnwick {

class ConcPredAbsAnalysis;
class TransitionBuilder;

class ConcPredAbsStateOrderStat : public vostrel::Stat {
public:
    // The four own figures; the component record stays.
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t num_subsumptions = 0;
    std::uint64_t num_solving = 0;
    double total_solving_time = 0;
    double max_solving_time = 0;
    PredAbsStateOrderStat component_stat;
};

class ConcPredAbsStopOperatorStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t num_checks = 0;
    double total_check_time = 0;
    double max_check_time = 0;
};

// Top, bottom and the coverage order of the interaction analysis's states; there is no join.
class ConcPredAbsDomain : public ConcAbstractDomain {
public:
    // An empty state told apart by its class; its clone is a plain ConcPredAbsState.
    class ConcPredAbsTopState : public ConcPredAbsState {
    public:
        ConcPredAbsTopState() = default;
        ~ConcPredAbsTopState() override = default;
    };

    class ConcPredAbsBottomState : public ConcPredAbsState {
    public:
        ConcPredAbsBottomState() = default;
        ~ConcPredAbsBottomState() override = default;
    };

    class ConcPredAbsStateOrder : public ConcAbstractDomain::AbstractStateOrder {
    public:
        explicit ConcPredAbsStateOrder(ConcPredAbsDomain* domain = nullptr)
            : AbstractStateOrder(domain) {}
        // True when a is covered by b: the global region of a proved to entail that of b, and
        // every component at the same node with a covered region. An undecided answer is no
        // coverage. Arguments of another class raise std::bad_cast.
        bool subseteq(const ConcAbstractState& a, const ConcAbstractState& b) const override;
        ~ConcPredAbsStateOrder() override = default;

        // Refreshes the copy of the component order's record.
        const ConcPredAbsStateOrderStat& stat() const;

    private:
        mutable ConcPredAbsStateOrderStat stat_;
    };

    class ConcPredAbsJoinOperator : public ConcAbstractDomain::JoinOperator {
    public:
        explicit ConcPredAbsJoinOperator(ConcPredAbsDomain* domain = nullptr)
            : JoinOperator(domain) {}
        // Never used: fails its assertion.
        ConcAbstractState* join(const ConcAbstractState& a,
                                const ConcAbstractState& b) const override;
        ~ConcPredAbsJoinOperator() override = default;
    };

    // With its join operator and state order.
    ConcPredAbsDomain();
    ~ConcPredAbsDomain() override = default;

    // New states owned by the caller.
    ConcAbstractState* top() const override;
    ConcAbstractState* bottom() const override;

    ConcPredAbsStateOrder& pred_abs_state_order() const;

    static bool is_top(const ConcAbstractState& state);
    static bool is_bottom(const ConcAbstractState& state);
};

// Coverage of a new state by states of the tree.
class ConcPredAbsStopOperator : public ConcStopOperator {
public:
    ConcPredAbsStopOperator() = default;
    ~ConcPredAbsStopOperator() override = default;

    // True at the first state of the set (in set order) that covers the state.
    bool should_stop(const ConcAbstractState& state,
                     const abstract_states_t& reached) const override;
    // True when `other` covers the state.
    bool should_stop(const ConcAbstractState& state, const ConcAbstractState& other) const override;

    const ConcPredAbsStopOperatorStat& stat() const { return stat_; }

private:
    bool timed_subseteq(const ConcAbstractState& state, const ConcAbstractState& other) const;

    mutable ConcPredAbsStopOperatorStat stat_;
};

// A state is an error when every component that has target locations sits at one of them.
class ConcPredAbsErrorCondition : public ConcErrorCondition {
public:
    ConcPredAbsErrorCondition() = default;
    ~ConcPredAbsErrorCondition() override = default;
    bool is_error(const ConcAbstractState& state) const override;
};

class ConcPredAbsAnalysisStat : public ConcProgramAnalysisStat {
public:
    void reset() override;
    // The four records, each followed by an empty line.
    void print(std::ostream& out) const override;

    ConcPredAbsTransferRelationStat transfer_relation;
    ConcPredAbsStopOperatorStat stop_operator;
    ConcPredAbsStateOrderStat state_order;
    ConcPredAbsPrecisionStat precision;
};

// The program analysis of the interaction engine: domain, precision, transfer relation, stop
// operator and error condition, plus a component analysis whose domain decides the coverage of
// one component's state.
class ConcPredAbsAnalysis : public ConcProgramAnalysis {
public:
    // The builder must outlive the analysis.
    explicit ConcPredAbsAnalysis(TransitionBuilder& builder);
    ~ConcPredAbsAnalysis() override;

    // The records of the parts, copied into the analysis's own.
    const ConcProgramAnalysisStat* stat() const override;

    const PredAbsAnalysis& component_analysis() const { return component_analysis_; }
    TransitionBuilder& transition_builder() const { return transition_builder_; }
    brannoc::Environment& environment() const;

    // The parts as this analysis makes them; another class raises std::bad_cast.
    ConcPredAbsDomain& pred_abs_domain() const;
    ConcPredAbsPrecision& pred_abs_precision() const;
    ConcPredAbsTransferRelation& pred_abs_transfer_relation() const;
    ConcPredAbsStopOperator& pred_abs_stop_operator() const;

private:
    struct Parts;
    ConcPredAbsAnalysis(Parts&& parts, TransitionBuilder& builder);

    PredAbsAnalysis component_analysis_;
    TransitionBuilder& transition_builder_;
    mutable ConcPredAbsAnalysisStat stat_;
};

} // namespace tarnwick

#endif
