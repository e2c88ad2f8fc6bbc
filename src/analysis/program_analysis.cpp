/*
 * Holds the ownership and back-links that concrete analyses share. Building an analysis links its
 * parts to it, and destroying it frees them.
 */
#include "src/analysis/program_analysis.h"

#include <functional>

#include "src/analysis/part_link.h"

namespace tarnwick {

AbstractDomain::AbstractDomain(AbstractStateOrder* state_order, JoinOperator* join_operator,
                               MeetOperator* meet_operator)
    : state_order_(state_order), join_operator_(join_operator), meet_operator_(meet_operator) {}

// Runs after the concrete domain's own destructor, so an operator's destructor must not reach into
// that domain's members.
AbstractDomain::~AbstractDomain() {
    delete state_order_;
    delete join_operator_;
    delete meet_operator_;
}

// Ids 3 and 7 order as 3 first. Two distinct states that both have id 3 fall through to the
// address comparison, so a set keeps both instead of dropping one as a duplicate.
bool StopOperator::AbstractStateLt::operator()(const AbstractState* a,
                                               const AbstractState* b) const {
    if (a != nullptr && b != nullptr && a->id() != b->id()) {
        return a->id() < b->id();
    }
    return std::less<const AbstractState*>()(a, b);
}

ProgramAnalysis::ProgramAnalysis(AbstractDomain* domain, Precision* precision,
                                 TransferRelation* transfer_relation, StopOperator* stop_operator,
                                 ErrorCondition* error_condition)
    : domain_(domain), precision_(precision), transfer_relation_(transfer_relation),
      stop_operator_(stop_operator), error_condition_(error_condition) {
    if (domain_ != nullptr) {
        domain_->set_analysis(this);
    }
    link_part(precision_, this);
    link_part(transfer_relation_, this);
    link_part(stop_operator_, this);
    link_part(error_condition_, this);
}

ProgramAnalysis::~ProgramAnalysis() {
    delete domain_;
    delete precision_;
    delete transfer_relation_;
    delete stop_operator_;
    delete error_condition_;
}

} // namespace tarnwick
