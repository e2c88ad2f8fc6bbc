#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_error_condition.h"

#include <cassert>

#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/cfa/cfa.h"

namespace tarnwick {

bool at_target_location(const CFANode& location) {
    if (location.target()) {
        return true;
    }
    if (location.wait_location() && !location.in_edges().empty()) {
        return (*location.in_edges().begin())->from().target();
    }
    return false;
}

bool ConcPredAbsWithKernelErrorCondition::is_error(const ConcAbstractState& state) const {
    const auto& with_kernel = dynamic_cast<const ConcPredAbsStateWithKernel&>(state);
    bool error = true;
    for (const auto& entry : with_kernel.thread_states()) {
        const auto* pa_state = dynamic_cast<const PredAbsState*>(entry.second);
        assert(pa_state != nullptr && "pa_state != 0");
        const CFANode* location = pa_state->node();
        if (location != nullptr && location->cfa().has_target() && !at_target_location(*location)) {
            error = false;
        }
    }
    return error;
}

} // namespace tarnwick
