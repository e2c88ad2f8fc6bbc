#ifndef ADDONS_SRC_ADDONS_ZENTROV_EXEC_SMTTRACEEXECUTOR_H
#define ADDONS_SRC_ADDONS_ZENTROV_EXEC_SMTTRACEEXECUTOR_H

// Trace executors over the s-expression machine of the model and an SMT encoder: the complete
// one checks a fully assigned trace one transition at a time, the partial one completes a
// partially assigned trace from the solver's model of the unrolled steps, restarting the
// unrolling at every fully assigned state when asked to. Every run starts by resetting the
// encoder's assertions, so one encoder serves every executor.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/trace/exec/BaseTraceExecutor.h"

typedef struct SMTCompleteTraceExecutor_TAG* SMTCompleteTraceExecutor_ptr;
typedef struct SMTPartialTraceExecutor_TAG* SMTPartialTraceExecutor_ptr;

// Neither the machine nor the encoder is owned.
SMTCompleteTraceExecutor_ptr SMTCompleteTraceExecutor_create(SexpFsm_ptr fsm, ZentEnc_ptr enc);
void SMTCompleteTraceExecutor_destroy(SMTCompleteTraceExecutor_ptr self);
SMTPartialTraceExecutor_ptr SMTPartialTraceExecutor_create(SexpFsm_ptr fsm, ZentEnc_ptr enc,
                                                           bool restart);
void SMTPartialTraceExecutor_destroy(SMTPartialTraceExecutor_ptr self);

// Registers "smt" (complete and partial without restart) and "smt_r" (partial with restart)
// over the environment's s-expression machine and the global SMT encoder.
void Zentrov_register_executors(BrannocEnv_ptr env);

#endif
