#include <cassert>

#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/cfa/cfa.h"

namespace tarnwick {

bool ConcPredAbsErrorCondition::is_error(const ConcAbstractState& s) const {
    const auto& state = dynamic_cast<const ConcPredAbsState&>(s);
    bool error = true;
    for (const auto& entry : state.thread_states()) {
        const auto* thread = dynamic_cast<const PredAbsState*>(entry.second);
        assert(thread != nullptr && "pa_state != 0");
        const CFANode* node = thread->node();
        if (node != nullptr && node->cfa().has_target() && !node->target()) {
            error = false;
        }
    }
    return error;
}

} // namespace tarnwick
