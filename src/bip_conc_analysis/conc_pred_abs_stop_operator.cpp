/*
 * Looks for a known state that covers a new one by handing each pair to the shared timed check,
 * together with the analysis and this operator's statistics.
 */
#include <cassert>
#include <ostream>

#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/bip_conc_analysis/conc_shared_stat.h"

namespace tarnwick {

void ConcPredAbsStopOperatorStat::reset() {
    reset_coverage_stat(*this);
}

void ConcPredAbsStopOperatorStat::print(std::ostream& out) const {
    print_coverage_stat(*this, out);
}

bool ConcPredAbsStopOperator::timed_subseteq(const ConcAbstractState& state,
                                             const ConcAbstractState& other) const {
    ConcProgramAnalysis* pa = analysis();
    assert(pa != nullptr && "pa != 0");
    return timed_coverage_check(*pa, state, other, stat_);
}

bool ConcPredAbsStopOperator::should_stop(const ConcAbstractState& state,
                                          const abstract_states_t& reached) const {
    assert(analysis() != nullptr && "pa != 0");
    for (const ConcAbstractState* other : reached) {
        // Null entries are skipped before they are dereferenced, and the first cover ends the
        // search, so later states cost no check. An empty set gives false.
        if (other != nullptr && timed_subseteq(state, *other)) {
            return true;
        }
    }
    return false;
}

bool ConcPredAbsStopOperator::should_stop(const ConcAbstractState& state,
                                          const ConcAbstractState& other) const {
    return timed_subseteq(state, other);
}

} // namespace tarnwick
