#ifndef CORE_TRACE_EXEC_BDDTRACEEXECUTOR_H
#define CORE_TRACE_EXEC_BDDTRACEEXECUTOR_H

// Trace executors over the BDD machine of the model: the complete one checks that a fully
// assigned trace is a run, the partial one completes a partially assigned trace into a run.

#include "core/trace/exec/BaseTraceExecutor.h"

typedef struct BDDCompleteTraceExecutor_TAG* BDDCompleteTraceExecutor_ptr;
typedef struct BDDPartialTraceExecutor_TAG* BDDPartialTraceExecutor_ptr;

// Neither the machine nor the encoding is owned.
BDDCompleteTraceExecutor_ptr BDDCompleteTraceExecutor_create(const BddFsm_ptr fsm,
                                                             const BddEnc_ptr enc);
void BDDCompleteTraceExecutor_destroy(BDDCompleteTraceExecutor_ptr self);
BDDPartialTraceExecutor_ptr BDDPartialTraceExecutor_create(const BddFsm_ptr fsm,
                                                           const BddEnc_ptr enc);
void BDDPartialTraceExecutor_destroy(BDDPartialTraceExecutor_ptr self);

// Registers one executor of each kind over the machine under "bdd" with the environment's trace
// manager.
void Trace_register_bdd_executors(BrannocEnv_ptr env, BddFsm_ptr fsm, BddEnc_ptr enc);

#endif
