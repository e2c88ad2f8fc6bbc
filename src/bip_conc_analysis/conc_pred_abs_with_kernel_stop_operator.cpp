/*
 * Answers whether a new state is covered by one already reached. Each pair goes through one timed
 * check, which adds to the counters in stat_; pairs already told apart by their kernel keys are
 * only counted, in bulk. The analysis must be set before a pair is checked.
 */
#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_stop_operator.h"

#include <cassert>
#include <ostream>

#include "src/bip_conc_analysis/conc_pred_abs_with_kernel_domain.h"
#include "src/bip_conc_analysis/conc_shared_stat.h"

namespace tarnwick {

void ConcPredAbsWithKernelStopOperatorStat::reset() {
    reset_coverage_stat(*this);
}

void ConcPredAbsWithKernelStopOperatorStat::print(std::ostream& out) const {
    print_coverage_stat(*this, out);
}

bool ConcPredAbsWithKernelStopOperator::timed_check(const ConcAbstractState& state,
                                                    const ConcAbstractState& other) const {
    const ConcProgramAnalysis* pa = analysis();
    assert(pa != nullptr && "pa != 0");
    return timed_coverage_check(*pa, state, other, stat_);
}

// Null entries are skipped and the first covering state ends the search; an empty list gives
// false.
bool ConcPredAbsWithKernelStopOperator::should_stop(const ConcAbstractState& state,
                                                    const abstract_states_t& reached) const {
    assert(analysis() != nullptr && "pa != 0");
    for (const ConcAbstractState* other : reached) {
        if (other != nullptr && timed_check(state, *other)) {
            return true;
        }
    }
    return false;
}

void ConcPredAbsWithKernelStopOperator::count_kernel_refusals(std::uint64_t checks) const {
    if (checks == 0) {
        return;
    }
    const ConcProgramAnalysis* pa = analysis();
    assert(pa != nullptr && "pa != 0");
    // The state order gets the same number, since its subseteq was not called for these pairs.
    stat_.num_checks += checks;
    dynamic_cast<const ConcPredAbsWithKernelDomain::ConcPredAbsWithKernelStateOrder&>(
        *pa->domain()->state_order())
        .count_kernel_refusals(checks);
}

bool ConcPredAbsWithKernelStopOperator::should_stop(const ConcAbstractState& state,
                                                    const ConcAbstractState& other) const {
    return timed_check(state, other);
}

} // namespace tarnwick
