#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_STOP_OPERATOR_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_STOP_OPERATOR_H

#include <cstdint>
#include <iosfwd>

#include "src/analysis/conc_program_analysis.h"
#include "src/utils/stat.h"

namespace tarnwick {

class ConcPredAbsWithKernelStopOperatorStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t num_checks = 0;
    double total_check_time = 0;
    double max_check_time = 0;
};

// Coverage by the domain's state order, each check timed.
class ConcPredAbsWithKernelStopOperator : public ConcStopOperator {
public:
    ConcPredAbsWithKernelStopOperator() = default;
    bool should_stop(const ConcAbstractState& state,
                     const abstract_states_t& reached) const override;
    bool should_stop(const ConcAbstractState& state, const ConcAbstractState& other) const override;
    ~ConcPredAbsWithKernelStopOperator() override = default;

    const ConcPredAbsWithKernelStopOperatorStat& stat() const { return stat_; }

    // Counts checks of states whose kernel keys differ (the state order's kernel_key), which
    // the state order refuses before any solver is asked: nothing to time.
    void count_kernel_refusals(std::uint64_t checks) const;

private:
    bool timed_check(const ConcAbstractState& state, const ConcAbstractState& other) const;

    mutable ConcPredAbsWithKernelStopOperatorStat stat_;
};

} // namespace tarnwick

#endif
