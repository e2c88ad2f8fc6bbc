/*
 * Builds the program analysis of the interaction engine from its five parts and gives typed access
 * to them. The parts are first made inside a Parts object and then released to the base class,
 * which holds them from there on; the accessors fetch them back from the base and cast them to
 * their concrete classes. The statistics are gathered on demand through these accessors.
 */
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"

#include <memory>
#include <ostream>

#include "src/bip_conc_analysis/conc_shared_stat.h"
#include "src/symexec/transition_builder.h"

namespace tarnwick {

void ConcPredAbsAnalysisStat::reset() {
    reset_analysis_stat(*this);
}

void ConcPredAbsAnalysisStat::print(std::ostream& out) const {
    print_analysis_stat(*this, out);
}

// The five parts in the order of their making; each is freed unless handed over.
struct ConcPredAbsAnalysis::Parts {
    // Each part gets its owner as soon as it is made, so when a later constructor throws, the
    // earlier parts are still freed; plain new calls in the base class's argument list could lose
    // them.
    explicit Parts(TransitionBuilder& builder)
        : error_condition(new ConcPredAbsErrorCondition()),
          stop_operator(new ConcPredAbsStopOperator()),
          transfer_relation(new ConcPredAbsTransferRelation(builder)),
          precision(new ConcPredAbsPrecision()), domain(new ConcPredAbsDomain()) {}

    std::unique_ptr<ConcPredAbsErrorCondition> error_condition;
    std::unique_ptr<ConcPredAbsStopOperator> stop_operator;
    std::unique_ptr<ConcPredAbsTransferRelation> transfer_relation;
    std::unique_ptr<ConcPredAbsPrecision> precision;
    std::unique_ptr<ConcPredAbsDomain> domain;
};

ConcPredAbsAnalysis::ConcPredAbsAnalysis(TransitionBuilder& builder)
    : ConcPredAbsAnalysis(Parts(builder), builder) {}

ConcPredAbsAnalysis::ConcPredAbsAnalysis(Parts&& parts, TransitionBuilder& builder)
    : ConcProgramAnalysis(parts.domain.release(), parts.precision.release(),
                          parts.transfer_relation.release(), parts.stop_operator.release(),
                          parts.error_condition.release()),
      component_analysis_(builder), transition_builder_(builder) {}

ConcPredAbsAnalysis::~ConcPredAbsAnalysis() = default;

brannoc::Environment& ConcPredAbsAnalysis::environment() const {
    return transition_builder_.environment();
}

ConcPredAbsDomain& ConcPredAbsAnalysis::pred_abs_domain() const {
    return dynamic_cast<ConcPredAbsDomain&>(*domain());
}

ConcPredAbsPrecision& ConcPredAbsAnalysis::pred_abs_precision() const {
    return dynamic_cast<ConcPredAbsPrecision&>(*precision());
}

ConcPredAbsTransferRelation& ConcPredAbsAnalysis::pred_abs_transfer_relation() const {
    return dynamic_cast<ConcPredAbsTransferRelation&>(*transfer_relation());
}

ConcPredAbsStopOperator& ConcPredAbsAnalysis::pred_abs_stop_operator() const {
    return dynamic_cast<ConcPredAbsStopOperator&>(*stop_operator());
}

// Copies into one mutable record, so the returned pointer stays the same and the next call
// overwrites what it shows. Asking the precision for its figures makes it count its predicates
// anew.
const ConcProgramAnalysisStat* ConcPredAbsAnalysis::stat() const {
    stat_.transfer_relation = pred_abs_transfer_relation().stat();
    stat_.stop_operator = pred_abs_stop_operator().stat();
    stat_.state_order = pred_abs_domain().pred_abs_state_order().stat();
    stat_.precision = *pred_abs_precision().stat();
    return &stat_;
}

} // namespace tarnwick
