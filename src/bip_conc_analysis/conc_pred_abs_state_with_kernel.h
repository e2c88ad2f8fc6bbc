#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_STATE_WITH_KERNEL_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_STATE_WITH_KERNEL_H

#include "src/bip_conc_analysis/conc_pred_abs_state.h"

namespace tarnwick {

class BIPKernelStateNew;

// A concurrent predicate-abstraction state that carries the execution kernel's state.
class ConcPredAbsStateWithKernel : public ConcPredAbsState {
public:
    // No thread states, no global region, no kernel state.
    ConcPredAbsStateWithKernel() = default;
    // Clones the predicate-abstraction part and copies the kernel state, when there is one.
    ConcPredAbsStateWithKernel(const ConcPredAbsStateWithKernel& other);
    ConcPredAbsStateWithKernel& operator=(const ConcPredAbsStateWithKernel&) = delete;

    // A plain ConcPredAbsStateWithKernel, owned by the caller.
    ConcAbstractState* clone() const override;
    // Like the copy, but sharing this state's thread states instead of cloning them (either
    // state replaces its own without touching the other's): a successor then costs what it
    // changes. Owned by the caller.
    ConcPredAbsStateWithKernel* sharing_copy() const;
    ~ConcPredAbsStateWithKernel() override;

    // Deletes the current kernel state and takes the given one over (null allowed).
    void set_kernel_state(BIPKernelStateNew* kernel_state);
    // Null in the domain's top and bottom states.
    BIPKernelStateNew* kernel_state() const { return kernel_state_; }

private:
    BIPKernelStateNew* kernel_state_ = nullptr;
};

} // namespace tarnwick

#endif
