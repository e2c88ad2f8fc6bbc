/*
 * Pairs a control node with an optional region; a null region creates no data state, which is why
 * region() tests for one.
 */
#include "src/analysis/pred_abs_state.h"

namespace tarnwick {

PredAbsState::PredAbsState(const CFANode* node, brannoc::Expression* region)
    : AbstractState(node, region != nullptr ? new AbstractDataState(region) : nullptr) {}

AbstractState* PredAbsState::clone() const {
    return new PredAbsState(*this);
}

brannoc::Expression* PredAbsState::region() const {
    return data_state() != nullptr ? data_state()->expression() : nullptr;
}

} // namespace tarnwick
