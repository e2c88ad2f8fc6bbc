#ifndef TARNWICK_ANALYSIS_PRED_ABS_STATE_H
#define TARNWICK_ANALYSIS_PRED_ABS_STATE_H

#include "src/analysis/abstract_state.h"

namespace tarnwick {

// A thread state of predicate abstraction: a control node and a region over the abstraction
// variables of the precision's predicates.
class PredAbsState : public AbstractState {
public:
    // Takes the region over; without one the state has no data state. A state with neither node
    // nor region is the placeholder thread state of interaction steps.
    explicit PredAbsState(const CFANode* node = nullptr, brannoc::Expression* region = nullptr);
    // Same node and id, a clone of the region.
    PredAbsState(const PredAbsState& other) = default;

    // Same node and id, a clone of the region.
    AbstractState* clone() const override;
    ~PredAbsState() override = default;

    // Null when the state has no data state.
    brannoc::Expression* region() const;
};

} // namespace tarnwick

#endif
