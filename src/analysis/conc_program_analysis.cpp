/*
 * Assembles an analysis of the composed system from parts handed over by pointer, links them back
 * to it and deletes them at the end.
 */
#include "src/analysis/conc_program_analysis.h"

#include "src/analysis/part_link.h"

namespace tarnwick {

ConcAbstractDomain::ConcAbstractDomain(AbstractStateOrder* state_order, JoinOperator* join_operator)
    : state_order_(state_order), join_operator_(join_operator) {}

ConcAbstractDomain::~ConcAbstractDomain() {
    delete state_order_;
    delete join_operator_;
}

ConcProgramAnalysis::ConcProgramAnalysis(ConcAbstractDomain* domain, ConcPrecision* precision,
                                         ConcTransferRelation* transfer_relation,
                                         ConcStopOperator* stop_operator,
                                         ConcErrorCondition* error_condition)
    : domain_(domain), precision_(precision), transfer_relation_(transfer_relation),
      stop_operator_(stop_operator), error_condition_(error_condition) {
    // The domain is pointed at this analysis even if it had another, while link_part leaves a part
    // alone that already has one.
    if (domain_ != nullptr) {
        domain_->set_analysis(this);
    }
    link_part(precision_, this);
    link_part(transfer_relation_, this);
    link_part(stop_operator_, this);
    link_part(error_condition_, this);
}

ConcProgramAnalysis::~ConcProgramAnalysis() {
    // Deletion ignores the links: a part still pointing to another analysis is deleted here too.
    delete domain_;
    delete precision_;
    delete transfer_relation_;
    delete stop_operator_;
    delete error_condition_;
}

} // namespace tarnwick
