/*
 * Manages the global data state of a concurrent state, which a deep copy clones and a step that
 * leaves it unchanged can share.
 */
#include "src/bip_conc_analysis/conc_pred_abs_state.h"

#include "src/analysis/abstract_state.h"

namespace tarnwick {

ConcPredAbsState::ConcPredAbsState(const ConcPredAbsState& other)
    : ConcAbstractState(other),
      global_state_(other.global_state_ != nullptr ? other.global_state_->clone() : nullptr) {}

ConcAbstractState* ConcPredAbsState::clone() const {
    return new ConcPredAbsState(*this);
}

ConcPredAbsState::~ConcPredAbsState() = default;

void ConcPredAbsState::set_global_state(AbstractDataState* global_state) {
    // Resetting to the pointer already held would delete the state and keep a dangling pointer to
    // it.
    if (global_state == global_state_.get()) {
        return;
    }
    global_state_.reset(global_state);
}

void ConcPredAbsState::share_global_state(const ConcPredAbsState& other) {
    global_state_ = other.global_state_;
}

brannoc::Expression* ConcPredAbsState::global_region() const {
    return global_state_ != nullptr ? global_state_->expression() : nullptr;
}

} // namespace tarnwick
