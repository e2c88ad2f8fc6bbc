/*
 * Builds the parts of the kernel engine's analysis, hands them to the base class and gathers their
 * statistics on request. The public constructor allocates every part, then the private one passes
 * them on and sets up the component analysis on the same transition builder. Later the accessors
 * fetch parts back through the base class and cast them to their concrete types.
 */
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_analysis.h"

#include <memory>
#include <ostream>

#include "src/bip_conc_analysis/conc_shared_stat.h"

namespace tarnwick {

void ConcPredAbsWithKernelAnalysisStat::reset() {
    reset_analysis_stat(*this);
}

void ConcPredAbsWithKernelAnalysisStat::print(std::ostream& out) const {
    print_analysis_stat(*this, out);
}

// The five parts, made in the order error condition, stop operator, transfer relation,
// precision, domain; freed again when a later one cannot be made.
struct ConcPredAbsWithKernelAnalysis::Parts {
    explicit Parts(TransitionBuilder& builder)
        : error_condition(std::make_unique<ConcPredAbsWithKernelErrorCondition>()),
          stop_operator(std::make_unique<ConcPredAbsWithKernelStopOperator>()),
          transfer_relation(std::make_unique<ConcPredAbsWithKernelTransferRelation>(builder)),
          precision(std::make_unique<ConcPredAbsPrecision>()),
          domain(std::make_unique<ConcPredAbsWithKernelDomain>()) {}

    std::unique_ptr<ConcPredAbsWithKernelErrorCondition> error_condition;
    std::unique_ptr<ConcPredAbsWithKernelStopOperator> stop_operator;
    std::unique_ptr<ConcPredAbsWithKernelTransferRelation> transfer_relation;
    std::unique_ptr<ConcPredAbsPrecision> precision;
    std::unique_ptr<ConcPredAbsWithKernelDomain> domain;
};

// Bases are initialised before members, so the parts are made in the delegating call's argument:
// all allocations are finished before the base constructor starts.
ConcPredAbsWithKernelAnalysis::ConcPredAbsWithKernelAnalysis(TransitionBuilder& builder)
    : ConcPredAbsWithKernelAnalysis(std::make_unique<Parts>(builder), builder) {}

// release() cannot throw, so whatever order the arguments are evaluated in, no part is lost
// between leaving its unique_ptr and reaching the base constructor.
ConcPredAbsWithKernelAnalysis::ConcPredAbsWithKernelAnalysis(std::unique_ptr<Parts> parts,
                                                             TransitionBuilder& builder)
    : ConcProgramAnalysis(parts->domain.release(), parts->precision.release(),
                          parts->transfer_relation.release(), parts->stop_operator.release(),
                          parts->error_condition.release()),
      component_analysis_(builder), transition_builder_(builder) {}

// The result points at a member that the next call overwrites, so a caller comparing two moments
// must copy the record.
const ConcProgramAnalysisStat* ConcPredAbsWithKernelAnalysis::stat() const {
    stat_.transfer_relation = kernel_transfer_relation().stat();
    stat_.stop_operator =
        dynamic_cast<const ConcPredAbsWithKernelStopOperator&>(*stop_operator()).stat();
    stat_.state_order =
        dynamic_cast<const ConcPredAbsWithKernelDomain&>(*domain()).kernel_state_order().stat();
    stat_.precision = *conc_precision().stat();
    return &stat_;
}

// Being a reference cast, this throws std::bad_cast for a part of another type instead of yielding
// null.
ConcPredAbsWithKernelTransferRelation&
ConcPredAbsWithKernelAnalysis::kernel_transfer_relation() const {
    return dynamic_cast<ConcPredAbsWithKernelTransferRelation&>(*transfer_relation());
}

ConcPredAbsPrecision& ConcPredAbsWithKernelAnalysis::conc_precision() const {
    return dynamic_cast<ConcPredAbsPrecision&>(*precision());
}

} // namespace tarnwick
