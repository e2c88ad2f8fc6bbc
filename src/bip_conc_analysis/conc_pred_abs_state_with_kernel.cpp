/*
 * Extends the predicate-abstraction state with an owned kernel state, which both kinds of copy
 * duplicate: clone copies the rest deeply, while sharing_copy shares it.
 */
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"

#include "src/analysis/abstract_state.h"
#include "src/bip_kernel_new/bip_kernel_state_new.h"

namespace tarnwick {

ConcPredAbsStateWithKernel::ConcPredAbsStateWithKernel(const ConcPredAbsStateWithKernel& other)
    : ConcPredAbsState(other) {
    if (other.kernel_state_ != nullptr) {
        kernel_state_ = new BIPKernelStateNew(*other.kernel_state_);
    }
}

ConcAbstractState* ConcPredAbsStateWithKernel::clone() const {
    return new ConcPredAbsStateWithKernel(*this);
}

ConcPredAbsStateWithKernel* ConcPredAbsStateWithKernel::sharing_copy() const {
    auto* copy = new ConcPredAbsStateWithKernel();
    copy->share_thread_states(*this);
    copy->share_global_state(*this);
    if (kernel_state_ != nullptr) {
        // The kernel state has a single raw owner, so it cannot be shared like the rest; two
        // states holding it would delete it twice.
        copy->kernel_state_ = new BIPKernelStateNew(*kernel_state_);
    }
    return copy;
}

ConcPredAbsStateWithKernel::~ConcPredAbsStateWithKernel() {
    delete kernel_state_;
}

void ConcPredAbsStateWithKernel::set_kernel_state(BIPKernelStateNew* kernel_state) {
    // Giving the pointer already held must not free it, as it is stored again below.
    if (kernel_state != kernel_state_) {
        delete kernel_state_;
    }
    kernel_state_ = kernel_state;
}

} // namespace tarnwick
