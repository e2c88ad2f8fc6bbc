#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_ERROR_CONDITION_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_WITH_KERNEL_ERROR_CONDITION_H

#include "src/analysis/conc_program_analysis.h"

namespace tarnwick {

class CFANode;

// Whether a component at the location is at one of its target locations; a wait location
// stands for the location in front of it, where the component was stopped.
bool at_target_location(const CFANode& location);

// A state is an error when every component that has target locations is at one of them; a
// component waiting at the wait location behind a location counts as at that location.
class ConcPredAbsWithKernelErrorCondition : public ConcErrorCondition {
public:
    ConcPredAbsWithKernelErrorCondition() = default;
    bool is_error(const ConcAbstractState& state) const override;
    ~ConcPredAbsWithKernelErrorCondition() override = default;
};

} // namespace tarnwick

#endif
