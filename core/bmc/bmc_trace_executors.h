#ifndef CORE_BMC_BMC_TRACE_EXECUTORS_H
#define CORE_BMC_BMC_TRACE_EXECUTORS_H

// The SAT-based trace executors of the BMC package, over the machine and encodings given.

#include "core/utils/handles.h"

// Registers with the environment's trace manager the complete executor "sat", the partial one
// "sat" (no restart) and the partial one "sat_r" (restart), in that order.
void Bmc_register_trace_executors(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BeEnc_ptr be_enc,
                                  BddEnc_ptr bdd_enc);

#endif
