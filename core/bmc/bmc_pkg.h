#ifndef CORE_BMC_BMC_PKG_H
#define CORE_BMC_BMC_PKG_H

// Start, set-up and stop of the bounded-model-checking package. The package starts lazily: its
// flags (initialised, set up) live in the model-build flags record.

#include "core/utils/handles.h"

#include <cstdio>

// Registers the package's options once per option handler, and its entry points.
void Bmc_init_opt(BrannocEnv_ptr env);

// Brings up the BE layer and the environment's BE encoding, once.
void Bmc_Init(BrannocEnv_ptr env);
// Builds (or rebuilds) the master BE machine under "+8_be_fsm".
void Bmc_Pkg_build_master_be_fsm(BrannocEnv_ptr env);
// Bmc_Init, then, unless the cone of influence is on and force is false, the master BE machine;
// 0.
int Bmc_Pkg_bmc_setup(BrannocEnv_ptr env, bool force);
// 0 when bounded model checking may run, 1 otherwise (with a message on err when it is given).
int Bmc_check_if_model_was_built(BrannocEnv_ptr env, FILE* err, bool forced);
void Bmc_Quit(BrannocEnv_ptr env);
void Bmc_QuitData(void);

// The tool's BMC mode: the set-up, and the check of one LTL, PSL or invariant property with the
// options bmc_length and bmc_loopback.
int Bmc_batch_setup(BrannocEnv_ptr env);
void Bmc_batch_check_property(BrannocEnv_ptr env, Prop_ptr prop);

#endif
