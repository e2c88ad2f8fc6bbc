/*
 * Gives thread states deep copies: copying a state clones its data state, which clones its
 * expression, so each copy deletes only what it owns.
 */
#include "src/analysis/abstract_state.h"

#include "expression_api/expression.h"

namespace tarnwick {

std::int64_t AbstractState::fresh_id = 0;

AbstractDataState::~AbstractDataState() {
    delete expression_;
}

AbstractDataState* AbstractDataState::clone() const {
    return new AbstractDataState(expression_ != nullptr ? expression_->clone() : nullptr);
}

AbstractState::AbstractState(const CFANode* node, AbstractDataState* data_state)
    : node_(node), data_state_(data_state), id_(next_id()) {}

AbstractState::AbstractState(const AbstractState& other)
    : node_(other.node_),
      data_state_(other.data_state_ != nullptr ? other.data_state_->clone() : nullptr),
      id_(other.id_) {}

AbstractState* AbstractState::clone() const {
    // A subclass must override this, since the copy made here is a plain AbstractState.
    return new AbstractState(*this);
}

AbstractState::~AbstractState() {
    delete data_state_;
}

} // namespace tarnwick
