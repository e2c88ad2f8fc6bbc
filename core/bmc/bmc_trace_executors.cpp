/*
 * Builds the SAT-based trace executors over one machine and its encodings and hands them to the
 * environment's trace manager, which must already be set.
 */
#include "core/bmc/bmc_trace_executors.h"

#include "core/cinit/brannoc_env.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/exec/SATTraceExecutor.h"

void Bmc_register_trace_executors(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BeEnc_ptr be_enc,
                                  BddEnc_ptr bdd_enc) {
    auto mgr = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
    // Complete and partial executors are registered through separate calls, and both use the name
    // "sat".
    TraceMgr_register_complete_trace_executor(
        mgr, "sat", "SAT complete trace execution",
        COMPLETE_TRACE_EXECUTOR(SATCompleteTraceExecutor_create(be_fsm, be_enc, bdd_enc)));
    TraceMgr_register_partial_trace_executor(
        mgr, "sat", "SAT partial trace execution (no restart)",
        PARTIAL_TRACE_EXECUTOR(SATPartialTraceExecutor_create(be_fsm, be_enc, bdd_enc, false)));
    // Differs from the executor before it in the last argument, which turns restarting on.
    TraceMgr_register_partial_trace_executor(
        mgr, "sat_r", "SAT partial trace execution (restart)",
        PARTIAL_TRACE_EXECUTOR(SATPartialTraceExecutor_create(be_fsm, be_enc, bdd_enc, true)));
}
