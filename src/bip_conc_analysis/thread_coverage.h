#ifndef TARNWICK_BIP_CONC_ANALYSIS_THREAD_COVERAGE_H
#define TARNWICK_BIP_CONC_ANALYSIS_THREAD_COVERAGE_H

#include "src/analysis/program_analysis.h"

namespace tarnwick {

class ConcAbstractState;

// Whether every thread state of `a` is covered by `b`'s of the same component under the order
// (each must be a PredAbsState), components in order, stopping at the first that is not.
bool covered_threads(const ConcAbstractState& a, const ConcAbstractState& b,
                     const AbstractDomain::AbstractStateOrder& component_order);

} // namespace tarnwick

#endif
