#ifndef CORE_TRACE_EXEC_SATTRACEEXECUTOR_H
#define CORE_TRACE_EXEC_SATTRACEEXECUTOR_H

// Trace executors over the BE machine of the model with an incremental SAT solver of option
// sat_solver: the complete one checks a fully assigned trace one transition at a time, the
// partial one completes a partially assigned trace from a model of the unrolled problem,
// restarting the unrolling at every fully assigned state when asked to.

#include "core/trace/exec/BaseTraceExecutor.h"

typedef struct SATCompleteTraceExecutor_TAG* SATCompleteTraceExecutor_ptr;
typedef struct SATPartialTraceExecutor_TAG* SATPartialTraceExecutor_ptr;

// None of the machine and encodings is owned.
SATCompleteTraceExecutor_ptr SATCompleteTraceExecutor_create(const BeFsm_ptr be_fsm,
                                                             const BeEnc_ptr be_enc,
                                                             const BddEnc_ptr bdd_enc);
void SATCompleteTraceExecutor_destroy(SATCompleteTraceExecutor_ptr self);
SATPartialTraceExecutor_ptr SATPartialTraceExecutor_create(const BeFsm_ptr be_fsm,
                                                           const BeEnc_ptr be_enc,
                                                           const BddEnc_ptr bdd_enc, bool restart);
void SATPartialTraceExecutor_destroy(SATPartialTraceExecutor_ptr self);

#endif
