#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_STATE_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_STATE_H

#include <memory>

#include "src/bip_conc_analysis/conc_abstract_state.h"

namespace brannoc {
class Expression;
}

namespace tarnwick {

class AbstractDataState;

// A concurrent state of predicate abstraction: a PredAbsState per component and a global region
// over the predicates of port-exported variables.
class ConcPredAbsState : public ConcAbstractState {
public:
    // No thread state and no global data state.
    ConcPredAbsState() = default;
    // Clones the thread states and the global data state.
    ConcPredAbsState(const ConcPredAbsState& other);
    ConcPredAbsState& operator=(const ConcPredAbsState&) = delete;

    // A new ConcPredAbsState, owned by the caller.
    ConcAbstractState* clone() const override;
    ~ConcPredAbsState() override;

    // Deletes the current global data state and takes the given one over (it may be null).
    void set_global_state(AbstractDataState* global_state);
    // Makes this state's global data state `other`'s, shared with it (data states never
    // change): a step that leaves the global region as it is costs nothing for it.
    void share_global_state(const ConcPredAbsState& other);
    // Null when there is none.
    AbstractDataState* global_state() const { return global_state_.get(); }
    // The global region; null without a global data state.
    brannoc::Expression* global_region() const;

private:
    std::shared_ptr<AbstractDataState> global_state_;
};

} // namespace tarnwick

#endif
