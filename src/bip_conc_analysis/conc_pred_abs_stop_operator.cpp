#include <cassert>
#include <ostream>

#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/utils/util.h"

namespace tarnwick {

void ConcPredAbsStopOperatorStat::reset() {
    num_checks = 0;
    total_check_time = 0;
    max_check_time = 0;
}

void ConcPredAbsStopOperatorStat::print(std::ostream& out) const {
    const double average = num_checks == 0 ? 0 : total_check_time / static_cast<double>(num_checks);
    out << "Stop operator : " << std::endl;
    out << "  Number of coverage checks : " << num_checks << std::endl;
    out << "  Total time for coverage checks : " << total_check_time << "s" << std::endl;
    out << "  Average time for coverage checks : " << average << "s" << std::endl;
    out << "  Max time for coverage checks : " << max_check_time << "s" << std::endl;
}

bool ConcPredAbsStopOperator::timed_subseteq(const ConcAbstractState& state,
                                             const ConcAbstractState& other) const {
    ConcProgramAnalysis* pa = analysis();
    assert(pa != nullptr && "pa != 0");
    const double start = vostrel::get_cpu_time();
    const bool covered = pa->domain()->state_order()->subseteq(state, other);
    const double elapsed = vostrel::get_cpu_time() - start;
    ++stat_.num_checks;
    stat_.total_check_time += elapsed;
    if (elapsed > stat_.max_check_time) {
        stat_.max_check_time = elapsed;
    }
    return covered;
}

bool ConcPredAbsStopOperator::should_stop(const ConcAbstractState& state,
                                          const abstract_states_t& reached) const {
    assert(analysis() != nullptr && "pa != 0");
    for (const ConcAbstractState* other : reached) {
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
