#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_ANALYSIS_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_ANALYSIS_H

#include <iosfwd>
#include <memory>

#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/pred_abs_analysis.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_domain.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_error_condition.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_stop_operator.h"
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_transfer_relation.h"

namespace tarnwick {

class TransitionBuilder;

class ConcPredAbsWithKernelAnalysisStat : public ConcProgramAnalysisStat {
public:
    void reset() override;
    // The four records, each followed by an empty line.
    void print(std::ostream& out) const override;

    ConcPredAbsWithKernelTransferRelationStat transfer_relation;
    ConcPredAbsWithKernelStopOperatorStat stop_operator;
    ConcPredAbsWithKernelStateOrderStat state_order;
    ConcPredAbsPrecisionStat precision;
};

// The program analysis of the kernel engine: domain, concurrent precision, transfer relation,
// stop operator and error condition, plus a component analysis whose domain orders and empties
// single thread states.
class ConcPredAbsWithKernelAnalysis : public ConcProgramAnalysis {
public:
    // The builder must outlive the analysis.
    explicit ConcPredAbsWithKernelAnalysis(TransitionBuilder& builder);
    ConcPredAbsWithKernelAnalysis(const ConcPredAbsWithKernelAnalysis&) = delete;
    ConcPredAbsWithKernelAnalysis& operator=(const ConcPredAbsWithKernelAnalysis&) = delete;

    // Refreshed copies of the parts' records.
    const ConcProgramAnalysisStat* stat() const override;
    ~ConcPredAbsWithKernelAnalysis() override = default;

    const PredAbsAnalysis& component_analysis() const { return component_analysis_; }
    TransitionBuilder& transition_builder() const { return transition_builder_; }
    ConcPredAbsWithKernelTransferRelation& kernel_transfer_relation() const;
    ConcPredAbsPrecision& conc_precision() const;

private:
    struct Parts;
    ConcPredAbsWithKernelAnalysis(std::unique_ptr<Parts> parts, TransitionBuilder& builder);

    PredAbsAnalysis component_analysis_;
    TransitionBuilder& transition_builder_;
    mutable ConcPredAbsWithKernelAnalysisStat stat_;
};

} // namespace tarnwick

#endif
