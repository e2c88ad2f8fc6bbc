#include <cassert>

#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/cfa/cfa.h"

namespace tarnwick {

namespace {

bool away_from_target(const CFANode& node) {
    return node.cfa().has_target() && !node.target();
}

} // namespace

bool ConcPredAbsErrorCondition::is_error(const ConcAbstractState& s) const {
    const auto& state = dynamic_cast<const ConcPredAbsState&>(s);
#ifndef NDEBUG
    for (const auto& entry : state.thread_states()) {
        assert(dynamic_cast<const PredAbsState*>(entry.second) != nullptr && "pa_state != 0");
    }
#endif
    // The states along a path share most of their location, and with it the counts.
    return state.conc_location().count_nodes(&away_from_target) == 0;
}

} // namespace tarnwick
