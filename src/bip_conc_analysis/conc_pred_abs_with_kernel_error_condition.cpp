/*
 * Tests a state for an error by counting the components that stand away from their targets: zero
 * such components make an error. A component enters the count only when its CFA has a target
 * location.
 */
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

namespace {

// Of two components, one with targets and one without, the first alone decides, since the second
// gives false here wherever it stands.
bool away_from_target(const CFANode& location) {
    return location.cfa().has_target() && !at_target_location(location);
}

} // namespace

bool ConcPredAbsWithKernelErrorCondition::is_error(const ConcAbstractState& state) const {
    const auto& with_kernel = dynamic_cast<const ConcPredAbsStateWithKernel&>(state);
#ifndef NDEBUG
    for (const auto& entry : with_kernel.thread_states()) {
        assert(dynamic_cast<const PredAbsState*>(entry.second) != nullptr && "pa_state != 0");
    }
#endif
    // The states along a path share most of their location, and with it the counts.
    return with_kernel.conc_location().count_nodes(&away_from_target) == 0;
}

} // namespace tarnwick
