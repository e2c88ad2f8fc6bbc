#ifndef CORE_SIMULATE_SIMULATESTATE_H
#define CORE_SIMULATE_SIMULATESTATE_H

// The simulation state of an environment (key "esimulatestate"): the BDD of the current state
// and the trace label that names it.

#include "core/trace/TraceMgr.h"
#include "core/utils/handles.h"

#define ENV_SIMULATE_STATE "esimulatestate"

typedef struct SimulateState_TAG* SimulateState_ptr;

// Takes a new reference to the BDD; the DD manager and the label are not owned.
SimulateState_ptr SimulateState_create(DDMgr_ptr dd, bdd_ptr bdd, TraceLabel label);
void SimulateState_destroy(SimulateState_ptr self);
// A new reference when both BDD and label are set, else null.
bdd_ptr SimulateState_get_bdd(const SimulateState_ptr self);
TraceLabel SimulateState_get_trace_label(const SimulateState_ptr self);
void SimulateState_set_all(SimulateState_ptr self, bdd_ptr bdd, TraceLabel label);
// Updates the environment's state, creating it over the environment's DD manager when absent.
SimulateState_ptr SimulateState_set_in_env(BrannocEnv_ptr env, bdd_ptr bdd, TraceLabel label);

#endif
